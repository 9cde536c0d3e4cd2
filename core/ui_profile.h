#pragma once
// TuiProfile owns one block of bytes and keeps it, whole and unchanged, as one binary
// registry value or as one file. It knows nothing of what the bytes mean: its owner puts a
// record in with Write, takes it out with Read, and asks for loads and saves; when no stored
// copy exists the owner calls RestoreToDefault, whose handler writes the factory contents.
//
// Refusals and I/O failures are reported by a false result only; the reason of the last
// failure is kept in LastError() for whoever wants to log it. Saves replace the stored
// copy atomically, so a failed save leaves the old value or file as it was.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/records.h"
#include "platform/registry.h"

namespace quorv {

using TMemoryStream = std::vector<std::uint8_t>;

class TuiProfile {
 public:
  using TuiProfileOnRestoreToDefault = std::function<void(TMemoryStream& AStream)>;
  using TuiProfileEvent = std::function<void(TMemoryStream& AStream, bool& bContinue)>;
  using TuiProfileEvent2 = std::function<void(const TMemoryStream& AStream)>;

  // Stored copies larger than this are not profile data of ours and are refused unread.
  static constexpr std::uintmax_t kMaxFileSize = 16u << 20;

  TuiProfile() = default;

  platform::HKEY RootKey() const { return FRootKey; }
  void SetRootKey(platform::HKEY value) { FRootKey = value; }
  const std::string& KeyPath() const { return FKeyPath; }
  void SetKeyPath(const std::string& value);
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& value);
  // The folder of the bound file, always ending in "/" once set. A text naming no
  // existing folder leaves it unchanged.
  const std::string& FilePath() const { return FFilePath; }
  void SetFilePath(const std::string& value);
  std::int64_t Size() const { return FSize; }
  void SetSize(std::int64_t value);

  std::int32_t Write(const void* Buffer, std::int32_t Count);
  std::int32_t Read(void* Buffer, std::int32_t Count) const;

  template <StoredRecord T>
  std::int32_t WriteRecord(const T& record) { return Write(&record, static_cast<std::int32_t>(sizeof(T))); }
  template <StoredRecord T>
  std::int32_t ReadRecord(T& record) const { return Read(&record, static_cast<std::int32_t>(sizeof(T))); }

  bool LoadStreamFromRegistry();
  bool SaveStreamToRegistry();
  bool LoadStreamFromFile();
  bool LoadStreamFromFile(const std::string& strFilewithpath);
  bool SaveStreamToFile();
  bool SaveStreamToFile(const std::string& strFileWithPath);
  bool PreSaveStreamToFile(const std::string& strFileWithPath);
  void RestoreToDefault();

  // The block itself, for the default builders that write into it in place.
  TMemoryStream& Stream() { return FMemoryStream; }
  const TMemoryStream& Stream() const { return FMemoryStream; }
  const std::string& LastError() const { return FLastError; }

  // The largest stored copy a load takes (kMaxFileSize unless the owner sets less); a
  // larger one fails the load without being read.
  std::uintmax_t MaxLoadSize() const { return FMaxLoadSize; }
  void SetMaxLoadSize(std::uintmax_t value) { FMaxLoadSize = std::min(value, kMaxFileSize); }
  // Whether the last load found a stored copy at all (a value or file, readable or not):
  // a failed load with a stored copy means damaged data, without one a missing record.
  bool LastLoadFoundStoredCopy() const { return FLastLoadFound; }
  // A name that stays in its folder: not empty, not "." or "..", no "/" or "\\".
  static bool IsPlainFileName(const std::string& name);
  // Where the registry value lives (its file), or empty while the binding is incomplete.
  std::filesystem::path RegistryValuePath() const;
  // Refuses every later save with `reason` (a damaged stored copy that could not be kept
  // aside must not be written over); an empty reason allows saves again.
  void BlockSaves(std::string reason) { FSavesBlocked = std::move(reason); }

  TuiProfileOnRestoreToDefault OnRestoreToDefault;
  TuiProfileEvent OnBeforeSaveToRegistry;
  TuiProfileEvent OnBeforeSaveToFile;
  TuiProfileEvent OnBeforeLoadFromRegistry;
  TuiProfileEvent OnBeforeLoadFromFile;
  TuiProfileEvent2 OnAfterSaveToRegistry;
  TuiProfileEvent2 OnAfterSaveToFile;
  TuiProfileEvent2 OnAfterLoadFromRegistry;
  TuiProfileEvent2 OnAfterLoadFromFile;

 private:
  bool Allowed(const TuiProfileEvent& before);
  bool RegistryBindingValid();
  bool LoadFileInto(const std::string& path);
  bool WriteBlockToFile(const std::string& path);
  bool Fail(std::string reason);

  TMemoryStream FMemoryStream;
  platform::HKEY FRootKey = 0;
  std::string FKeyPath;
  std::string FFileName;
  std::string FFilePath;
  std::int64_t FSize = 0;
  std::string FLastError;
  std::uintmax_t FMaxLoadSize = kMaxFileSize;
  bool FLastLoadFound = false;
  std::string FSavesBlocked;
};

}  // namespace quorv
