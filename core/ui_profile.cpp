/*
 * Keeps one block of bytes in memory and moves it whole to and from either a registry value or a
 * file. Each load or save first runs its before-handler, which can cancel, then checks its target,
 * does the transfer, and runs its after-handler on the block. A failed step returns false and
 * leaves its reason in FLastError. FLastLoadFound tells whether anything stood at the place a load
 * looked. FSavesBlocked, while set, refuses every save, and FMaxLoadSize is passed to each read.
 */
#include "core/ui_profile.h"

#include <cstring>
#include <filesystem>

#include "platform/atomic_file.h"
#include "platform/folders.h"

namespace quorv {
namespace {

namespace fs = std::filesystem;

bool IsFolder(const std::string& path) {
  // An empty path is no folder, and an error while looking counts as no folder.
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

bool IsFile(const std::string& path) {
  // Folders count too; only an error or nothing at the path answers false.
  std::error_code ec;
  return fs::exists(path, ec);
}

// Anything at the path, even a folder or a dangling link, is a stored copy.
bool AnythingAt(const fs::path& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link still counts; an error counts as
  // nothing there.
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

}  // namespace

bool TuiProfile::IsPlainFileName(const std::string& name) {
  // Rejects "", "." and ".." and any name holding a slash or backslash; "a/b" and "..\x" fail,
  // "x.dat" passes.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

bool TuiProfile::Fail(std::string reason) {
  // Always answers false, so callers can write "return Fail(...)" and Allowed can write "bContinue
  // || Fail(...)".
  FLastError = std::move(reason);
  return false;
}

void TuiProfile::SetKeyPath(const std::string& value) {
  if (value != FKeyPath) FKeyPath = value;
}

void TuiProfile::SetFileName(const std::string& value) {
  if (value != FFileName) FFileName = value;
}

void TuiProfile::SetFilePath(const std::string& value) {
  const std::string folder = platform::NativePath(value);
  // A path that names no existing folder is ignored, so FFilePath only ever takes folders that
  // existed when set.
  if (folder == FFilePath || !IsFolder(folder)) return;
  FFilePath = platform::WithTrailingSeparator(folder);
}

void TuiProfile::SetSize(std::int64_t value) {
  // Negative or unchanged sizes are ignored; a larger size pads the block with zeros, a smaller
  // one cuts its tail.
  if (value == FSize || value < 0) return;
  FSize = value;
  FMemoryStream.resize(static_cast<std::size_t>(value), 0);
}

std::int32_t TuiProfile::Write(const void* Buffer, std::int32_t Count) {
  // Writes always start at offset 0: writing 4 bytes into a 10-byte block replaces bytes 0 to 3
  // and leaves the size at 10.
  if (Count <= 0) return 0;
  // The block grows to hold the bytes and never shrinks: its tail stays as it was.
  if (FMemoryStream.size() < static_cast<std::size_t>(Count)) FMemoryStream.resize(static_cast<std::size_t>(Count), 0);
  std::memcpy(FMemoryStream.data(), Buffer, static_cast<std::size_t>(Count));
  FSize = static_cast<std::int64_t>(FMemoryStream.size());
  return Count;
}

std::int32_t TuiProfile::Read(void* Buffer, std::int32_t Count) const {
  // Reads also start at offset 0 and stop at the block's end: asking 20 bytes of a 10-byte block
  // copies 10 and answers 10.
  if (Count <= 0) return 0;
  const std::size_t n = std::min(FMemoryStream.size(), static_cast<std::size_t>(Count));
  if (n > 0) std::memcpy(Buffer, FMemoryStream.data(), n);
  return static_cast<std::int32_t>(n);
}

bool TuiProfile::Allowed(const TuiProfileEvent& before) {
  // With no handler the operation goes on; a handler cancels by clearing bContinue, and the cancel
  // is recorded as the failure reason.
  if (!before) return true;
  bool bContinue = true;
  before(FMemoryStream, bContinue);
  return bContinue || Fail("cancelled by the owner");
}

bool TuiProfile::RegistryBindingValid() {
  // Any root other than these two is refused before the key is opened.
  if (FRootKey != platform::HKEY_CURRENT_USER && FRootKey != platform::HKEY_LOCAL_MACHINE) {
    return Fail("no registry root set");
  }
  if (FKeyPath.empty() || FFileName.empty()) return Fail("registry key or value name missing");
  return true;
}

std::filesystem::path TuiProfile::RegistryValuePath() const {
  // Opens without creating, so an absent key gives an empty path rather than a new key.
  if (FKeyPath.empty() || FFileName.empty()) return {};
  auto key = platform::RegistryKey::Open(FRootKey, FKeyPath, /*create=*/false);
  return key ? key->ValuePath(FFileName) : std::filesystem::path();
}

bool TuiProfile::LoadStreamFromRegistry() {
  // Cleared first, so a cancelled or refused load never reports a find left over from an earlier
  // call.
  FLastLoadFound = false;
  if (!Allowed(OnBeforeLoadFromRegistry) || !RegistryBindingValid()) return false;
  std::string error;
  auto key = platform::RegistryKey::Open(FRootKey, FKeyPath, /*create=*/true, &error);
  if (!key) return Fail(error);
  // Checked apart from ValueExists so the failure can tell something that is not a file from a
  // value that is absent.
  FLastLoadFound = AnythingAt(key->ValuePath(FFileName));
  if (!key->ValueExists(FFileName)) {
    return Fail(FLastLoadFound ? key->ValuePath(FFileName).string() + " is not a file"
                               : "registry value " + FFileName + " does not exist");
  }
  auto data = key->ReadBinary(FFileName, &error, FMaxLoadSize);
  if (!data) return Fail(error);
  // The block is replaced only after the whole read succeeded; a failed read keeps the old bytes.
  FMemoryStream = std::move(*data);
  if (OnAfterLoadFromRegistry) OnAfterLoadFromRegistry(FMemoryStream);
  return true;
}

bool TuiProfile::SaveStreamToRegistry() {
  if (!Allowed(OnBeforeSaveToRegistry) || !RegistryBindingValid()) return false;
  // Tested after the handler and the binding checks, so a cancel or a missing binding is reported
  // ahead of a block on saves.
  if (!FSavesBlocked.empty()) return Fail(FSavesBlocked);
  std::string error;
  auto key = platform::RegistryKey::Open(FRootKey, FKeyPath, /*create=*/true, &error);
  if (!key) return Fail(error);
  if (!key->WriteBinary(FFileName, FMemoryStream, &error)) return Fail(error);
  if (OnAfterSaveToRegistry) OnAfterSaveToRegistry(FMemoryStream);
  return true;
}

// Replaces the block with the whole file only after the file was read completely.
bool TuiProfile::LoadFileInto(const std::string& path) {
  FLastLoadFound = AnythingAt(path);
  std::string error;
  auto data = platform::ReadWholeFile(path, &error, FMaxLoadSize);
  if (!data) return Fail(error);
  FMemoryStream = std::move(*data);
  if (OnAfterLoadFromFile) OnAfterLoadFromFile(FMemoryStream);
  return true;
}

bool TuiProfile::WriteBlockToFile(const std::string& path) {
  if (!FSavesBlocked.empty()) return Fail(FSavesBlocked);
  std::string error;
  // A save of the bytes the file already holds writes nothing; the save still succeeds.
  if (!platform::WriteFileIfChanged(path, FMemoryStream, &error)) return Fail(error);
  if (OnAfterSaveToFile) OnAfterSaveToFile(FMemoryStream);
  return true;
}

bool TuiProfile::LoadStreamFromFile() {
  FLastLoadFound = false;
  if (!Allowed(OnBeforeLoadFromFile)) return false;
  if (FFilePath.empty()) return Fail("no profile folder set");
  if (!IsPlainFileName(FFileName)) return Fail("\"" + FFileName + "\" is not a plain file name");
  // The separator is made sure of here, so joining folder and name never runs the two together.
  FFilePath = platform::WithTrailingSeparator(FFilePath);
  const std::string path = FFilePath + FFileName;
  if (!IsFile(path)) return Fail(path + " does not exist");
  return LoadFileInto(path);
}

bool TuiProfile::LoadStreamFromFile(const std::string& strFilewithpath) {
  FLastLoadFound = false;
  const std::string path = platform::NativePath(strFilewithpath);
  // Fails before the handler runs; the second test after the handler fails the same way if the
  // file is gone by then.
  if (!IsFile(path)) return Fail(path + " does not exist");
  if (!Allowed(OnBeforeLoadFromFile)) return false;
  if (!IsFile(path)) return Fail(path + " does not exist");
  return LoadFileInto(path);
}

bool TuiProfile::SaveStreamToFile() {
  if (!Allowed(OnBeforeSaveToFile)) return false;
  if (FFilePath.empty()) return Fail("no profile folder set");
  // The name comes from a stored record: it must not lead the write out of its folder.
  if (!IsPlainFileName(FFileName)) return Fail("\"" + FFileName + "\" is not a plain file name");
  FFilePath = platform::WithTrailingSeparator(FFilePath);
  return WriteBlockToFile(FFilePath + FFileName);
}

bool TuiProfile::SaveStreamToFile(const std::string& strFileWithPath) {
  const fs::path path = platform::NativePath(strFileWithPath);
  // The folder is made before the handler can cancel, so a cancelled save can still leave a new
  // folder behind.
  if (path.has_parent_path() && !platform::CreateFolderOneLevel(path.parent_path())) {
    return Fail("cannot create the folder " + path.parent_path().string());
  }
  if (!Allowed(OnBeforeSaveToFile)) return false;
  return WriteBlockToFile(path.string());
}

bool TuiProfile::PreSaveStreamToFile(const std::string& strFileWithPath) {
  const fs::path path = platform::NativePath(strFileWithPath);
  if (path.has_parent_path() && !platform::CreateFolderOneLevel(path.parent_path())) {
    return Fail("cannot create the folder " + path.parent_path().string());
  }
  // Writes nothing: it only points FFilePath and FFileName at the target, and a bare name gets the
  // folder ".".
  FFilePath = platform::WithTrailingSeparator(path.has_parent_path() ? path.parent_path().string() : ".");
  FFileName = path.filename().string();
  return true;
}

void TuiProfile::RestoreToDefault() {
  // Only the handler acts; without one the block stays as it is.
  if (OnRestoreToDefault) OnRestoreToDefault(FMemoryStream);
}

}  // namespace quorv
