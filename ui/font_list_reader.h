#pragma once
// Reading the system's font configuration and font list is one of the longest steps of a
// start, and a window needs it only when it lays out its first text. TFontListReader reads
// it beside the rest of the start: made before the application object, it loads the font
// configuration at once (that needs nothing of Qt), and once told the application is ready
// it fills Qt's font database, which then serves the window's first text without a wait.
// It also looks up the faces the window will ask for: which installed face stands in for a
// face that is not installed is decided once for the whole program, so the window's thread
// finds it decided.
#include <QFont>
#include <QList>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace quorv {

class TFontListReader {
 public:
  TFontListReader();
  // Joins the thread; a reader never told the application was ready leaves Qt alone.
  ~TFontListReader();
  TFontListReader(const TFontListReader&) = delete;
  TFontListReader& operator=(const TFontListReader&) = delete;

  // Waits until the font configuration is loaded; the reader then waits for ApplicationReady.
  void WaitForConfiguration();
  // The application object exists: Qt's font database may be filled now, and `faces`
  // looked up.
  void ApplicationReady(const QList<QFont>& faces = {});
  // Waits until the reader is done (at once when it already is).
  void Join();

 private:
  void Run();
  void Release(bool applicationReady, const QList<QFont>& faces = {});

  std::mutex FMutex;
  std::condition_variable FReleased;
  std::condition_variable FConfiguredChanged;
  bool FConfigured = false;
  bool FRelease = false;
  bool FApplicationReady = false;
  QList<QFont> FFaces;
  std::thread FThread;
};

}  // namespace quorv
