// Apply against the real virtual mouse: the reports it logged, byte for byte, the state
// left in the data module, and the faults of a half-finished apply.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/apply_to_mouse.h"
#include "core/apply_validation.h"
#include "core/device_memory_map.h"
#include "core/program_constants.h"
#include "core/range_error.h"
#include "core/tdm.h"
#include "core/ui_hid_data.h"
#include "core/ui_macro_set_class.h"
#include "core/ui_thread.h"
#include "platform/hid_backend.h"
#include "platform/hid_backends_setup.h"
#include "platform/window_messages.h"
#include "tests/core/macro_test_support.h"
#include "tests/support/test_home.h"
#include "tests/support/virtual_mouse_process.h"

namespace quorv {
namespace {

using platform::RecordingMouseSettings;


std::string Report(std::vector<std::uint8_t> bytes) {
  const std::size_t total = bytes.size();
  const std::size_t size = total <= 16 ? 16 : total <= 64 ? 64 : total <= 256 ? 256 : total <= 1024 ? 1024 : 2048;
  bytes[0] = size == 16 ? 2 : size == 64 ? 3 : size == 256 ? 4 : size == 1024 ? 5 : 6;
  bytes.resize(size, 0);
  return "set " + test::FormatHexBytes(bytes);
}

template <typename Bytes>
std::string Write(int address, const Bytes& payload) {
  std::vector<std::uint8_t> r = {0, 7, static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(address >> 8),
                                 static_cast<std::uint8_t>(payload.size()), static_cast<std::uint8_t>(payload.size() >> 8),
                                 0xFA, 0xFA};
  r.insert(r.end(), payload.begin(), payload.end());
  return Report(r);
}
std::string Write(int address, std::initializer_list<std::uint8_t> payload) {
  return Write(address, std::vector<std::uint8_t>(payload));
}
std::string Session(std::uint8_t a) { return Report({0, 0x0B, a, 0, 0, 0, 0, 0}); }
std::string Control(std::uint8_t mask) { return Report({0, 0x06, 2, mask, 0, 0, 0, 0}); }
std::string ReadHeader(int address, int length) {
  return Report({0, 8, static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(address >> 8),
                 static_cast<std::uint8_t>(length), 0, 0xFA, 0xFA});
}


class FakeApplyWindow : public TApplyWindow {
 public:
  TWindowsMouseSettings WindowsMouseSettings() override { return settings; }
  void ClearSettingsChanged() override { settingsChanged = false; }
  void StartProgress() override {
    ++progressStarts;
    if (onStartProgress) onStartProgress();
  }
  void PumpMessages() override {
    ++pumps;
    QCoreApplication::processEvents();
    if (onPump) onPump(pumps);
  }
  void Pause(std::chrono::milliseconds duration) override { pauses.push_back(duration); }
  int ShowMessage(const std::string& caption, const std::string& text, const std::string& detail) override {
    messages.push_back({caption, text, detail});
    return 1;
  }

  TWindowsMouseSettings settings{12, 5, 2, {0, 0}};
  bool settingsChanged = true;
  int progressStarts = 0;
  int pumps = 0;
  std::vector<std::chrono::milliseconds> pauses;
  std::vector<std::vector<std::string>> messages;
  std::function<void(int)> onPump;
  std::function<void()> onStartProgress;
};

class ApplyToMouseTest : public ::testing::Test {
 protected:
  ApplyToMouseTest() {
    platform::InstallDefaultHidBackends();
    previousSettings = platform::InstallMouseSettings(recording);
    macros.LoadMacrosetDB(dm->GetPersonalDocumentMacroDatabasePath());
    macros.CreateNewMacroSet("DefaultMacroSet");
    macros.CurrentMacroClass().SetMacroKeyInfoList(std::vector<TMACROKEYINFO>{
        test::MakeMacro("Macro1", {test::Key('A', true), test::Key('A', false)}),
        test::MakeMacro("Macro2", {test::Key('B', true), test::Delay(20), test::Key('B', false)}),
        test::MakeMacro("Macro3", {test::Key('C', true), test::Key('C', false)})});
    macros.SaveBackCurrentMacroClassDataToCurrentMacroList();
    monitor.OnMessage = [this](platform::UINT m, platform::WPARAM w, platform::LPARAM l) -> platform::LRESULT {
      monitorMessages.push_back({static_cast<std::int64_t>(m), static_cast<std::int64_t>(w), l});
      return 0;
    };
    EXPECT_TRUE(monitor.Register());
  }
  ~ApplyToMouseTest() override {
    TuiThread::JoinAll();
    platform::InstallMouseSettings(previousSettings);
  }

  void MarkOnlyChanged(std::initializer_list<int> profiles) {
    for (int p = 0; p < kProfileCount; ++p) dm->SetProfileChanged(p, false);
    for (int p : profiles) dm->SetProfileChanged(p, true);
  }

  // Profile 3: a red light and Macro2 on button 2.
  void PrepareProfile3() {
    auto record = std::make_unique<TMouseProfileInfo>();
    dm->ReadProfileInfo(*record, 3);
    record->ConfigInfo.LEDConfig = {255, 0, 0, 2, 1, 0};
    TBUTTONFUNCINFO& button = record->ConfigInfo.ButtonFuncInfo[1];
    button.FunctionGroup = fgMacro;
    button.FunctionCode = 17;
    button.MacroKeyInfo = macros.CurrentMacroClass().GetMacroKeyItem(1);
    button.MacroKeyInfo.nMacroIndex = 1;
    dm->SaveBackToProfileInfo(*record, 3);
  }

  bool ChangedFlag(int p) { return dm->IsProfileChanged(p); }

  // Right after the current profile's function table goes out (the first pump of the
  // apply), button 2 of the current profile is given Macro3.
  void AssignMacro3AtTheFirstPump() {
    window.onPump = [this](int pump) {
      if (pump != 1) return;
      TBUTTONFUNCINFO& button = dm->FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo[1];
      button.FunctionGroup = fgMacro;
      button.FunctionCode = 17;
      button.MacroKeyInfo = macros.CurrentMacroClass().GetMacroKeyItem(2);
      button.MacroKeyInfo.nMacroIndex = 2;
      dm->SaveBackToCurrentProfileInfo();
    };
  }

  // A home of this test's own: what one apply stored (a macro on a button, a long macro in
  // the database) must not reach the next test of the same process.
  test::TestHome home;
  test::VirtualMouseProcess mouse;
  std::unique_ptr<TDM> dm = std::make_unique<TDM>(QUORV_PROGRAM_DIR);
  TuiHIDData hid;
  TuiMacroSetClass macros;
  FakeApplyWindow window;
  TApplyToMouse apply{*dm, hid, macros, window};
  std::shared_ptr<RecordingMouseSettings> recording = std::make_shared<RecordingMouseSettings>();
  std::shared_ptr<platform::SystemMouseSettings> previousSettings;
  platform::WindowEndpoint monitor{MonitorWindowClassName};
  std::vector<std::vector<std::int64_t>> monitorMessages;
};

TEST_F(ApplyToMouseTest, ProfileThreeBesideTheCurrentOneGoesOutByteForByte) {
  ASSERT_EQ(dm->ProfileIndex(), 2);
  PrepareProfile3();
  dm->FCurrentProfileInfo.ConfigInfo.LIGHTS[0] = {10, 20, 30, 2, 3, 1};
  MarkOnlyChanged({3});
  mouse.Event(2, 3);  // the mouse's own current CPI level
  mouse.Log(true);

  const auto searched = platform::GetHidAccessCounters();
  ASSERT_EQ(apply.Apply(), TApplyResult::Applied);
  // The mouse is found and opened once, by the presence test, for the whole session, and
  // its handle is closed with the session.
  const auto searches = platform::GetHidAccessCounters() - searched;
  EXPECT_EQ(searches.Enumerations, 1u);
  EXPECT_EQ(searches.Opens, 1u);
  EXPECT_EQ(hid.KeptOpenCount(), 0u);

  auto p2 = std::make_unique<TMouseProfileInfo>(), p3 = std::make_unique<TMouseProfileInfo>();
  dm->ReadProfileInfo(*p2, 2);
  dm->ReadProfileInfo(*p3, 3);
  EXPECT_EQ(p2->ConfigInfo.CurrentCPIIndex, 3);
  const auto d2 = EncodeProfileForDevice(*p2, 2, 3), d3 = EncodeProfileForDevice(*p3, 3, 3);
  TMacroDeviceRecord macroRecord{};
  const auto macro2 = macros.CurrentMacroClass().GetMacroKeyItem(1);
  const std::uint32_t macroLength =
      EncodeMacroBlock(macro2, std::span<std::uint8_t, kMacroBlockSize>(macroRecord.data(), kMacroBlockSize));
  ASSERT_EQ(macroLength, 12u);

  const auto log = mouse.Log();
  const std::vector<std::string> expected = {
      Session(0),
      ReadHeader(64, 44),
      "get",
      Write(1104, {10, 20, 30, 3, 0, 1}),  // light 0 lit at level 3 and still
      Write(1102, {1, 0}),
      Control(4),
      Write(544, d2.FunctionTable),  // the current profile: saved back, so changed
      Write(672, d2.Light),
      Write(480, d2.CPIBlock),
      Write(54, {d2.ReportRateCode}),
      Write(752, d3.FunctionTable),
      Write(880, {0, 255, 255, 2, 1, 0}),  // red, inverted
      Write(688, d3.CPIBlock),
      Write(56, {d3.ReportRateCode}),
      Write(1104, {10, 20, 30, 2, 3, 1}),  // light 0 as stored
      Write(1102, {1, 0}),
      Write(1344, std::vector<std::uint8_t>(macroRecord.begin(), macroRecord.begin() + macroLength)),  // Macro2 only
      Write(44, {2}),
      Control(128),
      Session(1),
  };
  ASSERT_EQ(log.size(), expected.size()) << ::testing::PrintToString(test::LogSteps(log));
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (expected[i] == "get") EXPECT_EQ(log[i].substr(0, 3), "get");
    else EXPECT_EQ(log[i], expected[i]) << "report " << i;
  }
  EXPECT_EQ(d3.CPIBlock[2], 3);  // every written profile carries the mouse's level
  EXPECT_EQ(mouse.Memory(56, 1), std::vector<std::uint8_t>{d3.ReportRateCode});

  for (int p = 0; p < kProfileCount; ++p) EXPECT_FALSE(ChangedFlag(p)) << p;
  EXPECT_FALSE(window.settingsChanged);
  EXPECT_EQ(window.progressStarts, 1);
  EXPECT_EQ(window.pauses, (std::vector<std::chrono::milliseconds>(3, std::chrono::milliseconds(100))));
  EXPECT_TRUE(window.messages.empty());
  EXPECT_EQ(monitorMessages, (std::vector<std::vector<std::int64_t>>{{platform::WM_PROFILE_CHANGED, 2, 2}}));

  ASSERT_TRUE(recording->WaitForCalls(3, 5000));
  using Call = RecordingMouseSettings::Call;
  EXPECT_EQ(recording->Calls(), (std::vector<Call>{{"acceleration", {4, 6, 2}}, {"speed", {12}}, {"wheel", {5}}}));
}

TEST_F(ApplyToMouseTest, ApplyAfterApplyWritesOnlyTheCurrentAreaAndAnOffLightNeverBreathes) {
  MarkOnlyChanged({0, 1, 2, 3, 4});
  ASSERT_EQ(apply.Apply(), TApplyResult::Applied);
  dm->FCurrentProfileInfo.ConfigInfo.LIGHTS[0] = {1, 2, 3, 0, 6, 1};
  mouse.Log(true);

  ASSERT_EQ(apply.Apply(), TApplyResult::Applied);
  const auto log = mouse.Log();
  const std::vector<std::string> steps = {"11@0",   "8@64",   "get",    "7@1104", "7@1102", "6@1026",
                                          "7@544",  "7@672",  "7@480",  "7@54",   "7@1104", "7@1102",
                                          "7@44",   "6@32770", "11@1"};
  EXPECT_EQ(test::LogSteps(log), steps);  // no button uses a macro: none is sent
  EXPECT_EQ(log[3], Write(1104, {1, 2, 3, 0, 0, 1}));
  EXPECT_EQ(log[10], Write(1104, {1, 2, 3, 0, 0, 1}));
}

TEST_F(ApplyToMouseTest, WithoutAMouseTheUserIsWarnedAndNothingIsSentButTheSavesAreDone) {
  mouse.Stop();
  MarkOnlyChanged({3});
  ASSERT_EQ(apply.Apply(), TApplyResult::NoMouse);
  EXPECT_FALSE(apply.ApplySettings());
  ASSERT_EQ(window.messages.size(), 2u);
  EXPECT_EQ(window.messages[0], (std::vector<std::string>{"WARNING", ConnectMouseBeforeApplyText, ""}));
  EXPECT_FALSE(window.settingsChanged);
  EXPECT_EQ(window.progressStarts, 0);
  EXPECT_TRUE(ChangedFlag(3));
  EXPECT_TRUE(monitorMessages.empty());
  ASSERT_TRUE(recording->WaitForCalls(3, 5000));  // the pointer settings went to the worker all the same
}

TEST_F(ApplyToMouseTest, AMacroThatCannotBeEncodedRefusesTheApplyBeforeAnythingIsSent) {
  PrepareProfile3();
  std::vector<TMACROKEYINFO> list = macros.CurrentMacroClass().MacroKeyInfoList();
  list[1].MacroListCount = 60;  // too long for the mouse, and used by profile 3
  list[2].MacroListCount = 60;  // just as long, but no button uses it
  macros.CurrentMacroClass().SetMacroKeyInfoList(list);
  MarkOnlyChanged({3});
  mouse.Log(true);

  EXPECT_EQ(apply.Apply(), TApplyResult::Refused);
  EXPECT_TRUE(mouse.Log().empty());
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0][1], SettingsCannotBeWrittenText);
  EXPECT_NE(window.messages[0][2].find("macro 2 \"Macro2\""), std::string::npos) << window.messages[0][2];
  EXPECT_TRUE(ChangedFlag(3));
  EXPECT_FALSE(apply.IsApplying());

  // Mended, the unused long macro does not stand in the way and is not sent.
  list[1].MacroListCount = 3;
  macros.CurrentMacroClass().SetMacroKeyInfoList(list);
  EXPECT_EQ(apply.Apply(), TApplyResult::Applied);
  const auto steps = test::LogSteps(mouse.Log());
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "7@1344"), 1);
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "7@1544"), 0);

  // A stored profile with more buttons than the mouse has is refused the same way.
  auto record = std::make_unique<TMouseProfileInfo>();
  dm->ReadProfileInfo(*record, 4);
  record->ConfigInfo.ButtonCount = 8;
  dm->SaveBackToProfileInfo(*record, 4);
  mouse.Log(true);
  EXPECT_EQ(apply.Apply(), TApplyResult::Refused);
  EXPECT_TRUE(mouse.Log().empty());
  EXPECT_EQ(window.messages.back()[1], SettingsCannotBeWrittenText);
}

TEST_F(ApplyToMouseTest, UnpluggedHalfWayTheProfilesStayChangedAndTheUserIsTold) {
  MarkOnlyChanged({3});
  window.onPump = [this](int pump) {
    if (pump == 2) mouse.Unplug();  // right after the current profile's function table
  };
  auto searched = platform::GetHidAccessCounters();
  EXPECT_EQ(apply.Apply(), TApplyResult::Incomplete);
  EXPECT_FALSE(apply.IsApplying());
  EXPECT_TRUE(ChangedFlag(2));
  EXPECT_TRUE(ChangedFlag(3));
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0][1], MouseDidNotTakeAllText);
  // After the unplug the kept handle failed once and was dropped; every later report
  // looked for the mouse again and found none, so nothing more was opened.
  auto searches = platform::GetHidAccessCounters() - searched;
  EXPECT_EQ(searches.Opens, 1u);
  EXPECT_GT(searches.Enumerations, 5u);
  EXPECT_EQ(hid.KeptOpenCount(), 0u);

  window.onPump = {};
  mouse.Plug();
  mouse.Log(true);
  searched = platform::GetHidAccessCounters();
  EXPECT_EQ(apply.Apply(), TApplyResult::Applied);
  searches = platform::GetHidAccessCounters() - searched;
  EXPECT_EQ(searches.Opens, 1u);
  const auto steps = test::LogSteps(mouse.Log());
  EXPECT_NE(std::find(steps.begin(), steps.end(), "7@752"), steps.end());  // profile 3 is written now
  EXPECT_FALSE(ChangedFlag(3));
}

// Unplugged and back within one session: the report that meets the dead handle fails, as
// one sent while the mouse is away does, and the reports after the replug find the mouse
// again and reach it.
TEST_F(ApplyToMouseTest, AMouseBackInTheMiddleOfTheSessionTakesTheReportsAfterIt) {
  MarkOnlyChanged({});
  window.onPump = [this](int pump) {
    if (pump == 2) mouse.Unplug();  // right after the current profile's function table
    if (pump == 3) mouse.Plug();    // right after its light was sent to nowhere
  };
  mouse.Log(true);
  const auto searched = platform::GetHidAccessCounters();
  EXPECT_EQ(apply.Apply(), TApplyResult::Incomplete);
  EXPECT_EQ((platform::GetHidAccessCounters() - searched).Opens, 2u);
  const std::vector<std::string> steps = {"11@0",   "8@64",   "get",    "7@1104", "7@1102", "6@1026",
                                          "7@544",  /* light lost */ "7@480",  "7@54",  "7@1104",
                                          "7@1102", "7@44",   "6@32770", "11@1"};
  EXPECT_EQ(test::LogSteps(mouse.Log()), steps);
  EXPECT_TRUE(ChangedFlag(2));
  EXPECT_EQ(hid.KeptOpenCount(), 0u);
}

// The mouse does not answer the read of its current CPI level (it is away from the session's
// start until the first profile goes out): level 0 is taken, whatever level the mouse, the
// window or a profile had. The current profile keeps it in the store, and every profile
// written carries it.
TEST_F(ApplyToMouseTest, AFailedReadOfTheMouseLevelGivesLevelZero) {
  ASSERT_EQ(dm->ProfileIndex(), 2);
  dm->FCurrentProfileInfo.ConfigInfo.CurrentCPIIndex = 1;
  auto other = std::make_unique<TMouseProfileInfo>();
  dm->ReadProfileInfo(*other, 4);
  other->ConfigInfo.CurrentCPIIndex = 4;
  dm->SaveBackToProfileInfo(*other, 4);
  MarkOnlyChanged({4});
  mouse.Event(2, 3);  // the level the mouse would have told
  window.onStartProgress = [this] { mouse.Unplug(); };
  window.onPump = [this](int pump) {
    if (pump == 1) mouse.Plug();
  };
  mouse.Log(true);
  EXPECT_EQ(apply.Apply(), TApplyResult::Incomplete);

  EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.CurrentCPIIndex, 0);
  TDM stored(QUORV_PROGRAM_DIR);
  EXPECT_EQ(stored.FCurrentProfileInfo.ConfigInfo.CurrentCPIIndex, 0);

  const auto log = mouse.Log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), Session(0));
  for (int p : {2, 4}) {
    SCOPED_TRACE(p);
    auto record = std::make_unique<TMouseProfileInfo>();
    dm->ReadProfileInfo(*record, p);
    const std::string block = Write(CPIBlockAddress(p), EncodeProfileForDevice(*record, p, 0).CPIBlock);
    EXPECT_EQ(std::count(log.begin(), log.end(), block), 1) << ::testing::PrintToString(test::LogSteps(log));
  }
}

TEST_F(ApplyToMouseTest, ASecondApplyFromInsideTheFirstIsRefused) {
  MarkOnlyChanged({});
  std::vector<TApplyResult> inner;
  window.onPump = [&](int) { inner.push_back(apply.Apply()); };
  EXPECT_EQ(apply.Apply(), TApplyResult::Applied);
  ASSERT_FALSE(inner.empty());
  for (auto result : inner) EXPECT_EQ(result, TApplyResult::Busy);
  // An edit made while a profile was being written keeps it marked for the next apply.
  int pumps = 0;
  window.onPump = [&](int) {
    if (++pumps == 1) {
      dm->FCurrentProfileInfo.ConfigInfo.ReportRate = 125;
      dm->SaveBackToCurrentProfileInfo();
    }
  };
  dm->FCurrentProfileInfo.ConfigInfo.ReportRate = 1000;
  EXPECT_EQ(apply.Apply(), TApplyResult::Applied);
  EXPECT_TRUE(ChangedFlag(2));
}

// The queue runs during the apply's pauses, so a button can be given a macro in the middle
// of it: that macro goes out with the macro table, and the profile, written before the
// assignment, stays marked for the next apply.
TEST_F(ApplyToMouseTest, AMacroAssignedDuringThePausesIsSent) {
  MarkOnlyChanged({});
  AssignMacro3AtTheFirstPump();
  mouse.Log(true);
  ASSERT_EQ(apply.Apply(), TApplyResult::Applied);

  TMacroDeviceRecord macroRecord{};
  const std::uint32_t length = EncodeMacroBlock(macros.CurrentMacroClass().GetMacroKeyItem(2),
                                                std::span<std::uint8_t, kMacroBlockSize>(macroRecord.data(), kMacroBlockSize));
  ASSERT_GT(length, 0u);
  const auto log = mouse.Log();
  const auto steps = test::LogSteps(log);
  ASSERT_EQ(std::count(steps.begin(), steps.end(), "7@1544"), 1) << ::testing::PrintToString(steps);
  EXPECT_EQ(mouse.Memory(1544, static_cast<int>(length)),
            std::vector<std::uint8_t>(macroRecord.begin(), macroRecord.begin() + length));
  EXPECT_TRUE(ChangedFlag(2));
}

// A macro assigned during the pauses that the mouse cannot hold does not stop the macros
// checked before the session: they go out, the user is told, and the profile where the
// assignment was made stays marked changed, so the next apply names the macro.
TEST_F(ApplyToMouseTest, AnUnencodableMacroAssignedDuringThePausesLeavesTheOthersAndItsProfileChanged) {
  PrepareProfile3();  // Macro2 on a button of profile 3
  std::vector<TMACROKEYINFO> list = macros.CurrentMacroClass().MacroKeyInfoList();
  list[2].MacroListCount = 60;  // too long for the mouse
  macros.CurrentMacroClass().SetMacroKeyInfoList(list);
  MarkOnlyChanged({});
  AssignMacro3AtTheFirstPump();
  mouse.Log(true);
  EXPECT_EQ(apply.Apply(), TApplyResult::Incomplete);
  const auto steps = test::LogSteps(mouse.Log());
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "7@1344"), 1) << ::testing::PrintToString(steps);
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "7@1544"), 0);
  EXPECT_EQ(steps.back(), "11@1");  // the session is closed all the same
  EXPECT_TRUE(ChangedFlag(2));
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0][1], MouseDidNotTakeAllText);
}

TEST_F(ApplyToMouseTest, ImmediateLightAndCPIWritesTakeOverAndTellTheMonitor) {
  mouse.Log(true);
  EXPECT_EQ(apply.WriteLightConfigToDevice({255, 0, 16, 2, 3, 1}, 4), 0u);
  TCPIBlock block{};
  block[0] = 5;
  block[2] = 1;
  EXPECT_EQ(apply.WriteCPIBlockToDevice(block, 1), 0u);
  EXPECT_EQ(mouse.Log(), (std::vector<std::string>{Write(1088, {0, 255, 239, 2, 3, 1}), Control(4),
                                                   Write(272, block), Control(2)}));
  EXPECT_EQ(monitorMessages.size(), 2u);
  EXPECT_EQ(window.pauses.size(), 4u);
  EXPECT_THROW(apply.WriteCPIBlockToDevice(block, 400), ERangeError);  // the address leaves 16 bits
}

TEST(ApplyWindowsMouseSettingsTest, EachLevelSetsItsTripleAndBadValuesEndTheRoutine) {
  auto recording = std::make_shared<RecordingMouseSettings>();
  auto previous = platform::InstallMouseSettings(recording);
  using Call = RecordingMouseSettings::Call;
  const std::vector<std::int64_t> triples[] = {{0, 0, 0}, {7, 0, 1}, {4, 6, 2}, {4, 0, 1}};
  for (int level = 0; level < 4; ++level) {
    TWindowsMouseSettings settings{10, 3, level, {0, 0}};
    ApplyWindowsMouseSettings(&settings, sizeof settings);
    EXPECT_EQ(recording->Calls()[static_cast<std::size_t>(level) * 3], (Call{"acceleration", triples[level]}));
  }
  TWindowsMouseSettings bad{10, 3, 4, {0, 0}};
  EXPECT_THROW(ApplyWindowsMouseSettings(&bad, sizeof bad), ERangeError);
  bad = {9, -1, 1, {0, 0}};
  EXPECT_THROW(ApplyWindowsMouseSettings(&bad, sizeof bad), ERangeError);
  EXPECT_THROW(ApplyWindowsMouseSettings(&bad, 12), ERangeError);
  const auto calls = recording->Calls();
  ASSERT_EQ(calls.size(), 14u);  // level 4 sets nothing; -1 lines stops after speed
  EXPECT_EQ(calls.back(), (Call{"speed", {9}}));
  platform::InstallMouseSettings(previous);
}

}  // namespace
}  // namespace quorv
