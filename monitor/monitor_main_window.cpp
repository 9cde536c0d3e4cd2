#include "monitor/monitor_main_window.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QImage>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <thread>

#include "ui/controls/skin_button.h"
#include "ui/controls/skin_image.h"
#include "ui/skin_files.h"
#include "ui/skin_style.h"
#include "ui/controls/skin_label.h"
#include "ui/language/ui_language.h"
#include "core/function_tables.h"
#include "core/peer_window.h"
#include "core/program_constants.h"
#include "core/ui_hid_event.h"
#include "core/ui_hook.h"
#include "monitor/input_reports.h"
#include "monitor/tray_language_table.h"
#include "monitor/wheel_rules.h"
#include "platform/audio_endpoint.h"
#include "platform/folders.h"
#include "platform/peer_program.h"
#include "platform/shell_open.h"

namespace quorv {
namespace {

Q_LOGGING_CATEGORY(lcMonitor, "quorv.monitor")
// One debug line per decoded key report; off unless asked for
// (QT_LOGGING_RULES="quorv.monitor.reports.debug=true").
Q_LOGGING_CATEGORY(lcReports, "quorv.monitor.reports", QtInfoMsg)

constexpr const char* kTrayIconFile = "images/0409/icons/logo.ico";
constexpr const char* kStyleFile = "images/ui.vgstyle";
constexpr const char* kAboutBackgroundFile = "images/0409/background/about-back.png";
constexpr const char* kMakerWebSite = "https://www.quorv.example/";

bool ConfigProgramRunning() { return FindPeerWindow(ConfigWindowClassName) != 0; }

void PostToConfigProgram(platform::UINT message, platform::WPARAM wParam) {
  // Looked up at each use: a message to a configuration program that is not running is lost.
  if (ConfigProgramRunning()) platform::PostMessageTo(ConfigWindowClassName, message, wParam, 0);
}

TSkinLabel* PanelText(QWidget* parent, const char* name, const QString& text, const QRect& geometry, int points,
                  bool bold) {
  auto* label = new TSkinLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  QFont font(QStringLiteral("Myriad Pro"), points);
  font.setBold(bold);
  label->setFont(font);
  label->setGeometry(geometry);
  label->SetStyleLookup(bold ? QStringLiteral("wlabel") : QStringLiteral("mylabel"));
  return label;
}

// Pictures of the skin's English folder (the monitor has no language folders of its own):
// `base`-1, -2 and -3 as the normal, hot and down pictures of `button`, when present.
void LoadStatePictures(TSkinButton& button, const char* base) {
  const auto folder = platform::ProgramFolder() / "images" / "0409" / "buttons";
  TvgBitmap* states[3] = {&button.Bitmap(), &button.BitmapHot(), &button.BitmapDown()};
  for (int i = 0; i < 3; ++i) {
    const auto file = folder / (std::string(base) + "-" + std::to_string(i + 1) + ".png");
    const QImage picture = ReadSkinPicture(QString::fromStdString(file.string()));
    if (!picture.isNull()) states[i]->Assign(picture);
  }
}

}  // namespace

TQUORVMONMAIN::TQUORVMONMAIN(TDM& dm, TParts parts, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool), DM(dm) {
  setObjectName(QStringLiteral("TQUORVMONMAIN"));
  setFixedSize(504, 400);
  // The monitor's windows wear the skin's dark colours as the configuration program's do:
  // its report windows show their detail boxes dark, not in the desktop's light colours.
  ApplySkinPaletteToProgram();
  BuildAboutPanel();

  uiLanguage1 = new TuiLanguage(this);
  // Kept before the tray's own table is read, which clears it.
  FLanguageFileError = uiLanguage1->LastLoadError();
  std::string error;
  if (!uiLanguage1->LoadFromStream(TrayLanguageTable(), &error))
    qCWarning(lcMonitor) << "the tray's language table cannot be read:" << error.c_str();
  // What the monitor shows beside this window (the report boxes and their buttons, the
  // box of a missing hook library) speaks the window's language too.
  uiLanguage1->InstallAsTranslateFunction();

  BuildMenu();
  TrayIcon1 = parts.Tray ? std::move(parts.Tray) : CreateTrayIcon();
  TrayIcon1->SetIcon(BuiltInTrayIcon());
  TrayIcon1->SetMenu(MyPopupMenu);
  TrayIcon1->OnClick = [this] { Guarded("tray click", [this] { TrayIconDblClick(); }); };
  TrayIcon1->SetVisible(true);

  uiSTDCommand1 = new TuiSTDCommand(this);
  const TMonitorDevice core = CoreMonitorDevice(*uiSTDCommand1);
  FDevice = std::move(parts.Device);
  if (!FDevice.SendSessionCommand) FDevice.SendSessionCommand = core.SendSessionCommand;
  if (!FDevice.ReadCurrentCPIIndex) FDevice.ReadCurrentCPIIndex = core.ReadCurrentCPIIndex;
  if (!FDevice.DriverRequest) FDevice.DriverRequest = core.DriverRequest;
  FMicrophoneMute = std::move(parts.MicrophoneMute);

  // A missing hook library is reported by the component itself; the monitor runs on. Made
  // before the reports, timers and device events whose handlers set the wheel rules on it.
  uiHook1 = std::make_unique<TuiHook>();

  uiHIDData1 = std::make_unique<TuiHIDData>();
  uiHIDData1->FastOnData = false;  // reports reach the main thread
  uiHIDData1->OnData = [this](const std::string& id, const std::string& path, std::uint8_t reportId,
                              const std::uint8_t* data, std::uint16_t size) {
    Guarded("input report", [&] { uiHIDData1Data(id, path, reportId, data, size); });
  };

  TimerDeviceArrial = new QTimer(this);
  TimerDeviceArrial->setInterval(kDeviceArrivalDelay);
  TimerDeviceArrial->setTimerType(Qt::PreciseTimer);
  connect(TimerDeviceArrial, &QTimer::timeout, this,
          [this] { Guarded("arrival check", [this] { TimerDeviceArrialTimer(); }); });

  TimerToSetCurrentCpi = new QTimer(this);
  TimerToSetCurrentCpi->setInterval(kCurrentCpiDelay);
  TimerToSetCurrentCpi->setTimerType(Qt::PreciseTimer);
  connect(TimerToSetCurrentCpi, &QTimer::timeout, this,
          [this] { Guarded("current CPI level", [this] { TimerToSetCurrentCpiTimer(); }); });

  uiHIDEvent1 = new TuiHIDEvent(this);
  uiHIDEvent1->OnDeviceArrival = [this](TuiHIDEvent&) { uiHIDEvent1DeviceArrival(); };

  FEndpoint = std::make_unique<platform::WindowEndpoint>(MonitorWindowClassName);
  FEndpoint->OnMessage = [this](platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
    platform::LRESULT result = 0;
    Guarded("window message", [&] { result = WndProc(message, wParam, lParam); });
    return result;
  };
  if (std::string why; !FEndpoint->Register(&why))
    qCWarning(lcMonitor) << "the configuration program cannot reach the monitor:" << why.c_str();

  InitMonitor();
}

TQUORVMONMAIN::~TQUORVMONMAIN() { ShutdownMonitor(); }

// ---------------------------------------------------------------- building the window

void TQUORVMONMAIN::BuildAboutPanel() {
  const auto style = platform::ProgramFolder() / kStyleFile;
  if (const auto sheet = ReadSkinStyleSheetFile(QString::fromStdString(style.string()))) setStyleSheet(*sheet);

  // The panel's own picture fills the client area; the texts lie on it at fixed places,
  // each as wide as the panel allows, so that a longer translation still has room.
  ImageMain = new TSkinImage(this);
  ImageMain->setObjectName(QStringLiteral("ImageMain"));
  ImageMain->setGeometry(rect());
  const auto back = platform::ProgramFolder() / kAboutBackgroundFile;
  if (const QImage picture = ReadSkinPicture(QString::fromStdString(back.string())); !picture.isNull())
    ImageMain->Bitmap().Assign(picture);

  constexpr int kLeft = 32, kWidth = 440;
  PanelText(this, "Label1", QStringLiteral("Hardware & Software Information:"), QRect(kLeft, 72, kWidth, 30), 16, true);
  PanelText(this, "Label2", QStringLiteral("Hardware Core:1.00.00"), QRect(kLeft + 8, 110, kWidth - 8, 24), 13, false);
  PanelText(this, "Label3", QStringLiteral("Software Core:1.00.00"), QRect(kLeft + 8, 136, kWidth - 8, 24), 13, false);
  auto* rule = new QFrame(this);
  rule->setObjectName(QStringLiteral("Rectangle1"));
  rule->setGeometry(kLeft, 176, kWidth, 1);
  rule->setStyleSheet(QStringLiteral("background: #3a3a40; border: none;"));
  PanelText(this, "Label4", QStringLiteral("Software Update Website:"), QRect(kLeft, 192, kWidth, 30), 16, true);
  TextWeb = PanelText(this, "TextWeb", QString::fromLatin1(kMakerWebSite), QRect(kLeft + 8, 230, 380, 24), 13, false);
  auto* go = new TSkinButton(QString(), this);
  go->setObjectName(QStringLiteral("BtnGoWeb"));
  go->setAccessibleName(QStringLiteral("Software Update Website:"));  // the text beside it
  go->setCursor(Qt::PointingHandCursor);
  go->setGeometry(kLeft + kWidth - 28, 228, 28, 28);
  LoadStatePictures(*go, "goweb");
  BtnGoWeb = go;

  auto* ok = new TSkinButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("BtnOK"));
  ok->setFont(SkinFont(QStringLiteral("Myriad Pro"), 14, true));
  ok->SetStyleLookup(QStringLiteral("mystatebtn"));
  ok->setGeometry(width() - 32 - 110, height() - 36 - 34, 110, 34);
  LoadStatePictures(*ok, "ok");
  BtnOK = ok;
  connect(BtnOK, &QAbstractButton::clicked, this, [this] { BtnOKClick(); });
  connect(BtnGoWeb, &QAbstractButton::clicked, this, [this] { BtnGoWebClick(); });
}

void TQUORVMONMAIN::showEvent(QShowEvent* event) {
  // The panel opens in the middle of the screen it is on.
  if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  QWidget::showEvent(event);
}

void TQUORVMONMAIN::BuildMenu() {
  MyPopupMenu = new QMenu(this);
  MyPopupMenu->setObjectName(QStringLiteral("MyPopupMenu"));
  Config1 = MyPopupMenu->addAction(QStringLiteral("Config"));
  About1 = MyPopupMenu->addAction(QStringLiteral("About"));
  Exit1 = MyPopupMenu->addAction(QStringLiteral("Exit"));
  Config1->setObjectName(QStringLiteral("Config1"));
  About1->setObjectName(QStringLiteral("About1"));
  Exit1->setObjectName(QStringLiteral("Exit1"));
  About1->setVisible(false);
  connect(Config1, &QAction::triggered, this, [this] { Guarded("Config", [this] { Config1Click(); }); });
  connect(About1, &QAction::triggered, this, [this] { Guarded("About", [this] { About1Click(); }); });
  connect(Exit1, &QAction::triggered, this, [this] { Guarded("Exit", [this] { Exit1Click(); }); });
}

// ---------------------------------------------------------------- life cycle

void TQUORVMONMAIN::InitMonitor() {
  LoadTrayIcon();
  UpdateTrayLanguage();
  // The sound server is reached at start; a toggle connects again whenever it is not.
  FEndpointVolume = std::make_unique<platform::AudioEndpoint>();
  FEndpointVolume->Connect();
}

void TQUORVMONMAIN::ShutdownMonitor() {
  if (FShutDown) return;
  FShutDown = true;
  TimerDeviceArrial->stop();
  TimerToSetCurrentCpi->stop();
  uiHIDData1->HidStopRead();
  ReleaseCpiUnit();
  std::this_thread::sleep_for(std::chrono::milliseconds(kShutdownPause));
}

void TQUORVMONMAIN::LoadTrayIcon() {
  const auto file = platform::ProgramFolder() / kTrayIconFile;
  const QIcon icon = ReadSkinIcon(QString::fromStdString(file.string()));
  if (!icon.isNull()) TrayIcon1->SetIcon(icon);
}

void TQUORVMONMAIN::UpdateTrayLanguage() {
  const int wanted = DM.FAllProfileSettingInfo.CurrentLanguage;
  if (uiLanguage1->GetLanguageIndexByShortID(uiLanguage1->Lang()) != wanted)
    uiLanguage1->SetLang(uiLanguage1->GetLanguageShortIDByIndex(wanted));
  // Each row keeps the text it was translated from, for the gathering of shown texts.
  const std::pair<QAction*, QString> rows[] = {
      {Config1, QStringLiteral("Config")}, {About1, QStringLiteral("About")}, {Exit1, QStringLiteral("Exit")}};
  for (const auto& [action, source] : rows) {
    action->setText(uiLanguage1->Translate(source));
    action->setProperty("quorvSource_text", source);
  }
  TrayIcon1->SetHint(uiLanguage1->Translate(QString::fromLatin1(DriverTitle)));
  QApplication::setApplicationDisplayName(uiLanguage1->Translate(QString::fromLatin1(MonitorTitle)));
}

void TQUORVMONMAIN::ProcessMessageAndSleep(int milliseconds) {
  QCoreApplication::processEvents();
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void TQUORVMONMAIN::Guarded(const char* what, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    qCWarning(lcMonitor) << what << "failed:" << e.what();
  }
}

// ---------------------------------------------------------------- tray menu and panel

void TQUORVMONMAIN::TrayIconDblClick() { ShowConfigProgram(); }
void TQUORVMONMAIN::Config1Click() { ShowConfigProgram(); }

void TQUORVMONMAIN::ShowConfigProgram() {
  if (ConfigProgramRunning()) {
    platform::ShowAndRaiseWindow(ConfigWindowClassName);
    return;
  }
  platform::StartPeerProgram(ConfigExeName);  // a program that cannot start gives no message
}

void TQUORVMONMAIN::About1Click() {
  show();
  ProcessMessageAndSleep(50);
  raise();
  activateWindow();
}

void TQUORVMONMAIN::Exit1Click() {
  // Posted synchronously to the peer's socket, so it is on its way before the loop ends.
  PostToConfigProgram(platform::WM_QUIT_REQUEST, 0);
  QCoreApplication::quit();
}

void TQUORVMONMAIN::BtnOKClick() { hide(); }

// Only a web address opens, whatever the address text has become.
void TQUORVMONMAIN::BtnGoWebClick() { platform::ShellOpenWebLink(TextWeb->text()); }

// ---------------------------------------------------------------- arrivals

void TQUORVMONMAIN::uiHIDEvent1DeviceArrival() {
  TimerDeviceArrial->stop();
  TimerDeviceArrial->start();
}

void TQUORVMONMAIN::TimerDeviceArrialTimer() {
  TimerDeviceArrial->stop();
  CheckDeviceAndApply();
}

bool TQUORVMONMAIN::DeviceArrivalTimerActive() const { return TimerDeviceArrial->isActive(); }
bool TQUORVMONMAIN::CurrentCpiTimerActive() const { return TimerToSetCurrentCpi->isActive(); }

void TQUORVMONMAIN::CheckDeviceAndApply() {
  TimerDeviceArrial->stop();
  auto param = std::make_unique<THIDDataParam>();  // 64 KiB of report buffer: not on the stack
  param->UsageAndPage = MouseVendorCollection();
  param->DeviceID.clear();
  if (!uiHIDData1->IsDeviceExist(*param)) return;
  DM.LoadAllProfileInfoFromRegistry();
  DM.LoadCurrentProfileInfoFromRegistry();
  SetupWheelHooks();
  RestartDeviceRead();
  RefreshCurrentCpiIndex();
  ApplyCpiUnit();
  if (OnDeviceChecked) OnDeviceChecked();
}

void TQUORVMONMAIN::RestartDeviceRead() {
  uiHIDData1->HidStopRead();
  ProcessMessageAndSleep(50);
  uiHIDData1->HidFindAndReadDevice(MouseVendorCollection(), "*");
}

// ---------------------------------------------------------------- input reports

void TQUORVMONMAIN::uiHIDData1Data(const std::string&, const std::string&, std::uint8_t reportId,
                                   const std::uint8_t* data, std::uint16_t size) {
  const TDecodedReport report = DecodeInputReport(reportId, data, size);
  switch (report.Action) {
    case TReportAction::PostDeviceKey:
      if (report.LParam == 1)
        qCDebug(lcReports).noquote() << QStringLiteral("KeyIndex = %1 postmessage record!").arg(report.WParam);
      PostDeviceKey(report.WParam, report.LParam);
      break;
    case TReportAction::SetCurrentCpi:
      PostToConfigProgram(platform::WM_SET_CURRENT_CPI, report.WParam);
      FCPIUNIT.CurrentCpi = static_cast<std::uint16_t>(report.WParam);
      TimerToSetCurrentCpi->stop();  // one request for a burst, 100 ms after its last report
      TimerToSetCurrentCpi->start();
      break;
    case TReportAction::SetReportRate:
      PostToConfigProgram(platform::WM_SET_REPORT_RATE, report.WParam);
      break;
    case TReportAction::DeviceKind7:
      PostToConfigProgram(platform::WM_DEVICE_KIND7, report.WParam);
      break;
    case TReportAction::None:
      break;
  }
}

void TQUORVMONMAIN::PostDeviceKey(platform::WPARAM wParam, platform::LPARAM lParam) {
  // A message to the window itself: handled by the event loop after this report.
  QMetaObject::invokeMethod(
      this, [this, wParam, lParam] { Guarded("device key", [&] { WMDeviceKey(wParam, lParam); }); },
      Qt::QueuedConnection);
}

// ---------------------------------------------------------------- messages

platform::LRESULT TQUORVMONMAIN::WndProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  switch (message) {
    case platform::WM_DEVICE_KEY:
      WMDeviceKey(wParam, lParam);
      break;
    case platform::WM_PROFILE_CHANGED:
      WMProfileChanged();
      break;
    case platform::WM_LANGUAGE_CHANGED:
      WMLanguageChanged();
      break;
    default:
      break;
  }
  return 0;
}

void TQUORVMONMAIN::WMDeviceKey(platform::WPARAM wParam, platform::LPARAM lParam) {
  switch (ClassifyDeviceKey(wParam, lParam)) {
    case TDeviceKeyKind::ButtonKey: {
      const std::uint16_t row = DM.FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo[wParam].FunctionIndex;
      RunKeyFunction(static_cast<std::uint32_t>(wParam), row, lParam);
      break;
    }
    case TDeviceKeyKind::ProfileSwitch: {
      const auto profile = static_cast<std::int32_t>(wParam - kProfileSwitchKeyBase);
      if (!ConfigProgramRunning()) {
        SwitchProfileWithoutConfigProgram(profile);
        break;
      }
      RefreshCurrentCpiIndex();
      ApplyCpiUnit();
      // The configuration program presses its profile button, which sends WM_PROFILE_CHANGED
      // back; that is handled while this send waits, so the monitor is on the new profile
      // when it returns.
      platform::SendMessageTo(ConfigWindowClassName, platform::WM_SELECT_PROFILE,
                              static_cast<platform::WPARAM>(profile), 0);
      break;
    }
    case TDeviceKeyKind::Ignored:
      break;
  }
}

// Without the configuration program nobody answers with WM_PROFILE_CHANGED, so the monitor
// follows the mouse by itself: the mute key, the CPI table and the wheel rules then belong
// to the profile the mouse is on. Nothing is saved; the stored current profile stays the
// configuration program's business.
void TQUORVMONMAIN::SwitchProfileWithoutConfigProgram(std::int32_t profile) {
  DM.SwitchToProfile(profile);
  DM.LoadCurrentProfileInfoFromRegistry();
  RefreshCurrentCpiIndex();
  ApplyCpiUnit();
  SetupWheelHooks();
}

void TQUORVMONMAIN::RunKeyFunction(std::uint32_t, std::uint32_t functionRow, platform::LPARAM) {
  if (functionRow == bfMicrophoneMute) MicrophoneMute();
}

void TQUORVMONMAIN::WMProfileChanged() {
  DM.LoadAllProfileInfoFromRegistry();
  DM.SwitchToProfile(DM.FAllProfileSettingInfo.CurrentGame);
  DM.LoadCurrentProfileInfoFromRegistry();
  RefreshCurrentCpiIndex();
  ApplyCpiUnit();
  SetupWheelHooks();
}

void TQUORVMONMAIN::WMLanguageChanged() {
  DM.LoadAllProfileInfoFromRegistry();
  UpdateTrayLanguage();
}

void TQUORVMONMAIN::SetupWheelHooks() { ::quorv::SetupWheelHooks(*uiHook1, DM.FCurrentProfileInfo.ConfigInfo); }

// ---------------------------------------------------------------- CPI table

void TQUORVMONMAIN::ApplyCpiUnit() {
  BuildCpiUnit(DM.FCurrentProfileInfo.ConfigInfo, FCurrentcpiindex, FCPIUNIT);
  SendCpiUnit(FDevice.DriverRequest, FCPIUNIT);  // no driver: the monitor goes on unchanged
}

void TQUORVMONMAIN::ReleaseCpiUnit() {
  FCPIUNIT.NeedApplyNewCPI = 0;
  SendCpiUnit(FDevice.DriverRequest, FCPIUNIT);
}

void TQUORVMONMAIN::RefreshCurrentCpiIndex() {
  // The session's four reports go to the mouse as its first report found and opened it, not
  // to a fresh search and open each: the configuration program asks for a session after
  // every Apply. A transfer that fails on that handle drops it, so the session's next report
  // looks for the mouse again; the handle closes with the session.
  TuiHIDData::TKeepOpen keepOpen(*uiHIDData1);
  FDevice.SendSessionCommand(*uiHIDData1, 0);
  ProcessMessageAndSleep(10);
  std::int32_t level = FCurrentcpiindex;
  if (FDevice.ReadCurrentCPIIndex(*uiHIDData1, 0, level) == platform::ERROR_SUCCESS) FCurrentcpiindex = level;
  DM.FCurrentProfileInfo.ConfigInfo.CurrentCPIIndex = FCurrentcpiindex;  // in memory only
  FDevice.SendSessionCommand(*uiHIDData1, 1);
}

void TQUORVMONMAIN::TimerToSetCurrentCpiTimer() {
  TimerToSetCurrentCpi->stop();
  SendCurrentCpi(FDevice.DriverRequest, FCPIUNIT.CurrentCpi);
}

void TQUORVMONMAIN::MicrophoneMute() {
  if (FMicrophoneMute) {
    FMicrophoneMute();
    return;
  }
  // Errors stay silent: no recording device, no sound server, a refused change.
  if (FEndpointVolume) FEndpointVolume->ToggleDefaultSourceMute();
}

}  // namespace quorv
