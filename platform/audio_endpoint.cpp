#include "platform/audio_endpoint.h"

#include <pulse/pulseaudio.h>

#include <condition_variable>
#include <mutex>

namespace quorv::platform {
namespace {

using Clock = std::chrono::steady_clock;

// The answer of one request, filled on the main loop's thread. It lives on the heap and
// is shared with the request: a request that timed out is cancelled under the loop's lock,
// after which its callback never runs, so the state may then go.
struct Answer {
  std::mutex lock;
  std::condition_variable changed;
  bool done = false;
  bool ok = false;
  std::string text;
  bool flag = false;

  void Finish(bool success) {
    std::lock_guard guard(lock);
    ok = success;
    done = true;
    changed.notify_all();
  }
  bool WaitUntil(Clock::time_point deadline) {
    std::unique_lock guard(lock);
    return changed.wait_until(guard, deadline, [this] { return done; });
  }
};

void ServerInfoAnswered(pa_context*, const pa_server_info* info, void* userdata) {
  auto* answer = static_cast<Answer*>(userdata);
  {
    std::lock_guard guard(answer->lock);
    if (info && info->default_source_name) answer->text = info->default_source_name;
  }
  answer->Finish(info != nullptr);
}

void SourceInfoAnswered(pa_context*, const pa_source_info* info, int eol, void* userdata) {
  auto* answer = static_cast<Answer*>(userdata);
  if (eol < 0) {  // no such source
    answer->Finish(false);
    return;
  }
  if (eol > 0) {  // end of the list: done, with whatever the entry gave
    std::lock_guard guard(answer->lock);
    answer->done = true;
    answer->changed.notify_all();
    return;
  }
  std::lock_guard guard(answer->lock);
  answer->flag = info->mute != 0;
  answer->ok = true;
  // A sink's monitor is the sound going out, never a microphone.
  answer->text = info->monitor_of_sink != PA_INVALID_INDEX ? "monitor" : "";
}

void SuccessAnswered(pa_context*, int success, void* userdata) { static_cast<Answer*>(userdata)->Finish(success != 0); }

}  // namespace

struct AudioEndpoint::Impl {
  explicit Impl(std::chrono::milliseconds timeout) : stepTimeout(timeout) {}
  ~Impl() {
    if (!loop) return;
    Disconnect();
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
  }

  std::chrono::milliseconds stepTimeout;
  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  // Context state changes, kept outside the loop's lock so the main thread waits with a limit.
  std::mutex stateLock;
  std::condition_variable stateChanged;
  pa_context_state_t state = PA_CONTEXT_UNCONNECTED;

  static void StateChanged(pa_context* context, void* userdata) {
    auto* self = static_cast<Impl*>(userdata);
    std::lock_guard guard(self->stateLock);
    self->state = pa_context_get_state(context);
    self->stateChanged.notify_all();
  }

  bool StartLoop() {
    if (loop) return true;
    loop = pa_threaded_mainloop_new();
    if (!loop) return false;
    if (pa_threaded_mainloop_start(loop) < 0) {
      pa_threaded_mainloop_free(loop);
      loop = nullptr;
      return false;
    }
    return true;
  }

  bool Connected() {
    std::lock_guard guard(stateLock);
    return context && state == PA_CONTEXT_READY;
  }

  void Disconnect() {
    if (!context) return;
    pa_threaded_mainloop_lock(loop);
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
    pa_threaded_mainloop_unlock(loop);
    std::lock_guard guard(stateLock);
    state = PA_CONTEXT_UNCONNECTED;
  }

  bool Connect() {
    if (Connected()) return true;
    Disconnect();  // a connection that failed or was lost is made anew
    if (!StartLoop()) return false;
    pa_threaded_mainloop_lock(loop);
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), "QUORVMON");
    bool started = false;
    if (context) {
      {
        std::lock_guard guard(stateLock);
        state = PA_CONTEXT_UNCONNECTED;
      }
      pa_context_set_state_callback(context, &Impl::StateChanged, this);
      // Never start a sound server for a mute key: no server means no microphone to mute.
      started = pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
    }
    pa_threaded_mainloop_unlock(loop);
    if (!started) {
      Disconnect();
      return false;
    }
    bool ready = false;
    {
      std::unique_lock guard(stateLock);
      stateChanged.wait_until(guard, Clock::now() + stepTimeout, [this] {
        return state == PA_CONTEXT_READY || state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED;
      });
      ready = state == PA_CONTEXT_READY;
    }
    if (!ready) Disconnect();
    return ready;
  }

  // Runs one request started by `start` (under the loop's lock) and waits for its answer
  // within the step timeout. A request that does not answer in time is cancelled and the
  // connection dropped, so the next call starts afresh.
  template <typename Start>
  bool Request(Answer& answer, Start start) {
    if (!Connect()) return false;
    pa_threaded_mainloop_lock(loop);
    pa_operation* operation = start(context, &answer);
    pa_threaded_mainloop_unlock(loop);
    if (!operation) {
      Disconnect();
      return false;
    }
    const bool answered = answer.WaitUntil(Clock::now() + stepTimeout);
    pa_threaded_mainloop_lock(loop);
    if (!answered) pa_operation_cancel(operation);
    pa_operation_unref(operation);
    pa_threaded_mainloop_unlock(loop);
    if (!answered) {
      Disconnect();
      return false;
    }
    std::lock_guard guard(answer.lock);
    return answer.ok;
  }

  std::optional<std::string> DefaultSourceName() {
    auto info = std::make_unique<Answer>();
    if (!Request(*info, [](pa_context* c, Answer* a) { return pa_context_get_server_info(c, ServerInfoAnswered, a); }))
      return std::nullopt;
    if (info->text.empty()) return std::nullopt;
    auto source = std::make_unique<Answer>();
    const std::string name = info->text;
    if (!Request(*source, [&name](pa_context* c, Answer* a) {
          return pa_context_get_source_info_by_name(c, name.c_str(), SourceInfoAnswered, a);
        }))
      return std::nullopt;
    if (source->text == "monitor") return std::nullopt;
    return name;
  }

  std::optional<bool> SourceMute(const std::string& name) {
    auto source = std::make_unique<Answer>();
    if (!Request(*source, [&name](pa_context* c, Answer* a) {
          return pa_context_get_source_info_by_name(c, name.c_str(), SourceInfoAnswered, a);
        }))
      return std::nullopt;
    return source->flag;
  }

  bool SetSourceMute(const std::string& name, bool mute) {
    auto set = std::make_unique<Answer>();
    return Request(*set, [&name, mute](pa_context* c, Answer* a) {
      return pa_context_set_source_mute_by_name(c, name.c_str(), mute ? 1 : 0, SuccessAnswered, a);
    });
  }
};

AudioEndpoint::AudioEndpoint(std::chrono::milliseconds stepTimeout) : impl_(std::make_unique<Impl>(stepTimeout)) {}
AudioEndpoint::~AudioEndpoint() = default;

bool AudioEndpoint::Connect() { return impl_->Connect(); }
bool AudioEndpoint::IsConnected() const { return impl_->Connected(); }
std::optional<std::string> AudioEndpoint::DefaultSourceName() { return impl_->DefaultSourceName(); }

std::optional<bool> AudioEndpoint::DefaultSourceMute() {
  const auto name = impl_->DefaultSourceName();
  if (!name) return std::nullopt;
  return impl_->SourceMute(*name);
}

bool AudioEndpoint::ToggleDefaultSourceMute() {
  const auto name = impl_->DefaultSourceName();
  if (!name) return false;
  const auto mute = impl_->SourceMute(*name);
  if (!mute) return false;
  return impl_->SetSourceMute(*name, !*mute);
}

}  // namespace quorv::platform
