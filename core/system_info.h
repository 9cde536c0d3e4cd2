#pragma once
// The Windows version classifier: one small code for the running Windows release, used
// to pick the driver package of the 64-bit XP case. The classification is a pure function
// of a version record, so every row of its table can be tried on any system.
#include <cstdint>

#include "platform/os_version.h"

namespace quorv {

// Codes 0..20; 0 means not recognised. Note that Windows 8 is 18 and Server 2008 R2 is 19.
enum TWindowsVersionCode : std::uint8_t {
  wvUnknown = 0,
  wvWin95 = 1,
  wvWin95OSR2 = 2,
  wvWin98 = 3,
  wvWin98SE = 4,
  wvWinMe = 5,
  wvWinNT31 = 6,
  wvWinNT35 = 7,
  wvWinNT351 = 8,
  wvWinNT4 = 9,
  wvWin2000 = 10,
  wvWinXP = 11,
  wvWinServer2003 = 12,
  wvWinXP64 = 13,
  wvWinServer2003R2 = 14,
  wvWinVista = 15,
  wvWinServer2008 = 16,
  wvWin7 = 17,
  wvWin8 = 18,
  wvWinServer2008R2 = 19,
  wvWinServer2012 = 20,
};

std::uint8_t ClassifyWindowsVersion(const platform::TOSVersionRecord& record);

// The code of the running system (any thread).
std::uint8_t GetWindowsVersionCode();

}  // namespace quorv
