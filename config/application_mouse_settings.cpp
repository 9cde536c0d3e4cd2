/*
 * Carries the double-click time into Qt's double-click interval. The install hands the setter
 * below to platform::StoredMouseSettings, asks it to apply the stored time once, then installs it.
 * The setter handles calls from the main thread or from any other.
 */
#include "config/application_mouse_settings.h"

#include <QGuiApplication>
#include <algorithm>
#include <QStyleHints>
#include <QThread>
#include <memory>

#include "platform/system_mouse_settings.h"

namespace quorv {
namespace {

void SetApplicationDoubleClickInterval(std::uint32_t milliseconds) {
  auto* app = QGuiApplication::instance();
  if (app == nullptr) return;
  // Capped at 60000 ms so the cast to int cannot overflow: 4294967295 becomes 60000.
  const int interval = static_cast<int>(std::min<std::uint32_t>(milliseconds, 60000));
  // Style hints belong to the main thread; a setter called elsewhere posts the change there.
  if (QThread::currentThread() == app->thread()) {
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(interval);
  } else {
    QMetaObject::invokeMethod(app, [interval] { QGuiApplication::styleHints()->setMouseDoubleClickInterval(interval); },
                              Qt::QueuedConnection);
  }
}

}  // namespace

void InstallApplicationMouseSettings() {
  auto settings = std::make_shared<platform::StoredMouseSettings>(&SetApplicationDoubleClickInterval);
  settings->ApplyStoredDoubleClickTime();
  platform::InstallMouseSettings(settings);
}

}  // namespace quorv
