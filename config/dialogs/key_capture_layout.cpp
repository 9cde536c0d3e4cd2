/*
 * Lays out the shared controls of the key-capture dialogs on a given skin dialog and returns them
 * in a TKeyCaptureControls, so each dialog can name and wire its own copies. BuildKeyCaptureLayout
 * puts the title, the prompt, the key box from NewCapturedKeyBox and the OK/CANCEL pair at fixed
 * places. It takes the keyboard focus away from both buttons and from the dialog's close button.
 */
#include "config/dialogs/key_capture_layout.h"

#include "ui/controls/skin_button.h"
#include "ui/controls/text_fit.h"
#include "ui/controls/skin_dialog.h"
#include "ui/controls/skin_edit.h"
#include "ui/controls/skin_label.h"
#include "ui/skin_style.h"
#include "ui/language/translate.h"

namespace quorv {
namespace {
constexpr int kInset = 5;
// Moves the rectangle right and down by kInset and keeps its size: At(130, 210, 94, 34) gives a
// 94x34 rectangle at (135, 215).
QRect At(int x, int y, int w, int h) { return QRect(x + kInset, y + kInset, w, h); }
}  // namespace

TSkinEdit* NewCapturedKeyBox(QWidget* parent, const QRect& geometry) {
  auto* box = new TSkinEdit(parent);
  box->setGeometry(geometry);
  box->setReadOnly(true);
  box->setFocusPolicy(Qt::ClickFocus);
  box->setContextMenuPolicy(Qt::NoContextMenu);
  box->SetStyleLookup(QStringLiteral("COMBOKEY"));
  box->setFont(SkinFont(QStringLiteral("Myriad Pro"), 14, true));
  // The box only shows what was captured; a selection (focus by Tab or a click) would
  // just paint over the key's name.
  QObject::connect(box, &QLineEdit::selectionChanged, box, [box] {
    // Any selection is dropped as soon as it appears, so the whole key name always stays readable.
    if (box->hasSelectedText()) box->deselect();
  });
  return box;
}

TKeyCaptureControls BuildKeyCaptureLayout(TSkinDialog& dialog, TImageDataBase& store, const QString& title,
                                          const QString& prompt) {
  TKeyCaptureControls c;
  c.Title = dialog.AddTitle(title, At(40, 30, 388, 40));
  c.Title->setObjectName(QStringLiteral("Label2"));

  c.Prompt = new TSkinLabel(Translate(prompt), &dialog);
  c.Prompt->setObjectName(QStringLiteral("Label1"));
  c.Prompt->setGeometry(At(44, 80, 380, 48));
  c.Prompt->setAlignment(Qt::AlignCenter);
  c.Prompt->setWordWrap(true);
  c.Prompt->SetStyleLookup(QStringLiteral("MYLABEL"));
  c.Prompt->setFont(SkinFont(QStringLiteral("Myriad Pro"), 13, true));

  c.KeyBox = NewCapturedKeyBox(&dialog, At(83, 146, 301, 27));
  // The box takes the translated title as its accessible name, so assistive tools announce it by
  // the dialog's purpose.
  c.KeyBox->setAccessibleName(Translate(title));

  c.Ok = dialog.AddSkinButton(QStringLiteral("OK"), TSkinDialog::kModalOk, At(130, 210, 94, 34), store);
  c.Cancel = dialog.AddSkinButton(QStringLiteral("CANCEL"), TSkinDialog::kModalCancel, At(226, 210, 100, 34), store);
  c.Ok->setFocusPolicy(Qt::NoFocus);
  c.Cancel->setFocusPolicy(Qt::NoFocus);
  ShareTextSize(&dialog, {c.Ok, c.Cancel});
  // The close button counts too: it must never take the focus and be pressed by a captured Space
  // or Enter.
  dialog.CloseButton()->setFocusPolicy(Qt::NoFocus);
  return c;
}

}  // namespace quorv
