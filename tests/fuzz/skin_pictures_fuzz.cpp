// A skin's pictures and icons are whatever the files hold, under whatever suffix. Read
// through the checked read and decoded from the bytes, any of them gives a picture or none,
// an icon or none, within bounded memory and time, and never a crash.
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "ui/skin_files.h"
#include "tests/fuzz/fuzz_sandbox.h"

namespace {

// The suffixes a skin's files carry, and none: the first byte chooses.
constexpr const char* kSuffixes[] = {".png", ".ico", ".bmp", ".gif", ".jpg", ".xpm", ""};

QGuiApplication& Application() {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  (void)quorv::fuzz::Sandbox();  // the home and runtime folder first: the application looks at them
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication app(argc, argv);  // the icon is made of pixmaps
  return app;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)Application();
  if (size == 0) return 0;
  const char* suffix = kSuffixes[data[0] % std::size(kSuffixes)];
  const std::filesystem::path file = quorv::fuzz::Sandbox() / (std::string("picture") + suffix);
  quorv::fuzz::WriteInput(file, {data + 1, size - 1});
  const QString path = QString::fromStdString(file.string());
  const QImage picture = quorv::ReadSkinPicture(path);
  if (!picture.isNull() && (picture.width() <= 0 || picture.height() <= 0)) std::abort();
  const QIcon icon = quorv::ReadSkinIcon(path);
  for (const QSize& shown : icon.availableSizes()) {
    if (shown.isEmpty()) std::abort();
  }
  return 0;
}
