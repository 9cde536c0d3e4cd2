#pragma once
// The service control manager, as far as the filter-driver installation needs it: open the
// manager, open, create, reconfigure, start, stop and delete a service, and ask its status.
//
// No kernel driver can be loaded on this platform. The stand-in keeps each service as a key
// of the per-user registry store, HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\<name>,
// with the values Windows keeps there (Type, Start, ErrorControl, ImagePath, DisplayName)
// plus the state the stand-in gives it. Starting a service only checks that its image file
// is there and marks it running; nothing is loaded.
//
// Results are Windows error codes (0 success). Closing a handle is destroying its object.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/win_error.h"

namespace quorv::platform {

constexpr std::uint32_t SC_MANAGER_ALL_ACCESS = 0xF003F;
constexpr std::uint32_t SERVICE_ALL_ACCESS = 0xF01FF;
constexpr std::uint32_t SERVICE_CHANGE_CONFIG = 0x0002;
constexpr std::uint32_t SERVICE_QUERY_STATUS = 0x0004;
constexpr std::uint32_t SERVICE_START = 0x0010;
constexpr std::uint32_t SERVICE_STOP = 0x0020;
constexpr std::uint32_t SERVICE_DELETE = 0x10000;  // the standard DELETE right

constexpr std::uint32_t SERVICE_KERNEL_DRIVER = 1;
constexpr std::uint32_t SERVICE_DEMAND_START = 3;
constexpr std::uint32_t SERVICE_ERROR_NORMAL = 1;

constexpr std::uint32_t SERVICE_STOPPED = 1;
constexpr std::uint32_t SERVICE_RUNNING = 4;

constexpr WinError ERROR_INVALID_NAME = 123;
constexpr WinError ERROR_SERVICE_ALREADY_RUNNING = 1056;
constexpr WinError ERROR_SERVICE_DOES_NOT_EXIST = 1060;
constexpr WinError ERROR_SERVICE_NOT_ACTIVE = 1062;
constexpr WinError ERROR_DATABASE_DOES_NOT_EXIST = 1065;
constexpr WinError ERROR_SERVICE_MARKED_FOR_DELETE = 1072;
constexpr WinError ERROR_SERVICE_EXISTS = 1073;

// What CreateService sets and ChangeServiceConfig replaces (group, tag, dependencies,
// account and password are never given and stay empty).
struct ServiceConfig {
  std::uint32_t ServiceType = SERVICE_KERNEL_DRIVER;
  std::uint32_t StartType = SERVICE_DEMAND_START;
  std::uint32_t ErrorControl = SERVICE_ERROR_NORMAL;
  std::string BinaryPathName;  // the image path
  std::string DisplayName;

  bool operator==(const ServiceConfig&) const = default;
};

struct ServiceStatus {
  std::uint32_t ServiceType = 0;
  std::uint32_t CurrentState = 0;
};

// An open service.
class ServiceHandle {
 public:
  virtual ~ServiceHandle() = default;
  virtual WinError ChangeConfig(const ServiceConfig& config) = 0;
  virtual WinError Start() = 0;
  virtual WinError Stop() = 0;
  virtual WinError QueryStatus(ServiceStatus& status) = 0;
  virtual WinError Delete() = 0;
};

// An open service control manager.
class ServiceManager {
 public:
  virtual ~ServiceManager() = default;
  // nullptr with the reason in `error` (1060 when there is no such service).
  virtual std::unique_ptr<ServiceHandle> OpenService(const std::string& name, std::uint32_t access,
                                                     WinError& error) = 0;
  // nullptr with the reason in `error` (1073 when the service exists already).
  virtual std::unique_ptr<ServiceHandle> CreateService(const std::string& name, std::uint32_t access,
                                                       const ServiceConfig& config, WinError& error) = 0;
};

// The stand-in manager of the local machine over the per-user registry store.
std::unique_ptr<ServiceManager> OpenStandInServiceManager(std::uint32_t access, WinError& error);

// The store key of one service, below HKEY_LOCAL_MACHINE.
inline constexpr const char* kServicesKey = "SYSTEM\\CurrentControlSet\\Services";

// A service name the manager accepts: 1 to 256 characters, no "/" or "\".
bool IsValidServiceName(const std::string& name);

}  // namespace quorv::platform
