#include "ui/skin_files.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <cstdint>
#include <vector>

#include "platform/optional_files.h"

namespace quorv {
namespace {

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

}  // namespace

QImage ReadSkinPicture(const QString& path) {
  const auto bytes = ReadSkinFile(path, platform::kPictureMaxBytes, kSkinPictureFallback);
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
  return QString::fromUtf8(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()));
}

}  // namespace quorv
