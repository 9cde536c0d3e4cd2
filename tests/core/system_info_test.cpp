// The Windows version classifier, row by row, and what Linux reports itself as.
#include <gtest/gtest.h>

#include "core/system_info.h"

namespace quorv {
namespace {

using platform::TOSVersionRecord;

// Builds a record on platform 1 with major version 4, so a 9x row varies only the minor version
// and the service-pack text; Win9x(10, "A"), for example, expects code 4.
TOSVersionRecord Win9x(std::uint32_t minor, std::string pack) {
  TOSVersionRecord r;
  r.PlatformId = 1;
  r.MajorVersion = 4;
  r.MinorVersion = minor;
  r.CSDVersion = std::move(pack);
  return r;
}

// Builds a platform-2 record whose product type defaults to 1, architecture to 0 and R2 flag to 0,
// so NT(6, 0) and NT(6, 0, 3) differ only in product type and expect 15 and 16.
TOSVersionRecord NT(std::uint32_t major, std::uint32_t minor, std::optional<std::uint8_t> product = 1,
                    std::uint16_t arch = 0, int r2 = 0) {
  TOSVersionRecord r;
  r.PlatformId = 2;
  r.MajorVersion = major;
  r.MinorVersion = minor;
  r.ProductType = product;
  r.NativeArchitecture = arch;
  r.ServerR2 = r2;
  return r;
}

// Each row pairs a label, a record and the code ClassifyWindowsVersion must return; the rows
// expecting 0 check versions outside the listed ones.
TEST(WindowsVersionTest, EveryRowOfTheTable) {
  struct Row {
    const char* what;
    TOSVersionRecord record;
    int code;
  };
  // NT(6, 1) alone expects 17 (the "7" row), so changing only the platform id to 3 shows that the
  // platform id by itself moves the result to 0.
  TOSVersionRecord other = NT(6, 1);
  other.PlatformId = 3;
  const Row rows[] = {
      {"95", Win9x(0, ""), 1},
      {"95 OSR2, blanks trimmed", Win9x(0, " C "), 2},
      {"95, lower-case letter is not OSR2", Win9x(0, "b"), 1},
      {"98", Win9x(10, ""), 3},
      {"98 SE", Win9x(10, "A"), 4},
      {"98 with C", Win9x(10, "C"), 3},
      {"Me", Win9x(90, ""), 5},
      {"9x minor 95", Win9x(95, ""), 0},
      {"NT 3.1", NT(3, 1), 6},
      {"NT 3.5", NT(3, 5), 7},
      {"NT 3.51", NT(3, 51), 8},
      {"NT 3.2", NT(3, 2), 0},
      {"NT 4", NT(4, 3), 9},
      {"2000", NT(5, 0), 10},
      {"XP", NT(5, 1), 11},
      {"2003 R2 even on a 64-bit workstation", NT(5, 2, 1, 9, 1), 14},
      {"XP x64", NT(5, 2, 1, 9), 13},
      {"5.2 on x86 workstation", NT(5, 2, 1, 0), 12},
      {"5.2 64-bit server", NT(5, 2, 3, 9), 12},
      {"5.2 64-bit, extended record unreadable", NT(5, 2, std::nullopt, 9), 12},
      {"5.3", NT(5, 3), 0},
      {"Vista", NT(6, 0), 15},
      {"2008", NT(6, 0, 3), 16},
      {"7", NT(6, 1), 17},
      {"2008 R2", NT(6, 1, 3), 19},
      {"8", NT(6, 2), 18},
      {"2012", NT(6, 2, 2), 20},
      {"6.1 unreadable product type", NT(6, 1, std::nullopt), 19},
      {"6.3", NT(6, 3), 0},
      {"10.0", NT(10, 0), 0},
      {"other platform", other, 0},
  };
  // The row's label is streamed into the failure message, so a failing row is named.
  for (const Row& row : rows) EXPECT_EQ(ClassifyWindowsVersion(row.record), row.code) << row.what;
}

TEST(WindowsVersionTest, LinuxTakesTheNewestDesktopPath) {
  EXPECT_EQ(GetWindowsVersionCode(), wvWin8);
}

}  // namespace
}  // namespace quorv
