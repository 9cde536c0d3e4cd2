// The GENERAL page's pointer settings and report rate. Each edit is stored in the current
// profile at once; the report rate reaches the mouse with the next Apply, the pointer
// speed, acceleration and wheel lines reach the system through Apply's worker, and only
// the double-click time takes effect at once.
#include "ui/controls/skin_radio.h"
#include "ui/controls/skin_track_bar.h"
#include "ui/event_guard.h"
#include "config/main_window/main_form.h"
#include "core/range_error.h"
#include "core/tdm.h"
#include "platform/system_mouse_settings.h"

namespace quorv {

void TQUORVCFGMAIN::ConnectPointerHandlers() {
  for (TSkinRadioButton* radio : {Radio125, Radio250, Radio500, Radio1000})
    connect(radio, &QAbstractButton::toggled, this, Guarded([this, radio] { Radio125Change(radio); }));
  for (TSkinTrackBar* track : {TrackPointSpeed, TrackAccele, TrackScrollSpeed, TrackMouseDBClick})
    connect(track, &QAbstractSlider::valueChanged, this, Guarded([this, track] { TrackScrollSpeedChange(track); }));
}

void TQUORVCFGMAIN::Radio125Change(TSkinRadioButton* sender) {
  // The radio that loses its check runs this too, and changes nothing.
  if (!sender->isChecked()) return;
  static constexpr std::uint16_t kRates[] = {125, 250, 500, 1000};
  FDM.FCurrentProfileInfo.ConfigInfo.ReportRate = At(kRates, sender->Tag(), "report-rate choice");
  ReportRateChanged = true;  // the next apply's progress runs slower
  FDM.SaveBackToCurrentProfileInfo();
  SettingsChanged = true;
}

void TQUORVCFGMAIN::TrackScrollSpeedChange(TSkinTrackBar* sender) {
  TMOUSECONFIGINFO& config = FDM.FCurrentProfileInfo.ConfigInfo;
  const int value = sender->Value();
  if (sender == TrackScrollSpeed) {
    config.VWheelSpeed = CheckedNarrow<std::uint16_t>(value, "wheel scroll speed");
    WindowsMouseSettings.WheelScrollLines = config.VWheelSpeed;
  } else if (sender == TrackPointSpeed) {
    config.PointerSpeed = CheckedNarrow<std::uint16_t>(value, "pointer speed");
    WindowsMouseSettings.PointerSpeed = config.PointerSpeed;
  } else if (sender == TrackMouseDBClick) {
    // The bar runs from slow on the left to fast on the right: its position is reversed.
    const int time = sender->maximum() + sender->minimum() - value;
    config.DoubleClickSpeed = CheckedNarrow<std::uint16_t>(time, "double-click time");
    platform::SetDoubleClickTime(config.DoubleClickSpeed);
  } else if (sender == TrackAccele) {
    config.PointerAcceleration = CheckedNarrow<std::uint16_t>(value, "pointer acceleration");
    WindowsMouseSettings.AccelerationLevel = config.PointerAcceleration;
  } else {
    return;
  }
  FDM.SaveBackToCurrentProfileInfo();
  SettingsChanged = true;
}

}  // namespace quorv
