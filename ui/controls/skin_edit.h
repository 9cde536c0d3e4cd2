#pragma once
// TSkinEdit: the one-line text box of the skin (names, captured keys). A QLineEdit, so
// editing, selection and the accessibility layer's editable text are Qt's; the look comes
// from the window's palette and the style sheet ("Nametextboxstyle", "COMBOKEY"...).
#include <QLineEdit>

namespace quorv {

class TSkinEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TSkinEdit(QWidget* parent = nullptr);
  void SetStyleLookup(const QString& styleName);
};

}  // namespace quorv
