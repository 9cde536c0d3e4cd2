/*
 * Builds the skinned message window and its confirmation variant from fixed design positions, and
 * gives helpers that fill and show them. Build places title, warning picture, text and OK and
 * CANCEL, choosing geometry by confirmLayout; TFrmDialog2 adds a dimmed second text line. The Show
 * helpers make a dialog on the shared image store, set caption and texts, and run it modally;
 * OpenReportDialog shows a modeless report instead.
 */
#include "ui/dialogs/message_dialog.h"

#include <QPlainTextEdit>

#include "ui/controls/skin_button.h"
#include "ui/controls/text_fit.h"
#include "ui/controls/skin_image.h"
#include "ui/controls/skin_label.h"
#include "ui/image_data_base.h"
#include "ui/skin_style.h"
#include "ui/language/translate.h"

namespace quorv {
namespace {

// Positions are those of the window's design, inside the background picture, which sits
// 5 pixels in from the window's edge.
constexpr int kInset = 5;
// For example At(50, 36, 368, 31) is a rectangle at (55, 41), 368 by 31: only the position shifts.
QRect At(int x, int y, int w, int h) { return QRect(x + kInset, y + kInset, w, h); }

// A left-aligned, vertically centred, word-wrapped label in the skin's label style, with the given
// size handed to SkinFont.
TSkinLabel* MakeTextLabel(QWidget* parent, const QRect& geometry, double size) {
  auto* label = new TSkinLabel(QString(), parent);
  label->setGeometry(geometry);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label->setWordWrap(true);
  label->SetStyleLookup(QStringLiteral("mylabel"));
  label->setFont(SkinFont(QStringLiteral("Myriad Pro"), size));
  return label;
}

}  // namespace

TFrmDialog::TFrmDialog(TImageDataBase& store, QWidget* parent) : TFrmDialog(store, parent, false) {}

TFrmDialog::TFrmDialog(TImageDataBase& store, QWidget* parent, bool confirmLayout)
    : TSkinDialog(QSize(478, 292), parent) {
  Build(store, confirmLayout);
}

void TFrmDialog::Build(TImageDataBase& store, bool confirmLayout) {
  setObjectName(confirmLayout ? QStringLiteral("FrmDialog2") : QStringLiteral("FrmDialog"));
  LabelTitle = AddTitle(QStringLiteral("WARNING!"), At(50, 36, 368, 31));
  LabelTitle->setObjectName(QStringLiteral("LabelTitle"));

  Btnimage = new TSkinImage(this);
  Btnimage->setObjectName(QStringLiteral("Btnimage"));
  // The confirmation layout moves the picture 7 pixels left and 2 up.
  Btnimage->setGeometry(confirmLayout ? At(13, 81, 126, 115) : At(20, 83, 125, 115));
  Btnimage->SetWrapMode(TSkinImage::TWrapMode::Center);

  // The confirmation text is shorter (46 high from y 95), leaving room below for LabelText2 at y
  // 147.
  LabelText = confirmLayout ? MakeTextLabel(this, At(121, 95, 301, 46), 13)
                            : MakeTextLabel(this, At(123, 83, 284, 96), 14);
  LabelText->setObjectName(QStringLiteral("LabelText"));
  // A placeholder that each Show helper overwrites with the caller's text.
  LabelText->setText(Translate(QStringLiteral("PLEASE CONNECT YOUR MOUSE DEVICE BEFORE APPLY NEW SETTINGS!")));

  BTNOK = AddSkinButton(QStringLiteral("OK"), kModalOk, At(130, 210, 94, 34), store);
  BTNOK->setObjectName(QStringLiteral("BTNOK"));
  BTNCANCEL = AddSkinButton(QStringLiteral("CANCEL"), kModalCancel,
                            At(226, 210, confirmLayout ? 110 : 100, 34), store);
  BTNCANCEL->setObjectName(QStringLiteral("BTNCANCEL"));
  ShareTextSize(this, {BTNOK, BTNCANCEL});
  SetKeyButtons(BTNOK, BTNCANCEL);

  LoadBackground(store, QStringLiteral("dlg-back.png"));
  // When the file cannot be loaded, AssignIMAGE returns false without assigning; that is ignored
  // here.
  store.AssignIMAGE(Btnimage->Bitmap(), QStringLiteral("myiconwarning.png"), QStringLiteral("controls"), QString());
}

// Builds the frame in the confirmation layout, then fills the space the shorter main text leaves.
TFrmDialog2::TFrmDialog2(TImageDataBase& store, QWidget* parent) : TFrmDialog(store, parent, true) {
  LabelText2 = MakeTextLabel(this, At(123, 147, 280, 40), 12);
  LabelText2->setObjectName(QStringLiteral("LabelText2"));
  // Empty until the question's explanation is set: no placeholder may show untranslated.
  QPalette dim = LabelText2->palette();
  // Only the window-text colour changes; the label keeps its other palette entries.
  dim.setColor(QPalette::WindowText, skin::kTextDim);
  LabelText2->setPalette(dim);
}

QString MessageDialogText(const QString& text, const QString& detail) {
  // For example "Failed" with detail "disk full" gives "Failed", a line break, four blanks, "disk
  // full".
  if (detail.isEmpty()) return text;
  return text + QStringLiteral("\n    ") + detail;
}

int ShowMessageDialog(const QString& caption, const QString& text, const QString& detail) {
  // On the stack: ShowModal blocks until the window closes and its result is returned.
  TFrmDialog dialog(ImageDataBase());
  dialog.setWindowTitle(caption);
  dialog.LabelTitle->setText(caption);
  dialog.LabelText->setText(MessageDialogText(text, detail));
  return dialog.ShowModal();
}

namespace {

void FillReport(TFrmDialog& dialog, const QString& caption, const QString& text, const QStringList& lines) {
  dialog.setWindowTitle(caption);
  dialog.LabelTitle->setText(caption);
  dialog.LabelText->setText(text);
  dialog.LabelText->setFont(SkinFont(QStringLiteral("Myriad Pro"), 12));
  // Moved up and shrunk so the box below fits between it and the buttons: the box spans y 132 to
  // 204, the buttons start at 210.
  dialog.LabelText->setGeometry(At(123, 70, 330, 60));
  // Parented to the dialog, so it is deleted with it.
  auto* details = new QPlainTextEdit(&dialog);
  details->setObjectName(QStringLiteral("DetailText"));
  details->setGeometry(At(123, 132, 330, 72));
  details->setReadOnly(true);
  details->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Long words such as paths also break, so no line needs horizontal scrolling.
  details->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  details->setFont(SkinFont(QStringLiteral("Myriad Pro"), 10));
  // An empty list leaves the box empty.
  details->setPlainText(lines.join(QLatin1Char('\n')));
}

}  // namespace

int ShowReportDialog(const QString& caption, const QString& text, const QStringList& lines) {
  TFrmDialog dialog(ImageDataBase());
  FillReport(dialog, caption, text, lines);
  return dialog.ShowModal();
}

TFrmDialog* OpenReportDialog(const QString& caption, const QString& text, const QStringList& lines) {
  // On the heap because the call returns before the window closes; callers must not use the
  // pointer after it is closed.
  auto* dialog = new TFrmDialog(ImageDataBase());
  FillReport(*dialog, caption, text, lines);
  dialog->setModal(false);
  dialog->setAttribute(Qt::WA_DeleteOnClose, true);
  dialog->show();
  return dialog;
}

int ShowConfirmDialog(const QString& caption, const QString& question, const QString& explanation) {
  TFrmDialog2 dialog(ImageDataBase());
  dialog.setWindowTitle(caption);
  dialog.LabelTitle->setText(caption);
  dialog.LabelText->setText(question);
  // The explanation goes into the dimmed second line.
  dialog.LabelText2->setText(explanation);
  return dialog.ShowModal();
}

}  // namespace quorv
