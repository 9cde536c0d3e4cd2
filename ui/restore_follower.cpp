#include "restore_follower.h"

#include <QEvent>
#include <QExposeEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace quorv {
namespace {

class TRestoreFollower : public QObject {
 public:
  explicit TRestoreFollower(QWidget& window) : QObject(&window), FWindow(&window) {
    window.installEventFilter(this);
    Attach();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == FWindow && event->type() == QEvent::Show) Attach();
    if (watched == FHandle && event->type() == QEvent::Expose) Follow(FHandle->isExposed());
    return false;
  }

 private:
  // The native window exists once the window is shown (or its id asked for).
  void Attach() {
    QWindow* handle = FWindow ? FWindow->windowHandle() : nullptr;
    if (!handle || handle == FHandle) return;
    if (FHandle) FHandle->removeEventFilter(this);
    FHandle = handle;
    FHandle->installEventFilter(this);
  }

  void Follow(bool exposed) {
    if (!FWindow || !FWindow->isMinimized()) {
      FTakenOff = false;
      return;
    }
    // A window the manager iconifies is unmapped; only being mapped again after that means
    // it was restored (an expose still queued from before the minimize must not undo it).
    if (!exposed) {
      FTakenOff = true;
      return;
    }
    if (!FTakenOff) return;
    FTakenOff = false;
    FWindow->setWindowState(FWindow->windowState() & ~Qt::WindowMinimized);
  }

  QPointer<QWidget> FWindow;
  QPointer<QWindow> FHandle;
  bool FTakenOff = false;
};

}  // namespace

void FollowRestores(QWidget& window) { new TRestoreFollower(window); }

}  // namespace quorv
