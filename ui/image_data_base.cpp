#include "ui/image_data_base.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "ui/controls/skin_button.h"
#include "core/range_error.h"
#include "platform/folders.h"

namespace quorv {
namespace {

QString WithSlashes(QString path) { return path.replace(QLatin1Char('\\'), QLatin1Char('/')); }

// The entry of `folder` named `name` ignoring case; exact spelling wins, then the first in
// name order so that the choice does not depend on the directory's order.
QString MatchEntry(const QString& folder, const QString& name) {
  QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
  if (dir.exists(name)) return name;
  const QStringList entries =
      dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& entry : entries) {
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
  }
  return {};
}

}  // namespace

QString ResolvePathIgnoringCase(const QString& path) {
  const QString native = WithSlashes(path);
  if (native.isEmpty() || QFileInfo::exists(native)) return native;
  const bool absolute = native.startsWith(QLatin1Char('/'));
  const QStringList parts = native.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString resolved = absolute ? QStringLiteral("/") : QString();
  for (const QString& part : parts) {
    const QString entry = (part == QLatin1String(".") || part == QLatin1String("..")) ? part : MatchEntry(resolved, part);
    if (entry.isEmpty()) return native;
    if (!resolved.isEmpty() && !resolved.endsWith(QLatin1Char('/'))) resolved += QLatin1Char('/');
    resolved += entry;
  }
  if (native.endsWith(QLatin1Char('/')) && !resolved.endsWith(QLatin1Char('/'))) resolved += QLatin1Char('/');
  return resolved;
}

TImageDataBase::TImageDataBase()
    : TImageDataBase(QString::fromStdString(platform::ProgramFolder().string())) {}

TImageDataBase::TImageDataBase(const QString& folder) { SetImageBasePath(folder); }

void TImageDataBase::SetImageBasePath(const QString& folder) {
  if (folder.isEmpty()) throw ERangeError("Range check error: empty image base path");
  FBasePath = WithSlashes(folder);
  if (!FBasePath.endsWith(QLatin1Char('/'))) FBasePath += QLatin1Char('/');
  FIMGDB.clear();
}

void TImageDataBase::SetImageLoader(TImageLoader loader) { FLoader = std::move(loader); }

const TuiImageData* TImageDataBase::Cached(const QString& imageName) const {
  for (const TuiImageData& entry : FIMGDB) {
    if (entry.ImageName == imageName) return &entry;
  }
  return nullptr;
}

QString TImageDataBase::PathOf(const QString& imageName, const QString& subFolder,
                               const QString& folder) const {
  if (!folder.isEmpty()) return ResolvePathIgnoringCase(folder + imageName);
  QString path = FBasePath;
  if (!subFolder.isEmpty()) path += subFolder + QLatin1Char('/');
  return ResolvePathIgnoringCase(path + imageName);
}

QImage TImageDataBase::Load(const QString& path) const {
  if (!QFileInfo(path).isFile()) return {};
  QImage image = FLoader ? FLoader(path) : QImage(path);
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return {};
  return image;
}

bool TImageDataBase::AssignIMAGE(TvgBitmap& target, const QString& imageName, const QString& subFolder,
                                 const QString& folder) {
  if (imageName == QLatin1String("EMPTY")) {
    target.Clear();
    return true;
  }
  if (const TuiImageData* entry = Cached(imageName)) {
    target.Assign(entry->Image);
    return true;
  }
  const QString path = PathOf(imageName, subFolder, folder);
  QImage image = Load(path);
  if (image.isNull()) return false;
  target.Assign(image);
  FIMGDB.push_back(TuiImageData{imageName, path, std::move(image)});
  return true;
}

QImage TImageDataBase::IMAGE(const QString& imageName, const QString& folder) {
  if (const TuiImageData* entry = Cached(imageName)) return entry->Image;
  return Load(PathOf(imageName, QString(), folder));
}

TImageDataBase& ImageDataBase() {
  static TImageDataBase store(QString::fromStdString((platform::ProgramFolder() / "Images" / "0409").string()));
  return store;
}

void AssignStateImages(TImageDataBase& store, TSkinButton& button, const QString& normal, const QString& hot,
                       const QString& down, const QString& subFolder) {
  store.AssignIMAGE(button.Bitmap(), normal, subFolder, QString());
  store.AssignIMAGE(button.BitmapHot(), hot, subFolder, QString());
  store.AssignIMAGE(button.BitmapDown(), down, subFolder, QString());
}

}  // namespace quorv
