#pragma once
// The macro database "MacroSet.MSDB": one raw image of TuiMacroSetDb, 584644 bytes,
// 21 macro sets of 31 macro slots. Only the first MacroSetArrayCount sets and, in each,
// the first MacroArrayCount macros are in use; the slots after them keep whatever they
// held and are carried through load and save unchanged.
#include <cstddef>
#include <cstdint>

#include "core/records.h"

namespace quorv {

constexpr int kMaxMacroSets = 21;
constexpr int kMacroSlotsPerSet = 31;

struct TuiMacroListOfMacroSet {
  char16_t MacroSetName[30];  // no terminator when all 30 units are used
  std::uint16_t MacroArrayCount;
  std::uint8_t Padding62[2];
  TMACROKEYINFO MacroArrays[kMacroSlotsPerSet];
};

struct TuiMacroSetDb {
  std::uint16_t MacroSetArrayCount;
  std::uint8_t Padding2[2];
  TuiMacroListOfMacroSet MacroSetArrays[kMaxMacroSets];
};

static_assert(sizeof(TuiMacroListOfMacroSet) == 27840);
static_assert(offsetof(TuiMacroListOfMacroSet, MacroArrayCount) == 60);
static_assert(offsetof(TuiMacroListOfMacroSet, Padding62) == 62);
static_assert(offsetof(TuiMacroListOfMacroSet, MacroArrays) == 64);
static_assert(sizeof(TuiMacroSetDb) == 584644);
static_assert(offsetof(TuiMacroSetDb, Padding2) == 2);
static_assert(offsetof(TuiMacroSetDb, MacroSetArrays) == 4);
static_assert(StoredRecord<TuiMacroListOfMacroSet>);
static_assert(StoredRecord<TuiMacroSetDb>);

}  // namespace quorv
