// A skin's style sheet is whatever the file holds. Written again for Qt, every "url(" left
// in it, in any case, must start a url() naming a picture held in memory or nothing: a name
// Qt could read past the filter would be opened by Qt by path. The pictures held in memory
// must read back from their resource paths byte for byte.
#include <QFile>
#include <QRegularExpression>
#include <QResource>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ui/memory_resources.h"
#include "ui/sheet_urls.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorv;
  const QString sheet = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  // Every other name is kept (under a name of the resource's form), the rest emptied.
  std::vector<TMemoryFile> files;
  // One root for every input: each input's tree is gone before the next is registered.
  static const QString root = QStringLiteral("/fuzz-sheet");
  const QString safe = ReplaceSheetUrls(sheet, [&](const QString& named) -> std::optional<QString> {
    if (files.size() % 2 == 1) {
      files.emplace_back(QStringLiteral("skipped"), QByteArray());
      return std::nullopt;
    }
    files.emplace_back(QString::number(files.size()) + QStringLiteral(".png"), named.toUtf8());
    return u':' + root + u'/' + files.back().first;
  });
  static const QRegularExpression kUrl(QStringLiteral("url\\("), QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression given(QStringLiteral("(?:\\)|:") + QRegularExpression::escape(root) +
                                 QStringLiteral("/\\d+\\.png\\))"));
  for (auto urls = kUrl.globalMatch(safe); urls.hasNext();) {
    const auto url = urls.next();
    if (!given.match(safe, url.capturedEnd(), QRegularExpression::NormalMatch,
                     QRegularExpression::AnchorAtOffsetMatchOption)
             .hasMatch())
      std::abort();
  }
  std::erase_if(files, [](const TMemoryFile& file) { return file.first == QStringLiteral("skipped"); });
  if (files.empty()) return 0;
  // Registered only for this input: the program's trees stay for good, which would slow
  // every later look-up of the run.
  const QByteArray tree = MemoryResourceTree(files);
  const auto* bytes = reinterpret_cast<const uchar*>(tree.constData());
  if (!QResource::registerResource(bytes, root)) std::abort();
  for (const TMemoryFile& file : files) {
    QFile read(u':' + root + u'/' + file.first);
    if (!read.open(QIODevice::ReadOnly) || read.readAll() != file.second) std::abort();
  }
  QResource::unregisterResource(bytes, root);
  return 0;
}
