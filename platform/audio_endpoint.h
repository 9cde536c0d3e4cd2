#pragma once
// The mute of the default recording device (the default source of the sound server),
// through libpulse, which PulseAudio and PipeWire's PulseAudio service both serve.
//
// Nothing about the device is kept between calls: every toggle asks the server for its
// default source anew, so a microphone plugged in, changed or unplugged after start is
// followed. The connection to the server is kept, and made again when it was lost (the
// server restarted) or never came up. Every step waits at most the step timeout, so a hung
// server cannot stall the caller's event loop for long.
//
// Main thread only (the server's answers arrive on a thread of the object's own).
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace quorv::platform {

class AudioEndpoint {
 public:
  static constexpr std::chrono::milliseconds kDefaultStepTimeout{1000};

  explicit AudioEndpoint(std::chrono::milliseconds stepTimeout = kDefaultStepTimeout);
  ~AudioEndpoint();
  AudioEndpoint(const AudioEndpoint&) = delete;
  AudioEndpoint& operator=(const AudioEndpoint&) = delete;

  // Connects unless connected; true when the server answers. Never starts a server.
  bool Connect();
  bool IsConnected() const;

  // The name of the default source when it is a recording device (a sink's monitor is not
  // a microphone and does not count); nullopt when there is none or no server.
  std::optional<std::string> DefaultSourceName();
  // The mute of the default recording device; nullopt when there is none.
  std::optional<bool> DefaultSourceMute();
  // Reads the mute of the default recording device and sets the opposite. True when the
  // server took the new state; false when there is no device or no server (nothing changes).
  bool ToggleDefaultSourceMute();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorv::platform
