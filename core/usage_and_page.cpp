#include "core/usage_and_page.h"

namespace quorv {

USAGE_AND_PAGE DefaultUsageAndPage{0, 0};

}  // namespace quorv
