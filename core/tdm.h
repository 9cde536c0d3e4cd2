#pragma once
// TDM, the data module both programs create first and keep for their whole run. It owns
// the profile store: the five game profiles, the all-settings record, the profile setting
// group and the record-macro record, each in a TuiProfile bound to a registry value or a
// file; the current profile as a working record that the windows edit in place; the
// changed flag of each profile; and the options of "config.ini".
//
// The stream of a profile is its stored copy, FCurrentProfileInfo the working copy of the
// current one; they meet only through the read and save-back operations. Every stream is
// kept at least as long as its record, so a record read from it is always whole.
//
// Plain C++, main thread only. Index arguments out of range make an operation return
// false and change nothing, except where a range error (ERangeError) is documented.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/option_records.h"
#include "core/records.h"
#include "core/ui_profile.h"
#include "platform/deferred_file_syncs.h"
#include "platform/deferred_file_syncs.h"

namespace quorv {

// Registry value names of the records the module keeps besides the five profiles.
inline constexpr const char* kProfileSettingGroupValue = "ProfileSettingGroup.pfd";
inline constexpr const char* kAllSettingsValue = "allsettings.pfd";
inline constexpr const char* kRecordMacroValue = "RecordRPROFILE.pfd";
inline constexpr const char* kTestProfileValue = "Z5520ProfileTest.pfd";
inline constexpr const char* kDefaultProfileValue = "Z5520ProfileDef.pfd";
inline constexpr const char* kMacroDatabaseFileName = "MacroSet.MSDB";
inline constexpr int kProfileGroupCount = 2;

class TDM {
 public:
  // Loads the whole store, reading "config.ini" from the program folder of the executable.
  TDM();
  // The same with "config.ini" taken from `programFolder` (used by tests).
  explicit TDM(const std::filesystem::path& programFolder);
  ~TDM() = default;
  TDM(const TDM&) = delete;
  TDM& operator=(const TDM&) = delete;

  // ---- the stream components
  TuiProfile uiProfileAllSettingInfo;
  TuiProfile uiProfileGame1, uiProfileGame2, uiProfileGame3, uiProfileGame4, uiProfileGame5;
  TuiProfile uiProfileSettingGroup;
  TuiProfile uiProfileDefaultGame;
  TuiProfile uiProfileTest;
  TuiProfile uiProfileRecordMacroInfo;

  // ---- records the windows read and edit in place
  TALLGAMESINFO FAllProfileSettingInfo{};
  TMOUSECONFIGINFO FAllConfigInfo{};  // kept for the record layout of the module; unused
  TProfileSettingGroup FProfileSettingGroup{};
  TMouseProfileInfo FCurrentProfileInfo{};
  TOtherConfig FOtherConfig;
  TMouseProfileInfo FDefaultProfileInfo{};  // filled only by InitTestDefaultValue
  TMouseProfileInfo FTestProfileInfo{};     // filled only by InitTestDefaultValue
  TMACROKEYINFO FRecordMacroInfo{};
  TOptionsFromConfigFile FOptionsFromConfigFile;

  // The current profile (0..4) and profile group (0..1); they change only through the
  // switch operations, so they are always in range.
  std::int32_t ProfileIndex() const { return FProfileIndex; }
  std::int32_t ProfileGroupIndex() const { return FProfileGroupIndex; }
  // The stream of profile 0..4 (range error outside).
  TuiProfile& ProfileGroup(std::int32_t AProfileIndex);

  // ---- switching
  bool SwitchToProfile(std::int32_t AProfileIndex);
  bool SwitchToProfileGroup(std::int32_t AProfileGroupIndex);
  static bool IsProfileIndexInRange(std::int32_t AProfileIndex);
  static bool IsProfileGroupIndexInRange(std::int32_t AProfileGroupIndex);

  // ---- reading and writing back
  bool ReadProfileInfo(TMouseProfileInfo& AProfileInfo, std::int32_t AProfileIndex) const;
  bool ReadCurrentProfileInfo();
  void SaveBackToCurrentProfileInfo();
  bool SaveBackToProfileInfo(const TMouseProfileInfo& AProfileInfo, std::int32_t AProfileIndex);
  void SaveBackToProfileGroupSettingInfo();

  // ---- saving (each returns whether the store took the bytes; a failed save leaves the
  // stored copy as it was)
  bool SaveCurrentProfileInfoToRegistry();
  bool SaveCurrentProfileInfoToFile(const std::string& AFile);
  bool SaveCurrentProfileInfoToFile();
  bool SaveProfileInfoToRegistry(std::int32_t AProfileIndex);
  bool SaveBackAllProfileInfo();
  bool SaveBackAllProfileInfoToRegistry();
  bool SaveBackAllProfileInfoToFile();
  bool SaveBackAllProfileSettingInfo();
  bool SaveProfileGroupSettingInfoToRegistry();
  bool SaveBackRecordMacroInfoToRegistry(const TMACROKEYINFO& ARecordMacroInfo);

  // ---- loading (a stored copy shorter than its record counts as a failed load)
  void LoadRecordMacroInfoFromRegistry();
  void LoadAllProfileInfoFromRegistry();
  void LoadProfileGroupSettingInfoFromRegistry();
  bool LoadCurrentProfileInfoFromRegistry();
  bool LoadProfileInfoFromRegistry(std::int32_t AProfileIndex);  // range error outside 0..4
  bool LoadCurrentProfileInfoFromFile(const std::string& AFile);

  // ---- factory contents (nothing saved unless said)
  void RestoreCurrentProfileInfoToDefault();
  void RestoreAllProfileInfoToDefault();
  bool RestoreProfileInfoToDefault(std::int32_t AProfileIndex);
  bool RestoreProfileGroupToDefault(std::int32_t AProfileGroupIndex);
  void RestoreProfileSettingGroupToDefault();  // saved to the registry
  void RestoreToDefaultCPISetting();
  void RestoreToDefaultLightAndReportAdvancedSetting();
  void InitTestDefaultValue();

  // Copies the CPI levels and link flags of the current profile into the four others,
  // marks them changed and saves each to the registry and its file; false when a save
  // failed (see SaveFailures).
  bool SETALLDPILikeThisProfile();

  // While a batch is open, the saves of SETALLDPILikeThisProfile are held and made when the
  // outermost batch ends: one save per profile, of the bytes the last copy gave it, instead
  // of one per control that a refresh of the window moves. The streams change at once as
  // always; only the writes to the store wait. False when a held save failed.
  void BeginProfileSaveBatch();
  bool EndProfileSaveBatch();

  // A hold of the same saves for as long as a drag (or a burst of steps) of the CPI
  // controls runs: each step's copies of the table stay in memory, and when the hold ends
  // each file they changed is written once, with the bytes of the last step, flushed before
  // it replaces the stored file, and each folder synced once after. The hold covers only
  // those saves: any other save or load of a game profile ends it first, so nothing older
  // ever lands over a newer save. False when a held save failed (kept among the save
  // failures, as a failed save is).
  void HoldProfileSaves();
  bool EndProfileSaveHold();
  bool ProfileSavesHeld() const { return FSavesHeld; }

  // While a sync batch is open, the saves of this thread are written to temporaries and
  // stored when the outermost batch ends: each flushed once, with its last bytes, renamed
  // into place, and each of their folders synced once (the store shows the old records
  // whole until then). False when a file could not be stored; the failures are kept among
  // the save failures, as a failed save is.
  void BeginStoreSyncBatch();
  bool EndStoreSyncBatch();
  // Ends the batch without waiting: the temporaries are handed over, to be flushed on
  // another thread and then stored; their failures go to NoteStoreSyncFailures (false
  // when there were any).
  platform::HeldFileSyncs EndStoreSyncBatchLater();
  bool NoteStoreSyncFailures(const std::vector<platform::FileSyncFailure>& failures);

  // ---- changed flags (range error outside 0..4)
  void SetProfileChanged(std::int32_t AIndex, bool AIsChanged);
  bool IsProfileChanged(std::int32_t AIndex) const;

  // The macro slots that buttons of the five stored profiles use, in order of first
  // appearance. A ButtonCount above 7 is a range error.
  std::vector<std::int32_t> GetAllProfilesMacroIndexList() const;

  // Documents folder + the profile folder option + "/", created when missing.
  std::string GetPersonalDocumentProfilePath();
  // The profile folder + the macro folder option + "/MacroSet.MSDB"; folders created when missing.
  std::string GetPersonalDocumentMacroDatabasePath();
  // Binds the current profile to another file; false (nothing changed) for a name longer
  // than the 20 characters its setting-group entry can hold.
  bool ChangeCurrentProfileFileNameAndPath(const std::string& AProfileFilePath);

  // What went wrong while loading or saving (missing folders, unreadable files), as logged.
  const std::vector<std::string>& Problems() const { return FProblems; }

  // Stored data found damaged (too short, far too long, unreadable) and replaced, one line
  // each: which record or file, why, and where its bytes were kept aside. Taken once: the
  // window tells the user and the list is empty again.
  std::vector<std::string> TakeDamageNotices() { return std::exchange(FDamageNotices, {}); }
  // The saves that failed and have not succeeded since, one line each: the record, its
  // file and the system's reason. Taken once, for the window to tell the user.
  std::vector<std::string> TakeSaveFailures();
  bool HasSaveFailures() const { return !FSaveFailures.empty(); }
  // Profile folders that cannot be used (they cannot be made, or something else is in
  // their place), one line each: the folder and the system's reason. Taken once, for the
  // window to tell the user at start; the profiles are then not kept in their files.
  std::vector<std::string> TakeFolderNotices() { return std::exchange(FFolderNotices, {}); }

 private:
  void DataModuleCreate(const std::filesystem::path& configFile);
  void InitProfileSettingGroup();
  void InitAllProfileSettingInfo();
  void InitProfileGroup();
  void InitProfileStream(std::int32_t index);
  void BindToStore(TuiProfile& profile, const std::string& valueName);
  void TakeGroupIndexesFromSettingGroup();
  bool LoadWholeFromRegistry(TuiProfile& profile, std::size_t recordSize);
  bool LoadWholeFromFile(TuiProfile& profile, std::size_t recordSize, const std::string& path, bool storedProfile);
  void KeepDamagedAside(TuiProfile& profile, const std::filesystem::path& path, const std::string& why);
  bool Saved(TuiProfile& profile, bool ok, const char* where);
  bool Saved(TuiProfile& profile, bool ok, const char* where, const std::string& reason);
  void NoteSaveOutcome(const std::string& what, bool ok, const std::string& reason);
  bool SaveToBoundFile(std::int32_t index);
  bool MakeProfileFolder(const std::string& folder);
  void RemoveLeftoverTemporaries();
  void ReadStreamInto(const TuiProfile& profile, TMouseProfileInfo& record) const;
  bool SaveProfileBothWays(std::int32_t index);
  bool SaveHeldProfile(std::int32_t index, TMemoryStream& bytes);
  bool WriteHeldSaves();
  std::string NameOfStoredFile(const std::filesystem::path& file) const;
  void Report(std::string problem);

  std::array<TuiProfile*, kProfileCount + 1> FProfileGroup{};  // [5] stays empty
  std::array<bool, kProfileCount> FProfileChanged{};
  std::int32_t FProfileGroupIndex = 0;
  std::int32_t FProfileIndex = 0;
  bool FProfilesLoaded = false;
  int FSaveBatchDepth = 0;
  bool FSavesHeld = false;  // a drag's hold (see HoldProfileSaves)
  std::array<std::optional<TMemoryStream>, kProfileCount> FHeldSaves;  // the bytes each held save stores
  std::vector<std::string> FProblems;
  std::vector<std::string> FDamageNotices;
  std::vector<std::string> FFolderNotices;
  std::vector<std::pair<std::string, std::string>> FSaveFailures;  // (record and place, reason)
  std::vector<std::string> FKeptAside;  // damaged copies already kept aside in this run
};

// Holds the shared CPI table's saves for as long as it lives (see BeginProfileSaveBatch).
class TProfileSaveBatch {
 public:
  explicit TProfileSaveBatch(TDM& dm) : dm_(dm) { dm_.BeginProfileSaveBatch(); }
  ~TProfileSaveBatch() {
    try {
      dm_.EndProfileSaveBatch();  // a failed save is reported there
    } catch (...) {
    }
  }
  TProfileSaveBatch(const TProfileSaveBatch&) = delete;
  TProfileSaveBatch& operator=(const TProfileSaveBatch&) = delete;

 private:
  TDM& dm_;
};

}  // namespace quorv
