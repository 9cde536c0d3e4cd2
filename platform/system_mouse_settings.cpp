/*
 * Keeps the mouse settings in the registry store and serves the Windows-style calls over whichever
 * SystemMouseSettings is installed. StoredMouseSettings writes each value as four little-endian
 * bytes and reads it back, falling back to the default when a value is missing, misshaped or out
 * of range. It also hands acceleration to the X server and wheel and double-click values to the
 * sinks. RecordingMouseSettings keeps the values in memory under one mutex and logs every accepted
 * change for tests. SystemParametersInfoW, SetDoubleClickTime and GetDoubleClickTime fetch the
 * installed layer on each call.
 */
#include "platform/system_mouse_settings.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>

#include "platform/registry.h"

namespace quorv::platform {
namespace {

constexpr const char* kMouseKey = "Control Panel\\Mouse";
constexpr const char* kThreshold1Value = "MouseThreshold1";
constexpr const char* kThreshold2Value = "MouseThreshold2";
constexpr const char* kAccelerationValue = "MouseSpeed";  // Windows' name for the acceleration stage
constexpr const char* kPointerSpeedValue = "MouseSensitivity";
constexpr const char* kWheelValue = "WheelScrollLines";
constexpr const char* kDoubleClickValue = "DoubleClickSpeed";

// Guards both lists below, which ReadStored may fill from any thread.
std::mutex unreadableLock;
// Entries are never removed, so a path is reported at most once even after
// TakeUnreadableMouseSettings empties the untold list.
std::vector<std::string> unreadableNoted;  // every path noted in this process
std::vector<std::string> unreadableUntold;

// A value that is there but cannot be read is told, once; a missing one is not.
void NoteUnreadable(const std::filesystem::path& path, const std::string& reason) {
  std::error_code ec;
  // A missing value is the normal unset case, and a path whose status cannot be read is also left
  // unreported.
  if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found || ec) return;
  const std::lock_guard hold(unreadableLock);
  if (std::find(unreadableNoted.begin(), unreadableNoted.end(), path.string()) != unreadableNoted.end()) return;
  unreadableNoted.push_back(path.string());
  unreadableUntold.push_back(path.filename().string() + " (" + path.string() + "): " + reason +
                             "; the default is used until the setting is saved again");
}

// The registry store is shared by both programs and by the apply's worker; each value is
// one small file replaced atomically, so no lock is needed between processes. Within one
// process the key is opened per call.
std::optional<std::int64_t> ReadStored(const char* name) {
  auto key = RegistryKey::Open(HKEY_CURRENT_USER, kMouseKey, false);
  if (!key) return std::nullopt;
  std::string error;
  const auto bytes = key->ReadBinary(name, &error);
  if (!bytes) NoteUnreadable(key->ValuePath(name), error);
  // A successful read of a length other than four bytes falls to the default without being
  // reported.
  if (!bytes || bytes->size() != 4) return std::nullopt;  // a value of another shape is not ours
  std::uint32_t v = 0;
  // Bytes are little-endian, read from the highest one down: {0x0A,0,0,0} gives 10, and
  // {0xFF,0xFF,0xFF,0xFF} gives 0xFFFFFFFF, which the cast turns into -1.
  for (int i = 3; i >= 0; --i) v = v << 8 | (*bytes)[static_cast<std::size_t>(i)];
  return static_cast<std::int32_t>(v);
}

bool WriteStored(const char* name, std::int64_t value) {
  auto key = RegistryKey::Open(HKEY_CURRENT_USER, kMouseKey, true);
  if (!key) return false;
  // The cast keeps the low 32 bits, so -1 is written as FF FF FF FF and ReadStored returns -1
  // again.
  const auto v = static_cast<std::uint32_t>(value);
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                 static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  return key->WriteBinary(name, bytes);
}

// Thresholds must not be negative and the stage must be 0, 1 or 2; both the setters and the read
// path use this check.
bool ValidAcceleration(const MouseAcceleration& value) {
  return value.FirstThreshold >= 0 && value.SecondThreshold >= 0 && value.Acceleration >= 0 && value.Acceleration <= 2;
}

// Only when a display is named: a program started without one (tests, a console) has no
// pointer of its own to change. Each call uses a connection of its own, so any thread may
// make it.
void SendToXServer(const MouseAcceleration& value) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return;
  Display* connection = XOpenDisplay(nullptr);
  if (connection == nullptr) return;
  const X11PointerControl control = ToX11PointerControl(value);
  // The two True arguments change both the acceleration factor and the threshold; XSync waits for
  // the server before the connection closes.
  XChangePointerControl(connection, True, True, control.Numerator, control.Denominator, control.Threshold);
  XSync(connection, False);
  XCloseDisplay(connection);
}

std::mutex installedLock;
std::shared_ptr<SystemMouseSettings> installed;

}  // namespace

std::vector<std::string> TakeUnreadableMouseSettings() {
  const std::lock_guard hold(unreadableLock);
  return std::exchange(unreadableUntold, {});
}

X11PointerControl ToX11PointerControl(const MouseAcceleration& value) {
  // Worked example: {6,10,1} gives factor 2/1 past 6, {6,10,2} gives 4/1 past 10, and stage 0
  // gives factor 1 with no threshold.
  if (value.Acceleration <= 0) return {1, 1, 0};
  if (value.Acceleration == 1) return {2, 1, value.FirstThreshold};
  return {4, 1, value.SecondThreshold};
}

// ---------------------------------------------------------------- stored

StoredMouseSettings::StoredMouseSettings(DoubleClickTimeSink sink, WheelScrollLinesSink wheelSink)
    : sink_(std::move(sink)), wheelSink_(std::move(wheelSink)) {}

bool StoredMouseSettings::SetAcceleration(const MouseAcceleration& value) {
  if (!ValidAcceleration(value)) return false;
  // The && chain stops at the first failed write, so the later values keep their old stored
  // values; the X server is still sent the new triple and the result reports only the store.
  const bool stored = WriteStored(kThreshold1Value, value.FirstThreshold) &&
                      WriteStored(kThreshold2Value, value.SecondThreshold) &&
                      WriteStored(kAccelerationValue, value.Acceleration);
  SendToXServer(value);
  return stored;
}

bool StoredMouseSettings::SetPointerSpeed(std::int32_t speed) {
  if (speed < 1 || speed > 20) return false;
  return WriteStored(kPointerSpeedValue, speed);
}

bool StoredMouseSettings::SetWheelScrollLines(std::uint32_t lines) {
  // The sink sees the new lines even when the write failed, so the widgets follow the request
  // rather than the store.
  const bool stored = WriteStored(kWheelValue, lines);
  if (wheelSink_) wheelSink_(lines);
  return stored;
}

bool StoredMouseSettings::SetDoubleClickTime(std::uint32_t milliseconds) {
  // Zero is replaced before storing, so 0 is never written and the sink gets 500.
  if (milliseconds == 0) milliseconds = kDefaultDoubleClickTime;
  const bool stored = WriteStored(kDoubleClickValue, milliseconds);
  if (sink_) sink_(milliseconds);
  return stored;
}

MouseAcceleration StoredMouseSettings::Acceleration() const {
  const auto first = ReadStored(kThreshold1Value);
  const auto second = ReadStored(kThreshold2Value);
  const auto stage = ReadStored(kAccelerationValue);
  // If any of the three values is missing, the whole default triple is used rather than a mix of
  // stored and default parts.
  if (!first || !second || !stage) return kDefaultMouseAcceleration;
  const MouseAcceleration value{static_cast<std::int32_t>(*first), static_cast<std::int32_t>(*second),
                                static_cast<std::int32_t>(*stage)};
  return ValidAcceleration(value) ? value : kDefaultMouseAcceleration;
}

std::int32_t StoredMouseSettings::PointerSpeed() const {
  const auto speed = ReadStored(kPointerSpeedValue);
  // A stored speed outside 1..20 reads as the default 10.
  return speed && *speed >= 1 && *speed <= 20 ? static_cast<std::int32_t>(*speed) : kDefaultPointerSpeed;
}

std::uint32_t StoredMouseSettings::WheelScrollLines() const {
  const auto lines = ReadStored(kWheelValue);
  return lines ? static_cast<std::uint32_t>(*lines) : kDefaultWheelScrollLines;
}

std::uint32_t StoredMouseSettings::DoubleClickTime() const {
  const auto time = ReadStored(kDoubleClickValue);
  // A stored zero or negative time reads as the default 500 ms.
  return time && *time > 0 ? static_cast<std::uint32_t>(*time) : kDefaultDoubleClickTime;
}

// The stored values are read afresh, so defaults reach the sinks when nothing was saved.
void StoredMouseSettings::ApplyStoredDoubleClickTime() {
  if (sink_) sink_(DoubleClickTime());
  if (wheelSink_) wheelSink_(WheelScrollLines());
}

// ---------------------------------------------------------------- recording

void RecordingMouseSettings::Record(Call call) {
  calls_.push_back(std::move(call));
  // Each setter already holds mutex_ when it calls this, so calls_ and the wait in WaitForCalls
  // see one order; notify_all wakes every waiter to recheck its count.
  changed_.notify_all();
}

bool RecordingMouseSettings::SetAcceleration(const MouseAcceleration& value) {
  std::lock_guard lock(mutex_);
  if (!ValidAcceleration(value)) return false;
  acceleration_ = value;
  Record({"acceleration", {value.FirstThreshold, value.SecondThreshold, value.Acceleration}});
  return true;
}

bool RecordingMouseSettings::SetPointerSpeed(std::int32_t speed) {
  std::lock_guard lock(mutex_);
  if (speed < 1 || speed > 20) return false;
  speed_ = speed;
  Record({"speed", {speed}});
  return true;
}

bool RecordingMouseSettings::SetWheelScrollLines(std::uint32_t lines) {
  std::lock_guard lock(mutex_);
  wheel_ = lines;
  Record({"wheel", {lines}});
  return true;
}

bool RecordingMouseSettings::SetDoubleClickTime(std::uint32_t milliseconds) {
  std::lock_guard lock(mutex_);
  doubleClick_ = milliseconds == 0 ? kDefaultDoubleClickTime : milliseconds;
  Record({"double-click", {doubleClick_}});
  return true;
}

MouseAcceleration RecordingMouseSettings::Acceleration() const {
  std::lock_guard lock(mutex_);
  return acceleration_;
}
std::int32_t RecordingMouseSettings::PointerSpeed() const {
  std::lock_guard lock(mutex_);
  return speed_;
}
std::uint32_t RecordingMouseSettings::WheelScrollLines() const {
  std::lock_guard lock(mutex_);
  return wheel_;
}
std::uint32_t RecordingMouseSettings::DoubleClickTime() const {
  std::lock_guard lock(mutex_);
  return doubleClick_;
}

std::vector<RecordingMouseSettings::Call> RecordingMouseSettings::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

bool RecordingMouseSettings::WaitForCalls(std::size_t count, int timeoutMs) const {
  std::unique_lock lock(mutex_);
  // The predicate is checked first under the lock, so the call returns true at once when enough
  // calls were already recorded.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return calls_.size() >= count; });
}

// ---------------------------------------------------------------- the installed layer

std::shared_ptr<SystemMouseSettings> InstalledMouseSettings() {
  std::lock_guard lock(installedLock);
  // Created lazily without sinks; installing a null pointer makes the next call create a fresh
  // stored layer.
  if (!installed) installed = std::make_shared<StoredMouseSettings>();
  return installed;
}

std::shared_ptr<SystemMouseSettings> InstallMouseSettings(std::shared_ptr<SystemMouseSettings> settings) {
  std::lock_guard lock(installedLock);
  // The previous layer is handed back so a test can reinstall it afterwards.
  auto previous = std::move(installed);
  installed = std::move(settings);
  return previous;
}

BOOL SystemParametersInfoW(UINT_SPI uiAction, UINT_SPI uiParam, void* pvParam, UINT_SPI) {
  // The shared_ptr keeps this layer alive for the whole call even if another thread installs a
  // different one meanwhile.
  const auto settings = InstalledMouseSettings();
  switch (uiAction) {
    case SPI_SETMOUSE: {
      if (pvParam == nullptr) return 0;
      const auto* triple = static_cast<const std::int32_t*>(pvParam);
      // pvParam is read as three int32 values: first threshold, second threshold, stage.
      return settings->SetAcceleration({triple[0], triple[1], triple[2]});
    }
    case SPI_GETMOUSE: {
      if (pvParam == nullptr) return 0;
      const MouseAcceleration value = settings->Acceleration();
      auto* triple = static_cast<std::int32_t*>(pvParam);
      triple[0] = value.FirstThreshold;
      triple[1] = value.SecondThreshold;
      triple[2] = value.Acceleration;
      return 1;
    }
    case SPI_SETMOUSESPEED:
      // The speed travels as the pointer value itself.
      return settings->SetPointerSpeed(static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(pvParam)));
    case SPI_GETMOUSESPEED:
      if (pvParam == nullptr) return 0;
      *static_cast<std::int32_t*>(pvParam) = settings->PointerSpeed();
      return 1;
    case SPI_SETWHEELSCROLLLINES:
      return settings->SetWheelScrollLines(uiParam);
    case SPI_GETWHEELSCROLLLINES:
      if (pvParam == nullptr) return 0;
      *static_cast<std::uint32_t*>(pvParam) = settings->WheelScrollLines();
      return 1;
    default:
      // Unknown actions, including SPIF flag values passed as actions, give FALSE and touch
      // nothing.
      return 0;
  }
}

BOOL SetDoubleClickTime(UINT_SPI uInterval) { return InstalledMouseSettings()->SetDoubleClickTime(uInterval); }

UINT_SPI GetDoubleClickTime() { return InstalledMouseSettings()->DoubleClickTime(); }

}  // namespace quorv::platform
