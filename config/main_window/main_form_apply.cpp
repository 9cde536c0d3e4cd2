// The main window's side of Apply: the APPLY and OK buttons, the progress bar and the
// closing timer, and the window's doors to the apply unit (config/apply_to_mouse.h).
#include <QCoreApplication>
#include <QTimer>

#include "ui/controls/skin_button.h"
#include "ui/controls/skin_progress_bar.h"
#include "ui/dialogs/message_dialog.h"
#include "ui/event_guard.h"
#include "config/main_window/main_form.h"
#include "ui/language/translate.h"
#include "core/device_commands.h"
#include "core/macro_set_db.h"
#include "core/ui_hid_data.h"
#include "core/ui_macro_set_class.h"
#include "core/usage_and_page.h"

namespace quorv {
namespace {

constexpr int kProgressNormalInterval = 100;
constexpr int kProgressReportRateInterval = 200;  // a changed report rate takes the mouse longer
constexpr int kProgressWaitInterval = 1000;

// What the apply needs of the window.
class TMainFormApplyWindow : public TApplyWindow {
 public:
  explicit TMainFormApplyWindow(TQUORVCFGMAIN& form) : form_(form) {}

  TWindowsMouseSettings WindowsMouseSettings() override { return quorv::WindowsMouseSettings; }
  void ClearSettingsChanged() override { SettingsChanged = false; }
  void StartProgress() override {
    form_.TimerProcess->stop();
    form_.TimerProcess->setInterval(ReportRateChanged ? kProgressReportRateInterval : kProgressNormalInterval);
    form_.TimerProcess->start();
    // The bar keeps its value between applies; only a bar never used starts from 0.
    if (form_.ProgressBarTime->value() < 0) form_.ProgressBarTime->setValue(0);
    form_.ProgressBarTime->setVisible(true);
  }
  void PumpMessages() override { QCoreApplication::processEvents(QEventLoop::AllEvents); }
  int ShowMessage(const std::string& caption, const std::string& text, const std::string& detail) override {
    return ShowMessageDialog(Translate(QString::fromStdString(caption)), Translate(QString::fromStdString(text)),
                             QString::fromStdString(detail));
  }
  void ShowSaveFailures(const char* text, const std::vector<std::string>& lines) override {
    form_.ShowSaveFailures(text, lines);
  }
  void MarkSettingsChanged() override { SettingsChanged = true; }

 private:
  TQUORVCFGMAIN& form_;
};

// Enables the button again however the handler ends.
class TDisabledWhile {
 public:
  explicit TDisabledWhile(QWidget* widget) : widget_(widget) { widget_->setEnabled(false); }
  ~TDisabledWhile() { widget_->setEnabled(true); }
  TDisabledWhile(const TDisabledWhile&) = delete;
  TDisabledWhile& operator=(const TDisabledWhile&) = delete;

 private:
  QWidget* widget_;
};

}  // namespace

void TQUORVCFGMAIN::ConnectApplyHandlers() {
  connect(BtnApply, &QAbstractButton::clicked, this, Guarded([this] { BtnApplyClick(); }));
  connect(BtnOK, &QAbstractButton::clicked, this, Guarded([this] { BtnOKClick(); }));
  connect(TimerProcess, &QTimer::timeout, this, Guarded([this] { TimerProcessTimer(); }));
  connect(Timer2, &QTimer::timeout, this, Guarded([this] { Timer2Timer(); }));
}

TApplyToMouse& TQUORVCFGMAIN::ApplyUnit() {
  if (!FApplyWindow) FApplyWindow = std::make_unique<TMainFormApplyWindow>(*this);
  if (!FApply) FApply = std::make_unique<TApplyToMouse>(FDM, *uiHIDData1, *FMacroSetClass, *FApplyWindow);
  return *FApply;
}

bool TQUORVCFGMAIN::ApplySettings() {
  bool editedAfter = false;
  return ApplySettings(editedAfter);
}

bool TQUORVCFGMAIN::ApplySettings(bool& editedAfter) {
  FinishCPISaves();  // a burst of CPI steps is stored before the apply saves (which report a failure)
  bool applied = false;
  FLastApplyWentThrough = false;
  try {
    applied = ApplyUnit().ApplySettings();
    FLastApplyWentThrough = applied;
  } catch (...) {
    // The mouse has switched all the same when the monitor chose: the window and the
    // monitor follow it, and what the user asked for meanwhile is not lost.
    editedAfter = RunWhatWasAskedForDuringApply();
    throw;
  }
  editedAfter = RunWhatWasAskedForDuringApply();
  return applied;
}

void TQUORVCFGMAIN::BtnApplyClick() {
  TDisabledWhile disabled(BtnApply);
  ApplySettings();
}

void TQUORVCFGMAIN::BtnOKClick() {
  // Clicked while an APPLY runs (its message queue runs), OK waits for it with the profile
  // page's steps asked meanwhile, and then applies what is still changed.
  if (IsApplying()) {
    AskAfterApply(TAskedDuringApply::OK);
    return;
  }
  TDisabledWhile disabled(BtnOK);
  // The closing is pending from here on, so a switch asked during the apply knows it.
  Timer2->start();
  // A reset or a file loaded after the apply (asked for while it ran) has not reached the
  // mouse or the stored profiles: the window stays open with it rather than drop it.
  bool editedAfter = false;
  bool applied = false;
  try {
    applied = ApplySettings(editedAfter);
  } catch (...) {
    Timer2->stop();
    throw;
  }
  if (!applied || editedAfter) Timer2->stop();
}

void TQUORVCFGMAIN::OKAfterApply() {
  // The apply OK waited for went through and nothing changed since: the mouse and the
  // store hold everything, and OK only closes the window, as it does after its own apply.
  // Otherwise (no mouse, a save or a write failed, an edit or a reset came meanwhile) OK
  // applies as a click does.
  if (FLastApplyWentThrough && !SettingsChanged) {
    Timer2->start();
    return;
  }
  BtnOKClick();
}

void TQUORVCFGMAIN::Timer2Timer() {
  // The window closes once the progress bar has run out and what was asked for during the
  // apply has been carried out.
  if (!ProgressBarTime->isHidden() || IsApplying() || FSwitchingProfile || FRunningAskedSteps ||
      !FAskedDuringApply.empty())
    return;
  Timer2->stop();
  // Something changed since the apply (an edit made while the bar ran, a reset asked for
  // meanwhile) has reached neither the mouse nor the store: the window stays open with the
  // change marked, so APPLY sends it and closing asks about it.
  if (SettingsChanged) return;
  FClosingConfirmed = true;  // the apply has saved everything: nothing to ask
  close();
}

void TQUORVCFGMAIN::TimerProcessTimer() {
  if (ProgressBarTime->value() == 90) {
    TimerProcess->stop();
    TimerProcess->setInterval(kProgressWaitInterval);
    TimerProcess->start();
    ProgressBarTime->setValue(91);
  } else if (const int next = ProgressBarTime->value() + 10; next < 100) {
    ProgressBarTime->setValue(next);
  } else {
    // The bar cannot hold values past its maximum: it is done and goes away.
    TimerProcess->stop();
    ProgressBarTime->setVisible(false);
    ProgressBarTime->setValue(0);
  }
  QCoreApplication::processEvents();
}

void TQUORVCFGMAIN::ITONBLUETOOTHTESTClick() {
  DefaultUsageAndPage = {1, 0xFF00};
  SendTestRequest(*uiHIDData1, 0, 0);
}

platform::WinError TQUORVCFGMAIN::WriteProfileToDevice(const TMouseProfileInfo& record, int profile) {
  return ApplyUnit().WriteProfileToDevice(record, profile);
}

platform::WinError TQUORVCFGMAIN::CommitAndNotifyMonitor(std::uint8_t mask) {
  return ApplyUnit().CommitAndNotifyMonitor(mask);
}

platform::WinError TQUORVCFGMAIN::WriteLightConfigToDevice(const TLEDCONFIG& light, int profile) {
  return ApplyUnit().WriteLightConfigToDevice(light, profile);
}

platform::WinError TQUORVCFGMAIN::WriteCPIBlockToDevice(const TCPIBlock& block, int profile) {
  return ApplyUnit().WriteCPIBlockToDevice(block, profile);
}

void TQUORVCFGMAIN::PumpMessages() { ApplyUnit().PumpMessages(); }
void TQUORVCFGMAIN::PumpMessagesSleep50() { ApplyUnit().PumpMessagesSleep50(); }
void TQUORVCFGMAIN::PumpMessagesSleep100() { ApplyUnit().PumpMessagesSleep100(); }

}  // namespace quorv
