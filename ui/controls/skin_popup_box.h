#pragma once
// TSkinPopupBox: the skin's drop-down choice box (the language box of the title bar). A
// QComboBox underneath that never takes the focus and ignores typing, so the keyboard
// cannot change the choice behind the user's back; ItemIndex -1 means no choice.
#include <QComboBox>

namespace quorv {

class TSkinPopupBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TSkinPopupBox(QWidget* parent = nullptr);

  int ItemIndex() const { return currentIndex(); }
  // An index outside the items selects nothing (-1).
  void SetItemIndex(int index);
  void SetStyleLookup(const QString& styleName);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace quorv
