/*
 * Shows the macros of the current macro class of a TuiMacroSetClass in one list and the actions of
 * the selected macro in a second list, with loop and delay options beside them and edit tools
 * below. The constructor builds every skinned control first and connects the handlers afterwards;
 * most clicks run through Guarded handlers that first take over any number still being typed, then
 * change the macro class and write its data back to the set list. FMacroSetClass must be set
 * before RefreshMacroList, as ShowMacroManager does it; until then MacroClass returns null and the
 * handlers that check it do nothing. The database file is written only on OK, and every way of
 * closing passes through done, which commits typed values and stops a recording.
 */
#include "config/macro_manager/macro_manager_form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include "ui/controls/skin_button.h"
#include "ui/controls/text_fit.h"
#include "ui/controls/skin_image.h"
#include "ui/controls/skin_label.h"
#include "ui/controls/skin_list_box.h"
#include "ui/controls/skin_number_box.h"
#include "ui/dialog_opener.h"
#include "config/dialogs/macro_name_dialog.h"
#include "ui/dialogs/message_dialog.h"
#include "ui/event_guard.h"
#include "ui/image_data_base.h"
#include "config/macro_manager/macro_rows.h"
#include "config/macro_manager/recorded_macro.h"
#include "config/menus/ui_menu_ex.h"
#include "ui/skin_style.h"
#include "ui/language/translate.h"
#include "ui/restore_follower.h"
#include "core/key_tables.h"
#include "core/macro_names.h"
#include "core/ui_actions_class.h"
#include "core/ui_macro_class.h"
#include "core/ui_macro_set_class.h"

namespace quorv {
namespace {

// Fixed size of the dialog; the title bar's buttons are placed from its width, so with 757 the
// minimize button sits at x 691 and the close button at x 717.
constexpr QSize kWindowSize(757, 582);

// A framed panel of the window: a dark translucent fill with a thin blue-black edge.
class TMacroPanel : public QWidget {
 public:
  // Panels are created before the controls of their column, so they stack beneath them. Being
  // transparent for the mouse, a panel never takes a click from the dialog behind it.
  TMacroPanel(const QRect& geometry, QWidget* parent) : QWidget(parent) {
    setGeometry(geometry);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor::fromRgba(0xFA013E66u), 2));
    painter.setBrush(QColor::fromRgba(0xC80F0F0Fu));
    // Inset by one pixel on each side so that the 2-pixel pen, which is centred on the outline, is
    // not half clipped at the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
  }
};

// The red dot of "REACHED MAX".
class TRedDot : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(0xFFF81313u));
    // The same one-pixel inset keeps the antialiased rim of the dot inside the widget.
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
};

// Converts the stored UTF-16 name to a QString; used both for the list rows and for the name
// ShowMacroManager hands back.
QString NameOf(const TMACROKEYINFO& macro) { return QString::fromStdU16String(StoredMacroName(macro)); }

}  // namespace

// --- building the window ---

TFrmMacro::TFrmMacro(TImageDataBase& store, QWidget* parent)
    : TSkinDialog(kWindowSize, parent), FMainWindow(DialogOpener(parent)) {
  setObjectName(QStringLiteral("FrmMacro"));
  setWindowTitle(Translate(QStringLiteral("MACRO MANAGER")));
  // BTNMIN minimizes the manager itself, so its state must follow a restore.
  FollowRestores(*this);
  // Every child must exist before ConnectHandlers, which connects to the pointers this fills in.
  FormCreate(store);
  ConnectHandlers();
}

TFrmMacro::~TFrmMacro() {
  // The hook must not deliver into a half-destroyed window.
  uiHook1.OnRecordKeyboardMacroKeyEx = nullptr;
  uiHook1.OnStopRecordKeyboardMacroKey = nullptr;
}

void TFrmMacro::FormCreate(TImageDataBase& store) {
  LoadBackground(store, QStringLiteral("dlg-back.png"));
  // Loaded before BuildMacroListPanel, whose row delegate is given this icon.
  FErrorIcon = MacroErrorIcon();
  // The three framed columns: macro list (x 16), action editor (x 204) and options with tools (x
  // 544). They come first so the controls added after them lie on top.
  new TMacroPanel(QRect(16, 70, 180, 440), this);
  new TMacroPanel(QRect(204, 70, 332, 440), this);
  new TMacroPanel(QRect(544, 70, 197, 440), this);
  BuildTitleBar(store);
  BuildMacroListPanel(store);
  BuildActionPanel(store);
  BuildOptionPanel(store);
  BuildToolPanel(store);
  BuildBottomBar(store);
  BuildMouseEventMenu();
  SetUpTabStops();
}

void TFrmMacro::SetUpTabStops() {
  // Panel by panel as they are read; the title bar's buttons are the window's frame.
  QList<QWidget*> order = {ListBoxMacroList, BSBTNNEWMACRO, BSBTNDELETEMACRO, ListBoxMacroKey, BtnMacroStart,
                           BtnMacroStop,     BtnAutoDelay,  BtnCustomDelay,   NumBoxDelay,     BtnMacroLoop,
                           BoxMacroLoop,     BTNLOOPRUN};
  // Only the seven edit tools are in FToolButtons; bsbtnMouseEvent is not among them and is
  // appended separately after them.
  for (TSkinButton* tool : FToolButtons) order.append(tool);
  order << bsbtnMouseEvent << BTNOK << BTNCANCEL;
  SetTabStops(order);
}

namespace {

// Creates a translated, left-aligned, vertically centred label in Myriad Pro of the given size;
// only the labels of wrapped check options turn word wrap on.
TSkinLabel* AddLabel(QWidget* parent, const QString& text, const QRect& geometry, double size = 12,
                     const QString& style = QStringLiteral("mylabel"), bool wrap = false) {
  auto* label = new TSkinLabel(Translate(text), parent);
  label->setGeometry(geometry);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label->SetStyleLookup(style);
  label->setFont(SkinFont(QStringLiteral("Myriad Pro"), size, true));
  label->setWordWrap(wrap);
  return label;
}

TSkinLabel* AddHeading(QWidget* parent, const QString& text, const QRect& geometry) {
  return AddLabel(parent, text, geometry, 14, QStringLiteral("wlabel"));
}

TSkinButton* AddStateButton(QWidget* parent, const QString& name, const QString& text, const QRect& geometry,
                            const QString& style) {
  // The text is translated once, at creation; the icon-only buttons pass an empty text.
  auto* button = new TSkinButton(Translate(text), parent);
  button->setObjectName(name);
  button->setGeometry(geometry);
  button->SetStyleLookup(style);
  button->setFont(SkinFont(QStringLiteral("Myriad Pro"), 13, true));
  // Keys typed while recording reach this window as well: a focused button would take
  // Space or Enter as a click. Outside a recording Tab reaches it (SetTabStops).
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

// A check button of the options: a small picture button that stays pressed, named by
// the text of the label beside it.
TSkinButton* AddCheckButton(QWidget* parent, TImageDataBase& store, const QString& name, const QString& labelText,
                            const QPoint& at, bool wrap = false) {
  auto* button = AddStateButton(parent, name, QString(), QRect(at, QSize(16, 16)), QStringLiteral("mycheckbtn"));
  button->setAccessibleName(Translate(labelText));
  button->SetStaysPressed(true);
  button->SetReadAsCheckBox(true);
  AssignStateImages(store, *button, QStringLiteral("checkbox-1.png"), QStringLiteral("checkbox-1.png"),
                    QStringLiteral("checkbox-2.png"), QStringLiteral("controls"));
  AddLabel(parent, labelText, QRect(at.x() + 22, at.y() - (wrap ? 7 : 2), 150, wrap ? 30 : 20), 11,
           QStringLiteral("mylabel"), wrap);
  return button;
}

TSkinNumberBox* AddNumberBox(QWidget* parent, const QString& name, int minimum, int maximum, int value,
                             const QRect& geometry) {
  // Starts disabled; the check button beside it enables it (BtnCustomDelayMouseUp for the delay,
  // ApplyLoopTail and ShowMacroActions for the loop count).
  auto* box = new TSkinNumberBox(parent);
  box->setObjectName(name);
  box->SetRange(minimum, maximum);
  box->SetValue(value);
  box->setGeometry(geometry);
  box->SetStyleLookup(QStringLiteral("MYTEXTBOX"));
  box->setFont(SkinFont(QStringLiteral("Myriad Pro"), 12, true));
  box->setAlignment(Qt::AlignCenter);
  box->setEnabled(false);
  // Tab reaches it outside a recording only (SetTabStops).
  box->setFocusPolicy(Qt::ClickFocus);
  return box;
}

}  // namespace

void TFrmMacro::BuildTitleBar(TImageDataBase& store) {
  LabelTitle = new TSkinLabel(Translate(QStringLiteral("MACRO MANAGER")), this);
  LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
  LabelTitle->setGeometry(120, 14, 517, 44);
  LabelTitle->setAlignment(Qt::AlignCenter);
  LabelTitle->SetStyleLookup(QStringLiteral("wlabel"));
  LabelTitle->setFont(SkinFont(QStringLiteral("FUTURA STD MEDIUM"), 24, true, true));

  // Icon-only button; its accessible name is the only text a screen reader gets for it.
  BTNMIN = AddStateButton(this, QStringLiteral("BTNMIN"), QString(), QRect(kWindowSize.width() - 66, 16, 23, 22),
                          QStringLiteral("MYSTATEBTN"));
  BTNMIN->setAccessibleName(Translate(QStringLiteral("MINIMIZE")));
  AssignStateImages(store, *BTNMIN, QStringLiteral("min-1.png"), QStringLiteral("min-3.png"),
                    QStringLiteral("min-2.png"), QStringLiteral("Buttons"));

  // The dialog's own close button serves as BTNCLOSE: modal result 2, no question.
  BTNCLOSE = CloseButton();
  BTNCLOSE->setObjectName(QStringLiteral("BTNCLOSE"));
  BTNCLOSE->setGeometry(kWindowSize.width() - 40, 16, 23, 22);
  BTNCLOSE->setFocusPolicy(Qt::NoFocus);
  AssignStateImages(store, *BTNCLOSE, QStringLiteral("Close-1.png"), QStringLiteral("Close-3.png"),
                    QStringLiteral("Close-2.png"), QStringLiteral("Buttons"));
  BTNCLOSE->show();
}

void TFrmMacro::BuildMacroListPanel(TImageDataBase& store) {
  AddHeading(this, QStringLiteral("MACRO NAME:"), QRect(28, 78, 160, 22));

  // The list's own scroll bars are hidden, so these two images above and below it act as its
  // scroll buttons through IMGMACROLISTSCROLLUPClick and IMGMACROLISTSCROLLDOWNClick.
  IMGMACROLISTSCROLLUP = new TSkinImage(this);
  IMGMACROLISTSCROLLUP->setObjectName(QStringLiteral("IMGMACROLISTSCROLLUP"));
  IMGMACROLISTSCROLLUP->setGeometry(26, 104, 160, 14);
  store.AssignIMAGE(IMGMACROLISTSCROLLUP->Bitmap(), QStringLiteral("scroll-bar-top-button.png"),
                    QStringLiteral("controls"), QString());

  ListBoxMacroList = new TSkinListBox(this);
  ListBoxMacroList->setObjectName(QStringLiteral("ListBoxMacroList"));
  ListBoxMacroList->setAccessibleName(Translate(QStringLiteral("MACRO NAME:")));
  // Fourteen rows tall at kMacroRowHeight each.
  ListBoxMacroList->setGeometry(26, 120, 160, 14 * kMacroRowHeight);
  ListBoxMacroList->SetRowHeight(kMacroRowHeight);
  ListBoxMacroList->SetShowScrollBars(false);
  // Scrolling by pixels lets the scroll images move the list by exactly one row height in pixels.
  ListBoxMacroList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  ListBoxMacroList->SetStyleLookup(QStringLiteral("MYLISTBOX"));
  ListBoxMacroList->setFont(SkinFont(QStringLiteral("MYRIAD PRO"), 14, true));
  ListBoxMacroList->setItemDelegate(new TMacroRowDelegate(ListBoxMacroList->itemDelegate(), FErrorIcon, ListBoxMacroList));
  // Stays disabled until RefreshMacroList finds at least one macro.
  ListBoxMacroList->setEnabled(false);

  IMGMACROLISTSCROLLDOWN = new TSkinImage(this);
  IMGMACROLISTSCROLLDOWN->setObjectName(QStringLiteral("IMGMACROLISTSCROLLDOWN"));
  IMGMACROLISTSCROLLDOWN->setGeometry(26, 444, 160, 14);
  store.AssignIMAGE(IMGMACROLISTSCROLLDOWN->Bitmap(), QStringLiteral("scroll-bar-bottom-button.png"),
                    QStringLiteral("controls"), QString());

  BSBTNNEWMACRO = AddStateButton(this, QStringLiteral("BSBTNNEWMACRO"), QStringLiteral("NEW"), QRect(26, 468, 78, 28),
                                 QStringLiteral("MYSTATEBTN"));
  BSBTNDELETEMACRO = AddStateButton(this, QStringLiteral("BSBTNDELETEMACRO"), QStringLiteral("DELETE"),
                                    QRect(108, 468, 78, 28), QStringLiteral("MYSTATEBTN"));
  ShareTextSize(this, {BSBTNNEWMACRO, BSBTNDELETEMACRO});
  for (TSkinButton* button : {BSBTNNEWMACRO, BSBTNDELETEMACRO}) {
    AssignStateImages(store, *button, QStringLiteral("Button-1.png"), QStringLiteral("Button-2.png"),
                      QStringLiteral("Button-3.png"), QStringLiteral("buttons"));
  }
}

void TFrmMacro::BuildActionPanel(TImageDataBase& store) {
  AddHeading(this, QStringLiteral("MACRO ACTION EDITOR:"), QRect(216, 78, 300, 22));
  // Left edge of the action list; the column headings are offset from it by kButtonColumn and
  // kElapsedColumn, the same constants used for the rows' columns.
  constexpr int kListLeft = 220;
  AddLabel(this, QStringLiteral("STATUS"), QRect(kListLeft + 2, 102, 56, 18), 11);
  AddLabel(this, QStringLiteral("BUTTON"), QRect(kListLeft + kButtonColumn, 102, 110, 18), 11);
  AddLabel(this, QStringLiteral("ELAPSED TIME (MS)"), QRect(kListLeft + kElapsedColumn, 102, 124, 18), 11);

  ListBoxMacroKey = new TSkinListBox(this);
  ListBoxMacroKey->setObjectName(QStringLiteral("ListBoxMacroKey"));
  ListBoxMacroKey->setAccessibleName(Translate(QStringLiteral("MACRO ACTION EDITOR:")));
  // Sixteen rows tall; the width is the row width, since no scroll bar is shown beside it.
  ListBoxMacroKey->setGeometry(kListLeft, 122, kActionRowWidth, 16 * kActionRowHeight);
  ListBoxMacroKey->SetRowHeight(kActionRowHeight);
  ListBoxMacroKey->SetShowScrollBars(false);
  ListBoxMacroKey->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  ListBoxMacroKey->SetStyleLookup(QStringLiteral("MYLISTBOX"));
  // One scroll step moves the list by exactly one action row.
  ListBoxMacroKey->verticalScrollBar()->setSingleStep(kActionRowHeight);
  ListBoxMacroKey->setItemDelegate(new TActionRowDelegate(ListBoxMacroKey->itemDelegate(), store, ListBoxMacroKey));

  // Lies in the list's viewport, so it scrolls with the row it is laid over.
  TextEditDelay = new TDelayEditBox(ListBoxMacroKey->viewport());
  TextEditDelay->setObjectName(QStringLiteral("TextEditDelay"));
  TextEditDelay->setAccessibleName(Translate(QStringLiteral("ELAPSED TIME (MS)")));  // the column it edits
  // Same range and start value as the default delay box of the options.
  TextEditDelay->SetRange(1, 65535);
  TextEditDelay->SetValue(10);
  TextEditDelay->SetStyleLookup(QStringLiteral("MYTEXTBOX"));
  TextEditDelay->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  TextEditDelay->setFont(SkinFont(QStringLiteral("Myriad Pro"), 12, true));
  // Typed digits count when the box takes them over (Enter or leaving the box), so an
  // unfinished number is never stored.
  TextEditDelay->setKeyboardTracking(false);
  // Hidden until a delay row is being edited; CommitTypedValues reads it only while it is shown
  // and FDelayEditRow names a row.
  TextEditDelay->hide();

  // The strip under the action list holding the two totals, the "REACHED MAX" note and the Start
  // and Stop buttons.
  LayoutMMBOTTOM = new QWidget(this);
  LayoutMMBOTTOM->setObjectName(QStringLiteral("LayoutMMBOTTOM"));
  LayoutMMBOTTOM->setGeometry(216, 436, 316, 68);
  AddLabel(LayoutMMBOTTOM, QStringLiteral("TOTAL ELAPSED TIME"), QRect(4, 0, 142, 20), 11);
  LabelAllDelayTime = AddLabel(LayoutMMBOTTOM, QStringLiteral("0"), QRect(146, 0, 40, 20), 12);
  LabelAllDelayTime->setObjectName(QStringLiteral("LabelAllDelayTime"));
  LabelAllDelayTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  LabelAllDelayTime->setStyleSheet(QStringLiteral("color: #ff5a63;"));
  auto* milliseconds = AddLabel(LayoutMMBOTTOM, QStringLiteral("MS"), QRect(190, 0, 54, 20), 11);
  AddLabel(LayoutMMBOTTOM, QStringLiteral("TOTAL ACTIONS"), QRect(4, 22, 130, 20), 11);
  lableTotalActions = AddLabel(LayoutMMBOTTOM, QStringLiteral("0"), QRect(146, 22, 40, 20), 12);
  lableTotalActions->setObjectName(QStringLiteral("lableTotalActions"));
  lableTotalActions->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lableTotalActions->setStyleSheet(QStringLiteral("color: #ff5a63;"));
  auto* entries = AddLabel(LayoutMMBOTTOM, QStringLiteral("ENTRIES"), QRect(190, 22, 56, 20), 11);
  ShareTextSize(this, {milliseconds, entries});  // the units of the two totals

  // Hidden at first and again whenever ShowMacroActions draws a macro.
  LayoutActionsFull = new QWidget(LayoutMMBOTTOM);
  LayoutActionsFull->setObjectName(QStringLiteral("LayoutActionsFull"));
  LayoutActionsFull->setGeometry(4, 44, 140, 20);
  auto* dot = new TRedDot(LayoutActionsFull);
  dot->setGeometry(0, 5, 10, 10);
  auto* full = AddLabel(LayoutActionsFull, QStringLiteral("REACHED MAX"), QRect(16, 0, 120, 20), 11);
  full->setStyleSheet(QStringLiteral("color: #FFF81313;"));
  LayoutActionsFull->hide();

  BtnMacroStart = AddStateButton(LayoutMMBOTTOM, QStringLiteral("BtnMacroStart"), QString(), QRect(248, 34, 32, 32),
                                 QStringLiteral("MYSTATEBTN"));
  BtnMacroStart->setAccessibleName(Translate(QStringLiteral("START")));
  // Start and Stop share one handler, BtnMacroStopClick, which is handed the clicked button; the
  // tags 0 and 1 tell them apart.
  BtnMacroStart->SetTag(0);
  BtnMacroStop = AddStateButton(LayoutMMBOTTOM, QStringLiteral("BtnMacroStop"), QString(), QRect(282, 34, 32, 32),
                                QStringLiteral("MYSTATEBTN"));
  BtnMacroStop->setAccessibleName(Translate(QStringLiteral("STOP")));
  BtnMacroStop->SetTag(1);
  // Only Start can be used at first.
  BtnMacroStop->setEnabled(false);
  for (TSkinButton* button : {BtnMacroStart, BtnMacroStop}) button->SetStaysPressed(true);
  AssignStateImages(store, *BtnMacroStart, QStringLiteral("iconstart-1.png"), QStringLiteral("iconstart-2.png"),
                    QStringLiteral("iconstart-2.png"), QStringLiteral("buttons"));
  AssignStateImages(store, *BtnMacroStop, QStringLiteral("iconstop-1.png"), QStringLiteral("iconstop-2.png"),
                    QStringLiteral("iconstop-2.png"), QStringLiteral("buttons"));
}

void TFrmMacro::BuildOptionPanel(TImageDataBase& store) {
  AddHeading(this, QStringLiteral("OPTION:"), QRect(556, 78, 170, 22));
  BtnAutoDelay = AddCheckButton(this, store, QStringLiteral("BtnAutoDelay"),
                                QStringLiteral("RECORD DELAYS BETWEEN ACTION"), QPoint(558, 110), true);
  // Recording delays is on by default; ShowMacroActions then sets it from the macro's
  // nAutoAddDelay.
  BtnAutoDelay->SetIsPressed(true);
  BtnCustomDelay = AddCheckButton(this, store, QStringLiteral("BtnCustomDelay"), QStringLiteral("INSERT DEFAULT DELAY"),
                                  QPoint(558, 140));
  NumBoxDelay = AddNumberBox(this, QStringLiteral("NumBoxDelay"), 1, 65535, 10, QRect(580, 162, 80, 22));
  NumBoxDelay->setAccessibleName(Translate(QStringLiteral("INSERT DEFAULT DELAY")));
  AddLabel(this, QStringLiteral("MS"), QRect(666, 163, 40, 20), 11);
  BtnMacroLoop = AddCheckButton(this, store, QStringLiteral("BtnMacroLoop"), QStringLiteral("LOOPS TIMES(1-255)"),
                                QPoint(558, 196));
  // The loop count runs from 1 to 255, matching its label.
  BoxMacroLoop = AddNumberBox(this, QStringLiteral("BoxMacroLoop"), 1, 255, 1, QRect(580, 218, 80, 22));
  BoxMacroLoop->setAccessibleName(Translate(QStringLiteral("LOOPS TIMES(1-255)")));
  BTNLOOPRUN = AddCheckButton(this, store, QStringLiteral("BTNLOOPRUN"), QStringLiteral("REPEAT RUN WHEN KEY DOWN"),
                              QPoint(558, 256), true);
}

void TFrmMacro::BuildToolPanel(TImageDataBase& store) {
  AddHeading(this, QStringLiteral("ACTION EDIT TOOL:"), QRect(556, 280, 170, 22));
  // Each entry names the member the new button is stored into, its object name and its
  // untranslated text.
  const struct {
    TSkinButton** button;
    const char* name;
    const char* text;
  } tools[] = {
      {&BSBTNInsertAction, "BSBTNInsertAction", "RECORD AFTER"},
      {&bsbtnDeleteAction, "bsbtnDeleteAction", "DELETE"},
      {&bsbtnMoveUpAction, "bsbtnMoveUpAction", "MOVE UP"},
      {&bsbtnMoveDownAction, "bsbtnMoveDownAction", "MOVE DOWN"},
      {&bsbtnCopyAction, "bsbtnCopyAction", "COPY"},
      {&bsbtnCutAction, "bsbtnCutAction", "CUT"},
      {&BSBTNPasteaction, "BSBTNPasteaction", "PASTE"},
      {&bsbtnMouseEvent, "bsbtnMouseEvent", "MOUSE ACTION..."},
  };
  // Buttons stack 25 pixels apart, 24 high with a one-pixel gap: 304, 329 and so on, the eighth at
  // 479.
  int y = 304;
  for (const auto& tool : tools) {
    *tool.button = AddStateButton(this, QString::fromLatin1(tool.name), QString::fromLatin1(tool.text),
                                  QRect(567, y, 150, 24), QStringLiteral("MYBUTTONACTIONTOOL"));
    (*tool.button)->setFont(SkinFont(QStringLiteral("Myriad Pro"), 12, true));
    AssignStateImages(store, **tool.button, QStringLiteral("ButtonTool-1.png"), QStringLiteral("ButtonTool-2.png"),
                      QStringLiteral("ButtonTool-3.png"), QStringLiteral("buttons"));
    y += 25;
  }
  // These seven go to DoActionEditToolClick; bsbtnMouseEvent has its own handler.
  FToolButtons = {BSBTNInsertAction, bsbtnDeleteAction, bsbtnMoveUpAction, bsbtnMoveDownAction,
                  bsbtnCopyAction,   bsbtnCutAction,    BSBTNPasteaction};
  ShareTextSize(this, {BSBTNInsertAction, bsbtnDeleteAction, bsbtnMoveUpAction, bsbtnMoveDownAction, bsbtnCopyAction,
                       bsbtnCutAction, BSBTNPasteaction, bsbtnMouseEvent});
}

void TFrmMacro::BuildBottomBar(TImageDataBase& store) {
  // The two buttons share a size and a style so that they read as a pair.
  BTNOK = AddSkinButton(QStringLiteral("OK"), 0, QRect(274, 526, 100, 34), store);
  BTNOK->setObjectName(QStringLiteral("BTNOK"));
  BTNCANCEL = AddSkinButton(QStringLiteral("CANCEL"), 0, QRect(382, 526, 100, 34), store);
  BTNCANCEL->setObjectName(QStringLiteral("BTNCANCEL"));
  ShareTextSize(this, {BTNOK, BTNCANCEL});
  // Escape asks as CANCEL does; while recording no key reaches them (SetKeysCaptured).
  SetKeyButtons(BTNOK, BTNCANCEL);
  for (TSkinButton* button : {BTNOK, BTNCANCEL}) {
    button->SetStyleLookup(QStringLiteral("MyMainButton"));
    button->setFocusPolicy(Qt::NoFocus);
  }
}

void TFrmMacro::ConnectHandlers() {
  // Connects a member function through Guarded, first taking over any half-typed number so the
  // handler acts on the value the user sees.
  auto onClick = [this](QAbstractButton* button, auto handler) {
    connect(button, &QAbstractButton::clicked, this, Guarded([this, handler] {
      CommitTypedValues();
      (this->*handler)();
    }));
  };
  onClick(BSBTNNEWMACRO, &TFrmMacro::BSBTNNEWMACROClick);
  onClick(BSBTNDELETEMACRO, &TFrmMacro::BSBTNDELETEMACROClick);
  onClick(BtnAutoDelay, &TFrmMacro::BtnAutoDelayClick);
  onClick(BtnCustomDelay, &TFrmMacro::BtnCustomDelayMouseUp);
  onClick(BtnMacroLoop, &TFrmMacro::BTNMACROLOOPClick);
  onClick(BTNLOOPRUN, &TFrmMacro::BTNLOOPRUNClick);
  onClick(BTNOK, &TFrmMacro::BtnOKClick);
  onClick(BTNCANCEL, &TFrmMacro::BtnCancelClick);
  onClick(BTNCLOSE, &TFrmMacro::BtnCloseClick);
  onClick(BTNMIN, &TFrmMacro::BtnMinClick);
  onClick(bsbtnMouseEvent, &TFrmMacro::bsbtnMouseEventClick);
  // Both are given to BtnMacroStopClick together with the button clicked.
  for (TSkinButton* button : {BtnMacroStart, BtnMacroStop}) {
    connect(button, &QAbstractButton::clicked, this, Guarded([this, button] {
      CommitTypedValues();
      BtnMacroStopClick(button);
    }));
  }
  for (TSkinButton* button : FToolButtons) {
    connect(button, &QAbstractButton::clicked, this, Guarded([this, button] {
      CommitTypedValues();
      DoActionEditToolClick(button);
    }));
  }
  // Each change of the loop count is stored at once; ShowMacroActions and ApplyLoopTail block this
  // signal while they set the value themselves.
  connect(BoxMacroLoop, &QSpinBox::valueChanged, this, Guarded([this] { BoxMacroLoopChange(); }));
  // Not wrapped in Guarded: ListBoxMacroListChange commits typed values itself and catches the
  // errors of showing a macro.
  connect(ListBoxMacroList, &QListWidget::currentRowChanged, this, [this] { ListBoxMacroListChange(); });
  // A click runs even when the row does not change, which currentRowChanged alone would miss, so
  // clicking the selected macro draws it anew from the class.
  connect(ListBoxMacroList, &QListWidget::itemClicked, this, Guarded([this] { ListBoxMacroListClick(); }));
  connect(IMGMACROLISTSCROLLUP, &TSkinImage::clicked, this, Guarded([this] { IMGMACROLISTSCROLLUPClick(); }));
  connect(IMGMACROLISTSCROLLDOWN, &TSkinImage::clicked, this, Guarded([this] { IMGMACROLISTSCROLLDOWNClick(); }));
  connect(ListBoxMacroKey, &QListWidget::currentRowChanged, this, Guarded([this] { ListBoxMacroKeyChange(); }));
  connect(ListBoxMacroKey, &QListWidget::itemDoubleClicked, this, Guarded([this] { ListBoxMacroKeyDblClick(); }));

  // Of the recorded key's details only its state, the total time and its text are passed on,
  // through RunGuarded.
  uiHook1.OnRecordKeyboardMacroKeyEx = [this](std::uint16_t, std::uint16_t, std::uint16_t AState, std::uint16_t,
                                               double, std::uint32_t TotalTime, const std::string& MacroKeyString,
                                               const std::string&, const TMacroKeyList&) {
    RunGuarded([&] { uiHook1RecordKeyboardMacroKeyEx(AState, TotalTime, MacroKeyString); });
  };
  uiHook1.OnStopRecordKeyboardMacroKey = [this](const TMacroKeyList& list) { uiHook1StopRecordKeyboardMacroKey(list); };
}

// --- helpers ---

TuiMacroClass* TFrmMacro::MacroClass() const { return FMacroSetClass ? &FMacroSetClass->CurrentMacroClass() : nullptr; }

// The action editor of the current macro class, or null without a class or editor.
TuiActionsClass* TFrmMacro::Editor() const {
  TuiMacroClass* macros = MacroClass();
  return macros ? macros->CurrentMacroAction() : nullptr;
}

// True only with a macro class, a selected macro index of zero or more and an action editor.
bool TFrmMacro::HasCurrentMacro() const {
  const TuiMacroClass* macros = MacroClass();
  return macros && macros->MacroListIndex() >= 0 && macros->CurrentMacroAction();
}

// Writes the current class's data back into the set list; the file itself is written only by
// SaveMacroSetDB on OK.
void TFrmMacro::SaveBackToSetList() {
  if (FMacroSetClass) FMacroSetClass->SaveBackCurrentMacroClassDataToCurrentMacroList();
}

void TFrmMacro::ShowCurrentMacro() {
  if (TuiMacroClass* macros = MacroClass()) ShowMacroActions(macros->GetCurrentMacroKeyItem());
}

// FRowActions holds, row by row, the index in MacroList of the action that row shows, and
// out-of-range rows give -1. Only some action types get a row, so the two differ: with a delay at
// 0, an unshown type at 1 and a key at 2, rows 0 and 1 map to actions 0 and 2.
std::int32_t TFrmMacro::ActionOfRow(std::int32_t row) const {
  if (row < 0 || row >= static_cast<std::int32_t>(FRowActions.size())) return -1;
  return FRowActions[row];
}

// Linear search; -1 when the action has no row, which SetItemIndex then receives as "no
// selection".
std::int32_t TFrmMacro::RowOfAction(std::int32_t action) const {
  for (std::size_t row = 0; row < FRowActions.size(); ++row) {
    if (FRowActions[row] == action) return static_cast<std::int32_t>(row);
  }
  return -1;
}

// Bounds-checked so callers may pass -1 or a stale row and get null.
QListWidgetItem* TFrmMacro::ActionRow(std::int32_t row) const {
  if (row < 0 || row >= ListBoxMacroKey->count()) return nullptr;
  return ListBoxMacroKey->item(row);
}

QString TFrmMacro::ActionRowBinding(std::int32_t row) const {
  const QListWidgetItem* item = ActionRow(row);
  return item ? item->data(kRowBindingRole).toString() : QString();
}

QString TFrmMacro::ActionRowText(std::int32_t row) const {
  const QListWidgetItem* item = ActionRow(row);
  return item ? item->data(kRowTextRole).toString() : QString();
}

// False for a row out of range or one whose error flag was never set by UpdateErrorIcon.
bool TFrmMacro::MacroRowShowsErrorIcon(std::int32_t row) const {
  const QListWidgetItem* item = row >= 0 && row < ListBoxMacroList->count() ? ListBoxMacroList->item(row) : nullptr;
  return item && item->data(kRowErrorIconRole).toBool();
}

// The delay edit is dropped before the rows it lies over vanish; signals are blocked so that
// clearing does not run ListBoxMacroKeyChange.
void TFrmMacro::ClearActionRows() {
  AbandonDelayEdit();
  const QSignalBlocker quiet(ListBoxMacroKey);
  ListBoxMacroKey->clear();
  FRowActions.clear();
}

// The row is clamped into 0 to count, so any larger number appends. A negative action adds the row
// without an entry in FRowActions.
void TFrmMacro::AddActionRow(std::int32_t row, QListWidgetItem* item, std::int32_t action) {
  row = std::clamp<std::int32_t>(row, 0, ListBoxMacroKey->count());
  const QSignalBlocker quiet(ListBoxMacroKey);
  ListBoxMacroKey->insertItem(row, item);
  if (action >= 0) {
    FRowActions.insert(FRowActions.begin() + std::min<std::size_t>(row, FRowActions.size()), action);
  }
}

// The scroll bar clamps the new value to its range, so scrolling past either end stops there.
void TFrmMacro::ScrollListBy(TSkinListBox* list, int pixels) {
  QScrollBar* bar = list->verticalScrollBar();
  bar->setValue(bar->value() + pixels);
}

// --- the macro list ---

void TFrmMacro::RefreshMacroList() {
  TuiMacroClass* macros = MacroClass();
  {
    // Blocked so that emptying the list does not run ListBoxMacroListChange with no selection.
    const QSignalBlocker quiet(ListBoxMacroList);
    ListBoxMacroList->clear();
  }
  ListBoxMacroList->setEnabled(false);
  // Without macros the action side is emptied, both totals show 0 and DELETE is disabled.
  if (!macros || macros->MacroListCount() == 0) {
    ClearActionRows();
    lableTotalActions->setText(QStringLiteral("0"));
    LabelAllDelayTime->setText(QStringLiteral("0"));
    BSBTNDELETEMACRO->setEnabled(false);
    return;
  }
  ListBoxMacroList->setEnabled(true);
  {
    // Rows are added and the class's index selected without signals, so selecting does not run
    // ListBoxMacroListChange; the actions are drawn explicitly below instead.
    const QSignalBlocker quiet(ListBoxMacroList);
    for (const TMACROKEYINFO& macro : macros->MacroKeyInfoList()) {
      ListBoxMacroList->addItem(NewMacroRow(NameOf(macro), ListBoxMacroList->width()));
    }
    // Focus on the macro list so that Up and Down pick macros.
    ListBoxMacroList->setFocus();
    ListBoxMacroList->SetItemIndex(macros->MacroListIndex());
  }
  // DELETE is enabled only while a row is selected.
  BSBTNDELETEMACRO->setEnabled(ListBoxMacroList->ItemIndex() >= 0);
  if (macros->MacroListIndex() >= 0) ShowMacroActions(macros->GetMacroKeyItem(macros->MacroListIndex()));
  // Run after every row exists, since UpdateErrorIcon ignores indexes outside the list.
  UpdateErrorIcons();
}

void TFrmMacro::ShowMacroActions(const TMACROKEYINFO& macro) {
  // The macro list is not locked while its macro is drawn: the drawing runs to its end
  // before any click or key can reach the list, and a locked list would hand the keyboard
  // on to the action list, so that Up and Down would move the actions instead of choosing
  // the next macro (and a screen reader would announce the action list meanwhile).
  ClearActionRows();
  // "REACHED MAX" of a refused paste stands until the macro is drawn anew.
  LayoutActionsFull->hide();

  // Running while the key is held wins over a loop count: with nLoopRunWhenPressed 0 and
  // nLoopCount 3 the box shows 3 and the loop option is pressed, while a run-when-pressed macro
  // shows 0 and the loop option released.
  BTNLOOPRUN->SetIsPressed(macro.nLoopRunWhenPressed != 0);
  {
    // Blocked so that showing a macro does not store its loop value back through
    // BoxMacroLoopChange.
    const QSignalBlocker quiet(BoxMacroLoop);
    if (macro.nLoopRunWhenPressed != 0) {
      BoxMacroLoop->SetValue(0);
      BtnMacroLoop->SetIsPressed(false);
    } else if (macro.nLoopCount != 0) {
      BoxMacroLoop->SetValue(macro.nLoopCount);
      BtnMacroLoop->SetIsPressed(true);
    } else {
      BoxMacroLoop->SetValue(0);
      BtnMacroLoop->SetIsPressed(false);
    }
  }
  // The loop count can be edited only while the loop option is pressed.
  BoxMacroLoop->setEnabled(BtnMacroLoop->IsPressed());

  // A stored count outside 0 to kMaxMacroActions is clamped, so the loop never reads past
  // MacroList.
  const std::int32_t count = std::clamp<std::int32_t>(macro.MacroListCount, 0, kMaxMacroActions);
  for (std::int32_t i = 0; i < count; ++i) {
    const TMACROKEY& action = macro.MacroList[i];
    QListWidgetItem* row = nullptr;
    if (action.nKeyType == mkDelay) {
      row = NewActionRow(TActionRowTemplate::ListItemDelay, QString::number(MacroDelay(action)));
    } else if (action.nKeyType == mkKeyboard && action.nKeyState <= 1) {
      // Keyboard names are shown as they are; mouse-button names below are translated. Both begin
      // with a space.
      const QString text = QStringLiteral(" ") + QString::fromStdString(KeyCodeToDescription(action.VALUE1, action.VALUE2));
      row = NewActionRow(action.nKeyState == 1 ? TActionRowTemplate::ListItemKeyDown : TActionRowTemplate::ListItemKeyUp,
                         text);
    } else if (action.nKeyType == mkMouseButton && action.nKeyState <= 1) {
      const QString text =
          QStringLiteral(" ") + Translate(QString::fromStdString(KeyCodeToDescription(action.VALUE1, 0)));
      row = NewActionRow(
          action.nKeyState == 1 ? TActionRowTemplate::ListItemMouseDown : TActionRowTemplate::ListItemMouseUp, text);
    }
    // Appended with i, its index in MacroList, so later edits find the action behind the row.
    if (row) AddActionRow(ListBoxMacroKey->count(), row, i);
  }

  BtnAutoDelay->SetIsPressed(macro.nAutoAddDelay == 1);
  const TuiActionsClass* editor = Editor();
  {
    const QSignalBlocker quiet(ListBoxMacroKey);
    // Selects the row of the editor's current action, or none without an editor or when that
    // action has no row; blocked so no change handler runs.
    ListBoxMacroKey->SetItemIndex(editor ? RowOfAction(editor->ActionIndex()) : -1);
  }
  // Reset first so a macro without an editor shows 0.
  LabelAllDelayTime->setText(QStringLiteral("0"));
  if (editor) LabelAllDelayTime->setText(QString::number(editor->TotalDelay()));
  // Counts rows shown, not the macro's stored action count.
  lableTotalActions->setText(QString::number(ListBoxMacroKey->count()));
}

void TFrmMacro::UpdateErrorIcons() {
  for (int i = 0; i < ListBoxMacroList->count(); ++i) UpdateErrorIcon(i);
}

void TFrmMacro::UpdateErrorIcon(std::int32_t index) {
  const TuiMacroClass* macros = MacroClass();
  if (!macros || index < 0 || index >= ListBoxMacroList->count()) return;
  // A row is flagged when its macro has at least one error.
  ListBoxMacroList->item(index)->setData(kRowErrorIconRole, macros->GetMacroKeyItem(index).HaveErrors > 0);
}

void TFrmMacro::ListBoxMacroListChange() {
  // Still on the macro the typed values belong to: the list's index moved, the class's not.
  CommitTypedValues();
  const int index = ListBoxMacroList->ItemIndex();
  // An empty list or no selection only disables DELETE.
  if (index < 0 || ListBoxMacroList->count() == 0) {
    BSBTNDELETEMACRO->setEnabled(false);
    return;
  }
  BSBTNDELETEMACRO->setEnabled(true);
  // A macro that fails here keeps the class's index set above while the action rows stay as they
  // were.
  try {
    TuiMacroClass* macros = MacroClass();
    if (!macros) return;
    macros->SetMacroListIndex(index);
    if (macros->MacroListIndex() >= 0) ShowMacroActions(macros->GetCurrentMacroKeyItem());
  } catch (const std::exception&) {
    // A macro that cannot be shown leaves the view as it was; the user may pick another.
  }
}

// Sets the class's index from the clicked row and redraws its actions, even when the row was
// already selected.
void TFrmMacro::ListBoxMacroListClick() {
  CommitTypedValues();
  const int index = ListBoxMacroList->ItemIndex();
  TuiMacroClass* macros = MacroClass();
  if (index < 0 || !macros) return;
  ClearActionRows();
  macros->SetMacroListIndex(index);
  ShowCurrentMacro();
}

void TFrmMacro::IMGMACROLISTSCROLLUPClick() {
  if (ListBoxMacroList->count() == 0) return;
  // Moves by the height of the first row, one row at a time; an empty list does nothing.
  ScrollListBy(ListBoxMacroList, -ListBoxMacroList->visualItemRect(ListBoxMacroList->item(0)).height());
}

void TFrmMacro::IMGMACROLISTSCROLLDOWNClick() {
  if (ListBoxMacroList->count() == 0) return;
  ScrollListBy(ListBoxMacroList, ListBoxMacroList->visualItemRect(ListBoxMacroList->item(0)).height());
}

// --- NEW and DELETE ---

void TFrmMacro::BSBTNNEWMACROClick() {
  TuiMacroClass* macros = MacroClass();
  if (!macros) return;
  // A full macro list refuses a new macro with a warning, before any name is asked.
  if (macros->IsFull()) {
    ShowMessageDialog(Translate(QStringLiteral("WARNING")), Translate(QStringLiteral("TOO MANY MACROS TO BE CREATE!")));
    return;
  }
  QString name;
  // Anything but OK in the name dialog leaves the list unchanged.
  if (AskMacroName(name) != kModalOk) return;
  AddOrSelectMacro(name);
  SaveBackToSetList();
}

// An empty name or no macro class does nothing. A name that already exists selects its row, if
// that row is shown, instead of creating a second macro of the same name.
void TFrmMacro::AddOrSelectMacro(const QString& name) {
  TuiMacroClass* macros = MacroClass();
  if (name.isEmpty() || !macros) return;
  const std::string utf8 = name.toStdString();
  const std::int32_t existing = macros->IndexOfMacroName(utf8);
  if (existing >= 0 && existing < ListBoxMacroList->count()) {
    ListBoxMacroList->setFocus();
    ListBoxMacroList->SetItemIndex(existing);
    return;
  }
  // The list is redrawn only when the class actually created the macro.
  if (macros->CreateNewMacro(utf8)) RefreshMacroList();
}

void TFrmMacro::BSBTNDELETEMACROClick() {
  TuiMacroClass* macros = MacroClass();
  // Nothing is asked without a selected macro.
  if (!macros || macros->MacroListIndex() == -1) return;
  const int answer = ShowMessageDialog(Translate(QStringLiteral("DELETE THIS MACRO?")),
                                       Translate(QStringLiteral("ARE YOU SURE YOU WANT TO DELETE THIS MACRO?")));
  // Any answer other than cancel goes on to delete.
  if (answer == kModalCancel) return;
  // The selected row names the macro; rows are the macros in list order.
  const int row = ListBoxMacroList->ItemIndex();
  // The question may have been answered, yet without a selected row nothing is deleted.
  if (row < 0) return;
  FMacroSetClass->DeleteMacro(row);
  SaveBackToSetList();
  RefreshMacroList();
}

// --- options ---

template <typename Store>
void TFrmMacro::StoreOption(Store store) {
  TuiMacroClass* macros = MacroClass();
  if (!macros || macros->MacroListIndex() < 0) return;
  const TuiActionsClass* before = macros->CurrentMacroAction();
  const std::int32_t selected = before ? before->ActionIndex() : -1;
  store(*macros, macros->MacroListIndex());
  if (TuiActionsClass* rebuilt = macros->CurrentMacroAction()) rebuilt->SetActionIndex(selected);
  SaveBackToSetList();
}

void TFrmMacro::StoreAutoDelay() {
  const bool pressed = BtnAutoDelay->IsPressed();
  // Stored as 1 or 0 in the macro's auto-delay flag.
  StoreOption([pressed](TuiMacroClass& macros, std::int32_t index) { macros.SetMacroAutoDelay(index, pressed ? 1 : 0); });
}

void TFrmMacro::StoreLoopSettings() {
  const bool runWhenPressed = BTNLOOPRUN->IsPressed();
  // A loop count of 0 is stored while the loop option is released, whatever the box shows.
  const std::int64_t loops = BtnMacroLoop->IsPressed() ? BoxMacroLoop->Value() : 0;
  StoreOption([runWhenPressed, loops](TuiMacroClass& macros, std::int32_t index) {
    macros.SetMacroLoopValue(index, runWhenPressed, loops);
  });
}

void TFrmMacro::BtnAutoDelayClick() {
  // Turning off recorded delays also turns off the default delay and disables its box, since the
  // default delay needs delays recorded.
  if (!BtnAutoDelay->IsPressed()) {
    BtnCustomDelay->SetIsPressed(false);
    NumBoxDelay->setEnabled(false);
  }
  StoreAutoDelay();
}

void TFrmMacro::BtnCustomDelayMouseUp() {
  NumBoxDelay->setEnabled(BtnCustomDelay->IsPressed());
  // The custom delay needs delays recorded at all; the macro's own flag is written when
  // that option itself is stored.
  if (BtnCustomDelay->IsPressed()) BtnAutoDelay->SetIsPressed(true);
}

// Shared tail of both loop options. The box is set to 1 when looping is on and 0 when off, with
// signals blocked, so the setting is stored once here rather than again through
// BoxMacroLoopChange.
void TFrmMacro::ApplyLoopTail() {
  const bool enabled = BtnMacroLoop->IsPressed();
  BoxMacroLoop->setEnabled(enabled);
  {
    const QSignalBlocker quiet(BoxMacroLoop);
    BoxMacroLoop->SetValue(enabled ? 1 : 0);
  }
  StoreLoopSettings();
}

// The two loop options exclude each other: pressing the loop count releases run-while-pressed, and
// the handler below does the reverse.
void TFrmMacro::BTNMACROLOOPClick() {
  if (BtnMacroLoop->IsPressed() && BTNLOOPRUN->IsPressed()) BTNLOOPRUN->SetIsPressed(false);
  ApplyLoopTail();
}

void TFrmMacro::BTNLOOPRUNClick() {
  if (BTNLOOPRUN->IsPressed() && BtnMacroLoop->IsPressed()) BtnMacroLoop->SetIsPressed(false);
  ApplyLoopTail();
}

void TFrmMacro::BoxMacroLoopChange() { StoreLoopSettings(); }

// --- closing ---

void TFrmMacro::CommitTypedValues() {
  // The boxes take what is typed on Return or when they lose the focus, and no button of
  // this window takes the focus: a number still being typed is taken over here, before the
  // click acts on the macro or the file is written. A box whose text still shows its value
  // reports no change and stores nothing.
  NumBoxDelay->interpretText();
  BoxMacroLoop->interpretText();
  // The delay box is read only while a delay edit is open on a row.
  if (FDelayEditRow >= 0 && !TextEditDelay->isHidden()) TextEditDelay->interpretText();
}

void TFrmMacro::BtnOKClick() {
  CommitTypedValues();
  if (FRecording) StopRecording();
  // A database that cannot be written raises its error here: the window stays open
  // instead of answering OK for edits that never reached the file.
  if (FMacroSetClass) FMacroSetClass->SaveMacroSetDB();
  done(kModalOk);
}

void TFrmMacro::BtnCancelClick() {
  // Recording stops before the question, so keys typed to answer it are not recorded into the
  // macro.
  if (FRecording) StopRecording();
  const int answer = ShowMessageDialog(Translate(QStringLiteral("WARNING")),
                                       Translate(QStringLiteral("DO YOU WANT TO LEAVE MACRO MANAGER WITHOUT SAVING?")));
  // Only OK in the question closes the window, with the cancel result.
  if (answer == kModalOk) done(kModalCancel);
}

void TFrmMacro::BtnCloseClick() {
  // BTNCLOSE closes with its modal result 2 by itself; nothing is asked.
}

void TFrmMacro::BtnMinClick() {
  // The manager is transient for the window that opened it, so a window manager takes it
  // down with that window and brings it back when that window is restored.
  if (FMainWindow && FMainWindow != this) FMainWindow->showMinimized();
  // Minimizes the manager after its opener, which is minimized only when it is a different window.
  showMinimized();
}

void TFrmMacro::done(int result) {
  // CANCEL and the close button undo nothing: a value typed before them is kept in the
  // store like every other edit.
  RunGuarded([this] { CommitTypedValues(); });
  // However the window closes, the keyboard must not stay hooked for a closed window.
  if (FRecording) RunGuarded([this] { StopRecording(); });
  TSkinDialog::done(result);
}

// --- the launcher ---

int ShowMacroManager(TuiMacroSetClass& store, QString& name, bool& chosen) {
  // Stays false unless the dialog closes with OK.
  chosen = false;
  // Built on the stack with the shared image database; FMacroSetClass is set before
  // RefreshMacroList, which needs it.
  TFrmMacro form(ImageDataBase());
  form.FMacroSetClass = &store;
  form.RefreshMacroList();
  TuiMacroClass& macros = store.CurrentMacroClass();
  // A given name preselects its macro when the class knows it; an unknown or empty name leaves the
  // class's own selection.
  if (!name.isEmpty()) {
    const std::int32_t index = macros.IndexOfMacroName(name.toStdString());
    if (index >= 0) {
      macros.SetMacroListIndex(index);
      form.ListBoxMacroList->SetItemIndex(index);
      // The actions are drawn explicitly after the list row is set, so the shown macro matches the
      // class's index.
      form.ShowMacroActions(macros.GetCurrentMacroKeyItem());
    }
  }
  const int result = form.ShowModal();
  // On OK the name handed back is that of the macro selected when the dialog closed, which may
  // differ from the name passed in.
  if (result == TSkinDialog::kModalOk) {
    name = NameOf(macros.GetCurrentMacroKeyItem());
    chosen = true;
  }
  // The dialog's modal result: OK, cancel, or 2 from the close button.
  return result;
}

}  // namespace quorv
