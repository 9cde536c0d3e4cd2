#pragma once
// The monitor's icon in the notification area, behind a small interface: the monitor
// window talks only to TTrayIcon, so it runs the same with the desktop's tray, with no tray
// at all, or with a test's stand-in.
#include <QIcon>
#include <QString>
#include <functional>
#include <memory>

class QMenu;

namespace quorv {

class TTrayIcon {
 public:
  virtual ~TTrayIcon() = default;
  virtual void SetIcon(const QIcon& icon) = 0;
  virtual QIcon Icon() const = 0;
  virtual void SetHint(const QString& hint) = 0;
  virtual QString Hint() const = 0;
  virtual void SetMenu(QMenu* menu) = 0;
  virtual void SetVisible(bool visible) = 0;
  // Whether a notification area shows the icon.
  virtual bool InNotificationArea() const = 0;

  // A click on the icon (a single click, as on Windows desktops).
  std::function<void()> OnClick;
};

// The icon in the desktop's notification area, shown there as soon as the desktop has one
// (also when the area starts after the monitor); while there is none, the monitor says
// once on its log that it runs on without a visible icon.
std::unique_ptr<TTrayIcon> CreateTrayIcon();

// The icon shown when "images/0409/icons/logo.ico" is missing: drawn, so the program
// carries no picture file of its own.
QIcon BuiltInTrayIcon();

}  // namespace quorv
