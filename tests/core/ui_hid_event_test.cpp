/*
 * Tests TuiHIDEvent's device notifications against a fake HID backend that the fixture registers
 * and removes again in TearDown. All FakeMonitors made by one backend share one FakeChanges: a
 * queue, an eventfd counter and a count of open monitors. Push queues changes and bumps the
 * eventfd so the component wakes. Drain empties the counter and the queue together under the lock.
 * RunUntil pumps the Qt event loop, so the component's queued calls, timers and fd notifications
 * run on the test thread while each test watches the handler counts.
 */
#include <sys/eventfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>

#include "core/ui_hid_event.h"

namespace quorv {
namespace {

using platform::HidChange;

// What a fake backend's subscribers share: the changes waiting and whether it is closed.
struct FakeChanges {
  std::mutex lock;
  std::deque<HidChange> waiting;
  // Non-blocking, so that a read in Drain on a counter that is already zero returns at once
  // instead of stalling the event loop.
  int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Goes up in each FakeMonitor constructor and down in its destructor; the tests read it to see
  // whether the component still holds a monitor.
  int openMonitors = 0;
  ~FakeChanges() { ::close(fd); }
  void Push(std::initializer_list<HidChange> changes) {
    std::lock_guard guard(lock);
    // Queued under the lock that Drain takes, so each change lands whole in one batch or the next.
    waiting.insert(waiting.end(), changes);
    const std::uint64_t one = 1;
    // An eventfd accepts only 8-byte writes. Pushes made before a drain add up in the counter, so
    // one wake-up can deliver several pushes.
    ASSERT_EQ(::write(fd, &one, sizeof one), 8);
  }
};

class FakeMonitor : public platform::HidChangeMonitor {
 public:
  // Shares ownership of the changes, so they outlive the backend for as long as the component
  // keeps its monitor.
  explicit FakeMonitor(std::shared_ptr<FakeChanges> changes) : changes_(std::move(changes)) { ++changes_->openMonitors; }
  ~FakeMonitor() override { --changes_->openMonitors; }
  int Fd() const override { return changes_->fd; }
  std::vector<HidChange> Drain() override {
    std::lock_guard guard(changes_->lock);
    // Reading resets the counter to zero. The result is ignored: on an empty counter the read just
    // fails at once because the fd is non-blocking.
    std::uint64_t count = 0;
    (void)::read(changes_->fd, &count, sizeof count);
    // Everything queued so far goes out as one batch, in push order.
    std::vector<HidChange> out(changes_->waiting.begin(), changes_->waiting.end());
    changes_->waiting.clear();
    return out;
  }

 private:
  std::shared_ptr<FakeChanges> changes_;
};

class FakeBackend : public platform::HidBackend {
 public:
  std::shared_ptr<FakeChanges> changes = std::make_shared<FakeChanges>();
  // With no interfaces and every Open failing, only the monitor's changes and the component's own
  // timer can raise events.
  std::vector<platform::HidInterfaceInfo> Enumerate() override { return {}; }
  bool Owns(const std::string&) const override { return false; }
  std::unique_ptr<platform::HidDevice> Open(const std::string&, platform::WinError& error) override {
    error = platform::ERROR_DEVICE_NOT_CONNECTED;
    return nullptr;
  }
  std::unique_ptr<platform::HidChangeMonitor> CreateChangeMonitor() override {
    return std::make_unique<FakeMonitor>(changes);
  }
};

struct Counts {
  int arrivals = 0, removals = 0, changes = 0;
};

// The handlers capture counts by reference, so counts must outlive every event the component can
// still raise.
void Count(TuiHIDEvent& event, Counts& counts) {
  event.OnDeviceArrival = [&counts](TuiHIDEvent&) { ++counts.arrivals; };
  event.OnDeviceRemove = [&counts](TuiHIDEvent&) { ++counts.removals; };
  event.OnDeviceChange = [&counts](TuiHIDEvent&) { ++counts.changes; };
}

// Runs the event loop until `done` holds or `ms` pass; true when it held.
bool RunUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    // At most 10 ms per pass, so done and the deadline are checked again about every 10 ms.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

class TuiHIDEventTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (backend) platform::RemoveHidBackend(backend);
  }
  std::shared_ptr<FakeBackend> AddFake() {
    backend = std::make_shared<FakeBackend>();
    platform::AddHidBackend(backend);
    return backend;
  }
  std::shared_ptr<FakeBackend> backend;
};

// No fake backend is added here; the arrival comes from the component's start timer alone.
TEST_F(TuiHIDEventTest, OneArrivalAfter1500MsWithNoDevice) {
  Counts counts;
  QElapsedTimer clock;
  clock.start();
  TuiHIDEvent event;
  Count(event, counts);
  // Waits up to 5000 ms, well past kStartMonitorInterval, before giving up.
  ASSERT_TRUE(RunUntil([&] { return counts.arrivals > 0; }, 5000));
  EXPECT_GE(clock.elapsed(), TuiHIDEvent::kStartMonitorInterval);
  EXPECT_EQ(counts.changes, 1);  // the device-node change queued at creation
  // Keeps the loop running a further 1700 ms to show that the timer does not fire a second time.
  RunUntil([] { return false; }, 1700);
  EXPECT_EQ(counts.arrivals, 1);  // once per component
  EXPECT_EQ(counts.removals, 0);
  EXPECT_EQ(event.UsbGuid(), "{4d1e55b2-f16f-11cf-88cb-001111000030}");
}

TEST_F(TuiHIDEventTest, ABurstOfInterfacesGivesOneEventEach) {
  auto fake = AddFake();
  Counts counts;
  TuiHIDEvent event;
  Count(event, counts);
  EXPECT_TRUE(event.RegisterDeviceInterfaceNotification());
  // The two pushes may reach the component in one drain or in two; either way each interface must
  // count once.
  fake->changes->Push({{HidChange::Arrival, "v#1"}, {HidChange::Arrival, "v#2"}, {HidChange::Arrival, "v#3"}});
  fake->changes->Push({{HidChange::Removal, "v#1"}});
  ASSERT_TRUE(RunUntil([&] { return counts.arrivals >= 3 && counts.removals >= 1; }, 1000));
  EXPECT_EQ(counts.arrivals, 3);
  EXPECT_EQ(counts.removals, 1);
  EXPECT_GE(counts.changes, 1);
  EXPECT_EQ(fake->changes->openMonitors, 1);  // registering again replaced the first subscription
}

TEST_F(TuiHIDEventTest, NothingAfterDestructionAndMonitorsClosed) {
  auto fake = AddFake();
  Counts counts;
  {
    TuiHIDEvent event;
    Count(event, counts);
    EXPECT_EQ(fake->changes->openMonitors, 1);
    fake->changes->Push({{HidChange::Arrival, "v#1"}, {HidChange::Removal, "v#1"}});
  }  // destroyed before the loop saw the changes, the queued change or the timer
  EXPECT_EQ(fake->changes->openMonitors, 0);
  // Pushed after the monitor count fell to zero, so no monitor can hand this change to anything.
  fake->changes->Push({{HidChange::Arrival, "v#2"}});
  RunUntil([] { return false; }, 1800);
  EXPECT_EQ(counts.arrivals, 0);
  EXPECT_EQ(counts.removals, 0);
  EXPECT_EQ(counts.changes, 0);
}

TEST_F(TuiHIDEventTest, FailingOrDestroyingHandlersAreSafe) {
  auto fake = AddFake();
  int arrivals = 0;
  // Allocated with new because the remove handler below deletes it; the test never deletes it
  // itself.
  auto* event = new TuiHIDEvent;
  event->OnDeviceArrival = [&](TuiHIDEvent&) {
    if (++arrivals == 1) throw std::runtime_error("handler failed");
  };
  fake->changes->Push({{HidChange::Arrival, "v#1"}, {HidChange::Arrival, "v#2"}});
  ASSERT_TRUE(RunUntil([&] { return arrivals >= 2; }, 1000));  // the failure did not stop the second

  // A handler that destroys its component ends the batch there.
  int removals = 0;
  event->OnDeviceRemove = [&](TuiHIDEvent& sender) {
    ++removals;
    // Deletes the component in the middle of a batch; the second removal in that batch must then
    // never reach a handler.
    delete &sender;
  };
  fake->changes->Push({{HidChange::Removal, "v#1"}, {HidChange::Removal, "v#2"}});
  ASSERT_TRUE(RunUntil([&] { return removals >= 1; }, 1000));
  RunUntil([] { return false; }, 200);
  EXPECT_EQ(removals, 1);
  // Destroying the component from inside its own handler still closed its monitor.
  EXPECT_EQ(fake->changes->openMonitors, 0);
}

}  // namespace
}  // namespace quorv
