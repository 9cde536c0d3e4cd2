#include "platform/peer_program.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/folders.h"

namespace quorv::platform {
namespace {

bool EndsWithExeIgnoringCase(std::string_view name) {
  if (name.size() <= 4) return false;
  const std::string_view tail = name.substr(name.size() - 4);
  return tail[0] == '.' && (tail[1] | 0x20) == 'e' && (tail[2] | 0x20) == 'x' && (tail[3] | 0x20) == 'e';
}

bool IsExecutableFile(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool StartPeerProgram(std::string_view exeName) {
  // Only a program of the suite's own folder may be started this way.
  if (exeName.empty() || exeName.find('/') != std::string_view::npos || exeName == "." || exeName == "..") {
    return false;
  }
  const std::filesystem::path folder = ProgramFolder();
  std::filesystem::path program = folder / std::string(exeName);
  if (!IsExecutableFile(program) && EndsWithExeIgnoringCase(exeName)) {
    program = folder / std::string(exeName.substr(0, exeName.size() - 4));
  }
  if (!IsExecutableFile(program)) return false;
  return QProcess::startDetached(QString::fromStdString(program.string()), QStringList(),
                                 QString::fromStdString(folder.string()));
}

}  // namespace quorv::platform
