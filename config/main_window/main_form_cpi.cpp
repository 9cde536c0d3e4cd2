// The DPI page: which of the five CPI levels are in use, each level's X and Y counts, the
// LINK XY boxes and the current level. The five profiles share one CPI table, so every
// edit here is copied into all of them; only the choice of the current level goes to the
// mouse at once, the rest waits for Apply.
#include <QCoreApplication>
#include <QTimer>

#include "ui/controls/skin_button.h"
#include "ui/controls/skin_check_box.h"
#include "ui/controls/skin_label.h"
#include "ui/controls/skin_radio.h"
#include "ui/controls/skin_track_bar.h"
#include "ui/event_guard.h"
#include "config/main_window/main_form.h"
#include "core/device_encoding.h"
#include "core/range_error.h"
#include "core/tdm.h"

namespace quorv {
namespace {

constexpr int kShownCPILevels = 5;
// Wheel and key steps closer together than this are one burst: the disk is waited for
// once, after the last of them.
constexpr auto kCPIBurstPause = std::chrono::milliseconds(400);

TMOUSECONFIGINFO& Config(TDM& dm) { return dm.FCurrentProfileInfo.ConfigInfo; }

// Levels below the profile's level count that have controls (a damaged count never
// reaches past them).
int LevelsInUseRange(const TMOUSECONFIGINFO& config) {
  return std::clamp<int>(config.CPILevel, 0, kShownCPILevels);
}

// The level of a CPI track bar: the place of its binding name among "CPI1".."CPI5".
int LevelOfTrackBar(const TSkinTrackBar& track) {
  const QString binding = track.property("BindingName").toString().toUpper();
  for (int level = 0; level < kShownCPILevels; ++level) {
    if (binding == QStringLiteral("CPI%1").arg(level + 1)) return level;
  }
  throw ERangeError("Range check error: track bar binding \"" + binding.toStdString() + "\" names no CPI level");
}

}  // namespace

void TQUORVCFGMAIN::ConnectCPIHandlers() {
  for (TSkinButton* button : BtnCPILevel) {
    // A click, not a toggle: a refresh presses and releases these buttons without asking.
    connect(button, &QAbstractButton::clicked, this, Guarded([this, button] { BtnCPI1MouseUp(button); }));
  }
  for (TSkinCheckBox* box : CheckCPI)
    connect(box, &QAbstractButton::toggled, this, Guarded([this, box] { CheckCPI1Change(box); }));
  for (auto* tracks : {&TrackCPIX, &TrackCPIY}) {
    for (TSkinTrackBar* track : *tracks) {
      connect(track, &QAbstractSlider::valueChanged, this, Guarded([this, track] { TrackCPI1XChange(track); }));
      connect(track, &QAbstractSlider::sliderReleased, this, Guarded([this] { FinishCPISavesOrReport(); }));
    }
  }
  FCPIBurstEnd = new QTimer(this);
  FCPIBurstEnd->setSingleShot(true);
  FCPIBurstEnd->setInterval(kCPIBurstPause);
  connect(FCPIBurstEnd, &QTimer::timeout, this, Guarded([this] { FinishCPISavesOrReport(); }));
  for (TSkinRadioButton* radio : DPIL)
    connect(radio, &QAbstractButton::toggled, this, Guarded([this, radio] { doSetDPIIndexchanged(radio); }));
}

bool TQUORVCFGMAIN::HasOtherEnabledCPILevel(const TMouseProfileInfo& profile, int level) {
  const TMOUSECONFIGINFO& config = profile.ConfigInfo;
  for (int i = 0; i < LevelsInUseRange(config); ++i) {
    if (i != level && config.CPIState[i].Enabled != 0) return true;
  }
  return false;
}

void TQUORVCFGMAIN::FinishCPIEdit() {
  if (FCPIEditsDeferred) {
    FCPIEditPending = true;
    return;
  }
  FDM.SaveBackToCurrentProfileInfo();
  SettingsChanged = true;
  if (FDM.SETALLDPILikeThisProfile()) {
    FLastQueuedSaveReport.clear();  // saving works again: a new failure is news
  } else {
    QueueSaveFailureReport();
  }
}

// The steps of a drag are kept in memory: nobody reads the store while the bar moves (the
// monitor reads it when it is told of a change, and it is told after the hold ends). When
// the drag ends, each file the steps changed is written once, with the last step's bytes.
void TQUORVCFGMAIN::HoldCPISaves() {
  // Held anew also when another save of a profile (a LOAD FILE, a RESTORE) ended the hold
  // in the middle of the burst.
  if (!FDM.ProfileSavesHeld()) FDM.HoldProfileSaves();
  FCPISavesHeld = true;
  const auto down = [](const std::array<TSkinTrackBar*, 5>& tracks) {
    return std::any_of(tracks.begin(), tracks.end(), [](const TSkinTrackBar* t) { return t && t->isSliderDown(); });
  };
  // A drag ends with its release; wheel and key steps end with a pause.
  if (down(TrackCPIX) || down(TrackCPIY)) FCPIBurstEnd->stop();
  else FCPIBurstEnd->start();
}

bool TQUORVCFGMAIN::FinishCPISaves() {
  if (!FCPISavesHeld) return true;
  FCPISavesHeld = false;
  FCPIBurstEnd->stop();
  return FDM.EndProfileSaveHold();
}

void TQUORVCFGMAIN::FinishCPISavesOrReport() {
  if (!FinishCPISaves()) QueueSaveFailureReport();
}

// A drag the window can no longer follow: a modal window took the mouse (its release
// never comes) or the window lost the focus. The bar lets go, and the drag's saves are
// stored as at a release.
void TQUORVCFGMAIN::EndCPIDrag() {
  for (auto* tracks : {&TrackCPIX, &TrackCPIY}) {
    for (TSkinTrackBar* track : *tracks) {
      if (track && track->isSliderDown()) track->setSliderDown(false);  // its release ends the hold
    }
  }
  FinishCPISavesOrReport();
}

bool TQUORVCFGMAIN::FinishCPISavesBeforeExit(bool mayShowReport) {
  if (FinishCPISaves()) return true;
  const std::vector<std::string> failed = FDM.TakeSaveFailures();
  for (const std::string& line : failed) qWarning("not saved: %s", line.c_str());
  if (mayShowReport) ShowSaveFailures(failed);
  return false;
}

void TQUORVCFGMAIN::CommitSessionData(bool mayInteract) { FinishCPISavesBeforeExit(mayInteract); }

void TQUORVCFGMAIN::ShowStoredCPIValues(int level) {
  const TCPISTATE& state = At(Config(FDM).CPIState, level, "CPI level");
  const TCPIControlSet& set = CPIControls.at(CheckedIndex(level, CPIControls.size(), "CPI level"));
  set.NumberX->setText(QString::number(state.CPIX));
  set.NumberY->setText(QString::number(state.CPIY));
}

void TQUORVCFGMAIN::BtnCPI1MouseUp(TSkinButton* sender) {
  const int level = static_cast<int>(CheckedIndex(sender->Tag(), kShownCPILevels, "CPI level"));
  TMOUSECONFIGINFO& config = Config(FDM);
  // A pressed level button stands for a level not in use; the click has already moved it.
  if (!sender->IsPressed()) {
    SetCPILevelEnabled(level, true);
    config.CPIState[level].Enabled = 1;
  } else if (HasOtherEnabledCPILevel(FDM.FCurrentProfileInfo, level)) {
    SetCPILevelEnabled(level, false);
    config.CPIState[level].Enabled = 0;
  } else {
    // The last level in use stays in use: the button springs back, and the rest runs as
    // for any click, so the current level still moves to the first level in use.
    sender->SetIsPressed(false);
    QCoreApplication::processEvents();
  }
  // The current level becomes the first level in use.
  for (int i = 0; i < LevelsInUseRange(config); ++i) {
    if (config.CPIState[i].Enabled == 1) {
      config.CurrentCPIIndex = i;
      break;
    }
  }
  RefreshCPILevelButtons();
  FinishCPIEdit();
}

void TQUORVCFGMAIN::CheckCPI1Change(TSkinCheckBox* sender) {
  const int level = static_cast<int>(CheckedIndex(sender->Tag(), kShownCPILevels, "CPI level"));
  // Linking does not make X and Y equal by itself: the next move of either does.
  Config(FDM).UseDiffentXY[level] = CheckCPI[level]->isChecked() ? 1 : 0;
  FinishCPIEdit();
}

void TQUORVCFGMAIN::TrackCPI1XChange(TSkinTrackBar* sender) {
  const int level = LevelOfTrackBar(*sender);
  const int axis = static_cast<int>(CheckedIndex(sender->property("Tag").toInt(), 2, "CPI axis"));
  const TCPIControlSet& set = CPIControls.at(static_cast<std::size_t>(level));
  // The track bar has snapped the value to a step of 50 within its range.
  const auto value = CheckedNarrow<std::uint16_t>(sender->Value(), "CPI value");
  TCPISTATE& state = Config(FDM).CPIState[level];
  if (set.LinkBox->isChecked()) {
    // Moving the other axis runs this handler once more for it, with the same result.
    (axis == 0 ? set.TrackY : set.TrackX)->SetValue(value);
    state.CPIX = value;
    state.CPIY = value;
  } else if (axis == 0) {
    state.CPIX = value;
  } else {
    state.CPIY = value;
  }
  // The texts show what is stored, and so what Apply sends.
  ShowStoredCPIValues(level);
  if (FFinishInitlization) HoldCPISaves();
  FinishCPIEdit();
}

void TQUORVCFGMAIN::doSetDPIIndexchanged(TSkinRadioButton* sender) {
  // The radio's state is not looked at: of a group change, the radio that is chosen runs
  // last and wins.
  Config(FDM).CurrentCPIIndex = sender->Tag();
  RefreshCPILevelButtons();
  // The result is not looked at: without a mouse the level follows at the next Apply.
  WriteCPIBlockToDevice(BuildCPIBlock(FDM.FCurrentProfileInfo), FDM.ProfileIndex());
}

}  // namespace quorv
