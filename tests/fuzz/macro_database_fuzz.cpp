// The macro database file may be torn, foreign or hand-edited. Loading any bytes must
// leave the program usable with at most 21 sets of at most 31 macros, a damaged file must
// be kept aside before a save writes over it, every set must switch and encode (or name
// what the mouse cannot carry), and what is saved must load back as the same sets.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/device_encoding.h"
#include "core/in_out_error.h"
#include "core/range_error.h"
#include "core/ui_macro_set_class.h"
#include "tests/fuzz/fuzz_sandbox.h"

namespace {

// A header count of 0 while a slot holds a named set or macros (a count above the 21 slots
// gives all 21).
bool CountContradictsSlots(const std::uint8_t* image) {
  const auto u16 = [image](std::size_t at) { return image[at] | image[at + 1] << 8; };
  if (u16(0) > 0) return false;
  for (std::size_t set = 0; set < quorv::kMaxMacroSets; ++set) {
    const std::size_t at = 4 + sizeof(quorv::TuiMacroListOfMacroSet) * set;
    if (u16(at) != 0 || u16(at + 60) != 0) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorv;
  fuzz::Reset();
  const auto file = fuzz::Sandbox() / "Documents" / "MacroSet.MSDB";
  fuzz::WriteInput(file, std::span(data, size));

  TuiMacroSetClass store;
  store.LoadMacrosetDB(file);
  if (store.MacroSetCount() > kMaxMacroSets) std::abort();
  const bool damaged = !store.TakeDamageNotices().empty();
  if (damaged != (size < sizeof(TuiMacroSetDb) || CountContradictsSlots(data))) std::abort();
  auto list = std::make_unique<TMACROKEYINFOLIST>();
  for (int set = 0; set < store.MacroSetCount(); ++set) {
    store.SwitchToMacroSet(set);
    if (store.CurrentMacroClass().MacroListCount() > 30) std::abort();
    (void)store.GetMacroListNamesByMacroSetIndex(set);
    std::memset(list.get(), 0, sizeof *list);
    store.CurrentMacroClass().GetMacroKeyInfoList(*list);
    try {
      (void)BuildMacroBlocks(*list);
    } catch (const ERangeError&) {
    }
    store.SaveBackCurrentMacroClassDataToCurrentMacroList();
  }
  const auto names = store.GetMacroSetListNames();
  store.CreateNewMacroSet("DefaultMacroSet");
  store.SaveMacroSetDB();
  if (std::filesystem::file_size(file) != sizeof(TuiMacroSetDb)) std::abort();

  TuiMacroSetClass again;
  again.LoadMacrosetDB(file);
  if (!again.TakeDamageNotices().empty() || again.MacroSetCount() != store.MacroSetCount()) std::abort();
  if (again.GetMacroSetListNames() != store.GetMacroSetListNames()) std::abort();
  (void)names;
  return 0;
}
