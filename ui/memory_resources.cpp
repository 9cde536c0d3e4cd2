#include "ui/memory_resources.h"

#include <qhashfunctions.h>
#include <QCryptographicHash>
#include <QLocale>
#include <QResource>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <numeric>

namespace quorv {
namespace {

constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeaderBytes = 20;  // "qres", version, and where the tree, data and names begin
constexpr std::size_t kNodeBytes = 14;    // name, flags, then children (a folder) or locale and data (a file)
constexpr std::uint16_t kFolderFlag = 0x02;

void Append16(QByteArray& out, std::uint16_t value) {
  const std::uint16_t be = qToBigEndian(value);
  out.append(reinterpret_cast<const char*>(&be), 2);
}

void Append32(QByteArray& out, std::uint32_t value) {
  const std::uint32_t be = qToBigEndian(value);
  out.append(reinterpret_cast<const char*>(&be), 4);
}

// A name as the tree keeps it: its length in UTF-16 units, its hash, its units.
void AppendName(QByteArray& out, const QString& name) {
  Append16(out, static_cast<std::uint16_t>(name.size()));
  Append32(out, qt_hash(name));
  for (const QChar unit : name) Append16(out, unit.unicode());
}

// The trees registered so far, by their roots: Qt reads them in place, for good.
struct Registered {
  std::mutex lock;
  std::map<QString, QByteArray> trees;
};

Registered& RegisteredTrees() {
  static Registered registered;
  return registered;
}

}  // namespace

QByteArray MemoryResourceTree(const std::vector<TMemoryFile>& files) {
  // Qt finds a name by a binary search over the hashes of a folder's children.
  std::vector<std::size_t> order(files.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&files](std::size_t a, std::size_t b) { return qt_hash(files[a].first) < qt_hash(files[b].first); });

  QByteArray names;
  QByteArray data;
  QByteArray tree;
  // The root folder: its name is never looked at; its children follow it.
  Append32(tree, 0);
  Append16(tree, kFolderFlag);
  Append32(tree, static_cast<std::uint32_t>(files.size()));
  Append32(tree, 1);
  for (const std::size_t i : order) {
    Append32(tree, static_cast<std::uint32_t>(names.size()));
    Append16(tree, 0);
    Append16(tree, QLocale::AnyTerritory);
    Append16(tree, QLocale::C);
    Append32(tree, static_cast<std::uint32_t>(data.size()));
    AppendName(names, files[i].first);
    Append32(data, static_cast<std::uint32_t>(files[i].second.size()));
    data.append(files[i].second);
  }
  QByteArray out("qres");
  Append32(out, kVersion);
  Append32(out, static_cast<std::uint32_t>(kHeaderBytes));
  Append32(out, static_cast<std::uint32_t>(kHeaderBytes + tree.size()));
  Append32(out, static_cast<std::uint32_t>(kHeaderBytes + tree.size() + data.size()));
  out += tree;
  out += data;
  out += names;
  static_assert(kNodeBytes == 4 + 2 + 4 + 4 && kNodeBytes == 4 + 2 + 2 + 2 + 4);
  return out;
}

QString RegisterMemoryResources(const std::vector<TMemoryFile>& files) {
  QByteArray tree = MemoryResourceTree(files);
  const QString root = QStringLiteral("/quorv-memory-") +
                       QString::fromLatin1(QCryptographicHash::hash(tree, QCryptographicHash::Sha256).toHex().left(32));
  Registered& registered = RegisteredTrees();
  const std::lock_guard hold(registered.lock);
  if (registered.trees.contains(root)) return root;
  // Qt reads the tree in place: it is kept where it is, for good.
  const auto kept = registered.trees.emplace(root, std::move(tree)).first;
  if (QResource::registerResource(reinterpret_cast<const uchar*>(kept->second.constData()), root)) return root;
  registered.trees.erase(kept);
  return QString();
}

}  // namespace quorv
