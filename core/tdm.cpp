#include "core/tdm.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

#include "core/config_options.h"
#include "core/factory_defaults.h"
#include "core/range_error.h"
#include "core/text16.h"
#include "core/usage_and_page.h"
#include "platform/atomic_file.h"
#include "platform/folders.h"
#include "platform/registry.h"

namespace quorv {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kProfileBytes = sizeof(TMouseProfileInfo);

std::int32_t ClampProfileIndex(std::int32_t index) { return std::clamp(index, 0, kProfileCount - 1); }

bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// A stored copy this far beyond its record is not the record: it is damaged, and it is
// never read whole.
std::uintmax_t StoredSizeLimit(std::size_t recordSize) { return 2 * static_cast<std::uintmax_t>(recordSize); }

// What tells one stored copy from another at the same place: a copy kept aside once is not
// kept aside again while it stays the same.
std::string IdentityOf(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  const auto time = fs::last_write_time(path, ec);
  return path.string() + "|" + std::to_string(ec ? 0 : size) + "|" +
         std::to_string(ec ? 0 : time.time_since_epoch().count());
}

// Why `folder` cannot serve as a folder, in the system's words; empty when it can.
std::string FolderUnusableReason(const std::string& folder) {
  struct stat st {};
  // With the final separator the system itself says "Not a directory" for a file in its place.
  if (::stat(platform::WithTrailingSeparator(folder).c_str(), &st) == 0) return "";
  return std::strerror(errno);
}

}  // namespace

TDM::TDM() : TDM(platform::ProgramFolder()) {}

TDM::TDM(const fs::path& programFolder) {
  FProfileGroup = {&uiProfileGame1, &uiProfileGame2, &uiProfileGame3, &uiProfileGame4, &uiProfileGame5, nullptr};
  for (int i = 0; i < kProfileCount; ++i) {
    FProfileGroup[i]->OnRestoreToDefault = uiProfileGame1RestoreToDefault;
  }
  uiProfileDefaultGame.OnRestoreToDefault = uiProfileGame1RestoreToDefault;
  uiProfileAllSettingInfo.OnRestoreToDefault = uiProfileAllSettingInfoRestoreToDefault;
  uiProfileTest.OnRestoreToDefault = uiProfileTestRestoreToDefault;
  uiProfileSettingGroup.OnRestoreToDefault = [this](TMemoryStream& stream) {
    const TSettingGroupDefaults defaults{FOptionsFromConfigFile.ProfileNamePrefix,
                                         FOptionsFromConfigFile.ProfileRegFolder, GetPersonalDocumentProfilePath()};
    if (!uiProfileSettingGroupRestoreToDefault(stream, defaults)) {
      Report("some profile or macro folders below " + defaults.ProfileFolder + " could not be created");
    }
  };
  DataModuleCreate(programFolder / kConfigFileName);
}

void TDM::Report(std::string problem) {
  std::fprintf(stderr, "QUORV data module: %s\n", problem.c_str());
  FProblems.push_back(std::move(problem));
}

// ---------------------------------------------------------------- creation

void TDM::DataModuleCreate(const fs::path& configFile) {
  std::string refused;
  ReadOptionsFromConfigFile(FOptionsFromConfigFile, configFile, &refused);
  if (!refused.empty()) {
    // Not ours to keep aside or replace: it stays as it is, unread, and the user is told.
    std::string notice = configFile.filename().string() + " (" + configFile.string() + "): " + refused +
                         "; the program's defaults are used instead";
    Report(notice);
    FDamageNotices.push_back(std::move(notice));
  }
  ReadOtherConfig(FOtherConfig, configFile);
  DefaultUsageAndPage = kVendorCollection;
  FProfileGroupIndex = 0;
  InitProfileSettingGroup();
  InitAllProfileSettingInfo();
  InitProfileGroup();
  RemoveLeftoverTemporaries();
}

// A write cut short (the program killed between writing its temporary and the rename)
// leaves the temporary behind; at the next start they go, from every folder we write.
void TDM::RemoveLeftoverTemporaries() {
  std::vector<fs::path> folders;
  // Every key of the store is a folder we write (the mouse settings keep keys of their own).
  std::error_code ec;
  const fs::path store = platform::RegistryStoreRoot();
  for (fs::recursive_directory_iterator it(store, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec)) folders.push_back(it->path());
  }
  const fs::path profiles = platform::DocumentsFolder() / platform::NativePath(FOptionsFromConfigFile.ProfileFolder);
  folders.push_back(profiles);
  folders.push_back(profiles / platform::NativePath(FOptionsFromConfigFile.ProfileMacroFolder));
  for (std::int32_t i = 0; i < kProfileCount; ++i) {
    if (!FProfileGroup[i]->FilePath().empty()) folders.push_back(FProfileGroup[i]->FilePath());
  }
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  for (const fs::path& folder : folders) {
    if (const int removed = platform::RemoveLeftoverTemporaries(folder); removed > 0)
      Report("removed " + std::to_string(removed) + " temporary file(s) of unfinished writes from " + folder.string());
  }
}

std::vector<std::string> TDM::TakeSaveFailures() {
  std::vector<std::string> lines;
  for (const auto& [what, reason] : FSaveFailures) lines.push_back(what + ": " + reason);
  FSaveFailures.clear();
  return lines;
}

// Keeps the outcome of one save: a failure until the same record saves again.
bool TDM::Saved(TuiProfile& profile, bool ok, const char* where) { return Saved(profile, ok, where, profile.LastError()); }

bool TDM::Saved(TuiProfile& profile, bool ok, const char* where, const std::string& reason) {
  NoteSaveOutcome(profile.FileName() + " (" + where + ")", ok, reason);
  return ok;
}

// The newest outcome of saving `what` replaces any earlier one: only a failure is kept.
void TDM::NoteSaveOutcome(const std::string& what, bool ok, const std::string& reason) {
  auto same = [&what](const auto& failure) { return failure.first == what; };
  FSaveFailures.erase(std::remove_if(FSaveFailures.begin(), FSaveFailures.end(), same), FSaveFailures.end());
  if (ok) return;
  FSaveFailures.emplace_back(what, reason);
  Report("cannot save " + what + ": " + reason);
}

// A profile whose entry names a folder that is not there (it could not be made, or it went
// away) is not kept in its file: that is a failed save, told as any other, never a skipped
// one. An entry that names no folder keeps its profile in the registry alone.
bool TDM::SaveToBoundFile(std::int32_t index) {
  TuiProfile& stream = *FProfileGroup[index];
  if (stream.FilePath().empty()) {
    const std::string folder = platform::NativePath(ReadText(FProfileSettingGroup.ProfileSettingList[index].ProfileFolder));
    if (folder.empty()) return true;
    stream.SetFilePath(folder);  // usable again since the start
    if (stream.FilePath().empty()) {
      const std::string reason = FolderUnusableReason(folder);
      return Saved(stream, false, "file",
                   "cannot use the folder " + platform::WithTrailingSeparator(folder) + ": " +
                       (reason.empty() ? std::strerror(ENOTDIR) : reason));
    }
  }
  return Saved(stream, stream.SaveStreamToFile(), "file");
}

// Makes the profile folder `folder` (one level) when it is missing. One that cannot be made
// is noted once with the system's reason, for the window to tell at start.
bool TDM::MakeProfileFolder(const std::string& folder) {
  const fs::path path = platform::NativePath(folder);
  std::error_code ec;
  if (fs::is_directory(path, ec)) return true;
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  const std::string reason = errno == EEXIST ? FolderUnusableReason(path.string()) : std::strerror(errno);
  if (reason.empty()) return true;  // made meanwhile
  const std::string line = platform::WithTrailingSeparator(path.string()) + ": " + reason;
  if (std::find(FFolderNotices.begin(), FFolderNotices.end(), line) == FFolderNotices.end()) {
    FFolderNotices.push_back(line);
    Report("cannot make the profile folder " + line);
  }
  return false;
}

// The damaged stored copy at `path` is kept beside itself before anything can be written
// over it (a copy holds no more than the load would read). When that is impossible the
// stream refuses every save, so the copy survives.
void TDM::KeepDamagedAside(TuiProfile& profile, const fs::path& path, const std::string& why) {
  const std::string identity = IdentityOf(path);
  if (std::find(FKeptAside.begin(), FKeptAside.end(), identity) != FKeptAside.end()) return;
  FKeptAside.push_back(identity);
  std::string error;
  std::string notice = profile.FileName() + " (" + path.string() + "): " + why;
  if (const auto aside = path.empty() ? std::nullopt : platform::KeepDamagedFileAside(path, &error, profile.MaxLoadSize())) {
    notice += "; kept as " + aside->filename().string();
  } else {
    profile.BlockSaves(profile.FileName() + " is damaged and could not be kept aside (" + error + "); it is not written over");
    notice += "; could not be kept aside (" + error + "), so it is not written over";
  }
  Report(notice);
  FDamageNotices.push_back(std::move(notice));
}


void TDM::BindToStore(TuiProfile& profile, const std::string& valueName) {
  profile.SetRootKey(platform::HKEY_CURRENT_USER);
  profile.SetFileName(valueName);
  profile.SetKeyPath(FOptionsFromConfigFile.ProfileRegFolder);
}

void TDM::InitProfileSettingGroup() {
  BindToStore(uiProfileSettingGroup, kProfileSettingGroupValue);
  const TProfileSettingGroup zero{};
  uiProfileSettingGroup.WriteRecord(zero);
  LoadProfileGroupSettingInfoFromRegistry();
}

void TDM::InitAllProfileSettingInfo() {
  BindToStore(uiProfileAllSettingInfo, kAllSettingsValue);
  uiProfileAllSettingInfo.WriteRecord(FAllProfileSettingInfo);
  LoadAllProfileInfoFromRegistry();
  BindToStore(uiProfileRecordMacroInfo, kRecordMacroValue);
  uiProfileRecordMacroInfo.WriteRecord(FRecordMacroInfo);
}

void TDM::InitProfileGroup() {
  for (std::int32_t i = 0; i < kProfileCount; ++i) InitProfileStream(i);
  FProfilesLoaded = true;
  // A stored current profile out of range leaves the one the setting group names, so the
  // working record is never left empty for the first edit to save over a real profile.
  if (!SwitchToProfile(FAllProfileSettingInfo.CurrentGame)) SwitchToProfile(FProfileIndex);
}

void TDM::InitProfileStream(std::int32_t index) {
  TuiProfile& stream = *FProfileGroup[index];
  TProfileSettingItem& entry = FProfileSettingGroup.ProfileSettingList[index];
  std::string fileName = ReadText(entry.ProfileFileName);
  if (!TuiProfile::IsPlainFileName(fileName)) {
    // A stored name that is empty or reaches out of its folder ("../x", "a/b") is damaged:
    // the profile takes the name the factory setting group gives it.
    const std::string fallback = FitProfileNamePrefix(FOptionsFromConfigFile.ProfileNamePrefix) + std::to_string(index + 1) + ".pfd";
    std::string notice = "profile " + std::to_string(index + 1) + ": the stored file name \"" + fileName +
                         "\" is not a plain file name; " + fallback + " is used instead";
    Report(notice);
    FDamageNotices.push_back(std::move(notice));
    fileName = fallback;
    WriteText(entry.ProfileFileName, fileName);
  }
  BindToStore(stream, fileName);
  // A folder that went away is made again; one that cannot be is told at start.
  if (const std::string folder = platform::NativePath(ReadText(entry.ProfileFolder)); !folder.empty())
    MakeProfileFolder(folder);
  stream.SetFilePath(ReadText(entry.ProfileFolder));
  const TMouseProfileInfo zero{};
  stream.WriteRecord(zero);

  // Anything but 1 means the registry: a profile kept nowhere would stay zeros and the
  // next save of all profiles would write those zeros over the registry copy.
  if (entry.StoreInFile != 1) {
    // A missing registry profile is built in memory only; it reaches the registry with
    // the next save of all profiles. A damaged one, its bytes kept aside, is replaced at
    // once, so the next start does not meet it again.
    if (!LoadWholeFromRegistry(stream, kProfileBytes)) {
      stream.RestoreToDefault();
      if (stream.LastLoadFoundStoredCopy()) Saved(stream, stream.SaveStreamToRegistry(), "registry");
    }
    return;
  }
  const std::string folder = platform::NativePath(ReadText(entry.ProfileFolder));
  if (folder.empty() || !TuiProfile::IsPlainFileName(fileName)) {
    // No place to keep it: a bare name would land in the root or the working folder, and
    // a name with separators or ".." would reach out of its folder.
    stream.RestoreToDefault();
    Report("profile " + std::to_string(index + 1) + " is kept in a file but its entry names no folder or no plain file name");
    return;
  }
  const std::string path = platform::WithTrailingSeparator(folder) + fileName;
  if (!FileExists(path)) {
    stream.RestoreToDefault();
    Saved(stream, stream.SaveStreamToFile(path), "file");
  } else if (!LoadWholeFromFile(stream, kProfileBytes, path, /*storedProfile=*/true)) {
    // Its bytes were kept aside (or, failing that, saves to it are refused), so the
    // factory profile written in its place never costs the user the stored one.
    stream.RestoreToDefault();
    Saved(stream, stream.SaveStreamToFile(path), "file");
  }
}

// ---------------------------------------------------------------- loading helpers

bool TDM::LoadWholeFromRegistry(TuiProfile& profile, std::size_t recordSize) {
  TMemoryStream before = profile.Stream();
  profile.SetMaxLoadSize(StoredSizeLimit(recordSize));
  const bool loaded = profile.LoadStreamFromRegistry();
  if (loaded && profile.Stream().size() >= recordSize) return true;
  if (!loaded && !profile.LastLoadFoundStoredCopy()) return false;  // nothing stored yet
  const std::string why = loaded ? std::to_string(profile.Stream().size()) + " bytes instead of " + std::to_string(recordSize)
                                 : profile.LastError();
  profile.Stream() = std::move(before);
  KeepDamagedAside(profile, profile.RegistryValuePath(), why);
  return false;
}

bool TDM::LoadWholeFromFile(TuiProfile& profile, std::size_t recordSize, const std::string& path, bool storedProfile) {
  TMemoryStream before = profile.Stream();
  profile.SetMaxLoadSize(StoredSizeLimit(recordSize));
  const bool loaded = profile.LoadStreamFromFile(path);
  if (loaded && profile.Stream().size() >= recordSize) return true;
  const bool found = loaded || profile.LastLoadFoundStoredCopy();
  const std::string why = loaded ? std::to_string(profile.Stream().size()) + " bytes instead of " + std::to_string(recordSize)
                                 : profile.LastError();
  profile.Stream() = std::move(before);
  // A file chosen to load from is only read; the bound file of a stored profile is the one
  // a later save replaces.
  if (found && storedProfile) KeepDamagedAside(profile, platform::NativePath(path), why);
  else if (found) Report("file " + path + " was not taken: " + why);
  return false;
}

void TDM::ReadStreamInto(const TuiProfile& profile, TMouseProfileInfo& record) const { profile.ReadRecord(record); }

// ---------------------------------------------------------------- switching

bool TDM::IsProfileIndexInRange(std::int32_t AProfileIndex) { return AProfileIndex >= 0 && AProfileIndex < kProfileCount; }

bool TDM::IsProfileGroupIndexInRange(std::int32_t AProfileGroupIndex) {
  return AProfileGroupIndex >= 0 && AProfileGroupIndex < kProfileGroupCount;
}

TuiProfile& TDM::ProfileGroup(std::int32_t AProfileIndex) {
  return *FProfileGroup[CheckedIndex(AProfileIndex, kProfileCount, "profile index")];
}

bool TDM::SwitchToProfile(std::int32_t AProfileIndex) {
  if (!IsProfileIndexInRange(AProfileIndex)) return false;
  FProfileIndex = AProfileIndex;
  ReadStreamInto(*FProfileGroup[FProfileIndex], FCurrentProfileInfo);
  FAllProfileSettingInfo.CurrentGame = static_cast<std::uint16_t>(AProfileIndex);
  return true;
}

bool TDM::SwitchToProfileGroup(std::int32_t AProfileGroupIndex) {
  // Both indexes are checked before anything changes.
  if (!IsProfileGroupIndexInRange(AProfileGroupIndex)) return false;
  const std::int32_t profile = FProfileSettingGroup.ProfileIndexOfProfileGroup[AProfileGroupIndex];
  if (!IsProfileIndexInRange(profile)) return false;
  FProfileSettingGroup.CurrentProfileGroup = AProfileGroupIndex;
  FProfileGroupIndex = AProfileGroupIndex;
  return SwitchToProfile(profile);
}

// A stored group outside 0..1 falls back to group 0, and a group's profile outside 0..4
// is clamped: a damaged record must not stop the programs from starting.
void TDM::TakeGroupIndexesFromSettingGroup() {
  std::int32_t group = FProfileSettingGroup.CurrentProfileGroup;
  if (!IsProfileGroupIndexInRange(group)) {
    Report("stored profile group " + std::to_string(group) + " is out of range; group 0 used");
    group = 0;
    FProfileSettingGroup.CurrentProfileGroup = 0;
  }
  FProfileGroupIndex = group;
  const std::int32_t stored = FProfileSettingGroup.ProfileIndexOfProfileGroup[group];
  FProfileIndex = ClampProfileIndex(stored);
  if (stored != FProfileIndex) Report("stored profile index " + std::to_string(stored) + " is out of range");
}

// ---------------------------------------------------------------- reading and writing back

bool TDM::ReadProfileInfo(TMouseProfileInfo& AProfileInfo, std::int32_t AProfileIndex) const {
  if (!IsProfileIndexInRange(AProfileIndex)) return false;
  ReadStreamInto(*FProfileGroup[AProfileIndex], AProfileInfo);
  return true;
}

bool TDM::ReadCurrentProfileInfo() {
  ReadStreamInto(*FProfileGroup[FProfileIndex], FCurrentProfileInfo);
  return true;
}

void TDM::SaveBackToCurrentProfileInfo() {
  FProfileGroup[FProfileIndex]->WriteRecord(FCurrentProfileInfo);
  FProfileChanged[FProfileIndex] = true;
}

bool TDM::SaveBackToProfileInfo(const TMouseProfileInfo& AProfileInfo, std::int32_t AProfileIndex) {
  if (!IsProfileIndexInRange(AProfileIndex)) return false;
  FProfileGroup[AProfileIndex]->WriteRecord(AProfileInfo);
  return true;
}

void TDM::SaveBackToProfileGroupSettingInfo() { uiProfileSettingGroup.WriteRecord(FProfileSettingGroup); }

// ---------------------------------------------------------------- saving

bool TDM::SaveCurrentProfileInfoToRegistry() {
  EndProfileSaveHold();
  SaveBackToCurrentProfileInfo();
  TuiProfile& stream = *FProfileGroup[FProfileIndex];
  return Saved(stream, stream.SaveStreamToRegistry(), "registry");
}

bool TDM::SaveCurrentProfileInfoToFile(const std::string& AFile) {
  EndProfileSaveHold();
  TuiProfile& stream = *FProfileGroup[FProfileIndex];
  return Saved(stream, stream.SaveStreamToFile(AFile), "file");
}

bool TDM::SaveCurrentProfileInfoToFile() {
  EndProfileSaveHold();
  return SaveToBoundFile(FProfileIndex);
}

bool TDM::SaveProfileInfoToRegistry(std::int32_t AProfileIndex) {
  if (!IsProfileIndexInRange(AProfileIndex)) return false;
  EndProfileSaveHold();
  TuiProfile& stream = *FProfileGroup[AProfileIndex];
  return Saved(stream, stream.SaveStreamToRegistry(), "registry");
}

bool TDM::SaveBackAllProfileInfo() {
  EndProfileSaveHold();
  bool all = true;
  for (std::int32_t i = 0; i < kProfileCount; ++i) all = Saved(*FProfileGroup[i], FProfileGroup[i]->SaveStreamToRegistry(), "registry") && all;
  return all;
}

bool TDM::SaveBackAllProfileInfoToRegistry() { return SaveBackAllProfileInfo(); }

bool TDM::SaveBackAllProfileInfoToFile() {
  EndProfileSaveHold();
  bool all = true;
  for (std::int32_t i = 0; i < kProfileCount; ++i) all = SaveToBoundFile(i) && all;
  return all;
}

bool TDM::SaveBackAllProfileSettingInfo() {
  FAllProfileSettingInfo.CurrentGame = static_cast<std::uint16_t>(FProfileIndex);
  uiProfileAllSettingInfo.WriteRecord(FAllProfileSettingInfo);
  return Saved(uiProfileAllSettingInfo, uiProfileAllSettingInfo.SaveStreamToRegistry(), "registry");
}

bool TDM::SaveProfileGroupSettingInfoToRegistry() {
  SaveBackToProfileGroupSettingInfo();
  return Saved(uiProfileSettingGroup, uiProfileSettingGroup.SaveStreamToRegistry(), "registry");
}

bool TDM::SaveBackRecordMacroInfoToRegistry(const TMACROKEYINFO& ARecordMacroInfo) {
  uiProfileRecordMacroInfo.WriteRecord(ARecordMacroInfo);
  return Saved(uiProfileRecordMacroInfo, uiProfileRecordMacroInfo.SaveStreamToRegistry(), "registry");
}

// ---------------------------------------------------------------- loading

void TDM::LoadRecordMacroInfoFromRegistry() {
  LoadWholeFromRegistry(uiProfileRecordMacroInfo, sizeof(TMACROKEYINFO));
  uiProfileRecordMacroInfo.ReadRecord(FRecordMacroInfo);
}

void TDM::LoadAllProfileInfoFromRegistry() {
  if (!LoadWholeFromRegistry(uiProfileAllSettingInfo, sizeof(TALLGAMESINFO))) {
    uiProfileAllSettingInfo.RestoreToDefault();
    Saved(uiProfileAllSettingInfo, uiProfileAllSettingInfo.SaveStreamToRegistry(), "registry");
  }
  uiProfileAllSettingInfo.ReadRecord(FAllProfileSettingInfo);
}

void TDM::LoadProfileGroupSettingInfoFromRegistry() {
  if (!LoadWholeFromRegistry(uiProfileSettingGroup, sizeof(TProfileSettingGroup))) {
    uiProfileSettingGroup.RestoreToDefault();
    Saved(uiProfileSettingGroup, uiProfileSettingGroup.SaveStreamToRegistry(), "registry");
  }
  uiProfileSettingGroup.ReadRecord(FProfileSettingGroup);
  const std::int32_t before = FProfileIndex;
  TakeGroupIndexesFromSettingGroup();
  // Once the profiles are loaded the working record must follow the current index.
  if (FProfilesLoaded && FProfileIndex != before) SwitchToProfile(FProfileIndex);
}

bool TDM::LoadCurrentProfileInfoFromRegistry() {
  EndProfileSaveHold();
  const bool loaded = LoadWholeFromRegistry(*FProfileGroup[FProfileIndex], kProfileBytes);
  ReadStreamInto(*FProfileGroup[FProfileIndex], FCurrentProfileInfo);
  return loaded;
}

bool TDM::LoadProfileInfoFromRegistry(std::int32_t AProfileIndex) {
  EndProfileSaveHold();
  return LoadWholeFromRegistry(ProfileGroup(AProfileIndex), kProfileBytes);
}

bool TDM::LoadCurrentProfileInfoFromFile(const std::string& AFile) {
  EndProfileSaveHold();
  const bool loaded = LoadWholeFromFile(*FProfileGroup[FProfileIndex], kProfileBytes, AFile, /*storedProfile=*/false);
  ReadStreamInto(*FProfileGroup[FProfileIndex], FCurrentProfileInfo);
  return loaded;
}

// ---------------------------------------------------------------- factory contents

void TDM::RestoreCurrentProfileInfoToDefault() {
  FProfileGroup[FProfileIndex]->RestoreToDefault();
  ReadStreamInto(*FProfileGroup[FProfileIndex], FCurrentProfileInfo);
  FProfileChanged[FProfileIndex] = true;
}

void TDM::RestoreAllProfileInfoToDefault() {
  for (std::int32_t i = 0; i < kProfileCount; ++i) {
    FProfileGroup[i]->RestoreToDefault();
    FProfileChanged[i] = true;
  }
  ReadStreamInto(*FProfileGroup[FProfileIndex], FCurrentProfileInfo);
}

bool TDM::RestoreProfileInfoToDefault(std::int32_t AProfileIndex) {
  if (!IsProfileIndexInRange(AProfileIndex)) return false;
  FProfileGroup[AProfileIndex]->RestoreToDefault();
  FProfileChanged[AProfileIndex] = true;
  return true;
}

bool TDM::RestoreProfileGroupToDefault(std::int32_t AProfileGroupIndex) {
  if (!IsProfileGroupIndexInRange(AProfileGroupIndex)) return false;
  const std::int32_t profile = FProfileSettingGroup.ProfileIndexOfProfileGroup[AProfileGroupIndex];
  if (!IsProfileIndexInRange(profile)) return false;
  if (profile == FProfileIndex) RestoreCurrentProfileInfoToDefault();
  else FProfileGroup[profile]->RestoreToDefault();
  return true;
}

void TDM::RestoreProfileSettingGroupToDefault() {
  uiProfileSettingGroup.RestoreToDefault();
  Saved(uiProfileSettingGroup, uiProfileSettingGroup.SaveStreamToRegistry(), "registry");
}

void TDM::RestoreToDefaultCPISetting() { quorv::RestoreToDefaultCPISetting(FCurrentProfileInfo); }

void TDM::RestoreToDefaultLightAndReportAdvancedSetting() {
  quorv::RestoreToDefaultLightAndReportAdvancedSetting(FCurrentProfileInfo);
}

void TDM::InitTestDefaultValue() {
  BindToStore(uiProfileTest, kTestProfileValue);
  uiProfileTest.WriteRecord(FTestProfileInfo);
  uiProfileTest.RestoreToDefault();
  uiProfileTest.ReadRecord(FTestProfileInfo);
  BindToStore(uiProfileDefaultGame, kDefaultProfileValue);
  uiProfileDefaultGame.WriteRecord(FDefaultProfileInfo);
  uiProfileDefaultGame.RestoreToDefault();
  uiProfileDefaultGame.ReadRecord(FDefaultProfileInfo);
}

// ---------------------------------------------------------------- the shared CPI table

bool TDM::SaveProfileBothWays(std::int32_t index) {
  if (FSaveBatchDepth > 0 || FSavesHeld) {
    FHeldSaves[index] = FProfileGroup[index]->Stream();
    return true;
  }
  TuiProfile& stream = *FProfileGroup[index];
  const bool inRegistry = Saved(stream, stream.SaveStreamToRegistry(), "registry");
  const bool inFile = SaveToBoundFile(index);
  return inRegistry && inFile;
}

void TDM::BeginProfileSaveBatch() { ++FSaveBatchDepth; }

bool TDM::EndProfileSaveBatch() {
  if (FSaveBatchDepth == 0 || --FSaveBatchDepth > 0 || FSavesHeld) return true;
  return WriteHeldSaves();
}

void TDM::HoldProfileSaves() { FSavesHeld = true; }

bool TDM::EndProfileSaveHold() {
  if (!FSavesHeld) return true;
  FSavesHeld = false;
  return FSaveBatchDepth > 0 || WriteHeldSaves();
}

// Every held save in one batch: the files are flushed together, then replace the stored
// ones, then their folders are synced.
bool TDM::WriteHeldSaves() {
  BeginStoreSyncBatch();
  bool all = true;
  try {
    for (std::int32_t i = 0; i < kProfileCount; ++i) {
      if (!FHeldSaves[i]) continue;
      TMemoryStream bytes = std::move(*FHeldSaves[i]);
      FHeldSaves[i].reset();
      all = SaveHeldProfile(i, bytes) && all;
    }
  } catch (...) {
    EndStoreSyncBatch();
    throw;
  }
  return EndStoreSyncBatch() && all;
}

// Stores what the held save would have stored. Normally the stream still holds those
// bytes; when something changed it since without saving it, that change stays unsaved, as
// it would have without the batch. A failure is kept among the save failures, as any is.
bool TDM::SaveHeldProfile(std::int32_t index, TMemoryStream& bytes) {
  TuiProfile& profile = *FProfileGroup[index];
  const bool swapped = profile.Stream() != bytes;
  if (swapped) std::swap(profile.Stream(), bytes);
  bool saved = false;
  try {
    saved = SaveProfileBothWays(index);
  } catch (...) {
    if (swapped) std::swap(profile.Stream(), bytes);
    throw;
  }
  if (swapped) std::swap(profile.Stream(), bytes);
  return saved;
}

void TDM::BeginStoreSyncBatch() { platform::BeginDeferredFileSyncs(); }

bool TDM::EndStoreSyncBatch() { return NoteStoreSyncFailures(platform::EndDeferredFileSyncs()); }

platform::HeldFileSyncs TDM::EndStoreSyncBatchLater() { return platform::EndDeferredFileSyncsLater(); }

bool TDM::NoteStoreSyncFailures(const std::vector<platform::FileSyncFailure>& failures) {
  for (const platform::FileSyncFailure& failure : failures)
    NoteSaveOutcome(NameOfStoredFile(failure.Target), false, failure.Reason);
  return failures.empty();
}

// A stored file named as a failed save of its record names it: "<name> (registry)" or
// "<name> (file)"; a file of no record by its own name.
std::string TDM::NameOfStoredFile(const fs::path& file) const {
  // Compared as the system resolves them: a stored file may be a link, and the file that
  // failed is then the one it names.
  const auto resolved = [](const fs::path& path) {
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(path, ec);
    return ec ? path.lexically_normal() : real;
  };
  const fs::path wanted = resolved(file);
  for (const TuiProfile* profile : {&uiProfileAllSettingInfo, &uiProfileGame1, &uiProfileGame2, &uiProfileGame3,
                                    &uiProfileGame4, &uiProfileGame5, &uiProfileSettingGroup, &uiProfileDefaultGame,
                                    &uiProfileTest, &uiProfileRecordMacroInfo}) {
    if (resolved(profile->RegistryValuePath()) == wanted) return profile->FileName() + " (registry)";
    if (!profile->FilePath().empty() && resolved(fs::path(profile->FilePath()) / profile->FileName()) == wanted)
      return profile->FileName() + " (file)";
  }
  return file.filename().string() + " (file)";
}

bool TDM::SETALLDPILikeThisProfile() {
  bool all = true;
  auto scratch = std::make_unique<TMouseProfileInfo>();
  for (std::int32_t i = 0; i < kProfileCount; ++i) {
    if (i == FProfileIndex) continue;
    ReadStreamInto(*FProfileGroup[i], *scratch);
    std::memcpy(scratch->ConfigInfo.CPIState, FCurrentProfileInfo.ConfigInfo.CPIState, sizeof scratch->ConfigInfo.CPIState);
    std::memcpy(scratch->ConfigInfo.UseDiffentXY, FCurrentProfileInfo.ConfigInfo.UseDiffentXY,
                sizeof scratch->ConfigInfo.UseDiffentXY);
    FProfileGroup[i]->WriteRecord(*scratch);
    FProfileChanged[i] = true;
    all = SaveProfileBothWays(i) && all;
  }
  return all;
}

// ---------------------------------------------------------------- flags and lists

void TDM::SetProfileChanged(std::int32_t AIndex, bool AIsChanged) {
  FProfileChanged[CheckedIndex(AIndex, kProfileCount, "profile index")] = AIsChanged;
}

bool TDM::IsProfileChanged(std::int32_t AIndex) const {
  return FProfileChanged[CheckedIndex(AIndex, kProfileCount, "profile index")];
}

std::vector<std::int32_t> TDM::GetAllProfilesMacroIndexList() const {
  std::vector<std::int32_t> list;
  auto scratch = std::make_unique<TMouseProfileInfo>();
  for (std::int32_t i = 0; i < kProfileCount; ++i) {
    ReadStreamInto(*FProfileGroup[i], *scratch);
    const std::int32_t count = scratch->ConfigInfo.ButtonCount;
    if (count > kButtonCount) {
      throw ERangeError("Range check error: ButtonCount " + std::to_string(count) + " of profile " +
                        std::to_string(i + 1) + " is above " + std::to_string(kButtonCount));
    }
    for (std::int32_t b = 0; b < count; ++b) {
      const TBUTTONFUNCINFO& entry = scratch->ConfigInfo.ButtonFuncInfo[b];
      if (entry.FunctionGroup != fgMacro) continue;
      const std::int32_t macro = entry.MacroKeyInfo.nMacroIndex;
      if (std::find(list.begin(), list.end(), macro) == list.end()) list.push_back(macro);
    }
  }
  return list;
}

// ---------------------------------------------------------------- folders

std::string TDM::GetPersonalDocumentProfilePath() {
  const std::string documents = platform::WithTrailingSeparator(platform::DocumentsFolder().string());
  const std::string folder = platform::WithTrailingSeparator(documents + platform::NativePath(FOptionsFromConfigFile.ProfileFolder));
  MakeProfileFolder(folder);
  return folder;
}

std::string TDM::GetPersonalDocumentMacroDatabasePath() {
  const std::string macroFolder = GetPersonalDocumentProfilePath() + platform::NativePath(FOptionsFromConfigFile.ProfileMacroFolder);
  if (!platform::CreateFolderOneLevel(macroFolder)) Report("cannot create the macro folder " + macroFolder);
  return platform::WithTrailingSeparator(macroFolder) + kMacroDatabaseFileName;
}

bool TDM::ChangeCurrentProfileFileNameAndPath(const std::string& AProfileFilePath) {
  const fs::path path = platform::NativePath(AProfileFilePath);
  const std::string name = path.filename().string();
  constexpr std::size_t kNameUnits = sizeof(TProfileSettingItem::ProfileFileName) / sizeof(char16_t) - 1;
  // A cut name would bind another file than the one asked for.
  if (name.empty() || platform::Utf8ToUtf16(name).size() > kNameUnits) return false;
  TuiProfile& stream = *FProfileGroup[FProfileIndex];
  TProfileSettingItem& current = FProfileSettingGroup.ProfileSettingList[FProfileIndex];
  // A bare name stays in the profile's folder; "./" would bind it to whatever folder the
  // program happens to run in.
  const std::string folder = path.has_parent_path() ? platform::WithTrailingSeparator(path.parent_path().string())
                             : !stream.FilePath().empty() ? stream.FilePath()
                                                          : platform::NativePath(ReadText(current.ProfileFolder));
  stream.SetFileName(name);
  stream.SetFilePath(folder);
  TProfileSettingItem& entry = FProfileSettingGroup.ProfileSettingList[FProfileIndex];
  WriteText(entry.ProfileFileName, name);
  WriteText(entry.ProfileFolder, folder);
  return true;
}

}  // namespace quorv
