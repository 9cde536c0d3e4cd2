#pragma once
// TSkinListBox: a list of text rows with one current row (ItemIndex, -1 for none), drawn
// dark with the current row in red. Rows have a fixed height (the windows' row templates
// are 19 or 23 pixels high); scroll bars may be switched off where the window scrolls with
// buttons of its own. A QListWidget underneath; its rows are told to a screen reader by
// skin_list_box_accessible.h.
#include <QListWidget>

namespace quorv {

class TSkinListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit TSkinListBox(QWidget* parent = nullptr);

  int ItemIndex() const { return currentRow(); }
  // An index outside the rows does nothing; -1 clears the current row.
  void SetItemIndex(int index);
  int Count() const { return count(); }

  int RowHeight() const { return FRowHeight; }
  void SetRowHeight(int height);
  void SetShowScrollBars(bool show);
  void SetStyleLookup(const QString& styleName);

 private:
  int FRowHeight = 23;
};

}  // namespace quorv
