/*
 * Implements the service manager over the registry store. OpenStandInServiceManager makes sure the
 * Services key exists and returns a StandInManager, which checks its own access bits and the name
 * before it opens or creates a service key. A StandInService holds only the name and the rights it
 * was opened with, and finds its key again on every call, so once a service is deleted, each later
 * call on any handle to it returns 1072. Numbers are stored as 4-byte little-endian values and
 * strings as UTF-16LE with a terminating NUL.
 */
#include "platform/service_control.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/registry.h"
#include "platform/utf16.h"

namespace quorv::platform {
namespace {

// The only manager rights checked: CONNECT by OpenService, CREATE_SERVICE by CreateService;
// SC_MANAGER_ALL_ACCESS holds both.
constexpr std::uint32_t SC_MANAGER_CONNECT = 0x0001;
constexpr std::uint32_t SC_MANAGER_CREATE_SERVICE = 0x0002;

// Windows keeps the state of a service in memory; the stand-in keeps it in the store, under
// a value name Windows does not use.
constexpr const char* kStateValue = "QuorvStandInState";

// Little-endian: SERVICE_RUNNING (4) becomes {4, 0, 0, 0}.
std::vector<std::uint8_t> DwordBytes(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

std::optional<std::uint32_t> ReadDword(const RegistryKey& key, const char* name) {
  const auto bytes = key.ReadBinary(name);
  // A missing value or one of any other size gives nullopt; callers fall back with value_or.
  if (!bytes || bytes->size() != 4) return std::nullopt;
  return static_cast<std::uint32_t>((*bytes)[0] | ((*bytes)[1] << 8) | ((*bytes)[2] << 16) |
                                    (static_cast<std::uint32_t>((*bytes)[3]) << 24));
}

// A string value as Windows stores it: UTF-16LE with its terminating NUL.
std::vector<std::uint8_t> StringBytes(const std::string& text) {
  // "ab" becomes 61 00 62 00 00 00, six bytes.
  const std::u16string units = Utf8ToUtf16(text);
  std::vector<std::uint8_t> bytes;
  bytes.reserve((units.size() + 1) * 2);
  for (char16_t c : units) {
    bytes.push_back(static_cast<std::uint8_t>(c));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

// Service names are checked for backslashes before they get here, so a name can never add a key
// level.
std::string KeyPath(const std::string& name) { return std::string(kServicesKey) + "\\" + name; }

// The key of an existing service: a key whose "Type" value is there, so a key left half
// written by an interrupted creation does not count as a service.
std::optional<RegistryKey> ExistingServiceKey(const std::string& name) {
  // Opened without `create`, so a lookup never makes a folder.
  auto key = RegistryKey::Open(HKEY_LOCAL_MACHINE, KeyPath(name), false);
  if (!key || !key->ValueExists("Type")) return std::nullopt;
  return key;
}

bool WriteConfig(RegistryKey& key, const ServiceConfig& config) {
  // The && chain stops at the first failed write, so a key written partly on a fresh creation has
  // no "Type" and does not count as a service.
  return key.WriteBinary("ImagePath", StringBytes(config.BinaryPathName)) &&
         key.WriteBinary("DisplayName", StringBytes(config.DisplayName)) &&
         key.WriteBinary("Start", DwordBytes(config.StartType)) &&
         key.WriteBinary("ErrorControl", DwordBytes(config.ErrorControl)) &&
         // "Type" last: it is what makes the key a service.
         key.WriteBinary("Type", DwordBytes(config.ServiceType));
}

std::string ReadString(const RegistryKey& key, const char* name) {
  const auto bytes = key.ReadBinary(name);
  if (!bytes) return {};
  std::u16string units;
  // Bytes are taken in pairs up to the first NUL; an odd last byte is dropped. A missing value
  // gives "", which Start then reports as a missing image file.
  for (std::size_t i = 0; i + 1 < bytes->size(); i += 2) {
    const auto c = static_cast<char16_t>((*bytes)[i] | ((*bytes)[i + 1] << 8));
    if (c == 0) break;
    units.push_back(c);
  }
  return Utf16ToUtf8(units);
}

class StandInService : public ServiceHandle {
 public:
  // `access` is the right mask given to OpenService or CreateService, and every method checks its
  // own right before anything else.
  StandInService(std::string name, std::uint32_t access) : name_(std::move(name)), access_(access) {}

  WinError ChangeConfig(const ServiceConfig& config) override {
    if (!(access_ & SERVICE_CHANGE_CONFIG)) return ERROR_ACCESS_DENIED;
    if (config.BinaryPathName.empty()) return ERROR_INVALID_PARAMETER;
    auto key = ExistingServiceKey(name_);
    if (!key) return ERROR_SERVICE_MARKED_FOR_DELETE;
    return WriteConfig(*key, config) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
  }

  WinError Start() override {
    if (!(access_ & SERVICE_START)) return ERROR_ACCESS_DENIED;
    auto key = ExistingServiceKey(name_);
    if (!key) return ERROR_SERVICE_MARKED_FOR_DELETE;
    // A key without a valid state value counts as stopped.
    if (ReadDword(*key, kStateValue).value_or(SERVICE_STOPPED) == SERVICE_RUNNING) return ERROR_SERVICE_ALREADY_RUNNING;
    // As on Windows, a driver whose image file is missing does not start.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(ReadString(*key, "ImagePath"), ec)) return ERROR_FILE_NOT_FOUND;
    return key->WriteBinary(kStateValue, DwordBytes(SERVICE_RUNNING)) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
  }

  WinError Stop() override {
    if (!(access_ & SERVICE_STOP)) return ERROR_ACCESS_DENIED;
    auto key = ExistingServiceKey(name_);
    if (!key) return ERROR_SERVICE_MARKED_FOR_DELETE;
    if (ReadDword(*key, kStateValue).value_or(SERVICE_STOPPED) != SERVICE_RUNNING) return ERROR_SERVICE_NOT_ACTIVE;
    return key->WriteBinary(kStateValue, DwordBytes(SERVICE_STOPPED)) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
  }

  WinError QueryStatus(ServiceStatus& status) override {
    if (!(access_ & SERVICE_QUERY_STATUS)) return ERROR_ACCESS_DENIED;
    auto key = ExistingServiceKey(name_);
    if (!key) return ERROR_SERVICE_MARKED_FOR_DELETE;
    // A "Type" not exactly four bytes long reads as 0.
    status.ServiceType = ReadDword(*key, "Type").value_or(0);
    status.CurrentState = ReadDword(*key, kStateValue).value_or(SERVICE_STOPPED);
    return ERROR_SUCCESS;
  }

  WinError Delete() override {
    if (!(access_ & SERVICE_DELETE)) return ERROR_ACCESS_DENIED;
    auto key = ExistingServiceKey(name_);
    if (!key) return ERROR_SERVICE_MARKED_FOR_DELETE;
    std::error_code ec;
    // Removes the whole key with its state; the service then no longer exists for this handle or
    // any other.
    std::filesystem::remove_all(key->Folder(), ec);
    return ec ? WinErrorFromErrno(ec.value()) : ERROR_SUCCESS;
  }

 private:
  std::string name_;
  std::uint32_t access_;
};

class StandInManager : public ServiceManager {
 public:
  // `access` is the manager's right mask, checked by each call.
  explicit StandInManager(std::uint32_t access) : access_(access) {}

  std::unique_ptr<ServiceHandle> OpenService(const std::string& name, std::uint32_t access,
                                             WinError& error) override {
    if (!(access_ & SC_MANAGER_CONNECT)) return Fail(error, ERROR_ACCESS_DENIED);
    if (!IsValidServiceName(name)) return Fail(error, ERROR_INVALID_NAME);
    if (!ExistingServiceKey(name)) return Fail(error, ERROR_SERVICE_DOES_NOT_EXIST);
    error = ERROR_SUCCESS;
    return std::make_unique<StandInService>(name, access);
  }

  std::unique_ptr<ServiceHandle> CreateService(const std::string& name, std::uint32_t access,
                                               const ServiceConfig& config, WinError& error) override {
    if (!(access_ & SC_MANAGER_CREATE_SERVICE)) return Fail(error, ERROR_ACCESS_DENIED);
    if (!IsValidServiceName(name)) return Fail(error, ERROR_INVALID_NAME);
    if (config.BinaryPathName.empty()) return Fail(error, ERROR_INVALID_PARAMETER);
    // Checked before the key is opened with `create`, so a key left without "Type" is taken over
    // and written anew instead of refused.
    if (ExistingServiceKey(name)) return Fail(error, ERROR_SERVICE_EXISTS);
    auto key = RegistryKey::Open(HKEY_LOCAL_MACHINE, KeyPath(name), true);
    if (!key) return Fail(error, ERROR_ACCESS_DENIED);
    // The state is written after the configuration; if either fails, the whole key is removed, so
    // no partly made service stays behind.
    if (!WriteConfig(*key, config) || !key->WriteBinary(kStateValue, DwordBytes(SERVICE_STOPPED))) {
      std::error_code ec;
      std::filesystem::remove_all(key->Folder(), ec);
      return Fail(error, ERROR_WRITE_FAULT);
    }
    error = ERROR_SUCCESS;
    return std::make_unique<StandInService>(name, access);
  }

 private:
  static std::unique_ptr<ServiceHandle> Fail(WinError& error, WinError code) {
    error = code;
    return nullptr;
  }

  std::uint32_t access_;
};

}  // namespace

bool IsValidServiceName(const std::string& name) {
  // The 256 limit counts UTF-16 units, so a character outside the BMP counts as two.
  return !name.empty() && Utf8ToUtf16(name).size() <= 256 && name.find_first_of("/\\") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::unique_ptr<ServiceManager> OpenStandInServiceManager(std::uint32_t access, WinError& error) {
  // Creates the Services key when missing; a store that cannot hold it gives 1065. The access mask
  // is only stored here, not checked.
  if (!RegistryKey::Open(HKEY_LOCAL_MACHINE, kServicesKey, true)) {
    error = ERROR_DATABASE_DOES_NOT_EXIST;
    return nullptr;
  }
  error = ERROR_SUCCESS;
  return std::make_unique<StandInManager>(access);
}

}  // namespace quorv::platform
