#include "ui/skin_files.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/memory_resources.h"
#include "ui/sheet_urls.h"
#include "platform/optional_files.h"

namespace quorv {
namespace {

// A file the user is told about when it cannot be read: the window looks different for it.
std::optional<std::vector<std::uint8_t>> ReadSkinFile(const QString& path, std::uintmax_t maxBytes,
                                                      const char* fallback) {
  if (path.isEmpty()) return std::nullopt;
  return platform::ReadOptionalFile(QFile::encodeName(path).toStdString(), maxBytes, fallback);
}

// The bytes, not copied: they stay alive for as long as the array is used.
QByteArray Unowned(const std::vector<std::uint8_t>& bytes) {
  return QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The file's suffix names its format, as when Qt opens the file itself: the one decoder is
// asked first, without loading and asking every format plugin.
QByteArray FormatOf(const QString& path) { return QFileInfo(path).suffix().toLower().toLatin1(); }

// The largest total of the pictures one style sheet names that is held in memory: a skin's
// are a few KiB each, so a sheet naming more is not what its name says.
constexpr qsizetype kSheetPicturesMaxBytes = 16 << 20;

// What a sheet's url() names, read through the checked read and held in memory. Qt reads
// each from there by a resource path of its own, so nothing the sheet names is ever opened
// by Qt by path: between a look at a file and Qt opening it, a picture could be swapped for
// a pipe, which Qt would wait on for good. A picture that is missing, cannot be read, holds
// no picture or would pass the total is left out (url()), and the control keeps the look
// it would have without the sheet's picture.
class TSheetPictures {
 public:
  // Reads the picture `named` once, before any is named in memory.
  void Read(const QString& named) {
    if (IsKept(named)) return;
    // Relative names are taken from the working folder, as Qt would take them.
    const QString path = QFileInfo(named).absoluteFilePath();
    if (!byPath_.contains(path)) byPath_.emplace(path, ReadPicture(path));
  }

  // Qt's way to the pictures read; false when it refuses them, and then the sheet goes without.
  bool Register() {
    if (files_.empty()) return true;
    root_ = RegisterMemoryResources(files_);
    return !root_.isEmpty();
  }

  // What stands in place of `named` once the pictures are registered.
  std::optional<QString> Named(const QString& named) const {
    if (IsKept(named)) return named;
    const auto read = byPath_.find(QFileInfo(named).absoluteFilePath());
    if (read == byPath_.end() || !read->second || root_.isEmpty()) return std::nullopt;
    return u':' + root_ + u'/' + *read->second;
  }

 private:
  // Nothing, or a picture built into the program.
  static bool IsKept(const QString& named) { return named.isEmpty() || named.startsWith(u':'); }

  // The name of the picture at `path` among those held in memory; nullopt when left out.
  std::optional<QString> ReadPicture(const QString& path) {
    const std::string file = QFile::encodeName(path).toStdString();
    const auto bytes = platform::ReadSkippableFile(file, platform::kPictureMaxBytes, kSkinPictureFallback);
    if (!bytes) return std::nullopt;
    if (total_ + static_cast<qsizetype>(bytes->size()) > kSheetPicturesMaxBytes) {
      platform::LogUnreadableFile(file, "the style sheet names more than " + std::to_string(kSheetPicturesMaxBytes) +
                                            " bytes of pictures", kSkinPictureFallback);
      return std::nullopt;
    }
    QByteArray data(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()));
    if (!HoldsPicture(data, FormatOf(path))) {
      platform::LogUnreadableFile(file, "it holds no picture", kSkinPictureFallback);
      return std::nullopt;
    }
    total_ += data.size();
    // The suffix stays: Qt takes the format from it first, as it would from the file.
    QString name = QString::number(files_.size());
    if (const QByteArray format = FormatOf(path); IsPlainSuffix(format)) name += u'.' + QString::fromLatin1(format);
    files_.emplace_back(name, std::move(data));
    return name;
  }

  // Whether the decoder the suffix names, or else the one the contents name, takes the bytes;
  // each only looks at their start.
  static bool HoldsPicture(QByteArray data, const QByteArray& format) {
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer, format).canRead() || QImageReader(&buffer).canRead();
  }

  static bool IsPlainSuffix(const QByteArray& suffix) {
    return !suffix.isEmpty() && suffix.size() <= 8 &&
           std::all_of(suffix.begin(), suffix.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
  }

  std::map<QString, std::optional<QString>> byPath_;
  std::vector<TMemoryFile> files_;
  qsizetype total_ = 0;
  QString root_;
};

}  // namespace

QString WithSheetPicturesInMemory(const QString& sheet) {
  // Read first, then named: the folder in memory is named after the pictures it holds, so a
  // sheet read again from the same files is the same text, and its pictures are held once.
  TSheetPictures pictures;
  (void)ReplaceSheetUrls(sheet, [&pictures](const QString& named) -> std::optional<QString> {
    pictures.Read(named);
    return std::nullopt;
  });
  const bool registered = pictures.Register();
  return ReplaceSheetUrls(sheet, [&pictures, registered](const QString& named) -> std::optional<QString> {
    if (!registered && !named.startsWith(u':')) return std::nullopt;
    return pictures.Named(named);
  });
}

QImage ReadSkinPicture(const QString& path) {
  if (path.isEmpty()) return {};
  const auto bytes =
      platform::ReadSkippableFile(QFile::encodeName(path).toStdString(), platform::kPictureMaxBytes, kSkinPictureFallback);
  if (!bytes) return {};
  QImage image;
  // The image copies what it decodes: the bytes may go with this function. When the
  // suffix is wrong the contents name the format, as they do for Qt's own reading.
  const QByteArray data = Unowned(*bytes);
  if (!image.loadFromData(data, FormatOf(path).constData())) image.loadFromData(data);
  return image;
}

QIcon ReadSkinIcon(const QString& path) {
  const auto bytes = ReadSkinFile(path, platform::kPictureMaxBytes, "the built-in icon is used");
  if (!bytes) return {};
  QByteArray data = Unowned(*bytes);
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, FormatOf(path));
  if (!reader.canRead()) reader.setFormat(QByteArray());  // the contents decide
  QIcon icon;
  for (int i = 0, count = qMax(1, reader.imageCount()); i < count; ++i) {
    if (i > 0 && !reader.jumpToImage(i)) break;
    const QImage image = reader.read();
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

std::optional<QString> ReadSkinStyleSheetFile(const QString& path) {
  const auto bytes = ReadSkinFile(path, platform::kStyleSheetMaxBytes, "the built-in look is used");
  if (!bytes) return std::nullopt;
  return WithSheetPicturesInMemory(
      QString::fromUtf8(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size())));
}

}  // namespace quorv
