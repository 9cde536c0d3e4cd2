#include "core/ui_hid_event.h"

#include <QSocketNotifier>
#include <QTimer>
#include <QtGlobal>
#include <exception>

namespace quorv {
namespace {

// The HID device interface class, kept as the component's watched class.
constexpr const char* kHidInterfaceClass = "{4d1e55b2-f16f-11cf-88cb-001111000030}";

}  // namespace

TuiHIDEvent::TuiHIDEvent(QObject* AOwner) : QObject(AOwner) {
  if (FUsbGuid.empty()) FUsbGuid = kHidInterfaceClass;
  RegisterDeviceInterfaceNotification();
  FTimerToStartMonitor = new QTimer(this);
  FTimerToStartMonitor->setSingleShot(true);
  FTimerToStartMonitor->setTimerType(Qt::PreciseTimer);  // never before the full 1500 ms
  FTimerToStartMonitor->setInterval(kStartMonitorInterval);
  connect(FTimerToStartMonitor, &QTimer::timeout, this, [this] { TimerToStartMonitorTimer(); });
  FTimerToStartMonitor->start();
}

TuiHIDEvent::~TuiHIDEvent() {
  // The subscriptions end with the component, so nothing is delivered to a dead owner.
  CloseMonitors();
}

void TuiHIDEvent::CloseMonitors() {
  for (auto& watch : FWatches) {
    // A handler may destroy the component from inside the notifier's own signal, so the
    // notifier is switched off now and freed once control is back in the event loop.
    watch.notifier->setEnabled(false);
    watch.notifier->disconnect();
    watch.notifier->deleteLater();
    watch.monitor.reset();
  }
  FWatches.clear();
}

bool TuiHIDEvent::RegisterDeviceInterfaceNotification() {
  CloseMonitors();
  for (auto& monitor : platform::CreateHidChangeMonitors()) {
    if (!monitor || monitor->Fd() < 0) continue;
    auto* notifier = new QSocketNotifier(monitor->Fd(), QSocketNotifier::Read);
    platform::HidChangeMonitor* watched = monitor.get();
    connect(notifier, &QSocketNotifier::activated, this, [this, watched] { MonitorReadable(*watched); });
    FWatches.push_back({std::move(monitor), notifier});
  }
  // Queued on this object: dropped by Qt if the component is destroyed first.
  QMetaObject::invokeMethod(this, [this] { Fire(OnDeviceChange); }, Qt::QueuedConnection);
  return !FWatches.empty();
}

void TuiHIDEvent::TimerToStartMonitorTimer() {
  FTimerToStartMonitor->stop();
  Fire(OnDeviceArrival);
}

void TuiHIDEvent::MonitorReadable(platform::HidChangeMonitor& monitor) {
  std::vector<platform::HidChange> changes;
  try {
    changes = monitor.Drain();
  } catch (const std::exception& error) {
    qWarning("TuiHIDEvent: reading device changes failed: %s", error.what());
    return;
  }
  if (changes.empty()) return;
  for (const auto& change : changes) {
    const bool alive = Fire(change.kind == platform::HidChange::Arrival ? OnDeviceArrival : OnDeviceRemove);
    if (!alive) return;
  }
  Fire(OnDeviceChange);
}

bool TuiHIDEvent::Fire(std::function<void(TuiHIDEvent&)> handler) {
  if (!handler) return true;
  QPointer<TuiHIDEvent> self(this);
  try {
    handler(*this);
  } catch (const std::exception& error) {
    // The event boundary: the owner's error is reported and the notifications go on.
    qCritical("%s", error.what());
  }
  return !self.isNull();
}

}  // namespace quorv
