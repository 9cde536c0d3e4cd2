#pragma once
// TuiHIDData: the component through which both programs reach the mouse's HID collections.
// Outside a kept-open stretch nothing stays open between operations: each one enumerates
// the present collections, picks those that match, opens each, does its one transfer and
// closes it. An Apply's session and a firmware update send dozens of reports in a row, so
// for their length the collections are found and opened once and kept (TKeepOpen).
// Reading runs one reader thread per matching collection and hands every input report to
// the main thread, waiting until it has been handled there.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/usage_and_page.h"
#include "platform/win_error.h"

namespace quorv::platform {
class HidDevice;
struct HidInterfaceInfo;
}

namespace quorv {

using platform::WinError;


// One report buffer: ReportID and DATAReally are contiguous and together form the buffer
// handed to the device; DATASIZE is how many of its bytes a transfer uses, from ReportID on.
struct THidReallyData {
  static constexpr std::size_t kBufferBytes = 65536;

  std::uint8_t ReportID = 0;
  std::uint8_t DATAReally[65535] = {};
  std::uint32_t DATASIZE = 0;

  // The report buffer, ReportID first.
  std::uint8_t* Buffer() { return reinterpret_cast<std::uint8_t*>(this); }
  const std::uint8_t* Buffer() const { return reinterpret_cast<const std::uint8_t*>(this); }
};

// One transfer. DeviceHandle receives a number for the handle the feature write used
// (closed again before the call returns); nothing reads it.
struct THIDDataParam {
  USAGE_AND_PAGE UsageAndPage;
  std::string DeviceID;
  THidReallyData Data;
  std::uint32_t DeviceHandle = 0;
};

// The device test of the find operations. Reading starts readers by different rules
// from the other operations (transfers, writes, presence), so both live here side by side:
// - other operations: a device id other than "" and "*" must be one of the hardware ids;
//   otherwise an empty include list takes every device, a non-empty one those that carry
//   one of its entries;
// - reading: an empty include list takes every device; else a device id other than "*"
//   must be one of the hardware ids ("" therefore takes none); else ("*") the include list
//   decides as above.
// Ids compare whole, ignoring case.
enum class THidMatchRule { Read, Transfer };
bool HidDeviceMatches(THidMatchRule rule, std::string_view deviceId, const std::vector<std::string>& includeList,
                      const std::vector<std::string>& hardwareIds);

// The button usages of successive input reports of one collection, turned into one value:
// the first released usage, else the first newly pressed usage shifted left by 16, else 0.
// Each reader keeps its own lists, so two collections never mix their buttons.
class TButtonUsageTracker {
 public:
  static constexpr std::size_t kMaxUsages = 100;
  // `usages`: the usages set in this report; `maxUsageListLength`: the most the
  // collection's reports can hold (clamped to the list size).
  std::uint32_t ParseButtonUsages(std::span<const std::uint16_t> usages, std::size_t maxUsageListLength);

 private:
  std::uint16_t previous_[kMaxUsages] = {};
};

using TuiHIDDataReceived = std::function<void(const std::string& ADeviceID, const std::string& ADevicePath,
                                              std::uint8_t ReportID, const std::uint8_t* Data, std::uint16_t Size)>;
using TuiHIDParsedDataReceived = std::function<void(const std::string& ADeviceID, const std::string& ADevicePath,
                                                    std::uint8_t ReportID, std::uint32_t ButtonData)>;
using TuiHIDDeviceNotConnected = std::function<void(const std::string& ADeviceID, const std::string& ADevicePath)>;

class TuiHidDeviceReadThread;

class TuiHIDData {
 public:
  // Loads the include list from "config.ini" beside the program.
  TuiHIDData();
  // Stops and joins this component's readers; reports they had queued for the main
  // thread are dropped. Readers of other components keep running.
  ~TuiHIDData();
  TuiHIDData(const TuiHIDData&) = delete;
  TuiHIDData& operator=(const TuiHIDData&) = delete;

  // The include list ("IncludeHIDDeviceList" id1..id101 up to the first missing or empty).
  std::vector<std::string>& GetHIDDeviceList() { return includeList_; }
  const std::vector<std::string>& GetHIDDeviceList() const { return includeList_; }
  void LoadIncludeDeviceList();

  void SetUsageAndPage(USAGE_AND_PAGE usageAndPage) { usageAndPage_ = usageAndPage; }
  USAGE_AND_PAGE GetUsageAndPage() const { return usageAndPage_; }
  // The device id the command layer copies into every transfer it builds.
  const std::string& DeviceID() const { return deviceId_; }
  void SetDeviceID(std::string deviceId) { deviceId_ = std::move(deviceId); }

  // Starts one reader per matching collection. Each has opened its collection before this
  // returns, so it sees every input report sent afterwards.
  void HidFindAndReadDevice(USAGE_AND_PAGE UsageAndPage, const std::string& HIDID);
  // Every matching collection is served; the result is the last one's, 1167 when none matched.
  WinError HidFindAndSetFeatureReport(THIDDataParam& ReportData);
  WinError HidFindAndGetFeatureReport(THIDDataParam& ReportData);
  bool HidFindAndWriteDevice(const THIDDataParam& ReportData);
  bool HidFindAndWriteDeviceBYHID(const THIDDataParam& ReportData);
  bool IsDeviceExist(const THIDDataParam& ReportData);
  // Ends every reader of the process that was started before the call, whichever
  // component started it; readers started afterwards are not affected.
  void HidStopRead();

  // Between BeginKeepOpen and EndKeepOpen (they nest) the collections a feature transfer
  // or a presence test asks for are found and opened once, on first use, and the
  // transfers that follow go to the same handles. What is served stays what a fresh
  // search would serve at that moment: every collection that matched, filtered by report
  // length per transfer. A collection that was not there is looked for again at the next
  // transfer; a transfer that fails on a kept handle returns its error as it stands (a
  // mouse that went away gives 1167, as a search that finds nothing does) and drops every
  // handle of that search, so the next transfer searches afresh and finds the mouse again
  // once it is back. The last EndKeepOpen closes them all. Main thread only, as every
  // transfer.
  void BeginKeepOpen();
  void EndKeepOpen();
  // Collections held open now (0 outside a kept-open stretch).
  std::size_t KeptOpenCount() const;

  // BeginKeepOpen for the guard's life, or until Release.
  class TKeepOpen {
   public:
    explicit TKeepOpen(TuiHIDData& component) : component_(&component) { component_->BeginKeepOpen(); }
    ~TKeepOpen() { Release(); }
    TKeepOpen(const TKeepOpen&) = delete;
    TKeepOpen& operator=(const TKeepOpen&) = delete;
    void Release() {
      if (component_ != nullptr) std::exchange(component_, nullptr)->EndKeepOpen();
    }

   private:
    TuiHIDData* component_;
  };

  // Readers of this component that are still running.
  std::size_t RunningReaderCount();

  // Delivery on the reader thread instead of the main thread (read when a reader starts).
  bool FastOnData = false;
  TuiHIDDataReceived OnData;
  TuiHIDParsedDataReceived OnParsedData;
  // Runs on the reader thread: a handler must bring its own synchronisation.
  TuiHIDDeviceNotConnected OnDeviceNotConnected;

 private:
  WinError ForEachFeatureTarget(const THIDDataParam& ReportData,
                                const std::function<WinError(platform::HidDevice&)>& transfer);
  WinError ForEachKeptTarget(const THIDDataParam& ReportData,
                             const std::function<WinError(platform::HidDevice&)>& transfer);

  // The collections one search of a kept-open stretch found, by what was searched for.
  struct TKeptTarget {
    std::string Path;
    std::uint16_t FeatureReportByteLength = 0;
    std::unique_ptr<platform::HidDevice> Device;
  };
  struct TKeptSearch {
    USAGE_AND_PAGE UsageAndPage;
    std::string DeviceID;
    std::vector<TKeptTarget> Targets;
  };
  // The kept search for `ReportData`'s collection and device id, or nullptr.
  TKeptSearch* FindKeptSearch(const THIDDataParam& ReportData);
  // Searches now among `present` and keeps what opened; nullptr when nothing matched or
  // opened (nothing is kept then).
  TKeptSearch* KeepNewSearch(const THIDDataParam& ReportData, const std::vector<platform::HidInterfaceInfo>& present);
  void DropKeptSearch(const TKeptSearch* search);
  bool IsKeptDeviceExist(const THIDDataParam& ReportData);
  friend class TuiHidDeviceReadThread;
  void ReapFinishedReaders();

  USAGE_AND_PAGE usageAndPage_;
  std::string deviceId_;
  std::vector<std::string> includeList_;
  int keepOpenDepth_ = 0;
  std::vector<std::unique_ptr<TKeptSearch>> kept_;
  std::mutex readersLock_;
  std::vector<std::unique_ptr<TuiHidDeviceReadThread>> readers_;
};

}  // namespace quorv
