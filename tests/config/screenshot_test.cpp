// Renders every dialog, and a sheet of the skinned controls on the main window's pictures,
// to PNG files in <build>/screenshots, so a person can look at the skin as the program
// shows it. The checks here only make sure the pictures were taken.
#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

#include "ui/controls/skin_button.h"
#include "ui/controls/skin_check_box.h"
#include "ui/controls/skin_edit.h"
#include "ui/controls/skin_image.h"
#include "ui/controls/skin_label.h"
#include "ui/controls/skin_list_box.h"
#include "ui/controls/skin_progress_bar.h"
#include "ui/controls/skin_radio.h"
#include "ui/controls/skin_track_bar.h"
#include "config/dialogs/macro_name_dialog.h"
#include "ui/dialogs/message_dialog.h"
#include "ui/image_data_base.h"
#include "ui/skin_style.h"
#include "tests/support/modal_answer.h"

namespace quorv {
namespace {

// Builds a path inside a "screenshots" folder beside the program folder; mkpath also succeeds when
// the folder already exists, so every call may make it and whichever test runs first creates it.
QString ShotPath(const QString& name) {
  const QString folder = QStringLiteral(QUORV_PROGRAM_DIR) + QStringLiteral("/../screenshots");
  QDir().mkpath(folder);
  return QDir(folder).absoluteFilePath(name);
}

TEST(Screenshots, EveryDialog) {
  // Each Then answers the next modal window in turn, so the four answers must stay in the order of
  // the four calls below; reordering either list would photograph the wrong dialog or press a
  // button it lacks.
  test::ModalAnswers answers;
  answers.Then(test::Screenshot(ShotPath("message-dialog.png"), test::ClickButton("OK")))
      .Then(test::Screenshot(ShotPath("message-dialog-detail.png"), test::ClickButton("OK")))
      .Then(test::Screenshot(ShotPath("confirm-dialog.png"), test::ClickButton("CANCEL")))
      .Then(test::TypeText("Rapid fire", test::Screenshot(ShotPath("macro-name-dialog.png"), test::ClickButton("OK"))));
  ShowMessageDialog("WARNING", "PLEASE CONNECT YOUR MOUSE DEVICE BEFORE APPLY NEW SETTINGS!");
  ShowMessageDialog("Firmware Update", "FILE ERROR!", "update.rom");
  ShowConfirmDialog("WARNING!", "DELETE THE SELECTED MACRO?", "The buttons that run it are set to nothing.");
  QString name;
  AskMacroName(name);
  // Fails if a queued answer was never needed, meaning one of the calls showed no modal window.
  EXPECT_TRUE(answers.AllUsed());
  // A null QImage means the file is missing or could not be decoded, so each name here must match
  // a name given to ShotPath above.
  for (const char* shot : {"message-dialog.png", "message-dialog-detail.png", "confirm-dialog.png", "macro-name-dialog.png"}) {
    EXPECT_FALSE(QImage(ShotPath(shot)).isNull()) << shot;
  }
}

TEST(Screenshots, ControlsOnTheMainWindowPictures) {
  TImageDataBase& store = ImageDataBase();
  QWidget sheet;
  // Named before ApplySkinStyle runs, so the style is applied to a sheet that already bears the
  // main window's name.
  sheet.setObjectName("MainWindow");
  sheet.resize(801, 638);
  ApplySkinStyle(&sheet);
  auto* back = new TSkinImage(&sheet);
  // Created first and spanning the whole sheet: later siblings are stacked above it in Qt, so
  // every control below draws over the background.
  back->setGeometry(sheet.rect());
  store.AssignIMAGE(back->Bitmap(), "cfgMainback.png", "background", "");

  int x = 150;
  // Tabs step 124 pixels (120 wide plus a 4 pixel gap), giving x = 150, 274, 398, 522; only the
  // first, at x 150, is drawn pressed.
  for (const char* tab : {"GENERAL", "DPI", "LIGHT", "INFO"}) {
    auto* button = new TSkinButton(tab, &sheet);
    button->setGeometry(x, 14, 120, 36);
    button->SetStaysPressed(true);
    button->SetIsPressed(x == 150);
    button->setFont(SkinFont("Myriad Pro", 13, true));
    AssignStateImages(store, *button, "tabbutton-1.png", "tabbutton-2.png", "tabbutton-3.png", "buttons");
    x += 124;
  }
  auto* close = new TSkinButton(&sheet);
  close->setGeometry(760, 14, 23, 22);
  AssignStateImages(store, *close, "Close-1.png", "Close-3.png", "Close-2.png", "Buttons");
  auto* minimise = new TSkinButton(&sheet);
  minimise->setGeometry(734, 14, 23, 22);
  AssignStateImages(store, *minimise, "min-1.png", "min-3.png", "min-2.png", "Buttons");

  // The front view with its seven markers, placed as the main window places them.
  auto* layout = new QWidget(&sheet);
  // A container, so the front picture and markers use coordinates relative to it rather than to
  // the sheet.
  layout->setGeometry(20, 80, 440, 250);
  auto* front = new TSkinImage(layout);
  front->setGeometry(0, 0, 440, 250);
  store.AssignIMAGE(front->Bitmap(), "mouse-layout-front.png", "background", "");
  const char* functions[] = {"LEFT CLICK", "RIGHT CLICK", "MIDDLE BUTTON", "FORWARD", "BACKWARD", "DPI UP", "DPI DOWN"};
  // Markers sit 30 pixels apart from y 15; the seventh spans 195 to 218, inside the 250 pixel
  // front view, and only the third ("MIDDLE BUTTON") is drawn pressed.
  for (int i = 0; i < 7; ++i) {
    auto* marker = new TSkinButton(QString("%1   %2").arg(i + 1).arg(functions[i]), layout);
    marker->setGeometry(250, 15 + 30 * i, 173, 23);
    marker->setFont(SkinFont("Myriad Pro Light", 11.5, true));
    marker->SetIsPressed(i == 2);
    AssignStateImages(store, *marker, "ButtonAssign-1.png", "ButtonAssign-2.png", "ButtonAssign-3.png", "Buttons");
  }

  auto* right = new QWidget(&sheet);
  right->setGeometry(490, 80, 290, 330);
  int y = 0;
  for (const char* text : {"POINTER SPEED", "SCROLL SPEED"}) {
    auto* label = new TSkinLabel(text, right);
    label->setGeometry(0, y, 200, 18);
    label->setFont(SkinFont("Myriad Pro", 12, true));
    auto* ruler = new TSkinImage(right);
    // The ruler is made before its track bar at the same top, so the 20 pixel bar is stacked over
    // the 24 pixel ruler.
    ruler->setGeometry(0, y + 20, 220, 24);
    store.AssignIMAGE(ruler->Bitmap(), "Indicator-bar-back.png", "controls", "");
    auto* track = new TSkinTrackBar(Qt::Horizontal, right);
    track->setGeometry(0, y + 20, 220, 20);
    track->SetRange(1, 20);
    track->SetFrequency(1);
    // The loop's y tells the bars apart: 12 for pointer speed at y 0, 5 for scroll speed at y 56;
    // after the loop y is 112.
    track->SetValue(y == 0 ? 12 : 5);
    y += 56;
  }
  int rx = 0;
  for (const char* rate : {"125HZ", "250HZ", "500HZ", "1000HZ"}) {
    auto* radio = new TSkinRadioButton(rate, right);
    radio->setGeometry(rx, y, 70, 20);
    radio->SetGroupName("ReportRate");
    // Radios step 70 pixels, so rx 140 is the third, "500HZ"; the shared group name ties all four
    // together.
    radio->setChecked(rx == 140);
    rx += 70;
  }
  auto* link = new TSkinCheckBox("LINK X AND Y", right);
  link->setGeometry(0, y + 30, 160, 20);
  link->setChecked(true);
  auto* list = new TSkinListBox(right);
  // With y at 112 the check box is at 142, the list spans 172 to 252 and the edit 262 to 287, all
  // within the 330 pixel column.
  list->setGeometry(0, y + 60, 220, 80);
  list->addItems({"Macro1", "Macro2", "Rapid fire"});
  list->SetItemIndex(1);
  auto* edit = new TSkinEdit(right);
  edit->setGeometry(0, y + 150, 184, 25);
  edit->setText("Macro3");
  auto* progress = new TSkinProgressBar(&sheet);
  progress->setGeometry(40, 540, 720, 8);
  progress->setValue(60);

  x = 40;
  // Six buttons at x = 40, 146, ... 570; the last ends at 670, inside the 801 pixel sheet, and
  // only RESTORE is disabled.
  for (const char* bottom : {"APPLY", "CANCEL", "OK", "RESTORE", "LOAD FILE", "SAVE AS"}) {
    auto* button = new TSkinButton(bottom, &sheet);
    button->setGeometry(x, 575, 100, 34);
    button->setFont(SkinFont("Myriad Pro", 14, true));
    button->setEnabled(QString(bottom) != "RESTORE");
    AssignStateImages(store, *button, "ok-1.png", "ok-2.png", "ok-3.png", "Buttons");
    x += 106;
  }
  x = 40;
  // Profiles step 116 pixels from x 40; the third is drawn pressed.
  for (int i = 1; i <= 5; ++i) {
    auto* profile = new TSkinButton(QString("Profile %1").arg(i), &sheet);
    profile->setGeometry(x, 370, 110, 30);
    profile->SetStaysPressed(true);
    profile->SetIsPressed(i == 3);
    profile->setFont(SkinFont("Myriad Pro", 12, true));
    AssignStateImages(store, *profile, "ProfileButton-1.png", "ProfileButton-2.png", "ProfileButton-3.png", "Buttons");
    x += 116;
  }
  // And the same controls with no pictures at all.
  auto* plain = new TSkinButton("NO PICTURE", &sheet);
  plain->setGeometry(40, 440, 120, 34);
  auto* plainDown = new TSkinButton("PRESSED", &sheet);
  plainDown->setGeometry(170, 440, 120, 34);
  plainDown->SetStaysPressed(true);
  plainDown->SetIsPressed(true);

  // grab renders the sheet off screen without showing it; save returns false if the PNG cannot be
  // written.
  EXPECT_TRUE(sheet.grab().save(ShotPath("controls.png")));
}

}  // namespace
}  // namespace quorv
