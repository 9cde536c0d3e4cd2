#pragma once
// Apply: the one operation that makes the mouse match the edited profiles. It saves what
// the window edited, hands the pointer settings to a worker thread, and writes to the
// mouse, in one session, light 0, every profile changed since its last write, the macros
// some button uses and the current profile number; then it tells the mouse to take the
// settings over and the monitor that the profile changed. The small device routines the
// pages use for immediate writes live here too.
//
// The sequence is paced: it lets the window's message queue run between writes and pauses
// 100 ms around each profile, so the window stays alive and the mouse is not flooded. What
// the window contributes (its message queue, the progress bar, the message window, the
// settings-changed flag) comes through TApplyWindow.
//
// Where the sequence could go wrong half way it does not: everything that must be encoded
// is checked before the session is opened, and an apply that cannot be encoded is refused
// with the place named; the session is closed whatever happens; a profile whose writes
// failed stays marked changed and the user is told; a second apply started from inside the
// first (its message queue runs) is refused.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/device_encoding.h"
#include "config/windows_mouse_settings.h"
#include "ui/store_report_texts.h"
#include "core/records.h"
#include "platform/system_mouse_settings.h"
#include "platform/win_error.h"

namespace quorv {

class TDM;
class TuiHIDData;
class TuiMacroSetClass;
using platform::WinError;

// The worker routine: sets the system's acceleration, pointer speed and wheel scroll lines
// from a 20-byte TWindowsMouseSettings. An acceleration level outside 0..3, a negative line
// count or a short buffer is a range error, which ends only the worker.
void ApplyWindowsMouseSettings(void* Buffer, std::uint32_t BufferSize);

// Texts of the apply (translated by the window before they are shown).
inline constexpr const char* ApplyWarningCaption = "WARNING";
inline constexpr const char* ConnectMouseBeforeApplyText = "PLEASE CONNECT YOUR MOUSE DEVICE BEFORE APPLY NEW SETTINGS!";
inline constexpr const char* SettingsCannotBeWrittenText = "THESE SETTINGS CAN NOT BE WRITTEN TO THE MOUSE, NOTHING WAS SENT!";
// The saves failed before the session: the mouse got nothing. The lines that follow name
// each record, its file and the system's reason.
inline constexpr const char* MouseNotChangedSettingsNotSavedText =
    "THE MOUSE WAS NOT CHANGED. THESE SETTINGS COULD NOT BE SAVED AND STAY CHANGED:";
inline constexpr const char* MouseDidNotTakeAllText = "THE MOUSE DID NOT TAKE ALL SETTINGS, PLEASE CHECK THE CONNECTION AND APPLY AGAIN!";

// What the window gives the apply.
class TApplyWindow {
 public:
  virtual ~TApplyWindow() = default;
  // The window's WindowsMouseSettings record.
  virtual TWindowsMouseSettings WindowsMouseSettings() = 0;
  // SettingsChanged := false (the saves are done).
  virtual void ClearSettingsChanged() = 0;
  // Shows and restarts the progress bar (its pace depends on ReportRateChanged).
  virtual void StartProgress() = 0;
  // Lets the application handle its pending events.
  virtual void PumpMessages() = 0;
  // The pause of the pacing routines; blocks the main thread as the pacing intends.
  virtual void Pause(std::chrono::milliseconds duration);
  // The skinned message window with the texts translated; returns its modal result.
  virtual int ShowMessage(const std::string& caption, const std::string& text, const std::string& detail) = 0;
  // Tells the user with `text` which saves failed, one line each (record, file, the
  // system's reason). The default shows them as the detail of the message window.
  virtual void ShowSaveFailures(const char* text, const std::vector<std::string>& lines);
  // SettingsChanged := true again (a save failed after it was cleared).
  virtual void MarkSettingsChanged() {}
};

enum class TApplyResult {
  Applied,     // the device part ran and every write went through
  NoMouse,     // no mouse: warned, nothing sent
  Refused,     // something cannot be encoded: told where, nothing sent
  Incomplete,  // the sequence ran but some writes failed: told, those profiles stay changed
  Busy,        // an apply is already running further up the stack: nothing done
  NotSaved,    // a save failed: told which, the settings stay changed (nothing sent when
               // the first saves failed)
};

// Counters of the last apply, for measurements.
struct TApplyStatistics {
  int Transfers = 0;                               // feature reports sent or read
  std::chrono::nanoseconds Paused{0};              // time spent in the pacing pauses
  std::chrono::milliseconds DesignedPauses{0};     // what those pauses were meant to last
};

class TApplyToMouse {
 public:
  TApplyToMouse(TDM& dm, TuiHIDData& hid, TuiMacroSetClass& macros, TApplyWindow& window);
  TApplyToMouse(const TApplyToMouse&) = delete;
  TApplyToMouse& operator=(const TApplyToMouse&) = delete;

  // The whole apply. Exceptions other than the refusals above (a failing store...) reach
  // the caller after the session was closed.
  TApplyResult Apply();
  // True when the device part ran through.
  bool ApplySettings() { return Apply() == TApplyResult::Applied; }
  // An apply is running (the message queue runs inside it); callers refuse what must not
  // happen in the middle, such as a profile switch.
  bool IsApplying() const { return applying_; }

  // One profile's function table, light and CPI block into its area; the first failed
  // write's error, 0 when all went through. Raises EDeviceEncodingError (nothing written)
  // when the profile cannot be encoded.
  WinError WriteProfileToDevice(const TMouseProfileInfo& record, int profile);
  // Take-over with `mask`, pause, then WM_PROFILE_CHANGED (2, current profile) to the monitor.
  WinError CommitAndNotifyMonitor(std::uint8_t mask);
  // The profile's light (RGB inverted) into its area, then take-over of the lights.
  WinError WriteLightConfigToDevice(const TLEDCONFIG& light, int profile);
  // A CPI block into the profile's area, then take-over of the CPI block.
  WinError WriteCPIBlockToDevice(const TCPIBlock& block, int profile);

  void PumpMessages();
  void PumpMessagesSleep50();
  void PumpMessagesSleep100();

  const TApplyStatistics& Statistics() const { return statistics_; }

 private:
  class TRun;
  // The syncs of the apply's saves, held from the first save to the first pause.
  class THeldSyncs {
   public:
    explicit THeldSyncs(TApplyToMouse& owner);
    ~THeldSyncs();
    THeldSyncs(const THeldSyncs&) = delete;
    THeldSyncs& operator=(const THeldSyncs&) = delete;
    // Waits for the disk (once); false when a saved file could not be synced.
    bool Finish();
    // The same, with the disk waited for beside `wait`.
    void FinishDuring(const std::function<void()>& wait);

   private:
    TApplyToMouse& owner_;
    bool synced_ = true;
  };
  // The saves of the apply; the lines of those that failed.
  std::vector<std::string> SaveEverything();
  bool SaveCurrentLevel(std::int32_t level);
  // A save failed: the current profile and the settings stay changed and the user is told
  // which, and whether the mouse got the settings all the same.
  TApplyResult NotSaved(bool sent);
  void PauseFor(std::chrono::milliseconds duration);
  bool MouseIsPresent();
  void NotifyMonitor();
  WinError Counted(WinError result, int transfers = 1);

  TDM& dm_;
  TuiHIDData& hid_;
  TuiMacroSetClass& macros_;
  TApplyWindow& window_;
  bool applying_ = false;
  THeldSyncs* syncs_ = nullptr;  // the apply's syncs until they are made
  TApplyStatistics statistics_;
};

}  // namespace quorv
