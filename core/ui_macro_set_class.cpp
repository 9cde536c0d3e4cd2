#include "core/ui_macro_set_class.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>

#include "core/in_out_error.h"
#include "core/macro_names.h"
#include "core/text16.h"
#include "platform/atomic_file.h"
#include "platform/utf16.h"

namespace quorv {
namespace {

std::u16string SetNameOf(const TuiMacroListOfMacroSet& set) { return ReadText16(set.MacroSetName); }

int MacrosInUse(const TuiMacroListOfMacroSet& set) {
  return std::min<int>(set.MacroArrayCount, kMacroSlotsPerSet);
}

std::vector<std::string> MacroNamesOf(const TuiMacroListOfMacroSet& set) {
  std::vector<std::string> names;
  for (int i = 0; i < MacrosInUse(set); ++i) names.push_back(platform::Utf16ToUtf8(StoredMacroName(set.MacroArrays[i])));
  return names;
}

std::uint16_t StoredU16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }

// The set count of a stored image against its set slots: the program never stores 0 once
// a set was made (no window deletes sets), so 0 over stored sets is a damaged header; taken
// as it stands it would drop every stored set from the window and, at the next save, from
// the file. A count above the 21 slots loses nothing: the 21 slots are read as the sets in
// use. Empty when the count is sound; otherwise why it is not.
std::string SetCountContradiction(const std::uint8_t* image) {
  const std::uint16_t count = StoredU16(image + offsetof(TuiMacroSetDb, MacroSetArrayCount));
  if (count > 0) return {};
  int stored = 0;
  for (int i = 0; i < kMaxMacroSets; ++i) {
    const std::uint8_t* set = image + offsetof(TuiMacroSetDb, MacroSetArrays) + sizeof(TuiMacroListOfMacroSet) * i;
    const bool named = StoredU16(set + offsetof(TuiMacroListOfMacroSet, MacroSetName)) != 0;
    if (named || StoredU16(set + offsetof(TuiMacroListOfMacroSet, MacroArrayCount)) != 0) ++stored;
  }
  if (stored == 0) return {};
  return "the set count reads 0 while " + std::to_string(stored) + " set slots hold sets";
}

}  // namespace

TuiMacroSetClass::TuiMacroSetClass()
    : FMacroSetDB(std::make_unique<TuiMacroSetDb>()), FCurrentMacroClass(std::make_unique<TuiMacroClass>()) {
  std::memset(FMacroSetDB.get(), 0, sizeof(TuiMacroSetDb));
}

TuiMacroSetClass::~TuiMacroSetClass() = default;

std::string TuiMacroSetClass::CurrentMacroSetName() const { return platform::Utf16ToUtf8(FCurrentMacrosetName); }

void TuiMacroSetClass::LoadMacrosetDB(const std::filesystem::path& ABaseMacrosetDBFile) {
  FBaseMacrosetDBFile = ABaseMacrosetDBFile;
  std::error_code ec;
  const bool exists = std::filesystem::exists(ABaseMacrosetDBFile, ec);
  if (ec) throw EInOutError("cannot look for " + ABaseMacrosetDBFile.string() + ": " + ec.message());
  FSavesBlocked.clear();
  if (exists) {
    std::string error;
    // A file longer than the image is taken as it is: only the image is read, the rest
    // is never looked at.
    const auto bytes = platform::ReadFilePrefix(ABaseMacrosetDBFile, sizeof(TuiMacroSetDb), &error);
    const std::string damage = !bytes ? error
                               : bytes->size() < sizeof(TuiMacroSetDb)
                                   ? std::to_string(bytes->size()) + " bytes instead of " + std::to_string(sizeof(TuiMacroSetDb))
                                   : SetCountContradiction(bytes->data());
    if (damage.empty()) {
      std::memcpy(FMacroSetDB.get(), bytes->data(), sizeof(TuiMacroSetDb));
    } else {
      // A torn, foreign or unreadable file, or a damaged header: what is in memory stays,
      // and the next save writes a complete file, but only once the damaged bytes are safe
      // beside it.
      KeepDamagedFileAside(damage);
    }
  } else {
    std::memset(FMacroSetDB.get(), 0, sizeof(TuiMacroSetDb));
    SaveMacroSetDBToFile(ABaseMacrosetDBFile);
  }
  LoadMacroSetListFromDB();
}

void TuiMacroSetClass::KeepDamagedFileAside(const std::string& why) {
  std::string error;
  std::string notice = FBaseMacrosetDBFile.filename().string() + " (" + FBaseMacrosetDBFile.string() + "): " + why;
  if (const auto aside = platform::KeepDamagedFileAside(FBaseMacrosetDBFile, &error, sizeof(TuiMacroSetDb))) {
    notice += "; kept as " + aside->filename().string();
  } else {
    FSavesBlocked = FBaseMacrosetDBFile.string() + " is damaged and could not be kept aside (" + error + "); it is not written over";
    notice += "; could not be kept aside (" + error + "), so it is not written over";
  }
  FDamageNotices.push_back(std::move(notice));
}

bool TuiMacroSetClass::SaveMacroSetDB() {
  SaveBackMacroSetListToDB();
  return SaveMacroSetDBToFile(FBaseMacrosetDBFile);
}

bool TuiMacroSetClass::SaveMacroSetDBToFile(const std::filesystem::path& path) const {
  if (!FSavesBlocked.empty() && path == FBaseMacrosetDBFile) throw EInOutError(FSavesBlocked);
  const std::span<const std::uint8_t> image(reinterpret_cast<const std::uint8_t*>(FMacroSetDB.get()), sizeof(TuiMacroSetDb));
  std::string error;
  // The database is large and mostly saved unchanged (every Apply saves it): skip that write.
  if (!platform::WriteFileIfChanged(path, image, &error)) throw EInOutError(error);
  return true;
}

void TuiMacroSetClass::SaveBackMacroSetListToDB() {
  const int count = std::min<int>(MacroSetCount(), kMaxMacroSets);
  FMacroSetDB->MacroSetArrayCount = static_cast<std::uint16_t>(count);
  std::copy(FMacroSetList.begin(), FMacroSetList.begin() + count, FMacroSetDB->MacroSetArrays);
}

void TuiMacroSetClass::LoadMacroSetListFromDB() {
  const int count = std::min<int>(FMacroSetDB->MacroSetArrayCount, kMaxMacroSets);
  FMacroSetList.assign(FMacroSetDB->MacroSetArrays, FMacroSetDB->MacroSetArrays + count);
}

bool TuiMacroSetClass::MacroSetExist(std::string_view AMacroSetName) const { return IndexOfMacroSet(AMacroSetName) >= 0; }

std::int32_t TuiMacroSetClass::IndexOfMacroSet(std::string_view AMacroSetName) const {
  const std::u16string wanted = MacroSetNameUnits(AMacroSetName);
  for (std::int32_t i = 0; i < MacroSetCount(); ++i) {
    if (SameMacroSetName(SetNameOf(FMacroSetList[i]), wanted)) return i;
  }
  return -1;
}

bool TuiMacroSetClass::CreateNewMacroSet(std::string_view AMacroSetName) {
  if (MacroSetExist(AMacroSetName)) {
    SwitchToMacroSet(AMacroSetName);
    return false;
  }
  // The image holds 21 sets; a 22nd would have no place in the file.
  if (MacroSetCount() >= kMaxMacroSets) return false;
  TuiMacroListOfMacroSet set;
  std::memset(&set, 0, sizeof set);
  WriteText16Full(set.MacroSetName, MacroSetNameUnits(AMacroSetName));
  FMacroSetList.push_back(set);
  SwitchToMacroSet(MacroSetCount() - 1);
  return true;
}

void TuiMacroSetClass::SwitchToMacroSet(std::string_view AMacroSetName) {
  const std::int32_t index = IndexOfMacroSet(AMacroSetName);
  if (index >= 0) SwitchToMacroSet(index);
}

void TuiMacroSetClass::SwitchToMacroSet(std::int32_t index) {
  if (index == -1) {
    FCurrentMacrosetName.clear();
    FCurrentMacroSetIndex = -1;
    FCurrentMacroKeyInfoList.clear();
    return;
  }
  if (!ValidSetIndex(index)) return;
  // The macros come from the set at this very index: a file holding two sets of the same
  // name must not have the second one's save-back overwrite it with the first one's macros.
  const TuiMacroListOfMacroSet& set = FMacroSetList[index];
  FCurrentMacrosetName = SetNameOf(set);
  FCurrentMacroSetIndex = index;
  FCurrentMacroKeyInfoList.assign(set.MacroArrays, set.MacroArrays + MacrosInUse(set));
  FCurrentMacroClass->SetMacroKeyInfoList(FCurrentMacroKeyInfoList);
}

void TuiMacroSetClass::DeleteMacroSet(std::string_view AMacroSetName) { DeleteMacroSet(IndexOfMacroSet(AMacroSetName)); }

void TuiMacroSetClass::DeleteMacroSet(std::int32_t index) {
  if (!ValidSetIndex(index)) return;
  FMacroSetList.erase(FMacroSetList.begin() + index);
  if (FMacroSetList.empty()) {
    SwitchToMacroSet(-1);
  } else {
    SwitchToMacroSet(index > 0 ? index - 1 : 0);
  }
}

bool TuiMacroSetClass::ReNameMacroSet(std::string_view AOldMacroSetName, std::string_view ANewMacroSetName) {
  const std::int32_t index = IndexOfMacroSet(AOldMacroSetName);
  if (index < 0 || MacroSetExist(ANewMacroSetName)) return false;
  WriteText16Full(FMacroSetList[index].MacroSetName, MacroSetNameUnits(ANewMacroSetName));
  return true;
}

std::vector<std::string> TuiMacroSetClass::GetMacroSetListNames() const {
  std::vector<std::string> names;
  for (const TuiMacroListOfMacroSet& set : FMacroSetList) names.push_back(platform::Utf16ToUtf8(SetNameOf(set)));
  return names;
}

std::optional<std::vector<std::string>> TuiMacroSetClass::GetMacroListNamesByMacroSetIndex(std::int32_t AMacroSetIndex) const {
  if (!ValidSetIndex(AMacroSetIndex)) return std::nullopt;
  return MacroNamesOf(FMacroSetList[AMacroSetIndex]);
}

std::vector<std::string> TuiMacroSetClass::GetMacroListNamesByMacroSetName(std::string_view AMacroSetName) const {
  const std::int32_t index = IndexOfMacroSet(AMacroSetName);
  return index >= 0 ? MacroNamesOf(FMacroSetList[index]) : std::vector<std::string>{};
}

bool TuiMacroSetClass::CreateNewMacro(std::string_view AMacroName) {
  const bool created = FCurrentMacroClass->CreateNewMacro(AMacroName);
  SaveBackCurrentMacroClassDataToCurrentMacroList();
  return created;
}

void TuiMacroSetClass::DeleteMacro(std::string_view AMacroName) {
  FCurrentMacroClass->DeleteMacro(AMacroName);
  SaveBackCurrentMacroClassDataToCurrentMacroList();
}

void TuiMacroSetClass::DeleteMacro(std::int32_t index) {
  FCurrentMacroClass->DeleteMacro(index);
  SaveBackCurrentMacroClassDataToCurrentMacroList();
}

bool TuiMacroSetClass::ReNameMacro(std::string_view AOldMacroName, std::string_view ANewMacroName) {
  const bool renamed = FCurrentMacroClass->ReNameMacro(AOldMacroName, ANewMacroName);
  SaveBackCurrentMacroClassDataToCurrentMacroList();
  return renamed;
}

void TuiMacroSetClass::SaveBackCurrentMacroClassDataToCurrentMacroList() {
  if (!ValidSetIndex(FCurrentMacroSetIndex)) return;
  FCurrentMacroKeyInfoList = FCurrentMacroClass->MacroKeyInfoList();
  TuiMacroListOfMacroSet& set = FMacroSetList[FCurrentMacroSetIndex];
  const int count = std::min<int>(static_cast<int>(FCurrentMacroKeyInfoList.size()), kMacroSlotsPerSet);
  set.MacroArrayCount = static_cast<std::uint16_t>(count);
  // Slots after the macros in use keep their bytes, as the file had them.
  std::copy(FCurrentMacroKeyInfoList.begin(), FCurrentMacroKeyInfoList.begin() + count, set.MacroArrays);
}

}  // namespace quorv
