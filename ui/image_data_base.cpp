#include "ui/image_data_base.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include "ui/controls/skin_button.h"
#include "ui/skin_files.h"
#include "core/range_error.h"
#include "platform/file_version.h"
#include "platform/folders.h"
#include "platform/optional_files.h"

namespace quorv {
namespace {

QString WithSlashes(QString path) { return path.replace(QLatin1Char('\\'), QLatin1Char('/')); }

// The entries of `folder` in name order. Listing is most of the cost of resolving a name
// whose case differs on disk, and a window resolves dozens of names in the same few
// folders: the listing of an absolute folder is kept while the folder stays as it was (an
// entry made, removed or renamed changes its time) and is settled.
QStringList FolderEntries(const QString& folder) {
  static std::mutex mutex;
  static QHash<QString, std::pair<platform::TFileVersion, QStringList>> listings;
  const std::optional<platform::TFileVersion> version =
      QDir::isAbsolutePath(folder) ? platform::FileVersion(QFile::encodeName(folder).toStdString()) : std::nullopt;
  const bool keep = version && platform::IsSettled(*version);
  if (keep) {
    const std::lock_guard lock(mutex);
    const auto kept = listings.constFind(folder);
    if (kept != listings.cend() && kept->first == *version) return kept->second;
  }
  const QStringList entries = QDir(folder.isEmpty() ? QStringLiteral(".") : folder)
                                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                             QDir::Name);
  if (keep) {
    const std::lock_guard lock(mutex);
    listings.insert(folder, {*version, entries});
  }
  return entries;
}

// The entry of `folder` named `name` ignoring case; exact spelling wins, then the first in
// name order so that the choice does not depend on the directory's order.
QString MatchEntry(const QString& folder, const QString& name) {
  QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
  if (dir.exists(name)) return name;
  const QStringList entries = FolderEntries(folder);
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

TImageDataBase::~TImageDataBase() { JoinBackground(false); }

void TImageDataBase::SetImageBasePath(const QString& folder) {
  if (folder.isEmpty()) throw ERangeError("Range check error: empty image base path");
  QString base = WithSlashes(folder);
  if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
  // Applying a language sets the folder the start already set when the language keeps its
  // skin: what was decoded from it stays, so the start does not decode its pictures twice.
  if (base == FBasePath) return;
  // What is being decoded in the background came from the folder left.
  JoinBackground(false);
  FBasePath = base;
  FIMGDB.clear();
}

void TImageDataBase::SetImageLoader(TImageLoader loader) {
  JoinBackground();
  FLoader = std::move(loader);
}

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
  QImage image;
  if (FLoader) {
    // A loader of the caller's own is handed only a file the checked read takes.
    if (!platform::ReadSkippableFile(QFile::encodeName(path).toStdString(), platform::kPictureMaxBytes,
                                    kSkinPictureFallback))
      return {};
    image = FLoader(path);
  } else {
    image = ReadSkinPicture(path);
  }
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return {};
  return image;
}

bool TImageDataBase::AssignIMAGE(TvgBitmap& target, const QString& imageName, const QString& subFolder,
                                 const QString& folder) {
  if (imageName == QLatin1String("EMPTY")) {
    target.Clear();
    return true;
  }
  if (InBackground(imageName)) TakeFromBackground(imageName);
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

std::vector<TImageDataBase::TPreloadJob> TImageDataBase::PreloadJobs(
    const std::vector<std::pair<QString, QString>>& namesAndSubFolders) const {
  std::vector<TPreloadJob> jobs;
  for (const auto& entry : namesAndSubFolders) {
    const QString& name = entry.first;  // a plain reference: lambdas below capture it
    if (name == QLatin1String("EMPTY") || Cached(name)) continue;
    // Folders are found ignoring case: the same name in the same folder however spelt is
    // one picture.
    const bool listed = std::any_of(jobs.begin(), jobs.end(), [&](const TPreloadJob& job) {
      return job.name == name && job.subFolder.compare(entry.second, Qt::CaseInsensitive) == 0;
    });
    if (!listed) jobs.push_back(TPreloadJob{name, entry.second, {}, {}});
  }
  return jobs;
}

// Finding and decoding the files is most of the cost and each picture is done on its own:
// the pictures are shared among a few threads.
void TImageDataBase::DecodeSideBySide(std::vector<TPreloadJob>& jobs,
                                      const std::function<void(std::size_t)>& onDecoded) const {
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      jobs[i].path = PathOf(jobs[i].name, jobs[i].subFolder, QString());
      jobs[i].image = Load(jobs[i].path);
      if (onDecoded) onDecoded(i);
    }
  };
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t helpers = std::min<std::size_t>({jobs.size() - 1, cores - 1, 3});
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < helpers; ++i) threads.emplace_back(work);
  work();
  for (std::thread& thread : threads) thread.join();
}

// In the order they were asked for; a name cached meanwhile keeps its picture.
void TImageDataBase::CacheDecoded(std::vector<TPreloadJob>& jobs) {
  for (TPreloadJob& job : jobs) {
    if (!job.image.isNull() && !Cached(job.name))
      FIMGDB.push_back(TuiImageData{job.name, job.path, std::move(job.image)});
  }
}

void TImageDataBase::Preload(const std::vector<std::pair<QString, QString>>& namesAndSubFolders) {
  for (const auto& entry : namesAndSubFolders) {
    if (InBackground(entry.first)) TakeFromBackground(entry.first);
  }
  // A loader set by the caller need not be safe to call from several threads: its
  // pictures are loaded by AssignIMAGE, one after the other, as before.
  if (FLoader) return;
  std::vector<TPreloadJob> jobs = PreloadJobs(namesAndSubFolders);
  if (jobs.empty()) return;
  DecodeSideBySide(jobs);
  CacheDecoded(jobs);
}

void TImageDataBase::PreloadInBackground(const std::vector<std::pair<QString, QString>>& namesAndSubFolders) {
  JoinBackground();
  if (FLoader) return;
  auto background = std::make_unique<TBackgroundPreload>();
  background->jobs = PreloadJobs(namesAndSubFolders);
  if (background->jobs.empty()) return;
  background->done.assign(background->jobs.size(), false);
  background->thread = std::thread([this, preload = background.get()] {
    DecodeSideBySide(preload->jobs, [preload](std::size_t job) {
      {
        const std::lock_guard lock(preload->mutex);
        preload->done[job] = true;
      }
      preload->decoded.notify_all();
    });
  });
  FBackground = std::move(background);
}

// Every job of that name, in the order asked for: the first folder that holds the picture
// wins, as when assigning in turn. A job taken leaves a null picture behind.
void TImageDataBase::TakeFromBackground(const QString& imageName) {
  TBackgroundPreload& background = *FBackground;
  for (std::size_t i = 0; i < background.jobs.size(); ++i) {
    TPreloadJob& job = background.jobs[i];
    if (job.name != imageName) continue;
    {
      std::unique_lock lock(background.mutex);
      background.decoded.wait(lock, [&] { return background.done[i]; });
    }
    if (!job.image.isNull() && !Cached(job.name)) FIMGDB.push_back(TuiImageData{job.name, job.path, job.image});
    job.image = QImage();
  }
}

void TImageDataBase::JoinBackground(bool keep) {
  if (!FBackground) return;
  const std::unique_ptr<TBackgroundPreload> background = std::move(FBackground);
  background->thread.join();
  if (keep) CacheDecoded(background->jobs);
}

bool TImageDataBase::InBackground(const QString& imageName) const {
  return FBackground && std::any_of(FBackground->jobs.begin(), FBackground->jobs.end(),
                                    [&](const TPreloadJob& job) { return job.name == imageName; });
}

QImage TImageDataBase::IMAGE(const QString& imageName, const QString& folder) {
  if (InBackground(imageName)) TakeFromBackground(imageName);
  if (const TuiImageData* entry = Cached(imageName)) return entry->Image;
  return Load(PathOf(imageName, QString(), folder));
}

TImageDataBase& ImageDataBase() {
  // Resolved as the language's skin folder is, so that applying the language at start names
  // the same folder and keeps what was decoded from it meanwhile.
  static TImageDataBase store(
      ResolvePathIgnoringCase(QString::fromStdString((platform::ProgramFolder() / "Images" / "0409").string())));
  return store;
}

void AssignStateImages(TImageDataBase& store, TSkinButton& button, const QString& normal, const QString& hot,
                       const QString& down, const QString& subFolder) {
  store.AssignIMAGE(button.Bitmap(), normal, subFolder, QString());
  store.AssignIMAGE(button.BitmapHot(), hot, subFolder, QString());
  store.AssignIMAGE(button.BitmapDown(), down, subFolder, QString());
}

}  // namespace quorv
