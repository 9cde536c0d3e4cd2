// A profile file (".pfd") is chosen by the user and may come from anywhere. LOAD FILE must
// take it only when it is one whole profile of the right version, and then take it byte
// for byte; whatever it holds, encoding it for the mouse either works or names the value
// it cannot carry, and the stored profile's consumers stay within their tables.
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "config/dialogs/profile_file_dialogs.h"
#include "core/apply_validation.h"
#include "core/range_error.h"
#include "tests/fuzz/fuzz_sandbox.h"

namespace {

using namespace quorv;

class TMemoryHost : public TProfileFileHost {
 public:
  TMemoryHost() : current_(std::make_unique<TMouseProfileInfo>()), stream_(sizeof(TMouseProfileInfo), 0) {
    std::memset(current_.get(), 0, sizeof *current_);
  }
  TMouseProfileInfo& CurrentProfileInfo() override { return *current_; }
  const TMemoryStream& CurrentProfileStream() const override { return stream_; }
  void SaveCurrentProfileInfoToRegistry() override {
    std::memcpy(stream_.data(), current_.get(), sizeof *current_);
    ++saves_;
  }
  void SaveBackToProfileGroupSettingInfo() override {}
  void SaveProfileGroupSettingInfoToRegistry() override {}
  int Saves() const { return saves_; }

 private:
  std::unique_ptr<TMouseProfileInfo> current_;
  TMemoryStream stream_;
  int saves_ = 0;
};

class TFixedChooser : public TProfileFileChooser {
 public:
  explicit TFixedChooser(QString file) : file_(std::move(file)) {}
  QString GetOpenFileName(const QString&, const QString&) override { return file_; }
  QString GetSaveFileName(const QString&, const QString&, const QString&) override { return {}; }

 private:
  QString file_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = fuzz::Sandbox() / "chosen.pfd";
  fuzz::WriteInput(file, std::span(data, size));
  SetProfileFileChooser(std::make_shared<TFixedChooser>(QString::fromStdString(file.string())));
  TMemoryHost host;
  const int result = LoadProfileFromFile(host, QString::fromStdString(fuzz::Sandbox().string()));
  if (result != kProfileLoaded) {
    if (host.Saves() != 0) std::abort();
    return 0;
  }
  if (size != sizeof(TMouseProfileInfo) || host.Saves() != 1 ||
      std::memcmp(host.CurrentProfileStream().data(), data, size) != 0)
    std::abort();

  const TMouseProfileInfo& record = host.CurrentProfileInfo();
  TApplyInput input;
  input.Profiles.push_back({static_cast<int>(data[0] % kProfileCount), &record});
  input.CurrentCPILevel = data[1] % 8;
  if (!ValidateApply(input)) {
    try {
      (void)EncodeApply(input);
    } catch (const EDeviceEncodingError&) {
      std::abort();  // validated, so it must encode
    }
  }
  for (int p = 0; p < kProfileCount; ++p) {
    try {
      (void)EncodeProfileForDevice(record, p, static_cast<std::uint16_t>(data[2]));
    } catch (const EDeviceEncodingError&) {
    } catch (const ERangeError&) {
    }
  }
  return 0;
}
