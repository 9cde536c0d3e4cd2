/*
 * Client side of the control socket, plus small argument parsers that the server also uses.
 * SendCommand connects to the control socket in the runtime folder and writes the words as one
 * space-joined line ending in a newline. It then reads until the server closes and maps the answer
 * to an exit status: 0 for one starting with "ok\n", 1 for "error ", and 2 for anything else,
 * including no connection at all. ServerRunning makes the same connection only to see whether it
 * succeeds.
 */
#include "tools/virtual-mouse/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/own_user.h"
#include "tools/virtual-mouse/server.h"

namespace quorv::vmouse {
namespace {

// Only a virtual mouse of this user takes commands from here (and is counted as running).
int ConnectControl(const std::filesystem::path& runtimeFolder) {
  return platform::ConnectToOwnSocket(ControlSocketPath(runtimeFolder), SOCK_STREAM);
}

}  // namespace

// Runs of spaces, tabs or newlines count as one separator, and a blank line yields an empty
// vector.
std::vector<std::string> SplitWords(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::optional<std::uint32_t> ParseHex24(const std::string& text) {
  // Exactly six digits keep the value within 24 bits, so "00FF10" gives 0x00FF10, while "FF10" or
  // "0x0001" are refused.
  if (text.size() != 6) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else return std::nullopt;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  return value;
}

std::optional<std::uint32_t> ParseDecimal(const std::string& text, std::uint32_t max) {
  // Nine digits at most (999999999) cannot overflow uint32 before the comparison with max further
  // down.
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (value > max) return std::nullopt;
  return value;
}

int SendCommand(const std::filesystem::path& runtimeFolder, const std::vector<std::string>& words) {
  const int fd = ConnectControl(runtimeFolder);
  if (fd < 0) {
    std::fprintf(stderr, "virtual-mouse: no virtual mouse is running (start \"virtual-mouse serve\")\n");
    return 2;
  }
  std::string line;
  // The words are joined with single spaces, so {"memory", "44", "2"} becomes "memory 44 2\n".
  for (const auto& word : words) line += (line.empty() ? "" : " ") + word;
  line += "\n";
  // Covers partial sends and retries only on EINTR; any other failure stops sending, and the read
  // below still decides the result.
  for (std::size_t done = 0; done < line.size();) {
    const ssize_t n = ::send(fd, line.data() + done, line.size() - done, MSG_NOSIGNAL);
    if (n > 0) done += static_cast<std::size_t>(n);
    else if (n < 0 && errno == EINTR) continue;
    else break;
  }
  std::string answer;
  char buffer[65536];
  // Reads until end of stream, because the server closes the connection after its single reply.
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n > 0) answer.append(buffer, static_cast<std::size_t>(n));
    else if (n < 0 && errno == EINTR) continue;
    else break;
  }
  ::close(fd);
  if (answer.rfind("ok\n", 0) == 0) {
    // Only what follows the "ok\n" prefix is printed.
    std::fwrite(answer.data() + 3, 1, answer.size() - 3, stdout);
    return 0;
  }
  if (answer.rfind("error ", 0) == 0) {
    std::fprintf(stderr, "virtual-mouse: %s", answer.c_str() + 6);
    return 1;
  }
  std::fprintf(stderr, "virtual-mouse: the virtual mouse gave no answer\n");
  return 2;
}

bool ServerRunning(const std::filesystem::path& runtimeFolder) {
  const int fd = ConnectControl(runtimeFolder);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace quorv::vmouse
