// Another local user, for the tests that show what the programs make of sockets and files
// somebody else could have made. Started as root; it becomes UID (group UID too, no
// supplementary groups) before it does anything else.
//
//   quorv_other_user UID serve KIND:PATH...
//       listens at each PATH (replacing what is there, mode 0777 so that anybody may
//       connect) and serves it as well as it can, so that a program that trusts it goes on
//       to use it. KIND: hid (a virtual HID collection: every request succeeds, a feature
//       read echoes), driver (the driver channel: every request succeeds) or stream (reads
//       and drops). Prints "listening PATH" once all listen, then "connect PATH" for every
//       connection and "frame PATH BYTES" for every frame or read it gets.
//   quorv_other_user UID connect KIND:PATH HEX
//       connects, sends the bytes HEX (one frame) and waits up to 3 s for an answer.
//       Exit 0: the connection was dropped unanswered; 1: answered; 2: could not connect.
//   quorv_other_user UID exec PROGRAM ARGS...
//       runs PROGRAM (a path) with ARGS as that user, in this environment.
// Output is flushed line by line; exit 5 when the user cannot be taken on.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <map>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

struct Endpoint {
  std::string kind;
  std::string path;
};

bool Split(const std::string& arg, Endpoint& out) {
  const auto colon = arg.find(':');
  if (colon == std::string::npos) return false;
  out = {arg.substr(0, colon), arg.substr(colon + 1)};
  return out.kind == "hid" || out.kind == "driver" || out.kind == "stream";
}

int TypeOf(const Endpoint& e) { return e.kind == "stream" ? SOCK_STREAM : SOCK_SEQPACKET; }

bool Address(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool BecomeUser(uid_t uid) {
  return ::setgroups(0, nullptr) == 0 && ::setresgid(uid, uid, uid) == 0 && ::setresuid(uid, uid, uid) == 0 &&
         ::getuid() == uid && ::geteuid() == uid;
}

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::vector<unsigned char> Answer(const Endpoint& e, const unsigned char* frame, std::size_t size) {
  std::vector<unsigned char> reply;
  if (e.kind == "hid" && size >= 1) {
    reply = {frame[0], 0, 0, 0, 0};
    if (frame[0] == 3) reply.insert(reply.end(), frame + 1, frame + size);  // feature read: echo
  } else if (e.kind == "driver") {
    reply = {0, 0, 0, 0};
  }
  return reply;
}

int Serve(const std::vector<Endpoint>& endpoints) {
  std::vector<pollfd> fds;
  std::map<int, std::size_t> owner;  // descriptor -> endpoint
  std::map<int, bool> listening;
  for (std::size_t i = 0; i < endpoints.size(); ++i) {
    sockaddr_un address;
    if (!Address(endpoints[i].path, address)) return 2;
    const int fd = ::socket(AF_UNIX, TypeOf(endpoints[i]) | SOCK_CLOEXEC, 0);
    ::unlink(endpoints[i].path.c_str());
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(endpoints[i].path.c_str(), 0777) != 0 || ::listen(fd, 64) != 0) {
      std::fprintf(stderr, "quorv_other_user: cannot listen on %s: %s\n", endpoints[i].path.c_str(),
                   std::strerror(errno));
      return 2;
    }
    fds.push_back({fd, POLLIN, 0});
    owner[fd] = i;
    listening[fd] = true;
  }
  Say("listening");
  for (;;) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    const std::vector<pollfd> ready = fds;
    for (const pollfd& p : ready) {
      if (p.revents == 0) continue;
      const Endpoint& e = endpoints[owner[p.fd]];
      if (listening[p.fd]) {
        const int client = ::accept4(p.fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        Say("connect " + e.path);
        fds.push_back({client, POLLIN, 0});
        owner[client] = owner[p.fd];
        listening[client] = false;
        continue;
      }
      unsigned char frame[70000];
      const ssize_t got = ::recv(p.fd, frame, sizeof frame, 0);
      if (got <= 0) {
        ::close(p.fd);
        std::erase_if(fds, [&](const pollfd& f) { return f.fd == p.fd; });
        continue;
      }
      Say("frame " + e.path + " " + std::to_string(got));
      const auto reply = Answer(e, frame, static_cast<std::size_t>(got));
      if (!reply.empty()) ::send(p.fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    }
  }
}

int Connect(const Endpoint& e, const std::string& hex) {
  std::vector<unsigned char> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  sockaddr_un address;
  const int fd = ::socket(AF_UNIX, TypeOf(e) | SOCK_CLOEXEC, 0);
  if (fd < 0 || !Address(e.path, address) || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    Say("refused");
    return 2;
  }
  if (::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) {
    Say("dropped");
    return 0;
  }
  pollfd wait{fd, POLLIN, 0};
  if (::poll(&wait, 1, 3000) != 1) {
    Say("no answer");
    return 3;
  }
  unsigned char reply[70000];
  const bool answered = ::recv(fd, reply, sizeof reply, 0) > 0;
  Say(answered ? "answered" : "dropped");
  return answered ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: quorv_other_user UID serve KIND:PATH... | UID connect KIND:PATH HEX | UID exec PROGRAM ARGS...\n");
    return 2;
  }
  const auto uid = static_cast<uid_t>(std::strtoul(argv[1], nullptr, 10));
  if (!BecomeUser(uid)) {
    std::fprintf(stderr, "quorv_other_user: cannot become user %u: %s\n", uid, std::strerror(errno));
    return 5;
  }
  const std::string verb = argv[2];
  if (verb == "exec") {
    ::execv(argv[3], argv + 3);
    std::fprintf(stderr, "quorv_other_user: cannot run %s: %s\n", argv[3], std::strerror(errno));
    return 127;
  }
  std::vector<Endpoint> endpoints;
  for (int i = 3; i < argc; ++i) {
    Endpoint e;
    if (verb == "connect" && i == 4) break;
    if (!Split(argv[i], e)) return 2;
    endpoints.push_back(e);
  }
  if (verb == "serve") return Serve(endpoints);
  if (verb == "connect" && argc == 5 && endpoints.size() == 1) return Connect(endpoints[0], argv[4]);
  return 2;
}
