// virtual-mouse: stands in for the mouse, its filter driver its boot loader so
// that the programs and their tests run without the hardware.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "platform/ini_file.h"
#include "tools/virtual-mouse/command_line.h"
#include "tools/virtual-mouse/server.h"

namespace {

// Printed to stdout for --help or -h, and to stderr (with status 1) when no arguments are given.
const char kUsage[] =
    "usage: virtual-mouse COMMAND\n"
    "  serve                 run the mouse and its filter driver until quit, SIGINT or SIGTERM\n"
    "  quit                  end the running virtual mouse\n"
    "  keys HEX6             send input report 7 with that 24-bit key bitmap (000001 is key 0)\n"
    "  event KIND VALUE      send input report 8 (1 profile, 2 CPI level, 6 report rate, 7 other)\n"
    "  unplug | plug         take the mouse away or bring it back\n"
    "  memory ADDRESS LENGTH print device memory bytes (decimal address and length)\n"
    "  log [--clear]         print the feature reports received (and then forget them)\n"
    "  driver                print the CPI table and level the filter driver holds\n"
    "  boot-loader           turn into the boot loader now (as command 6 (1, 0) does, without delay)\n"
    "  boot-delay MS|never   how long the boot loader takes to appear after command 6 (1, 0)\n"
    "  boot-fault F          none | erase | incompatible | corrupt OFFSET | fail-read BLOCK |\n"
    "                        unplug-after BLOCKS (the boot loader is pulled after that many writes) |\n"
    "                        unanswered 5|1 (that command does its work, its answer never comes)\n"
    "  firmware [OFF LEN]    print the mode and the boot loader's state, or flash bytes as hex\n";

// The driver channel name comes from DEVICE/DeviceName in config.ini next to the program; a
// missing or empty value falls back to the built-in name.
std::string DriverDeviceName() {
  const auto ini = quorv::platform::IniFile::Load(quorv::platform::ProgramFolder() / "config.ini");
  const std::string name = ini.ReadString("DEVICE", "DeviceName", "usbkvtd00001");
  return name.empty() ? "usbkvtd00001" : name;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  if (words.empty() || words[0] == "--help" || words[0] == "-h") {
    std::fputs(kUsage, words.empty() ? stderr : stdout);
    return words.empty() ? 1 : 0;
  }
  // The runtime folder is checked before anything else; a folder moved aside is reported, and
  // having no usable folder ends with status 2.
  const auto state = quorv::platform::CheckRuntimeFolder();
  if (state.MovedAsideTo) {
    std::fprintf(stderr, "virtual-mouse: %s was open to other users; nothing in it was used, it was moved to %s\n",
                 state.Path.c_str(), state.MovedAsideTo->c_str());
  }
  if (!state.Folder) {
    std::fprintf(stderr, "virtual-mouse: %s\n", state.Error.c_str());
    return 2;
  }
  const auto runtime = state.Folder;
  std::string error;
  // Every verb other than serve is forwarded as it stands to the running server, which does all
  // checking, and the exit status is SendCommand's.
  if (words[0] != "serve") return quorv::vmouse::SendCommand(*runtime, words);
  if (words.size() != 1) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  // Without this check, Start would unlink the running server's control socket and bind a new one
  // in its place.
  if (quorv::vmouse::ServerRunning(*runtime)) {
    std::fprintf(stderr, "virtual-mouse: a virtual mouse is already running\n");
    return 1;
  }
  quorv::vmouse::Server server(*runtime, DriverDeviceName());
  if (!server.Start(error)) {
    std::fprintf(stderr, "virtual-mouse: %s\n", error.c_str());
    return 1;
  }
  // Blocks until quit, SIGINT or SIGTERM; the server's destructor then removes what it published.
  return server.Run();
}
