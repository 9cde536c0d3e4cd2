#include "platform/window_messages.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/folders.h"
#include "platform/message_frame.h"
#include "platform/own_user.h"

namespace quorv::platform {
namespace {

// A peer of the same user that opens more connections than this without closing them is
// misbehaving; further connections are closed at once instead of using up descriptors.
constexpr std::size_t kMaxConnections = 64;
constexpr std::size_t kMaxClassNameLength = 64;

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

bool IsMainThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

// Class names become file names: plain letters, digits, '_', '-' and '.', not starting
// with '.', so no name can leave the runtime folder.
bool IsPlainClassName(std::string_view name) {
  if (name.empty() || name.size() > kMaxClassNameLength || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
  });
}

bool FillAddress(const std::filesystem::path& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return true;
}

// Writes one whole frame without blocking. False with errno set on failure; a frame that
// went out only in part counts as EAGAIN, and that connection is no longer usable.
bool WriteFrame(int fd, const MessageFrame& frame) {
  for (;;) {
    const ssize_t n = ::send(fd, &frame, sizeof(frame), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n == static_cast<ssize_t>(sizeof(frame))) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n >= 0) errno = EAGAIN;
    return false;
  }
}

MessageFrame MakeFrame(MessageFrameKind kind, UINT message, WPARAM wParam, LPARAM lParam) {
  MessageFrame frame;
  frame.kind = static_cast<std::uint32_t>(kind);
  frame.message = message;
  frame.wParam = wParam;
  frame.lParam = lParam;
  return frame;
}

// Connects to the endpoint at `path` without blocking. ECONNREFUSED in `connectError`
// means nobody listens there any more (the socket of a program that died).
UniqueFd ConnectToPath(const std::filesystem::path& path, int* connectError = nullptr) {
  sockaddr_un address;
  if (!FillAddress(path, address)) return {};
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.Valid()) return {};
  int rc;
  do {
    rc = ::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    if (connectError) *connectError = errno;
    return {};
  }
  return fd;
}

// A connection to the live endpoint of a class that belongs to this user, or none.
UniqueFd ConnectToEndpoint(std::string_view className) {
  const auto path = EndpointSocketPath(className);
  if (!path || !IsOwnSocketFile(*path)) return {};
  UniqueFd fd = ConnectToPath(*path);
  if (!fd.Valid() || !PeerIsSameUser(fd.Get())) return {};
  return fd;
}

void ReportHandlerException(const std::function<void(const std::exception&)>& report, const std::exception& error,
                            const std::string& className) {
  if (report) {
    try {
      report(error);
      return;
    } catch (...) {
      // A failing reporter must not unwind into the event loop either; fall back to the log.
    }
  }
  qWarning("%s: message handler failed: %s", className.c_str(), error.what());
}

}  // namespace

// The live part of a WindowEndpoint. It outlives its WindowEndpoint while a handler that
// destroyed the window is still on the stack, and it is shared with the wait loop of
// SendMessageTo, which serves every endpoint of the process while it waits.
class EndpointCore : public std::enable_shared_from_this<EndpointCore> {
 public:
  struct Connection {
    UniqueFd fd;
    std::string buffer;
    QSocketNotifier* notifier = nullptr;
    bool busy = false;  // a sent message of this connection is being handled
    bool closed = false;
  };

  // One descriptor the wait loop watches and what to do when it is ready.
  struct Watch {
    int fd;
    std::function<void()> onReady;
  };

  EndpointCore(WindowEndpoint* owner, std::string className)
      : owner_(owner), className_(std::move(className)), context_(new QObject) {}

  ~EndpointCore() {
    Close();
    if (context_) context_->deleteLater();
  }

  const std::string& ClassName() const { return className_; }
  bool IsListening() const { return listenFd_.Valid(); }
  void Detach() { owner_ = nullptr; }

  bool Listen(std::string* error);
  void Close();
  void CollectWatches(std::vector<Watch>& watches);
  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  void AcceptPending();
  void Service(const std::shared_ptr<Connection>& connection);
  void ProcessFrames(const std::shared_ptr<Connection>& connection);
  void Answer(const std::shared_ptr<Connection>& connection, const MessageFrame& request);
  void CloseConnection(const std::shared_ptr<Connection>& connection);
  void Queue(const MessageFrame& frame);
  void Drain();
  void DispatchRaise();
  bool SocketFileIsOurs() const;

  WindowEndpoint* owner_;
  std::string className_;
  UniqueFd listenFd_;
  std::filesystem::path socketPath_;
  dev_t socketDevice_ = 0;
  ino_t socketInode_ = 0;
  QObject* context_;  // receiver of queued drains and parent of the notifiers
  QSocketNotifier* listenNotifier_ = nullptr;
  std::vector<std::shared_ptr<Connection>> connections_;
  std::deque<MessageFrame> queue_;
  bool drainScheduled_ = false;
};

namespace {

// The endpoints of this process; touched only on the main thread.
std::vector<std::weak_ptr<EndpointCore>>& Endpoints() {
  static std::vector<std::weak_ptr<EndpointCore>> endpoints;
  return endpoints;
}

std::shared_ptr<EndpointCore> FindLocalEndpoint(std::string_view className) {
  for (const auto& weak : Endpoints()) {
    if (auto core = weak.lock(); core && core->IsListening() && core->ClassName() == className) return core;
  }
  return nullptr;
}

// Notifiers may be the very object whose signal is running; they go on the next loop turn.
void RetireNotifier(QSocketNotifier*& notifier) {
  if (!notifier) return;
  notifier->setEnabled(false);
  notifier->deleteLater();
  notifier = nullptr;
}

// Held while a class's socket is checked and bound, so two programs registering the same
// class at once cannot both decide the old socket is stale and unlink each other's.
// The lock file is never followed through a symlink: whatever stands in its place, no
// file is created or opened anywhere else.
class BindGuard {
 public:
  explicit BindGuard(const std::filesystem::path& socketPath)
      : path_(socketPath.native() + ".bind-lock"),
        // A lock, never read: opened without following a link or waiting.
        fd_(::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600)) {
    if (!fd_.Valid()) {
      error_ = "cannot open " + path_ + ": " + std::strerror(errno);
      return;
    }
    struct stat st {};
    if (::fstat(fd_.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
      error_ = path_ + " is not a lock file of this user's own";
      fd_.Reset();
      return;
    }
    while (::flock(fd_.Get(), LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  bool Held() const { return fd_.Valid(); }
  const std::string& Error() const { return error_; }

 private:
  std::string path_;
  UniqueFd fd_;
  std::string error_;
};

}  // namespace

bool EndpointCore::Listen(std::string* error) {
  if (IsListening()) return true;
  if (!IsMainThread()) {
    if (error) *error = "window endpoints are registered on the main thread";
    return false;
  }
  const auto path = EndpointSocketPath(className_, error);
  if (!path) return false;
  const BindGuard guard(*path);
  if (!guard.Held()) {
    if (error) *error = guard.Error();
    return false;
  }

  struct stat st {};
  if (::lstat(path->c_str(), &st) == 0) {
    if (S_ISSOCK(st.st_mode)) {
      int connectError = 0;
      if (ConnectToPath(*path, &connectError).Valid() || connectError != ECONNREFUSED) {
        if (error) *error = "a window of class " + className_ + " is already registered";
        return false;
      }
    }
    // A socket nobody listens on, or a stray file of that name: the name is ours to take.
    if (::unlink(path->c_str()) != 0 && errno != ENOENT) {
      if (error) *error = "cannot remove " + path->string() + ": " + std::strerror(errno);
      return false;
    }
  }

  sockaddr_un address;
  FillAddress(*path, address);
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.Valid() || ::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      ::chmod(path->c_str(), 0600) != 0 || ::listen(fd.Get(), SOMAXCONN) != 0 || ::lstat(path->c_str(), &st) != 0) {
    if (error) *error = "cannot listen on " + path->string() + ": " + std::strerror(errno);
    return false;
  }

  listenFd_ = std::move(fd);
  socketPath_ = *path;
  socketDevice_ = st.st_dev;
  socketInode_ = st.st_ino;
  listenNotifier_ = new QSocketNotifier(listenFd_.Get(), QSocketNotifier::Read, context_);
  std::weak_ptr<EndpointCore> weak = weak_from_this();
  QObject::connect(listenNotifier_, &QSocketNotifier::activated, context_, [weak] {
    if (auto self = weak.lock()) self->AcceptPending();
  });
  Endpoints().push_back(weak);
  return true;
}

bool EndpointCore::SocketFileIsOurs() const {
  struct stat st {};
  return ::lstat(socketPath_.c_str(), &st) == 0 && st.st_dev == socketDevice_ && st.st_ino == socketInode_;
}

void EndpointCore::Close() {
  auto& endpoints = Endpoints();
  endpoints.erase(std::remove_if(endpoints.begin(), endpoints.end(),
                                 [this](const std::weak_ptr<EndpointCore>& weak) {
                                   const auto core = weak.lock();
                                   return !core || core.get() == this;
                                 }),
                  endpoints.end());
  RetireNotifier(listenNotifier_);
  if (listenFd_.Valid() && SocketFileIsOurs()) ::unlink(socketPath_.c_str());
  listenFd_.Reset();
  // A connection whose sent message is being handled still gets its answer; it closes
  // itself when the handler returns.
  for (const auto& connection : std::vector(connections_)) {
    if (!connection->busy) CloseConnection(connection);
  }
  queue_.clear();
}

void EndpointCore::AcceptPending() {
  // A handful per turn, so a flood of connections cannot hold the main thread.
  for (int i = 0; i < 16 && listenFd_.Valid(); ++i) {
    UniqueFd fd(::accept4(listenFd_.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!fd.Valid()) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    if (!PeerIsSameUser(fd.Get()) || connections_.size() >= kMaxConnections) continue;  // closed unread

    auto connection = std::make_shared<Connection>();
    connection->fd = std::move(fd);
    connection->notifier = new QSocketNotifier(connection->fd.Get(), QSocketNotifier::Read, context_);
    std::weak_ptr<EndpointCore> weakSelf = weak_from_this();
    std::weak_ptr<Connection> weakConnection = connection;
    QObject::connect(connection->notifier, &QSocketNotifier::activated, context_, [weakSelf, weakConnection] {
      auto self = weakSelf.lock();
      auto connection = weakConnection.lock();
      if (self && connection) self->Service(connection);
    });
    connections_.push_back(std::move(connection));
  }
}

void EndpointCore::Service(const std::shared_ptr<Connection>& connection) {
  if (connection->closed || connection->busy) return;
  // One read per turn; the descriptor stays readable while more is waiting.
  char chunk[kMessageFrameSize * 16];
  ssize_t n;
  do {
    n = ::recv(connection->fd.Get(), chunk, sizeof(chunk), 0);
  } while (n < 0 && errno == EINTR);
  if (n > 0) {
    connection->buffer.append(chunk, static_cast<std::size_t>(n));
    ProcessFrames(connection);
    return;
  }
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
  CloseConnection(connection);  // end of stream or a broken connection; a partial frame is dropped
}

void EndpointCore::ProcessFrames(const std::shared_ptr<Connection>& connection) {
  while (!connection->closed && !connection->busy && connection->buffer.size() >= kMessageFrameSize) {
    MessageFrame frame;
    std::memcpy(&frame, connection->buffer.data(), kMessageFrameSize);
    connection->buffer.erase(0, kMessageFrameSize);
    if (IsWellFormed(frame, MessageFrameKind::Post) || IsWellFormed(frame, MessageFrameKind::Raise)) {
      Queue(frame);
    } else if (IsWellFormed(frame, MessageFrameKind::Send)) {
      Answer(connection, frame);
    } else {
      CloseConnection(connection);  // not one of ours: nothing after it can be trusted either
    }
  }
}

void EndpointCore::Answer(const std::shared_ptr<Connection>& connection, const MessageFrame& request) {
  // While the handler runs, this connection is left alone: a nested wait must not read
  // the next request of the same connection and answer it out of order.
  connection->busy = true;
  if (connection->notifier) connection->notifier->setEnabled(false);
  const LRESULT result = Dispatch(request.message, request.wParam, request.lParam);
  connection->busy = false;

  MessageFrame reply = MakeFrame(MessageFrameKind::Reply, request.message, request.wParam, request.lParam);
  reply.result = result;
  if (connection->closed || !WriteFrame(connection->fd.Get(), reply) || !IsListening()) {
    CloseConnection(connection);  // the sender gave up, or this endpoint closed meanwhile
    return;
  }
  if (connection->notifier) connection->notifier->setEnabled(true);
}

void EndpointCore::CloseConnection(const std::shared_ptr<Connection>& connection) {
  if (connection->closed) return;
  connection->closed = true;
  RetireNotifier(connection->notifier);
  connection->fd.Reset();
  connection->buffer.clear();
  connections_.erase(std::remove(connections_.begin(), connections_.end(), connection), connections_.end());
}

void EndpointCore::CollectWatches(std::vector<Watch>& watches) {
  auto self = shared_from_this();
  if (listenFd_.Valid()) watches.push_back({listenFd_.Get(), [self] { self->AcceptPending(); }});
  for (const auto& connection : connections_) {
    if (connection->busy || connection->closed) continue;
    watches.push_back({connection->fd.Get(), [self, connection] { self->Service(connection); }});
  }
}

void EndpointCore::Queue(const MessageFrame& frame) {
  queue_.push_back(frame);
  if (drainScheduled_) return;
  drainScheduled_ = true;
  std::weak_ptr<EndpointCore> weak = weak_from_this();
  QMetaObject::invokeMethod(
      context_,
      [weak] {
        if (auto self = weak.lock()) self->Drain();
      },
      Qt::QueuedConnection);
}

void EndpointCore::Drain() {
  drainScheduled_ = false;
  auto keepAlive = shared_from_this();
  while (!queue_.empty() && owner_) {
    const MessageFrame frame = queue_.front();
    queue_.pop_front();
    if (frame.kind == static_cast<std::uint32_t>(MessageFrameKind::Raise)) DispatchRaise();
    else Dispatch(frame.message, frame.wParam, frame.lParam);
  }
}

LRESULT EndpointCore::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!owner_) return 0;
  // Copies: the handler may destroy its own window, and with it these members.
  const MessageHandler handler = owner_->OnMessage;
  const auto report = owner_->OnHandlerException;
  if (!handler) return 0;
  try {
    return handler(message, wParam, lParam);
  } catch (const std::exception& error) {
    ReportHandlerException(report, error, className_);
  } catch (...) {
    qWarning("%s: message handler failed with an unknown exception", className_.c_str());
  }
  return 0;
}

void EndpointCore::DispatchRaise() {
  if (!owner_) return;
  const auto raise = owner_->OnRaise;
  const auto report = owner_->OnHandlerException;
  if (!raise) return;
  try {
    raise();
  } catch (const std::exception& error) {
    ReportHandlerException(report, error, className_);
  } catch (...) {
    qWarning("%s: raise handler failed with an unknown exception", className_.c_str());
  }
}

WindowEndpoint::WindowEndpoint(std::string className)
    : className_(std::move(className)), core_(std::make_shared<EndpointCore>(this, className_)) {}

WindowEndpoint::~WindowEndpoint() {
  core_->Detach();
  core_->Close();
}

bool WindowEndpoint::Register(std::string* error) { return core_->Listen(error); }

bool WindowEndpoint::IsRegistered() const { return core_->IsListening(); }

std::optional<std::filesystem::path> EndpointSocketPath(std::string_view className, std::string* error) {
  if (!IsPlainClassName(className)) {
    if (error) *error = "not a window class name: " + std::string(className);
    return std::nullopt;
  }
  const auto folder = RuntimeFolder(error);
  if (!folder) return std::nullopt;
  std::filesystem::path path = *folder / (std::string(className) + ".socket");
  sockaddr_un address;
  if (!FillAddress(path, address)) {
    if (error) *error = "the runtime folder path is too long for a socket: " + path.string();
    return std::nullopt;
  }
  return path;
}

bool FindWindow(std::string_view className) { return ConnectToEndpoint(className).Valid(); }

namespace {

// Posts to one class travel on one kept connection, so the receiver handles them in the
// order they were posted (a burst of CPI levels must end on the last one). Any thread may
// post, hence the lock.
struct PostChannels {
  std::mutex mutex;
  std::map<std::string, UniqueFd, std::less<>> connections;
};

PostChannels& Channels() {
  static PostChannels channels;
  return channels;
}

bool PostFrame(std::string_view className, const MessageFrame& frame) {
  PostChannels& channels = Channels();
  const std::lock_guard<std::mutex> lock(channels.mutex);
  if (const auto kept = channels.connections.find(className); kept != channels.connections.end()) {
    if (WriteFrame(kept->second.Get(), frame)) return true;
    const bool peerGone = errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN;
    channels.connections.erase(kept);
    // A peer that stopped reading loses the message; one that went away may have been
    // replaced by a new instance of the program, which gets a fresh connection.
    if (!peerGone) return false;
  }
  UniqueFd fd = ConnectToEndpoint(className);
  if (!fd.Valid() || !WriteFrame(fd.Get(), frame)) return false;
  channels.connections.emplace(std::string(className), std::move(fd));
  return true;
}

}  // namespace

bool PostMessageTo(std::string_view className, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostFrame(className, MakeFrame(MessageFrameKind::Post, message, wParam, lParam));
}

bool ShowAndRaiseWindow(std::string_view className) {
  return PostFrame(className, MakeFrame(MessageFrameKind::Raise, 0, 0, 0));
}

LRESULT SendMessageTo(std::string_view className, UINT message, WPARAM wParam, LPARAM lParam,
                      std::chrono::milliseconds timeout) {
  const bool serveOwnEndpoints = IsMainThread();
  if (serveOwnEndpoints) {
    if (auto local = FindLocalEndpoint(className)) return local->Dispatch(message, wParam, lParam);
  }
  const UniqueFd fd = ConnectToEndpoint(className);
  if (!fd.Valid() || !WriteFrame(fd.Get(), MakeFrame(MessageFrameKind::Send, message, wParam, lParam))) return 0;

  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + timeout;
  std::string reply;
  std::vector<EndpointCore::Watch> watches;
  std::vector<pollfd> fds;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return 0;

    watches.clear();
    if (serveOwnEndpoints) {
      for (const auto& weak : std::vector(Endpoints())) {
        if (auto core = weak.lock()) core->CollectWatches(watches);
      }
    }
    fds.assign(1, pollfd{fd.Get(), POLLIN, 0});
    for (const auto& watch : watches) fds.push_back(pollfd{watch.fd, POLLIN, 0});

    const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(std::min<long long>(left.count(), 1 << 30)));
    if (ready < 0 && errno != EINTR) return 0;
    if (ready <= 0) continue;

    if (fds[0].revents != 0) {
      char buffer[kMessageFrameSize];
      const ssize_t n = ::recv(fd.Get(), buffer, kMessageFrameSize - reply.size(), 0);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return 0;  // peer gone
      if (n > 0) reply.append(buffer, static_cast<std::size_t>(n));
      if (reply.size() == kMessageFrameSize) {
        MessageFrame frame;
        std::memcpy(&frame, reply.data(), kMessageFrameSize);
        return IsWellFormed(frame, MessageFrameKind::Reply) && frame.message == message ? frame.result : 0;
      }
    }
    // Messages sent to this program while it waits are handled now, as the peer's answer
    // may depend on them; posted ones stay queued for the event loop.
    for (std::size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].revents != 0) watches[i - 1].onReady();
    }
  }
}

}  // namespace quorv::platform
