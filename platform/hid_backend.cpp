#include "platform/hid_backend.h"

#include <algorithm>
#include <mutex>

namespace quorv::platform {
namespace {

struct Backends {
  std::mutex lock;
  std::vector<std::shared_ptr<HidBackend>> list;
};

Backends& All() {
  static Backends backends;
  return backends;
}

std::vector<std::shared_ptr<HidBackend>> Snapshot() {
  std::lock_guard guard(All().lock);
  return All().list;
}

}  // namespace

void AddHidBackend(std::shared_ptr<HidBackend> backend) {
  std::lock_guard guard(All().lock);
  All().list.push_back(std::move(backend));
}

void RemoveHidBackend(const std::shared_ptr<HidBackend>& backend) {
  std::lock_guard guard(All().lock);
  auto& list = All().list;
  list.erase(std::remove(list.begin(), list.end(), backend), list.end());
}

std::vector<HidInterfaceInfo> EnumerateHidInterfaces() {
  std::vector<HidInterfaceInfo> all;
  for (const auto& backend : Snapshot()) {
    auto found = backend->Enumerate();
    all.insert(all.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  }
  return all;
}

std::unique_ptr<HidDevice> OpenHidInterface(const std::string& path, WinError& error) {
  for (const auto& backend : Snapshot()) {
    if (backend->Owns(path)) return backend->Open(path, error);
  }
  error = ERROR_DEVICE_NOT_CONNECTED;
  return nullptr;
}

std::vector<std::unique_ptr<HidChangeMonitor>> CreateHidChangeMonitors() {
  std::vector<std::unique_ptr<HidChangeMonitor>> monitors;
  for (const auto& backend : Snapshot()) {
    if (auto monitor = backend->CreateChangeMonitor()) monitors.push_back(std::move(monitor));
  }
  return monitors;
}

}  // namespace quorv::platform
