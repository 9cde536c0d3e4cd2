#pragma once
// What the program knows of the operating system it runs on, in the terms of the Windows
// version record the version classifier reads. Linux is not Windows: it reports itself as
// the newest desktop Windows the classifier's table knows (6.2 workstation), so that every
// path meant for "Vista or later" is the one taken here.
#include <cstdint>
#include <optional>
#include <string>

namespace quorv::platform {

constexpr std::uint32_t VER_PLATFORM_WIN32_WINDOWS = 1;  // the Windows 95/98 line
constexpr std::uint32_t VER_PLATFORM_WIN32_NT = 2;
constexpr std::uint8_t VER_NT_WORKSTATION = 1;
constexpr std::uint16_t PROCESSOR_ARCHITECTURE_INTEL = 0;
constexpr std::uint16_t PROCESSOR_ARCHITECTURE_AMD64 = 9;

struct TOSVersionRecord {
  std::uint32_t PlatformId = 0;
  std::uint32_t MajorVersion = 0;
  std::uint32_t MinorVersion = 0;
  std::string CSDVersion;                  // service-pack text, as the system gives it
  std::uint16_t NativeArchitecture = 0;    // 0 when it cannot be asked
  int ServerR2 = 0;                        // the SM_SERVERR2 metric
  std::optional<std::uint8_t> ProductType; // nullopt when the extended record cannot be read
};

// The running system's record.
TOSVersionRecord CurrentOSVersionRecord();

}  // namespace quorv::platform
