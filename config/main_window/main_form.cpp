#include "config/main_window/main_form.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <utility>

#include "ui/controls/skin_badge.h"
#include "ui/deferred_polish.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_check_box.h"
#include "ui/controls/skin_image.h"
#include "ui/controls/skin_label.h"
#include "ui/controls/skin_list_box.h"
#include "ui/controls/skin_popup_box.h"
#include "ui/controls/skin_tab_control.h"
#include "ui/controls/skin_track_bar.h"
#include "config/dialogs/firmware_update_dialog.h"
#include "ui/dialogs/message_dialog.h"
#include "ui/event_guard.h"
#include "ui/image_data_base.h"
#include "ui/platform_reports.h"
#include "ui/restore_follower.h"
#include "config/menus/ui_menu_ex.h"
#include "ui/skin_style.h"
#include "ui/language/qt_translations.h"
#include "ui/language/translate.h"
#include "ui/language/ui_language.h"
#include "core/program_constants.h"
#include "core/in_out_error.h"
#include "core/range_error.h"
#include "core/tdm.h"
#include "core/text16.h"
#include "core/ui_hid_data.h"
#include "core/ui_hid_event.h"
#include "core/ui_macro_set_class.h"
#include "platform/peer_program.h"
#include "platform/optional_files.h"
#include "platform/runtime_folder.h"

namespace quorv {

bool SettingsChanged = false;
bool ReportRateChanged = false;
TWindowsMouseSettings WindowsMouseSettings;

namespace {

constexpr const char* kDefaultMacroSet = "DefaultMacroSet";

std::vector<int> QtScreenLeftEdges() {
  std::vector<int> edges;
  for (const QScreen* screen : QGuiApplication::screens()) edges.push_back(screen->geometry().left());
  return edges;
}

void LoadWindowsMouseSettings(const TMOUSECONFIGINFO& config) {
  WindowsMouseSettings.PointerSpeed = config.PointerSpeed;
  WindowsMouseSettings.WheelScrollLines = config.VWheelSpeed;
  WindowsMouseSettings.AccelerationLevel = config.PointerAcceleration;
}

}  // namespace

TQUORVCFGMAIN::TQUORVCFGMAIN(TDM& dm, QWidget* parent) : TQUORVCFGMAIN(dm, ReadStartMacroSet(dm), parent) {}

TQUORVCFGMAIN::TQUORVCFGMAIN(TDM& dm, TStartMacroSet macros, QWidget* parent) : QWidget(parent), FDM(dm) {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setFixedSize(kMainFormWidth, kMainFormHeight);
  setWindowTitle(QString::fromLatin1(ConfigTitle));
  // The minimize button minimizes the window itself, so its state must follow a restore.
  FollowRestores(*this);
  StartMonitorProgram = [](std::string_view exeName) { return platform::StartPeerProgram(exeName); };
  ScreenLeftEdges = QtScreenLeftEdges;

  // A file of the skin found unreadable once the start's notices are out is told then.
  platform::SetUnreadableFileListener([this] {
    QMetaObject::invokeMethod(this, [this] { RunGuarded([this] { ShowUnreadableFiles(); }); }, Qt::QueuedConnection);
  });
  // Connected before the pictures are decoded on other threads: see StartConfigProgram.
  QAccessible::isActive();
  PreloadSkinPictures();
  uiLanguage1 = new TuiLanguage(this);  // not active: the stored language is applied below
  // The skin's style is set before the controls exist: each control then takes it as it is
  // made, instead of every control being restyled when it is set afterwards.
  ApplySkinStyle(this);
  BuildControls();
  // The window opens with the keyboard focus on none of its controls: a Space or Return
  // pressed at once acts on nothing, and the first Tab goes to the tab of the page shown.
  setFocus(Qt::OtherFocusReason);
  CreateRefreshCommands();
  ConnectEditingHandlers();
  // The whole program wears the skin's dark colours (see ApplySkinPaletteToProgram).
  ApplySkinPaletteToProgram();
  uiHIDEvent1->RegisterDeviceInterfaceNotification();

  // FormCreate
  InitializeMainForm(std::move(macros));
  // The monitor's messages reach the window only once it is whole: a report box that waits
  // while the first refresh runs would otherwise let a profile switch or a quit request run
  // on a half-made window.
  RegisterOnMessageBus();

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }

  QList<QWidget*> hiddenPages;
  for (int page = 0; page < TabControlMain->count(); ++page) {
    if (page != TabControlMain->TabIndex()) hiddenPages.append(TabControlMain->widget(page));
  }
  FHiddenPagesPolish = new TDeferredPolish(hiddenPages, this);
}

TQUORVCFGMAIN::~TQUORVCFGMAIN() {
  platform::SetUnreadableFileListener({});
  // Saves a CPI burst still holds get to the disk before the window goes; the ways the
  // program ends have stored them already, so a failure here can only go to the log.
  try {
    FinishCPISavesBeforeExit(/*mayShowReport=*/false);
  } catch (const std::exception& error) {
    qWarning("not saved: %s", error.what());
  }
  // Qt's texts spoke the window's language; without the window they are Qt's own again.
  ResetQtLanguage();
}

TQUORVCFGMAIN::TStartMacroSet TQUORVCFGMAIN::ReadStartMacroSet(TDM& dm) {
  // Macro store: the window works on "DefaultMacroSet", made with two empty macros the
  // first time.
  const std::string path = dm.GetPersonalDocumentMacroDatabasePath();
  TStartMacroSet macros{std::make_unique<TuiMacroSetClass>(), {}};
  TuiMacroSetClass& set = *macros.Set;
  // A database that cannot be written (a full disk, a folder in its place) must not keep
  // the window from opening: the macros live in memory and the failure is told at start.
  const auto keepFailure = [&macros](const EInOutError& error) {
    macros.Failures.push_back(std::string(kMacroDatabaseFileName) + ": " + error.what());
  };
  try {
    set.LoadMacrosetDB(path);
  } catch (const EInOutError& error) {
    keepFailure(error);
    set.LoadMacroSetListFromDB();
  }
  if (!set.MacroSetExist(kDefaultMacroSet) && set.CreateNewMacroSet(kDefaultMacroSet)) {
    set.SwitchToMacroSet(std::string_view(kDefaultMacroSet));
    for (int n = 1; n <= 2; ++n) set.CreateNewMacro("Macro" + std::to_string(n));
    try {
      set.SaveMacroSetDB();
    } catch (const EInOutError& error) {
      keepFailure(error);
    }
  }
  if (set.MacroSetExist(kDefaultMacroSet)) {
    set.SwitchToMacroSet(std::string_view(kDefaultMacroSet));
  } else {
    // A database holding all 21 sets has no room for the default set: the window works on
    // the first stored set as it is, adding nothing and saving nothing until an edit.
    set.SwitchToMacroSet(0);
  }
  return macros;
}

void TQUORVCFGMAIN::InitializeMainForm(TStartMacroSet macros) {
  CreateButtonAssignControls();
  FMacroSetClass = std::move(macros.Set);
  FStartSaveFailures = std::move(macros.Failures);

  FSelectedLight = 0;
  FCurrentMacro = 0;
  FMouseTestCentreCountdown = 1;

  BindCPIControls();
  SelectMainTab(0);
  EnableMarkerHints();
  LoadWindowsMouseSettings(FDM.FCurrentProfileInfo.ConfigInfo);

  FillLanguageList();
  ApplyLanguage();
  {
    const QSignalBlocker detached(PopBoxLanguage);
    PopBoxLanguage->SetItemIndex(PopBoxLanguage->findData(int{FDM.FAllProfileSettingInfo.CurrentLanguage}));
  }

  const TProfileSettingItem& entry =
      At(FDM.FProfileSettingGroup.ProfileSettingList, FDM.ProfileIndex(), "profile index");
  FProfilePath = QString::fromStdU16String(ReadText16(entry.ProfileFolder));
  FMacroPath = QString::fromStdU16String(ReadText16(entry.MacroFolder));

  // A button may hold a macro of another set than "DefaultMacroSet": as on a profile
  // switch, the set the buttons use becomes current before the menu is built, so the
  // captions and Apply follow the macro each button holds, not the one at its index.
  RefreshMacroAssignments();
  RebuildMacroMenu();

  FFinishInitlization = false;
  {
    // The refresh moves the CPI controls one by one, and each move would copy the CPI table
    // into the other profiles: it is copied once, and they are saved once, with the table
    // the refresh ends on.
    TProfileSaveBatch oneSavePerProfile(FDM);
    FCPIEditsDeferred = true;
    try {
      RefreshAllFromAllSettings();
    } catch (...) {
      FCPIEditsDeferred = false;
      throw;
    }
    FCPIEditsDeferred = false;
    if (std::exchange(FCPIEditPending, false)) FinishCPIEdit();
  }
  FFinishInitlization = true;

  // The refresh may have run editing handlers; a fresh start begins unchanged.
  SettingsChanged = false;
  ReportRateChanged = false;

  ShowMouseView(0);
  LoadSkinImages();
}

void TQUORVCFGMAIN::CreateButtonAssignControls() {
  for (auto*& marker : FConfigButtonSet) {
    delete marker;
    marker = nullptr;
  }
  for (auto*& marker : FWheelConfigButtonSet) {
    delete marker;
    marker = nullptr;
  }
  for (int i = 0; i < kMarkerCount; ++i) {
    TSkinButton* marker = NewMarker(i, 250, 15 + 30 * i, QString::number(i + 1));
    marker->setVisible(true);
    FConfigButtonSet[i] = marker;
  }
  const QString arrows[kWheelMarkerCount] = {QStringLiteral("\u2191"), QStringLiteral("\u2193")};
  for (int j = 0; j < kWheelMarkerCount; ++j) {
    TSkinButton* marker = NewMarker(j, 250, 200 + 25 * j, arrows[j]);
    marker->setObjectName(QStringLiteral("BtnSetWheel%1").arg(j + 1));
    marker->setVisible(false);  // the wheel directions keep their stored functions
    FWheelConfigButtonSet[j] = marker;
  }
  // Made after the title bar, the markers would follow it in the keyboard's order: they
  // come right after the tabs, as the first controls of their page.
  QWidget* before = BSBTNINFO;
  for (auto* set : {&FConfigButtonSet, &FWheelConfigButtonSet}) {
    for (TSkinButton* marker : *set) {
      setTabOrder(before, marker);
      before = marker;
    }
  }
  ConnectMarkerHandlers();
  ShowMouseView(0);
  // The pictures are loaded once, at the end of the initialisation, when the skin of the
  // stored language is known; what that skin lacks is taken from this folder then.
  FStartingSkinFolder = ImageDataBase().ImageDBPath();
}

void TQUORVCFGMAIN::BindCPIControls() {
  for (int level = 0; level < 5; ++level) {
    CPIControls[level] = {BtnCPILevel[level], CheckCPI[level], TrackCPIX[level],
                          TrackCPIY[level],   TxtCPIXNum[level], TxtCPIYNum[level]};
  }
  for (TCPIControlSet& set : CPIControls) {
    for (TSkinTrackBar* track : {set.TrackX, set.TrackY}) {
      track->SetRange(kCPITrackMinimum, kCPITrackMaximum);
      track->SetFrequency(kCPITrackStep);
    }
    set.LinkBox->setEnabled(false);
    if (FDM.FOtherConfig.PASSWHQL != 0) set.LinkBox->setEnabled(true);
  }
  // The page's hint speaks of LINK XY only where the boxes can be checked.
  if (auto* hint = findChild<TSkinLabel*>(QStringLiteral("TextCPIHint"))) {
    hint->setText(FDM.FOtherConfig.PASSWHQL != 0
                      ? QStringLiteral("CLICK A LEVEL TO TURN IT ON OR OFF; LINK XY MOVES BOTH AXES TOGETHER.")
                      : QStringLiteral("CLICK A LEVEL TO TURN IT ON OR OFF."));
  }
}

void TQUORVCFGMAIN::EnableMarkerHints() {
  for (auto* set : {&FConfigButtonSet, &FWheelConfigButtonSet}) {
    for (TSkinButton* marker : *set) {
      if (marker) marker->setAttribute(Qt::WA_AlwaysShowToolTips, true);
    }
  }
}

void TQUORVCFGMAIN::ShowMouseView(int view) {
  const bool front = view == 0;
  ImageMouseLayoutFront->setVisible(front);
  LayoutButtonSetFront->setVisible(front);
  ImageMouseLayoutSide->setVisible(!front);
  LayoutButtonSetSide->setVisible(!front);
  if (front) LayoutButtonSetFront->raise();
}

void TQUORVCFGMAIN::SelectMainTab(int page) {
  CheckedIndex(page, static_cast<std::size_t>(TabControlMain->count()), "page");
  TabControlMain->SetTabIndex(page);
  for (TSkinButton* button : BtnProfile) button->setVisible(page == 0);
}

int TQUORVCFGMAIN::ConfirmSaveOnClose() {
  if (!SettingsChanged) return 0;
  const int answer = ShowMessageDialog(Translate(QStringLiteral("WARNING")),
                                       Translate(QStringLiteral("THE SETTINGS WAS CHANGED, SAVE THE CURRENT SETTING ANYWAY?")));
  if (answer != TSkinDialog::kModalOk) return 0;
  FDM.SaveBackAllProfileSettingInfo();
  FDM.SaveCurrentProfileInfoToRegistry();
  FDM.SaveBackAllProfileInfo();
  FDM.SaveBackAllProfileInfoToFile();
  // Closing now would lose what could not be saved: the user is told and the window stays.
  return ReportSaveFailures() ? -1 : 1;
}

void TQUORVCFGMAIN::FormShow() {
  ReportRateChanged = false;
  const platform::RuntimeFolderState runtime = platform::CheckRuntimeFolder();
  if (!runtime.Folder) {
    // Without the runtime folder the monitor can neither be found nor take its
    // single-instance lock: one started now could be a second one. The user is told.
  } else if (platform::FindWindow(MonitorWindowClassName)) {
    platform::ShowAndRaiseWindow(MonitorWindowClassName);
  } else if (StartMonitorProgram) {
    StartMonitorProgram(MonitorExeName);  // not verified: without the monitor nothing happens
  }
  // Told once the window is up, so the message stands in front of it.
  QTimer::singleShot(0, this, [runtime] { ShowRuntimeFolderReport(runtime, Translate); });
  const std::vector<int> edges = ScreenLeftEdges ? ScreenLeftEdges() : std::vector<int>{};
  if (edges.size() > 1) move(edges.front(), y());
  // Told once the window stands on the screen, after the handler of its showing.
  if (!FStartNoticesShown) QTimer::singleShot(0, this, Guarded([this] { ShowStartNotices(); }));
}

// ---- handlers

void TQUORVCFGMAIN::BtnMainConfigMouseUp(TSkinButton* sender) { SelectMainTab(sender->Tag()); }

void TQUORVCFGMAIN::BtnCancelClick() {
  if (ConfirmSaveOnClose() < 0) return;
  FClosingConfirmed = true;
  close();
}

void TQUORVCFGMAIN::BtnCloseClick() { BtnCancelClick(); }

void TQUORVCFGMAIN::BTNMINClick() {
  // Posted, as a system command would be: the click finishes before the window goes.
  QMetaObject::invokeMethod(this, &QWidget::showMinimized, Qt::QueuedConnection);
}

void TQUORVCFGMAIN::BSBTNFWUPDATEClick() { ShowFirmwareUpdate(); }

void TQUORVCFGMAIN::uiHIDEvent1DeviceArrival() { BtnApply->setEnabled(true); }

void TQUORVCFGMAIN::ImageTestDblClick() {
  FloatAnimationTest->stop();
  FloatAnimationTest->start();
}

void TQUORVCFGMAIN::ListBoxMouseTestPaint() {
  if (FMouseTestCentreCountdown <= 0) return;
  --FMouseTestCentreCountdown;
  QScrollBar* bar = ListBoxMouseTest->verticalScrollBar();
  bar->setValue((bar->minimum() + bar->maximum()) / 2);
  PlaceTestImage();
}

// The test picture sits in the middle of the list's content and moves with it.
void TQUORVCFGMAIN::PlaceTestImage() {
  const int rows = ListBoxMouseTest->Count();
  const int contentHeight = rows * ListBoxMouseTest->RowHeight();
  const int offset = ListBoxMouseTest->verticalScrollBar()->value() * ListBoxMouseTest->RowHeight();
  const int x = (ListBoxMouseTest->viewport()->width() - ImageTest->width()) / 2;
  ImageTest->move(x, (contentHeight - ImageTest->height()) / 2 - offset);
}

// ---- window events

void TQUORVCFGMAIN::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) RunGuarded([this] { FormShow(); });
}

void TQUORVCFGMAIN::closeEvent(QCloseEvent* event) {
  // A drag's saves are stored first; what could not be is told before the question, which
  // then offers to save again.
  RunGuarded([this] {
    if (!FinishCPISaves()) ReportSaveFailures();
  });
  // Closed by the desktop rather than by CANCEL or the close button: the same question.
  int saved = 0;
  if (!FClosingConfirmed) RunGuarded([this, &saved] { saved = ConfirmSaveOnClose(); });
  FClosingConfirmed = false;
  if (saved < 0) {
    event->ignore();
    return;
  }
  event->accept();
}

void TQUORVCFGMAIN::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  // The first paint: the window is on the screen, the rest of the skin may come, and the
  // hidden pages be made ready to show.
  if (FSkinPicturesLeft) QTimer::singleShot(0, this, Guarded([this] { LoadSkinPicturesLeft(); }));
  if (FHiddenPagesPolish->Pending()) QTimer::singleShot(0, FHiddenPagesPolish, &TDeferredPolish::PolishNow);
}

bool TQUORVCFGMAIN::event(QEvent* event) {
  // A modal window that opens in the middle of a drag takes its release, and a window
  // that lost the focus may never see it: either way the drag ends here.
  if (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowDeactivate)
    RunGuarded([this] { EndCPIDrag(); });
  return QWidget::event(event);
}

bool TQUORVCFGMAIN::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListBoxMouseTest->viewport() && event->type() == QEvent::Paint)
    RunGuarded([this] { ListBoxMouseTestPaint(); });
  if (watched == ListBoxMouseTest->viewport() && event->type() == QEvent::Resize)
    RunGuarded([this] { PlaceTestImage(); });
  return QWidget::eventFilter(watched, event);
}

// Qt hands the keyboard of a control that is hidden or disabled while it has it to the next
// control in the keyboard's order. From a profile button hidden with the GENERAL page (or
// from APPLY or OK disabled while they work) that next one may be CLOSE, CANCEL or OK, and
// the next Space would end the program: a control that loses the keyboard so gives it to
// the tab of the page shown instead. A Tab typed comes from a control that can hold the
// keyboard and goes on in the order as ever.
bool TQUORVCFGMAIN::focusNextPrevChild(bool next) {
  QWidget* focused = focusWidget();
  if (focused && focused != this && !(focused->isVisible() && focused->isEnabled())) {
    FocusShownPageTab();
    return true;
  }
  return QWidget::focusNextPrevChild(next);
}

void TQUORVCFGMAIN::FocusShownPageTab() {
  TSkinButton* tab = TabControlMain->PageButton(TabControlMain->TabIndex());
  if (tab && tab->isVisible() && tab->isEnabled()) tab->setFocus(Qt::OtherFocusReason);
  else setFocus(Qt::OtherFocusReason);
}

// The window has no frame: it is dragged by any spot that is not a control.
void TQUORVCFGMAIN::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    FDragging = true;
    FDragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
  }
  QWidget::mousePressEvent(event);
}

void TQUORVCFGMAIN::mouseMoveEvent(QMouseEvent* event) {
  if (FDragging && (event->buttons() & Qt::LeftButton)) move(event->globalPosition().toPoint() - FDragOffset);
  QWidget::mouseMoveEvent(event);
}

void TQUORVCFGMAIN::mouseReleaseEvent(QMouseEvent* event) {
  FDragging = false;
  QWidget::mouseReleaseEvent(event);
}

}  // namespace quorv
