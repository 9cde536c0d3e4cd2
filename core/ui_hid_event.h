#pragma once
// TuiHIDEvent tells its owner when a HID device interface arrives or goes away, on the
// thread that created it (the Qt event loop). It watches the change monitor of every HID
// backend (hidraw through udev, the virtual mouse...) and raises one extra arrival 1500 ms
// after creation, so an owner treats a device that was already plugged in like a new one.
// Its monitors are closed with it: no event reaches an owner after the component is gone.
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/hid_backend.h"

class QSocketNotifier;
class QTimer;

namespace quorv {

class TuiHIDEvent : public QObject {
  Q_OBJECT
 public:
  static constexpr int kStartMonitorInterval = 1500;  // ms

  explicit TuiHIDEvent(QObject* AOwner = nullptr);
  ~TuiHIDEvent() override;

  std::function<void(TuiHIDEvent& Sender)> OnDeviceArrival;
  std::function<void(TuiHIDEvent& Sender)> OnDeviceRemove;
  std::function<void(TuiHIDEvent& Sender)> OnDeviceChange;

  // Subscribes to every backend's changes; true when at least one backend can report them.
  // Whatever the result, one device-change event is queued, as after a registration.
  bool RegisterDeviceInterfaceNotification();

  const std::string& UsbGuid() const { return FUsbGuid; }

 private:
  struct Watch {
    std::unique_ptr<platform::HidChangeMonitor> monitor;
    QSocketNotifier* notifier = nullptr;
  };

  void TimerToStartMonitorTimer();
  void MonitorReadable(platform::HidChangeMonitor& monitor);
  // Runs one event handler; a failure is reported and later notifications go on.
  // Returns false when the handler destroyed this component. Takes a copy, so a handler
  // that destroys the component does not destroy itself while it runs.
  bool Fire(std::function<void(TuiHIDEvent&)> handler);
  void CloseMonitors();

  QTimer* FTimerToStartMonitor = nullptr;
  std::string FUsbGuid;
  std::vector<Watch> FWatches;
};

}  // namespace quorv
