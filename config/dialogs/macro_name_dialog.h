#pragma once
// The small window that asks for the name of a new macro. The name may be empty or hold
// any characters; only its length is limited, to the 50 characters of a macro record's
// name field.
#include <QString>

#include "ui/controls/skin_dialog.h"

namespace quorv {

class TImageDataBase;
class TSkinButton;
class TSkinEdit;
class TSkinGlowEffect;
class TSkinImage;
class TSkinLabel;

inline constexpr int kMacroNameMaxLength = 50;

// The first `kMacroNameMaxLength` UTF-16 units of `text`, never ending in half of a
// surrogate pair.
QString LimitMacroName(const QString& text);

class TFrmCreat : public TSkinDialog {
  Q_OBJECT
 public:
  explicit TFrmCreat(TImageDataBase& store, QWidget* parent = nullptr);

  QString FMacroName;  // the accepted name; empty until OK

  TSkinGlowEffect* GlowEffect1 = nullptr;  // the blue halo around the background picture
  TSkinLabel* Label3 = nullptr;
  TSkinLabel* Label4 = nullptr;
  TSkinEdit* TextboxMacroName = nullptr;
  TSkinButton* BTNOK = nullptr;
  TSkinButton* BTNCANCEL = nullptr;

  void BTNOKClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void FormShow() override;

 private:
  // Each time the dialog becomes the active window: to the front, the pointer onto the
  // name box and a left click there, so the user can type at once.
  void FormActivate();
};

// Asks for a name: 1 with the name (at most 50 characters) after OK or Enter, 2 with an
// empty name after CANCEL.
int AskMacroName(QString& name);

}  // namespace quorv
