// The controls of the main window: title bar, tabs, bottom row and the four pages. Only
// the markers' positions and sizes are fixed by the window's design; the rest is laid out
// here on the skin's background (801 x 638, title band to y 58, bottom band from y 565).
#include <QApplication>
#include <QFrame>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

#include "ui/controls/skin_badge.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/text_fit.h"
#include "ui/controls/skin_check_box.h"
#include "ui/controls/skin_color_quad.h"
#include "ui/controls/skin_image.h"
#include "ui/controls/skin_label.h"
#include "ui/controls/skin_list_box.h"
#include "ui/controls/skin_number_box.h"
#include "ui/controls/skin_popup_box.h"
#include "ui/controls/skin_progress_bar.h"
#include "ui/controls/skin_radio.h"
#include "ui/controls/skin_rotating_image.h"
#include "ui/controls/skin_swatch.h"
#include "ui/controls/skin_tab_control.h"
#include "ui/controls/skin_track_bar.h"
#include "config/dialogs/firmware_update_dialog.h"
#include "ui/event_guard.h"
#include "config/main_window/main_form.h"
#include "ui/skin_style.h"
#include "core/ui_hid_data.h"
#include "core/ui_hid_event.h"
#include "core/ui_std_command.h"

namespace quorv {
namespace {

// The face for labels, buttons, radios, check boxes and the language box; the markers alone use
// kMarkerFont. TextFaces hands both to the font lookup.
const QString kFont = QStringLiteral("Myriad Pro");
const QString kMarkerFont = QStringLiteral("Myriad Pro Light");

// The object name starts as the text, so a label can be found by its caption. Callers that need a
// fixed name, such as LabelTitle or TextCPI1X, overwrite it right after. Defaults: 12 points, not
// bold, left and vertically centred.
TSkinLabel* NewLabel(QWidget* parent, const QString& text, const QRect& geometry, double size = 12,
                     bool bold = false, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* label = new TSkinLabel(text, parent);
  label->setObjectName(text);
  label->SetStyleLookup(QStringLiteral("mylabel"));
  label->setFont(SkinFont(kFont, size, bold));
  label->setAlignment(align);
  label->setGeometry(geometry);
  return label;
}

// A caption of a group of controls: bold, light, with a short red rule under it.
TSkinLabel* NewCaption(QWidget* parent, const QString& text, const QPoint& at, int width = 200) {
  // The label is 18 high and the rule sits one pixel below it, at y + 19, 24 wide and 2 high. For
  // example, the PROFILE caption at (6, 8) gets its rule at (6, 27) to (30, 29). Only the label is
  // returned; the rule is owned by the parent and never touched again.
  auto* label = NewLabel(parent, text, QRect(at, QSize(width, 18)), 12.5, true);
  label->SetStyleLookup(QStringLiteral("wlabel"));
  auto* rule = new QFrame(parent);
  rule->setGeometry(at.x(), at.y() + 19, 24, 2);
  rule->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(skin::kAccent.name()));
  return label;
}

// Every button gets a bold face and a pointing-hand cursor. The object name is separate from the
// text because several buttons show a translated word or no text at all.
TSkinButton* NewButton(QWidget* parent, const QString& objectName, const QString& text, const QRect& geometry,
                       const QString& style, double fontSize = 13) {
  auto* button = new TSkinButton(text, parent);
  button->setObjectName(objectName);
  button->SetStyleLookup(style);
  button->setFont(SkinFont(kFont, fontSize, true));
  button->setGeometry(geometry);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// The range is set before the frequency, so the tick spacing applies to the final range.
TSkinTrackBar* NewTrackBar(QWidget* parent, const QString& objectName, Qt::Orientation orientation,
                           const QRect& geometry, int minimum, int maximum, int frequency) {
  auto* track = new TSkinTrackBar(orientation, parent);
  track->setObjectName(objectName);
  track->SetRange(minimum, maximum);
  track->SetFrequency(frequency);
  track->setGeometry(geometry);
  return track;
}

// Radios of one group name behave as one choice, and the tag says which choice it is.
// Radio125Change, for example, reads Tag 0..3 as an index into its rate table {125, 250, 500,
// 1000}.
TSkinRadioButton* NewRadio(QWidget* parent, const QString& objectName, const QString& text, const QString& group,
                           int tag, const QRect& geometry, const QString& style) {
  auto* radio = new TSkinRadioButton(text, parent);
  radio->setObjectName(objectName);
  radio->SetGroupName(group);
  radio->SetTag(tag);
  radio->SetStyleLookup(style);
  radio->setFont(SkinFont(kFont, 12));
  radio->setGeometry(geometry);
  radio->setCursor(Qt::PointingHandCursor);
  return radio;
}

// Stretch is the default mode; the test image and the light page's mouse picture ask for Fit
// instead.
TSkinImage* NewImage(QWidget* parent, const QString& objectName, const QRect& geometry,
                     TSkinImage::TWrapMode mode = TSkinImage::TWrapMode::Stretch) {
  auto* image = new TSkinImage(parent);
  image->setObjectName(objectName);
  image->SetWrapMode(mode);
  image->setGeometry(geometry);
  return image;
}

// Geometry of the pages inside the window.
constexpr QRect kPageArea{20, 108, 761, 452};

}  // namespace

// The three faces are the two skin faces plus the application's default.
QList<QFont> TQUORVCFGMAIN::TextFaces() {
  // The size and weight do not matter to the lookup; the hidden number box shows the
  // application's face.
  return {SkinFont(kFont, 12), SkinFont(kMarkerFont, 12), QApplication::font()};
}

// Qt stacks a later-made sibling over an earlier one. The background image is made first so
// everything else is drawn on it. It takes rect() as it is now, so the window must already have
// its size.
void TQUORVCFGMAIN::BuildControls() {
  ImageMain = NewImage(this, QStringLiteral("ImageMain"), rect());

  TabControlMain = new TSkinTabControl(this);
  TabControlMain->setObjectName(QStringLiteral("TabControlMain"));
  // kPageArea's right edge is 781 and its bottom is 560, which keeps the pages clear of the bottom
  // row.
  TabControlMain->setGeometry(kPageArea);
  const QStringList tabTexts{QStringLiteral("GENERAL"), QStringLiteral("DPI"), QStringLiteral("LIGHT"),
                             QStringLiteral("INFO")};
  const QStringList tabNames{QStringLiteral("BtnMainConfig"), QStringLiteral("BtnCPI"), QStringLiteral("BtnColor"),
                             QStringLiteral("BSBTNINFO")};
  std::array<TSkinButton*, 4> tabs{};
  // The tabs sit at x = 24 + 124 * i: 24, 148, 272 and 396. Each is 120 wide with a 4-pixel gap.
  // They are children of the window, not of the tab control, and AddPage ties each one to the page
  // made in the same pass.
  for (int i = 0; i < 4; ++i) {
    tabs[i] = NewButton(this, tabNames[i], tabTexts[i], QRect(24 + 124 * i, 66, 120, 36),
                        QStringLiteral("mymainbutton"), 14);
    tabs[i]->SetStaysPressed(true);
    // Pages are named TabItem1..TabItem4 in the order they are added. That order is what
    // widget(0..3) returns below.
    auto* page = new QWidget(TabControlMain);
    page->setObjectName(QStringLiteral("TabItem") + QString::number(i + 1));
    TabControlMain->AddPage(page, tabs[i]);
  }
  BtnMainConfig = tabs[0];
  BtnCPI = tabs[1];
  BtnColor = tabs[2];
  BSBTNINFO = tabs[3];
  ShareTextSize(this, {tabs[0], tabs[1], tabs[2], tabs[3]});

  // Each builder takes its page by index, which depends on the AddPage order above: 0 GENERAL, 1
  // DPI, 2 LIGHT, 3 INFO.
  BuildGeneralPage(TabControlMain->widget(0));
  BuildDpiPage(TabControlMain->widget(1));
  BuildLightPage(TabControlMain->widget(2));
  BuildInfoPage(TabControlMain->widget(3));
  // The bottom row also makes the five profile buttons. They must exist before
  // ConnectEditingHandlers walks BtnProfile.
  BuildBottomRow();
  // The keyboard goes through the controls in the order they are made: the title bar's
  // (MINIMIZE, CLOSE) come last, after the pages' own controls.
  BuildTitleBar();
  // The device components and timers come last and are only made here. The timers are not started.
  BuildComponents();
}

void TQUORVCFGMAIN::BuildTitleBar() {
  // NewLabel names the label after its text; the next line replaces that with a fixed name.
  LabelTitle = NewLabel(this, QStringLiteral("GAMING MOUSE CONFIG"), QRect(128, 20, 300, 22), 12);
  LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
  // Only this label's palette changes, so the title is drawn in the dim text colour while other
  // labels keep theirs.
  QPalette dim = LabelTitle->palette();
  dim.setColor(QPalette::WindowText, skin::kTextDim);
  LabelTitle->setPalette(dim);

  // The title-bar buttons run right to left from the window's edge: CLOSE at 762, MINIMIZE at 737,
  // HELP at 713 and the firmware button at 688. CLOSE and MINIMIZE show no text, so the accessible
  // name and tooltip are the only words they carry.
  BtnClose = NewButton(this, QStringLiteral("BtnClose"), QString(), QRect(762, 14, 23, 22), QStringLiteral("mystatebtn"));
  BtnClose->setAccessibleName(QStringLiteral("CLOSE"));
  BtnClose->setToolTip(QStringLiteral("CLOSE"));
  BTNMIN = NewButton(this, QStringLiteral("BTNMIN"), QString(), QRect(737, 14, 23, 22), QStringLiteral("mystatebtn"));
  BTNMIN->setAccessibleName(QStringLiteral("MINIMIZE"));
  BTNMIN->setToolTip(QStringLiteral("MINIMIZE"));
  BtnHelp = NewButton(this, QStringLiteral("BtnHelp"), QStringLiteral("?"), QRect(713, 14, 18, 22),
                      QStringLiteral("mystatebtn"), 13);
  BtnHelp->setAccessibleName(QStringLiteral("HELP"));
  BtnHelp->setToolTip(QStringLiteral("HELP"));
  // This button is made hidden and has no tooltip of its own. Its click is still connected to
  // BSBTNFWUPDATEClick in ConnectEditingHandlers.
  BSBTNFWUPDATE = NewButton(this, QStringLiteral("BSBTNFWUPDATE"), QString(), QRect(688, 14, 23, 22),
                            QStringLiteral("mystatebtn"));
  BSBTNFWUPDATE->setAccessibleName(QStringLiteral("Firmware Update"));  // what it opens
  BSBTNFWUPDATE->setVisible(false);

  // The language box sits just left of the firmware button (584 + 100 = 684) and starts hidden.
  PopBoxLanguage = new TSkinPopupBox(this);
  PopBoxLanguage->setObjectName(QStringLiteral("PopBoxLanguage"));
  PopBoxLanguage->SetStyleLookup(QStringLiteral("languagestyle"));
  PopBoxLanguage->setFont(SkinFont(kFont, 12));
  PopBoxLanguage->setGeometry(584, 15, 100, 20);
  PopBoxLanguage->setVisible(false);
}

void TQUORVCFGMAIN::BuildBottomRow() {
  const QString style = QStringLiteral("mystatebtn");
  // The first three buttons are 134 wide at a 140 step: 24, 164, 304. APPLY, OK and CANCEL are 106
  // wide at a 112 step: 447, 559, 671. CANCEL therefore ends at 777.
  BtnRestor = NewButton(this, QStringLiteral("BtnRestor"), QStringLiteral("RESTORE"), QRect(24, 586, 134, 34), style);
  BtnLoad = NewButton(this, QStringLiteral("BtnLoad"), QStringLiteral("LOAD FILE"), QRect(164, 586, 134, 34), style);
  BtnSave = NewButton(this, QStringLiteral("BtnSave"), QStringLiteral("SAVE AS"), QRect(304, 586, 134, 34), style);
  // RESET ALL's rectangle overlaps SAVE AS, and it is made hidden.
  BtnRestoreall =
      NewButton(this, QStringLiteral("BtnRestoreall"), QStringLiteral("RESET ALL"), QRect(342, 586, 100, 34), style);
  BtnRestoreall->setVisible(false);
  BtnApply = NewButton(this, QStringLiteral("BtnApply"), QStringLiteral("APPLY"), QRect(447, 586, 106, 34), style);
  // Enabled when a mouse arrives (the arrival component also reports one shortly after start).
  BtnApply->setEnabled(false);
  BtnOK = NewButton(this, QStringLiteral("BtnOK"), QStringLiteral("OK"), QRect(559, 586, 106, 34), style);
  BtnCancel = NewButton(this, QStringLiteral("BtnCancel"), QStringLiteral("CANCEL"), QRect(671, 586, 106, 34), style);
  ShareTextSize(this, {BtnRestor, BtnLoad, BtnSave, BtnRestoreall, BtnApply, BtnOK, BtnCancel});

  // The progress bar is a 6-pixel strip spanning the row's width, 24..777, just above the buttons.
  // It is hidden until something shows it, and its range is 0..100.
  ProgressBarTime = new TSkinProgressBar(this);
  ProgressBarTime->setObjectName(QStringLiteral("ProgressBarTime"));
  ProgressBarTime->setRange(0, 100);
  ProgressBarTime->setGeometry(24, 571, 753, 6);
  ProgressBarTime->setVisible(false);

  // The profile buttons belong to the GENERAL page's left column but live on the window,
  // so that the profile page can show and hide them with the tab.
  for (int i = 0; i < 5; ++i) {
    // Profile buttons are at y = 146 + 40 * i: 146, 186, 226, 266, 306. In page terms, x 26 is 6 +
    // 20 and y 146 is 38 + 108, which puts them under the PROFILE caption at page (6, 8). Their
    // tags 0..4 are the profile indices; BtnRestoreallClick passes BtnProfile[4] for the fifth
    // profile.
    const QString text = QStringLiteral("Profile %1").arg(i + 1);
    BtnProfile[i] = NewButton(this, QStringLiteral("BtnProfile%1").arg(i + 1), text,
                              QRect(26, 146 + 40 * i, 110, 30), QStringLiteral("myprofilebutton"), 12.5);
    BtnProfile[i]->SetStaysPressed(true);
    BtnProfile[i]->SetTag(i);
  }
  ShareTextSize(this, {BtnProfile[0], BtnProfile[1], BtnProfile[2], BtnProfile[3], BtnProfile[4]});
}

// LayoutButtonSetFront and flagsample must already exist, so BuildGeneralPage has to have run
// first. Names are 1-based from the tag: tag 0 gives BtnSet1.
TSkinButton* TQUORVCFGMAIN::NewMarker(int tag, int x, int y, const QString& badge) {
  auto* marker = NewButton(LayoutButtonSetFront, QStringLiteral("BtnSet%1").arg(tag + 1), QStringLiteral("Default"),
                           QRect(x, y, 173, 23), QStringLiteral("MyButtonSetStyle"), 11.5);
  // This replaces NewButton's face with the marker face at the same size and weight.
  marker->setFont(SkinFont(kMarkerFont, 11.5, true));
  marker->SetStaysPressed(false);
  marker->SetIsPressed(false);
  marker->SetTag(tag);
  // The badge is a clone of the hidden flagsample, owned by the marker. Its vertical offset
  // centres it in the 23-pixel height; a 15-high badge, for example, goes to y 4.
  TSkinBadge* copy = flagsample->Clone(marker);
  copy->move(3, (23 - copy->height()) / 2);
  copy->SetText(badge);
  copy->setVisible(true);
  // The caption keeps clear of the badge and of the right edge.
  marker->SetTextMargins(QMargins(copy->x() + copy->width() + 3, 0, 5, 0));
  return marker;
}

// The two mouse pictures and the two marker layers share one 440 x 250 rectangle at (138, 24). The
// layers are made after the pictures, so markers are drawn over both views, and the side layer
// over the front one.
void TQUORVCFGMAIN::BuildGeneralPage(QWidget* page) {
  NewCaption(page, QStringLiteral("PROFILE"), QPoint(6, 8), 110);

  ImageMouseLayoutFront = NewImage(page, QStringLiteral("ImageMouseLayoutFront"), QRect(138, 24, 440, 250));
  ImageMouseLayoutSide = NewImage(page, QStringLiteral("ImageMouseLayoutSide"), QRect(138, 24, 440, 250));
  LayoutButtonSetFront = new QWidget(page);
  LayoutButtonSetFront->setObjectName(QStringLiteral("LayoutButtonSetFront"));
  LayoutButtonSetFront->setGeometry(138, 24, 440, 250);
  LayoutButtonSetSide = new QWidget(page);
  LayoutButtonSetSide->setObjectName(QStringLiteral("LayoutButtonSetSide"));
  LayoutButtonSetSide->setGeometry(138, 24, 440, 250);
  NewCaption(page, QStringLiteral("BUTTON ASSIGNMENT"), QPoint(138, 8), 240);

  // flagsample is a hidden template whose font and look every marker badge copies through Clone.
  flagsample = new TSkinBadge(page);
  flagsample->setObjectName(QStringLiteral("flagsample"));
  flagsample->setFont(SkinFont(kFont, 10.5, true));
  flagsample->setVisible(false);

  // FRONT and SIDE sit at the bottom of the 24..274 picture area and start hidden.
  BTNFrontView = NewButton(page, QStringLiteral("BTNFrontView"), QStringLiteral("FRONT"), QRect(138, 250, 60, 22),
                           QStringLiteral("myprofilebutton"), 11);
  BTNSIDEVIEW = NewButton(page, QStringLiteral("BTNSIDEVIEW"), QStringLiteral("SIDE"), QRect(202, 250, 60, 22),
                          QStringLiteral("myprofilebutton"), 11);
  BTNFrontView->setVisible(false);
  BTNSIDEVIEW->setVisible(false);

  // The scroll and double-click test: the wheel moves the picture in the box, a double
  // click spins it.
  NewCaption(page, QStringLiteral("TEST AREA"), QPoint(600, 8), 150);
  // The list box shows no scroll bars and no selection. It is only a scrolling surface for the
  // test picture.
  ListBoxMouseTest = new TSkinListBox(page);
  ListBoxMouseTest->setObjectName(QStringLiteral("ListBoxMouseTest"));
  ListBoxMouseTest->SetShowScrollBars(false);
  ListBoxMouseTest->setSelectionMode(QAbstractItemView::NoSelection);
  ListBoxMouseTest->setGeometry(600, 36, 150, 210);
  // A test of the mouse's wheel and double click: the keyboard has nothing to do there, so
  // Tab passes it by. Named by the caption above it, so a screen reader says what it is.
  ListBoxMouseTest->setFocusPolicy(Qt::NoFocus);
  ListBoxMouseTest->setAccessibleName(QStringLiteral("TEST AREA"));
  // The 41 empty items give the viewport a scroll range. Each wheel step then changes the vertical
  // scroll bar, and PlaceTestImage moves the picture accordingly.
  for (int i = 0; i < 41; ++i) ListBoxMouseTest->addItem(QString());
  // The picture is a child of the viewport, so it is clipped to the box and placed in viewport
  // coordinates.
  ImageTest = new TSkinRotatingImage(ListBoxMouseTest->viewport());
  ImageTest->setObjectName(QStringLiteral("ImageTest"));
  ImageTest->SetWrapMode(TSkinImage::TWrapMode::Fit);
  ImageTest->setGeometry(15, 0, 120, 120);
  ImageTest->setToolTip(QStringLiteral("DOUBLE CLICK TEST"));
  NewLabel(page, QStringLiteral("SCROLL OR DOUBLE CLICK"), QRect(594, 250, 162, 16), 10.5, false, Qt::AlignCenter);
  // The spin runs from 0 to 360 degrees over 1200 ms. Each value is copied into ImageTest's
  // RotateAngle property by the handler connected in ConnectEditingHandlers.
  FloatAnimationTest = new QVariantAnimation(this);
  FloatAnimationTest->setStartValue(0.0);
  FloatAnimationTest->setEndValue(360.0);
  FloatAnimationTest->setDuration(1200);
  FloatAnimationTest->setEasingCurve(QEasingCurve::InOutBounce);

  // SpinBox1 is hidden, and its valueChanged is still connected to SpinBox1Change.
  SpinBox1 = new TSkinNumberBox(page);
  SpinBox1->setObjectName(QStringLiteral("SpinBox1"));
  SpinBox1->setVisible(false);

  BuildPointerSettings(page);
}

void TQUORVCFGMAIN::BuildPointerSettings(QWidget* page) {
  // A one-pixel rule at page y 290, in the border colour, separates the picture and test area from
  // the pointer rows that start at 306.
  auto* rule = new QFrame(page);
  rule->setGeometry(138, 290, 612, 1);
  rule->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(skin::kBorder.name()));

  // Each row holds the addresses of the members to fill, so one loop can create and store the four
  // bars and their images.
  struct Row {
    TSkinTrackBar** track;
    TSkinImage** image;
    const char* trackName;
    const char* imageName;
    const char* caption;
    int x, y, width, minimum, maximum, frequency;
  };
  const Row rows[] = {
      {&TrackPointSpeed, &ImagePointerSpeed, "TrackPointSpeed", "ImagePointerSpeed", "POINTER SPEED", 138, 306, 220, 1,
       20, 1},
      {&TrackAccele, &ImageAcce, "TrackAccele", "ImageAcce", "ACCELERATION", 138, 376, 220, 0, 3, 1},
      {&TrackScrollSpeed, &Imagescrollspeed, "TrackScrollSpeed", "Imagescrollspeed", "SCROLL SPEED", 380, 306, 220, 1,
       10, 0},
      {&TrackMouseDBClick, &Imagedbclickspeed, "TrackMouseDBClick", "Imagedbclickspeed", "DOUBLE CLICK SPEED", 380,
       376, 150, 200, 900, 1},
  };
  // Each row's caption is at y, and its image and bar share one rectangle at y + 28. The image is
  // made first, so the bar is drawn over it; POINTER SPEED, for example, puts both at 334..358.
  for (const Row& row : rows) {
    NewCaption(page, QString::fromLatin1(row.caption), QPoint(row.x, row.y), 220);
    *row.image = NewImage(page, QString::fromLatin1(row.imageName), QRect(row.x, row.y + 28, row.width, 24));
    *row.track = NewTrackBar(page, QString::fromLatin1(row.trackName), Qt::Horizontal,
                             QRect(row.x, row.y + 28, row.width, 24), row.minimum, row.maximum, row.frequency);
    (*row.track)->SetStyleLookup(QStringLiteral("MyTrackBarSpeed"));
    (*row.track)->setAccessibleName(QString::fromLatin1(row.caption));
  }
  // SLOW and FAST sit under the pointer-speed bar alone: 138..198 and 298..358 match the bar's
  // 220-pixel span starting at 138.
  NewLabel(page, QStringLiteral("SLOW"), QRect(138, 360, 60, 14), 9.5);
  NewLabel(page, QStringLiteral("FAST"), QRect(298, 360, 60, 14), 9.5, false, Qt::AlignRight | Qt::AlignVCenter);

  // Two columns of two radios: 125 and 250 on the first line, 500 and 1000 on the second. Tags
  // 0..3 follow the order of Radio125Change's rate table.
  NewCaption(page, QStringLiteral("POLLING RATE"), QPoint(622, 306), 130);
  const QString group = QStringLiteral("RadioPolling");
  const QString style = QStringLiteral("MyRadioRATENEW");
  Radio125 = NewRadio(page, QStringLiteral("Radio125"), QStringLiteral("125HZ"), group, 0, QRect(622, 334, 64, 22), style);
  Radio250 = NewRadio(page, QStringLiteral("Radio250"), QStringLiteral("250HZ"), group, 1, QRect(690, 334, 64, 22), style);
  Radio500 = NewRadio(page, QStringLiteral("Radio500"), QStringLiteral("500HZ"), group, 2, QRect(622, 362, 64, 22), style);
  Radio1000 =
      NewRadio(page, QStringLiteral("Radio1000"), QStringLiteral("1000HZ"), group, 3, QRect(690, 362, 70, 22), style);
  ShareTextSize(this, {Radio125, Radio250, Radio500, Radio1000});
}

void TQUORVCFGMAIN::BuildDpiPage(QWidget* page) {
  NewCaption(page, QStringLiteral("DPI LEVELS"), QPoint(20, 8), 200);
  // BindCPIControls adds the words on LINK XY where the boxes can be used.
  NewLabel(page, QStringLiteral("CLICK A LEVEL TO TURN IT ON OR OFF."), QRect(20, 30, 720, 16), 10.5)
      ->setObjectName(QStringLiteral("TextCPIHint"));
  // A hidden 10 x 10 holder for the DPIL radios. They form the DPIINDEXSEL group and are never
  // visible themselves.
  LayoutDPIL = new QWidget(page);
  LayoutDPIL->setObjectName(QStringLiteral("LayoutDPIL"));
  LayoutDPIL->setGeometry(0, 0, 10, 10);
  LayoutDPIL->setVisible(false);

  for (int level = 0; level < 5; ++level) {
    const int n = level + 1;
    // Panels start at x = 18 + 146 * level: 18, 164, 310, 456, 602. The last ends at 738 and the
    // bottom at 58 + 384 = 442, both inside the 761 x 452 page.
    const int cx = 18 + level * 146;
    auto* panel = new QFrame(page);
    panel->setObjectName(QStringLiteral("PanelCPI%1").arg(n));
    panel->setGeometry(cx, 58, 136, 384);
    // The selector names the panel, so the border and background do not spread to the buttons and
    // labels inside it.
    panel->setStyleSheet(QStringLiteral("QFrame#PanelCPI%1 { background: rgba(255,255,255,10); border: 1px solid %2; "
                                        "border-radius: 4px; }")
                             .arg(n)
                             .arg(skin::kBorder.name()));
    // Each level's button sits at the top of its panel. Its tag is the 0-based level, and its
    // caption DPI1..DPI5 is 1-based.
    BtnCPILevel[level] = NewButton(panel, QStringLiteral("BtnCPI%1").arg(n), QStringLiteral("DPI%1").arg(n),
                                   QRect(13, 12, 110, 30), QStringLiteral("MYDPIBTNA"), 13);
    BtnCPILevel[level]->SetStaysPressed(true);
    BtnCPILevel[level]->SetPressedMeansOff(true);  // pressed: the level is not in use
    BtnCPILevel[level]->SetTag(level);

    // The axis letters are renamed to TextCPI1X, TextCPI1Y and so on, so every panel has its own
    // names.
    TextCPIX[level] = NewLabel(panel, QStringLiteral("X"), QRect(22, 50, 30, 16), 12, true, Qt::AlignCenter);
    TextCPIX[level]->setObjectName(QStringLiteral("TextCPI%1X").arg(n));
    TextCPIY[level] = NewLabel(panel, QStringLiteral("Y"), QRect(84, 50, 30, 16), 12, true, Qt::AlignCenter);
    TextCPIY[level]->setObjectName(QStringLiteral("TextCPI%1Y").arg(n));

    // Both bars span kCPITrackMinimum..16400 in steps of kCPITrackStep, and are 220 high starting
    // 72 down the panel.
    TrackCPIX[level] = NewTrackBar(panel, QStringLiteral("TrackCPI%1X").arg(n), Qt::Vertical, QRect(25, 72, 24, 220),
                                   kCPITrackMinimum, 16400, kCPITrackStep);
    TrackCPIY[level] = NewTrackBar(panel, QStringLiteral("TrackCPI%1Y").arg(n), Qt::Vertical, QRect(87, 72, 24, 220),
                                   kCPITrackMinimum, 16400, kCPITrackStep);
    for (auto* track : {TrackCPIX[level], TrackCPIY[level]}) {
      track->SetStyleLookup(QStringLiteral("MyTrackBar"));
      // BindingName gives the level as CPI1..CPI5. The Tag property gives the axis, 0 for X and 1
      // for Y.
      track->setProperty("BindingName", QStringLiteral("CPI%1").arg(n));
      track->setProperty("Tag", track == TrackCPIX[level] ? 0 : 1);  // the axis
      // Named by the level and the axis above it ("DPI1 X"), set with the language.
      track->setProperty("quorvNoTranslate", true);
    }
    ImageCPIX[level] = NewImage(panel, QStringLiteral("ImageCPI%1X").arg(n), QRect(25, 298, 24, 18));
    ImageCPIY[level] = NewImage(panel, QStringLiteral("ImageCPI%1Y").arg(n), QRect(87, 298, 24, 18));

    // The number labels start empty and are named TxtCPI1XNum and so on, centred under the axis
    // images at y 320.
    TxtCPIXNum[level] = NewLabel(panel, QString(), QRect(7, 320, 60, 20), 13, true, Qt::AlignCenter);
    TxtCPIXNum[level]->setObjectName(QStringLiteral("TxtCPI%1XNum").arg(n));
    TxtCPIYNum[level] = NewLabel(panel, QString(), QRect(69, 320, 60, 20), 13, true, Qt::AlignCenter);
    TxtCPIYNum[level]->setObjectName(QStringLiteral("TxtCPI%1YNum").arg(n));

    // The tag is the 0-based level, matching the button's tag in the same panel.
    CheckCPI[level] = new TSkinCheckBox(QStringLiteral("LINK XY"), panel);
    CheckCPI[level]->setObjectName(QStringLiteral("CheckCPI%1").arg(n));
    CheckCPI[level]->SetTag(level);
    CheckCPI[level]->SetStyleLookup(QStringLiteral("MyCheckBox"));
    CheckCPI[level]->setFont(SkinFont(kFont, 12));
    CheckCPI[level]->setGeometry(20, 350, 108, 20);

    // Each radio's tag is its level, so the checked one in DPIINDEXSEL names the selected level.
    DPIL[level] = NewRadio(LayoutDPIL, QStringLiteral("DPIL%1").arg(n), QString(), QStringLiteral("DPIINDEXSEL"), level,
                           QRect(0, 0, 10, 10), QStringLiteral("MYDPILevelStyle"));
  }
}

void TQUORVCFGMAIN::BuildLightPage(QWidget* page) {
  NewCaption(page, QStringLiteral("LIGHT"), QPoint(40, 8), 200);
  // This frame is made before the mouse picture and lies inside it, offset (100, 158) from the
  // picture's origin. Being the earlier sibling, it is drawn under the picture.
  RectMouseColorLayoutBackColor = new QFrame(page);
  RectMouseColorLayoutBackColor->setObjectName(QStringLiteral("RectMouseColorLayoutBackColor"));
  RectMouseColorLayoutBackColor->setGeometry(40 + 100, 40 + 158, 55, 50);
  ImageMouseLayoutColor =
      NewImage(page, QStringLiteral("ImageMouseLayoutColor"), QRect(40, 40, 260, 260), TSkinImage::TWrapMode::Fit);

  const QString style = QStringLiteral("MyRadioRATENEW");
  NewCaption(page, QStringLiteral("BRIGHTNESS LEVEL"), QPoint(360, 8), 180);
  const QString light = QStringLiteral("Light");
  // Brightness tags run 0..3 from OFF to HIGH, at y = 40 + 28 * k.
  RadioLevelOff = NewRadio(page, QStringLiteral("RadioLevelOff"), QStringLiteral("OFF"), light, 0, QRect(360, 40, 150, 22), style);
  RadioLevelLow = NewRadio(page, QStringLiteral("RadioLevelLow"), QStringLiteral("LOW"), light, 1, QRect(360, 68, 150, 22), style);
  RadioLevelMid = NewRadio(page, QStringLiteral("RadioLevelMid"), QStringLiteral("MEDIUM"), light, 2, QRect(360, 96, 150, 22), style);
  RadioLevelHigh = NewRadio(page, QStringLiteral("RadioLevelHigh"), QStringLiteral("HIGH"), light, 3, QRect(360, 124, 150, 22), style);
  ShareTextSize(this, {RadioLevelOff, RadioLevelLow, RadioLevelMid, RadioLevelHigh});

  NewCaption(page, QStringLiteral("BREATHING SPEED"), QPoint(550, 8), 200);
  // The speed radios share their own container at (550, 40). FULL BRIGHTNESS has tag 0 but is
  // placed last, at y 84; LOW, MEDIUM and HIGH take tags 1..3 at y 0, 28 and 56.
  LayoutLightSpeed = new QWidget(page);
  LayoutLightSpeed->setObjectName(QStringLiteral("LayoutLightSpeed"));
  LayoutLightSpeed->setGeometry(550, 40, 190, 110);
  const QString speed = QStringLiteral("SPEED");
  RadioSPLow = NewRadio(LayoutLightSpeed, QStringLiteral("RadioSPLow"), QStringLiteral("LOW SPEED"), speed, 1, QRect(0, 0, 190, 22), style);
  RadioSPMid = NewRadio(LayoutLightSpeed, QStringLiteral("RadioSPMid"), QStringLiteral("MEDIUM SPEED"), speed, 2, QRect(0, 28, 190, 22), style);
  RadioSPHigh = NewRadio(LayoutLightSpeed, QStringLiteral("RadioSPHigh"), QStringLiteral("HIGH SPEED"), speed, 3, QRect(0, 56, 190, 22), style);
  RadioSPClose = NewRadio(LayoutLightSpeed, QStringLiteral("RadioSPClose"), QStringLiteral("FULL BRIGHTNESS"), speed, 0, QRect(0, 84, 190, 22), style);
  ShareTextSize(this, {RadioSPLow, RadioSPMid, RadioSPHigh, RadioSPClose});

  NewCaption(page, QStringLiteral("LIGHT COLOR"), QPoint(360, 180), 180);
  // The fill, object-name and colour-name arrays are parallel: index i of each describes the same
  // swatch.
  const std::array<std::uint32_t, 7> fills{0xFFFF0000u, 0xFFFF4200u, 0xFFFFFF00u, 0xFF00FF00u,
                                           0xFF6513FFu, 0xFF00ACFDu, 0xFFAC00CBu};
  const std::array<const char*, 7> names{"Rectangle36", "Rectangle42", "Rectangle41", "Rectangle40",
                                         "Rectangle38", "Rectangle37", "Rectangle39"};
  const std::array<const char*, 7> colourNames{"RED", "ORANGE", "YELLOW", "GREEN", "INDIGO", "SKY BLUE", "PURPLE"};
  for (int i = 0; i < 7; ++i) {
    LightSwatches[i] = new TSkinSwatch(fills[i], page);
    LightSwatches[i]->setObjectName(QString::fromLatin1(names[i]));
    // Swatches are 23 wide at a 26 step from x 360. The seventh ends at 360 + 156 + 23 = 539,
    // short of the custom-colour column at 550.
    LightSwatches[i]->setGeometry(360 + 26 * i, 210, 23, 23);
    // Named by its colour, so a screen reader tells the seven apart; the value is its hint.
    LightSwatches[i]->setAccessibleName(QString::fromLatin1(colourNames[i]));
    LightSwatches[i]->setAccessibleDescription(LightSwatches[i]->text());
  }

  NewCaption(page, QStringLiteral("CUSTOM LIGHT COLOR"), QPoint(550, 180), 200);
  ColorQuadSelect = new TSkinColorQuad(page);
  ColorQuadSelect->setObjectName(QStringLiteral("ColorQuadSelect"));
  ColorQuadSelect->setGeometry(550, 210, 150, 125);
  ColorQuadSelect->SetColor(0xFFFFFFFFu);
}

void TQUORVCFGMAIN::BuildInfoPage(QWidget* page) {
  NewCaption(page, QStringLiteral("INFO"), QPoint(40, 8), 200);
  auto* panel = new QFrame(page);
  panel->setObjectName(QStringLiteral("PanelInfo"));
  // The 400 x 220 panel sits at (180, 90) on the page. Every label in it spans the full 400 and is
  // centred.
  panel->setGeometry(180, 90, 400, 220);
  panel->setStyleSheet(QStringLiteral("QFrame#PanelInfo { background: rgba(255,255,255,10); border: 1px solid %1; "
                                      "border-radius: 4px; }")
                           .arg(skin::kBorder.name()));
  LabelProduct = NewLabel(panel, QStringLiteral("GAMING MOUSE"), QRect(0, 30, 400, 34), 24, true, Qt::AlignCenter);
  LabelProduct->setObjectName(QStringLiteral("LabelProduct"));
  LabelProduct->SetStyleLookup(QStringLiteral("wlabel"));
  auto* accent = new QFrame(panel);
  // The accent rule is centred in the panel: (400 - 48) / 2 = 176.
  accent->setGeometry(176, 72, 48, 2);
  accent->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(skin::kAccent.name()));
  NewLabel(panel, QStringLiteral("CONFIGURATION PROGRAM"), QRect(0, 86, 400, 20), 12.5, false, Qt::AlignCenter);
  // QUORV_VERSION_TEXT must expand to a string literal. It is joined to "VERSION " at compile time
  // inside QStringLiteral.
  LabelVersion = NewLabel(panel, QStringLiteral("VERSION " QUORV_VERSION_TEXT),
                          QRect(0, 114, 400, 20), 12.5, false, Qt::AlignCenter);
  LabelVersion->setObjectName(QStringLiteral("LabelVersion"));
  // The link is drawn in the hot accent colour through its own palette, with a pointing-hand
  // cursor. Its click goes to lblwebsiteClick through ConnectLanguageHandlers.
  lblwebsite = NewLabel(panel, QStringLiteral("https://quorv.example"), QRect(0, 160, 400, 22), 13, true, Qt::AlignCenter);
  lblwebsite->setObjectName(QStringLiteral("lblwebsite"));
  lblwebsite->SetStyleLookup(QStringLiteral("weblink"));
  lblwebsite->setCursor(Qt::PointingHandCursor);
  QPalette link = lblwebsite->palette();
  link.setColor(QPalette::WindowText, skin::kAccentHot);
  lblwebsite->setPalette(link);
}

void TQUORVCFGMAIN::BuildComponents() {
  // The HID data object is owned by the window through unique_ptr. The event component, the
  // command component and the timers are owned as Qt children.
  uiHIDData1 = std::make_unique<TuiHIDData>();
  uiHIDEvent1 = new TuiHIDEvent(this);
  // The filter-driver component sits on this window as on the monitor's: it reads its
  // settings and follows device changes, while only the monitor sends anything through it.
  uiSTDCommand1 = new TuiSTDCommand(this);
  TimerProcess = new QTimer(this);
  // Intervals are 100 ms for TimerProcess and 500 ms for Timer2 and TimerSetColor. Nothing here
  // starts them.
  TimerProcess->setInterval(100);
  Timer2 = new QTimer(this);
  Timer2->setInterval(500);
  TimerSetColor = new QTimer(this);
  TimerSetColor->setInterval(500);
}

// This dereferences every control, so it must run after BuildControls. The tabs go through
// ConnectMouseUp, which answers the left button's release and, through an event filter, any other
// button's release.
void TQUORVCFGMAIN::ConnectEditingHandlers() {
  // Handlers of this window.
  for (TSkinButton* tab : {BtnMainConfig, BtnCPI, BtnColor, BSBTNINFO})
    ConnectMouseUp(this, tab, [this, tab] { BtnMainConfigMouseUp(tab); });
  // Each handler is wrapped in Guarded.
  connect(BtnCancel, &QAbstractButton::clicked, this, Guarded([this] { BtnCancelClick(); }));
  connect(BtnClose, &QAbstractButton::clicked, this, Guarded([this] { BtnCloseClick(); }));
  connect(BTNMIN, &QAbstractButton::clicked, this, Guarded([this] { BTNMINClick(); }));
  connect(BSBTNFWUPDATE, &QAbstractButton::clicked, this, Guarded([this] { BSBTNFWUPDATEClick(); }));
  connect(BTNFrontView, &QAbstractButton::clicked, this, Guarded([this] { BTNFrontViewClick(); }));
  connect(BTNSIDEVIEW, &QAbstractButton::clicked, this, Guarded([this] { BTNSIDEVIEWClick(); }));
  ConnectLanguageHandlers();  // language box, help button, web link
  // All five profile buttons call the same handler and pass themselves. BtnProfile1Click can then
  // tell them apart by the button, for example by its tag.
  for (TSkinButton* profile : BtnProfile)
    connect(profile, &QAbstractButton::clicked, this, Guarded([this, profile] { BtnProfile1Click(profile); }));
  connect(ImageTest, &TSkinImage::doubleClicked, this, Guarded([this] { ImageTestDblClick(); }));
  connect(SpinBox1, &QSpinBox::valueChanged, this, Guarded([this] { SpinBox1Change(); }));
  // The animation's value is passed on as is, a QVariant holding the angle.
  connect(FloatAnimationTest, &QVariantAnimation::valueChanged, this,
          Guarded([this](const QVariant& angle) { ImageTest->setProperty("RotateAngle", angle); }));
  connect(ListBoxMouseTest->verticalScrollBar(), &QScrollBar::valueChanged, this,
          Guarded([this](int) { PlaceTestImage(); }));
  // OnDeviceArrival is a plain callback, not a Qt signal, so Guarded cannot wrap a connection
  // here; RunGuarded wraps the call instead. The arrival is what enables APPLY.
  uiHIDEvent1->OnDeviceArrival = [this](TuiHIDEvent&) { RunGuarded([this] { uiHIDEvent1DeviceArrival(); }); };
  // Both the viewport and the picture report to this window's eventFilter. That is how the test
  // area sees the wheel and the double click before the list box acts on them.
  ListBoxMouseTest->viewport()->installEventFilter(this);
  ImageTest->installEventFilter(this);

  // The remaining groups follow the window's own handlers. Each helper connects its page's
  // controls as listed beside it.
  ConnectApplyHandlers();
  // Profiles: BtnRestor, BtnRestoreall clicked -> BtnRestorClick, BtnRestoreallClick;
  // BtnLoad, BtnSave mouse-up -> BtnLoadMouseUp, BtnSaveMouseUp.
  ConnectProfilePageHandlers();
  // CPI: BtnCPILevel clicked -> BtnCPI1MouseUp; CheckCPI toggled -> CheckCPI1Change;
  // TrackCPIX/Y valueChanged -> TrackCPI1XChange; DPIL toggled -> doSetDPIIndexchanged.
  ConnectCPIHandlers();
  // Pointer: Radio125..1000 toggled -> Radio125Change; the four pointer track bars
  // valueChanged -> TrackScrollSpeedChange.
  ConnectPointerHandlers();
  // Lights: RadioLevel* toggled -> RadioLevelCloseChange; RadioSP* toggled ->
  // RadioSPCloseChange; LightSwatches clicked -> Rectangle10Click; ColorQuadSelect
  // ColorChanged -> ColorQuadSelectChange; TimerSetColor -> TimerSetColorTimer.
  ConnectLightHandlers();
  // Button functions: the menus UIMENUEX1 and uiMenuEx2 -> uiMenuEx1ItemsClick,
  // uiMenuEx2ItemsClick; the markers, made at initialisation, are connected there
  // (ConnectMarkerHandlers: clicked/enter/leave -> BtnSet1Click, BtnSet1MouseEnter,
  // BtnSet1MouseLeave).
  CreateFunctionMenus();
  // The other editing handlers of the pages are connected here by their own parts of the
  // program, each wrapped in Guarded(...):
  //   language, help:   PopBoxLanguage currentIndexChanged -> PopBoxLanguageChange;
  //                     BtnHelp clicked -> BSBTNHELPClick; lblwebsite clicked -> lblwebsiteClick
  // The refresh commands set these controls through their ordinary setters, so a handler
  // connected here runs when a refresh changes its control, as the window expects.
}

}  // namespace quorv
