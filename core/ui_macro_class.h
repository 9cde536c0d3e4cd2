#pragma once
// TuiMacroClass is the ordered list of the macros of one macro set (at most 30) with a
// current macro (-1 = none) and the action editor of that macro. Operations given an
// index outside their range do nothing. Macro names compare exactly (case matters).
//
// The editor always belongs to the current macro: every operation that can change which
// macro sits at the current position (delete, move, a new list, a rename of the current
// macro) rebuilds it at once, so a change made through an old editor can never land on
// another macro. Callers must therefore read CurrentMacroAction() again after such an
// operation instead of keeping the pointer.
//
// The single-macro ".macro" files (one raw 896-byte record each) are handled here too;
// those operations use no list state.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "core/ui_actions_class.h"

namespace quorv {

class TuiMacroClass {
 public:
  static constexpr std::int32_t kMaxMacroListCount = kMacrosPerList;

  // Create: no macros, no current macro, no editor.
  TuiMacroClass();
  // CtlCreate: takes the first nMacroInfoCount macros (at most 30); the first becomes current.
  explicit TuiMacroClass(const TMACROKEYINFOLIST& AMacroKeyInfoList);
  ~TuiMacroClass();

  TuiMacroClass(const TuiMacroClass&) = delete;
  TuiMacroClass& operator=(const TuiMacroClass&) = delete;

  const std::vector<TMACROKEYINFO>& MacroKeyInfoList() const { return FMacroKeyInfoList; }
  void SetMacroKeyInfoList(const TMACROKEYINFOLIST& AMacroKeyInfoList);
  void SetMacroKeyInfoList(const std::vector<TMACROKEYINFO>& AMacroKeyInfoList);
  // nMacroInfoCount := the count, the macros from slot 0; later slots keep the caller's bytes.
  void GetMacroKeyInfoList(TMACROKEYINFOLIST& AMacroKeyInfoList) const;

  std::int32_t MacroListIndex() const { return FMacroListIndex; }
  void SetMacroListIndex(std::int32_t index);
  std::int32_t MacroListCount() const { return static_cast<std::int32_t>(FMacroKeyInfoList.size()); }
  bool IsFull() const { return MacroListCount() >= FMaxMacroListCount; }
  bool IsEmpty() const { return FMacroKeyInfoList.empty(); }
  // The current macro's editor; null while there is no current macro.
  TuiActionsClass* CurrentMacroAction() const { return FCurrentMacroAction.get(); }

  // Copies of a macro; a zeroed record when there is no such macro.
  TMACROKEYINFO CurrentMacroKeyInfo() const { return GetCurrentMacroKeyItem(); }
  TMACROKEYINFO GetCurrentMacroKeyItem() const;
  TMACROKEYINFO GetMacroKeyItem(std::int32_t index) const;

  bool MacroExists(std::string_view AMacroName) const;
  std::int32_t IndexOfMacroName(std::string_view AMacroName) const;

  // False when the name exists or the list is full; otherwise appends an empty macro of
  // that name (cut to 50 characters, Version 0) and makes it current.
  bool CreateNewMacro(std::string_view AMacroName);
  bool ReNameMacro(std::string_view AOldMacroName, std::string_view ANewMacroName);
  void ReNameMacro(std::string_view AMacroName, std::int32_t index);
  void DeleteMacro(std::int32_t index);
  void DeleteMacro(std::string_view AMacroName);
  void MoveUpMacro(std::int32_t index);
  void MoveDownMacro(std::int32_t index);

  void SaveBackCurrentMacroKeyInfo(const TMACROKEYINFO& AMacroKeyInfo);
  // Values above 65535 raise ERangeError before anything changes.
  void SetMacroLoopValue(std::int32_t index, bool ALoopRunWhenPressed, std::int64_t ALoopValue);
  void SetMacroAutoDelay(std::int32_t index, std::int64_t AAutoDelayValue);
  // Insert the actions of another macro into the current macro, before (InsertMacro) or
  // after (InsertMacroAfter) the action at index; actions that do not fit are dropped.
  void InsertMacro(const TMACROKEYINFO& AMacroKeyInfo, std::int32_t index);
  void InsertMacroAfter(const TMACROKEYINFO& AMacroKeyInfo, std::int32_t index);
  void CheckAllErrors();

  static bool IsValidMacroVersion(const TMACROKEYINFO& AMacroKeyInfo);
  // Reads up to 896 bytes from the start of an existing file over the record (of a longer
  // file the rest is ignored); a missing file changes nothing. A file that exists but
  // cannot be read raises EInOutError.
  static void LoadMacroFromFile(const std::string& AMacroFile, TMACROKEYINFO& AMacroKeyInfo);
  // Writes each macro in use to AMacroPath + "/" + its name + ".macro", creating the folder
  // (one level) when missing. Characters of a name that are not safe in a file name are
  // replaced, so every file lands inside AMacroPath. Failures raise EInOutError.
  static void SaveMacroKeyInfoListToMacroFiles(const TMACROKEYINFOLIST& AMacroKeyInfoList, const std::string& AMacroPath);

 private:
  friend class TuiActionsClass;

  bool ValidIndex(std::int32_t index) const { return index >= 0 && index < MacroListCount(); }
  void RefreshCurrentMacroAction();
  void ReindexMacros();
  void SwapMacros(std::int32_t a, std::int32_t b);
  template <typename InsertOne>
  void InsertActionsOfMacro(const TMACROKEYINFO& AMacroKeyInfo, std::int32_t index, InsertOne insertOne);
  // Access for the editors bound to this list.
  TMACROKEYINFO* EntryAt(std::int32_t index);

  std::vector<TMACROKEYINFO> FMacroKeyInfoList;
  std::int32_t FMacroListIndex = -1;
  std::int32_t FMaxMacroListCount = kMaxMacroListCount;
  std::unique_ptr<TuiActionsClass> FCurrentMacroAction;
};

}  // namespace quorv
