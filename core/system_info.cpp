/*
 * Maps an OS version record to one TWindowsVersionCode. The platform id picks the 9x or the NT
 * table, and the major and minor numbers pick the row. Within a row, the service-pack text,
 * product type, R2 mark or native architecture decides. Combinations outside the rows give
 * wvUnknown. GetWindowsVersionCode feeds the running system's record into the same function.
 */
#include "core/system_info.h"

#include <string_view>

namespace quorv {
namespace {

// Strips spaces and tabs at both ends, so " B " compares equal to "B"; an empty or all-blank text
// gives an empty view.
std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool IsWorkstation(const platform::TOSVersionRecord& record) {
  // Without the extended record the row's other code is the one taken.
  return record.ProductType && *record.ProductType == platform::VER_NT_WORKSTATION;
}

std::uint8_t Classify9x(const platform::TOSVersionRecord& record) {
  const std::string_view pack = Trimmed(record.CSDVersion);
  const std::uint32_t minor = record.MinorVersion;
  // Minor 0..9 is 95, 10..89 is 98, 90 is Me; e.g. minor 10 with pack "A" gives wvWin98SE, minor
  // 91 gives wvUnknown.
  if (minor <= 9) return pack == "B" || pack == "C" ? wvWin95OSR2 : wvWin95;
  if (minor <= 89) return pack == "A" || pack == "B" ? wvWin98SE : wvWin98;
  if (minor == 90) return wvWinMe;
  return wvUnknown;
}

std::uint8_t ClassifyNT(const platform::TOSVersionRecord& record) {
  const std::uint32_t minor = record.MinorVersion;
  switch (record.MajorVersion) {
    case 3:
      if (minor == 1) return wvWinNT31;
      if (minor == 5) return wvWinNT35;
      if (minor == 51) return wvWinNT351;
      return wvUnknown;
    case 4:
      return wvWinNT4;
    case 5:
      if (minor == 0) return wvWin2000;
      if (minor == 1) return wvWinXP;
      if (minor == 2) {
        if (record.ServerR2 != 0) return wvWinServer2003R2;
        // A 5.2 workstation reports as XP 64 only off Intel; on Intel, or with no product type, it
        // falls to Server 2003.
        if (record.NativeArchitecture != platform::PROCESSOR_ARCHITECTURE_INTEL && IsWorkstation(record)) return wvWinXP64;
        return wvWinServer2003;
      }
      return wvUnknown;
    case 6:
      // With no product type every 6.x row gives its server code.
      if (minor == 0) return IsWorkstation(record) ? wvWinVista : wvWinServer2008;
      if (minor == 1) return IsWorkstation(record) ? wvWin7 : wvWinServer2008R2;
      if (minor == 2) return IsWorkstation(record) ? wvWin8 : wvWinServer2012;
      return wvUnknown;
    default:
      return wvUnknown;
  }
}

}  // namespace

std::uint8_t ClassifyWindowsVersion(const platform::TOSVersionRecord& record) {
  if (record.PlatformId == platform::VER_PLATFORM_WIN32_WINDOWS) return Classify9x(record);
  if (record.PlatformId == platform::VER_PLATFORM_WIN32_NT) return ClassifyNT(record);
  return wvUnknown;
}

std::uint8_t GetWindowsVersionCode() { return ClassifyWindowsVersion(platform::CurrentOSVersionRecord()); }

}  // namespace quorv
