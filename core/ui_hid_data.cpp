#include "core/ui_hid_data.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <set>
#include <system_error>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

#include "platform/folders.h"
#include "platform/hid_backend.h"
#include "platform/ini_file.h"

namespace quorv {

static_assert(offsetof(THidReallyData, DATAReally) == 1);
static_assert(offsetof(THidReallyData, DATASIZE) == THidReallyData::kBufferBytes);
static_assert(sizeof(THidReallyData) == 65540);

namespace {

using namespace platform;

constexpr int kMaxIncludeIds = 101;

bool SameId(std::string_view a, std::string_view b) { return SameNameIgnoringCase(a, b); }

bool IsOneOf(std::string_view id, const std::vector<std::string>& hardwareIds) {
  return std::any_of(hardwareIds.begin(), hardwareIds.end(), [&](const std::string& h) { return SameId(id, h); });
}

bool AnyIncluded(const std::vector<std::string>& includeList, const std::vector<std::string>& hardwareIds) {
  return std::any_of(includeList.begin(), includeList.end(),
                     [&](const std::string& entry) { return IsOneOf(entry, hardwareIds); });
}

bool HasUsage(const HidInterfaceInfo& info, USAGE_AND_PAGE wanted) {
  return info.Caps.UsagePage == wanted.UsagePage && info.Caps.Usage == wanted.Usage;
}

// Numbers that stand for the handles of feature writes; nothing reads them back.
std::uint32_t NextHandleNumber() {
  static std::atomic<std::uint32_t> next{1};
  return next++;
}

}  // namespace

bool HidDeviceMatches(THidMatchRule rule, std::string_view deviceId, const std::vector<std::string>& includeList,
                      const std::vector<std::string>& hardwareIds) {
  if (rule == THidMatchRule::Read) {
    if (includeList.empty()) return true;
    if (deviceId != "*") return IsOneOf(deviceId, hardwareIds);
    return AnyIncluded(includeList, hardwareIds);
  }
  if (!deviceId.empty() && deviceId != "*") return IsOneOf(deviceId, hardwareIds);
  return includeList.empty() || AnyIncluded(includeList, hardwareIds);
}

std::uint32_t TButtonUsageTracker::ParseButtonUsages(std::span<const std::uint16_t> usages,
                                                     std::size_t maxUsageListLength) {
  // The collection may declare more usages than the lists hold; the lists never overflow.
  const std::size_t n = std::min(maxUsageListLength, kMaxUsages);
  if (n == 0) return 0;
  std::uint16_t current[kMaxUsages] = {};
  const std::size_t count = std::min(usages.size(), n);
  std::copy_n(usages.begin(), count, current);

  auto contains = [n](const std::uint16_t* list, std::uint16_t usage) {
    return std::find(list, list + n, usage) != list + n;
  };
  std::uint16_t released = 0, pressed = 0;
  for (std::size_t i = 0; i < n && previous_[i] != 0; ++i) {
    if (!contains(current, previous_[i])) {
      released = previous_[i];
      break;
    }
  }
  for (std::size_t i = 0; i < n && current[i] != 0; ++i) {
    if (!contains(previous_, current[i])) {
      pressed = current[i];
      break;
    }
  }
  std::copy_n(current, kMaxUsages, previous_);
  if (released != 0) return released;
  if (pressed != 0) return std::uint32_t{pressed} << 16;
  return 0;
}

// ---------------------------------------------------------------------------------------
// Readers and the process-wide stop.
//
// HidStopRead must end every reader that runs when it is called, also one that is busy
// handing a report to the main thread, and must leave alone readers started later. So the
// stop is not a pulse on a shared event: every reader registers its own stop descriptor
// when it is started, and HidStopRead signals, and forgets, all readers registered so far.

namespace {

struct ReaderControl {
  ReaderControl() : wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    // A reader that could not be woken could not be stopped either: it is not started.
    if (wakeFd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
  }
  ~ReaderControl() {
    if (wakeFd >= 0) ::close(wakeFd);
  }
  void Stop() {
    {
      std::lock_guard guard(lock);
      stopped = true;
    }
    delivered.notify_all();
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto ignored = ::write(wakeFd, &one, sizeof one);
  }
  bool Stopped() {
    std::lock_guard guard(lock);
    return stopped;
  }

  const int wakeFd;
  std::mutex lock;
  std::condition_variable delivered;
  bool stopped = false;
  std::uint64_t deliveredSequence = 0;
};

struct StopRegistry {
  std::mutex lock;
  std::set<std::shared_ptr<ReaderControl>> running;
};

StopRegistry& Registry() {
  static StopRegistry registry;
  return registry;
}

void Register(const std::shared_ptr<ReaderControl>& control) {
  std::lock_guard guard(Registry().lock);
  Registry().running.insert(control);
}

void Unregister(const std::shared_ptr<ReaderControl>& control) {
  std::lock_guard guard(Registry().lock);
  Registry().running.erase(control);
}

void StopAllRegistered() {
  std::set<std::shared_ptr<ReaderControl>> stopping;
  {
    std::lock_guard guard(Registry().lock);
    stopping.swap(Registry().running);
  }
  for (const auto& control : stopping) control->Stop();
}

}  // namespace

class TuiHidDeviceReadThread {
 public:
  // Opened on the caller's thread: once HidFindAndReadDevice returns, the collection
  // buffers every report sent to it.
  TuiHidDeviceReadThread(TuiHIDData& owner, std::unique_ptr<HidDevice> device, std::string deviceId,
                         std::string devicePath, std::size_t inputReportLength)
      : owner_(owner),
        device_(std::move(device)),
        shared_(std::make_shared<Shared>()),
        inputReportLength_(inputReportLength),
        fastOnData_(owner.FastOnData) {
    shared_->deviceId = std::move(deviceId);
    shared_->devicePath = std::move(devicePath);
    shared_->maxUsages = device_->MaxButtonUsages();
    Register(shared_->control);
    thread_ = std::thread([this] { Run(); });
  }

  ~TuiHidDeviceReadThread() {
    shared_->control->Stop();
    if (thread_.joinable()) thread_.join();
    Unregister(shared_->control);
  }

  bool Finished() const { return finished_.load(); }

 private:
  // What a report queued for the main thread needs, kept alive by the queued call itself
  // so that a reader that ended meanwhile leaves nothing dangling.
  struct Shared {
    std::shared_ptr<ReaderControl> control = std::make_shared<ReaderControl>();
    std::string deviceId;
    std::string devicePath;
    std::size_t maxUsages = 0;
    TButtonUsageTracker usages;  // touched only where reports are delivered
  };

  void Run() {
    // Without an input length there is nothing to read; a reader would only spin.
    if (inputReportLength_ > 0) Loop();
    device_.reset();
    Unregister(shared_->control);
    finished_ = true;
  }

  void Loop() {
    std::vector<std::uint8_t> report;
    for (;;) {
      const WinError result = device_->ReadInput(report, shared_->control->wakeFd);
      if (shared_->control->Stopped()) return;
      if (result == ERROR_SUCCESS) {
        if (!report.empty()) Deliver(report);
        continue;
      }
      if (result == ERROR_DEVICE_NOT_CONNECTED || result == ERROR_OPERATION_ABORTED) {
        std::fprintf(stderr, "ERROR_DEVICE_NOT_CONNECTED++++++++++++++++\n");
        if (owner_.OnDeviceNotConnected) owner_.OnDeviceNotConnected(shared_->deviceId, shared_->devicePath);
      }
      // Any other failure ends the reader too: retrying it would only spin.
      return;
    }
  }

  void Deliver(const std::vector<std::uint8_t>& report) {
    std::vector<std::uint16_t> usages = device_->ButtonUsages(report);
    QCoreApplication* app = QCoreApplication::instance();
    if (fastOnData_ || app == nullptr || QThread::currentThread() == app->thread()) {
      DeliverReport(owner_, *shared_, report, usages);
      return;
    }
    // A blocking queued call could not be interrupted: a component destroyed, or a
    // HidStopRead issued, while its reader waits would hang the main thread. So the call
    // is queued and the reader waits for it or for its stop, whichever comes first.
    const std::uint64_t sequence = ++sequence_;
    TuiHIDData* owner = &owner_;
    QMetaObject::invokeMethod(
        app,
        [owner, shared = shared_, sequence, report, usages = std::move(usages)] {
          ReaderControl& control = *shared->control;
          if (!control.Stopped()) DeliverReport(*owner, *shared, report, usages);
          {
            std::lock_guard guard(control.lock);
            control.deliveredSequence = sequence;
          }
          control.delivered.notify_all();
        },
        Qt::QueuedConnection);
    ReaderControl& control = *shared_->control;
    std::unique_lock guard(control.lock);
    control.delivered.wait(guard, [&] { return control.deliveredSequence >= sequence || control.stopped; });
  }

  // Raises OnData and OnParsedData for one report; an exception of a handler is reported
  // here and never unwinds into the event loop or the reader.
  static void DeliverReport(TuiHIDData& owner, Shared& shared, const std::vector<std::uint8_t>& report,
                            const std::vector<std::uint16_t>& usages) {
    try {
      if (owner.OnData) {
        owner.OnData(shared.deviceId, shared.devicePath, report[0], report.data() + 1,
                     static_cast<std::uint16_t>(report.size() - 1));
      }
      if (owner.OnParsedData) {
        owner.OnParsedData(shared.deviceId, shared.devicePath, report[0],
                           shared.usages.ParseButtonUsages(usages, shared.maxUsages));
      }
    } catch (const std::exception& error) {
      std::fprintf(stderr, "input report handler failed: %s\n", error.what());
    }
  }

  TuiHIDData& owner_;
  std::unique_ptr<HidDevice> device_;
  std::shared_ptr<Shared> shared_;
  const std::size_t inputReportLength_;
  const bool fastOnData_;
  std::uint64_t sequence_ = 0;
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

// ---------------------------------------------------------------------------------------

TuiHIDData::TuiHIDData() { LoadIncludeDeviceList(); }

TuiHIDData::~TuiHIDData() {
  std::vector<std::unique_ptr<TuiHidDeviceReadThread>> readers;
  {
    std::lock_guard guard(readersLock_);
    readers.swap(readers_);
  }
  readers.clear();  // each stops and joins its thread, outside the lock its handlers may need
}

void TuiHIDData::LoadIncludeDeviceList() {
  includeList_.clear();
  const auto ini = IniFile::Load(ProgramFolder() / "config.ini");
  for (int i = 1; i <= kMaxIncludeIds; ++i) {
    const std::string key = "id" + std::to_string(i);
    if (!ini.ValueExists("IncludeHIDDeviceList", key)) break;
    std::string value = ini.ReadString("IncludeHIDDeviceList", key, "");
    if (value.empty()) break;
    includeList_.push_back(std::move(value));
  }
}

void TuiHIDData::ReapFinishedReaders() {
  std::lock_guard guard(readersLock_);
  std::erase_if(readers_, [](const auto& reader) { return reader->Finished(); });
}

std::size_t TuiHIDData::RunningReaderCount() {
  ReapFinishedReaders();
  std::lock_guard guard(readersLock_);
  return readers_.size();
}

void TuiHIDData::HidFindAndReadDevice(USAGE_AND_PAGE UsageAndPage, const std::string& HIDID) {
  ReapFinishedReaders();
  for (const auto& info : EnumerateHidInterfaces()) {
    if (!HidDeviceMatches(THidMatchRule::Read, HIDID, includeList_, info.HardwareIds)) continue;
    if (!HasUsage(info, UsageAndPage)) continue;
    WinError error = ERROR_SUCCESS;
    auto device = OpenHidInterface(info.Path, error);
    if (!device) continue;
    const std::string firstId = info.HardwareIds.empty() ? std::string() : info.HardwareIds.front();
    std::unique_ptr<TuiHidDeviceReadThread> reader;
    try {
      reader = std::make_unique<TuiHidDeviceReadThread>(*this, std::move(device), firstId, info.Path,
                                                        info.Caps.InputReportByteLength);
    } catch (const std::system_error& error) {
      std::fprintf(stderr, "cannot start a reader for %s: %s\n", info.Path.c_str(), error.what());
      continue;
    }
    std::lock_guard guard(readersLock_);
    readers_.push_back(std::move(reader));
  }
}

// Every collection a feature transfer of `ReportData` may use, opened in turn; the
// result is that of the last one served, 1167 when none was.
WinError TuiHIDData::ForEachFeatureTarget(const THIDDataParam& ReportData,
                                           const std::function<WinError(HidDevice&)>& transfer) {
  if (keepOpenDepth_ > 0) return ForEachKeptTarget(ReportData, transfer);
  WinError result = ERROR_DEVICE_NOT_CONNECTED;
  for (const auto& info : EnumerateHidInterfaces()) {
    if (!HidDeviceMatches(THidMatchRule::Transfer, ReportData.DeviceID, includeList_, info.HardwareIds)) continue;
    if (!HasUsage(info, ReportData.UsageAndPage) || info.Caps.FeatureReportByteLength < ReportData.Data.DATASIZE) {
      continue;
    }
    WinError error = ERROR_SUCCESS;
    auto device = OpenHidInterface(info.Path, error);
    if (device) result = transfer(*device);
  }
  return result;
}

WinError TuiHIDData::HidFindAndSetFeatureReport(THIDDataParam& ReportData) {
  const std::uint32_t size = ReportData.Data.DATASIZE;
  return ForEachFeatureTarget(ReportData, [&](HidDevice& device) {
    ReportData.DeviceHandle = NextHandleNumber();
    return device.SetFeature(std::span(ReportData.Data.Buffer(), size));
  });
}

WinError TuiHIDData::HidFindAndGetFeatureReport(THIDDataParam& ReportData) {
  const std::uint32_t size = ReportData.Data.DATASIZE;
  return ForEachFeatureTarget(ReportData, [&](HidDevice& device) {
    std::vector<std::uint8_t> scratch(size, 0);
    if (size > 0) scratch[0] = ReportData.Data.ReportID;
    const WinError result = device.GetFeature(scratch);
    if (result == ERROR_SUCCESS) std::copy(scratch.begin(), scratch.end(), ReportData.Data.Buffer());
    return result;
  });
}

bool TuiHIDData::HidFindAndWriteDevice(const THIDDataParam& ReportData) {
  bool written = false;
  const std::uint32_t size = ReportData.Data.DATASIZE;
  for (const auto& info : EnumerateHidInterfaces()) {
    if (!HidDeviceMatches(THidMatchRule::Transfer, ReportData.DeviceID, includeList_, info.HardwareIds)) continue;
    if (!HasUsage(info, ReportData.UsageAndPage) || info.Caps.OutputReportByteLength < size) continue;
    WinError error = ERROR_SUCCESS;
    auto device = OpenHidInterface(info.Path, error);
    if (!device) continue;
    // One byte more than DATASIZE, as this operation always wrote; the length check
    // above keeps it inside the buffer.
    if (device->WriteOutput(std::span(ReportData.Data.Buffer(), std::size_t{size} + 1)) == ERROR_SUCCESS) written = true;
  }
  return written;
}

bool TuiHIDData::HidFindAndWriteDeviceBYHID(const THIDDataParam& ReportData) {
  bool written = false;
  const std::uint32_t size = ReportData.Data.DATASIZE;
  for (const auto& info : EnumerateHidInterfaces()) {
    if (!HasUsage(info, ReportData.UsageAndPage) || info.Caps.OutputReportByteLength < size) continue;
    WinError error = ERROR_SUCCESS;
    auto device = OpenHidInterface(info.Path, error);
    if (!device) continue;
    if (device->WriteOutput(std::span(ReportData.Data.Buffer(), size)) == ERROR_SUCCESS) written = true;
  }
  return written;
}

bool TuiHIDData::IsDeviceExist(const THIDDataParam& ReportData) {
  if (keepOpenDepth_ > 0) return IsKeptDeviceExist(ReportData);
  for (const auto& info : EnumerateHidInterfaces()) {
    if (!HidDeviceMatches(THidMatchRule::Transfer, ReportData.DeviceID, includeList_, info.HardwareIds)) continue;
    if (!HasUsage(info, ReportData.UsageAndPage)) continue;
    WinError error = ERROR_SUCCESS;
    if (OpenHidInterface(info.Path, error)) return true;
  }
  return false;
}

void TuiHIDData::HidStopRead() { StopAllRegistered(); }

// ---------------------------------------------------------------------------------------
// Kept-open stretches.

void TuiHIDData::BeginKeepOpen() { ++keepOpenDepth_; }

void TuiHIDData::EndKeepOpen() {
  if (keepOpenDepth_ == 0) return;
  if (--keepOpenDepth_ == 0) kept_.clear();  // closes every kept handle
}

std::size_t TuiHIDData::KeptOpenCount() const {
  std::size_t count = 0;
  for (const auto& search : kept_) count += search->Targets.size();
  return count;
}

TuiHIDData::TKeptSearch* TuiHIDData::FindKeptSearch(const THIDDataParam& ReportData) {
  for (const auto& search : kept_) {
    if (search->UsageAndPage == ReportData.UsageAndPage && search->DeviceID == ReportData.DeviceID) return search.get();
  }
  return nullptr;
}

// The same collections a transfer would find and open afresh (the report length is
// checked per transfer), opened once for the rest of the stretch.
TuiHIDData::TKeptSearch* TuiHIDData::KeepNewSearch(const THIDDataParam& ReportData,
                                                   const std::vector<HidInterfaceInfo>& present) {
  auto search = std::make_unique<TKeptSearch>();
  search->UsageAndPage = ReportData.UsageAndPage;
  search->DeviceID = ReportData.DeviceID;
  for (const auto& info : present) {
    if (!HidDeviceMatches(THidMatchRule::Transfer, ReportData.DeviceID, includeList_, info.HardwareIds)) continue;
    if (!HasUsage(info, ReportData.UsageAndPage)) continue;
    WinError error = ERROR_SUCCESS;
    if (auto device = OpenHidInterface(info.Path, error)) {
      search->Targets.push_back({info.Path, info.Caps.FeatureReportByteLength, std::move(device)});
    }
  }
  // Nothing is kept for a mouse that is not there, so the next transfer looks again.
  if (search->Targets.empty()) return nullptr;
  kept_.push_back(std::move(search));
  return kept_.back().get();
}

void TuiHIDData::DropKeptSearch(const TKeptSearch* search) {
  std::erase_if(kept_, [search](const auto& kept) { return kept.get() == search; });
}

WinError TuiHIDData::ForEachKeptTarget(const THIDDataParam& ReportData,
                                        const std::function<WinError(HidDevice&)>& transfer) {
  TKeptSearch* search = FindKeptSearch(ReportData);
  if (search == nullptr) search = KeepNewSearch(ReportData, EnumerateHidInterfaces());
  if (search == nullptr) return ERROR_DEVICE_NOT_CONNECTED;
  WinError result = ERROR_DEVICE_NOT_CONNECTED;
  bool failed = false;
  for (auto& target : search->Targets) {
    if (target.FeatureReportByteLength < ReportData.Data.DATASIZE) continue;
    result = transfer(*target.Device);
    if (result != ERROR_SUCCESS) failed = true;
  }
  // A handle that failed once is not trusted again: the mouse may have gone, or come back
  // as another device. The next transfer finds whatever is there then.
  if (failed) DropKeptSearch(search);
  return result;
}

// Whether the device is there now, not whether it was when its handles were kept: a kept
// search counts while one of its collections is still present, else it is searched again.
bool TuiHIDData::IsKeptDeviceExist(const THIDDataParam& ReportData) {
  const std::vector<HidInterfaceInfo> present = EnumerateHidInterfaces();
  if (const TKeptSearch* search = FindKeptSearch(ReportData)) {
    const bool stillThere = std::any_of(search->Targets.begin(), search->Targets.end(), [&](const TKeptTarget& target) {
      return std::any_of(present.begin(), present.end(), [&](const auto& info) { return info.Path == target.Path; });
    });
    if (stillThere) return true;
    DropKeptSearch(search);
  }
  return KeepNewSearch(ReportData, present) != nullptr;
}

}  // namespace quorv
