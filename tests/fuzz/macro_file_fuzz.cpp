// A ".macro" file is one raw macro record, read over the caller's record: any length
// (an empty file, a short one, a long one) replaces only the bytes it has, and whatever
// the record then holds, the macro editors and the device encoding stay within the 128
// actions and name what the mouse cannot carry.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/device_encoding.h"
#include "core/range_error.h"
#include "core/ui_macro_class.h"
#include "tests/fuzz/fuzz_sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorv;
  const auto file = fuzz::Sandbox() / "one.macro";
  fuzz::WriteInput(file, std::span(data, size));
  auto macro = std::make_unique<TMACROKEYINFO>();
  std::memset(macro.get(), 0x5C, sizeof *macro);
  TuiMacroClass::LoadMacroFromFile(file.string(), *macro);
  const std::size_t taken = std::min(size, sizeof *macro);
  if (std::memcmp(macro.get(), data, taken) != 0) std::abort();
  for (std::size_t i = taken; i < sizeof *macro; ++i) {
    if (reinterpret_cast<const std::uint8_t*>(macro.get())[i] != 0x5C) std::abort();
  }
  (void)TuiMacroClass::IsValidMacroVersion(*macro);

  TuiMacroClass macros;
  macros.SetMacroKeyInfoList(std::vector<TMACROKEYINFO>{*macro});
  (void)macros.MacroListCount();
  std::uint8_t block[kMacroBlockSize];
  try {
    (void)EncodeMacroBlock(*macro, std::span<std::uint8_t, kMacroBlockSize>(block));
  } catch (const ERangeError&) {
  }
  return 0;
}
