/*
 * Exercises the message bus that carries window messages between processes. Each program registers
 * a WindowEndpoint under a class name, which owns a Unix socket in the runtime folder, and others
 * reach it with SendMessageTo, PostMessageTo and ShowAndRaiseWindow. A BusPeer child process plays
 * the other program: it logs what it handles to a file the cases read back, and answers a send
 * with wParam * 1000 + lParam unless told to relay, hang, throw or quit. The cases cover the order
 * of posts, nested sends in both directions, timeouts and dead peers, stale and contested sockets,
 * malformed frames from raw connections, and a peer running as another user.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <grp.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/message_frame.h"
#include "platform/window_messages.h"
#include "tests/platform/bus_peer.h"
#include "tests/support/test_home.h"

namespace quorv::platform {
namespace {

using std::chrono::milliseconds;
using test::BusPeer;
using test::ReadLines;
using test::WaitUntil;

// One handler call as seen by a local endpoint; the defaulted == lets whole lists be compared.
struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Received&) const = default;
};

// Builds a BusPeer command line: its class name and log file, then any extra options.
QStringList PeerArgs(const std::string& className, const std::filesystem::path& log, QStringList more = {}) {
  return QStringList{"--class", QString::fromStdString(className), "--log", QString::fromStdString(log.string())} +
         more;
}

// Opens a raw connection to an endpoint's socket, as a foreign or broken writer would.
int RawConnect(const std::filesystem::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // strncpy leaves the last byte of sun_path at zero from the value-initialized address, so a long
  // path is cut rather than left unterminated.
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  // A failed socket() and a failed connect() both end in -1, closing the descriptor if one was
  // made.
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

// Lays out a frame by copying the MessageFrame bytes as they are in memory; the defaults make a
// valid frame, while other magic or reserved values build the malformed ones below.
std::string FrameBytes(MessageFrameKind kind, UINT message, WPARAM wParam, LPARAM lParam,
                       std::uint32_t magic = kMessageFrameMagic, std::uint32_t reserved = 0) {
  MessageFrame frame;
  frame.magic = magic;
  frame.kind = static_cast<std::uint32_t>(kind);
  frame.message = message;
  frame.reserved = reserved;
  frame.wParam = wParam;
  frame.lParam = lParam;
  return std::string(reinterpret_cast<const char*>(&frame), sizeof(frame));
}

TEST(WindowMessages, PostSendAndRaiseReachThePeer) {
  test::TestHome home;
  const auto log = home.Root() / "peer.log";
  BusPeer peer(PeerArgs("TQUORVCFGMAIN", log, {"--quit-on", "7036", "--slow", "7037"}));
  ASSERT_TRUE(BusPeer::WaitForEndpoint("TQUORVCFGMAIN"));

  struct Case {
    WPARAM wParam;
    LPARAM lParam;
  };
  // Replies are wParam * 1000 + lParam in unsigned arithmetic: {3, -5} gives 3000 - 5 = 2995, and
  // the extreme values wrap around modulo 2^64.
  for (const Case c : {Case{3, -5}, Case{0, 0}, Case{~WPARAM{0}, INT64_MIN}, Case{1ull << 40, 7}}) {
    EXPECT_EQ(SendMessageTo("TQUORVCFGMAIN", WM_SELECT_PROFILE, c.wParam, c.lParam),
              static_cast<LRESULT>(c.wParam * 1000 + static_cast<WPARAM>(c.lParam)))
        << c.wParam << " " << c.lParam;
  }

  // Posts return at once and arrive in the order they were posted, also a burst of CPI
  // levels that piles up while the peer is busy.
  std::vector<std::string> expected = {"7040 3 -5", "7040 0 0", "7040 18446744073709551615 -9223372036854775808",
                                       "7040 1099511627776 7", "7037 0 0"};
  // The posts are logged after the four sends, in posting order, even though the peer is slow on
  // the first of them.
  EXPECT_TRUE(PostMessageTo("TQUORVCFGMAIN", WM_LANGUAGE_CHANGED, 0, 0));
  for (WPARAM level = 0; level < 100; ++level) {
    // level % 5 cycles through 0 to 4, giving 100 posts that queue up behind the slow one.
    EXPECT_TRUE(PostMessageTo("TQUORVCFGMAIN", WM_SET_CURRENT_CPI, level % 5, 0));
    expected.push_back("7042 " + std::to_string(level % 5) + " 0");
  }
  EXPECT_TRUE(PostMessageTo("TQUORVCFGMAIN", WM_SET_REPORT_RATE, 8, 0));
  EXPECT_TRUE(PostMessageTo("TQUORVCFGMAIN", WM_DEVICE_KIND7, 1, 0));
  EXPECT_TRUE(ShowAndRaiseWindow("TQUORVCFGMAIN"));
  for (const char* line : {"7043 8 0", "7044 1 0", "raise"}) expected.push_back(line);
  // Posts return before they are handled, so the log is polled until every expected line is there.
  ASSERT_TRUE(WaitUntil([&] { return ReadLines(log).size() >= expected.size(); }));
  EXPECT_EQ(ReadLines(log), expected);

  // The posted quit request ends the peer, which removes its socket on the way out.
  EXPECT_TRUE(PostMessageTo("TQUORVCFGMAIN", WM_QUIT_REQUEST, 0, 0));
  ASSERT_TRUE(peer.WaitForExit());
  EXPECT_EQ(peer.ExitCode(), 0);
  EXPECT_FALSE(std::filesystem::exists(*EndpointSocketPath("TQUORVCFGMAIN")));
  EXPECT_FALSE(FindWindow("TQUORVCFGMAIN"));
}

TEST(WindowMessages, MessagesToAProgramThatIsNotRunningAreLost) {
  test::TestHome home;
  EXPECT_FALSE(FindWindow("TQUORVMONMAIN"));
  // With no endpoint, posts and raises report false and a send returns 0.
  EXPECT_FALSE(PostMessageTo("TQUORVMONMAIN", WM_PROFILE_CHANGED, 1, 2));
  EXPECT_FALSE(ShowAndRaiseWindow("TQUORVMONMAIN"));
  EXPECT_EQ(SendMessageTo("TQUORVMONMAIN", WM_PROFILE_CHANGED, 1, 2), 0);
  // Names that are not plain class names never become paths.
  for (const char* name : {"", "../TQUORVMONMAIN", "a/b", ".hidden"}) {
    EXPECT_FALSE(EndpointSocketPath(name)) << name;
    EXPECT_FALSE(FindWindow(name)) << name;
    WindowEndpoint endpoint(name);
    // Register refuses these names as well.
    EXPECT_FALSE(endpoint.Register()) << name;
  }
}

TEST(WindowMessages, NestedSendsInBothDirectionsComplete) {
  test::TestHome home;
  const auto log = home.Root() / "peer.log";
  std::vector<Received> received;
  WindowEndpoint self("TQUORVMONMAIN");
  self.OnMessage = [&](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    received.push_back({message, wParam, lParam});
    // The peer relays our select to us as a profile change, and 55 goes back to it.
    if (message == WM_PROFILE_CHANGED) return 55;
    // The peer is waiting in its own send to us; it must still answer this one.
    const LRESULT nested = SendMessageTo("TQUORVCFGMAIN", WM_PROFILE_CHANGED, wParam, lParam);
    received.push_back({0, 0, nested});
    return nested + 7;
  };
  ASSERT_TRUE(self.Register());
  // The peer turns a select into a send of a profile change to us, and a device key into a send of
  // a select to us, logging each relay with its reply.
  BusPeer peer(PeerArgs("TQUORVCFGMAIN", log,
                        {"--relay", "7040=TQUORVMONMAIN:7035", "--relay", "7524=TQUORVMONMAIN:7040"}));
  ASSERT_TRUE(BusPeer::WaitForEndpoint("TQUORVCFGMAIN"));

  // We send, the peer sends back while we wait: our answer 55, the peer's 55 + 1.
  EXPECT_EQ(SendMessageTo("TQUORVCFGMAIN", WM_SELECT_PROFILE, 2, 4), 56);
  EXPECT_EQ(received, (std::vector<Received>{{WM_PROFILE_CHANGED, 2, 4}}));

  // The peer sends (started by a post), we send back while it waits.
  received.clear();
  ASSERT_TRUE(PostMessageTo("TQUORVCFGMAIN", WM_DEVICE_KEY, 1, 2));
  ASSERT_TRUE(WaitUntil([&] {
    const auto lines = ReadLines(log);
    return !lines.empty() && lines.back().rfind("relay 7040", 0) == 0;
  }));
  // We got the select with 1, 2; our send back got the peer's 1 * 1000 + 2 = 1002; and our 1002 +
  // 7 = 1009 reached the peer's log.
  EXPECT_EQ(received, (std::vector<Received>{{WM_SELECT_PROFILE, 1, 2}, {0, 0, 1002}}));
  EXPECT_EQ(ReadLines(log).back(), "relay 7040 1009");
}

TEST(WindowMessages, SendGivesUpOnAPeerThatHangsOrDies) {
  test::TestHome home;
  BusPeer peer(PeerArgs("TQUORVCFGMAIN", home.Root() / "peer.log", {"--hang", "7040"}));
  ASSERT_TRUE(BusPeer::WaitForEndpoint("TQUORVCFGMAIN"));

  auto start = std::chrono::steady_clock::now();
  // With a 300 ms bound, a hanging peer makes the send return 0, and not before the bound has run
  // out.
  EXPECT_EQ(SendMessageTo("TQUORVCFGMAIN", WM_SELECT_PROFILE, 1, 0, milliseconds(300)), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(300));

  // The peer dies while the send with the full bound waits: the send returns at once.
  const pid_t pid = static_cast<pid_t>(peer.Pid());
  // The peer is killed from another thread while this thread waits in the send.
  std::thread killer([pid] {
    std::this_thread::sleep_for(milliseconds(300));
    ::kill(pid, SIGKILL);
  });
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(SendMessageTo("TQUORVCFGMAIN", WM_SELECT_PROFILE, 1, 0), 0);
  const auto waited = std::chrono::steady_clock::now() - start;
  killer.join();
  // Half the default bound: the send must notice the closed connection rather than run out its
  // time.
  EXPECT_LT(waited, kSendMessageTimeout / 2);
}

TEST(WindowMessages, StaleSocketIsTakenOverButALiveOneIsNot) {
  test::TestHome home;
  const auto log = home.Root() / "peer.log";
  {
    BusPeer crashed(PeerArgs("TQUORVCFGMAIN", log));
    ASSERT_TRUE(BusPeer::WaitForEndpoint("TQUORVCFGMAIN"));
    ::kill(static_cast<pid_t>(crashed.Pid()), SIGKILL);
    ASSERT_TRUE(crashed.WaitForExit());
  }
  // SIGKILL leaves the socket file, but a file with no listener counts as no window.
  ASSERT_TRUE(std::filesystem::exists(*EndpointSocketPath("TQUORVCFGMAIN")));  // left behind
  EXPECT_FALSE(FindWindow("TQUORVCFGMAIN"));
  EXPECT_FALSE(PostMessageTo("TQUORVCFGMAIN", WM_SET_CURRENT_CPI, 1, 0));

  // A new peer takes over the stale socket path.
  BusPeer next(PeerArgs("TQUORVCFGMAIN", log));
  ASSERT_TRUE(BusPeer::WaitForEndpoint("TQUORVCFGMAIN"));
  EXPECT_EQ(SendMessageTo("TQUORVCFGMAIN", WM_SELECT_PROFILE, 2, 0), 2000);

  WindowEndpoint intruder("TQUORVCFGMAIN");
  std::string error;
  // A live endpoint keeps its name: a second Register fails with a message, and the peer goes on
  // answering.
  EXPECT_FALSE(intruder.Register(&error));
  EXPECT_NE(error.find("already registered"), std::string::npos) << error;
  EXPECT_EQ(SendMessageTo("TQUORVCFGMAIN", WM_SELECT_PROFILE, 3, 0), 3000);
}

TEST(WindowMessages, HandlerExceptionsStopAtTheEndpoint) {
  test::TestHome home;
  const auto log = home.Root() / "peer.log";
  BusPeer peer(PeerArgs("TQUORVCFGMAIN", log, {"--throw-on", "7040"}));
  ASSERT_TRUE(BusPeer::WaitForEndpoint("TQUORVCFGMAIN"));
  // A throwing handler makes the send answer 0 and drops the post, while the peer logs the failure
  // and keeps serving.
  EXPECT_EQ(SendMessageTo("TQUORVCFGMAIN", WM_SELECT_PROFILE, 9, 0), 0);
  EXPECT_TRUE(PostMessageTo("TQUORVCFGMAIN", WM_SELECT_PROFILE, 8, 0));
  // Both failures are logged before the next send, so its line comes last.
  ASSERT_TRUE(WaitUntil([&] { return ReadLines(log).size() >= 4; }));
  EXPECT_EQ(SendMessageTo("TQUORVCFGMAIN", WM_SET_CURRENT_CPI, 1, 0), 1000);
  EXPECT_EQ(ReadLines(log), (std::vector<std::string>{"7040 9 0", "exception handler asked to fail", "7040 8 0",
                                                      "exception handler asked to fail", "7042 1 0"}));
}

TEST(WindowMessages, OwnEndpointIsCalledDirectlyAndByPost) {
  test::TestHome home;
  std::vector<Received> received;
  WindowEndpoint self("TQUORVMONMAIN");
  self.OnMessage = [&](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    received.push_back({message, wParam, lParam});
    return 42;
  };
  bool raised = false;
  self.OnRaise = [&] { raised = true; };
  ASSERT_TRUE(self.Register());
  // A send to our own endpoint runs the handler before it returns.
  EXPECT_EQ(SendMessageTo("TQUORVMONMAIN", WM_DEVICE_KEY, 21, 0), 42);
  ASSERT_TRUE(PostMessageTo("TQUORVMONMAIN", WM_DEVICE_KEY, 8, 1));
  ASSERT_TRUE(ShowAndRaiseWindow("TQUORVMONMAIN"));
  EXPECT_EQ(received.size(), 1u);  // a post waits for the event loop
  // The post and the raise are handled later, once the event loop runs.
  ASSERT_TRUE(WaitUntil([&] { return received.size() == 2 && raised; }));
  EXPECT_EQ(received, (std::vector<Received>{{WM_DEVICE_KEY, 21, 0}, {WM_DEVICE_KEY, 8, 1}}));
}

// A writer that is not one of ours: whatever it sends, the endpoint drops that
// connection and goes on serving everybody else.
TEST(WindowMessages, GarbageOnTheSocketDoesNotDisturbTheEndpoint) {
  test::TestHome home;
  const auto log = home.Root() / "peer.log";
  BusPeer peer(PeerArgs("TQUORVCFGMAIN", log));
  ASSERT_TRUE(BusPeer::WaitForEndpoint("TQUORVCFGMAIN"));
  const auto path = *EndpointSocketPath("TQUORVCFGMAIN");

  std::mt19937 random(7);
  std::string noise(64 * 1024, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  // A valid post of CPI level 1, used alone and in front of the noise.
  const std::string post = FrameBytes(MessageFrameKind::Post, 7042, 1, 0);
  // Each payload goes on its own connection: empty, too short for a frame, wrong magic, unknown
  // kind, a reply nobody asked for, a nonzero reserved field, a valid post followed by noise, and
  // noise alone.
  const std::vector<std::string> payloads = {
      "",
      std::string(7, 'x'),
      FrameBytes(MessageFrameKind::Post, 7042, 2, 0, 0xDEADBEEF),
      FrameBytes(static_cast<MessageFrameKind>(99), 7042, 3, 0),
      FrameBytes(MessageFrameKind::Reply, 7042, 4, 0),
      FrameBytes(MessageFrameKind::Send, 7042, 5, 0, kMessageFrameMagic, 1),
      post + noise,  // the frame before the garbage is still delivered
      noise,
  };
  std::vector<int> openFds;
  for (const std::string& payload : payloads) {
    // MSG_DONTWAIT on the send below keeps a full socket buffer from blocking the test, and
    // MSG_NOSIGNAL turns a closed connection into an error instead of SIGPIPE.
    const int fd = RawConnect(path);
    ASSERT_GE(fd, 0);
    ::send(fd, payload.data(), payload.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    openFds.push_back(fd);  // left open: a stalled writer must not block the endpoint either
  }
  ASSERT_TRUE(WaitUntil([&] { return ReadLines(log).size() >= 1; }));
  EXPECT_EQ(SendMessageTo("TQUORVCFGMAIN", WM_SET_CURRENT_CPI, 7, 1), 7001);
  // Only the post in front of the noise got through; the second line is the send above, answered 7
  // * 1000 + 1.
  EXPECT_EQ(ReadLines(log), (std::vector<std::string>{"7042 1 0", "7042 7 1"}));
  for (int fd : openFds) ::close(fd);
  // With the raw connections closed, the endpoint keeps serving.
  EXPECT_EQ(SendMessageTo("TQUORVCFGMAIN", WM_SET_CURRENT_CPI, 8, 0), 8000);
}

// Child side of the other-user test: becomes uid 65534, connects and sends a message.
// Exit 0: connected and then dropped unanswered; 1: answered; 2: could not connect.
[[noreturn]] void ConnectAsNobody(const std::filesystem::path& path) {
  // Exit 5 if the drop to uid and gid 65534 fails or does not stick, so a child still running as
  // root cannot pass.
  if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0 || ::getuid() != 65534) _exit(5);
  const int fd = RawConnect(path);
  if (fd < 0) _exit(2);
  const std::string frame = FrameBytes(MessageFrameKind::Send, WM_QUIT_REQUEST, 0, 0);
  // A failed send means the endpoint already dropped the connection, which counts as refused.
  if (::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size())) _exit(0);
  pollfd watch{fd, POLLIN, 0};
  // No reply or close within 5 s gives exit 4.
  if (::poll(&watch, 1, 5000) != 1) _exit(4);
  char reply[kMessageFrameSize];
  // recv returns 0 when the endpoint closes without answering, which is the exit 0 case.
  _exit(::recv(fd, reply, sizeof(reply), 0) > 0 ? 1 : 0);
}

TEST(WindowMessages, PeerOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to start a child that drops to uid 65534";
  test::TestHome home;
  int handled = 0;
  WindowEndpoint self("TQUORVCFGMAIN");
  self.OnMessage = [&](UINT, WPARAM, LPARAM) -> LRESULT {
    ++handled;
    return 1;
  };
  ASSERT_TRUE(self.Register());
  const auto path = *EndpointSocketPath("TQUORVCFGMAIN");
  const auto runtime = path.parent_path();

  struct Case {
    bool openToOthers;  // true: folders and socket opened up, so only the credential check stands
    int childExit;
  };
  // With folders at 0700 and the socket at 0600, the other user cannot even connect (exit 2); with
  // them opened, it connects but is dropped unanswered (exit 0).
  for (const Case c : {Case{false, 2}, Case{true, 0}}) {
    const mode_t folderMode = c.openToOthers ? 0711 : 0700;
    // 0711 lets others pass through the folders without listing them.
    for (const auto& folder : {home.Root(), home.RuntimeDir(), runtime}) ::chmod(folder.c_str(), folderMode);
    ::chmod(path.c_str(), c.openToOthers ? 0777 : 0600);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ConnectAsNobody(path);
    int status = 0;
    // WaitUntil polls waitpid with WNOHANG, so a child that never ends fails the case instead of
    // hanging it.
    ASSERT_TRUE(WaitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.childExit) << "open to others: " << c.openToOthers;
  }
  // Modes are put back so the endpoint's own user keeps its usual access.
  for (const auto& folder : {home.Root(), home.RuntimeDir(), runtime}) ::chmod(folder.c_str(), 0700);
  ::chmod(path.c_str(), 0600);

  // The quit request from the other user never reached the handler.
  EXPECT_EQ(handled, 0);
  ASSERT_TRUE(PostMessageTo("TQUORVCFGMAIN", WM_SET_CURRENT_CPI, 1, 0));  // our own user still gets through
  EXPECT_TRUE(WaitUntil([&] { return handled == 1; }));
}

}  // namespace
}  // namespace quorv::platform
