// The hook component driven through the scripted hook library: events are played straight
// into the enabled callbacks, so every capture mode can be checked event by event.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <ostream>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/ui_hook.h"
#include "tests/support/scripted_hook.h"
#include "tests/support/test_home.h"

namespace quorv {
namespace {

class TuiHookTest : public ::testing::Test {
 protected:
  // The component is made only after the scripted library member exists, so it loads that library;
  // without it every test below is meaningless, hence ASSERT.
  void SetUp() override {
    hook = std::make_unique<TuiHook>();
    ASSERT_TRUE(hook->DLLLoaded());
  }
  // Destroys the component first, while the scripted library is still there to take its unhook
  // calls.
  void TearDown() override { hook.reset(); }

  // Plays a key; returns the blocked flag (-1 when no keyboard hook is enabled).
  int Key(std::uint32_t vk, bool down, std::uint32_t time, std::uint32_t held = 0, bool extended = false) {
    TKBDLLHOOKSTRUCT k{};
    k.vkCode = vk;
    k.scanCode = vk;  // any distinct value
    // A press carries no up flag; a release sets kLLKHF_UP, and the extended bit is added on
    // request.
    k.flags = (extended ? kLLKHF_EXTENDED : 0u) | (down ? 0u : kLLKHF_UP);
    k.time = time;
    k.heldModifiers = held;
    // Hook code 0 with message 0x100 for a press or 0x101 for a release; the scripted library
    // returns what the enabled callback answered.
    return script.PlayKey(0, down ? 0x100 : 0x101, k);
  }
  int Mouse(std::uint32_t message, std::int16_t high, std::uint32_t time, std::int32_t x = 5, std::int32_t y = 6) {
    TMSLLHOOKSTRUCT m{};
    m.pt = {x, y};
    // The high word of mouseData carries the wheel delta or the X button number. Casting through
    // uint16 keeps a negative delta, such as -120 turning into 0xFF88, in the high word only.
    m.mouseData = static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16;
    m.time = time;
    return script.PlayMouse(message, m);
  }

  test::ScriptedHookLibrary script;
  std::unique_ptr<TuiHook> hook;
};

// One combination event as the test keeps it; the two arguments the handler ignores are dropped.
struct TCombo {
  std::uint16_t key1, key2, modifier;
  std::string text;
};

TEST_F(TuiHookTest, CombinationCaptureJoinsKeysWithinOneHundredMilliseconds) {
  std::vector<TCombo> combos;
  hook->OnRecordKeyboardComboKey = [&](auto k1, auto, auto k2, auto, auto mod, const std::string& text) {
    combos.push_back({k1, k2, mod, text});
  };
  hook->RecordKeyboardComboKey();
  EXPECT_EQ(Key('A', true, 1000), 1);  // swallowed
  EXPECT_EQ(Key('B', true, 1060), 1);
  EXPECT_EQ(Key('A', false, 1070), 0);  // releases pass
  EXPECT_EQ(Key('C', true, 2000), 1);
  EXPECT_EQ(Key('D', true, 2150), 1);  // 150 ms later: a new combination
  EXPECT_EQ(Key('D', true, 2180), 1);  // auto-repeat restarts key 1 with the same key
  EXPECT_EQ(Key(0xA2, true, 3000, kHeldLeftCtrl), 0);  // the Ctrl key itself is not swallowed
  EXPECT_EQ(Key('A', true, 3010, kHeldLeftCtrl), 1);
  // Six events for six swallowed presses (A, A+B, C, D, D, Ctrl+A). B joins A because it comes 60
  // ms later, while C at 2000 is 930 ms after B and starts alone. The release and the Ctrl press
  // raise nothing.
  ASSERT_EQ(combos.size(), 6u);
  EXPECT_EQ(combos[0].key1, 'A');
  EXPECT_EQ(combos[1].key1, 'A');
  EXPECT_EQ(combos[1].key2, 'B');
  EXPECT_EQ(combos[1].text, "A+B");
  EXPECT_EQ(combos[3].key1, 'D');
  // C was pressed at 2000, so D at 2150 is 150 ms later, too late to join C, and starts with no
  // second key.
  EXPECT_EQ(combos[3].key2, 0);
  EXPECT_EQ(combos[4].key1, 'D');
  EXPECT_EQ(combos[4].key2, 0);
  // The modifier the event reports for a held left Ctrl is 2.
  EXPECT_EQ(combos[5].modifier, 2);
  EXPECT_EQ(combos[5].text, "Ctrl+A");
}

TEST_F(TuiHookTest, TimedRecordingFiltersAutoRepeatAndTimesTheGaps) {
  std::vector<std::uint32_t> totals;
  hook->OnRecordKeyboardMacroKeyEx = [&](auto, auto, auto, auto, double, std::uint32_t total, const auto&,
                                         const auto&, const TMacroKeyList&) { totals.push_back(total); };
  hook->RecordKeyboardMacroKeyEx();
  Key('A', true, 1000);
  // Nine repeats from 1030 to 1270: each is swallowed but none adds an item.
  for (std::uint32_t t = 1030; t < 1300; t += 30) EXPECT_EQ(Key('A', true, t), 1);  // auto-repeat
  Key('A', false, 1300);
  Key('B', true, 1420);
  const auto& items = hook->MacroKeyList();
  // A down, 300 ms, A up, 120 ms, B down. The first pause runs from the first press at 1000, not
  // from the last repeat at 1270.
  ASSERT_EQ(items.size(), 5u);
  struct {
    std::uint16_t type, state, value;
  } expected[] = {{1, 1, 'A'}, {0, 0, 300}, {1, 0, 'A'}, {0, 0, 120}, {1, 1, 'B'}};
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].Item.nKeyType, expected[i].type) << i;
    EXPECT_EQ(items[i].Item.nKeyState, expected[i].state) << i;
    EXPECT_EQ(items[i].Item.nKeyValue, expected[i].value) << i;
    // Each item's text is its position in the list.
    EXPECT_EQ(items[i].Text, std::to_string(i));
  }
  // One event per key item, each giving the pause before it: 0 for the first key, then 300 and
  // 120.
  EXPECT_EQ(totals, (std::vector<std::uint32_t>{0, 300, 120}));
}

// Item 0 is A down and item 1 the pause; 100000 - 1 = 99999 ms is stored as 65535.
TEST_F(TuiHookTest, TimedRecordingStopsPastFiveHundredItemsAndCapsLongPauses) {
  hook->OnRecordKeyboardMacroKeyEx = [](auto...) {};
  hook->RecordKeyboardMacroKeyEx();
  Key('A', true, 1);
  Key('A', false, 100000);  // a pause beyond 65.535 s
  EXPECT_EQ(hook->MacroKeyList()[1].Item.nKeyValue, 65535);
  std::uint32_t t = 100000;
  int lastBlocked = 1;
  for (int i = 0; i < 400; ++i) {
    // Each B press and release 5 ms apart adds a pause and a key, so 400 pairs would give far more
    // than 500 items.
    Key('B', true, t += 5);
    lastBlocked = Key('B', false, t += 5);
  }
  // The list may run one pause-and-key pair past 500 before recording stops taking keys.
  EXPECT_LE(hook->MacroKeyList().size(), 502u);
  EXPECT_GT(hook->MacroKeyList().size(), 500u);
  EXPECT_EQ(lastBlocked, 0);  // once full, keys reach other programs
  EXPECT_EQ(Key(300, true, t + 5), 0);  // codes beyond the held-key table are ignored
}

// Only gaps above 10 ms and below 2000 ms become pauses: 10 and 2000 are dropped, 11 is kept.
TEST_F(TuiHookTest, PlainRecordingKeepsPausesBetweenTenAndTwoThousandMilliseconds) {
  hook->OnRecordKeyboardMacroKey = [](auto...) {};
  hook->RecordKeyboardMacroKey();
  Key('A', true, 1000);
  Key('A', false, 1010);   // 10 ms: no delay
  Key('B', true, 1021);    // 11 ms: delay
  Key('B', false, 3021);   // 2000 ms: no delay
  std::vector<std::uint16_t> delays;
  for (const auto& item : hook->MacroKeyList()) {
    if (item.Item.nKeyType == 0) delays.push_back(item.Item.nKeyValue);
  }
  EXPECT_EQ(delays, (std::vector<std::uint16_t>{11}));
  std::size_t stopped = 0;
  hook->OnStopRecordKeyboardMacroKey = [&](const TMacroKeyList& list) { stopped = list.size(); };
  hook->StopRecordKeyboardMacroKey();
  // A down, A up, the 11 ms pause, B down, B up: five items are handed to the stop event, and then
  // the list is cleared.
  EXPECT_EQ(stopped, 5u);
  EXPECT_TRUE(hook->MacroKeyList().empty());
}

// What a recording event tells its handler: the item's kind and value, the time stamp,
// and the two texts the macro lists show.
struct TRecorded {
  std::uint16_t type;
  std::int32_t value;  // key code, button or delay
  double time;
  std::string text, state;
  // The defaulted comparison lets EXPECT_EQ compare whole vectors of events.
  bool operator==(const TRecorded&) const = default;
};
// Found by gtest through argument lookup, so a failed comparison prints each event as a literal.
void PrintTo(const TRecorded& r, std::ostream* out) {
  *out << "{" << r.type << ", " << r.value << ", " << r.time << ", \"" << r.text << "\", \"" << r.state << "\"}";
}

// Plain, timed and mouse recording run one after another on one component, each stopped before the
// next starts.
TEST_F(TuiHookTest, RecordingEventsNameKeysButtonsAndPauses) {
  std::vector<TRecorded> plain, timed, mouse;
  std::vector<std::uint32_t> totals;
  hook->OnRecordKeyboardMacroKey = [&](std::uint16_t type, std::uint16_t key, auto, auto, double time,
                                       const std::string& text, const std::string& state, const TMacroKeyList&) {
    plain.push_back({type, key, time, text, state});
  };
  hook->RecordKeyboardMacroKey();
  Key('A', true, 1000);
  Key('A', false, 1050);
  Key(13, true, 1055, 0, true);  // 5 ms later: no pause
  Key(27, false, 1300);
  // A pause item carries the time of the key after it. The 5 ms before ENTER leaves no pause, and
  // ESC up is recorded although it was never pressed.
  EXPECT_EQ(plain, (std::vector<TRecorded>{{1, 'A', 1000, "A", "Down"},
                                           {0, 50, 1050, "50", "ms"},
                                           {1, 'A', 1050, "A", "Up"},
                                           {1, 13, 1055, "ENTER", "Down"},
                                           {0, 245, 1300, "245", "ms"},
                                           {1, 27, 1300, "ESC", "Up"}}));
  hook->StopRecordKeyboardMacroKey();

  hook->OnRecordKeyboardMacroKeyEx = [&](std::uint16_t type, std::uint16_t key, auto, auto, double time,
                                         std::uint32_t total, const std::string& text, const std::string& state,
                                         const TMacroKeyList&) {
    timed.push_back({type, key, time, text, state});
    totals.push_back(total);
  };
  hook->RecordKeyboardMacroKeyEx();
  Key('B', true, 2000);
  Key('B', true, 2030);  // auto-repeat: nothing
  Key('B', false, 2100);
  Key(13, true, 2160, 0, true);
  // The timed events carry keys only; the repeat at 2030 is dropped.
  EXPECT_EQ(timed, (std::vector<TRecorded>{{1, 'B', 2000, "B", "Down"},
                                           {1, 'B', 2100, "B", "Up"},
                                           {1, 13, 2160, "ENTER", "Down"}}));
  // 2100 - 2000 = 100 is measured from the first B press, ignoring the repeat; 2160 - 2100 = 60.
  EXPECT_EQ(totals, (std::vector<std::uint32_t>{0, 100, 60}));
  hook->StopRecordKeyboardMacroKeyEx();

  hook->OnRecordMouseMacroKey = [&](std::uint16_t type, TMouseButtons button, auto, auto, auto, double time,
                                    const std::string& text, const std::string& state, const TMouseMacroKeyList&) {
    mouse.push_back({type, button, time, text, state});
  };
  hook->RecordMouseMacro();
  const struct {
    std::uint32_t message;
    std::int16_t high;
    std::uint32_t time;
  } events[] = {
      {kWM_LBUTTONDOWN, 0, 3000},   {kWM_LBUTTONUP, 0, 3040},    {kWM_RBUTTONDOWN, 0, 3040},
      {kWM_MBUTTONUP, 0, 3100},     {kWM_XBUTTONDOWN, 1, 3101},  {kWM_XBUTTONUP, 2, 3102},
      {kWM_MOUSEWHEEL, 120, 3103},  {kWM_MOUSEWHEEL, -120, 3104}, {kWM_MOUSEMOVE, 0, 3110},
  };
  // All presses use the default position, since only button, time and texts are compared.
  for (const auto& e : events) Mouse(e.message, e.high, e.time);
  // Every mouse event after the first gets a pause before it, even of 0 or 1 ms, unlike plain key
  // recording. X button 1 or 2 gives XCLICK4 or XCLICK5, and either wheel direction is a Down. The
  // final move adds only its 6 ms pause.
  EXPECT_EQ(mouse, (std::vector<TRecorded>{{1, LCLICK, 3000, "Mouse Click", "Down"},
                                           {0, BUTTON_NONE, 3040, "40", "ms"},
                                           {1, LCLICK, 3040, "Mouse Click", "Up"},
                                           {0, BUTTON_NONE, 3040, "0", "ms"},
                                           {1, RCLICK, 3040, "Mouse Right Click", "Down"},
                                           {0, BUTTON_NONE, 3100, "60", "ms"},
                                           {1, MCLICK, 3100, "Mouse Middle Click", "Up"},
                                           {0, BUTTON_NONE, 3101, "1", "ms"},
                                           {1, XCLICK4, 3101, "Backward(Mouse) ", "Down"},
                                           {0, BUTTON_NONE, 3102, "1", "ms"},
                                           {1, XCLICK5, 3102, "Forward(Mouse)", "Up"},
                                           {0, BUTTON_NONE, 3103, "1", "ms"},
                                           {1, WHEELUP, 3103, "Wheel up(Mouse)", "Down"},
                                           {0, BUTTON_NONE, 3104, "1", "ms"},
                                           {1, WHEELDOWN, 3104, "Wheel Down(Mouse)", "Down"},
                                           {0, BUTTON_NONE, 3110, "6", "ms"}}));
}

TEST_F(TuiHookTest, WheelRuleMatchesButtonsUpToItsOwn) {
  std::vector<TMouseButtons> raised;
  hook->OnHookMouseButton = [&](TMouseButtons b, std::uint16_t state, std::uint8_t&) {
    raised.push_back(b);
    EXPECT_EQ(state, 1);
  };
  // Rule fields are built as the component's mouse hook object expects; the test checks only what
  // fires.
  hook->AddMouseHookObject({WHEELDOWN, StateBit(MOUSEWHEEL), BUTTON_NONE, HOOK_DOWN});
  hook->StartHookMouse();
  Mouse(kWM_MOUSEWHEEL, 120, 10);   // away from the user: WHEELUP, and 7 >= 6 matches
  Mouse(kWM_LBUTTONDOWN, 0, 20);    // LBUTTONDOWN is not in the rule's state set
  hook->RemoveAllMouseHookObject();
  hook->AddMouseHookObject({WHEELDOWN, StateBit(MOUSEWHEEL), WHEELDOWN, HOOK_DOWN});
  Mouse(kWM_MOUSEWHEEL, -120, 30);  // the rule maps the button to itself: nothing fires
  // Only the first wheel turn raised an event, and its state argument was 1.
  EXPECT_EQ(raised, (std::vector<TMouseButtons>{WHEELUP}));
}

TEST_F(TuiHookTest, KeyRulesMatchByCodeOrScanCodeWithTheExtendedFlagFirstMatchUpToTheEndMark) {
  const TKeyBoardHookDetail rules[] = {
      {0, 0, 0, 1},       // neither code nor scan code: matches nothing, not even scan code 0
      {0, 0x1E, 0, 0},    // by scan code alone
      {'B', 0, 1, 1},     // B, extended form only, swallowed
      {'B', 0, 0, 0},     // B, plain form
      {'C', 0, 0, 1},     // C: the first match counts...
      {'C', 0, 0, 0},     // ...not this one
      {-1, 0, 0, 0},      // end of the list
      {'D', 0, 0, 1},     // beyond the end: never reached
  };
  for (const auto& rule : rules) hook->AddKeyboardHookObject(rule);
  std::vector<std::uint16_t> fired;
  hook->OnHookKeyboardKey = [&](std::uint16_t key, auto...) { fired.push_back(key); };
  hook->StartHookKeyboard();
  const struct {
    std::uint32_t vk, scan;
    bool extended;
    bool fires;
    int blocked;
  } cases[] = {
      {'E', 0, false, false, 0},    {'X', 0x1E, false, true, 0}, {'X', 0x1E, true, false, 0},
      {'B', 0x30, true, true, 1},   {'B', 0x30, false, true, 0}, {'C', 0x2E, false, true, 1},
      {'C', 0x2E, true, false, 0},  {'D', 0x20, false, false, 0},
  };
  // A case fires when the handler sees its key code, and blocks only when the first matching rule
  // has its last field set to 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.vk << " scan " << c.scan << " extended " << c.extended);
    fired.clear();
    TKBDLLHOOKSTRUCT k{};
    k.vkCode = c.vk;
    k.scanCode = c.scan;
    k.flags = c.extended ? kLLKHF_EXTENDED : 0u;
    // Hook code 0 and a press, the only kind of call the rules are looked up for.
    EXPECT_EQ(script.PlayKey(0, 0x100, k), c.blocked);
    EXPECT_EQ(fired, c.fires ? std::vector<std::uint16_t>{static_cast<std::uint16_t>(c.vk)} : std::vector<std::uint16_t>{});
  }
  // A hook code other than 0 is not looked at.
  fired.clear();
  TKBDLLHOOKSTRUCT b{};
  b.vkCode = 'B';
  b.flags = kLLKHF_EXTENDED;
  // The same extended B that the rules swallow above is passed through unseen under hook code 1.
  EXPECT_EQ(script.PlayKey(1, 0x100, b), 0);
  EXPECT_TRUE(fired.empty());
}

// A rule that swallows has no effect while no handler is set, in hooking and in combination
// capture alike.
TEST_F(TuiHookTest, NoHandlersSwallowNothing) {
  hook->AddKeyboardHookObject({'A', 0, 0, 1});
  hook->StartHookKeyboard();
  hook->StartHookMouse();
  EXPECT_EQ(Key('A', true, 1), 0);
  EXPECT_EQ(Mouse(kWM_LBUTTONDOWN, 0, 2), 0);
  hook->RecordKeyboardComboKey();
  EXPECT_EQ(Key('A', true, 3), 0);
  hook->OnHookKeyboardKey = [](auto...) {};
  hook->StartHookKeyboard();
  // The hook is started again after the handler is set, and only then does the same rule swallow.
  EXPECT_EQ(Key('A', true, 4), 1);  // with a handler the blocking rule swallows
}

TEST_F(TuiHookTest, MouseRecordingCapsGapsAndClampsPositions) {
  hook->OnRecordMouseMacroKey = [](auto...) {};
  hook->RecordMouseMacro();
  Mouse(kWM_LBUTTONDOWN, 0, 1000, -40, 70000);
  Mouse(kWM_LBUTTONUP, 0, 101000);  // 100 s later
  Mouse(kWM_MOUSEMOVE, 0, 50);     // clock went backwards: dropped
  const auto& items = hook->MouseMacroKeyList();
  // Down, the capped pause and up: the move with an earlier time stamp adds nothing.
  ASSERT_EQ(items.size(), 3u);
  // X of -40 is raised to 0 and Y of 70000 lowered to 65535.
  EXPECT_EQ(items[0].Item.X, 0);
  EXPECT_EQ(items[0].Item.Y, 65535);
  EXPECT_EQ(items[1].Item.TimeValue, 65535);
  EXPECT_EQ(items[2].Item.MouseButton, LCLICK);
  EXPECT_EQ(items[2].Item.nKeyState, 0);
  // Button code 4 gives the same text, trailing space included, as the X button 1 event above;
  // code 0 gives an empty text.
  EXPECT_EQ(GetMouseButtonString(4), "Backward(Mouse) ");
  EXPECT_EQ(GetMouseButtonString(0), "");
}

TEST_F(TuiHookTest, DestroyingOneComponentLeavesTheOtherWorking) {
  // Destroyed with no hook of its own, with a hook of the other kind, and after the other
  // component took over the slot it had: our hooks run on without being enabled again.
  enum class TOther { Idle, MouseOnly, KeyboardTakenOver };
  // The same component runs through all three arrangements, getting fresh counters and handlers
  // each time.
  for (TOther kind : {TOther::Idle, TOther::MouseOnly, TOther::KeyboardTakenOver}) {
    SCOPED_TRACE(static_cast<int>(kind));
    auto other = std::make_unique<TuiHook>();
    int keys = 0, buttons = 0;
    hook->OnHookKeyboardAllKey = [&](auto...) { ++keys; };
    hook->OnHookMouseAllButton = [&](auto...) { ++buttons; };
    if (kind == TOther::KeyboardTakenOver) other->StartHookKeyboard();
    hook->StartHookKeyboard();
    hook->StartHookMouse();
    if (kind == TOther::MouseOnly) other->StartHookMouse();
    if (kind == TOther::MouseOnly) hook->StartHookMouse();
    // The other component is destroyed last; its teardown must leave our hooks in place.
    other.reset();
    // The all-keys handler only observes, so the press is not blocked.
    EXPECT_EQ(Key('A', true, 1), 0);
    EXPECT_EQ(keys, 1) << "our keyboard hook still runs";
    Mouse(kWM_LBUTTONDOWN, 0, 2);
    EXPECT_EQ(buttons, 1) << "our mouse hook still runs";
  }
  // Our own stop still switches our hooks off.
  hook->StopHookKeyboard();
  // The scripted library reports the keyboard hook gone.
  EXPECT_FALSE(script.KeyboardHooked());
}

TEST_F(TuiHookTest, OnlyTheSwallowingModesHaveTheLibraryWithholdTheKeyboard) {
  const struct {
    const char* mode;
    void (TuiHook::*start)();
    int expected;
  } cases[] = {
      {"key hooking", &TuiHook::StartHookKeyboard, kHookObserveKeys},
      {"single-key capture", &TuiHook::RecordKeyboardSingleKey, kHookObserveKeys},
      {"combination capture", &TuiHook::RecordKeyboardComboKey, kHookSwallowKeys},
      {"plain macro recording", &TuiHook::RecordKeyboardMacroKey, kHookSwallowKeys},
      {"timed macro recording", &TuiHook::RecordKeyboardMacroKeyEx, kHookSwallowKeys},
  };
  // Each mode starts on the same component in turn, replacing the one before; the table gives the
  // keyboard mode the library was asked for.
  for (const auto& c : cases) {
    (hook.get()->*c.start)();
    EXPECT_EQ(script.KeyboardMode(), c.expected) << c.mode;
  }
  // The last mode started was timed recording; the plain stop still ends it.
  hook->StopRecordKeyboardMacroKey();
  EXPECT_EQ(script.KeyboardMode(), -1) << "the stop ends the hook, and with it the withholding";
}

// Both settings are static, so the test sets them first and restores them at the end for every
// later test.
TEST(TuiHookMissingLibrary, ReportsOncePerComponentAndCapturesNothing) {
  std::vector<std::string> errors;
  TuiHook::SetLibraryPath("/nonexistent/libuiHook.so");
  TuiHook::SetErrorReporter([&](const std::string& text, const std::string& caption) {
    errors.push_back(caption + ": " + text);
  });
  {
    TuiHook a, b;
    EXPECT_FALSE(a.DLLLoaded());
    std::size_t stopped = 99;
    a.OnStopRecordKeyboardMacroKey = [&](const TMacroKeyList& list) { stopped = list.size(); };
    a.RecordKeyboardMacroKeyEx();
    a.StopRecordKeyboardMacroKey();
    EXPECT_EQ(stopped, 0u);  // the stop event still fires
  }
  // Each of the two components reported once, with "Error" as caption, and the stop call added no
  // report.
  EXPECT_EQ(errors, (std::vector<std::string>{"Error: libuiHook.so can not be found!",
                                              "Error: libuiHook.so can not be found!"}));
  TuiHook::SetErrorReporter(nullptr);
  TuiHook::SetLibraryPath("");
}

// A library that lacks one of the four entries is let go at once and without a word; the
// component works as without a library, and a complete library loads afterwards as ever.
TEST(TuiHookMissingLibrary, OneWithoutAllFourEntriesIsReleasedSilently) {
  // Built beside the test program; it lacks one of the four entries the component looks up.
  const std::string incomplete = QUORV_TEST_PROGRAM_DIR "/libuiHookScriptIncomplete.so";
  std::vector<std::string> errors;
  TuiHook::SetErrorReporter([&](const std::string& text, const std::string&) { errors.push_back(text); });
  TuiHook::SetLibraryPath(incomplete);
  {
    TuiHook hook;
    EXPECT_FALSE(hook.DLLLoaded());
    // RTLD_NOLOAD gives a handle only if the library is still mapped, so null shows the component
    // closed it again.
    void* stillMapped = dlopen(incomplete.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(stillMapped, nullptr) << "the incomplete library was kept";
    // The check took a reference of its own, which dlclose gives back.
    if (stillMapped) dlclose(stillMapped);
    std::size_t keysStopped = 99, buttonsStopped = 99;
    hook.OnStopRecordKeyboardMacroKey = [&](const TMacroKeyList& list) { keysStopped = list.size(); };
    hook.OnStopRecordMouseMacroKey = [&](const TMouseMacroKeyList& list) { buttonsStopped = list.size(); };
    hook.RecordKeyboardMacroKeyEx();
    hook.RecordMouseMacro();
    hook.StartHookMouse();
    hook.StopRecordMouseMacro();
    hook.StopRecordKeyboardMacroKey();
    EXPECT_EQ(keysStopped, 0u);  // the stop events still fire
    EXPECT_EQ(buttonsStopped, 0u);
  }
  EXPECT_TRUE(errors.empty());
  TuiHook::SetErrorReporter(nullptr);
  TuiHook::SetLibraryPath("");

  // Settings restored: a complete scripted library now loads, and its keyboard hook reaches our
  // handler.
  test::ScriptedHookLibrary script;
  TuiHook hook;
  ASSERT_TRUE(hook.DLLLoaded());
  int keys = 0;
  hook.OnHookKeyboardAllKey = [&](auto...) { ++keys; };
  hook.StartHookKeyboard();
  TKBDLLHOOKSTRUCT k{};
  k.vkCode = 'A';
  EXPECT_EQ(script.PlayKey(0, 0x100, k), 0);
  EXPECT_EQ(keys, 1);
  EXPECT_TRUE(script.Errors().empty());
}

// The loader would wait for a writer on a pipe put where the library should be, and map
// whatever file it is handed: anything but a regular file counts as a missing library,
// reported as one, at once. A link to the library itself still loads it.
TEST(TuiHookMissingLibrary, WhatIsNoLibraryInItsPlaceCountsAsMissingAndNothingWaits) {
  test::TestHome home;
  const std::filesystem::path path = home.Root() / "libuiHook.so";
  const std::filesystem::path pipe = home.Root() / "elsewhere.fifo";
  // The target of the pipe link is made once; remove_all below clears only the planted path.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Each planter puts something that is not a regular library file at the path the component loads
  // from.
  const struct {
    const char* kind;
    std::function<void()> plant;
  } planted[] = {
      {"pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"link to a pipe", [&] { std::filesystem::create_symlink(pipe, path); }},
      {"link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", path); }},
      {"folder", [&] { std::filesystem::create_directory(path); }},
      {"1 GiB sparse file", [&] { std::filesystem::resize_file((test::WriteFileBytes(path, ""), path), 1ull << 30); }},
  };
  std::vector<std::string> errors;
  TuiHook::SetErrorReporter([&](const std::string& text, const std::string&) { errors.push_back(text); });
  TuiHook::SetLibraryPath(path.string());
  for (const auto& p : planted) {
    SCOPED_TRACE(p.kind);
    // Clears whatever the previous case planted, folder or link alike.
    std::filesystem::remove_all(path);
    p.plant();
    errors.clear();
    TuiHook hook;
    EXPECT_FALSE(hook.DLLLoaded());
    // This reporter drops the caption, so only the text is compared; one report per component.
    EXPECT_EQ(errors, std::vector<std::string>{"libuiHook.so can not be found!"});
  }
  std::filesystem::remove_all(path);
  // A symbolic link to the real scripted library is followed and loads.
  std::filesystem::create_symlink(test::ScriptedHookLibrary::Path(), path);
  {
    TuiHook hook;
    EXPECT_TRUE(hook.DLLLoaded()) << "a link to the library is followed";
  }
  TuiHook::SetErrorReporter(nullptr);
  TuiHook::SetLibraryPath("");
}

}  // namespace
}  // namespace quorv
