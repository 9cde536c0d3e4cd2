/*
 * Translates errno values into the Windows error codes the programs compare against. Several errno
 * values share a single code.
 */
#include "platform/win_error.h"

#include <cerrno>

namespace quorv::platform {

WinError WinErrorFromErrno(int error) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    // Every errno that means the device or the peer has gone away maps to
    // ERROR_DEVICE_NOT_CONNECTED.
    case ENODEV:
    case ENXIO:
    case ESHUTDOWN:
    case EPIPE:
    case ECONNRESET:
    case ECONNREFUSED: return ERROR_DEVICE_NOT_CONNECTED;
    case EIO: return ERROR_GEN_FAILURE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBUSY: return ERROR_BUSY;
    // A would-block result is reported as pending I/O.
    case EAGAIN: return ERROR_IO_PENDING;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case EOPNOTSUPP: return ERROR_NOT_SUPPORTED;
    case EMSGSIZE:
    case EOVERFLOW: return ERROR_INSUFFICIENT_BUFFER;
    case EINTR: return ERROR_OPERATION_ABORTED;
    // Any errno not listed above becomes ERROR_GEN_FAILURE.
    default: return ERROR_GEN_FAILURE;
  }
}

}  // namespace quorv::platform
