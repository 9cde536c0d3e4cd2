#pragma once
// An in-process HID backend for unit tests: collections are added by the test, feature
// reports written to them are recorded, input reports are pushed to every open handle and
// a collection can be unplugged. Paths are "fake:<name>".
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/hid_backend.h"

namespace quorv::test {

class FakeHidBackend : public platform::HidBackend, public std::enable_shared_from_this<FakeHidBackend> {
 public:
  // Creates one and adds it to the process-wide set; removed again by Uninstall.
  static std::shared_ptr<FakeHidBackend> Install();
  void Uninstall();

  // Adds a collection; `buttons` button usages 1..n are the bits of the input report from
  // byte 1 on. Returns its path.
  std::string Add(const std::string& name, std::vector<std::string> hardwareIds, platform::HidCaps caps,
                  std::size_t buttons = 0);
  // Takes the collection away: open handles report "not connected".
  void Unplug(const std::string& path);
  // Brings it back; handles opened before the unplug stay dead, as a device's do.
  void Replug(const std::string& path);
  // How often the collection was opened, and how many of its handles are open now.
  std::size_t Opens(const std::string& path);
  std::size_t OpenHandles(const std::string& path);
  void PushInput(const std::string& path, std::vector<std::uint8_t> report);
  // What was written to the collection, in order.
  std::vector<std::vector<std::uint8_t>> Written(const std::string& path);
  void SetResult(const std::string& path, platform::WinError result);
  // The results of the next writes to the collection, one per write in order; after them
  // the one SetResult gave.
  void SetNextResults(const std::string& path, std::vector<platform::WinError> results);

  std::vector<platform::HidInterfaceInfo> Enumerate() override;
  bool Owns(const std::string& path) const override;
  std::unique_ptr<platform::HidDevice> Open(const std::string& path, platform::WinError& error) override;
  std::unique_ptr<platform::HidChangeMonitor> CreateChangeMonitor() override { return nullptr; }

  struct Handle;
  struct Collection {
    platform::HidInterfaceInfo Info;
    std::size_t Buttons = 0;
    bool Present = true;
    platform::WinError Result = 0;
    std::vector<platform::WinError> NextResults;
    std::vector<std::vector<std::uint8_t>> Written;
    std::vector<std::weak_ptr<Handle>> Handles;
    std::size_t Opens = 0;
  };

 private:
  friend class FakeDevice;
  std::mutex lock_;
  std::map<std::string, Collection> collections_;
};

}  // namespace quorv::test
