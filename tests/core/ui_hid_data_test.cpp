// TuiHIDData against the real virtual mouse (and, where the virtual mouse has no such
// device, against the in-process fake backend).
#include "core/ui_hid_data.h"

#include <QCoreApplication>
#include <QThread>
#include <poll.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

#include "platform/folders.h"
#include "platform/hid_backend.h"
#include "platform/hid_backends_setup.h"
#include "tests/support/fake_hid_backend.h"
#include "tests/support/test_home.h"
#include "tests/support/virtual_mouse_process.h"

namespace quorv {
namespace {

using namespace std::chrono_literals;
using platform::HidCaps;

constexpr USAGE_AND_PAGE kVendor{0x0001, 0xFFA0};
const std::string kVendorId = "HID\\VID_04D9&PID_FA50&MI_01&Col01";

// Runs the main thread's queued calls until `done` holds or `timeout` passes.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Runs the main thread's queued calls for a while, for checks that something does NOT happen.
void PumpFor(std::chrono::milliseconds time) {
  PumpUntil([] { return false; }, time);
}

// A feature report in the mouse's wire format: id by length, header, payload, zero fill.
THIDDataParam Feature(std::uint8_t id, std::uint32_t size, std::vector<std::uint8_t> content) {
  THIDDataParam p;
  p.UsageAndPage = kVendor;
  p.DeviceID = "*";
  p.Data.ReportID = id;
  p.Data.DATASIZE = size;
  std::copy(content.begin(), content.end(), p.Data.DATAReally);
  return p;
}

// Points the program folder at one whose config.ini holds `ids` as the include list.
std::string IncludeListIni(const std::vector<std::string>& ids) {
  std::string ini = "[IncludeHIDDeviceList]\n";
  for (std::size_t i = 0; i < ids.size(); ++i) ini += "id" + std::to_string(i + 1) + "=" + ids[i] + "\n";
  return ini;
}
struct IncludeList : test::TempProgramFolder {
  explicit IncludeList(const std::vector<std::string>& ids) : TempProgramFolder(IncludeListIni(ids)) {}
};

// --- matching rules ----------------------------------------------------------------------

TEST(HidDeviceMatchesTest, RulesOfReadingAndOfTheOtherOperations) {
  const std::vector<std::string> ids = {"HID\\VID_04D9&PID_FA50&REV_0100&MI_01&Col01", kVendorId};
  const std::vector<std::string> none, listed = {"hid\\vid_04d9&pid_fa50&mi_01&col01"},
                                       other = {"HID\\VID_1234&PID_0001"}, prefix = {"HID\\VID_04D9&PID_FA50"};
  struct Case {
    THidMatchRule rule;
    std::string id;
    const std::vector<std::string>* include;
    bool matches;
  };
  const Case cases[] = {
      // Transfers, writes, presence: a specific id decides alone.
      {THidMatchRule::Transfer, "", &none, true},
      {THidMatchRule::Transfer, "*", &none, true},
      {THidMatchRule::Transfer, "", &listed, true},
      {THidMatchRule::Transfer, "*", &other, false},
      {THidMatchRule::Transfer, "*", &prefix, false},  // whole ids only
      {THidMatchRule::Transfer, "hid\\VID_04D9&pid_fa50&MI_01&COL01", &other, true},
      {THidMatchRule::Transfer, "HID\\VID_04D9&PID_FA50", &none, false},
      // Reading: an empty include list takes everything, "" takes nothing otherwise.
      {THidMatchRule::Read, "", &none, true},
      {THidMatchRule::Read, "HID\\VID_9999", &none, true},
      {THidMatchRule::Read, "", &listed, false},
      {THidMatchRule::Read, "*", &listed, true},
      {THidMatchRule::Read, "*", &other, false},
      {THidMatchRule::Read, kVendorId, &other, true},
      {THidMatchRule::Read, "HID\\VID_04D9&PID_FA5", &listed, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HidDeviceMatches(c.rule, c.id, *c.include, ids), c.matches)
        << (c.rule == THidMatchRule::Read ? "read" : "transfer") << " id '" << c.id << "' include "
        << (c.include->empty() ? "empty" : c.include->front());
  }
}

// The include list is read from id1 on, in number order whatever the order of the lines,
// up to the first id missing or empty, and never past id101.
TEST(IncludeListTest, ReadFromIdOneUpToTheFirstGapAndAtMostOneHundredAndOne) {
  std::string many = "[IncludeHIDDeviceList]\n";
  std::vector<std::string> first101;
  for (int i = 1; i <= 102; ++i) {
    many += "id" + std::to_string(i) + "=HID\\DEV" + std::to_string(i) + "\n";
    if (i <= 101) first101.push_back("HID\\DEV" + std::to_string(i));
  }
  const struct {
    const char* what;
    std::string ini;
    std::vector<std::string> list;
  } cases[] = {
      {"lines out of order", "[IncludeHIDDeviceList]\nid2=B\nid1=A\nid3=C\n", {"A", "B", "C"}},
      {"id3 missing", "[IncludeHIDDeviceList]\nid1=A\nid2=B\nid4=D\n", {"A", "B"}},
      {"id2 empty", "[IncludeHIDDeviceList]\nid1=A\nid2=\nid3=C\n", {"A"}},
      {"no id1", "[IncludeHIDDeviceList]\nid2=B\nid3=C\n", {}},
      {"another section", "[DEVICE]\nid1=A\n[IncludeHIDDeviceList]\n", {}},
      {"102 ids", many, first101},
  };
  for (const auto& c : cases) {
    test::TempProgramFolder folder(c.ini);
    TuiHIDData hid;
    EXPECT_EQ(hid.GetHIDDeviceList(), c.list) << c.what;
  }
}

TEST(ButtonUsageTrackerTest, ReleasedBeforePressedAndListsClamped) {
  TButtonUsageTracker tracker;
  const std::vector<std::uint16_t> three = {3}, five = {5}, threeFive = {3, 5};
  EXPECT_EQ(tracker.ParseButtonUsages(three, 5), 3u << 16);
  // Button 3 released while 5 is newly pressed: the release wins.
  EXPECT_EQ(tracker.ParseButtonUsages(five, 5), 3u);
  EXPECT_EQ(tracker.ParseButtonUsages(five, 5), 0u);
  TButtonUsageTracker fresh;
  EXPECT_EQ(fresh.ParseButtonUsages(five, 5), 0x50000u);
  EXPECT_EQ(fresh.ParseButtonUsages({}, 0), 0u);

  // A collection that claims more usages than the lists hold stays inside them.
  std::vector<std::uint16_t> many(300);
  for (std::size_t i = 0; i < many.size(); ++i) many[i] = static_cast<std::uint16_t>(i + 1);
  TButtonUsageTracker big;
  EXPECT_EQ(big.ParseButtonUsages(many, 300), 1u << 16);
  EXPECT_EQ(big.ParseButtonUsages(std::span(many).subspan(1), 300), 1u);
}

// --- against the virtual mouse -----------------------------------------------------------

class VirtualMouseHidTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::InstallDefaultHidBackends(); }
  test::VirtualMouseProcess mouse;
};

TEST_F(VirtualMouseHidTest, WritesAndReadsDeviceMemoryInTheWireFormat) {
  TuiHIDData hid;
  std::vector<std::uint8_t> content = {0x07, 0x80, 0x00, 0x26, 0x00, 0xFA, 0xFA};
  for (int i = 0; i < 38; ++i) content.push_back(static_cast<std::uint8_t>(0xA0 + i));
  auto write = Feature(3, 64, content);
  ASSERT_EQ(hid.HidFindAndSetFeatureReport(write), 0u);
  EXPECT_NE(write.DeviceHandle, 0u);
  const auto memory = mouse.Memory(128, 38);
  EXPECT_EQ(memory, std::vector<std::uint8_t>(content.begin() + 7, content.end()));

  // A read: the bare header as report 2, then report 3 holds the bytes from byte 8 on.
  auto header = Feature(2, 16, {0x08, 0x80, 0x00, 0x26, 0x00, 0xFA, 0xFA});
  ASSERT_EQ(hid.HidFindAndSetFeatureReport(header), 0u);
  auto reply = Feature(3, 64, {});
  ASSERT_EQ(hid.HidFindAndGetFeatureReport(reply), 0u);
  EXPECT_EQ(reply.Data.ReportID, 3);
  EXPECT_TRUE(std::equal(memory.begin(), memory.end(), reply.Data.DATAReally + 7));

  const auto log = mouse.Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].substr(0, 28), "set 03 07 80 00 26 00 FA FA ");
  EXPECT_EQ(log[0].size(), 4 + 64 * 3 - 1u);
  EXPECT_EQ(log[1], "set 02 08 80 00 26 00 FA FA 00 00 00 00 00 00 00 00");
  EXPECT_EQ(log[2].substr(0, 7), "get 03 ");
}

TEST_F(VirtualMouseHidTest, MalformedReportsAreRefusedAndLogged) {
  TuiHIDData hid;
  auto wrongId = Feature(2, 16, {0x07, 0x00, 0x01, 0x26, 0x00, 0xFA, 0xFA});  // 46 bytes need report 3
  EXPECT_EQ(hid.HidFindAndSetFeatureReport(wrongId), platform::ERROR_GEN_FAILURE);
  auto noMarker = Feature(2, 16, {0x07, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x55});
  EXPECT_EQ(hid.HidFindAndSetFeatureReport(noMarker), platform::ERROR_GEN_FAILURE);
  auto unannouncedRead = Feature(2, 16, {});
  EXPECT_EQ(hid.HidFindAndGetFeatureReport(unannouncedRead), platform::ERROR_GEN_FAILURE);
  auto session = Feature(2, 16, {0x0B, 0x01});
  EXPECT_EQ(hid.HidFindAndSetFeatureReport(session), 0u);  // still serving
  EXPECT_EQ(mouse.Log().size(), 4u);
  EXPECT_EQ(mouse.Memory(256, 1), std::vector<std::uint8_t>{0});
}

TEST_F(VirtualMouseHidTest, CollectionsThatDoNotFitAreSkipped) {
  TuiHIDData hid;
  auto tooLong = Feature(2, 4096, {0x0B, 0x00});  // longer than the collection's 2048
  EXPECT_EQ(hid.HidFindAndSetFeatureReport(tooLong), platform::ERROR_DEVICE_NOT_CONNECTED);
  auto mouseCollection = Feature(2, 16, {0x0B, 0x00});
  mouseCollection.DeviceID = "HID\\VID_04D9&PID_FA50&MI_00";  // right device id, wrong usage
  EXPECT_EQ(hid.HidFindAndSetFeatureReport(mouseCollection), platform::ERROR_DEVICE_NOT_CONNECTED);
  EXPECT_FALSE(hid.IsDeviceExist(mouseCollection));
  auto byId = Feature(2, 16, {0x0B, 0x00});
  byId.DeviceID = "hid\\vid_04d9&pid_fa50&rev_0100&mi_01&col01";
  EXPECT_EQ(hid.HidFindAndSetFeatureReport(byId), 0u);
  EXPECT_TRUE(mouse.Log().size() == 1);
  EXPECT_FALSE(hid.HidFindAndWriteDevice(byId));  // the mouse has no output report
}

TEST_F(VirtualMouseHidTest, IncludeListDecidesForStarAndEmptyIds) {
  IncludeList include({"HID\\VID_1234&PID_5678"});
  TuiHIDData hid;
  ASSERT_EQ(hid.GetHIDDeviceList().size(), 1u);
  auto star = Feature(2, 16, {0x0B, 0x00});
  EXPECT_FALSE(hid.IsDeviceExist(star));
  hid.GetHIDDeviceList().push_back("hid\\vid_04d9&pid_fa50&mi_01&col01");
  EXPECT_TRUE(hid.IsDeviceExist(star));
}

TEST_F(VirtualMouseHidTest, ReportsReachOnDataOnTheMainThreadAsIdAndRest) {
  TuiHIDData hid;
  struct Got {
    std::string id, path;
    std::uint8_t reportId;
    std::vector<std::uint8_t> data;
    bool onMain;
  };
  std::vector<Got> got;
  hid.OnData = [&](const std::string& id, const std::string& path, std::uint8_t reportId, const std::uint8_t* data,
                   std::uint16_t size) {
    got.push_back({id, path, reportId, {data, data + size}, QThread::currentThread() == qApp->thread()});
  };
  hid.HidFindAndReadDevice(kVendor, "*");
  ASSERT_EQ(hid.RunningReaderCount(), 1u);
  mouse.Keys("000001");
  mouse.Event(2, 3);
  ASSERT_TRUE(PumpUntil([&] { return got.size() == 2; }));
  EXPECT_EQ(got[0].id, "HID\\VID_04D9&PID_FA50&REV_0100&MI_01&Col01");
  EXPECT_EQ(got[0].path.substr(0, 5), "vhid:");
  EXPECT_EQ(got[0].reportId, 7);
  EXPECT_EQ(got[0].data, (std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(got[0].onMain);
  EXPECT_EQ(got[1].reportId, 8);
  EXPECT_EQ(got[1].data, (std::vector<std::uint8_t>{2, 3, 0, 0, 0, 0, 0}));
  EXPECT_EQ(mouse.Memory(66, 2), (std::vector<std::uint8_t>{3, 0}));
}

TEST_F(VirtualMouseHidTest, EmptyDeviceIdWithAnIncludeListStartsNoReader) {
  TuiHIDData hid;
  ASSERT_FALSE(hid.GetHIDDeviceList().empty());  // the program folder's config.ini lists the mouse
  hid.HidFindAndReadDevice(kVendor, "");
  EXPECT_EQ(hid.RunningReaderCount(), 0u);
  hid.HidFindAndReadDevice(kVendor, "*");
  EXPECT_EQ(hid.RunningReaderCount(), 1u);
}

TEST_F(VirtualMouseHidTest, UnplugEndsTheReaderWithOneNotConnected) {
  TuiHIDData hid;
  std::atomic<int> notConnected{0};
  std::mutex lock;
  std::string goneId;
  hid.OnDeviceNotConnected = [&](const std::string& id, const std::string&) {
    std::lock_guard guard(lock);
    goneId = id;
    ++notConnected;
  };
  hid.HidFindAndReadDevice(kVendor, "*");
  ASSERT_EQ(hid.RunningReaderCount(), 1u);
  mouse.Unplug();
  ASSERT_TRUE(PumpUntil([&] { return hid.RunningReaderCount() == 0; }));
  EXPECT_EQ(notConnected.load(), 1);
  EXPECT_EQ(goneId, "HID\\VID_04D9&PID_FA50&REV_0100&MI_01&Col01");
  auto probe = Feature(2, 16, {0x0B, 0x00});
  EXPECT_FALSE(hid.IsDeviceExist(probe));
  EXPECT_EQ(hid.HidFindAndSetFeatureReport(probe), platform::ERROR_DEVICE_NOT_CONNECTED);
  mouse.Plug();
  EXPECT_TRUE(hid.IsDeviceExist(probe));
}

TEST_F(VirtualMouseHidTest, StopReadEndsEveryEarlierReaderButNotLaterOnes) {
  TuiHIDData first, second;
  int secondReports = 0;
  second.OnData = [&](auto&&...) { ++secondReports; };
  first.HidFindAndReadDevice(kVendor, "*");
  second.HidFindAndReadDevice(kVendor, "*");
  ASSERT_EQ(first.RunningReaderCount() + second.RunningReaderCount(), 2u);

  first.HidStopRead();
  ASSERT_TRUE(PumpUntil([&] { return first.RunningReaderCount() + second.RunningReaderCount() == 0; }));

  second.HidFindAndReadDevice(kVendor, "*");  // started after the stop: it keeps running
  PumpFor(50ms);
  EXPECT_EQ(second.RunningReaderCount(), 1u);
  mouse.Keys("000100");
  ASSERT_TRUE(PumpUntil([&] { return secondReports == 1; }));
}

TEST_F(VirtualMouseHidTest, StopReadReachesAReaderWaitingForTheMainThread) {
  TuiHIDData hid;
  int reports = 0;
  hid.OnData = [&](auto&&...) { ++reports; };
  hid.HidFindAndReadDevice(kVendor, "*");
  mouse.Keys("000001");  // queued for the main thread, which does not run it yet
  std::this_thread::sleep_for(100ms);
  hid.HidStopRead();
  ASSERT_TRUE(PumpUntil([&] { return hid.RunningReaderCount() == 0; }));
  EXPECT_EQ(reports, 0);  // the report of a stopped reader is dropped
}

TEST_F(VirtualMouseHidTest, DestructionJoinsOwnReadersAndDropsTheirReports) {
  int reports = 0;
  TuiHIDData survivor;
  survivor.OnData = [&](auto&&...) { ++reports; };
  survivor.HidFindAndReadDevice(kVendor, "*");
  {
    auto doomed = std::make_unique<TuiHIDData>();
    doomed->OnData = [&](auto&&...) { reports += 100; };
    doomed->HidFindAndReadDevice(kVendor, "*");
    mouse.Keys("000002");
    std::this_thread::sleep_for(100ms);  // both readers now wait for the main thread
  }
  ASSERT_TRUE(PumpUntil([&] { return reports >= 1; }));
  PumpFor(50ms);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(survivor.RunningReaderCount(), 1u);
}

TEST_F(VirtualMouseHidTest, ChangeMonitorSeesUnplugAndPlug) {
  auto monitors = platform::CreateHidChangeMonitors();
  ASSERT_EQ(monitors.size(), 1u);
  auto& monitor = *monitors.front();
  auto waitFor = [&](platform::HidChange::Kind kind) {
    std::vector<platform::HidChange> seen;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (seen.size() < 3 && std::chrono::steady_clock::now() < deadline) {
      pollfd wait{monitor.Fd(), POLLIN, 0};
      if (::poll(&wait, 1, 100) <= 0) continue;
      for (auto& change : monitor.Drain()) {
        if (change.kind == kind) seen.push_back(change);
      }
    }
    return seen;
  };
  mouse.Unplug();
  const auto removed = waitFor(platform::HidChange::Removal);
  ASSERT_EQ(removed.size(), 3u);
  mouse.Plug();
  const auto arrived = waitFor(platform::HidChange::Arrival);
  ASSERT_EQ(arrived.size(), 3u);
  const auto present = platform::EnumerateHidInterfaces();
  EXPECT_TRUE(std::any_of(present.begin(), present.end(), [&](const auto& i) { return i.Path == arrived[1].Path; }));
}

// --- with the fake backend ---------------------------------------------------------------

class FakeHidTest : public ::testing::Test {
 protected:
  void TearDown() override { fake->Uninstall(); }
  std::shared_ptr<test::FakeHidBackend> fake = test::FakeHidBackend::Install();
};

TEST_F(FakeHidTest, EveryMatchingCollectionIsServedAndTheLastResultReturned) {
  const HidCaps caps{0x0001, 0xFFA0, 8, 0, 64};
  const auto a = fake->Add("a", {"HID\\VID_04D9&PID_FA50&MI_01"}, caps);
  const auto b = fake->Add("b", {"HID\\VID_04D9&PID_FA50&MI_02"}, caps);
  fake->Add("short", {"HID\\VID_04D9&PID_FA50&MI_03"}, {0x0001, 0xFFA0, 8, 0, 16});
  fake->SetResult(b, platform::ERROR_GEN_FAILURE);
  TuiHIDData hid;
  hid.GetHIDDeviceList().clear();
  auto report = Feature(3, 64, {0x07, 0x01});
  EXPECT_EQ(hid.HidFindAndSetFeatureReport(report), platform::ERROR_GEN_FAILURE);
  EXPECT_EQ(fake->Written(a).size(), 1u);
  EXPECT_EQ(fake->Written(b).size(), 1u);
  EXPECT_EQ(fake->Written(a)[0].size(), 64u);
  EXPECT_EQ(fake->Written("fake:short").size(), 0u);

  // A read copies DATASIZE bytes back, report id first.
  fake->SetResult(b, 0);
  auto get = Feature(3, 64, {});
  EXPECT_EQ(hid.HidFindAndGetFeatureReport(get), 0u);
  EXPECT_EQ(get.Data.ReportID, 3);
  EXPECT_EQ(get.Data.DATAReally[62], 63);
  EXPECT_EQ(get.Data.DATAReally[63], 0);
}

// A write by device sends the report id and DATASIZE bytes after it, to every collection of
// the device whose output reports are at least DATASIZE long; the write by usage alone
// sends DATASIZE bytes from the id and asks for no device.
TEST_F(FakeHidTest, OutputWritesSendTheReportIdAndTheirLength) {
  const auto wide = fake->Add("wide", {"HID\\VID_04D9&PID_FA50&MI_02"}, {0x0001, 0xFFA0, 0, 9, 0});
  const auto exact = fake->Add("exact", {"HID\\VID_04D9&PID_FA50&MI_02"}, {0x0001, 0xFFA0, 0, 8, 0});
  const auto narrow = fake->Add("narrow", {"HID\\VID_04D9&PID_FA50&MI_02"}, {0x0001, 0xFFA0, 0, 7, 0});
  const auto elsewhere = fake->Add("elsewhere", {"HID\\VID_1234&PID_0001"}, {0x0001, 0xFFA0, 0, 8, 0});
  TuiHIDData hid;
  hid.GetHIDDeviceList().clear();
  auto report = Feature(5, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  report.DeviceID = "hid\\vid_04d9&pid_fa50&mi_02";
  EXPECT_TRUE(hid.HidFindAndWriteDevice(report));
  using Reports = std::vector<std::vector<std::uint8_t>>;
  EXPECT_EQ(fake->Written(wide), (Reports{{5, 1, 2, 3, 4, 5, 6, 7, 8}}));
  EXPECT_EQ(fake->Written(exact), (Reports{{5, 1, 2, 3, 4, 5, 6, 7, 8}}));
  EXPECT_TRUE(fake->Written(narrow).empty());
  EXPECT_TRUE(fake->Written(elsewhere).empty());

  EXPECT_TRUE(hid.HidFindAndWriteDeviceBYHID(report));
  EXPECT_EQ(fake->Written(elsewhere), (Reports{{5, 1, 2, 3, 4, 5, 6, 7}}));
  EXPECT_EQ(fake->Written(wide).back(), (std::vector<std::uint8_t>{5, 1, 2, 3, 4, 5, 6, 7}));

  // True when any collection took it, false when none did.
  fake->SetResult(wide, platform::ERROR_GEN_FAILURE);
  EXPECT_TRUE(hid.HidFindAndWriteDevice(report));
  fake->SetResult(exact, platform::ERROR_GEN_FAILURE);
  EXPECT_FALSE(hid.HidFindAndWriteDevice(report));
  report.Data.DATASIZE = 10;
  fake->SetResult(wide, 0);
  EXPECT_FALSE(hid.HidFindAndWriteDevice(report));
  EXPECT_EQ(fake->Written(wide).size(), 4u);
}

// In a kept-open stretch the collections are found and opened once and every transfer goes
// to the same handles, to the same collections a fresh search would serve; the handles close
// when the last stretch ends.
TEST_F(FakeHidTest, AKeptOpenStretchFindsAndOpensOnceForEveryTransfer) {
  const HidCaps caps{0x0001, 0xFFA0, 8, 0, 64};
  const auto a = fake->Add("a", {"HID\\VID_04D9&PID_FA50&MI_01"}, caps);
  const auto b = fake->Add("b", {"HID\\VID_04D9&PID_FA50&MI_02"}, caps);
  const auto small = fake->Add("small", {"HID\\VID_04D9&PID_FA50&MI_03"}, {0x0001, 0xFFA0, 8, 0, 16});
  fake->Add("other", {"HID\\VID_04D9&PID_FA50&MI_04"}, {0x0002, 0x0001, 8, 0, 64});
  TuiHIDData hid;
  hid.GetHIDDeviceList().clear();
  auto write = Feature(3, 64, {0x07, 0x01});
  auto get = Feature(3, 64, {});
  auto shortWrite = Feature(2, 16, {0x0B, 0x00});

  ASSERT_EQ(hid.HidFindAndSetFeatureReport(write), 0u);  // outside a stretch: found and opened each time
  ASSERT_EQ(hid.HidFindAndSetFeatureReport(write), 0u);
  EXPECT_EQ(fake->Opens(a), 2u);
  EXPECT_EQ(fake->OpenHandles(a), 0u);

  const auto before = platform::GetHidAccessCounters();
  {
    TuiHIDData::TKeepOpen keep(hid);
    EXPECT_TRUE(hid.IsDeviceExist(write));
    for (int i = 0; i < 5; ++i) ASSERT_EQ(hid.HidFindAndSetFeatureReport(write), 0u);
    ASSERT_EQ(hid.HidFindAndGetFeatureReport(get), 0u);
    ASSERT_EQ(hid.HidFindAndSetFeatureReport(shortWrite), 0u);
    {
      TuiHIDData::TKeepOpen inner(hid);  // stretches nest: the inner end closes nothing
    }
    EXPECT_EQ(hid.KeptOpenCount(), 3u);
    EXPECT_EQ(fake->OpenHandles(a), 1u);
  }
  const auto cost = platform::GetHidAccessCounters() - before;
  EXPECT_EQ(cost.Enumerations, 1u);
  EXPECT_EQ(cost.Opens, 3u);  // a, b and small, once each; "other" has another usage
  for (const auto& path : {a, b, small}) {
    EXPECT_EQ(fake->OpenHandles(path), 0u) << path;
  }
  EXPECT_EQ(hid.KeptOpenCount(), 0u);
  // Each 64-byte report reached both 64-byte collections, the 16-byte one all three.
  EXPECT_EQ(fake->Written(a).size(), 2u + 5u + 1u);
  EXPECT_EQ(fake->Written(b).size(), 2u + 5u + 1u);
  EXPECT_EQ(fake->Written(small).size(), 1u);
  EXPECT_EQ(fake->Written(small)[0].size(), 16u);
  EXPECT_EQ(get.Data.DATAReally[62], 63);
}

// A kept handle that fails is dropped: the transfer returns its error as it stands (1167
// for a mouse that went away, as a search that finds nothing does), the next one searches
// afresh, and a mouse that is back is found and kept again.
TEST_F(FakeHidTest, AFailedTransferInAStretchDropsTheHandleAndTheMouseIsFoundAgain) {
  const auto mouse = fake->Add("mouse", {"HID\\VID_04D9&PID_FA50&MI_01"}, {0x0001, 0xFFA0, 8, 0, 64});
  TuiHIDData hid;
  hid.GetHIDDeviceList().clear();
  auto write = Feature(3, 64, {0x07, 0x01});
  TuiHIDData::TKeepOpen keep(hid);
  ASSERT_EQ(hid.HidFindAndSetFeatureReport(write), 0u);
  ASSERT_EQ(fake->Opens(mouse), 1u);

  fake->Unplug(mouse);
  EXPECT_EQ(hid.HidFindAndSetFeatureReport(write), platform::ERROR_DEVICE_NOT_CONNECTED);
  EXPECT_EQ(fake->OpenHandles(mouse), 0u);
  EXPECT_EQ(hid.KeptOpenCount(), 0u);
  EXPECT_EQ(hid.HidFindAndSetFeatureReport(write), platform::ERROR_DEVICE_NOT_CONNECTED);
  EXPECT_FALSE(hid.IsDeviceExist(write));
  EXPECT_EQ(fake->Opens(mouse), 1u);

  fake->Replug(mouse);
  EXPECT_TRUE(hid.IsDeviceExist(write));
  EXPECT_EQ(hid.HidFindAndSetFeatureReport(write), 0u);
  EXPECT_EQ(fake->Opens(mouse), 2u);

  // A transfer the device refuses drops the handle too; the next one opens it again.
  fake->SetNextResults(mouse, {platform::ERROR_GEN_FAILURE});
  EXPECT_EQ(hid.HidFindAndSetFeatureReport(write), platform::ERROR_GEN_FAILURE);
  EXPECT_EQ(fake->OpenHandles(mouse), 0u);
  EXPECT_EQ(hid.HidFindAndSetFeatureReport(write), 0u);
  EXPECT_EQ(fake->Opens(mouse), 3u);
  EXPECT_EQ(fake->Written(mouse).size(), 4u);  // the one to the unplugged mouse never arrived
}

TEST_F(FakeHidTest, ParsedDataFollowsButtonsPerReaderAndZeroLengthReadersEnd) {
  const auto buttons = fake->Add("mouse", {"HID\\VID_04D9&PID_FA50&MI_00"}, {0x0002, 0x0001, 5, 0, 0}, 5);
  fake->Add("silent", {"HID\\VID_04D9&PID_FA50&MI_04"}, {0x0002, 0x0001, 0, 0, 0}, 5);
  TuiHIDData hid;
  hid.GetHIDDeviceList().clear();
  std::vector<std::uint32_t> parsed;
  hid.OnParsedData = [&](const std::string&, const std::string&, std::uint8_t, std::uint32_t value) {
    parsed.push_back(value);
  };
  hid.HidFindAndReadDevice({0x0002, 0x0001}, "*");
  fake->PushInput(buttons, {0, 0x04, 0, 0, 0});  // button 3 down
  fake->PushInput(buttons, {0, 0x10, 0, 0, 0});  // 3 up, 5 down
  fake->PushInput(buttons, {0, 0x10, 0, 0, 0});
  ASSERT_TRUE(PumpUntil([&] { return parsed.size() == 3; }));
  EXPECT_EQ(parsed, (std::vector<std::uint32_t>{3u << 16, 3u, 0u}));
  // The collection without input ends its reader on a thread of its own: wait for it.
  EXPECT_TRUE(PumpUntil([&] { return hid.RunningReaderCount() == 1u; }));
  EXPECT_EQ(hid.RunningReaderCount(), 1u);
}

TEST_F(FakeHidTest, FastOnDataDeliversOnTheReaderThread) {
  const auto path = fake->Add("v", {"X"}, {0x0001, 0xFFA0, 8, 0, 0});
  TuiHIDData hid;
  hid.GetHIDDeviceList().clear();
  hid.FastOnData = true;
  std::atomic<bool> onReader{false};
  std::atomic<int> count{0};
  hid.OnData = [&](auto&&...) {
    onReader = QThread::currentThread() != qApp->thread();
    ++count;
  };
  hid.HidFindAndReadDevice(kVendor, "*");
  fake->PushInput(path, {7, 1, 0, 0, 0, 0, 0, 0});
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (count == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(count.load(), 1);
  EXPECT_TRUE(onReader.load());
}

}  // namespace
}  // namespace quorv
