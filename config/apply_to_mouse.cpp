#include "config/apply_to_mouse.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <vector>


#include "core/apply_validation.h"
#include "core/device_commands.h"
#include "core/device_memory_map.h"
#include "core/in_out_error.h"
#include "core/peer_window.h"
#include "core/program_constants.h"
#include "core/range_error.h"
#include "core/tdm.h"
#include "core/ui_hid_data.h"
#include "core/ui_macro_set_class.h"
#include "core/ui_thread.h"
#include "platform/window_messages.h"

namespace quorv {
namespace {

constexpr auto k50ms = std::chrono::milliseconds(50);
constexpr auto k100ms = std::chrono::milliseconds(100);

// Light 0 goes out twice: first bright (level 3 when lit) and still, then as stored;
// breathing stops whenever the light is off.
TLightRecord FirstLightZero(const TLEDCONFIG& light) {
  TLightRecord record = LightRecord(light);
  if (record[3] != 0) record[3] = 3;
  record[4] = 0;
  return record;
}

TLightRecord SecondLightZero(const TLEDCONFIG& light) {
  TLightRecord record = LightRecord(light);
  if (record[3] == 0) record[4] = 0;
  return record;
}

// The macro slots a button of some profile uses, as flags per device slot.
std::array<bool, kDeviceMacroSlots> UsedMacroSlots(const TDM& dm) {
  std::array<bool, kDeviceMacroSlots> used{};
  for (const std::int32_t index : dm.GetAllProfilesMacroIndexList()) {
    if (index >= 0 && index < kDeviceMacroSlots) used[static_cast<std::size_t>(index)] = true;
  }
  return used;
}

// The macro list as the mouse gets it: macros no button uses are emptied, so they are
// neither sent nor able to stop the apply.
std::unique_ptr<TMACROKEYINFOLIST> MacrosToSend(const TuiMacroSetClass& macros, const std::array<bool, kDeviceMacroSlots>& used) {
  auto list = std::make_unique<TMACROKEYINFOLIST>();
  std::memset(list.get(), 0, sizeof *list);
  macros.CurrentMacroClass().GetMacroKeyInfoList(*list);
  for (int m = 0; m < std::min<int>(list->nMacroInfoCount, kMacrosPerList); ++m) {
    if (m < kDeviceMacroSlots && used[static_cast<std::size_t>(m)]) continue;
    list->MacroInfos[m].MacroListCount = 0;
    list->MacroInfos[m].nLoopCount = 0;
  }
  return list;
}

void ClearUnusedLengths(TMacroDeviceRecord& record, const std::array<bool, kDeviceMacroSlots>& used) {
  for (int m = 0; m < kDeviceMacroSlots; ++m) {
    if (!used[static_cast<std::size_t>(m)]) SetMacroBlockLength(record, m, 0);
  }
}

int MacroBlocksToSend(const TMacroDeviceRecord& record) {
  int count = 0;
  for (int m = 0; m < kDeviceMacroSlots; ++m) count += MacroBlockLength(record, m) > 0 ? 1 : 0;
  return count;
}

bool SameRecord(const TMouseProfileInfo& a, const TMouseProfileInfo& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// ---------------------------------------------------------------- worker routine

void ApplyWindowsMouseSettings(void* Buffer, std::uint32_t BufferSize) {
  if (Buffer == nullptr || BufferSize < sizeof(TWindowsMouseSettings)) {
    throw ERangeError("Range check error: mouse settings record of " + std::to_string(BufferSize) + " bytes");
  }
  TWindowsMouseSettings settings;
  std::memcpy(&settings, Buffer, sizeof settings);
  const auto level = CheckedIndex(settings.AccelerationLevel, kAccelerationTriples.size(), "acceleration level");
  std::int32_t triple[3] = {kAccelerationTriples[level].FirstThreshold, kAccelerationTriples[level].SecondThreshold,
                            kAccelerationTriples[level].Acceleration};
  constexpr platform::UINT_SPI kStoreAndBroadcast = platform::SPIF_UPDATEINIFILE | platform::SPIF_SENDCHANGE;
  platform::SystemParametersInfoW(platform::SPI_SETMOUSE, 0, triple, kStoreAndBroadcast);
  platform::SystemParametersInfoW(platform::SPI_SETMOUSESPEED, 0,
                                  reinterpret_cast<void*>(static_cast<std::intptr_t>(settings.PointerSpeed)),
                                  kStoreAndBroadcast);
  const auto lines = CheckedNarrow<std::uint32_t>(settings.WheelScrollLines, "wheel scroll lines");
  platform::SystemParametersInfoW(platform::SPI_SETWHEELSCROLLLINES, lines, nullptr, kStoreAndBroadcast);
}

void TApplyWindow::Pause(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

void TApplyWindow::ShowSaveFailures(const char* text, const std::vector<std::string>& lines) {
  std::string detail;
  for (const std::string& line : lines) detail += (detail.empty() ? "" : "; ") + line;
  ShowMessage(ApplyWarningCaption, text, detail);
}

// ---------------------------------------------------------------- one run of the sequence

// The state of one apply: whether the session is open and which writes failed. Closing
// the session is its destructor's last resort, so no way out of the sequence leaves it
// open.
class TApplyToMouse::TRun {
 public:
  explicit TRun(TApplyToMouse& owner) : owner_(owner) {}
  ~TRun() {
    if (!sessionOpen_) return;
    try {
      SendSessionCommand(owner_.hid_, 1);
    } catch (...) {
    }
  }

  WinError OpenSession() {
    sessionOpen_ = true;
    return Check(owner_.Counted(SendSessionCommand(owner_.hid_, 0)));
  }
  WinError CloseSession() {
    sessionOpen_ = false;
    return Check(owner_.Counted(SendSessionCommand(owner_.hid_, 1)));
  }
  WinError Check(WinError result) {
    if (result != 0) failed_ = true;
    return result;
  }
  void Fail() { failed_ = true; }
  bool Failed() const { return failed_; }

 private:
  TApplyToMouse& owner_;
  bool sessionOpen_ = false;
  bool failed_ = false;
};

// ---------------------------------------------------------------- the apply

TApplyToMouse::TApplyToMouse(TDM& dm, TuiHIDData& hid, TuiMacroSetClass& macros, TApplyWindow& window)
    : dm_(dm), hid_(hid), macros_(macros), window_(window) {}

WinError TApplyToMouse::Counted(WinError result, int transfers) {
  statistics_.Transfers += transfers;
  return result;
}

std::vector<std::string> TApplyToMouse::SaveEverything() {
  dm_.SaveBackToCurrentProfileInfo();
  dm_.SaveCurrentProfileInfoToRegistry();
  dm_.SaveCurrentProfileInfoToFile();
  dm_.SaveBackAllProfileInfoToFile();
  dm_.SaveBackAllProfileInfoToRegistry();
  dm_.SaveBackToProfileGroupSettingInfo();
  dm_.SaveProfileGroupSettingInfoToRegistry();
  std::vector<std::string> failed = dm_.TakeSaveFailures();
  try {
    macros_.SaveMacroSetDB();
  } catch (const EInOutError& error) {
    failed.push_back(macros_.BaseMacrosetDBFile().filename().string() + ": " + error.what());
  }
  return failed;
}

bool TApplyToMouse::MouseIsPresent() {
  auto param = std::make_unique<THIDDataParam>();  // 64 KiB buffer: keep it off the stack
  param->UsageAndPage = DefaultUsageAndPage;
  param->DeviceID.clear();
  return hid_.IsDeviceExist(*param);
}

void TApplyToMouse::NotifyMonitor() {
  if (FindPeerWindow(MonitorWindowClassName) == 0) return;
  platform::SendMessageTo(MonitorWindowClassName, platform::WM_PROFILE_CHANGED, 2, dm_.ProfileIndex());
}

TApplyResult TApplyToMouse::Apply() {
  if (applying_) return TApplyResult::Busy;
  applying_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{applying_};
  statistics_ = {};

  // Every save is written before the session opens; the disk is waited for once for all
  // of them, inside the first pause of the sequence (or here, when no sequence follows),
  // and only then do they replace the stored files, before the monitor is told.
  THeldSyncs syncs(*this);
  // A save that failed stops the apply before the mouse hears of it: the mouse and the
  // store must not disagree, and the edits stay marked for the next try.
  if (std::vector<std::string> failed = SaveEverything(); !failed.empty()) {
    syncs.Finish();
    const std::vector<std::string> unsynced = dm_.TakeSaveFailures();
    failed.insert(failed.end(), unsynced.begin(), unsynced.end());
    window_.ShowSaveFailures(MouseNotChangedSettingsNotSavedText, failed);
    return TApplyResult::NotSaved;
  }
  window_.ClearSettingsChanged();
  const TWindowsMouseSettings settings = window_.WindowsMouseSettings();
  TuiThread::ThreadCallFunction(ApplyWindowsMouseSettings, &settings, sizeof settings);

  // The mouse is found and opened once, by the presence test, and those handles carry
  // the whole session: a report of the session costs its transfer, not a search of every
  // device and an open. They are closed as soon as the session is.
  TuiHIDData::TKeepOpen keepOpen(hid_);
  if (!MouseIsPresent()) {
    if (!syncs.Finish()) return NotSaved(false);
    window_.ShowMessage(ApplyWarningCaption, ConnectMouseBeforeApplyText, {});
    return TApplyResult::NoMouse;
  }

  // Everything the sequence will encode, checked before the first report goes out.
  std::array<bool, kDeviceMacroSlots> used{};
  try {
    used = UsedMacroSlots(dm_);
  } catch (const ERangeError& error) {  // a stored profile with more buttons than the mouse has
    keepOpen.Release();
    if (!syncs.Finish()) return NotSaved(false);
    window_.ShowMessage(ApplyWarningCaption, SettingsCannotBeWrittenText, error.what());
    return TApplyResult::Refused;
  }
  {
    std::vector<std::unique_ptr<TMouseProfileInfo>> records;
    TApplyInput input;
    for (int p = 0; p < kProfileCount; ++p) {
      if (!dm_.IsProfileChanged(p)) continue;
      records.push_back(std::make_unique<TMouseProfileInfo>());
      dm_.ReadProfileInfo(*records.back(), p);
      input.Profiles.push_back({p, records.back().get()});
    }
    const auto macros = MacrosToSend(macros_, used);
    input.Macros = macros.get();
    input.ProfileIndex = dm_.ProfileIndex();
    if (const auto problem = ValidateApply(input)) {
      keepOpen.Release();
      if (!syncs.Finish()) return NotSaved(false);
      window_.ShowMessage(ApplyWarningCaption, SettingsCannotBeWrittenText, DescribeEncodingProblem(*problem));
      return TApplyResult::Refused;
    }
  }

  TRun run(*this);
  run.OpenSession();
  window_.StartProgress();

  // The mouse's current CPI level, kept in every profile written now.
  std::int32_t level = 0;
  Counted(ReadCurrentCPIIndex(hid_, 0, level), 2);
  const bool levelSaved = SaveCurrentLevel(level);

  const TLEDCONFIG& lightZero = dm_.FCurrentProfileInfo.ConfigInfo.LIGHTS[0];
  run.Check(Counted(WriteLightRecord(hid_, FirstLightZero(lightZero), LightAddress(0))));
  run.Check(Counted(WriteDeviceWord(hid_, 1, kLightSelectAddress)));
  run.Check(Counted(SendControlCommand(hid_, 2, tmLight)));

  auto record = std::make_unique<TMouseProfileInfo>();
  auto after = std::make_unique<TMouseProfileInfo>();
  for (int p = 0; p < kProfileCount; ++p) {
    if (!dm_.IsProfileChanged(p)) continue;
    dm_.ReadProfileInfo(*record, p);
    record->ConfigInfo.CurrentCPIIndex = level;
    bool written = true;
    try {
      written = WriteProfileToDevice(*record, p) == 0;
      written = run.Check(Counted(WriteReportRateByte(hid_, ReportRateToCode(*record), ReportRateAddress(p)))) == 0 && written;
    } catch (const EDeviceEncodingError&) {
      written = false;  // edited into something unencodable while the queue ran
    }
    if (!written) run.Fail();
    // An edit made while this profile was being written marks it changed again; keep that.
    dm_.ReadProfileInfo(*after, p);
    after->ConfigInfo.CurrentCPIIndex = level;
    if (written && SameRecord(*record, *after)) dm_.SetProfileChanged(p, false);
    PumpMessages();
  }

  run.Check(Counted(WriteLightRecord(hid_, SecondLightZero(dm_.FCurrentProfileInfo.ConfigInfo.LIGHTS[0]), LightAddress(0))));
  run.Check(Counted(WriteDeviceWord(hid_, 1, kLightSelectAddress)));

  // The macros in use are taken now: one assigned while the queue ran goes out with the
  // rest. Should that list not encode (a macro edited meanwhile), the list checked before
  // the session goes out instead and the current profile, where the assignment was made,
  // stays marked for the next apply.
  for (const bool takenNow : {true, false}) {
    try {
      const std::array<bool, kDeviceMacroSlots> slots = takenNow ? UsedMacroSlots(dm_) : used;
      const auto macros = MacrosToSend(macros_, slots);
      auto blocks = std::make_unique<TMacroDeviceRecord>(BuildMacroBlocks(*macros));
      ClearUnusedLengths(*blocks, slots);
      run.Check(Counted(WriteMacroBlocks(hid_, *blocks, kMacroBlocksAddress), MacroBlocksToSend(*blocks)));
      break;
    } catch (const ERangeError&) {
      run.Fail();
      if (takenNow) dm_.SetProfileChanged(dm_.ProfileIndex(), true);
    }
  }

  run.Check(Counted(WriteProfileIndexByte(hid_, CheckedNarrow<std::uint8_t>(dm_.ProfileIndex(), "profile index"),
                                          kProfileIndexAddress)));
  PumpMessages();

  run.Check(Counted(SendControlCommand(hid_, 2, tmAllSettings)));
  PumpMessagesSleep100();
  run.CloseSession();
  keepOpen.Release();
  PumpMessages();

  NotifyMonitor();

  const bool synced = syncs.Finish();
  if (run.Failed()) window_.ShowMessage(ApplyWarningCaption, MouseDidNotTakeAllText, {});
  // The mouse has the settings but the store lacks the current level, or some saved file
  // may not have reached the disk: still changed.
  if (!levelSaved || !synced) return NotSaved(true);
  return run.Failed() ? TApplyResult::Incomplete : TApplyResult::Applied;
}

TApplyResult TApplyToMouse::NotSaved(bool sent) {
  dm_.SetProfileChanged(dm_.ProfileIndex(), true);
  window_.MarkSettingsChanged();
  window_.ShowSaveFailures(sent ? SettingsNotSavedText : MouseNotChangedSettingsNotSavedText, dm_.TakeSaveFailures());
  return TApplyResult::NotSaved;
}

// The current profile takes the mouse's level. The saves before the session stored the
// level the window had; only when the mouse is on another one are the record's registry
// value and file saved again, both of them, so they never disagree.
bool TApplyToMouse::SaveCurrentLevel(std::int32_t level) {
  if (dm_.FCurrentProfileInfo.ConfigInfo.CurrentCPIIndex == level) return true;
  dm_.FCurrentProfileInfo.ConfigInfo.CurrentCPIIndex = level;
  const bool inRegistry = dm_.SaveCurrentProfileInfoToRegistry();  // saves the record back first
  const bool inFile = dm_.SaveCurrentProfileInfoToFile();  // tells a folder that cannot be used
  return inRegistry && inFile;
}

// ---------------------------------------------------------------- the saves' syncs

TApplyToMouse::THeldSyncs::THeldSyncs(TApplyToMouse& owner) : owner_(owner) {
  owner_.dm_.BeginStoreSyncBatch();
  owner_.syncs_ = this;
}

TApplyToMouse::THeldSyncs::~THeldSyncs() {
  try {
    Finish();  // a failure stays among the store's save failures
  } catch (...) {
  }
}

bool TApplyToMouse::THeldSyncs::Finish() {
  if (owner_.syncs_ != this) return synced_;
  owner_.syncs_ = nullptr;
  synced_ = owner_.dm_.EndStoreSyncBatch();
  return synced_;
}

// Flushes the saved files on another thread while `wait` runs; after it, and back on
// this thread (so no save made meanwhile is overtaken), renames them into place.
void TApplyToMouse::THeldSyncs::FinishDuring(const std::function<void()>& wait) {
  if (owner_.syncs_ != this) return wait();
  owner_.syncs_ = nullptr;
  platform::HeldFileSyncs held = owner_.dm_.EndStoreSyncBatchLater();
  auto flushed = std::async(std::launch::async, [&held] { held.FlushFiles(); });
  try {
    wait();
  } catch (...) {
    flushed.get();
    synced_ = owner_.dm_.NoteStoreSyncFailures(held.Sync());
    throw;
  }
  flushed.get();
  synced_ = owner_.dm_.NoteStoreSyncFailures(held.Sync());
}

// ---------------------------------------------------------------- device routines

WinError TApplyToMouse::WriteProfileToDevice(const TMouseProfileInfo& record, int profile) {
  PumpMessagesSleep100();
  const std::uint16_t level = CheckedNarrow<std::uint16_t>(record.ConfigInfo.CurrentCPIIndex, "current CPI level");
  const TProfileDeviceRecords device = EncodeProfileForDevice(record, profile, level);
  WinError first = 0;
  auto keep = [&first](WinError result) {
    if (first == 0) first = result;
  };
  keep(Counted(WriteButtonTable(hid_, device.FunctionTable, FunctionTableAddress(profile))));
  PumpMessages();
  keep(Counted(WriteLightRecord(hid_, device.Light, ProfileLightAddress(profile))));
  PumpMessages();
  keep(Counted(WriteCPIBlock(hid_, device.CPIBlock, CPIBlockAddress(profile))));
  PumpMessages();
  return first;
}

WinError TApplyToMouse::CommitAndNotifyMonitor(std::uint8_t mask) {
  const WinError result = Counted(SendControlCommand(hid_, 2, mask));
  PumpMessagesSleep100();
  NotifyMonitor();
  return result;
}

WinError TApplyToMouse::WriteLightConfigToDevice(const TLEDCONFIG& light, int profile) {
  const std::uint16_t address = ProfileLightAddress(profile);
  WinError result = Counted(WriteLightRecord(hid_, ProfileLightRecord(light), address));
  PumpMessagesSleep100();
  const WinError commit = CommitAndNotifyMonitor(tmLight);
  return result != 0 ? result : commit;
}

WinError TApplyToMouse::WriteCPIBlockToDevice(const TCPIBlock& block, int profile) {
  const std::uint16_t address = CPIBlockAddress(profile);
  WinError result = Counted(WriteCPIBlock(hid_, block, address));
  PumpMessagesSleep100();
  const WinError commit = CommitAndNotifyMonitor(tmCPIBlock);
  return result != 0 ? result : commit;
}

// ---------------------------------------------------------------- pacing

void TApplyToMouse::PumpMessages() { window_.PumpMessages(); }

void TApplyToMouse::PumpMessagesSleep50() {
  window_.PumpMessages();
  PauseFor(k50ms);
}

void TApplyToMouse::PumpMessagesSleep100() {
  window_.PumpMessages();
  PauseFor(k100ms);
}

// The first pause of an apply is when the disk is waited for: the saves' syncs run beside
// it, and it lasts longer only when they do.
void TApplyToMouse::PauseFor(std::chrono::milliseconds duration) {
  statistics_.DesignedPauses += duration;
  const auto start = std::chrono::steady_clock::now();
  if (syncs_ != nullptr) syncs_->FinishDuring([this, duration] { window_.Pause(duration); });
  else window_.Pause(duration);
  statistics_.Paused += std::chrono::steady_clock::now() - start;
}

}  // namespace quorv
