#pragma once
// Device and system calls report Windows error codes as plain values (0 is success);
// the Linux layers map errno onto the few codes the programs look at.
#include <cstdint>

namespace quorv::platform {

using WinError = std::uint32_t;

constexpr WinError ERROR_SUCCESS = 0;
constexpr WinError ERROR_INVALID_FUNCTION = 1;
constexpr WinError ERROR_FILE_NOT_FOUND = 2;
constexpr WinError ERROR_PATH_NOT_FOUND = 3;
constexpr WinError ERROR_ACCESS_DENIED = 5;
constexpr WinError ERROR_INVALID_HANDLE = 6;
constexpr WinError ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr WinError ERROR_NOT_READY = 21;
constexpr WinError ERROR_CRC = 23;
constexpr WinError ERROR_WRITE_FAULT = 29;
constexpr WinError ERROR_READ_FAULT = 30;
constexpr WinError ERROR_GEN_FAILURE = 31;
constexpr WinError ERROR_NOT_SUPPORTED = 50;
constexpr WinError ERROR_INVALID_PARAMETER = 87;
constexpr WinError ERROR_INSUFFICIENT_BUFFER = 122;
constexpr WinError ERROR_BAD_ARGUMENTS = 160;
constexpr WinError ERROR_BUSY = 170;
constexpr WinError ERROR_MORE_DATA = 234;
constexpr WinError ERROR_NO_MORE_ITEMS = 259;
constexpr WinError ERROR_OPERATION_ABORTED = 995;
constexpr WinError ERROR_IO_INCOMPLETE = 996;
constexpr WinError ERROR_IO_PENDING = 997;
constexpr WinError ERROR_DEVICE_NOT_CONNECTED = 1167;
constexpr WinError ERROR_TIMEOUT = 1460;

// Maps an errno value to the Windows code a caller of the Windows interface would have seen.
WinError WinErrorFromErrno(int error);

}  // namespace quorv::platform
