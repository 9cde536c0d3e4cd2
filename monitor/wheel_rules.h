#pragma once
// The monitor's wheel rules: a mouse hook rule for each wheel direction whose function was
// changed from its default scroll, so the hook runs only when some wheel direction needs it.
#include <vector>

#include "core/records.h"
#include "core/ui_hook.h"

namespace quorv {

// The rules for the profile: wheel up unless it keeps group 1 row 0, wheel down unless it
// keeps group 1 row 1.
std::vector<TMouseHookDetail> BuildWheelRules(const TMOUSECONFIGINFO& config);

// Replaces the rules of `hook` with those of the profile; the mouse hook runs only when
// there is at least one.
void SetupWheelHooks(TuiHook& hook, const TMOUSECONFIGINFO& config);

}  // namespace quorv
