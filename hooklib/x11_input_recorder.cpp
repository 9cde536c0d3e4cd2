#include "hooklib/x11_input_recorder.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/record.h>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "hooklib/x11_record_event.h"

namespace quorv::hook {
namespace {

Display* AsDisplay(void* d) { return static_cast<Display*>(d); }

}  // namespace

struct TRecorderAccess {
  static void Intercept(XPointer closure, XRecordInterceptData* data) {
    auto* recorder = reinterpret_cast<X11InputRecorder*>(closure);
    if (data->category == XRecordFromServer && data->data) {
      // The length comes in units of four bytes.
      if (auto event = DecodeRecordedEvent(data->data, std::size_t{data->data_len} * 4)) {
        if (event->type == KeyPress || event->type == KeyRelease)
          event->keysym = recorder->KeysymOf(event->detail, event->state);
        recorder->sink_(*event);
      }
    }
    XRecordFreeData(data);
  }
};

X11InputRecorder::~X11InputRecorder() { Stop(); }

bool X11InputRecorder::Start(TSink sink, TInitialKeys initialKeys, TTimeout timeout, TIdle idle) {
  if (Running()) return true;
  Display* control = XOpenDisplay(nullptr);
  if (!control) return false;
  Display* data = XOpenDisplay(nullptr);
  int major = 0, minor = 0;
  if (!data || !XRecordQueryVersion(control, &major, &minor)) {
    if (data) XCloseDisplay(data);
    XCloseDisplay(control);
    return false;
  }
  XRecordRange* range = XRecordAllocRange();
  range->device_events.first = KeyPress;
  range->device_events.last = MotionNotify;
  XRecordClientSpec clients = XRecordAllClients;
  const XRecordContext context = XRecordCreateContext(control, 0, &clients, 1, &range, 1);
  XFree(range);
  Display* grab = context ? XOpenDisplay(nullptr) : nullptr;
  if (!context || !grab || pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    if (grab) XCloseDisplay(grab);
    XCloseDisplay(data);
    XCloseDisplay(control);
    return false;
  }
  // Keys are looked up in the keyboard map of the grab connection; a new map (another
  // layout, a keypad option) reaches it as an event that DrainGrabConnection takes in.
  int xkbOpcode = 0, xkbError = 0, xkbMajor = XkbMajorVersion, xkbMinor = XkbMinorVersion;
  xkbEventBase_ = -1;
  if (XkbQueryExtension(grab, &xkbOpcode, &xkbEventBase_, &xkbError, &xkbMajor, &xkbMinor)) {
    constexpr unsigned long kMapChanges = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
    XkbSelectEvents(grab, XkbUseCoreKbd, kMapChanges, kMapChanges);
  } else {
    xkbEventBase_ = -1;
  }
  XSync(control, False);
  std::uint8_t keymap[32] = {};
  XQueryKeymap(control, reinterpret_cast<char*>(keymap));
  if (initialKeys) initialKeys(keymap);

  sink_ = std::move(sink);
  timeout_ = std::move(timeout);
  idle_ = std::move(idle);
  control_ = control;
  data_ = data;
  grab_ = grab;
  context_ = context;
  {
    std::lock_guard guard(grabLock_);
    grabWanted_ = grabHeld_ = false;
    grabRequest_ = grabDone_ = 0;
  }
  if (!XRecordEnableContextAsync(data, context, TRecorderAccess::Intercept, reinterpret_cast<XPointer>(this))) {
    Stop();
    return false;
  }
  thread_ = std::thread([this] { Run(); });
  return true;
}

namespace {
constexpr char kCommandStop = 's';
constexpr char kCommandGrab = 'g';
// While a wanted grab is held by another client (an open menu, say), it is tried again
// this often.
constexpr int kGrabRetryMs = 20;
}  // namespace

void X11InputRecorder::Wake(char command) {
  [[maybe_unused]] const auto n = write(stopPipe_[1], &command, 1);
}

bool X11InputRecorder::SetKeyboardGrab(bool on) {
  if (!Running()) return false;
  std::unique_lock guard(grabLock_);
  grabWanted_ = on;
  const unsigned request = ++grabRequest_;
  guard.unlock();
  Wake(kCommandGrab);
  guard.lock();
  grabApplied_.wait_for(guard, std::chrono::seconds(2), [&] { return grabDone_ >= request; });
  return grabHeld_;
}

void X11InputRecorder::ReleaseKeyboardGrabLater() {
  if (!Running()) return;
  {
    std::lock_guard guard(grabLock_);
    grabWanted_ = false;
    ++grabRequest_;
  }
  Wake(kCommandGrab);
}

void X11InputRecorder::ApplyKeyboardGrab() {
  Display* grab = AsDisplay(grab_);
  std::unique_lock guard(grabLock_);
  const bool wanted = grabWanted_;
  const unsigned request = grabRequest_;
  bool held = grabHeld_;
  guard.unlock();
  if (wanted && !held) {
    // Keys go to the grab window alone (owner_events False); the pointer is left alone.
    held = XGrabKeyboard(grab, DefaultRootWindow(grab), False, GrabModeAsync, GrabModeAsync, CurrentTime) ==
           GrabSuccess;
  } else if (!wanted && held) {
    XUngrabKeyboard(grab, CurrentTime);
    XSync(grab, False);
    held = false;
  }
  guard.lock();
  grabHeld_ = held;
  grabDone_ = request;
  guard.unlock();
  grabApplied_.notify_all();
}

void X11InputRecorder::DrainGrabConnection() {
  // The grabbed keys arrive here as well; RECORD has reported them already.
  Display* grab = AsDisplay(grab_);
  while (XPending(grab) > 0) {
    XEvent event;
    XNextEvent(grab, &event);
    if (xkbEventBase_ < 0 || event.type != xkbEventBase_) continue;
    auto& xkb = reinterpret_cast<XkbEvent&>(event);
    if (xkb.any.xkb_type == XkbMapNotify || xkb.any.xkb_type == XkbNewKeyboardNotify)
      XkbRefreshKeyboardMapping(&xkb.map);
  }
}

unsigned long X11InputRecorder::KeysymOf(unsigned keycode, unsigned state) {
  if (xkbEventBase_ < 0 || keycode > 255) return 0;
  DrainGrabConnection();  // a map changed before this key counts for it
  KeySym keysym = NoSymbol;
  unsigned int consumed = 0;
  if (!XkbLookupKeySym(AsDisplay(grab_), static_cast<KeyCode>(keycode), state, &consumed, &keysym)) return 0;
  return keysym;
}

void X11InputRecorder::Run() {
  Display* data = AsDisplay(data_);
  Display* grab = AsDisplay(grab_);
  pollfd fds[3] = {{ConnectionNumber(data), POLLIN, 0}, {stopPipe_[0], POLLIN, 0}, {ConnectionNumber(grab), POLLIN, 0}};
  for (;;) {
    XRecordProcessReplies(data);
    DrainGrabConnection();
    int timeout = timeout_ ? timeout_() : -1;
    bool retryGrab = false;
    {
      std::lock_guard guard(grabLock_);
      retryGrab = grabWanted_ && !grabHeld_;
    }
    if (retryGrab && (timeout < 0 || timeout > kGrabRetryMs)) timeout = kGrabRetryMs;
    // Blocks until the server sends something, a command arrives on the pipe, or the
    // timeout passes: an idle recorder with nothing pending never wakes up on its own.
    const int ready = poll(fds, 3, timeout);
    if (ready < 0 && errno != EINTR) break;
    if (ready == 0 && idle_) idle_();
    if (fds[1].revents) {
      char commands[16];
      const auto n = read(stopPipe_[0], commands, sizeof commands);
      if (n > 0 && std::memchr(commands, kCommandStop, static_cast<std::size_t>(n))) break;
    }
    if (retryGrab || fds[1].revents) ApplyKeyboardGrab();
    if ((fds[0].revents | fds[2].revents) & (POLLERR | POLLHUP)) break;
  }
  // A grab ends with the recorder; a waiter is not left waiting.
  std::lock_guard guard(grabLock_);
  grabWanted_ = false;
  grabDone_ = grabRequest_;
  grabApplied_.notify_all();
}

void X11InputRecorder::Stop() {
  if (thread_.joinable()) {
    Wake(kCommandStop);
    thread_.join();
  }
  if (grab_) {
    XUngrabKeyboard(AsDisplay(grab_), CurrentTime);
    XCloseDisplay(AsDisplay(grab_));
    grab_ = nullptr;
    std::lock_guard guard(grabLock_);
    grabHeld_ = false;
  }
  if (control_) {
    XRecordDisableContext(AsDisplay(control_), context_);
    XRecordFreeContext(AsDisplay(control_), context_);
    XSync(AsDisplay(control_), False);
  }
  if (data_) XCloseDisplay(AsDisplay(data_));
  if (control_) XCloseDisplay(AsDisplay(control_));
  data_ = control_ = nullptr;
  context_ = 0;
  for (int& fd : stopPipe_) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

}  // namespace quorv::hook
