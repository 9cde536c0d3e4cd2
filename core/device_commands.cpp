/*
 * Builds the command and memory transfers the device accepts and sends them as HID feature reports
 * through a TuiHIDData component. Every transfer starts as a TCommandPacket. A plain command goes
 * out as one set-report. A request sends a header report and then reads a reply into the packet
 * with a get-report. The memory and firmware helpers fix the command code and pass spans of the
 * device records. Each function returns the component's error code, with 0 meaning success.
 */
#include "core/device_commands.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/device_memory_map.h"

namespace quorv {
namespace {

// The collection a component talks to: its own, or the program-wide vendor collection
// when it names none.
USAGE_AND_PAGE TargetCollection(const TuiHIDData& component) {
  const USAGE_AND_PAGE own = component.GetUsageAndPage();
  // A usage page of 0 means the component names no collection of its own.
  return own.UsagePage != 0 ? own : DefaultUsageAndPage;
}

std::unique_ptr<THIDDataParam> MakeParam(const TuiHIDData& component, std::span<const std::uint8_t> report) {
  auto param = std::make_unique<THIDDataParam>();  // 64 KiB buffer: keep it off the stack
  param->UsageAndPage = TargetCollection(component);
  param->DeviceID = component.DeviceID();
  param->DeviceHandle = 0;
  param->Data.DATASIZE = static_cast<std::uint32_t>(report.size());
  std::memcpy(param->Data.Buffer(), report.data(), report.size());
  return param;
}

WinError SetReport(TuiHIDData& component, std::span<const std::uint8_t> report) {
  auto param = MakeParam(component, report);
  return component.HidFindAndSetFeatureReport(*param);
}

// Sends the bare header first, then reads the reply report into the packet.
WinError Request(TuiHIDData& component, TCommandPacket& packet, std::size_t headerReportSize) {
  const std::vector<std::uint8_t> header = RequestHeaderReport(packet, headerReportSize);
  const std::vector<std::uint8_t> replyBuffer = CommandReport(packet);
  // The reply is read only after the header has gone through. On either failure the error is
  // returned as it is, and the packet gets no reply.
  if (const WinError sent = SetReport(component, header); sent != 0) return sent;
  // The get-report buffer is sized by CommandReport of the same packet, so the reply has room for
  // a full command report.
  auto param = MakeParam(component, replyBuffer);
  if (const WinError read = component.HidFindAndGetFeatureReport(*param); read != 0) return read;
  StoreReply(packet, std::span<const std::uint8_t>(param->Data.Buffer(), param->Data.DATASIZE));
  return 0;
}

// The low byte comes first: Arguments(0x12, 0x34) is 0x3412.
std::uint16_t Arguments(std::uint8_t low, std::uint8_t high) { return static_cast<std::uint16_t>(low | high << 8); }

WinError SimpleCommand(TuiHIDData& component, std::uint8_t code, std::uint16_t arguments) {
  TCommandPacket packet = MakeCommandPacket(code, arguments, 0);
  return SendCommandPacket(component, packet);
}

WinError WriteCommand(TuiHIDData& component, std::uint8_t code, std::span<const std::uint8_t> data,
                      std::uint16_t address) {
  // A transfer longer than 65535 bytes is refused before anything is sent. An empty transfer then
  // sends nothing and counts as success.
  CheckedNarrow<std::uint16_t>(data.size(), "transfer length");
  if (data.empty()) return 0;
  TCommandPacket packet = MakeCommandPacket(code, address, static_cast<std::int64_t>(data.size()), data);
  return SendCommandPacket(component, packet);
}

WinError ReadCommand(TuiHIDData& component, std::uint8_t code, std::span<std::uint8_t> buffer,
                     std::uint16_t address) {
  // The buffer's size is the length requested, and only that many payload bytes are copied back.
  // On failure the buffer is left untouched.
  TCommandPacket packet = MakeCommandPacket(code, address, static_cast<std::int64_t>(buffer.size()));
  if (const WinError result = RequestCommandPacket(component, packet); result != 0) return result;
  std::copy_n(packet.Payload.begin(), buffer.size(), buffer.begin());
  return 0;
}

}  // namespace

WinError SendCommandPacket(TuiHIDData& component, TCommandPacket& packet) {
  return SetReport(component, CommandReport(packet));
}

WinError RequestCommandPacket(TuiHIDData& component, TCommandPacket& packet) {
  return Request(component, packet, kRequestHeaderReportSize);
}

WinError RequestTestPacket(TuiHIDData& component, TCommandPacket& packet) {
  // This differs from RequestCommandPacket only in the size of the header report it sends first.
  return Request(component, packet, kTestRequestHeaderReportSize);
}

WinError SendBootCommand1(TuiHIDData& component) { return SimpleCommand(component, dcBoot1, 0); }
WinError SendBootCommand4(TuiHIDData& component) { return SimpleCommand(component, dcBoot4, 0); }
WinError SendBootCommand5(TuiHIDData& component) { return SimpleCommand(component, dcBoot5, 0xA0); }

WinError SendControlCommand(TuiHIDData& component, std::uint8_t a, std::uint8_t b) {
  return SimpleCommand(component, dcControl, Arguments(a, b));
}

WinError SendSessionCommand(TuiHIDData& component, std::uint8_t a) {
  return SimpleCommand(component, dcSession, Arguments(a, 0));
}

WinError SendTestRequest(TuiHIDData& component, std::uint8_t, std::uint8_t) {
  TCommandPacket packet = MakeCommandPacket(dcTest, 0xFFFF, 0);
  return RequestTestPacket(component, packet);
}

WinError WriteFirmwareBlock(TuiHIDData& component, std::span<const std::uint8_t> data, std::uint16_t wordAddress) {
  return WriteCommand(component, dcWriteFirmware, data, wordAddress);
}

WinError ReadFirmwareBlock(TuiHIDData& component, std::span<std::uint8_t> buffer, std::uint16_t wordAddress) {
  return ReadCommand(component, dcReadFirmware, buffer, wordAddress);
}

WinError WriteDeviceMemory(TuiHIDData& component, std::span<const std::uint8_t> data, std::uint16_t address) {
  return WriteCommand(component, dcWriteMemory, data, address);
}

WinError ReadDeviceMemory(TuiHIDData& component, std::span<std::uint8_t> buffer, std::uint16_t address) {
  return ReadCommand(component, dcReadMemory, buffer, address);
}

WinError WriteButtonTable(TuiHIDData& component, const TFunctionTable& table, std::uint16_t address) {
  return WriteDeviceMemory(component, table, address);
}

WinError WriteMacroBlocks(TuiHIDData& component, const TMacroDeviceRecord& record, std::uint16_t baseAddress) {
  WinError first = 0;
  // Slots with a length of 0 are skipped. Each other block goes to its own address,
  // kMacroSlotSpacing apart from the base, and only its used length is written.
  for (int slot = 0; slot < kMacrosPerList; ++slot) {
    const std::uint32_t length = MacroBlockLength(record, slot);
    if (length == 0) continue;
    const std::uint16_t address = DeviceAddress(baseAddress + kMacroSlotSpacing * slot);
    const WinError result = WriteDeviceMemory(component, MacroBlock(record, slot).first(length), address);
    // A failed block does not stop the remaining slots; the caller sees the first nonzero error.
    if (first == 0) first = result;
  }
  return first;
}

WinError WriteProfileIndexByte(TuiHIDData& component, std::uint8_t value, std::uint16_t address) {
  return WriteDeviceMemory(component, std::span<const std::uint8_t>(&value, 1), address);
}

WinError WriteReportRateByte(TuiHIDData& component, std::uint8_t value, std::uint16_t address) {
  // The report-rate byte is written exactly like the profile-index byte: one byte at the given
  // address.
  return WriteProfileIndexByte(component, value, address);
}

WinError WriteCPIBlock(TuiHIDData& component, const TCPIBlock& block, std::uint16_t address) {
  return WriteDeviceMemory(component, block, address);
}

WinError WriteLightRecord(TuiHIDData& component, const TLightRecord& record, std::uint16_t address) {
  return WriteDeviceMemory(component, record, address);
}

WinError WriteDeviceWord(TuiHIDData& component, std::uint16_t value, std::uint16_t address) {
  // The low byte comes first, the same order as the level word of the CPI block.
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)};
  return WriteDeviceMemory(component, bytes, address);
}

WinError ReadCPIBlock(TuiHIDData& component, TCPIBlock& block, std::uint16_t address) {
  return ReadDeviceMemory(component, block, address);
}

WinError ReadCurrentCPIIndex(TuiHIDData& component, std::int32_t profile, std::int32_t& level) {
  TCPIBlock block{};
  const WinError result = ReadCPIBlock(component, block, CPIBlockAddress(profile));
  // Bytes 2 and 3 hold the level word that SetCPIBlockCurrentLevel writes. On failure, `level`
  // keeps its previous value.
  if (result == 0) level = block[2] | block[3] << 8;
  return result;
}

}  // namespace quorv
