/*
 * Keeps the process-wide list of HID backends behind a mutex and sends each operation to every
 * backend in a copy of that list. Because calls go to the copy, the lock is not held while a
 * backend enumerates or opens, and a backend removed in the meantime stays alive through the
 * shared_ptr until the call returns. Enumerations and opens are counted in relaxed atomics, and
 * GetHidAccessCounters reads them.
 */
#include "platform/hid_backend.h"

#include <algorithm>
#include <atomic>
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

struct AccessCounters {
  std::atomic<std::uint64_t> Enumerations{0}, Opens{0};
};

AccessCounters& Counters() {
  static AccessCounters counters;
  return counters;
}

// The copy holds shared_ptrs, so the backends it names outlive a concurrent RemoveHidBackend.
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
  // Removes by pointer identity, including every duplicate entry of the same backend.
  list.erase(std::remove(list.begin(), list.end(), backend), list.end());
}

std::vector<HidInterfaceInfo> EnumerateHidInterfaces() {
  // Counted before any backend is asked, so a call with no backends installed still counts.
  Counters().Enumerations.fetch_add(1, std::memory_order_relaxed);
  std::vector<HidInterfaceInfo> all;
  for (const auto& backend : Snapshot()) {
    auto found = backend->Enumerate();
    all.insert(all.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  }
  return all;
}

std::unique_ptr<HidDevice> OpenHidInterface(const std::string& path, WinError& error) {
  Counters().Opens.fetch_add(1, std::memory_order_relaxed);
  for (const auto& backend : Snapshot()) {
    // The first backend in insertion order that claims the path decides the result, success or
    // failure.
    if (backend->Owns(path)) return backend->Open(path, error);
  }
  // No backend claims the path: reported the same way as a device that went away.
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

HidAccessCounters GetHidAccessCounters() {
  return {Counters().Enumerations.load(std::memory_order_relaxed), Counters().Opens.load(std::memory_order_relaxed)};
}

HidAccessCounters operator-(const HidAccessCounters& after, const HidAccessCounters& before) {
  // Unsigned subtraction; it wraps if `before` was taken later than `after`.
  return {after.Enumerations - before.Enumerations, after.Opens - before.Opens};
}

}  // namespace quorv::platform
