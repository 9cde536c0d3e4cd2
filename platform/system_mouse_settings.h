#pragma once
// The system's mouse settings: pointer speed, the acceleration triple, wheel scroll lines
// and double-click time, the values Windows keeps per user and changes with
// SystemParametersInfoW and SetDoubleClickTime.
//
// Here the values are kept per user in the registry store (HKEY_CURRENT_USER\Control
// Panel\Mouse, 32-bit little-endian values), so that both programs read the same. What the
// desktop can take is handed on as well: on an X11 display the acceleration goes to the
// server's pointer control (XChangePointerControl), and the double-click time and the wheel
// scroll lines go to the program's own widgets through the sinks a program with windows
// installs.
//
// Every call may come from any thread: the apply hands the settings over on a worker.
// Tests install a RecordingMouseSettings in place of the stored one.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quorv::platform {

using BOOL = int;
using UINT_SPI = std::uint32_t;

// SystemParametersInfoW actions and flags this layer takes.
constexpr UINT_SPI SPI_GETMOUSE = 0x0003;
constexpr UINT_SPI SPI_SETMOUSE = 0x0004;
constexpr UINT_SPI SPI_GETWHEELSCROLLLINES = 0x0068;
constexpr UINT_SPI SPI_SETWHEELSCROLLLINES = 0x0069;
constexpr UINT_SPI SPI_GETMOUSESPEED = 0x0070;
constexpr UINT_SPI SPI_SETMOUSESPEED = 0x0071;
constexpr UINT_SPI SPIF_UPDATEINIFILE = 0x01;
constexpr UINT_SPI SPIF_SENDCHANGE = 0x02;

// First threshold, second threshold, acceleration (0 off, 1 doubled past the first
// threshold, 2 also quadrupled past the second), as Windows takes them.
struct MouseAcceleration {
  std::int32_t FirstThreshold = 0;
  std::int32_t SecondThreshold = 0;
  std::int32_t Acceleration = 0;
  friend bool operator==(const MouseAcceleration&, const MouseAcceleration&) = default;
};

// Windows' own defaults, used while nothing was stored.
constexpr MouseAcceleration kDefaultMouseAcceleration{6, 10, 1};
constexpr std::int32_t kDefaultPointerSpeed = 10;  // 1..20, 10 is the unscaled speed
constexpr std::uint32_t kDefaultWheelScrollLines = 3;
constexpr std::uint32_t kDefaultDoubleClickTime = 500;  // milliseconds

class SystemMouseSettings {
 public:
  virtual ~SystemMouseSettings() = default;
  // Each returns false, changing nothing, for a value the system refuses (a pointer speed
  // outside 1..20, an acceleration outside 0..2 or a negative threshold).
  virtual bool SetAcceleration(const MouseAcceleration& value) = 0;
  virtual bool SetPointerSpeed(std::int32_t speed) = 0;
  virtual bool SetWheelScrollLines(std::uint32_t lines) = 0;
  // 0 means the default time, as on Windows.
  virtual bool SetDoubleClickTime(std::uint32_t milliseconds) = 0;

  virtual MouseAcceleration Acceleration() const = 0;
  virtual std::int32_t PointerSpeed() const = 0;
  virtual std::uint32_t WheelScrollLines() const = 0;
  virtual std::uint32_t DoubleClickTime() const = 0;
};

// How the X server's pointer control expresses one acceleration triple: X has one
// threshold and one factor, so the strongest stage that the triple switches on is taken.
struct X11PointerControl {
  int Numerator = 1;
  int Denominator = 1;
  int Threshold = 0;
  friend bool operator==(const X11PointerControl&, const X11PointerControl&) = default;
};
X11PointerControl ToX11PointerControl(const MouseAcceleration& value);

// Hand the double-click time and the wheel scroll lines to the program's own widgets.
using DoubleClickTimeSink = std::function<void(std::uint32_t milliseconds)>;
using WheelScrollLinesSink = std::function<void(std::uint32_t lines)>;

// The real layer: registry store, X11 pointer control when $DISPLAY names a server, the sinks.
class StoredMouseSettings : public SystemMouseSettings {
 public:
  explicit StoredMouseSettings(DoubleClickTimeSink sink = {}, WheelScrollLinesSink wheelSink = {});

  bool SetAcceleration(const MouseAcceleration& value) override;
  bool SetPointerSpeed(std::int32_t speed) override;
  bool SetWheelScrollLines(std::uint32_t lines) override;
  bool SetDoubleClickTime(std::uint32_t milliseconds) override;
  MouseAcceleration Acceleration() const override;
  std::int32_t PointerSpeed() const override;
  std::uint32_t WheelScrollLines() const override;
  std::uint32_t DoubleClickTime() const override;

  // Hands the stored double-click time and wheel scroll lines to the sinks (at program start).
  void ApplyStoredDoubleClickTime();

 private:
  DoubleClickTimeSink sink_;
  WheelScrollLinesSink wheelSink_;
};

// Keeps the values in memory and records every change, in order, for tests.
class RecordingMouseSettings : public SystemMouseSettings {
 public:
  struct Call {
    std::string What;  // "acceleration", "speed", "wheel", "double-click"
    std::vector<std::int64_t> Values;
    friend bool operator==(const Call&, const Call&) = default;
  };

  bool SetAcceleration(const MouseAcceleration& value) override;
  bool SetPointerSpeed(std::int32_t speed) override;
  bool SetWheelScrollLines(std::uint32_t lines) override;
  bool SetDoubleClickTime(std::uint32_t milliseconds) override;
  MouseAcceleration Acceleration() const override;
  std::int32_t PointerSpeed() const override;
  std::uint32_t WheelScrollLines() const override;
  std::uint32_t DoubleClickTime() const override;

  std::vector<Call> Calls() const;
  // Waits until at least `count` calls were recorded; false when `timeoutMs` passed first.
  bool WaitForCalls(std::size_t count, int timeoutMs) const;

 private:
  void Record(Call call);

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Call> calls_;
  MouseAcceleration acceleration_ = kDefaultMouseAcceleration;
  std::int32_t speed_ = kDefaultPointerSpeed;
  std::uint32_t wheel_ = kDefaultWheelScrollLines;
  std::uint32_t doubleClick_ = kDefaultDoubleClickTime;
};

// Stored values found there but unreadable (a pipe, a folder or a device in place of the
// value's file): their defaults stand in until the next save replaces them. Each is listed
// once per process, with the path and the reason, for the program to tell the user.
std::vector<std::string> TakeUnreadableMouseSettings();

// The layer the program uses: a StoredMouseSettings without sink until one is installed.
// Install returns the one it replaces.
std::shared_ptr<SystemMouseSettings> InstalledMouseSettings();
std::shared_ptr<SystemMouseSettings> InstallMouseSettings(std::shared_ptr<SystemMouseSettings> settings);

// The Windows calls over the installed layer. SystemParametersInfoW takes the six actions
// above (the SET ones as Windows reads their arguments: SPI_SETMOUSE an int[3] at pvParam,
// SPI_SETMOUSESPEED the speed as the pointer value itself, SPI_SETWHEELSCROLLLINES the
// lines in uiParam); the values are always kept, whatever fWinIni says. Anything else
// gives FALSE.
BOOL SystemParametersInfoW(UINT_SPI uiAction, UINT_SPI uiParam, void* pvParam, UINT_SPI fWinIni);
BOOL SetDoubleClickTime(UINT_SPI uInterval);
UINT_SPI GetDoubleClickTime();

}  // namespace quorv::platform
