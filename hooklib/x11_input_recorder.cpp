#include "hooklib/x11_input_recorder.h"

#include <X11/Xlib.h>
#include <X11/extensions/record.h>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace quorv::hook {
namespace {

Display* AsDisplay(void* d) { return static_cast<Display*>(d); }

// The intercepted data is a raw core protocol event of 32 bytes: type, detail, sequence,
// time, root, event, child, root-x, root-y, ... in the client's byte order for a local server.
void Intercept(XPointer closure, XRecordInterceptData* data) {
  auto* sink = reinterpret_cast<X11InputRecorder::TSink*>(closure);
  if (data->category == XRecordFromServer && data->data_len * 4 >= 24) {
    const unsigned char* bytes = data->data;
    TRawInputEvent event{};
    event.type = bytes[0] & 0x7F;
    event.detail = bytes[1];
    std::memcpy(&event.time, bytes + 4, 4);
    std::memcpy(&event.rootX, bytes + 20, 2);
    std::memcpy(&event.rootY, bytes + 22, 2);
    (*sink)(event);
  }
  XRecordFreeData(data);
}

}  // namespace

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
  if (!context || pipe2(stopPipe_, O_CLOEXEC) != 0) {
    XCloseDisplay(data);
    XCloseDisplay(control);
    return false;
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
  context_ = context;
  if (!XRecordEnableContextAsync(data, context, Intercept, reinterpret_cast<XPointer>(&sink_))) {
    Stop();
    return false;
  }
  thread_ = std::thread([this] { Run(); });
  return true;
}

void X11InputRecorder::Run() {
  Display* data = AsDisplay(data_);
  pollfd fds[2] = {{ConnectionNumber(data), POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
  for (;;) {
    XRecordProcessReplies(data);
    // Blocks until the server sends something, Stop() writes to the pipe, or the owner's
    // timeout passes: an idle recorder with nothing pending never wakes up on its own.
    const int ready = poll(fds, 2, timeout_ ? timeout_() : -1);
    if (ready < 0 && errno != EINTR) break;
    if (ready == 0 && idle_) idle_();
    if (fds[1].revents) break;
    if (fds[0].revents & (POLLERR | POLLHUP)) break;
  }
}

void X11InputRecorder::Stop() {
  if (thread_.joinable()) {
    const char byte = 1;
    [[maybe_unused]] const auto n = write(stopPipe_[1], &byte, 1);
    thread_.join();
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
