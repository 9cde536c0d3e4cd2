// A second program for the message bus tests: registers a window class and answers
// messages in the ways the test asks for on the command line.
//
//   quorv_bus_peer --class NAME [--lock NAME] [--log FILE] [--relay MSG=CLASS:MSG2]...
//                  [--hang MSG] [--slow MSG] [--throw-on MSG] [--quit-on MSG]
//
// Every handled message is appended to the log as "MSG WPARAM LPARAM", a raise request as
// "raise". A sent message is answered with WPARAM * 1000 + LPARAM, unless:
//   --relay    on MSG, sends MSG2 with the same parameters to CLASS and answers its
//              result + 1 (logged as "relay MSG2 RESULT");
//   --hang     on MSG, never answers (sleeps on the main thread);
//   --slow     on MSG, takes 300 ms before it answers;
//   --throw-on on MSG, the handler throws;
//   --quit-on  on MSG, the program ends.
// Exit codes: 0 normal end, 2 bad arguments or registration failed, 3 the lock is held
// by another instance, 4 the lock is unavailable.
#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/single_instance.h"
#include "platform/window_messages.h"

namespace {

using namespace quorv::platform;

struct Relay {
  std::string target;
  UINT message = 0;
};

struct Options {
  std::string className;
  std::string lockName;
  std::string logPath;
  std::map<UINT, Relay> relays;
  std::map<UINT, int> hangs, slows, throws, quits;
};

void Log(const Options& options, const std::string& line) {
  if (options.logPath.empty()) return;
  if (FILE* file = std::fopen(options.logPath.c_str(), "a")) {
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
  }
}

bool Parse(int argc, char** argv, Options& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--class") options.className = value;
    else if (flag == "--lock") options.lockName = value;
    else if (flag == "--log") options.logPath = value;
    else if (flag == "--hang") options.hangs[std::stoul(value)] = 1;
    else if (flag == "--slow") options.slows[std::stoul(value)] = 1;
    else if (flag == "--throw-on") options.throws[std::stoul(value)] = 1;
    else if (flag == "--quit-on") options.quits[std::stoul(value)] = 1;
    else if (flag == "--relay") {
      const auto equals = value.find('='), colon = value.find(':');
      if (equals == std::string::npos || colon == std::string::npos || colon < equals) return false;
      options.relays[std::stoul(value.substr(0, equals))] =
          Relay{value.substr(equals + 1, colon - equals - 1), static_cast<UINT>(std::stoul(value.substr(colon + 1)))};
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && !options.className.empty();
}

LRESULT Handle(const Options& options, UINT message, WPARAM wParam, LPARAM lParam) {
  Log(options, std::to_string(message) + " " + std::to_string(wParam) + " " + std::to_string(lParam));
  if (options.hangs.count(message)) {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  if (options.slows.count(message)) std::this_thread::sleep_for(std::chrono::milliseconds(300));
  if (options.throws.count(message)) throw std::runtime_error("handler asked to fail");
  if (options.quits.count(message)) {
    QCoreApplication::quit();
    return 0;
  }
  if (const auto relay = options.relays.find(message); relay != options.relays.end()) {
    const LRESULT result = SendMessageTo(relay->second.target, relay->second.message, wParam, lParam);
    Log(options, "relay " + std::to_string(relay->second.message) + " " + std::to_string(result));
    return result + 1;
  }
  // Wrapping arithmetic: the tests pass extreme values through unchanged.
  return static_cast<LRESULT>(wParam * 1000 + static_cast<WPARAM>(lParam));
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  try {
    if (!Parse(argc, argv, options)) {
      std::fprintf(stderr, "quorv_bus_peer: bad arguments\n");
      return 2;
    }
  } catch (const std::exception&) {
    std::fprintf(stderr, "quorv_bus_peer: bad number\n");
    return 2;
  }

  std::unique_ptr<SingleInstanceLock> lock;
  if (!options.lockName.empty()) {
    lock = std::make_unique<SingleInstanceLock>(options.lockName);
    if (lock->State() == SingleInstanceLock::HeldByAnother) return 3;
    if (lock->State() == SingleInstanceLock::Unavailable) {
      std::fprintf(stderr, "quorv_bus_peer: %s\n", lock->Error().c_str());
      return 4;
    }
  }

  QCoreApplication app(argc, argv);
  WindowEndpoint endpoint(options.className);
  endpoint.OnMessage = [&options](UINT message, WPARAM wParam, LPARAM lParam) {
    return Handle(options, message, wParam, lParam);
  };
  endpoint.OnRaise = [&options] { Log(options, "raise"); };
  endpoint.OnHandlerException = [&options](const std::exception& error) {
    Log(options, std::string("exception ") + error.what());
  };
  std::string error;
  if (!endpoint.Register(&error)) {
    std::fprintf(stderr, "quorv_bus_peer: %s\n", error.c_str());
    return 2;
  }
  return app.exec();
}
