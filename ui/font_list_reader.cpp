#include "ui/font_list_reader.h"

#include <QFontDatabase>
#include <QStringList>
#include <fontconfig/fontconfig.h>

namespace quorv {

TFontListReader::TFontListReader() : FThread([this] { Run(); }) {}

TFontListReader::~TFontListReader() {
  Release(false);
  Join();
}

void TFontListReader::Run() {
  // The configuration files and the font caches are what takes long; fontconfig keeps them
  // for the whole program, so Qt finds them loaded.
  FcInit();
  std::unique_lock lock(FMutex);
  FConfigured = true;
  FConfiguredChanged.notify_all();
  FReleased.wait(lock, [this] { return FRelease; });
  const bool ready = FApplicationReady;
  lock.unlock();
  // The font database guards itself: the window's thread waits here if it comes first.
  if (ready) QFontDatabase::families();
}

void TFontListReader::Release(bool applicationReady) {
  {
    const std::lock_guard lock(FMutex);
    if (FRelease) return;
    FRelease = true;
    FApplicationReady = applicationReady;
  }
  FReleased.notify_one();
}

void TFontListReader::WaitForConfiguration() {
  std::unique_lock lock(FMutex);
  FConfiguredChanged.wait(lock, [this] { return FConfigured; });
}

void TFontListReader::ApplicationReady() { Release(true); }

void TFontListReader::Join() {
  if (FThread.joinable()) FThread.join();
}

}  // namespace quorv
