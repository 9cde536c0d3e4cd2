#pragma once
// Window messages between the two programs of one user.
//
// The configuration program and the monitor know each other only by the class name of the
// other's main window ("TQUORVCFGMAIN", "TQUORVMONMAIN") and talk with numbered messages.
// Here a main window owns a WindowEndpoint: a Unix-domain socket named after its class in
// the user's runtime folder (mode 0700), accepting only processes of the same user. Every
// handler runs on the main thread, from the Qt event loop or from inside a SendMessageTo
// that is waiting for its answer.
//
//   platform::WindowEndpoint endpoint("TQUORVMONMAIN");
//   endpoint.OnMessage = [this](platform::UINT msg, platform::WPARAM w, platform::LPARAM l)
//       -> platform::LRESULT { return HandleMessage(msg, w, l); };
//   endpoint.OnRaise = [this] { show(); raise(); activateWindow(); };
//   endpoint.Register();
//   ...
//   if (platform::FindWindow("TQUORVCFGMAIN"))
//     platform::SendMessageTo("TQUORVCFGMAIN", platform::WM_SELECT_PROFILE, 2, 0);
//
// All functions must be called on the main thread, except FindWindow, PostMessageTo and
// ShowAndRaiseWindow, which any thread may call.
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorv::platform {

using UINT = std::uint32_t;
using WPARAM = std::uint64_t;
using LPARAM = std::int64_t;
using LRESULT = std::int64_t;

// The messages the two programs exchange (numbers fixed, decimal).
constexpr UINT WM_PROFILE_CHANGED = 7035;   // configuration -> monitor, sent: 1 profile button / 2 applied, profile index
constexpr UINT WM_QUIT_REQUEST = 7036;      // monitor -> configuration, posted: the configuration program ends
constexpr UINT WM_LANGUAGE_CHANGED = 7037;  // configuration -> monitor, sent: language index
constexpr UINT WM_RESERVED_7038 = 7038;     // handled (as nothing) by the configuration window, sent by nobody
constexpr UINT WM_SELECT_PROFILE = 7040;    // monitor -> configuration, sent: profile 0..4
constexpr UINT WM_SET_CURRENT_CPI = 7042;   // monitor -> configuration, posted: CPI level
constexpr UINT WM_SET_REPORT_RATE = 7043;   // monitor -> configuration, posted: report-rate code
constexpr UINT WM_DEVICE_KIND7 = 7044;      // monitor -> configuration, posted: value of event kind 7
constexpr UINT WM_DEVICE_KEY = 7524;        // monitor -> itself, posted: key index or 21 + profile

// How long a send waits for a peer that does not answer before it gives up with result 0.
constexpr std::chrono::milliseconds kSendMessageTimeout{10000};

using MessageHandler = std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)>;

class EndpointCore;

// The receiving side of one main window. Create it with the window, assign the events,
// then Register(); it stops listening and removes its socket when destroyed.
class WindowEndpoint {
 public:
  explicit WindowEndpoint(std::string className);
  ~WindowEndpoint();
  WindowEndpoint(const WindowEndpoint&) = delete;
  WindowEndpoint& operator=(const WindowEndpoint&) = delete;

  // Starts listening. A socket left behind by a program that died is taken over; false
  // (with the reason in `error`) when a live endpoint of this class exists or the runtime
  // folder cannot be used.
  bool Register(std::string* error = nullptr);
  bool IsRegistered() const;
  const std::string& ClassName() const { return className_; }

  // A posted or sent message; the result goes back to a sender and is ignored for posts.
  MessageHandler OnMessage;
  // The peer asked this program to show its main window and bring it to the front.
  std::function<void()> OnRaise;
  // A handler threw: the exception stops here, at the event boundary, and is reported
  // through this event (a send then answers 0). Unassigned, it is written to the log.
  std::function<void(const std::exception&)> OnHandlerException;

 private:
  std::string className_;
  std::shared_ptr<EndpointCore> core_;
};

// The socket of a class in the runtime folder; nullopt (reason in `error`) for a name that
// is not a plain class name or a runtime folder that cannot be used.
std::optional<std::filesystem::path> EndpointSocketPath(std::string_view className, std::string* error = nullptr);

// Whether a live endpoint of the class exists (the FindWindow of the other program's
// main window). A socket left by a program that died does not count.
bool FindWindow(std::string_view className);

// Queues the message for the peer's event loop and returns at once. False when there is no
// live peer; the message is then lost.
bool PostMessageTo(std::string_view className, UINT message, WPARAM wParam, LPARAM lParam);

// Delivers the message and waits for the handler's result. While waiting, messages sent to
// this program's own endpoints are still handled (a posted one waits for the event loop),
// so two programs sending to each other do not hang. No peer, a peer that dies, or no
// answer within `timeout` gives 0. A class registered in this process is called directly.
LRESULT SendMessageTo(std::string_view className, UINT message, WPARAM wParam, LPARAM lParam,
                      std::chrono::milliseconds timeout = kSendMessageTimeout);

// Asks the peer to show its main window and bring it to the front (its OnRaise). False
// when there is no live peer.
bool ShowAndRaiseWindow(std::string_view className);

}  // namespace quorv::platform
