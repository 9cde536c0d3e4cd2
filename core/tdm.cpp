#include "core/tdm.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/config_options.h"
#include "core/factory_defaults.h"
#include "core/range_error.h"
#include "core/text16.h"
#include "core/usage_and_page.h"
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
  ReadOptionsFromConfigFile(FOptionsFromConfigFile, configFile);
  ReadOtherConfig(FOtherConfig, configFile);
  DefaultUsageAndPage = kVendorCollection;
  FProfileGroupIndex = 0;
  InitProfileSettingGroup();
  InitAllProfileSettingInfo();
  InitProfileGroup();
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
  const TProfileSettingItem& entry = FProfileSettingGroup.ProfileSettingList[index];
  const std::string fileName = ReadText(entry.ProfileFileName);
  BindToStore(stream, fileName);
  stream.SetFilePath(ReadText(entry.ProfileFolder));
  const TMouseProfileInfo zero{};
  stream.WriteRecord(zero);

  // Anything but 1 means the registry: a profile kept nowhere would stay zeros and the
  // next save of all profiles would write those zeros over the registry copy.
  if (entry.StoreInFile != 1) {
    // A missing registry profile is built in memory only; it reaches the registry with
    // the next save of all profiles.
    if (!LoadWholeFromRegistry(stream, kProfileBytes)) stream.RestoreToDefault();
    return;
  }
  const std::string folder = platform::NativePath(ReadText(entry.ProfileFolder));
  if (folder.empty() || fileName.empty()) {
    // No place to keep it: a bare name would land in the root or the working folder.
    stream.RestoreToDefault();
    Report("profile " + std::to_string(index + 1) + " is kept in a file but its entry names no folder or file");
    return;
  }
  const std::string path = platform::WithTrailingSeparator(folder) + fileName;
  if (!FileExists(path)) {
    stream.RestoreToDefault();
    if (!stream.SaveStreamToFile(path)) Report("cannot write the new profile file " + path + ": " + stream.LastError());
  } else if (!LoadWholeFromFile(stream, kProfileBytes, path)) {
    // The file is kept as it is: it may still be readable later or by hand, and
    // overwriting it with factory values would lose the user's profile for good.
    stream.RestoreToDefault();
    Report("profile file " + path + " could not be read; factory profile used instead");
  }
}

// ---------------------------------------------------------------- loading helpers

bool TDM::LoadWholeFromRegistry(TuiProfile& profile, std::size_t recordSize) {
  TMemoryStream before = profile.Stream();
  if (!profile.LoadStreamFromRegistry()) return false;
  if (profile.Stream().size() >= recordSize) return true;
  profile.Stream() = std::move(before);
  Report("registry value " + profile.FileName() + " is shorter than its record and was not taken");
  return false;
}

bool TDM::LoadWholeFromFile(TuiProfile& profile, std::size_t recordSize, const std::string& path) {
  TMemoryStream before = profile.Stream();
  if (!profile.LoadStreamFromFile(path)) return false;
  if (profile.Stream().size() >= recordSize) return true;
  profile.Stream() = std::move(before);
  Report("file " + path + " is shorter than a profile and was not taken");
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
  SaveBackToCurrentProfileInfo();
  return FProfileGroup[FProfileIndex]->SaveStreamToRegistry();
}

bool TDM::SaveCurrentProfileInfoToFile(const std::string& AFile) { return FProfileGroup[FProfileIndex]->SaveStreamToFile(AFile); }

bool TDM::SaveCurrentProfileInfoToFile() { return FProfileGroup[FProfileIndex]->SaveStreamToFile(); }

bool TDM::SaveProfileInfoToRegistry(std::int32_t AProfileIndex) {
  if (!IsProfileIndexInRange(AProfileIndex)) return false;
  return FProfileGroup[AProfileIndex]->SaveStreamToRegistry();
}

bool TDM::SaveBackAllProfileInfo() {
  bool all = true;
  for (std::int32_t i = 0; i < kProfileCount; ++i) all = FProfileGroup[i]->SaveStreamToRegistry() && all;
  return all;
}

bool TDM::SaveBackAllProfileInfoToRegistry() { return SaveBackAllProfileInfo(); }

bool TDM::SaveBackAllProfileInfoToFile() {
  bool all = true;
  for (std::int32_t i = 0; i < kProfileCount; ++i) all = FProfileGroup[i]->SaveStreamToFile() && all;
  return all;
}

bool TDM::SaveBackAllProfileSettingInfo() {
  FAllProfileSettingInfo.CurrentGame = static_cast<std::uint16_t>(FProfileIndex);
  uiProfileAllSettingInfo.WriteRecord(FAllProfileSettingInfo);
  return uiProfileAllSettingInfo.SaveStreamToRegistry();
}

bool TDM::SaveProfileGroupSettingInfoToRegistry() {
  SaveBackToProfileGroupSettingInfo();
  return uiProfileSettingGroup.SaveStreamToRegistry();
}

bool TDM::SaveBackRecordMacroInfoToRegistry(const TMACROKEYINFO& ARecordMacroInfo) {
  uiProfileRecordMacroInfo.WriteRecord(ARecordMacroInfo);
  return uiProfileRecordMacroInfo.SaveStreamToRegistry();
}

// ---------------------------------------------------------------- loading

void TDM::LoadRecordMacroInfoFromRegistry() {
  LoadWholeFromRegistry(uiProfileRecordMacroInfo, sizeof(TMACROKEYINFO));
  uiProfileRecordMacroInfo.ReadRecord(FRecordMacroInfo);
}

void TDM::LoadAllProfileInfoFromRegistry() {
  if (!LoadWholeFromRegistry(uiProfileAllSettingInfo, sizeof(TALLGAMESINFO))) {
    uiProfileAllSettingInfo.RestoreToDefault();
    if (!uiProfileAllSettingInfo.SaveStreamToRegistry()) Report("cannot save the all-settings record: " + uiProfileAllSettingInfo.LastError());
  }
  uiProfileAllSettingInfo.ReadRecord(FAllProfileSettingInfo);
}

void TDM::LoadProfileGroupSettingInfoFromRegistry() {
  if (!LoadWholeFromRegistry(uiProfileSettingGroup, sizeof(TProfileSettingGroup))) {
    uiProfileSettingGroup.RestoreToDefault();
    if (!uiProfileSettingGroup.SaveStreamToRegistry()) Report("cannot save the profile setting group: " + uiProfileSettingGroup.LastError());
  }
  uiProfileSettingGroup.ReadRecord(FProfileSettingGroup);
  const std::int32_t before = FProfileIndex;
  TakeGroupIndexesFromSettingGroup();
  // Once the profiles are loaded the working record must follow the current index.
  if (FProfilesLoaded && FProfileIndex != before) SwitchToProfile(FProfileIndex);
}

bool TDM::LoadCurrentProfileInfoFromRegistry() {
  const bool loaded = LoadWholeFromRegistry(*FProfileGroup[FProfileIndex], kProfileBytes);
  ReadStreamInto(*FProfileGroup[FProfileIndex], FCurrentProfileInfo);
  return loaded;
}

bool TDM::LoadProfileInfoFromRegistry(std::int32_t AProfileIndex) {
  return LoadWholeFromRegistry(ProfileGroup(AProfileIndex), kProfileBytes);
}

bool TDM::LoadCurrentProfileInfoFromFile(const std::string& AFile) {
  const bool loaded = LoadWholeFromFile(*FProfileGroup[FProfileIndex], kProfileBytes, AFile);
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
  if (!uiProfileSettingGroup.SaveStreamToRegistry()) Report("cannot save the profile setting group: " + uiProfileSettingGroup.LastError());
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
  if (FSaveBatchDepth > 0) {
    FHeldSaves[index] = FProfileGroup[index]->Stream();
    return true;
  }
  const bool inRegistry = FProfileGroup[index]->SaveStreamToRegistry();
  const bool inFile = FProfileGroup[index]->SaveStreamToFile();
  return inRegistry && inFile;
}

void TDM::BeginProfileSaveBatch() { ++FSaveBatchDepth; }

bool TDM::EndProfileSaveBatch() {
  if (FSaveBatchDepth == 0 || --FSaveBatchDepth > 0) return true;
  bool all = true;
  for (std::int32_t i = 0; i < kProfileCount; ++i) {
    if (!FHeldSaves[i]) continue;
    TMemoryStream bytes = std::move(*FHeldSaves[i]);
    FHeldSaves[i].reset();
    all = SaveHeldProfile(i, bytes) && all;
  }
  return all;
}

// Stores what the held save would have stored. Normally the stream still holds those
// bytes; when something changed it since without saving it, that change stays unsaved, as
// it would have without the batch.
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
  if (!saved) Report("cannot save profile " + std::to_string(index + 1) + ": " + profile.LastError());
  return saved;
}

void TDM::SETALLDPILikeThisProfile() {
  auto scratch = std::make_unique<TMouseProfileInfo>();
  for (std::int32_t i = 0; i < kProfileCount; ++i) {
    if (i == FProfileIndex) continue;
    ReadStreamInto(*FProfileGroup[i], *scratch);
    std::memcpy(scratch->ConfigInfo.CPIState, FCurrentProfileInfo.ConfigInfo.CPIState, sizeof scratch->ConfigInfo.CPIState);
    std::memcpy(scratch->ConfigInfo.UseDiffentXY, FCurrentProfileInfo.ConfigInfo.UseDiffentXY,
                sizeof scratch->ConfigInfo.UseDiffentXY);
    FProfileGroup[i]->WriteRecord(*scratch);
    FProfileChanged[i] = true;
    SaveProfileBothWays(i);
  }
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
  if (!platform::CreateFolderOneLevel(folder)) Report("cannot create the profile folder " + folder);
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
  const std::string folder = platform::WithTrailingSeparator(path.has_parent_path() ? path.parent_path().string() : ".");
  TuiProfile& stream = *FProfileGroup[FProfileIndex];
  stream.SetFileName(name);
  stream.SetFilePath(folder);
  TProfileSettingItem& entry = FProfileSettingGroup.ProfileSettingList[FProfileIndex];
  WriteText(entry.ProfileFileName, name);
  WriteText(entry.ProfileFolder, folder);
  return true;
}

}  // namespace quorv
