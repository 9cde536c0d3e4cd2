#pragma once
// TQUORVCFGMAIN, the main window of the configuration program: a borderless, skinned
// window of 801 x 638 with four pages (GENERAL, DPI, LIGHT, INFO), a bottom row of
// profile and file buttons, and a title-bar group. It edits the current profile that the
// data module holds, redraws itself from that profile through six refresh commands, and
// answers the monitor's window messages.
//
// The window is split over several files by concern:
//   main_form.cpp           creation, initialisation, tabs, views, closing, showing
//   main_form_pages.cpp     the controls of the title bar, bottom row and four pages
//   main_form_refresh.cpp   the six refresh commands and what they draw
//   main_form_captions.cpp  the captions of the button markers
//   main_form_messages.cpp  the window messages of the monitor
//   main_form_language.cpp  the language list and the language applied at start
//   main_form_language_choice.cpp  the language box, the help button and the web link
//   main_form_cpi.cpp       the DPI page's handlers
//   main_form_pointer.cpp   the report rate and pointer settings of the GENERAL page
//   main_form_lights.cpp    the LIGHT page's handlers and its debounced light writes
//   skin_loading.cpp        the skin's pictures, style file and application icon
//
// Editing handlers of the pages (apply, profiles, CPI and pointer settings, lights,
// button functions, language choice) are connected in ConnectEditingHandlers; a control
// whose handler is not connected there shows the stored value and changes nothing.
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/apply_to_mouse.h"
#include "core/ui_command_setting.h"
#include "platform/window_messages.h"

class QTimer;
class QVariantAnimation;
class QFrame;

namespace quorv {

class TDM;
class TuiMacroSetClass;
class TuiMenuEx;
class TDeferredPolish;
struct TSelectedMenuItemInfo;
class TuiLanguage;
class TuiHIDEvent;
class TuiHIDData;
class TuiSTDCommand;
class TSkinBadge;
class TSkinButton;
class TSkinCheckBox;
class TSkinColorQuad;
class TSkinImage;
class TSkinLabel;
class TSkinListBox;
class TSkinNumberBox;
class TSkinPopupBox;
class TSkinProgressBar;
class TSkinRadioButton;
class TSkinSwatch;
class TSkinTabControl;
class TSkinTrackBar;

// ---- state of the program shared by the window's handlers (one per program)

// Set by every edit, cleared at the end of initialisation and by Apply; closing asks to
// save only when it is set.
extern bool SettingsChanged;
// Set by a report-rate choice; cleared by initialisation and whenever the window is shown.
extern bool ReportRateChanged;

// The Windows pointer settings that Apply hands to its worker (config/windows_mouse_settings.h).
extern TWindowsMouseSettings WindowsMouseSettings;

// The controls of one CPI level.
struct TCPIControlSet {
  TSkinButton* LevelButton = nullptr;
  TSkinCheckBox* LinkBox = nullptr;
  TSkinTrackBar* TrackX = nullptr;
  TSkinTrackBar* TrackY = nullptr;
  TSkinLabel* NumberX = nullptr;
  TSkinLabel* NumberY = nullptr;
};

// Sizes of the window and of the CPI track bars.
inline constexpr int kMainFormWidth = 801;
inline constexpr int kMainFormHeight = 638;
inline constexpr int kCPITrackMinimum = 50;
inline constexpr int kCPITrackMaximum = 8200;
inline constexpr int kCPITrackStep = 50;
inline constexpr int kMarkerCount = 7;
inline constexpr int kWheelMarkerCount = 2;

class TQUORVCFGMAIN : public QWidget {
  Q_OBJECT
 public:
  // The macro database as the window starts on it: "DefaultMacroSet" current, made (and
  // saved) the first time. It needs no window, so a start reads it beside the making of the
  // application object.
  struct TStartMacroSet {
    std::unique_ptr<TuiMacroSetClass> Set;
    std::vector<std::string> Failures;  // reads and writes that failed, told at start
  };
  static TStartMacroSet ReadStartMacroSet(TDM& dm);

  // Builds the window on the data module `dm`, which must outlive it; FormCreate
  // (InitializeMainForm) runs here. The first form reads the macro database itself.
  explicit TQUORVCFGMAIN(TDM& dm, QWidget* parent = nullptr);
  TQUORVCFGMAIN(TDM& dm, TStartMacroSet macros, QWidget* parent = nullptr);
  ~TQUORVCFGMAIN() override;
  // The faces of the window's texts, one of each family, for a start to look up ahead.
  static QList<QFont> TextFaces();

  TDM& DM() { return FDM; }

  // Stores the saves a CPI drag or burst still holds, before the program ends (its loop is
  // quit, SIGTERM, the session ends). A failure is written to the log and, where
  // `mayShowReport`, reported in a window as a failed save is; false then.
  bool FinishCPISavesBeforeExit(bool mayShowReport = true);
  // The desktop session is ending and asks the program to keep its data: what a drag or
  // burst holds is stored; a failure is always logged, and reported in a window only where
  // the session manager lets the program interact with the user (`mayInteract`).
  void CommitSessionData(bool mayInteract);

  // ---- title bar
  TSkinImage* ImageMain = nullptr;
  TSkinButton* BtnClose = nullptr;
  TSkinButton* BtnHelp = nullptr;
  TSkinButton* BTNMIN = nullptr;
  TSkinButton* BSBTNFWUPDATE = nullptr;  // firmware update; laid out hidden
  TSkinPopupBox* PopBoxLanguage = nullptr;  // laid out hidden: the stored language applies
  TSkinLabel* LabelTitle = nullptr;

  // ---- tabs
  TSkinTabControl* TabControlMain = nullptr;
  TSkinButton* BtnMainConfig = nullptr;  // GENERAL, Tag 0
  TSkinButton* BtnCPI = nullptr;         // DPI, Tag 1
  TSkinButton* BtnColor = nullptr;       // LIGHT, Tag 2
  TSkinButton* BSBTNINFO = nullptr;      // INFO, Tag 3

  // ---- bottom row
  TSkinButton* BtnApply = nullptr;
  TSkinButton* BtnCancel = nullptr;
  TSkinButton* BtnOK = nullptr;
  TSkinButton* BtnRestor = nullptr;
  TSkinButton* BtnRestoreall = nullptr;  // laid out hidden
  TSkinButton* BtnLoad = nullptr;
  TSkinButton* BtnSave = nullptr;
  std::array<TSkinButton*, 5> BtnProfile{};  // "Profile 1".."Profile 5", Tags 0..4
  TSkinProgressBar* ProgressBarTime = nullptr;

  // ---- GENERAL page
  TSkinImage* ImageMouseLayoutFront = nullptr;
  TSkinImage* ImageMouseLayoutSide = nullptr;
  QWidget* LayoutButtonSetFront = nullptr;
  QWidget* LayoutButtonSetSide = nullptr;
  TSkinButton* BTNFrontView = nullptr;  // hidden
  TSkinButton* BTNSIDEVIEW = nullptr;   // hidden
  TSkinBadge* flagsample = nullptr;     // hidden template of the marker badges
  TSkinListBox* ListBoxMouseTest = nullptr;
  TSkinImage* ImageTest = nullptr;  // a TSkinRotatingImage
  QVariantAnimation* FloatAnimationTest = nullptr;  // RotateAngle 0 -> 360, 1.2 s
  TSkinNumberBox* SpinBox1 = nullptr;               // hidden
  TSkinTrackBar* TrackPointSpeed = nullptr;
  TSkinTrackBar* TrackAccele = nullptr;
  TSkinTrackBar* TrackScrollSpeed = nullptr;
  TSkinTrackBar* TrackMouseDBClick = nullptr;
  TSkinImage* ImagePointerSpeed = nullptr;
  TSkinImage* ImageAcce = nullptr;
  TSkinImage* Imagescrollspeed = nullptr;
  TSkinImage* Imagedbclickspeed = nullptr;
  TSkinRadioButton* Radio125 = nullptr;
  TSkinRadioButton* Radio250 = nullptr;
  TSkinRadioButton* Radio500 = nullptr;
  TSkinRadioButton* Radio1000 = nullptr;

  // ---- DPI page, index = level 0..4 (controls "BtnCPI1".."BtnCPI5" and so on)
  std::array<TSkinButton*, 5> BtnCPILevel{};
  std::array<TSkinCheckBox*, 5> CheckCPI{};
  std::array<TSkinTrackBar*, 5> TrackCPIX{};
  std::array<TSkinTrackBar*, 5> TrackCPIY{};
  std::array<TSkinLabel*, 5> TxtCPIXNum{};
  std::array<TSkinLabel*, 5> TxtCPIYNum{};
  std::array<TSkinLabel*, 5> TextCPIX{};  // axis captions "X"
  std::array<TSkinLabel*, 5> TextCPIY{};  // axis captions "Y"
  std::array<TSkinImage*, 5> ImageCPIX{};
  std::array<TSkinImage*, 5> ImageCPIY{};
  std::array<TSkinRadioButton*, 5> DPIL{};  // group "DPIINDEXSEL", in a hidden layout
  QWidget* LayoutDPIL = nullptr;

  // ---- LIGHT page
  TSkinImage* ImageMouseLayoutColor = nullptr;
  QFrame* RectMouseColorLayoutBackColor = nullptr;
  TSkinRadioButton* RadioLevelOff = nullptr;
  TSkinRadioButton* RadioLevelLow = nullptr;
  TSkinRadioButton* RadioLevelMid = nullptr;
  TSkinRadioButton* RadioLevelHigh = nullptr;
  QWidget* LayoutLightSpeed = nullptr;
  TSkinRadioButton* RadioSPLow = nullptr;
  TSkinRadioButton* RadioSPMid = nullptr;
  TSkinRadioButton* RadioSPHigh = nullptr;
  TSkinRadioButton* RadioSPClose = nullptr;
  std::array<TSkinSwatch*, 7> LightSwatches{};  // Rectangle36, 42, 41, 40, 38, 37, 39
  TSkinColorQuad* ColorQuadSelect = nullptr;

  // ---- INFO page
  TSkinLabel* LabelProduct = nullptr;
  TSkinLabel* LabelVersion = nullptr;
  TSkinLabel* lblwebsite = nullptr;

  // ---- components
  TuiCommandSetting uiCommandSetting1;
  std::unique_ptr<TuiHIDData> uiHIDData1;  // every device write of the window goes through it
  TuiHIDEvent* uiHIDEvent1 = nullptr;
  TuiSTDCommand* uiSTDCommand1 = nullptr;  // filter-driver access; this program calls none of it
  TuiLanguage* uiLanguage1 = nullptr;
  QTimer* TimerProcess = nullptr;   // 100 ms, apply progress
  QTimer* Timer2 = nullptr;         // 500 ms, apply
  QTimer* TimerSetColor = nullptr;  // 500 ms, light debounce

  // ---- fields
  bool FFinishInitlization = false;
  std::int32_t FSelectedButtonIndex = 0;
  std::int32_t FSelectedWheelButtonIndex = 0;
  std::int32_t FCurrentMacro = 0;
  QString FProfilePath;
  QString FMacroPath;
  std::unique_ptr<TuiMacroSetClass> FMacroSetClass;
  std::array<TSkinButton*, kMarkerCount> FConfigButtonSet{};
  std::array<TSkinButton*, kMarkerCount> FWheelConfigButtonSet{};  // [0] up, [1] down
  std::int32_t FSelectedLight = 0;
  std::uint32_t FSelectColor = 0;
  std::array<TCPIControlSet, 5> CPIControls{};
  int FMouseTestCentreCountdown = 1;
  // The skin folder the image store had when the markers were made; pictures the skin of
  // the stored language lacks come from there (LoadSkinImages).
  QString FStartingSkinFolder;
  // Fills the skin pictures the window does not show as it first appears; empty once done.
  std::function<void()> FSkinPicturesLeft;
  void LoadSkinPicturesLeft();
  // Holds back the polish of the pages not shown as the window first appears, until just
  // after its first paint or until one of them is chosen.
  TDeferredPolish* FHiddenPagesPolish = nullptr;

  // ---- operations
  void InitializeMainForm(TStartMacroSet macros);
  void CreateButtonAssignControls();
  void BindCPIControls();
  void EnableMarkerHints();
  void ShowMouseView(int view);
  void SelectMainTab(int page);
  // 1 when the user chose to save, 0 when nothing was saved, -1 when a save failed (told;
  // the window then stays open, so no edit is lost).
  int ConfirmSaveOnClose();
  void FormShow();
  void LoadSkinImages();
  // Starts decoding the window's pictures while the controls are made.
  void PreloadSkinPictures();
  void LoadApplicationIcon();
  void FillLanguageList();
  void ApplyLanguage();

  // ---- language choice, help and web link (main_form_language_choice.cpp)
  void ConnectLanguageHandlers();
  void PopBoxLanguageChange();
  // Typing into the language box does nothing: Key and KeyChar become 0.
  void PopBoxLanguageKeyDown(std::uint16_t& key, char16_t& keyChar);
  void BSBTNHELPClick();
  void lblwebsiteClick();
  // For the language component's OnLanguageChanged; left unconnected, as the window has it.
  void uiLanguage1LanguageChanged(const QString& languageShortId, const QString& languageLongName);

  // ---- handlers of this window
  void BtnMainConfigMouseUp(TSkinButton* sender);
  void BtnCancelClick();
  void BtnCloseClick();
  void BTNMINClick();
  // The firmware update window; its button is laid out hidden and nothing shows it.
  void BSBTNFWUPDATEClick();
  void uiHIDEvent1DeviceArrival();
  void ImageTestDblClick();
  void ListBoxMouseTestPaint();
  void SpinBox1Change() {}
  void BTNFrontViewClick() { ShowMouseView(0); }
  void BTNSIDEVIEWClick() { ShowMouseView(1); }
  // The profile switch: sender is one of BtnProfile, its Tag the profile 0..4.
  void BtnProfile1Click(TSkinButton* sender);
  void SwitchToProfileNow(std::int32_t p);
  // What a click or the monitor asks of the profile page while an apply runs waits for the
  // apply's end, in the order it was asked; of several profiles the last one counts. OK
  // waits there too (asked once, however often it is clicked).
  enum class TAskedDuringApply { Profile, Restore, RestoreAll, Load, OK };
  void AskAfterApply(TAskedDuringApply what, std::int32_t profile = -1);
  // Carries out what was asked for while an apply ran, once neither an apply nor a switch
  // runs any more; true when a reset or a load changed the profiles.
  bool RunWhatWasAskedForDuringApply();
  // ---- profile page (main_form_profile_page.cpp): resets, profile files, macro copies
  // Each true when it changed the profiles (not when refused, cancelled or put off).
  bool BtnRestorClick();
  bool BtnRestoreallClick();
  bool BtnLoadMouseUp();
  void BtnSaveMouseUp();
  void SendProfileCPIBlock(const TMouseProfileInfo& record, std::int32_t profile);
  void RefreshMacroAssignments();

  // ---- button and wheel functions (main_form_functions.cpp)
  std::unique_ptr<TuiMenuEx> UIMENUEX1;  // the button-function menu of the markers
  std::unique_ptr<TuiMenuEx> uiMenuEx2;  // the wheel-function menu
  // A marker clicked: its Tag is the button 0..6, whose menu opens at the pointer.
  void BtnSet1Click(TSkinButton* sender);
  void BtnSet1MouseEnter(TSkinButton* sender);
  void BtnSet1MouseLeave(TSkinButton*) {}
  // The wheel markers' handlers; the window keeps those markers hidden and unbound.
  void BtnSetWheelButtonClick(TSkinButton* sender);
  void BtnSet9MouseEnter(TSkinButton* sender);
  void BtnSet9MouseLeave(TSkinButton*) {}
  void uiMenuEx1ItemsClick(const QString& AMenuItemName, std::uint32_t AMenuItemID);
  void uiMenuEx2ItemsClick(const QString& AMenuItemName, std::uint32_t AMenuItemID);
  void AssignButtonFunction(std::int32_t id);
  void AssignWheelFunction(std::int32_t id);
  void RebuildMacroMenu();
  void SetButtonHint(int button);
  // Opens the macro manager on the store with the macro `name` preselected; answers 1 with
  // the chosen macro in `name`, 2 when closed without a choice.
  std::function<int(TuiMacroSetClass& store, std::string& name)> MacroManagerLauncher;

  // ---- window messages (numbers of platform/window_messages.h)
  platform::LRESULT WindowMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
  void WMQuitRequest();
  void WMReserved7038() {}
  void WMSelectProfile(platform::WPARAM wParam);
  void WMSetCurrentCPI(platform::WPARAM wParam);
  void WMSetReportRate(platform::WPARAM wParam);
  void WMReserved7044() {}
  bool IsRegisteredOnMessageBus() const;

  // ---- the refresh commands and what they draw
  void uiCommandSetting1Commands0Execute();  // "SetButton"
  void uiCommandSetting1Commands1Execute();  // "SetCPI"
  void uiCommandSetting1Commands2Execute();  // "SetMouseParam"
  void uiCommandSetting1Commands3Execute();  // "SetProfileBtn"
  void uiCommandSetting1Commands4Execute();  // "SetReport"
  void uiCommandSetting1Commands5Execute();  // "SetLED"
  // Runs the six refresh commands with the all-settings record.
  void RefreshAllFromAllSettings();
  void RefreshButtonCaptions();
  void RefreshButtonCaption(int button, std::int32_t id);
  void RefreshWheelCaption(int wheel, std::int32_t id);
  void SetCPILevelEnabled(int level, bool on);
  void RefreshCPILevel(int level);
  void RefreshCPILevelButtons();
  void ShowReportRate();
  void ShowSelectedLight();

  // ---- DPI page and pointer settings (main_form_cpi.cpp, main_form_pointer.cpp)
  // A level button clicked: the level in use on or off; sender's Tag is the level 0..4.
  void BtnCPI1MouseUp(TSkinButton* sender);
  void CheckCPI1Change(TSkinCheckBox* sender);
  void TrackCPI1XChange(TSkinTrackBar* sender);
  // Makes the radio's level current and writes the CPI block to the mouse at once.
  void doSetDPIIndexchanged(TSkinRadioButton* sender);
  void Radio125Change(TSkinRadioButton* sender);
  void TrackScrollSpeedChange(TSkinTrackBar* sender);
  // True when a level other than `level`, below the profile's level count, is in use.
  static bool HasOtherEnabledCPILevel(const TMouseProfileInfo& profile, int level);

  // ---- LIGHT page (main_form_lights.cpp)
  void RadioLevelCloseChange(TSkinRadioButton* sender);
  void RadioSPCloseChange(TSkinRadioButton* sender);
  void Rectangle10Click(TSkinSwatch* sender);
  void ColorQuadSelectChange();
  void TimerSetColorTimer();
  // Sends light FSelectedLight with `colour` (ARGB, alpha ignored) to the mouse.
  void WriteLightColorToDevice(std::uint32_t colour);
  // Published, bound to no control: edit light 1 / send the profile's LEDConfig.
  void doLightModeChangedEvent(TSkinButton* sender);
  void lightSwitchOnOffStatuschanged();
  // The radios and colour panel of one light (the panel with its handler detached).
  void ShowLightControls(const TLEDCONFIG& light);
  void FillLightPreview(std::uint32_t colour);
  // A light write is running (its pauses let the message queue run).
  bool IsWritingLight() const { return FWritingLight; }

  // ---- what the store could not do (main_form_store_reports.cpp)
  // Tells the user of the saves that failed and have not succeeded since (record, file,
  // the system's reason); true when there were any.
  bool ReportSaveFailures();
  void ShowSaveFailures(const std::vector<std::string>& lines);
  // The same told with `text` (what the apply says of the mouse).
  void ShowSaveFailures(const char* text, const std::vector<std::string>& lines);
  // The same, told once the running handler has ended (a slider drag, a message of the
  // monitor must not wait on a dialog); a failure told just before is not told again.
  void QueueSaveFailureReport();
  // Once, after the window first shows: stored data found damaged and what replaced it,
  // files found unreadable, saves of the start that failed, and a language file that could
  // not be read.
  void ShowStartNotices();
  // Files found unreadable since (a skin picture first asked for later), once the start's
  // notices are out.
  void ShowUnreadableFiles();

  // ---- apply (main_form_apply.cpp)
  // True when the device part ran through; false without a mouse, when the settings
  // cannot be encoded, when the mouse did not take every write, or inside another apply.
  bool ApplySettings();
  // The same; `editedAfter` tells whether what was asked for during it changed the profiles.
  bool ApplySettings(bool& editedAfter);
  void BtnApplyClick();
  void BtnOKClick();
  // OK as it is carried out once the apply it was clicked during has ended.
  void OKAfterApply();
  void Timer2Timer();
  void TimerProcessTimer();
  // Published but bound to nothing: moves every device access to usage page 0xFF00.
  void ITONBLUETOOTHTESTClick();
  platform::WinError WriteProfileToDevice(const TMouseProfileInfo& record, int profile);
  platform::WinError CommitAndNotifyMonitor(std::uint8_t mask);
  platform::WinError WriteLightConfigToDevice(const TLEDCONFIG& light, int profile);
  platform::WinError WriteCPIBlockToDevice(const TCPIBlock& block, int profile);
  void PumpMessages();
  void PumpMessagesSleep50();
  void PumpMessagesSleep100();
  // An apply is running (its message queue runs): a profile switch waits for its end.
  bool IsApplying() const { return FApply && FApply->IsApplying(); }
  TApplyToMouse& ApplyUnit();

  // The other program is started through this (tests replace it); default: the peer
  // program beside this one.
  std::function<bool(std::string_view exeName)> StartMonitorProgram;
  // The screens' left edges, first screen first (tests replace it); default: Qt's screens.
  std::function<std::vector<int>()> ScreenLeftEdges;

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  // main_form_pages.cpp
  void BuildControls();
  void BuildTitleBar();
  void BuildBottomRow();
  void BuildGeneralPage(QWidget* page);
  void BuildPointerSettings(QWidget* page);
  void BuildDpiPage(QWidget* page);
  void BuildLightPage(QWidget* page);
  void BuildInfoPage(QWidget* page);
  void BuildComponents();
  void ConnectEditingHandlers();
  void CreateRefreshCommands();
  void RegisterOnMessageBus();
  TSkinButton* NewMarker(int tag, int x, int y, const QString& badge);
  void PlaceTestImage();
  // The keyboard to the tab of the page shown (to the window itself should that tab be
  // unable to take it).
  void FocusShownPageTab();

  void ConnectApplyHandlers();  // main_form_apply.cpp
  void CreateFunctionMenus();   // main_form_functions.cpp
  void ConnectMarkerHandlers();  // main_form_functions.cpp
  void AssignMacroItem(int button, std::int32_t id, const TSelectedMenuItemInfo& selected);
  void AssignMacroFromManager(int button);
  // Stores a macro entry unless it makes more distinct macros than the mouse can hold;
  // false (entry as it was, message shown) then.
  bool StoreMacroEntry(int button, const TBUTTONFUNCINFO& entry);
  void ConnectProfilePageHandlers();  // main_form_profile_page.cpp
  void ConnectCPIHandlers();    // main_form_cpi.cpp
  void ConnectPointerHandlers();  // main_form_pointer.cpp
  void ConnectLightHandlers();  // main_form_lights.cpp
  // The common ending of the CPI handlers: save back, changed, copy into all profiles.
  void FinishCPIEdit();
  // A drag of a CPI track bar (press to release), or a burst of its wheel and key steps,
  // holds its saves in memory; when it ends, each file it changed is written once. False
  // when a held save failed (kept among the store's save failures).
  void HoldCPISaves();
  bool FinishCPISaves();
  void FinishCPISavesOrReport();  // a failure is reported once the event is done
  void EndCPIDrag();
  // The level's number texts show what the profile holds for it.
  void ShowStoredCPIValues(int level);
  // Restarts the light debounce: the timer sends 500 ms after the last request.
  void RestartLightDebounce();

  TDM& FDM;
  std::unique_ptr<TApplyWindow> FApplyWindow;
  std::unique_ptr<TApplyToMouse> FApply;
  std::unique_ptr<platform::WindowEndpoint> FEndpoint;
  QPoint FDragOffset;
  bool FDragging = false;
  bool FClosingConfirmed = false;
  bool FWritingLight = false;
  bool FSwitchingProfile = false;
  bool FStartNoticesShown = false;
  std::vector<std::string> FStartSaveFailures;  // the macro database's, met while starting
  std::string FLastQueuedSaveReport;  // a drag reports a lasting failure once
  bool FSaveReportQueued = false;
  std::int32_t FPendingProfile = -1;  // a switch asked for while another one ran
  struct TAskedStep {
    TAskedDuringApply What;
    std::int32_t Profile;
  };
  std::vector<TAskedStep> FAskedDuringApply;  // in the order asked
  bool FRunningAskedSteps = false;
  bool FLastApplyWentThrough = false;  // the device part of the last apply ran through
  bool FCPISavesHeld = false;          // a CPI drag or burst is running
  // While the start's refresh moves the CPI controls one by one, their edits are finished
  // once, when it ends, with the table it ends on.
  bool FCPIEditsDeferred = false;
  bool FCPIEditPending = false;
  QTimer* FCPIBurstEnd = nullptr;      // ends a burst of wheel and key steps
};

// Runs `action` when any mouse button is released on `button` (the left one and the
// keyboard through `released`), as a mouse-up handler of the window.
void ConnectMouseUp(TQUORVCFGMAIN* form, TSkinButton* button, std::function<void()> action);

}  // namespace quorv
