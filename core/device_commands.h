#pragma once
// The device command layer: every command the programs send to the mouse, each as one
// feature report on its vendor collection through a TuiHIDData component, and the
// requests that send a header and read the reply. Plain functions; each runs on the
// caller's thread, keeps no state and returns 0 or a Windows error code. A length,
// address or payload that cannot be sent as it is raises ERangeError before anything
// goes out.
#include <cstdint>
#include <span>

#include "core/device_encoding.h"
#include "core/device_wire_format.h"
#include "core/ui_hid_data.h"

namespace quorv {

// Transport.
WinError SendCommandPacket(TuiHIDData& component, TCommandPacket& packet);
WinError RequestCommandPacket(TuiHIDData& component, TCommandPacket& packet);
WinError RequestTestPacket(TuiHIDData& component, TCommandPacket& packet);

// Commands.
WinError SendBootCommand1(TuiHIDData& component);
WinError WriteFirmwareBlock(TuiHIDData& component, std::span<const std::uint8_t> data, std::uint16_t wordAddress);
WinError ReadFirmwareBlock(TuiHIDData& component, std::span<std::uint8_t> buffer, std::uint16_t wordAddress);
WinError SendBootCommand4(TuiHIDData& component);
WinError SendBootCommand5(TuiHIDData& component);
WinError SendControlCommand(TuiHIDData& component, std::uint8_t a, std::uint8_t b);
WinError WriteDeviceMemory(TuiHIDData& component, std::span<const std::uint8_t> data, std::uint16_t address);
WinError ReadDeviceMemory(TuiHIDData& component, std::span<std::uint8_t> buffer, std::uint16_t address);
WinError SendSessionCommand(TuiHIDData& component, std::uint8_t a);
WinError SendTestRequest(TuiHIDData& component, std::uint8_t a, std::uint8_t b);

// Masks of SendControlCommand(2, mask): what the mouse takes over.
enum TTakeOverMask : std::uint8_t {
  tmProfileSwitch = 1,
  tmCPIBlock = 2,
  tmLight = 4,
  tmAllSettings = 128,
};

// Settings writes, at the address the caller computed (core/device_memory_map.h).
WinError WriteButtonTable(TuiHIDData& component, const TFunctionTable& table, std::uint16_t address);
// Writes every slot whose block is not empty and returns the first error, so a failed
// slot is never hidden by a later one that went through.
WinError WriteMacroBlocks(TuiHIDData& component, const TMacroDeviceRecord& record, std::uint16_t baseAddress);
WinError WriteProfileIndexByte(TuiHIDData& component, std::uint8_t value, std::uint16_t address);
WinError WriteReportRateByte(TuiHIDData& component, std::uint8_t value, std::uint16_t address);
WinError WriteCPIBlock(TuiHIDData& component, const TCPIBlock& block, std::uint16_t address);
WinError WriteLightRecord(TuiHIDData& component, const TLightRecord& record, std::uint16_t address);
WinError WriteDeviceWord(TuiHIDData& component, std::uint16_t value, std::uint16_t address);
WinError ReadCPIBlock(TuiHIDData& component, TCPIBlock& block, std::uint16_t address);
// The current CPI level of profile p: the second word of its CPI block. `level` is left
// as it was when the read fails.
WinError ReadCurrentCPIIndex(TuiHIDData& component, std::int32_t profile, std::int32_t& level);

}  // namespace quorv
