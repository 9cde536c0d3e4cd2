#pragma once
// A main window on a fresh store for the window tests: the data module reads the shipped
// "config.ini", the monitor is never really started, and error reports are recorded
// instead of shown.
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ui/event_guard.h"
#include "ui/image_data_base.h"
#include "ui/language/ui_language.h"
#include "config/main_window/language_choice.h"
#include "config/main_window/main_form.h"
#include "core/tdm.h"

namespace quorv::test {

inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Shows a window of an in-process test and makes it the active one, as a click on it would
// (the offscreen platform has no window manager to do it). Desktop tests have their own, which
// waits for the window manager instead (tests/support/desktop_on_x.h).
inline void ShowActiveOffscreen(QWidget* window) {
  window->show();
  QApplication::setActiveWindow(window);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// What a main window changes for the whole program as it starts and as its language is
// chosen (the skin folder of the image store, the menus' font, the application's palette,
// the translations its language hook gave out), put back as it was when the guard goes, so
// the next test finds the program as it was.
class ProgramWideLooksGuard {
 public:
  ProgramWideLooksGuard()
      : imageFolder_(ImageDataBase().ImageDBPath()), menuFont_(ButtonMenuItemFontFamily()),
        palette_(QApplication::palette()) {}
  ~ProgramWideLooksGuard() {
    TuiLanguage::ForgetHookTextsForTesting();  // none were given out before a window was made
    ImageDataBase().SetImageBasePath(imageFolder_);
    ButtonMenuItemFontFamily() = menuFont_;
    QApplication::setPalette(palette_);
  }
  ProgramWideLooksGuard(const ProgramWideLooksGuard&) = delete;
  ProgramWideLooksGuard& operator=(const ProgramWideLooksGuard&) = delete;

 private:
  QString imageFolder_;
  QString menuFont_;
  QPalette palette_;
};

// The pointer put back where it was when the guard goes: a test that moves it leaves the
// next one a pointer that is not already over the control it will move it to.
class PointerGuard {
 public:
  PointerGuard() : at_(QCursor::pos()) {}
  ~PointerGuard() { QCursor::setPos(at_); }
  PointerGuard(const PointerGuard&) = delete;
  PointerGuard& operator=(const PointerGuard&) = delete;

 private:
  QPoint at_;
};

class MainFormFixture {
 public:
  // `prepare` may change the data module's current profile before the window reads it.
  explicit MainFormFixture(const std::function<void(TDM&)>& prepare = {}) {
    SetErrorReportFunction([this](const QString& text) { Reports.push_back(text.toStdString()); });
    DM = std::make_unique<TDM>(QUORV_PROGRAM_DIR);
    if (prepare) prepare(*DM);
    Window = std::make_unique<TQUORVCFGMAIN>(*DM);
    Window->StartMonitorProgram = [this](std::string_view name) {
      Started.emplace_back(name);
      return true;
    };
  }
  ~MainFormFixture() {
    Window.reset();
    SetErrorReportFunction({});
  }

  ProgramWideLooksGuard Looks;  // first, so it puts things back after the window is gone
  std::unique_ptr<TDM> DM;
  std::unique_ptr<TQUORVCFGMAIN> Window;
  std::vector<std::string> Reports;
  std::vector<std::string> Started;
};

// Answers the next modal dialog with `result` (1 OK, 2 CANCEL) and counts the dialogs seen.
class ModalAnswerer {
 public:
  explicit ModalAnswerer(int result) : result_(result) {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        ++seen_;
        dialog->done(result_);
      }
    });
    timer_.start();
  }
  int Seen() const { return seen_; }

 private:
  int result_;
  int seen_ = 0;
  QTimer timer_;
};

}  // namespace quorv::test
