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
#include <functional>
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

  // The base folder, always ending in "/".
  QString ImageDBPath() const { return FBasePath; }
  void SetImageDBPath(const QString& folder) { SetImageBasePath(folder); }
  // Moves the base folder and empties the cache. "\" separators are accepted; an empty
  // folder name raises ERangeError.
  void SetImageBasePath(const QString& folder);

  // Puts the picture `imageName` into `target`:
  //  - "EMPTY" clears the target;
  //  - a name already cached (exact name, whatever folder it came from) is copied from
  //    the cache;
  //  - otherwise the file `folder` + name, or base + `subFolder` + "/" + name when
  //    `folder` is empty, is loaded and cached;
  //  - a missing file, or one that holds no picture or a 0 x 0 one, leaves the target as it
  //    was: the control keeps the picture its window or an earlier call gave it.
  // True when the target was given a picture (or cleared), false when it was left as it was.
  bool AssignIMAGE(TvgBitmap& target, const QString& imageName, const QString& subFolder,
                   const QString& folder);

  // The picture of that name: the cached one, or a copy loaded from `folder` (base path
  // when empty) without caching it; a null image when there is none.
  QImage IMAGE(const QString& imageName, const QString& folder);

  const std::vector<TuiImageData>& IMGDB() const { return FIMGDB; }

  // How files become pictures; tests count loads through it. Default: QImage(path).
  void SetImageLoader(TImageLoader loader);
  const TImageLoader& ImageLoader() const { return FLoader; }

 private:
  const TuiImageData* Cached(const QString& imageName) const;
  QString PathOf(const QString& imageName, const QString& subFolder, const QString& folder) const;
  QImage Load(const QString& path) const;

  QString FBasePath;
  std::vector<TuiImageData> FIMGDB;
  TImageLoader FLoader;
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
