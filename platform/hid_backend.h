#pragma once
// The HID platform layer: what SetupAPI and the HID library give the transport on Windows.
// Device interfaces are presented one per top-level collection, as Windows presents them,
// each with its path, its hardware ids in Windows form (most specific first) and its
// capabilities. Several backends (the virtual mouse, Linux hidraw, test fakes) are
// enumerated together; a path names its backend, so Open goes to the right one.
// Results are Windows error codes (0 success, 1167 device not connected, ...).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/win_error.h"

namespace quorv::platform {

struct HidCaps {
  std::uint16_t Usage = 0;
  std::uint16_t UsagePage = 0;
  // Windows rule: the largest report of the collection plus one byte for the report id
  // (also when the device uses no report ids); 0 when the collection has none of that kind.
  std::uint16_t InputReportByteLength = 0;
  std::uint16_t OutputReportByteLength = 0;
  std::uint16_t FeatureReportByteLength = 0;
};

struct HidInterfaceInfo {
  std::string Path;                      // unique among all backends
  std::vector<std::string> HardwareIds;  // e.g. "HID\VID_04D9&PID_FA50&REV_0100", "HID\VID_04D9&PID_FA50"
  HidCaps Caps;
};

// One opened collection. Calls may come from any one thread at a time per object.
class HidDevice {
 public:
  virtual ~HidDevice() = default;
  // `report` starts with the report id; its size is the transfer length.
  virtual WinError SetFeature(std::span<const std::uint8_t> report) = 0;
  // report[0] holds the report id on entry; the whole span is filled on success.
  virtual WinError GetFeature(std::span<std::uint8_t> report) = 0;
  virtual WinError WriteOutput(std::span<const std::uint8_t> report) = 0;
  // Blocks until an input report of this collection arrives (report id first, padded to
  // InputReportByteLength), `stopFd` becomes readable (ERROR_OPERATION_ABORTED) or the
  // device goes away (ERROR_DEVICE_NOT_CONNECTED). Never busy-waits.
  virtual WinError ReadInput(std::vector<std::uint8_t>& report, int stopFd) = 0;
  // The button usages (usage page 9) set in an input report of this collection, and the
  // most a report can hold; 0 and empty when the collection has no buttons.
  virtual std::size_t MaxButtonUsages() const = 0;
  virtual std::vector<std::uint16_t> ButtonUsages(std::span<const std::uint8_t> report) const = 0;
};

// Arrival and removal of device interfaces, as one backend sees them.
struct HidChange {
  enum Kind { Arrival, Removal } kind;
  std::string Path;  // the interface path; may be empty when the backend cannot tell which
};

// A subscription to a backend's changes: Fd() becomes readable when changes are waiting,
// Drain() takes them. Closing the monitor ends the subscription.
class HidChangeMonitor {
 public:
  virtual ~HidChangeMonitor() = default;
  virtual int Fd() const = 0;
  virtual std::vector<HidChange> Drain() = 0;
};

class HidBackend {
 public:
  virtual ~HidBackend() = default;
  virtual std::vector<HidInterfaceInfo> Enumerate() = 0;
  // Whether `path` is one of this backend's.
  virtual bool Owns(const std::string& path) const = 0;
  virtual std::unique_ptr<HidDevice> Open(const std::string& path, WinError& error) = 0;
  // nullptr when the backend cannot report changes.
  virtual std::unique_ptr<HidChangeMonitor> CreateChangeMonitor() = 0;
};

// The process-wide set of backends. Programs install the real ones at start; tests may
// add fakes. Enumeration concatenates every backend's interfaces.
void AddHidBackend(std::shared_ptr<HidBackend> backend);
void RemoveHidBackend(const std::shared_ptr<HidBackend>& backend);
std::vector<HidInterfaceInfo> EnumerateHidInterfaces();
std::unique_ptr<HidDevice> OpenHidInterface(const std::string& path, WinError& error);
// One monitor per backend that can report changes.
std::vector<std::unique_ptr<HidChangeMonitor>> CreateHidChangeMonitors();

// How often the process looked for devices and opened one: each costs a scan of every
// backend (folders, sysfs, description files) or an open with its handshake, so tests and
// benchmarks count them.
struct HidAccessCounters {
  std::uint64_t Enumerations = 0;  // calls of EnumerateHidInterfaces
  std::uint64_t Opens = 0;         // calls of OpenHidInterface, whether the open succeeded or not
};
HidAccessCounters GetHidAccessCounters();
// The counters after minus before: what happened in between.
HidAccessCounters operator-(const HidAccessCounters& after, const HidAccessCounters& before);

}  // namespace quorv::platform
