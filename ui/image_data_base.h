#pragma once
// The skin image store. Windows ask it for pictures by bare file name; it finds the file
// below its base folder (the skin of the current language), loads it once, and copies it
// into the bitmaps of the controls. Installing another skin, or one per language, needs
// no rebuild of the program.
//
// File names in the windows' code mix upper and lower case ("Buttons", "buttons",
// "mouse-layout-Side.png") because the skin was first made for a file system that ignores
// case; every path is therefore resolved part by part ignoring case here.
#include <QImage>
#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "ui/controls/vg_bitmap.h"

namespace quorv {

struct TuiImageData {
  QString ImageName;  // the bare file name, the cache key
  QString ImagePath;  // where it was loaded from
  QImage Image;
};

class TImageDataBase {
 public:
  using TImageLoader = std::function<QImage(const QString& path)>;

  // A store whose base path is the program's folder.
  TImageDataBase();
  explicit TImageDataBase(const QString& folder);
  ~TImageDataBase();
  TImageDataBase(const TImageDataBase&) = delete;
  TImageDataBase& operator=(const TImageDataBase&) = delete;

  // The base folder, always ending in "/".
  QString ImageDBPath() const { return FBasePath; }
  void SetImageDBPath(const QString& folder) { SetImageBasePath(folder); }
  // Moves the base folder and empties the cache; the folder it already has keeps what is
  // cached. "\" separators are accepted; an empty folder name raises ERangeError.
  void SetImageBasePath(const QString& folder);

  // Puts the picture `imageName` into `target`:
  //  - "EMPTY" clears the target;
  //  - a name already cached (exact name, whatever folder it came from) is copied from
  //    the cache;
  //  - otherwise the file `folder` + name, or base + `subFolder` + "/" + name when
  //    `folder` is empty, is loaded and cached;
  //  - a missing file, or one that holds no picture or a 0 x 0 one, leaves the target as it
  //    was: the control keeps the picture its window or an earlier call gave it. So does
  //    something in its place that cannot be read (a pipe, a folder, a file of more than a
  //    few MiB), which is noted for the program to tell (platform/optional_files.h).
  // True when the target was given a picture (or cleared), false when it was left as it was.
  bool AssignIMAGE(TvgBitmap& target, const QString& imageName, const QString& subFolder,
                   const QString& folder);

  // Caches the pictures named (bare name, sub-folder as for AssignIMAGE) that are not cached
  // yet, exactly as AssignIMAGE would one after the other, but decodes them side by side
  // when the store uses the default loader (with a loader set by the caller it does
  // nothing: AssignIMAGE loads them, in order, from the caller's thread). A missing or empty
  // picture is left out, as there.
  void Preload(const std::vector<std::pair<QString, QString>>& namesAndSubFolders);
  // The same, on a thread of its own, while the caller goes on. A picture asked for (by
  // AssignIMAGE, IMAGE or Preload) waits for its own decoding only and joins the cache then;
  // the rest join at the next PreloadInBackground, or are dropped when the base folder moves
  // (set to the same folder, it keeps them). Until then the store works as if they had not
  // been asked for.
  void PreloadInBackground(const std::vector<std::pair<QString, QString>>& namesAndSubFolders);

  // The picture of that name: the cached one, or a copy loaded from `folder` (base path
  // when empty) without caching it; a null image when there is none.
  QImage IMAGE(const QString& imageName, const QString& folder);

  const std::vector<TuiImageData>& IMGDB() const { return FIMGDB; }

  // How files become pictures; tests count loads through it. It is called only for a file
  // the checked read takes. Default: the picture decoded from the bytes of that read.
  void SetImageLoader(TImageLoader loader);
  const TImageLoader& ImageLoader() const { return FLoader; }

 private:
  struct TPreloadJob {
    QString name;
    QString subFolder;
    QString path;  // found by the thread that decodes the picture
    QImage image;
  };
  struct TBackgroundPreload {
    std::vector<TPreloadJob> jobs;  // fixed while the thread runs
    std::mutex mutex;
    std::condition_variable decoded;
    std::vector<bool> done;  // by job, under the mutex
    std::thread thread;
  };
  std::vector<TPreloadJob> PreloadJobs(const std::vector<std::pair<QString, QString>>& namesAndSubFolders) const;
  // Decodes the jobs on a few threads; `onDecoded` (if any) is told each job's index when
  // its picture is in place, from the thread that decoded it.
  void DecodeSideBySide(std::vector<TPreloadJob>& jobs,
                        const std::function<void(std::size_t)>& onDecoded = {}) const;
  void CacheDecoded(std::vector<TPreloadJob>& jobs);
  // Waits for the background preload and caches what it decoded (drops it when `keep` is false).
  void JoinBackground(bool keep = true);
  // Waits until the background has decoded the pictures named `imageName` and caches them.
  void TakeFromBackground(const QString& imageName);
  bool InBackground(const QString& imageName) const;
  const TuiImageData* Cached(const QString& imageName) const;
  QString PathOf(const QString& imageName, const QString& subFolder, const QString& folder) const;
  QImage Load(const QString& path) const;

  QString FBasePath;
  std::vector<TuiImageData> FIMGDB;
  TImageLoader FLoader;
  std::unique_ptr<TBackgroundPreload> FBackground;
};

// The program-wide store, created on first use with the base path of the program's
// folder followed by "Images/0409" (resolved ignoring case).
TImageDataBase& ImageDataBase();

// Resolves `path` ("/" or "\" separated) against the file system, matching every part
// that does not exist as written against the folder's entries ignoring case. Returns the
// path as found, or the path unchanged (with "/" separators) when some part is missing.
QString ResolvePathIgnoringCase(const QString& path);

// Fills the three state pictures of a control in the order normal, hot, down.
class TSkinButton;
void AssignStateImages(TImageDataBase& store, TSkinButton& button, const QString& normal,
                       const QString& hot, const QString& down, const QString& subFolder);

}  // namespace quorv
