#pragma once
// TSkinTabControl: pages shown one at a time, each chosen by a page button of the skin
// (a TSkinButton that stays pressed, placed wherever the window wants it). Selecting a page
// presses its button and releases the others; clicking a page button selects its page.
// The button's Tag is set to its page index, so one handler can serve all of them. A
// control of the page left that had the keyboard hands it to the button of the page shown.
#include <QList>
#include <QStackedWidget>

namespace quorv {

class TSkinButton;

class TSkinTabControl : public QStackedWidget {
  Q_OBJECT
 public:
  explicit TSkinTabControl(QWidget* parent = nullptr);

  // Adds a page; `pageButton` (may be null) becomes its page button. Returns its index.
  int AddPage(QWidget* page, TSkinButton* pageButton);
  TSkinButton* PageButton(int index) const;

  int TabIndex() const { return currentIndex(); }
  // An index outside the pages does nothing.
  void SetTabIndex(int index);

 signals:
  void TabIndexChanged(int index);

 private:
  QList<TSkinButton*> FPageButtons;
};

}  // namespace quorv
