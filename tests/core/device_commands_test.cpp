// The device command layer against the real virtual mouse: the bytes each command puts on
// the wire, as the mouse logged them, and memory written then read back.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "core/device_commands.h"
#include "core/device_memory_map.h"
#include "core/usage_and_page.h"
#include "platform/hid_backends_setup.h"
#include "tests/support/fake_hid_backend.h"
#include "tests/support/virtual_mouse_process.h"

namespace quorv {
namespace {


// A whole report: the given leading bytes, then zeros up to `size`.
std::string Report(std::vector<std::uint8_t> bytes, std::size_t size) {
  // Pads with zeros to the full report length and prefixes the line with "set ", as the mouse log
  // shows it.
  bytes.resize(size, 0);
  return "set " + test::FormatHexBytes(bytes);
}

// n bytes counting up from first, wrapping past 255 as uint8_t does.
std::vector<std::uint8_t> Counting(std::size_t n, std::uint8_t first = 1) {
  std::vector<std::uint8_t> v(n);
  std::iota(v.begin(), v.end(), first);
  return v;
}

class DeviceCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::InstallDefaultHidBackends();
    DefaultUsageAndPage = kVendorCollection;  // as the data module sets it at start
  }
  // Resets the program-wide collection so later tests start without it.
  void TearDown() override { DefaultUsageAndPage = {0, 0}; }

  test::VirtualMouseProcess mouse;
  TuiHIDData hid;  // usage page 0: every command falls back to the program-wide collection
};

TEST_F(DeviceCommandsTest, CommandsGoOutAsTheWireFormatSays) {
  // 38 bytes, the size of a function table, counting up from 0xA0.
  const auto table = Counting(38, 0xA0);
  const auto firmware = Counting(2000);
  TFunctionTable functionTable{};
  std::copy(table.begin(), table.end(), functionTable.begin());

  ASSERT_EQ(WriteButtonTable(hid, functionTable, 128), 0u);
  ASSERT_EQ(SendSessionCommand(hid, 1), 0u);
  ASSERT_EQ(SendControlCommand(hid, 2, 128), 0u);
  // The mouse itself refuses firmware blocks (its boot loader takes them), but logs the report.
  WriteFirmwareBlock(hid, firmware, 1000);
  ASSERT_EQ(WriteDeviceWord(hid, 0x0201, kLightSelectAddress), 0u);
  ASSERT_EQ(WriteDeviceMemory(hid, {}, 300), 0u);  // length 0 sends nothing

  // Header: 0x03, then command 0x07, then address 128 as 0x80 0x00 little-endian, then length 38
  // as 0x26 0x00, then two 0xFA bytes, then the table; the 16-byte reports start with 0x02 and the
  // 2048-byte one with 0x06.
  std::vector<std::uint8_t> buttonReport = {0x03, 0x07, 0x80, 0x00, 0x26, 0x00, 0xFA, 0xFA};
  buttonReport.insert(buttonReport.end(), table.begin(), table.end());
  // Address 1000 is 0xE8 0x03 and length 2000 is 0xD0 0x07, both little-endian.
  std::vector<std::uint8_t> firmwareReport = {0x06, 0x02, 0xE8, 0x03, 0xD0, 0x07, 0xFA, 0xFA};
  firmwareReport.insert(firmwareReport.end(), firmware.begin(), firmware.end());
  // The light word report writes two bytes at 0x044E, and the word 0x0201 appears low byte first
  // as 0x01 0x02.
  const std::vector<std::string> expected = {
      Report(buttonReport, 64),
      Report({0x02, 0x0B, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}, 16),
      Report({0x02, 0x06, 0x02, 0x80, 0x00, 0x00, 0x00, 0x00}, 16),
      Report(firmwareReport, 2048),
      Report({0x02, 0x07, 0x4E, 0x04, 0x02, 0x00, 0xFA, 0xFA, 0x01, 0x02}, 16),
  };
  const auto log = mouse.Log();
  ASSERT_EQ(log.size(), expected.size());
  for (std::size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i], expected[i]) << i;
}

TEST_F(DeviceCommandsTest, CPIBlockReadSendsTheHeaderThenReadsTheReply) {
  TCPIBlock written{};
  for (std::size_t i = 0; i < written.size(); ++i) written[i] = static_cast<std::uint8_t>(i * 3);
  // Bytes 2 and 3 hold the current level little-endian, read back below as 3.
  written[2] = 3;  // current level
  written[3] = 0;
  ASSERT_EQ(WriteCPIBlock(hid, written, CPIBlockAddress(1)), 0u);
  // Clears the log so that only the read's reports are checked.
  mouse.Log(/*clear=*/true);

  TCPIBlock read{};
  ASSERT_EQ(ReadCPIBlock(hid, read, CPIBlockAddress(1)), 0u);
  EXPECT_EQ(read, written);
  const auto log = mouse.Log();
  ASSERT_EQ(log.size(), 2u);
  // The read header uses command 0x08, address 0x0110 and length 0x2C: CPIBlockAddress(1) is 64 +
  // 208 = 272, and the block is 44 bytes.
  EXPECT_EQ(log[0], Report({0x02, 0x08, 0x10, 0x01, 0x2C, 0x00, 0xFA, 0xFA}, 16));
  // The reply is fetched as a "get" report starting with 0x03.
  EXPECT_EQ(log[1].substr(0, 7), "get 03 ");

  std::int32_t level = -1;
  ASSERT_EQ(ReadCurrentCPIIndex(hid, 1, level), 0u);
  EXPECT_EQ(level, 3);
}

TEST_F(DeviceCommandsTest, FailuresLeaveTheCallersBufferAlone) {
  // With the mouse gone, the calls return an error code instead of throwing, and their outputs
  // keep their old values.
  mouse.Unplug();
  std::vector<std::uint8_t> buffer(10, 0x5A);
  EXPECT_EQ(ReadDeviceMemory(hid, buffer, 64), platform::ERROR_DEVICE_NOT_CONNECTED);
  EXPECT_EQ(buffer, std::vector<std::uint8_t>(10, 0x5A));
  std::int32_t level = 7;
  EXPECT_EQ(ReadCurrentCPIIndex(hid, 0, level), platform::ERROR_DEVICE_NOT_CONNECTED);
  EXPECT_EQ(level, 7);
  EXPECT_EQ(SendSessionCommand(hid, 0), platform::ERROR_DEVICE_NOT_CONNECTED);
}

TEST_F(DeviceCommandsTest, OversizedTransfersRaiseBeforeAnythingIsSent) {
  // Lengths this large are refused with ERangeError, and nothing reaches the mouse.
  const std::vector<std::uint8_t> tooLong(2041, 1);
  EXPECT_THROW(WriteDeviceMemory(hid, tooLong, 0), ERangeError);
  std::vector<std::uint8_t> tooLongRead(2041);
  EXPECT_THROW(ReadDeviceMemory(hid, tooLongRead, 0), ERangeError);
  std::int32_t level = 0;
  EXPECT_THROW(ReadCurrentCPIIndex(hid, 400, level), ERangeError);  // 64 + 208 * 400 leaves 16 bits
  EXPECT_TRUE(mouse.Log().empty());
}

TEST_F(DeviceCommandsTest, MacroBlocksAreAllWrittenAndTheFirstErrorIsKept) {
  TMacroDeviceRecord record{};
  const std::uint8_t block0[] = {1, 2, 3};
  const std::uint8_t block2[] = {4, 5, 6, 7, 8, 9};
  // Sets the slot's length first, then copies the bytes into the span that MacroBlock gives for
  // that slot; the span is const, hence the cast.
  auto put = [&](int slot, std::span<const std::uint8_t> bytes) {
    SetMacroBlockLength(record, slot, static_cast<std::uint32_t>(bytes.size()));
    auto target = MacroBlock(record, slot);
    std::copy(bytes.begin(), bytes.end(), const_cast<std::uint8_t*>(target.data()));
  };
  put(0, block0);
  put(2, block2);
  ASSERT_EQ(WriteMacroBlocks(hid, record, kMacroBlocksAddress), 0u);
  EXPECT_EQ(mouse.Memory(1144, 3), std::vector<std::uint8_t>(std::begin(block0), std::end(block0)));
  // Slot 2 lands 400 bytes after slot 0 in device memory.
  EXPECT_EQ(mouse.Memory(1544, 6), std::vector<std::uint8_t>(std::begin(block2), std::end(block2)));
  EXPECT_EQ(mouse.Log().size(), 2u);  // empty slots send nothing
}

TEST(DeviceCommandsFailingWrites, EveryMacroBlockIsTriedAndTheFirstErrorIsReturned) {
  auto fake = test::FakeHidBackend::Install();
  const auto mouse = fake->Add("mouse", {"HID\\VID_04D9&PID_FA50&MI_01&Col01"}, {0x0001, 0xFFA0, 8, 0, 2048});
  TuiHIDData hid;
  hid.GetHIDDeviceList().clear();
  hid.SetUsageAndPage(kVendorCollection);
  TMacroDeviceRecord record{};
  // Four non-empty slots mean four writes.
  for (int slot : {0, 2, 4, 5}) SetMacroBlockLength(record, slot, 4);
  // The second write fails, a later one fails otherwise: the caller learns of the first.
  fake->SetNextResults(mouse, {0, platform::ERROR_GEN_FAILURE, platform::ERROR_NOT_READY, 0});
  EXPECT_EQ(WriteMacroBlocks(hid, record, kMacroBlocksAddress), platform::ERROR_GEN_FAILURE);
  EXPECT_EQ(fake->Written(mouse).size(), 4u) << "the blocks after a failed one are still written";
  // Only the last block failing still fails the whole.
  fake->SetNextResults(mouse, {0, 0, 0, platform::ERROR_NOT_READY});
  EXPECT_EQ(WriteMacroBlocks(hid, record, kMacroBlocksAddress), platform::ERROR_NOT_READY);
  fake->Uninstall();
}

TEST(DeviceCommandsWithoutMouse, NoCollectionMeansDeviceNotConnected) {
  platform::InstallDefaultHidBackends();
  TuiHIDData hid;
  // No device answers to this usage and page, so the command fails with not connected.
  hid.SetUsageAndPage({1, 0xFFA0});
  EXPECT_EQ(SendControlCommand(hid, 2, 4), platform::ERROR_DEVICE_NOT_CONNECTED);
}

}  // namespace
}  // namespace quorv
