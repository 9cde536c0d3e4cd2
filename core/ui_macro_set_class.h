#pragma once
// TuiMacroSetClass keeps the user's macros in named macro sets, stored together in the
// macro database file as one raw TuiMacroSetDb image. Edits travel one way:
//   current TuiMacroClass --SaveBackCurrentMacroClassDataToCurrentMacroList--> set list
//   set list --SaveBackMacroSetListToDB--> image --SaveMacroSetDB--> file
// Nothing reaches the file except LoadMacrosetDB (creating a missing file) and
// SaveMacroSetDB, and the file is always replaced whole and atomically, so a crash
// mid-save leaves the previous database intact.
//
// Set names compare ignoring the case of A to Z only. The image has room for 21 sets;
// a 22nd is refused. File errors raise EInOutError.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/macro_set_db.h"
#include "core/ui_macro_class.h"

namespace quorv {

class TuiMacroSetClass {
 public:
  // Create: no sets, current set index 0 with an empty name, an empty macro class.
  TuiMacroSetClass();
  ~TuiMacroSetClass();

  TuiMacroSetClass(const TuiMacroSetClass&) = delete;
  TuiMacroSetClass& operator=(const TuiMacroSetClass&) = delete;

  const std::string& MacroSetBaseDir() const { return FBaseDirectory; }
  void SetMacroSetBaseDir(const std::string& value) { FBaseDirectory = value; }
  const std::filesystem::path& BaseMacrosetDBFile() const { return FBaseMacrosetDBFile; }
  const TuiMacroSetDb& MacroSetDB() const { return *FMacroSetDB; }
  const std::vector<TuiMacroListOfMacroSet>& MacroSetList() const { return FMacroSetList; }
  std::int32_t MacroSetCount() const { return static_cast<std::int32_t>(FMacroSetList.size()); }
  std::int32_t CurrentMacroSetIndex() const { return FCurrentMacroSetIndex; }
  std::string CurrentMacroSetName() const;
  const std::vector<TMACROKEYINFO>& CurrentMacroKeyInfoList() const { return FCurrentMacroKeyInfoList; }
  TuiMacroClass& CurrentMacroClass() { return *FCurrentMacroClass; }
  const TuiMacroClass& CurrentMacroClass() const { return *FCurrentMacroClass; }

  // Loads the file at the path, or creates it as 584644 zero bytes when missing (its folder
  // must exist). Of a longer file only the image is read; the rest is ignored. A file
  // shorter than the image, unreadable, or whose set count reads 0 over stored sets is
  // damaged: it is not taken, its bytes are kept beside it before anything can be written
  // over them (when that fails, saves to it are refused), and a notice says so. A count
  // above 21 is no damage: the 21 stored sets are the sets in use.
  // Rebuilds the set list; the current set and its macro class are not touched.
  void LoadMacrosetDB(const std::filesystem::path& ABaseMacrosetDBFile);
  // Damaged databases met by LoadMacrosetDB, one line each; taken once, for the window.
  std::vector<std::string> TakeDamageNotices() { return std::exchange(FDamageNotices, {}); }
  bool SaveMacroSetDB();
  bool SaveMacroSetDBToFile(const std::filesystem::path& path) const;
  void SaveBackMacroSetListToDB();
  void LoadMacroSetListFromDB();

  bool MacroSetExist(std::string_view AMacroSetName) const;
  std::int32_t IndexOfMacroSet(std::string_view AMacroSetName) const;
  // False, after switching to it, when a set of that name exists; false when the image
  // is full; otherwise appends an empty set, switches to it and answers true.
  bool CreateNewMacroSet(std::string_view AMacroSetName);
  void SwitchToMacroSet(std::string_view AMacroSetName);
  void SwitchToMacroSet(std::int32_t index);
  void DeleteMacroSet(std::string_view AMacroSetName);
  void DeleteMacroSet(std::int32_t index);
  bool ReNameMacroSet(std::string_view AOldMacroSetName, std::string_view ANewMacroSetName);

  std::vector<std::string> GetMacroSetListNames() const;
  std::optional<std::vector<std::string>> GetMacroListNamesByMacroSetIndex(std::int32_t AMacroSetIndex) const;
  std::vector<std::string> GetMacroListNamesByMacroSetName(std::string_view AMacroSetName) const;

  // The macro class's operation followed by the save-back into the set list.
  bool CreateNewMacro(std::string_view AMacroName);
  void DeleteMacro(std::string_view AMacroName);
  void DeleteMacro(std::int32_t index);
  bool ReNameMacro(std::string_view AOldMacroName, std::string_view ANewMacroName);

  // Copies the macro class into the current set of the set list; nothing while no set is current.
  void SaveBackCurrentMacroClassDataToCurrentMacroList();

 private:
  bool ValidSetIndex(std::int32_t index) const { return index >= 0 && index < MacroSetCount(); }
  void KeepDamagedFileAside(const std::string& why);

  std::filesystem::path FBaseMacrosetDBFile;
  std::string FBaseDirectory;
  std::unique_ptr<TuiMacroSetDb> FMacroSetDB;
  std::vector<TuiMacroListOfMacroSet> FMacroSetList;
  std::int32_t FCurrentMacroSetIndex = 0;
  std::u16string FCurrentMacrosetName;
  std::vector<TMACROKEYINFO> FCurrentMacroKeyInfoList;
  std::unique_ptr<TuiMacroClass> FCurrentMacroClass;
  std::vector<std::string> FDamageNotices;
  std::string FSavesBlocked;  // why the loaded file must not be written over
};

}  // namespace quorv
