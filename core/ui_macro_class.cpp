#include "core/ui_macro_class.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <span>
#include <utility>

#include "core/in_out_error.h"
#include "core/macro_names.h"
#include "core/range_error.h"
#include "core/text16.h"
#include "platform/atomic_file.h"
#include "platform/folders.h"
#include "platform/utf16.h"

namespace quorv {
namespace {

TMACROKEYINFO ZeroMacro() {
  TMACROKEYINFO macro;
  std::memset(&macro, 0, sizeof macro);
  return macro;
}

std::span<const std::uint8_t> BytesOf(const TMACROKEYINFO& macro) {
  return {reinterpret_cast<const std::uint8_t*>(&macro), sizeof macro};
}

std::filesystem::path MacroFilePath(const std::string& AMacroPath, const TMACROKEYINFO& macro) {
  std::string file = AMacroPath;
  if (file.back() != '/') file += '/';
  file += platform::Utf16ToUtf8(SafeFileNameUnits(StoredMacroName(macro)));
  file += ".macro";
  return file;
}

}  // namespace

TuiMacroClass::TuiMacroClass() = default;

TuiMacroClass::TuiMacroClass(const TMACROKEYINFOLIST& AMacroKeyInfoList) { SetMacroKeyInfoList(AMacroKeyInfoList); }

TuiMacroClass::~TuiMacroClass() = default;

void TuiMacroClass::SetMacroKeyInfoList(const TMACROKEYINFOLIST& AMacroKeyInfoList) {
  const std::size_t count = std::min<std::size_t>(AMacroKeyInfoList.nMacroInfoCount, kMaxMacroListCount);
  SetMacroKeyInfoList(std::vector<TMACROKEYINFO>(AMacroKeyInfoList.MacroInfos, AMacroKeyInfoList.MacroInfos + count));
}

void TuiMacroClass::SetMacroKeyInfoList(const std::vector<TMACROKEYINFO>& AMacroKeyInfoList) {
  const std::size_t count = std::min<std::size_t>(AMacroKeyInfoList.size(), kMaxMacroListCount);
  // Copied first, so a caller may hand this list its own MacroKeyInfoList().
  std::vector<TMACROKEYINFO> taken(AMacroKeyInfoList.begin(), AMacroKeyInfoList.begin() + count);
  FMacroKeyInfoList = std::move(taken);
  FMacroListIndex = FMacroKeyInfoList.empty() ? -1 : 0;
  RefreshCurrentMacroAction();
}

void TuiMacroClass::GetMacroKeyInfoList(TMACROKEYINFOLIST& AMacroKeyInfoList) const {
  AMacroKeyInfoList.nMacroInfoCount = static_cast<std::uint16_t>(FMacroKeyInfoList.size());
  std::copy(FMacroKeyInfoList.begin(), FMacroKeyInfoList.end(), AMacroKeyInfoList.MacroInfos);
}

void TuiMacroClass::SetMacroListIndex(std::int32_t index) {
  if (!ValidIndex(index)) return;
  FMacroListIndex = index;
  RefreshCurrentMacroAction();
}

TMACROKEYINFO TuiMacroClass::GetCurrentMacroKeyItem() const { return GetMacroKeyItem(FMacroListIndex); }

TMACROKEYINFO TuiMacroClass::GetMacroKeyItem(std::int32_t index) const {
  return ValidIndex(index) ? FMacroKeyInfoList[index] : ZeroMacro();
}

bool TuiMacroClass::MacroExists(std::string_view AMacroName) const { return IndexOfMacroName(AMacroName) >= 0; }

std::int32_t TuiMacroClass::IndexOfMacroName(std::string_view AMacroName) const {
  const std::u16string wanted = MacroNameUnits(AMacroName);
  for (std::int32_t i = 0; i < MacroListCount(); ++i) {
    if (StoredMacroName(FMacroKeyInfoList[i]) == wanted) return i;
  }
  return -1;
}

bool TuiMacroClass::CreateNewMacro(std::string_view AMacroName) {
  // The list has 30 places; a 31st macro would not fit the profile's macro list.
  if (MacroExists(AMacroName) || IsFull()) return false;
  TMACROKEYINFO macro = ZeroMacro();
  macro.nMacroIndex = static_cast<std::uint16_t>(MacroListCount());
  macro.MacroListCount = 0;
  WriteText16(macro.szMacroName, MacroNameUnits(AMacroName));
  FMacroKeyInfoList.push_back(macro);
  ReindexMacros();
  FMacroListIndex = MacroListCount() - 1;
  RefreshCurrentMacroAction();
  return true;
}

bool TuiMacroClass::ReNameMacro(std::string_view AOldMacroName, std::string_view ANewMacroName) {
  if (MacroExists(ANewMacroName)) return false;
  const std::int32_t index = IndexOfMacroName(AOldMacroName);
  if (index >= 0) ReNameMacro(ANewMacroName, index);
  return true;
}

void TuiMacroClass::ReNameMacro(std::string_view AMacroName, std::int32_t index) {
  if (!ValidIndex(index)) return;
  WriteText16(FMacroKeyInfoList[index].szMacroName, MacroNameUnits(AMacroName));
  // The editor keeps its own copy of the record; without a rebuild its next change
  // would bring the old name back.
  if (index == FMacroListIndex) RefreshCurrentMacroAction();
}

void TuiMacroClass::DeleteMacro(std::int32_t index) {
  if (!ValidIndex(index)) return;
  FMacroKeyInfoList.erase(FMacroKeyInfoList.begin() + index);
  ReindexMacros();
  if (IsEmpty()) {
    FMacroListIndex = -1;
  } else if (FMacroListIndex >= MacroListCount()) {
    FMacroListIndex = MacroListCount() - 1;
  }
  RefreshCurrentMacroAction();
}

void TuiMacroClass::DeleteMacro(std::string_view AMacroName) { DeleteMacro(IndexOfMacroName(AMacroName)); }

void TuiMacroClass::SwapMacros(std::int32_t a, std::int32_t b) {
  std::swap(FMacroKeyInfoList[a], FMacroKeyInfoList[b]);
  if (FMacroListIndex == a) {
    FMacroListIndex = b;
  } else if (FMacroListIndex == b) {
    FMacroListIndex = a;
  }
  ReindexMacros();
  RefreshCurrentMacroAction();
}

void TuiMacroClass::MoveUpMacro(std::int32_t index) {
  if (index < 1 || index >= MacroListCount()) return;
  SwapMacros(index, index - 1);
}

void TuiMacroClass::MoveDownMacro(std::int32_t index) {
  if (index < 0 || index >= MacroListCount() - 1) return;
  SwapMacros(index, index + 1);
}

void TuiMacroClass::SaveBackCurrentMacroKeyInfo(const TMACROKEYINFO& AMacroKeyInfo) {
  if (!ValidIndex(FMacroListIndex)) return;
  FMacroKeyInfoList[FMacroListIndex] = AMacroKeyInfo;
  RefreshCurrentMacroAction();
}

void TuiMacroClass::SetMacroLoopValue(std::int32_t index, bool ALoopRunWhenPressed, std::int64_t ALoopValue) {
  const auto loopCount = CheckedNarrow<std::uint16_t>(ALoopValue, "loop count");
  if (!ValidIndex(index)) return;
  FMacroKeyInfoList[index].nLoopRunWhenPressed = ALoopRunWhenPressed ? 1 : 0;
  FMacroKeyInfoList[index].nLoopCount = loopCount;
  RefreshCurrentMacroAction();
}

void TuiMacroClass::SetMacroAutoDelay(std::int32_t index, std::int64_t AAutoDelayValue) {
  const auto autoDelay = CheckedNarrow<std::uint16_t>(AAutoDelayValue, "automatic delay");
  if (!ValidIndex(index)) return;
  FMacroKeyInfoList[index].nAutoAddDelay = autoDelay;
  RefreshCurrentMacroAction();
}

template <typename InsertOne>
void TuiMacroClass::InsertActionsOfMacro(const TMACROKEYINFO& AMacroKeyInfo, std::int32_t index, InsertOne insertOne) {
  TuiActionsClass* editor = FCurrentMacroAction.get();
  if (!editor) return;
  const std::int32_t count = std::clamp<std::int32_t>(AMacroKeyInfo.MacroListCount, 0, kMaxMacroActions);
  for (std::int32_t i = 0; i < count && !editor->IsFull(); ++i) insertOne(*editor, AMacroKeyInfo.MacroList[i], index + i);
  RefreshCurrentMacroAction();
}

void TuiMacroClass::InsertMacro(const TMACROKEYINFO& AMacroKeyInfo, std::int32_t index) {
  InsertActionsOfMacro(AMacroKeyInfo, index,
                       [](TuiActionsClass& editor, const TMACROKEY& action, std::int32_t at) { editor.InsertAction(action, at); });
}

void TuiMacroClass::InsertMacroAfter(const TMACROKEYINFO& AMacroKeyInfo, std::int32_t index) {
  InsertActionsOfMacro(AMacroKeyInfo, index, [](TuiActionsClass& editor, const TMACROKEY& action, std::int32_t at) {
    editor.InsertActionAfter(action, at);
  });
}

void TuiMacroClass::CheckAllErrors() {
  for (std::int32_t i = 0; i < MacroListCount(); ++i) {
    TuiActionsClass checker(FMacroKeyInfoList[i], i, this);
    checker.CheckErrors();
  }
}

void TuiMacroClass::RefreshCurrentMacroAction() {
  if (ValidIndex(FMacroListIndex)) {
    FCurrentMacroAction = std::make_unique<TuiActionsClass>(FMacroKeyInfoList[FMacroListIndex], FMacroListIndex, this);
  } else {
    FCurrentMacroAction.reset();
  }
}

void TuiMacroClass::ReindexMacros() {
  for (std::size_t i = 0; i < FMacroKeyInfoList.size(); ++i) FMacroKeyInfoList[i].nMacroIndex = static_cast<std::uint16_t>(i);
}

TMACROKEYINFO* TuiMacroClass::EntryAt(std::int32_t index) { return ValidIndex(index) ? &FMacroKeyInfoList[index] : nullptr; }

bool TuiMacroClass::IsValidMacroVersion(const TMACROKEYINFO& AMacroKeyInfo) { return AMacroKeyInfo.Version == kRecordVersion; }

void TuiMacroClass::LoadMacroFromFile(const std::string& AMacroFile, TMACROKEYINFO& AMacroKeyInfo) {
  std::error_code ec;
  const bool exists = std::filesystem::exists(AMacroFile, ec);
  if (ec) throw EInOutError("cannot look for " + AMacroFile + ": " + ec.message());
  if (!exists) return;
  std::string error;
  // One record is read from the start, however long the file: the rest is never read.
  const auto bytes = platform::ReadFilePrefix(AMacroFile, sizeof AMacroKeyInfo, &error);
  if (!bytes) throw EInOutError(error);
  // A short file replaces only the bytes it has (an empty one nothing: its buffer may be
  // no memory at all).
  if (bytes->empty()) return;
  std::memcpy(&AMacroKeyInfo, bytes->data(), std::min(bytes->size(), sizeof AMacroKeyInfo));
}

void TuiMacroClass::SaveMacroKeyInfoListToMacroFiles(const TMACROKEYINFOLIST& AMacroKeyInfoList,
                                                     const std::string& AMacroPath) {
  // Without a folder the names would land at the root of the file system.
  if (AMacroPath.empty()) throw EInOutError("no folder given for the macro files");
  if (!platform::CreateFolderOneLevel(AMacroPath)) throw EInOutError("cannot create the folder " + AMacroPath);
  const int count = std::min<int>(AMacroKeyInfoList.nMacroInfoCount, kMacrosPerList);
  for (int i = 0; i < count; ++i) {
    const TMACROKEYINFO& macro = AMacroKeyInfoList.MacroInfos[i];
    std::string error;
    if (!platform::WriteFileAtomically(MacroFilePath(AMacroPath, macro), BytesOf(macro), &error)) throw EInOutError(error);
  }
}

}  // namespace quorv
