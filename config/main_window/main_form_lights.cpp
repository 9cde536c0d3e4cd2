// The LIGHT page: colour, brightness and breathing speed of the light the page edits
// (FSelectedLight, light 0 in this window). Every edit is stored in the current profile at
// once and shown on the mouse before Apply: a swatch at once, the colour panel and the
// radios 500 ms after the last of a burst of edits, so a drag across the panel sends one
// write.
//
// A light write lets the message queue run during its pauses. A request that arrives then
// (a click, the panel, the timer) does not nest a second write inside the first: it
// restarts the debounce, and the timer sends the light as the profile holds it when it
// fires, so the last edit always wins and a profile switch never sends the previous
// profile's colour.
#include <QFrame>
#include <QSignalBlocker>
#include <QTimer>

#include "ui/controls/skin_button.h"
#include "ui/controls/skin_color_quad.h"
#include "ui/controls/skin_radio.h"
#include "ui/controls/skin_swatch.h"
#include "ui/event_guard.h"
#include "config/main_window/main_form.h"
#include "core/device_commands.h"
#include "core/device_memory_map.h"
#include "core/range_error.h"
#include "core/tdm.h"

namespace quorv {
namespace {

// BREATH_SPEED by the radios' Tags 0..3: lights 0 and 1, and light 2.
constexpr std::uint8_t kBreathSpeed[4] = {0, 6, 3, 1};
constexpr std::uint8_t kBreathSpeedLight2[4] = {0, 3, 2, 1};

std::uint32_t LightColour(const TLEDCONFIG& light) {
  return 0xFF000000u | std::uint32_t{light.R} << 16 | std::uint32_t{light.G} << 8 | light.B;
}

bool SetLightColour(TLEDCONFIG& light, std::uint32_t colour) {
  const std::uint8_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
  const bool changed = light.R != r || light.G != g || light.B != b;
  light.R = r;
  light.G = g;
  light.B = b;
  return changed;
}

// Clears a flag however the scope ends.
class TFlagWhile {
 public:
  explicit TFlagWhile(bool& flag) : flag_(flag) { flag_ = true; }
  ~TFlagWhile() { flag_ = false; }
  TFlagWhile(const TFlagWhile&) = delete;
  TFlagWhile& operator=(const TFlagWhile&) = delete;

 private:
  bool& flag_;
};

}  // namespace

void TQUORVCFGMAIN::ConnectLightHandlers() {
  for (TSkinRadioButton* radio : {RadioLevelOff, RadioLevelLow, RadioLevelMid, RadioLevelHigh})
    connect(radio, &QAbstractButton::toggled, this, Guarded([this, radio] { RadioLevelCloseChange(radio); }));
  for (TSkinRadioButton* radio : {RadioSPLow, RadioSPMid, RadioSPHigh, RadioSPClose})
    connect(radio, &QAbstractButton::toggled, this, Guarded([this, radio] { RadioSPCloseChange(radio); }));
  for (TSkinSwatch* swatch : LightSwatches)
    connect(swatch, &QAbstractButton::clicked, this, Guarded([this, swatch] { Rectangle10Click(swatch); }));
  connect(ColorQuadSelect, &TSkinColorQuad::ColorChanged, this, Guarded([this] { ColorQuadSelectChange(); }));
  connect(TimerSetColor, &QTimer::timeout, this, Guarded([this] { TimerSetColorTimer(); }));
}

void TQUORVCFGMAIN::RestartLightDebounce() {
  TimerSetColor->stop();
  TimerSetColor->start();
}

void TQUORVCFGMAIN::FillLightPreview(std::uint32_t colour) {
  RectMouseColorLayoutBackColor->setStyleSheet(QStringLiteral("background: %1; border: none; border-radius: 18px;")
                                                   .arg(QColor::fromRgba(colour | 0xFF000000u).name()));
  // The picture shows the light as the mouse does: a light that is off shines through in
  // no colour at all.
  const TLEDCONFIG& light = At(FDM.FCurrentProfileInfo.ConfigInfo.LIGHTS, FSelectedLight, "selected light");
  RectMouseColorLayoutBackColor->setVisible(light.BRIGHT_LEVEL != 0);
  // The swatch of the colour, when it is one of theirs, is marked as the chosen one.
  for (TSkinSwatch* swatch : LightSwatches) swatch->SetMarked(((swatch->Fill() ^ colour) & 0xFFFFFFu) == 0);
}

void TQUORVCFGMAIN::ShowLightControls(const TLEDCONFIG& light) {
  // The radios are checked with their handlers live: a refresh that changes one runs it.
  for (TSkinRadioButton* radio : {RadioLevelOff, RadioLevelLow, RadioLevelMid, RadioLevelHigh}) {
    if (radio->Tag() == light.BRIGHT_LEVEL) radio->setChecked(true);
  }
  switch (light.BREATH_SPEED) {
    case 0: RadioSPClose->setChecked(true); break;
    case 1: RadioSPHigh->setChecked(true); break;
    case 3: RadioSPMid->setChecked(true); break;
    case 6: RadioSPLow->setChecked(true); break;
    default: break;  // another code leaves the group as it was
  }
  const QSignalBlocker detached(ColorQuadSelect);
  ColorQuadSelect->SetColor(LightColour(light));
}

void TQUORVCFGMAIN::RadioLevelCloseChange(TSkinRadioButton* sender) {
  if (!FFinishInitlization || !sender->isChecked()) return;
  TLEDCONFIG& light = At(FDM.FCurrentProfileInfo.ConfigInfo.LIGHTS, FSelectedLight, "selected light");
  light.BRIGHT_LEVEL = CheckedNarrow<std::uint8_t>(sender->Tag(), "brightness level");
  FDM.SaveBackToCurrentProfileInfo();
  SettingsChanged = true;
  RestartLightDebounce();
  FSelectColor = ColorQuadSelect->Color();
  FillLightPreview(FSelectColor);
}

void TQUORVCFGMAIN::RadioSPCloseChange(TSkinRadioButton* sender) {
  if (!FFinishInitlization || !sender->isChecked()) return;
  TLEDCONFIG& light = At(FDM.FCurrentProfileInfo.ConfigInfo.LIGHTS, FSelectedLight, "selected light");
  light.BREATH_SPEED = At(FSelectedLight == 2 ? kBreathSpeedLight2 : kBreathSpeed, sender->Tag(), "breathing speed");
  FDM.SaveBackToCurrentProfileInfo();
  SettingsChanged = true;
  RestartLightDebounce();
  FSelectColor = ColorQuadSelect->Color();
}

void TQUORVCFGMAIN::Rectangle10Click(TSkinSwatch* sender) {
  const std::uint32_t colour = sender->Fill();
  TLEDCONFIG& light = At(FDM.FCurrentProfileInfo.ConfigInfo.LIGHTS, FSelectedLight, "selected light");
  FFinishInitlization = false;  // the panel's own handler stays out of this
  ColorQuadSelect->SetColor(colour);
  FillLightPreview(ColorQuadSelect->Color());
  if (SetLightColour(light, colour)) {
    // Kept in the profile as it is sent, so neither a profile switch nor closing loses it.
    FDM.SaveBackToCurrentProfileInfo();
    SettingsChanged = true;
  }
  FFinishInitlization = true;
  WriteLightColorToDevice(colour);
}

void TQUORVCFGMAIN::ColorQuadSelectChange() {
  if (!FFinishInitlization) return;
  const std::uint32_t colour = ColorQuadSelect->Color();
  TLEDCONFIG& light = At(FDM.FCurrentProfileInfo.ConfigInfo.LIGHTS, FSelectedLight, "selected light");
  // Kept in the profile's stream at once, so a profile switch before the write keeps it.
  if (SetLightColour(light, colour)) {
    FDM.SaveBackToCurrentProfileInfo();
    SettingsChanged = true;
  }
  FillLightPreview(colour);
  RestartLightDebounce();
  FSelectColor = colour;
}

void TQUORVCFGMAIN::TimerSetColorTimer() {
  TimerSetColor->stop();
  // The light as the current profile holds it now: after a profile switch that is the new
  // profile's colour, not the one the panel showed when the timer started.
  FSelectColor = LightColour(At(FDM.FCurrentProfileInfo.ConfigInfo.LIGHTS, FSelectedLight, "selected light"));
  WriteLightColorToDevice(FSelectColor);
}

void TQUORVCFGMAIN::WriteLightColorToDevice(std::uint32_t colour) {
  TLEDCONFIG& light = At(FDM.FCurrentProfileInfo.ConfigInfo.LIGHTS, FSelectedLight, "selected light");
  // What the mouse shows is what the profile keeps: a colour sent is saved back, so it is
  // neither lost at the next profile switch nor on close.
  if (SetLightColour(light, colour)) {
    FDM.SaveBackToCurrentProfileInfo();
    SettingsChanged = true;
  }
  if (FWritingLight || IsApplying()) {
    // Another write is pausing further up the stack: send once it is done.
    FSelectColor = colour;
    RestartLightDebounce();
    return;
  }
  const TFlagWhile writing(FWritingLight);
  TLEDCONFIG sent = light;
  // A light that is off does not breathe; the profile keeps its speed for when it is on.
  if (sent.BRIGHT_LEVEL == 0) sent.BREATH_SPEED = 0;
  // The results are not looked at: without a mouse the profile changes all the same.
  WriteLightRecord(*uiHIDData1, LightRecord(sent), LightAddress(FSelectedLight));
  WriteDeviceWord(*uiHIDData1, 1, kLightSelectAddress);
  PumpMessagesSleep50();
  CommitAndNotifyMonitor(tmLight);
}

void TQUORVCFGMAIN::doLightModeChangedEvent(TSkinButton* sender) {
  sender->setEnabled(false);
  LayoutLightSpeed->setVisible(true);
  FSelectedLight = 1;
  FDM.FCurrentProfileInfo.ConfigInfo.SelectedLight = 1;
  FFinishInitlization = false;
  ShowLightControls(At(FDM.FCurrentProfileInfo.ConfigInfo.LIGHTS, FSelectedLight, "selected light"));
  FFinishInitlization = true;
  WriteDeviceWord(*uiHIDData1, static_cast<std::uint16_t>(1u << FSelectedLight), kLightSelectAddress);
  CommitAndNotifyMonitor(tmLight);
  sender->setEnabled(true);
}

void TQUORVCFGMAIN::lightSwitchOnOffStatuschanged() {
  WriteLightConfigToDevice(FDM.FCurrentProfileInfo.ConfigInfo.LEDConfig, FDM.ProfileIndex());
  SettingsChanged = true;
}

}  // namespace quorv
