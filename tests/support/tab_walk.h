#pragma once
// Walks a window's tab chain as a person does: Tab pressed on the active window, the
// focus read after each press. Each control the focus reaches is also drawn with the
// focus and again once the focus has moved on, to tell whether it shows a focus mark.
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

namespace quorv::test {

struct TabStopSeen {
  QString Name;      // the object name of the focused control
  bool MarkShown{};  // whether it looked different while it had the focus
};

// Presses Tab until the control named `first` has the focus, then once around the chain
// back to it; at most `limit` presses in all. Empty when `first` is never reached.
std::vector<TabStopSeen> WalkTabChain(QWidget* window, const QString& first, int limit = 64);
QStringList Names(const std::vector<TabStopSeen>& stops);
// The name of the control that has the focus, or "" for none.
QString FocusedName();

}  // namespace quorv::test
