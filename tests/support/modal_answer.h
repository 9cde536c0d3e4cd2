#pragma once
// Answers modal windows in GUI tests. A test queues one answer per window it expects, then
// calls the code that opens them; each modal window that opens gets the next answer once it
// is shown (clicking a button, typing, taking a picture of it...). Windows that open when no
// answer is left are closed with reject(), so a test never hangs on an unexpected window;
// they are counted in Unanswered().
//
//   quorv::test::ModalAnswers answers;
//   answers.Then(quorv::test::ClickButton("OK"));
//   EXPECT_EQ(ShowMessageDialog("WARNING", "TEXT"), 1);
//   EXPECT_TRUE(answers.AllUsed());
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <vector>

class QAbstractButton;
class QWidget;

namespace quorv::test {

using ModalAction = std::function<void(QWidget* dialog)>;

class ModalAnswers {
 public:
  ModalAnswers();
  ~ModalAnswers();
  ModalAnswers(const ModalAnswers&) = delete;
  ModalAnswers& operator=(const ModalAnswers&) = delete;

  // Queues the answer for the next modal window; returns *this for chaining.
  ModalAnswers& Then(ModalAction action);

  bool AllUsed() const { return queue_.empty(); }
  int Answered() const { return answered_; }
  int Unanswered() const { return unanswered_; }
  // Window titles (or object names when untitled) of every modal window seen, in order.
  const QStringList& Seen() const { return seen_; }

 private:
  void Poll();

  QTimer timer_;
  std::deque<ModalAction> queue_;
  std::vector<QPointer<QWidget>> handled_;
  QStringList seen_;
  int answered_ = 0;
  int unanswered_ = 0;
};

// The first visible button below `root` whose text (without "&" mnemonics) or accessible
// name is `text`; null when there is none.
QAbstractButton* FindButton(QWidget* root, const QString& text);

// Answers: press the named button (a failed lookup fails the test and rejects the window).
ModalAction ClickButton(const QString& text);
// Types `text` into the focused widget of the window, then runs `then`.
ModalAction TypeText(const QString& text, ModalAction then = {});
// Presses and releases a key on the focused widget of the window.
ModalAction PressKey(int key);
// Saves a picture of the window to `path`, then runs `then`.
ModalAction Screenshot(const QString& path, ModalAction then = {});
// Runs `inspect` on the window, then `then`.
ModalAction Inspect(std::function<void(QWidget*)> inspect, ModalAction then = {});

// What a message box showed: its caption, its text and its OK button's text.
struct TShownMessage {
  QString Title, Text, Button;
};
// Keeps what the window, a message box, shows in `shown` (a window of another kind fails the
// test), then runs `then`.
ModalAction RecordMessage(TShownMessage& shown, ModalAction then = {});

}  // namespace quorv::test

namespace quorv::test {

// Input for widgets of an offscreen test, delivered straight to the widget.
void SendKeyClick(QWidget* widget, int key, const QString& text = QString());
void SendMouseClick(QWidget* widget, const QPoint& pos);
// A left click in the middle of the widget, as the pointer makes it.
void SendMouseClickInMiddle(QWidget* widget);
void SendMousePress(QWidget* widget, const QPoint& pos);
void SendMouseMove(QWidget* widget, const QPoint& pos);
void SendMouseRelease(QWidget* widget, const QPoint& pos);

}  // namespace quorv::test
