#include "ui/controls/skin_tab_control.h"

#include "ui/controls/skin_button.h"

namespace quorv {

TSkinTabControl::TSkinTabControl(QWidget* parent) : QStackedWidget(parent) {}

int TSkinTabControl::AddPage(QWidget* page, TSkinButton* pageButton) {
  const int index = addWidget(page);
  FPageButtons.append(pageButton);
  if (pageButton) {
    pageButton->SetStaysPressed(true);
    pageButton->SetTag(index);
    pageButton->SetIsPressed(index == currentIndex());
    connect(pageButton, &QAbstractButton::clicked, this, [this, index] { SetTabIndex(index); });
  }
  return index;
}

TSkinButton* TSkinTabControl::PageButton(int index) const {
  return index >= 0 && index < FPageButtons.size() ? FPageButtons[index] : nullptr;
}

void TSkinTabControl::SetTabIndex(int index) {
  if (index < 0 || index >= count()) return;
  const bool changed = index != currentIndex();
  // The page going out of sight takes the keyboard from its control, and the stack would
  // hand it to some control of the next page: it goes to the button of the page shown,
  // from where the next Tab enters that page.
  TSkinButton* button = PageButton(index);
  QWidget* focused = window()->focusWidget();
  if (changed && button && button->isVisible() && focused && currentWidget() && currentWidget()->isAncestorOf(focused))
    button->setFocus(Qt::OtherFocusReason);
  setCurrentIndex(index);
  // The clicked button toggled itself; whatever happened, exactly the page's is pressed.
  for (int i = 0; i < FPageButtons.size(); ++i) {
    if (FPageButtons[i]) FPageButtons[i]->SetIsPressed(i == index);
  }
  if (changed) emit TabIndexChanged(index);
}

}  // namespace quorv
