/*
 * Checks the apply path. ValidateApply reports the first value that cannot be encoded, and on a
 * clean input EncodeApply turns the chosen profiles and the macro list into device records. The
 * fixture builds an input that encodes cleanly. Each failing case spoils one value and expects
 * three things: a problem placed by profile, button, wheel direction or macro slot; a description
 * starting with that place; and EncodeApply throwing ERangeError on the same input. The first test
 * also rebuilds the function table from the separate table builders after the device button
 * reorder and compares the two.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/apply_validation.h"
#include "core/text16.h"

namespace quorv {
namespace {

// Two profiles and a macro list that encode cleanly; each case spoils one value.
struct ApplyFixture {
  std::unique_ptr<TMouseProfileInfo> first = std::make_unique<TMouseProfileInfo>();
  std::unique_ptr<TMouseProfileInfo> second = std::make_unique<TMouseProfileInfo>();
  std::unique_ptr<TMACROKEYINFOLIST> macros = std::make_unique<TMACROKEYINFOLIST>();

  ApplyFixture() {
    for (auto* profile : {first.get(), second.get()}) {
      auto& config = profile->ConfigInfo;
      config.ButtonCount = 3;  // the apply always sends seven buttons
      // Codes 1 to 7 make each button's slot recognisable, so the reorder shows up in the expected
      // table.
      for (int i = 0; i < kButtonCount; ++i) config.ButtonFuncInfo[i].FunctionCode = i + 1;
      config.VWheelButtonFuncInfo[0].FunctionCode = 11;
      config.VWheelButtonFuncInfo[0].WheelParam = 1;
      config.VWheelButtonFuncInfo[1].FunctionCode = 12;
      config.VWheelButtonFuncInfo[1].WheelParam = 2;
      config.CPILevel = 2;
      config.CurrentCPIIndex = -7;  // replaced by the mouse's level
      config.CPIState[0] = {800, 800, 1, {0, 0}};
      config.ReportRate = 500;
      config.LEDConfig = {255, 0, 16, 0, 6, 2};
    }
    // Macro m gets m actions and the name "macro" plus m, so the failing cases can expect names
    // such as "macro2".
    macros->nMacroInfoCount = 3;
    for (int m = 0; m < 3; ++m) {
      macros->MacroInfos[m].MacroListCount = m;
      WriteText(macros->MacroInfos[m].szMacroName, "macro" + std::to_string(m));
      for (int j = 0; j < m; ++j) macros->MacroInfos[m].MacroList[j] = {mkKeyboard, 1, 65, 0};
    }
  }

  TApplyInput Input() const {
    TApplyInput input;
    // Pairs of slot number and profile; slots 0 and 3 appear in descriptions one-based, as Profile
    // 1 and Profile 4.
    input.Profiles = {{0, first.get()}, {3, second.get()}};
    input.Macros = macros.get();
    input.ProfileIndex = 3;
    // This level, not the profile's stored -7, ends up in byte 2 of the CPI block checked below.
    input.CurrentCPILevel = 1;
    return input;
  }
};

TEST(ApplyValidation, EncodesEveryRecordOfTheApply) {
  ApplyFixture fixture;
  // An empty result means nothing was found that cannot be encoded, so EncodeApply is expected not
  // to throw.
  ASSERT_FALSE(ValidateApply(fixture.Input()));
  const TApplyDeviceRecords records = EncodeApply(fixture.Input());

  ASSERT_EQ(records.Profiles.size(), 2u);
  // Records follow the input's order, so index 1 is slot 3.
  const TProfileDeviceRecords& p = records.Profiles[1];
  EXPECT_EQ(p.Profile, 3);
  // Seven buttons with buttons 3/4 and 5/6 exchanged, then wheel up and down.
  const TFunctionTable table = {9, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0, 4, 0,
                                0, 0, 7, 0, 0, 0, 6, 0, 0, 0, 11, 1, 0, 0, 12, 2, 0, 0};
  EXPECT_EQ(p.FunctionTable, table);
  // The colour bytes 255, 0, 16 come back as 255 minus each: 0, 255, 239.
  EXPECT_EQ(p.Light, (TLightRecord{0, 255, 239, 0, 0, 2}));  // inverted; off, so no breathing
  EXPECT_EQ(p.CPIBlock[2], 1);  // the mouse's level, not the stored one
  EXPECT_EQ(p.CPIBlock[5], 16);
  // A report rate of 500 gives code 2, the same mapping ReportRateToCode uses.
  EXPECT_EQ(p.ReportRateCode, 2);
  EXPECT_EQ(records.Macros, BuildMacroBlocks(*fixture.macros));
  EXPECT_EQ(records.ProfileIndexByte, 3);
  EXPECT_EQ(fixture.second->ConfigInfo.ButtonFuncInfo[3].FunctionCode, 4);  // the caller's profile is untouched

  // The slot-by-slot table is the one the table builders give for the reordered copy.
  auto copy = std::make_unique<TMouseProfileInfo>(*fixture.second);
  // All seven buttons are built here, as the apply does, even though the fixture's count is 3.
  copy->ConfigInfo.ButtonCount = kButtonCount;
  ReorderButtonFunctions(*copy, kDeviceButtonOrder);
  TFunctionTable built = BuildButtonTable(*copy);
  const TFunctionTable wheel = BuildWheelTable(*copy);
  // The count goes from 7 to 9 to cover the two wheel slots written at 7 and 8; that 9 is the
  // table's leading byte.
  SetFunctionTableCount(built, FunctionTableCount(built) + 2);
  SetFunctionTableSlot(built, 7, FunctionTableSlot(wheel, 0));
  SetFunctionTableSlot(built, 8, FunctionTableSlot(wheel, 1));
  EXPECT_EQ(p.FunctionTable, built);

  TCPIBlock block = p.CPIBlock;
  // The level is written low byte first: 0x0304 puts 4 in byte 2 and 3 in byte 3.
  SetCPIBlockCurrentLevel(block, 0x0304);
  EXPECT_EQ(block[2], 4);
  EXPECT_EQ(block[3], 3);
}

TEST(ApplyValidation, ReportsTheFirstValueThatCannotBeEncoded) {
  const struct {
    const char* name;
    std::function<void(ApplyFixture&)> spoil;
    // -1 means that part of the place does not apply to the case.
    int profile, button, wheel, macro;
    const char* macroName;
    const char* description;  // start of the text
  } cases[] = {
      {"browser key as single key on button 4", [](ApplyFixture& f) {
         auto& entry = f.second->ConfigInfo.ButtonFuncInfo[3];
         entry.FunctionCode = 16;
         entry.SingleKey.nKeyValue1 = 172;
         entry.SingleKey.nKey1Extended = 1;
       }, 3, 3, -1, -1, "", "Profile 4, button 4: "},
      {"wheel down", [](ApplyFixture& f) { f.first->ConfigInfo.VWheelButtonFuncInfo[1].WheelParam = 300; },
       0, -1, 1, -1, "", "Profile 1, wheel down: "},
      {"CPI enabled flag", [](ApplyFixture& f) { f.first->ConfigInfo.CPIState[1].Enabled = 256; },
       0, -1, -1, -1, "", "Profile 1, CPI block: "},
      {"macro of 60 actions", [](ApplyFixture& f) { f.macros->MacroInfos[2].MacroListCount = 60; },
       -1, -1, -1, 2, "macro2", "macro 3 \"macro2\": "},
      {"macro loop count", [](ApplyFixture& f) { f.macros->MacroInfos[1].nLoopCount = 256; },
       -1, -1, -1, 1, "macro1", "macro 2 \"macro1\": "},
      {"launch key in a macro", [](ApplyFixture& f) { f.macros->MacroInfos[2].MacroList[1] = {mkKeyboard, 0, 180, 1}; },
       -1, -1, -1, 2, "macro2", "macro 3 \"macro2\": "},
      {"more than 30 macros", [](ApplyFixture& f) { f.macros->nMacroInfoCount = 31; },
       -1, -1, -1, 30, "", "macro 31: "},
      {"a profile is written before the macros", [](ApplyFixture& f) {
         f.macros->MacroInfos[2].MacroListCount = 60;
         f.second->ConfigInfo.ButtonFuncInfo[0].FunctionCode = 300;
       }, 3, 0, -1, -1, "", "Profile 4, button 1: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ApplyFixture fixture;
    c.spoil(fixture);
    const auto problem = ValidateApply(fixture.Input());
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->Place.Profile, c.profile);
    EXPECT_EQ(problem->Place.Button, c.button);
    EXPECT_EQ(problem->Place.WheelDirection, c.wheel);
    EXPECT_EQ(problem->Place.MacroSlot, c.macro);
    EXPECT_EQ(problem->Place.MacroName, c.macroName);
    EXPECT_FALSE(problem->Reason.empty());
    // rfind with position 0 only matches at the start, so this is a prefix test.
    EXPECT_EQ(DescribeEncodingProblem(*problem).rfind(c.description, 0), 0u) << DescribeEncodingProblem(*problem);
    // Encoding refuses the same input that validation reported, by throwing instead of returning a
    // problem.
    EXPECT_THROW(EncodeApply(fixture.Input()), ERangeError);
  }
}

TEST(ApplyValidation, ProfileNumberMustFitAByte) {
  ApplyFixture fixture;
  TApplyInput input = fixture.Input();
  input.ProfileIndex = 256;
  const auto problem = ValidateApply(input);
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->Place.Record, "profile number");
  EXPECT_EQ(DescribeEncodingProblem(*problem).rfind("profile number: ", 0), 0u);

  input.ProfileIndex = 0;
  // The place keeps the raw slot number 315 rather than a one-based number.
  input.Profiles = {{315, fixture.first.get()}};  // its area lies past the 16-bit addresses
  ASSERT_TRUE(ValidateApply(input));
  EXPECT_EQ(ValidateApply(input)->Place.Profile, 315);
}

}  // namespace
}  // namespace quorv
