#pragma once
// `virtual-mouse serve`: one thread, one epoll loop over the published collections and
// their connections (every program gets its own), the control socket of the command line,
// the stand-in filter driver's socket and the termination signals.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/virtual-mouse/boot_loader.h"
#include "tools/virtual-mouse/mouse_device.h"

namespace quorv::vmouse {

// The control socket of the running virtual mouse (stream socket: one command line in,
// "ok" or "error <reason>" and the output back).
std::filesystem::path ControlSocketPath(const std::filesystem::path& runtimeFolder);

class Server {
 public:
  Server(std::filesystem::path runtimeFolder, std::string driverDeviceName);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Sets everything up and publishes the devices; false with the reason.
  bool Start(std::string& error);
  // Serves until quit or a termination signal; the exit status.
  int Run();

 private:
  enum class Kind { Signal, Control, ControlClient, Driver, DriverClient, Listen, DeviceClient, BootTimer };
  struct Watch {
    Watch() = default;
    Watch(Kind k, std::size_t c = 0) : kind(k), collection(c) {}
    Kind kind = Kind::Signal;
    std::size_t collection = 0;
    std::string text;  // control clients: the command line read so far
  };
  struct Published {
    CollectionSpec spec;
    int listenFd = -1;
  };

  bool Add(int fd, Watch watch);
  void Close(int fd);
  bool Publish(std::string& error);
  void Unpublish();
  void Accept(int listenFd, Kind kind, std::size_t collection);
  void ServeDevice(int fd, std::size_t collection);
  void ServeDriver(int fd);
  void ServeControl(int fd);
  std::string Execute(const std::vector<std::string>& words, bool& ok);
  void PushInput(const std::vector<std::uint8_t>& report);
  // The mouse leaves and, after the boot delay, its boot loader appears; and back.
  void EnterBootLoader(long delayMs);
  void ReturnToMouse();
  void BootTimerExpired();
  void AfterBootCommand();
  std::string ExecuteBootVerb(const std::vector<std::string>& words, bool& ok);

  std::filesystem::path runtime_;
  std::filesystem::path publishFolder_;
  std::string driverName_;
  int epoll_ = -1;
  bool quit_ = false;
  bool plugged_ = false;
  std::map<int, Watch> watches_;
  std::vector<Published> collections_;
  MouseDevice mouse_;
  BootLoader boot_{[this](std::string line) { mouse_.Note(std::move(line)); }};
  bool inBootLoader_ = false;
  long bootDelayMs_ = 500;  // from command 6 (1, 0) to the boot loader's arrival; -1: never
  int bootTimer_ = -1;
  FilterDriverStandIn driver_;
};

}  // namespace quorv::vmouse
