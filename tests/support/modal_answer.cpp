#include "tests/support/modal_answer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace quorv::test {
namespace {

QString WithoutMnemonics(QString text) { return text.remove(QLatin1Char('&')); }

// The widget that has the dialog's keyboard focus. A dialog that hands the focus to its
// text box only once it is active may not have done so yet when the answer runs (slow
// machines, sanitizer builds): its first text box is then the target a person would type into.
QWidget* Focused(QWidget* dialog) {
  if (QWidget* focus = dialog->focusWidget()) return focus;
  if (auto* box = dialog->findChild<QLineEdit*>()) return box;
  return dialog;
}

void Reject(QWidget* window) {
  if (auto* dialog = qobject_cast<QDialog*>(window)) {
    dialog->reject();
  } else {
    window->close();
  }
}

// The answers alive, innermost last. Only the innermost answers: answers made inside an
// answer (a window that asks a question of its own) must not race the outer ones.
std::vector<ModalAnswers*>& LiveAnswers() {
  static std::vector<ModalAnswers*> live;
  return live;
}

}  // namespace

ModalAnswers::ModalAnswers() {
  // A modal window already open (the window under test) is not one of the windows to
  // answer. A busy machine can run the poll twice in one pass of a dialog's event loop, the
  // second time after the answered dialog closed and that window is active again.
  if (QWidget* open = QApplication::activeModalWidget()) handled_.emplace_back(open);
  LiveAnswers().push_back(this);
  timer_.setInterval(10);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
  timer_.start();
}

ModalAnswers::~ModalAnswers() {
  timer_.stop();
  std::erase(LiveAnswers(), this);
}

ModalAnswers& ModalAnswers::Then(ModalAction action) {
  queue_.push_back(std::move(action));
  return *this;
}

void ModalAnswers::Poll() {
  if (LiveAnswers().empty() || LiveAnswers().back() != this) return;
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !modal->isVisible()) return;
  for (const QPointer<QWidget>& done : handled_) {
    if (done == modal) return;  // already answered, still closing
  }
  handled_.emplace_back(modal);
  seen_.append(modal->windowTitle().isEmpty() ? modal->objectName() : modal->windowTitle());
  if (queue_.empty()) {
    ++unanswered_;
    Reject(modal);
    return;
  }
  ModalAction action = std::move(queue_.front());
  queue_.pop_front();
  ++answered_;
  action(modal);
}

QAbstractButton* FindButton(QWidget* root, const QString& text) {
  const auto buttons = root->findChildren<QAbstractButton*>();
  for (QAbstractButton* button : buttons) {
    if (!button->isVisible()) continue;
    if (WithoutMnemonics(button->text()) == text || button->accessibleName() == text) return button;
  }
  return nullptr;
}

ModalAction ClickButton(const QString& text) {
  return [text](QWidget* dialog) {
    QAbstractButton* button = FindButton(dialog, text);
    if (!button) {
      ADD_FAILURE() << "no button \"" << text.toStdString() << "\" in the modal window";
      Reject(dialog);
      return;
    }
    button->click();
  };
}

ModalAction TypeText(const QString& text, ModalAction then) {
  return [text, then](QWidget* dialog) {
    QWidget* target = Focused(dialog);
    for (const QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(target, &press);
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(target, &release);
    }
    if (then) then(dialog);
  };
}

ModalAction PressKey(int key) {
  return [key](QWidget* dialog) {
    const QString text = key == Qt::Key_Return || key == Qt::Key_Enter ? QStringLiteral("\r") : QString();
    SendKeyClick(Focused(dialog), key, text);
  };
}

ModalAction Screenshot(const QString& path, ModalAction then) {
  return [path, then](QWidget* dialog) {
    EXPECT_TRUE(dialog->grab().save(path)) << path.toStdString();
    if (then) then(dialog);
  };
}

ModalAction Inspect(std::function<void(QWidget*)> inspect, ModalAction then) {
  return [inspect, then](QWidget* dialog) {
    inspect(dialog);
    if (then) then(dialog);
  };
}

ModalAction RecordMessage(TShownMessage& shown, ModalAction then) {
  return Inspect(
      [&shown](QWidget* box) {
        shown.Title = box->windowTitle();
        auto* message = qobject_cast<QMessageBox*>(box);
        ASSERT_TRUE(message) << "not a message box: " << box->metaObject()->className();
        shown.Text = message->text();
        QAbstractButton* ok = message->button(QMessageBox::Ok);
        ASSERT_TRUE(ok) << "the message box has no OK button";
        shown.Button = ok->text();
      },
      std::move(then));
}

}  // namespace quorv::test

namespace quorv::test {
namespace {

void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(pos), widget->mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

}  // namespace

void SendKeyClick(QWidget* widget, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &release);
}

void SendMousePress(QWidget* widget, const QPoint& pos) {
  SendMouse(widget, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
}
void SendMouseMove(QWidget* widget, const QPoint& pos) {
  SendMouse(widget, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
}
void SendMouseRelease(QWidget* widget, const QPoint& pos) {
  SendMouse(widget, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}
void SendMouseClick(QWidget* widget, const QPoint& pos) {
  SendMousePress(widget, pos);
  SendMouseRelease(widget, pos);
}
void SendMouseClickInMiddle(QWidget* widget) { SendMouseClick(widget, widget->rect().center()); }

}  // namespace quorv::test
