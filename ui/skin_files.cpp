#include "ui/skin_files.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QRegularExpression>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// Whether Qt may open the picture a sheet's url() names: looked at without opening it.
bool MayOpenSheetPicture(const QString& named) {
  if (named.isEmpty() || named.startsWith(u':')) return true;  // nothing, or built into the program
  // An escape the sheet's parser would turn into another name than the one looked at here.
  if (named.contains(u'\\')) return false;
  const std::string path = QFile::encodeName(QFileInfo(named).absoluteFilePath()).toStdString();
  struct stat st {};
  std::string reason;
  if (::stat(path.c_str(), &st) != 0) {
    const int err = errno;
    // Nothing there is a picture left out; a link leading nowhere was put there, and is told.
    if (::lstat(path.c_str(), &st) != 0) return false;
    reason = path + ": " + std::strerror(err);
  } else if (!S_ISREG(st.st_mode)) {
    reason = path + " is not a regular file";
  } else if (static_cast<std::uintmax_t>(st.st_size) > platform::kPictureMaxBytes) {
    reason = path + " is larger than " + std::to_string(platform::kPictureMaxBytes) + " bytes";
  } else if (::access(path.c_str(), R_OK) != 0) {
    reason = path + ": " + std::strerror(errno);
  } else {
    return true;
  }
  platform::LogUnreadableFile(path, reason, kSkinPictureFallback);
  return false;
}

}  // namespace

QString WithoutUnreadablePictures(const QString& sheet) {
  // The forms of the sheet's parser: a quoted name (with escapes) or a bare one, blanks around.
  static const QRegularExpression kUrl(
      QStringLiteral(R"re(url\(\s*(?:"((?:[^"\\]|\\.)*)"|'((?:[^'\\]|\\.)*)'|((?:[^\s"'()\\]|\\.)*))\s*\))re"),
      QRegularExpression::CaseInsensitiveOption);
  QString safe;
  qsizetype from = 0;
  for (auto matches = kUrl.globalMatch(sheet); matches.hasNext();) {
    const QRegularExpressionMatch url = matches.next();
    safe += QStringView(sheet).mid(from, url.capturedStart() - from);
    safe += MayOpenSheetPicture(url.captured(1) + url.captured(2) + url.captured(3)) ? url.captured()
                                                                                      : QStringLiteral("url()");
    from = url.capturedEnd();
  }
  safe += QStringView(sheet).mid(from);
  return safe;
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
  return WithoutUnreadablePictures(
      QString::fromUtf8(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size())));
}

}  // namespace quorv
