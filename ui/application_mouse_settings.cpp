#include "ui/application_mouse_settings.h"

#include <QGuiApplication>
#include <algorithm>
#include <QStyleHints>
#include <QThread>
#include <memory>

#include "platform/system_mouse_settings.h"

namespace quorv {
namespace {

// Style hints belong to the main thread; a setter called elsewhere (the apply hands the
// settings over on a worker) posts the change there.
template <typename TChange>
void OnMainThread(TChange change) {
  auto* app = QGuiApplication::instance();
  if (app == nullptr) return;
  if (QThread::currentThread() == app->thread()) change();
  else QMetaObject::invokeMethod(app, change, Qt::QueuedConnection);
}

void SetApplicationDoubleClickInterval(std::uint32_t milliseconds) {
  const int interval = static_cast<int>(std::min<std::uint32_t>(milliseconds, 60000));
  OnMainThread([interval] { QGuiApplication::styleHints()->setMouseDoubleClickInterval(interval); });
}

// Every scroll area and list of the program scrolls this many lines per wheel step. The
// Windows value for "a page per step" (0xFFFFFFFF) and other huge values are capped, so a
// step still scrolls, by at most what any list can show.
constexpr std::uint32_t kMostWheelScrollLines = 100;

void SetApplicationWheelScrollLines(std::uint32_t lines) {
  const int capped = static_cast<int>(std::min(lines, kMostWheelScrollLines));
  OnMainThread([capped] { QGuiApplication::styleHints()->setWheelScrollLines(capped); });
}

}  // namespace

void InstallApplicationMouseSettings() {
  auto settings = std::make_shared<platform::StoredMouseSettings>(&SetApplicationDoubleClickInterval,
                                                                 &SetApplicationWheelScrollLines);
  settings->ApplyStoredDoubleClickTime();
  platform::InstallMouseSettings(settings);
}

}  // namespace quorv
