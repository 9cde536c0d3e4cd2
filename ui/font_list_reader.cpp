#include "ui/font_list_reader.h"

#include <QFontDatabase>
#include <QFontMetrics>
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
  const QList<QFont> faces = FFaces;
  lock.unlock();
  if (!ready) return;
  // The font database guards itself: the window's thread waits here if it comes first.
  QFontDatabase::families();
  // Measuring a text looks the face up for the scripts of the windows' texts; what stands in
  // for a missing face is kept program-wide (the faces themselves are made per thread).
  for (const QFont& face : faces) (void)QFontMetrics(face).horizontalAdvance(QStringLiteral("Ag 1"));
}

void TFontListReader::Release(bool applicationReady, const QList<QFont>& faces) {
  {
    const std::lock_guard lock(FMutex);
    if (FRelease) return;
    FRelease = true;
    FApplicationReady = applicationReady;
    FFaces = faces;
  }
  FReleased.notify_one();
}

void TFontListReader::WaitForConfiguration() {
  std::unique_lock lock(FMutex);
  FConfiguredChanged.wait(lock, [this] { return FConfigured; });
}

void TFontListReader::ApplicationReady(const QList<QFont>& faces) { Release(true, faces); }

void TFontListReader::Join() {
  if (FThread.joinable()) FThread.join();
}

}  // namespace quorv
