#include "tests/support/fake_hid_backend.h"

#include <algorithm>
#include <deque>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace quorv::test {

using namespace platform;

struct FakeHidBackend::Handle {
  Handle() : fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~Handle() { ::close(fd); }
  void Wake() {
    const std::uint64_t one = 1;
    // Adding 1 to the eventfd's counter makes it readable, waking a ReadInput blocked in poll.
    [[maybe_unused]] auto ignored = ::write(fd, &one, sizeof one);
  }
  int fd;
  std::mutex lock;
  std::deque<std::vector<std::uint8_t>> input;
  bool gone = false;
};

class FakeDevice final : public HidDevice {
 public:
  FakeDevice(std::shared_ptr<FakeHidBackend> backend, std::string path, std::shared_ptr<FakeHidBackend::Handle> handle,
             std::size_t buttons)
      : backend_(std::move(backend)), path_(std::move(path)), handle_(std::move(handle)), buttons_(buttons) {}

  WinError SetFeature(std::span<const std::uint8_t> report) override { return Record(report); }
  WinError GetFeature(std::span<std::uint8_t> report) override {
    std::lock_guard guard(backend_->lock_);
    auto& c = backend_->collections_[path_];
    if (!c.Present || Gone()) return ERROR_DEVICE_NOT_CONNECTED;
    // Byte 0 stays as the caller set it; each later byte holds its own index, e.g. 4 bytes become
    // {b0, 1, 2, 3}.
    for (std::size_t i = 1; i < report.size(); ++i) report[i] = static_cast<std::uint8_t>(i);
    return c.Result;
  }
  WinError WriteOutput(std::span<const std::uint8_t> report) override { return Record(report); }

  WinError ReadInput(std::vector<std::uint8_t>& report, int stopFd) override {
    for (;;) {
      {
        std::lock_guard guard(handle_->lock);
        // Queued reports are handed out before the gone flag is looked at, so input pushed before
        // an unplug is still read.
        if (!handle_->input.empty()) {
          report = std::move(handle_->input.front());
          handle_->input.pop_front();
          return ERROR_SUCCESS;
        }
        if (handle_->gone) return ERROR_DEVICE_NOT_CONNECTED;
      }
      // Waits without timeout on stopFd and this handle's eventfd, after releasing the lock so
      // PushInput and Unplug can reach the queue.
      pollfd fds[2] = {{stopFd, POLLIN, 0}, {handle_->fd, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) continue;
      // A readable stopFd ends the read even when the eventfd fired too.
      if (fds[0].revents) return ERROR_OPERATION_ABORTED;
      std::uint64_t count;
      [[maybe_unused]] auto ignored = ::read(handle_->fd, &count, sizeof count);
    }
  }

  std::size_t MaxButtonUsages() const override { return buttons_; }
  std::vector<std::uint16_t> ButtonUsages(std::span<const std::uint8_t> report) const override {
    std::vector<std::uint16_t> usages;
    // Bit i%8 of byte 1+i/8 is usage i+1: report {0, 0x05} gives usages 1 and 3; bytes past the
    // report are not read.
    for (std::size_t i = 0; i < buttons_ && 1 + i / 8 < report.size(); ++i) {
      if ((report[1 + i / 8] >> (i % 8)) & 1) usages.push_back(static_cast<std::uint16_t>(i + 1));
    }
    return usages;
  }

 private:
  // A handle of an unplugged collection stays dead after a replug.
  bool Gone() {
    std::lock_guard guard(handle_->lock);
    return handle_->gone;
  }

  WinError Record(std::span<const std::uint8_t> report) {
    std::lock_guard guard(backend_->lock_);
    auto& c = backend_->collections_[path_];
    // A write to an unplugged collection, or through a handle opened before an unplug, is refused
    // and not recorded.
    if (!c.Present || Gone()) return ERROR_DEVICE_NOT_CONNECTED;
    c.Written.emplace_back(report.begin(), report.end());
    if (!c.NextResults.empty()) {
      const WinError result = c.NextResults.front();
      c.NextResults.erase(c.NextResults.begin());
      return result;
    }
    return c.Result;
  }

  std::shared_ptr<FakeHidBackend> backend_;
  std::string path_;
  std::shared_ptr<FakeHidBackend::Handle> handle_;
  std::size_t buttons_;
};

std::shared_ptr<FakeHidBackend> FakeHidBackend::Install() {
  auto backend = std::make_shared<FakeHidBackend>();
  AddHidBackend(backend);
  return backend;
}

void FakeHidBackend::Uninstall() { RemoveHidBackend(shared_from_this()); }

std::string FakeHidBackend::Add(const std::string& name, std::vector<std::string> hardwareIds, HidCaps caps,
                                std::size_t buttons) {
  // Adding a name again replaces Info and Buttons but keeps the entry's writes, handles and
  // presence.
  const std::string path = "fake:" + name;
  std::lock_guard guard(lock_);
  auto& c = collections_[path];
  c.Info = {path, std::move(hardwareIds), caps};
  c.Buttons = buttons;
  return path;
}

void FakeHidBackend::Unplug(const std::string& path) {
  std::lock_guard guard(lock_);
  auto& c = collections_[path];
  c.Present = false;
  for (auto& weak : c.Handles) {
    if (auto handle = weak.lock()) {
      std::lock_guard handleGuard(handle->lock);
      handle->gone = true;
      handle->Wake();
    }
  }
}

void FakeHidBackend::Replug(const std::string& path) {
  std::lock_guard guard(lock_);
  collections_[path].Present = true;
}

std::size_t FakeHidBackend::Opens(const std::string& path) {
  std::lock_guard guard(lock_);
  return collections_[path].Opens;
}

std::size_t FakeHidBackend::OpenHandles(const std::string& path) {
  std::lock_guard guard(lock_);
  const auto& handles = collections_[path].Handles;
  return static_cast<std::size_t>(
      std::count_if(handles.begin(), handles.end(), [](const auto& weak) { return !weak.expired(); }));
}

void FakeHidBackend::PushInput(const std::string& path, std::vector<std::uint8_t> report) {
  std::lock_guard guard(lock_);
  for (auto& weak : collections_[path].Handles) {
    if (auto handle = weak.lock()) {
      std::lock_guard handleGuard(handle->lock);
      // Each live handle gets its own copy, so every open reader sees every report.
      handle->input.push_back(report);
      handle->Wake();
    }
  }
}

std::vector<std::vector<std::uint8_t>> FakeHidBackend::Written(const std::string& path) {
  std::lock_guard guard(lock_);
  return collections_[path].Written;
}

void FakeHidBackend::SetResult(const std::string& path, WinError result) {
  std::lock_guard guard(lock_);
  collections_[path].Result = result;
}

void FakeHidBackend::SetNextResults(const std::string& path, std::vector<WinError> results) {
  std::lock_guard guard(lock_);
  collections_[path].NextResults = std::move(results);
}

std::vector<HidInterfaceInfo> FakeHidBackend::Enumerate() {
  std::lock_guard guard(lock_);
  std::vector<HidInterfaceInfo> found;
  for (const auto& [path, c] : collections_) {
    if (c.Present) found.push_back(c.Info);
  }
  return found;
}

bool FakeHidBackend::Owns(const std::string& path) const { return path.rfind("fake:", 0) == 0; }

std::unique_ptr<HidDevice> FakeHidBackend::Open(const std::string& path, WinError& error) {
  std::lock_guard guard(lock_);
  const auto found = collections_.find(path);
  if (found == collections_.end() || !found->second.Present) {
    error = ERROR_DEVICE_NOT_CONNECTED;
    return nullptr;
  }
  // The collection keeps only a weak pointer, so the handle dies with its FakeDevice, which is
  // what OpenHandles counts.
  auto handle = std::make_shared<Handle>();
  found->second.Handles.push_back(handle);
  ++found->second.Opens;
  error = ERROR_SUCCESS;
  // shared_from_this needs the backend to be held by a shared_ptr, as Install makes it.
  return std::make_unique<FakeDevice>(shared_from_this(), path, handle, found->second.Buttons);
}

}  // namespace quorv::test
