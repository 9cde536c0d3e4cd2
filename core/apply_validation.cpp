/*
 * Encodes an apply's profiles, macro list and profile number into device records, and turns each
 * range error met on the way into an EDeviceEncodingError that says where it happened. Each step
 * runs inside Placed with a place built for that step. EncodeApply walks the records in writing
 * order and stops at the first refusal. ValidateApply runs the same walk and returns that problem
 * instead of throwing.
 */
#include "core/apply_validation.h"

#include <memory>

#include "core/device_memory_map.h"
#include "core/text16.h"

namespace quorv {
namespace {

// Runs `encode`; a range error inside it is raised again with its place.
template <typename Encode>
auto Placed(const TDeviceEncodingPlace& place, Encode&& encode) {
  try {
    return encode();
  } catch (const EDeviceEncodingError&) {
    // An error already placed by a deeper Placed call names a finer spot, so it passes through
    // unchanged.
    throw;
  } catch (const ERangeError& error) {
    throw EDeviceEncodingError({place, error.what()});
  }
}

TDeviceEncodingPlace ProfilePlace(int profile, const char* record) {
  TDeviceEncodingPlace place;
  place.Profile = profile;
  place.Record = record;
  return place;
}

std::uint8_t EncodeProfileIndex(std::int64_t index) {
  TDeviceEncodingPlace place;
  place.Record = "profile number";
  // An index outside 0..255 is refused here, and the error is named by the record alone.
  return Placed(place, [&] { return CheckedNarrow<std::uint8_t>(index, "profile index"); });
}

TMacroDeviceRecord EncodeMacros(const TMACROKEYINFOLIST& list) {
  TMacroDeviceRecord record{};
  for (int m = 0; m < list.nMacroInfoCount; ++m) {
    TDeviceEncodingPlace place;
    place.MacroSlot = m;
    place.Record = "macro block";
    // The count is checked before the block is encoded, so a list longer than the mouse holds is
    // refused at the first slot past the limit.
    if (m >= kDeviceMacroSlots) {
      throw EDeviceEncodingError({place, "Range check error: the mouse holds at most " + std::to_string(kDeviceMacroSlots) +
                                             " macros, the list has " + std::to_string(list.nMacroInfoCount)});
    }
    const TMACROKEYINFO& macro = list.MacroInfos[m];
    place.MacroName = ReadText(macro.szMacroName);
    // Each macro owns a fixed window that starts at kMacroBlockSize times its slot. The record
    // then stores how many of those bytes EncodeMacroBlock used.
    const auto block = std::span<std::uint8_t, kMacroBlockSize>(record.data() + kMacroBlockSize * m, kMacroBlockSize);
    SetMacroBlockLength(record, m, Placed(place, [&] { return EncodeMacroBlock(macro, block); }));
  }
  return record;
}

}  // namespace

EDeviceEncodingError::EDeviceEncodingError(TDeviceEncodingProblem problem)
    : ERangeError(DescribeEncodingProblem(problem)), problem_(std::move(problem)) {}

std::string DescribeEncodingProblem(const TDeviceEncodingProblem& problem) {
  const auto& place = problem.Place;
  std::string text;
  auto add = [&text](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
  // Numbers are shown counting from 1: Profile 1, Button 3 and reason R give "Profile 2, button 4:
  // R".
  if (place.Profile >= 0) add("Profile " + std::to_string(place.Profile + 1));
  if (place.Button >= 0) add("button " + std::to_string(place.Button + 1));
  if (place.WheelDirection == 0) add("wheel up");
  if (place.WheelDirection == 1) add("wheel down");
  if (place.MacroSlot >= 0) {
    add("macro " + std::to_string(place.MacroSlot + 1) + (place.MacroName.empty() ? "" : " \"" + place.MacroName + "\""));
  }
  // The record name appears only when no finer field is set, for example "Profile 1, CPI block:
  // R".
  if (place.Button < 0 && place.WheelDirection < 0 && place.MacroSlot < 0 && !place.Record.empty()) add(place.Record);
  return text + ": " + problem.Reason;
}

TProfileDeviceRecords EncodeProfileForDevice(const TMouseProfileInfo& record, int profile, std::uint16_t currentLevel) {
  // The addresses must exist before anything of the profile is worth encoding.
  Placed(ProfilePlace(profile, "profile area"), [&] { return ProfileLightAddress(profile); });

  auto copy = std::make_unique<TMouseProfileInfo>(record);
  copy->ConfigInfo.ButtonCount = kButtonCount;
  copy->ConfigInfo.CurrentCPIIndex = currentLevel;
  ReorderButtonFunctions(*copy, kDeviceButtonOrder);

  TProfileDeviceRecords out;
  out.Profile = profile;
  // Built slot by slot rather than through BuildButtonTable/BuildWheelTable so that a
  // refused value names its button; the bytes are the same (7 buttons, count + 2, wheels).
  SetFunctionTableCount(out.FunctionTable, kButtonCount + 2);
  for (int slot = 0; slot < kButtonCount; ++slot) {
    TDeviceEncodingPlace place = ProfilePlace(profile, "function table");
    // The copy is already in device order, so the place names the user's button through
    // kDeviceButtonOrder's entry for this slot, less one.
    place.Button = kDeviceButtonOrder[static_cast<std::size_t>(slot)] - 1;
    SetFunctionTableSlot(out.FunctionTable, slot,
                         Placed(place, [&] { return EncodeFunctionSlot(copy->ConfigInfo.ButtonFuncInfo[slot]); }));
  }
  for (int direction = 0; direction < 2; ++direction) {
    TDeviceEncodingPlace place = ProfilePlace(profile, "function table");
    place.WheelDirection = direction;
    // Wheel up fills slot kButtonCount, and wheel down fills the slot after it.
    SetFunctionTableSlot(out.FunctionTable, kButtonCount + direction,
                         Placed(place, [&] { return EncodeFunctionSlot(copy->ConfigInfo.VWheelButtonFuncInfo[direction]); }));
  }

  out.Light = ProfileLightRecord(copy->ConfigInfo.LEDConfig);
  if (out.Light[3] == 0) out.Light[4] = 0;  // a light that is off does not breathe

  out.CPIBlock = Placed(ProfilePlace(profile, "CPI block"), [&] { return BuildCPIBlock(*copy); });
  out.ReportRateCode = ReportRateToCode(*copy);
  return out;
}

void SetCPIBlockCurrentLevel(TCPIBlock& block, std::uint16_t level) {
  // The word is little-endian: level 0x0102 gives block[2] = 0x02 and block[3] = 0x01, the same
  // bytes ReadCurrentCPIIndex reads back.
  block[2] = static_cast<std::uint8_t>(level & 0xFF);
  block[3] = static_cast<std::uint8_t>(level >> 8);
}

TApplyDeviceRecords EncodeApply(const TApplyInput& input) {
  TApplyDeviceRecords out;
  // The first refusal ends the walk, so later profiles, the macros and the profile number are not
  // examined.
  for (const TProfileToWrite& profile : input.Profiles) {
    out.Profiles.push_back(EncodeProfileForDevice(*profile.Record, profile.Profile, input.CurrentCPILevel));
  }
  if (input.Macros != nullptr) out.Macros = EncodeMacros(*input.Macros);
  out.ProfileIndexByte = EncodeProfileIndex(input.ProfileIndex);
  return out;
}

std::optional<TDeviceEncodingProblem> ValidateApply(const TApplyInput& input) {
  try {
    // The encoded records are discarded. Errors other than EDeviceEncodingError are not caught
    // here.
    EncodeApply(input);
    return std::nullopt;
  } catch (const EDeviceEncodingError& error) {
    return error.Problem();
  }
}

}  // namespace quorv
