#pragma once
// TuiCommandSetting: an ordered list of named commands, each with a handler that is asked
// to get or to set with a caller's buffer. One GetData or SetData call hands the same
// buffer to every command in list order; the configuration window uses it as a broadcast
// that refreshes each part of the window after the current profile changed.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorv {

enum TuiGetSet : std::uint8_t { uiGet = 0, uiSet = 1 };

using TOnGetAndSetSetting = std::function<void(TuiGetSet AType, void* Buffer, std::uint32_t BufferSize)>;

class TuiCommands;
class TuiCommandSetting;

class TuiCommand {
 public:
  explicit TuiCommand(TuiCommands* Collection) : FCollection(Collection) {}

  std::string Name;
  std::string Description;
  TOnGetAndSetSetting OnExecute;

  TuiCommands* Collection() const { return FCollection; }

 private:
  TuiCommands* FCollection;
};

class TuiCommands {
 public:
  explicit TuiCommands(TuiCommandSetting* AOwner) : FOwner(AOwner) {}
  TuiCommands(const TuiCommands&) = delete;
  TuiCommands& operator=(const TuiCommands&) = delete;

  // Adds a command at the end; one added without a name is named "Command<n>" with the
  // smallest n that no command of the list carries (names compared ignoring case).
  TuiCommand& Add(std::string name = {});
  int Count() const { return static_cast<int>(FItems.size()); }
  TuiCommand& Items(int index);                   // range error outside 0..Count-1
  const TuiCommand& Items(int index) const;
  void Clear() { FItems.clear(); }
  // Replaces the items with copies of `source`'s.
  void Assign(const TuiCommands& source);

  TuiCommandSetting* GetOwner() const { return FOwner; }

 private:
  void SetItemName(TuiCommand& item);

  TuiCommandSetting* FOwner;
  std::vector<std::unique_ptr<TuiCommand>> FItems;
};

class TuiCommandSetting {
 public:
  TuiCommandSetting() : FCommands(this) {}
  TuiCommandSetting(const TuiCommandSetting&) = delete;
  TuiCommandSetting& operator=(const TuiCommandSetting&) = delete;

  TuiCommands& Commands() { return FCommands; }
  const TuiCommands& Commands() const { return FCommands; }
  void SetCommands(const TuiCommands& value) { FCommands.Assign(value); }

  // Calls every assigned handler in list order with uiGet (uiSet). A negative size is a
  // range error raised at the first command with a handler; an exception of a handler
  // ends the broadcast. Result true.
  bool GetData(void* buffer, std::int32_t size);
  bool SetData(void* buffer, std::int32_t size);

 private:
  bool Broadcast(TuiGetSet type, void* buffer, std::int32_t size);

  TuiCommands FCommands;
};

// Smallest n from 1 up for which `prefix` followed by n is not `taken`; the collections
// name their new items with it.
int SmallestFreeNumber(const std::string& prefix, const std::function<bool(const std::string&)>& taken);

}  // namespace quorv
