/*
 * Runs the firmware update window. The user opens an update file; the window checks its size,
 * parses it into a record and shows its model and version. START UPDATE hands that record to the
 * updater, which talks to the device through two HID readers: one for the device interface and one
 * for the boot loader. Boot-loader reports go to the updater, and the updater writes its progress
 * into three status labels. A device-arrival notification restarts the readers after a settle
 * delay. While an update runs, the buttons are off, the indicator turns and done refuses to close
 * the window; the updater's pauses pump events so the window keeps painting.
 */
#include "config/dialogs/firmware_update_dialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QTimer>
#include <thread>

#include "ui/controls/skin_button.h"
#include "ui/controls/text_fit.h"
#include "ui/controls/skin_label.h"
#include "ui/dialogs/message_dialog.h"
#include "ui/image_data_base.h"
#include "ui/skin_style.h"
#include "ui/language/translate.h"
#include "core/text16.h"
#include "core/ui_hid_data.h"
#include "core/ui_hid_event.h"
#include "platform/atomic_file.h"

namespace quorv {
namespace {

// Each arrival restarts this wait. A burst of arrivals therefore gives one reader restart, 1500 ms
// after the last arrival.
constexpr int kArrivalSettleMs = 1500;
const char kCaption[] = "Firmware Update";
const char kFont[] = "Myriad Pro";

// The activity indicator: a ring of dots turning while it is enabled.
class TActivityIndicator : public QWidget {
 public:
  explicit TActivityIndicator(QWidget* parent) : QWidget(parent) {
    timer_.setInterval(80);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      // step_ cycles through 0..9, moving the faded position by one dot per 80 ms tick.
      step_ = (step_ + 1) % kDots;
      update();
    });
  }

 protected:
  void changeEvent(QEvent* event) override {
    // The timer runs only while the widget is enabled. EnableUpdateControls(false) enables the
    // indicator and so starts the spin.
    if (event->type() == QEvent::EnabledChange) isEnabled() ? timer_.start() : timer_.stop();
    QWidget::changeEvent(event);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    // 4 px are kept back so that the 3 px dots stay inside the widget; a 36x36 indicator gives a
    // radius of 14.
    const double radius = std::min(width(), height()) / 2.0 - 4;
    for (int i = 0; i < kDots; ++i) {
      QColor dot = skin::kAccent;
      // The alpha falls from 1.0 down to 0.15 around the ring. With step_ 3, dot 3 gets
      // ((3-3+10)%10)=0, so 0.15, and dot 2 gets 9/9, so 1.0. The brightest dot is the one just
      // behind step_.
      dot.setAlphaF(0.15 + 0.85 * ((i - step_ + kDots) % kDots) / double(kDots - 1));
      painter.setBrush(dot);
      painter.setPen(Qt::NoPen);
      painter.drawEllipse(QPointF(0, -radius), 3, 3);
      // 36 degrees per dot places the ten dots evenly, each drawn at the top before the turn.
      painter.rotate(360.0 / kDots);
    }
  }

 private:
  static constexpr int kDots = 10;
  QTimer timer_;
  int step_ = 0;
};

TSkinLabel* NewLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry, double size,
                     bool dim = false) {
  auto* label = new TSkinLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(geometry);
  label->SetStyleLookup(QStringLiteral("mylabel"));
  label->setFont(SkinFont(QString::fromLatin1(kFont), size));
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Caption labels are drawn dim so the values beside them stand out.
  if (dim) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, skin::kTextDim);
    label->setPalette(palette);
  }
  return label;
}

// Takes units up to the first zero or up to count, whichever comes first. A field with no zero in
// it yields all count units.
QString FieldText(const char16_t* units, std::size_t count) {
  std::size_t length = 0;
  while (length < count && units[length] != 0) ++length;
  return QString::fromUtf16(units, static_cast<qsizetype>(length));
}

}  // namespace

TFRMUPDATE::TFRMUPDATE(TImageDataBase& store, QWidget* parent)
    : TSkinDialog(QSize(757, 582), parent), FReadyBINInfo(std::make_unique<TFIRMWARE_BIN_INFO>()) {
  setObjectName(QStringLiteral("FRMUPDATE"));
  setWindowTitle(Translate(QString::fromLatin1(kCaption)));
  // The record is cleared before any file is loaded, so reading it before a load sees zeros.
  std::memset(FReadyBINInfo.get(), 0, sizeof(TFIRMWARE_BIN_INFO));
  uiHIDDataDevice = std::make_unique<TuiHIDData>();
  uiHIDDataBoot = std::make_unique<TuiHIDData>();
  // This window ignores the device interface's reports. The reader is still handed to
  // THidFirmwareDevices below.
  uiHIDDataDevice->OnData = [](const std::string&, const std::string&, std::uint8_t, const std::uint8_t*,
                               std::uint16_t) {};
  uiHIDDataBoot->OnData = [this](const std::string&, const std::string&, std::uint8_t id, const std::uint8_t* data,
                                 std::uint16_t size) { uiHIDDataBootData(id, data, size); };
  FDevices = std::make_unique<THidFirmwareDevices>(*uiHIDDataDevice, *uiHIDDataBoot);
  // The updater waits through UpdatePause, so each of its waits keeps the window's events flowing.
  FUpdater = std::make_unique<TFirmwareUpdater>(*FDevices, [this](int ms) { UpdatePause(ms); });
  // Status numbers 1..3 pick a label; SetUpdateStatus drops any other number.
  FUpdater->OnStatus = [this](int label, const std::string& text) {
    SetUpdateStatus(label, Translate(QString::fromStdString(text)));
  };

  uiHIDEvent1 = new TuiHIDEvent(this);
  TimerDeviceArrial = new QTimer(this);
  TimerDeviceArrial->setSingleShot(true);
  TimerDeviceArrial->setInterval(kArrivalSettleMs);
  connect(TimerDeviceArrial, &QTimer::timeout, this, [this] { TimerDeviceArrialTimer(); });
  uiHIDEvent1->OnDeviceArrival = [this](TuiHIDEvent&) {
    // Stopping and then starting the single-shot timer pushes the restart back by the full settle
    // time on every arrival.
    TimerDeviceArrial->stop();
    TimerDeviceArrial->start();
  };
  BuildControls(store);
  InitUpdateForm(store);
  // Notifications begin only after InitUpdateForm has started the readers they would restart.
  uiHIDEvent1->RegisterDeviceInterfaceNotification();
}

// Stops both readers when the window goes away, including after ShowFirmwareUpdate returns.
TFRMUPDATE::~TFRMUPDATE() { FinalizeUpdateForm(); }

void TFRMUPDATE::BuildControls(TImageDataBase& store) {
  AddTitle(QStringLiteral("Hardware Update"), QRect(0, 18, 757, 36))->setObjectName(QStringLiteral("LabelTitle"));

  NewLabel(this, "LabelFileInfo", Translate(QStringLiteral("UPDATE FILE INFO")), QRect(60, 96, 300, 28), 16);
  NewLabel(this, "LabelModelCaption", Translate(QStringLiteral("MODEL")), QRect(80, 132, 120, 26), 13, true);
  LabelMODEL = NewLabel(this, "LabelMODEL", Translate(QStringLiteral("N/A")), QRect(200, 132, 260, 26), 13);
  NewLabel(this, "LabelVersionCaption", Translate(QStringLiteral("VERSION")), QRect(80, 164, 120, 26), 13, true);
  LabelVERSION = NewLabel(this, "LabelVERSION", Translate(QStringLiteral("N/A")), QRect(200, 164, 260, 26), 13);
  BSBTNopenupdatefile = AddSkinButton(QStringLiteral("OPEN UPDATE FILE..."), 0, QRect(480, 140, 210, 36), store);
  BSBTNopenupdatefile->setObjectName(QStringLiteral("BSBTNopenupdatefile"));
  connect(BSBTNopenupdatefile, &QAbstractButton::clicked, this, [this] { BSBTNopenupdatefileClick(); });

  // This panel holds the three steps and the start button. It stays hidden until a file loads
  // without error.
  LayoutFOUNDNEWVERSION = new QWidget(this);
  LayoutFOUNDNEWVERSION->setObjectName(QStringLiteral("LayoutFOUNDNEWVERSION"));
  LayoutFOUNDNEWVERSION->setGeometry(40, 214, 677, 270);
  QWidget* panel = LayoutFOUNDNEWVERSION;
  NewLabel(panel, "LabelConnect", Translate(QStringLiteral("PLEASE MAKE THE DEVICE CONNECTED!")),
           QRect(20, 0, 640, 30), 15);
  NewLabel(panel, "LabelPrepare", Translate(QStringLiteral("PREPARE")), QRect(40, 44, 400, 28), 13, true);
  labelSTATUS1 = NewLabel(panel, "labelSTATUS1", Translate(QStringLiteral("N/A")), QRect(460, 44, 180, 28), 13);
  NewLabel(panel, "LabelDownloading", Translate(QStringLiteral("DOWNLOADING")), QRect(40, 80, 400, 28), 13, true);
  labelSTATUS2 = NewLabel(panel, "labelSTATUS2", Translate(QStringLiteral("N/A")), QRect(460, 80, 180, 28), 13);
  NewLabel(panel, "LabelCheck", Translate(QStringLiteral("CHECK AND WAIT FOR COMPLETED!")), QRect(40, 116, 400, 28),
           13, true);
  labelSTATUS3 = NewLabel(panel, "labelSTATUS3", Translate(QStringLiteral("N/A")), QRect(460, 116, 180, 28), 13);
  BSBTNSTARTUPDATE = new TSkinButton(Translate(QStringLiteral("START UPDATE!")), panel);
  BSBTNSTARTUPDATE->setObjectName(QStringLiteral("BSBTNSTARTUPDATE"));
  BSBTNSTARTUPDATE->setGeometry(233, 178, 210, 40);
  BSBTNSTARTUPDATE->SetStyleLookup(QStringLiteral("MyStateBtn"));
  BSBTNSTARTUPDATE->setFont(SkinFont(QString::fromLatin1(kFont), 14, true));
  AssignStateImages(store, *BSBTNSTARTUPDATE, QStringLiteral("ok-1.png"), QStringLiteral("ok-2.png"),
                    QStringLiteral("ok-3.png"), QStringLiteral("buttons"));
  // Stays off until OpenUpdateFile accepts a file.
  BSBTNSTARTUPDATE->setEnabled(false);
  connect(BSBTNSTARTUPDATE, &QAbstractButton::clicked, this, [this] { DoStartUpdate(); });
  AniUpdate = new TActivityIndicator(panel);
  AniUpdate->setObjectName(QStringLiteral("AniUpdate"));
  AniUpdate->setGeometry(455, 180, 36, 36);
  // Off and hidden until an update starts; EnableUpdateControls switches it.
  AniUpdate->setEnabled(false);
  AniUpdate->setVisible(false);
  LayoutFOUNDNEWVERSION->setVisible(false);

  BTNOK = AddSkinButton(QStringLiteral("OK"), 0, QRect(256, 515, 110, 36), store);
  BTNOK->setObjectName(QStringLiteral("BTNOK"));
  // OK closes through done, so it is refused while an update runs.
  connect(BTNOK, &QAbstractButton::clicked, this, [this] { BtnOKClick(); });
  BTNCANCEL = AddSkinButton(QStringLiteral("CANCEL"), kModalCancel, QRect(391, 515, 110, 36), store);
  BTNCANCEL->setObjectName(QStringLiteral("BTNCANCEL"));
  ShareTextSize(this, {BTNOK, BTNCANCEL});
  SetKeyButtons(BTNOK, BTNCANCEL);  // disabled, as they are during an update, they take no key
}

void TFRMUPDATE::InitUpdateForm(TImageDataBase& store) {
  // LoadUpdateSkin: the buttons took the "ok" pictures when they were made.
  LoadBackground(store, QStringLiteral("update-back.png"));
  // The readers start when the window is built, before any file is chosen.
  StartUpdateDeviceReaders();
}

void TFRMUPDATE::FinalizeUpdateForm() {
  if (uiHIDDataDevice) uiHIDDataDevice->HidStopRead();
  if (uiHIDDataBoot) uiHIDDataBoot->HidStopRead();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  FReadyBINBytesStream.clear();
}

void TFRMUPDATE::StartUpdateDeviceReaders() {
  // Stopping ends every reader of the program, the mouse's included: what stays running
  // are the boot loader's readers, the only ones whose reports this window uses.
  uiHIDDataDevice->SetUsageAndPage({1, 0xFFA0});
  // Each find starts from a stopped reader, so a restart after an arrival reopens the device
  // instead of adding a second reader.
  uiHIDDataDevice->HidStopRead();
  uiHIDDataDevice->HidFindAndReadDevice({1, 0xFFA0}, "*");
  uiHIDDataBoot->SetUsageAndPage({1, 0xFFA1});
  uiHIDDataBoot->SetDeviceID(THidFirmwareDevices::kBootLoaderId);
  uiHIDDataBoot->HidStopRead();
  uiHIDDataBoot->HidFindAndReadDevice({1, 0xFFA1}, "*");
}

void TFRMUPDATE::RestartUpdateDeviceReaders() {
  // Drops a pending arrival restart, because the readers are being restarted now anyway.
  TimerDeviceArrial->stop();
  StartUpdateDeviceReaders();
}

void TFRMUPDATE::TimerDeviceArrialTimer() {
  TimerDeviceArrial->stop();
  RestartUpdateDeviceReaders();
}

void TFRMUPDATE::uiHIDDataBootData(std::uint8_t ReportID, const std::uint8_t* Data, std::uint16_t Size) {
  FUpdater->BootReport(ReportID, Data, Size);
}

void TFRMUPDATE::done(int result) {
  // UpdatePause pumps events during Run, so Cancel, Escape or closing the window can reach here
  // mid-update. They are refused until FUpdating clears.
  if (FUpdating) return;
  TSkinDialog::done(result);
}

void TFRMUPDATE::BtnOKClick() { done(kModalOk); }

void TFRMUPDATE::SetUpdateStatus(int n, const QString& text) {
  // Only 1, 2 and 3 map to labels; other numbers change nothing.
  TSkinLabel* label = n == 1 ? labelSTATUS1 : n == 2 ? labelSTATUS2 : n == 3 ? labelSTATUS3 : nullptr;
  if (label == nullptr) return;
  label->setText(text);
  // The short pause pumps events so the new text is painted before the updater goes on.
  UpdatePause(20);
}

void TFRMUPDATE::SetAllUpdateStatus(bool ok) {
  // Sets all three steps to the same text, used when the update could not run through.
  const QString text = Translate(ok ? QStringLiteral("OK!") : QStringLiteral("Failed!"));
  for (TSkinLabel* label : {labelSTATUS1, labelSTATUS2, labelSTATUS3}) label->setText(text);
}

void TFRMUPDATE::EnableUpdateControls(bool on) {
  // Buttons and indicator switch in opposition: buttons on means indicator off and hidden. After
  // any update ends, START UPDATE is on again.
  for (TSkinButton* button : {BSBTNopenupdatefile, BTNOK, BTNCANCEL, BSBTNSTARTUPDATE}) button->setEnabled(on);
  AniUpdate->setEnabled(!on);
  AniUpdate->setVisible(!on);
}

void TFRMUPDATE::UpdatePause(int ms) {
  // Pending events are handled even for ms <= 0, which only flushes them.
  QCoreApplication::processEvents();
  if (ms <= 0) return;
  // The nested loop keeps painting and input alive for ms milliseconds instead of blocking the
  // thread.
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

void TFRMUPDATE::ShowUpdateMessage(const QString& text, const QString& detail) {
  ShowMessageDialog(Translate(QString::fromLatin1(kCaption)), text, detail);
}

void TFRMUPDATE::BSBTNopenupdatefileClick() {
  // Cancelling the file dialog returns an empty path, which leaves the loaded file and the panel
  // as they were.
  const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("ROM (*.ROM);;BIN (*.BIN)"));
  if (path.isEmpty()) return;
  OpenUpdateFile(path);
}

bool TFRMUPDATE::OpenUpdateFile(const QString& path) {
  // Stays TooShort when the read fails; the message then gives the read's reason instead.
  TFirmwareFileError error = TFirmwareFileError::TooShort;
  // Never more than one byte past a record: that is enough to refuse a larger file. A pipe,
  // a device or a folder chosen in the file dialog is refused unopened, never waited on.
  std::string reason;
  // With a record of N bytes, at most N+1 are read. A file of N+5 bytes reads N+1 and is refused
  // as TooLarge; a file of exactly N bytes goes to LoadFirmwareImage.
  auto read = platform::ReadFilePrefix(QFile::encodeName(path).toStdString(), sizeof(TFIRMWARE_BIN_INFO) + 1, &reason);
  std::vector<std::uint8_t> bytes = read ? std::move(*read) : std::vector<std::uint8_t>{};
  if (read) {
    error = bytes.size() > sizeof(TFIRMWARE_BIN_INFO) ? TFirmwareFileError::TooLarge
                                                      : LoadFirmwareImage(bytes, *FReadyBINInfo);
  }
  if (error != TFirmwareFileError::None) {
    std::fprintf(stderr, "firmware: %s: %s\n", qPrintable(path),
                 read ? FirmwareFileErrorText(error).c_str() : ("the file cannot be read: " + reason).c_str());
    // On any error the panel is hidden and START UPDATE disabled, so a file loaded earlier is no
    // longer offered.
    LayoutFOUNDNEWVERSION->setVisible(false);
    BSBTNSTARTUPDATE->setEnabled(false);
    FReadyForUpdate = false;
    ShowUpdateMessage(QStringLiteral("FILE ERROR!"));
    return false;
  }
  FReadyBINBytesStream = std::move(bytes);
  // A file whose flag differs still shows its model and version and enables START UPDATE.
  // DoStartUpdate then returns without starting.
  FReadyForUpdate = FReadyBINInfo->FFLAG == kFirmwareFlag;
  // 21 and 11 are the unit counts read from the model and version fields.
  LabelMODEL->setText(FieldText(FReadyBINInfo->FMODEL, 21));
  LabelVERSION->setText(FieldText(FReadyBINInfo->FVERSION, 11));
  BSBTNSTARTUPDATE->setEnabled(true);
  LayoutFOUNDNEWVERSION->setVisible(true);
  return true;
}

void TFRMUPDATE::DoStartUpdate() {
  // FUpdating blocks a second start while Run pumps events.
  if (FUpdating || !FReadyForUpdate) return;
  // Clears the statuses of any earlier run before the updater writes new ones.
  for (TSkinLabel* label : {labelSTATUS1, labelSTATUS2, labelSTATUS3}) label->setText(Translate(QStringLiteral("N/A")));
  EnableUpdateControls(false);
  FUpdating = true;
  // An exception thrown out of Run leaves this value, so it is reported as a check error.
  TFirmwareOutcome outcome = TFirmwareOutcome::CheckError;
  try {
    outcome = FUpdater->Run(*FReadyBINInfo);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "firmware: the update stopped: %s\n", error.what());
  }
  // Cleared before the messages, so the window can be closed once the result is known.
  FUpdating = false;
  switch (outcome) {
    case TFirmwareOutcome::Completed:
      // The buttons come back before the message, so they are usable while it shows.
      EnableUpdateControls(true);
      ShowUpdateMessage(Translate(QStringLiteral("UPDATE COMPLETED!")), Translate(QStringLiteral("OK!")));
      break;
    // A failed update keeps the buttons off until its message is answered, so that nothing
    // is started again before the user has read what went wrong.
    case TFirmwareOutcome::CheckError:
      ShowUpdateMessage(Translate(QStringLiteral("check error,please update again!")));
      EnableUpdateControls(true);
      break;
    case TFirmwareOutcome::NotFound:
    case TFirmwareOutcome::BootFailed:
      // Unlike a check error, these mark all three steps "Failed!" over whatever the updater had
      // written.
      SetAllUpdateStatus(false);
      ShowUpdateMessage(Translate(QStringLiteral("Update Failed!")));
      EnableUpdateControls(true);
      break;
  }
}

int ShowFirmwareUpdate() {
  // Modal; the destructor stops the readers when the dialog leaves this scope.
  TFRMUPDATE dialog(ImageDataBase());
  return dialog.ShowModal();
}

}  // namespace quorv
