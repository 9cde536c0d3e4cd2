#include "ui/language/program_language_file.h"

#include <mutex>

#include "platform/file_version.h"
#include "platform/folders.h"

namespace quorv {
namespace {
constexpr const char* kLanguageFileName = "ui.local";
}

std::shared_ptr<const TProgramLanguageFile> ProgramLanguageFile() {
  static std::mutex mutex;
  static std::shared_ptr<const TProgramLanguageFile> kept;
  static std::filesystem::path keptPath;
  static std::optional<platform::TFileVersion> keptVersion;
  const auto path = platform::ProgramFolder() / kLanguageFileName;
  // Held while reading: a second caller waits for the first one's copy instead of reading too.
  const std::lock_guard lock(mutex);
  const std::optional<platform::TFileVersion> version = platform::FileVersion(path);
  if (kept && version && keptPath == path && keptVersion == version) return kept;
  auto file = std::make_shared<TProgramLanguageFile>();
  file->Found = version.has_value();
  if (file->Found) file->Tables = TuiLanguage::ReadLanguageFile(path, &file->Error);
  // A file changed this recently could change again unseen: it is read afresh next time.
  kept = file;
  keptPath = path;
  keptVersion = version && platform::IsSettled(*version) ? version : std::nullopt;
  return file;
}

}  // namespace quorv
