/*
 * Keeps named commands, each owned through a unique_ptr so the reference Add or Items returns
 * stays valid while the list grows, until Clear or Assign replaces it. Unnamed commands get the
 * first free "Command<n>" from SmallestFreeNumber. GetData and SetData hand one buffer to each
 * handler in list order.
 */
#include "core/ui_command_setting.h"

#include "core/range_error.h"
#include "platform/ini_file.h"

namespace quorv {

// With Command1 and Command2 taken the result is 3; with only Command2 taken it is 1.
int SmallestFreeNumber(const std::string& prefix, const std::function<bool(const std::string&)>& taken) {
  int n = 1;
  while (taken(prefix + std::to_string(n))) ++n;
  return n;
}

TuiCommand& TuiCommands::Add(std::string name) {
  FItems.push_back(std::make_unique<TuiCommand>(this));
  TuiCommand& item = *FItems.back();
  item.Name = std::move(name);
  SetItemName(item);
  return item;
}

void TuiCommands::SetItemName(TuiCommand& item) {
  if (!item.Name.empty()) return;
  // The new item is already in the list, but its empty name matches no candidate. Case is ignored,
  // so "command1" blocks "Command1".
  const int n = SmallestFreeNumber("Command", [this](const std::string& candidate) {
    for (const auto& other : FItems) {
      if (platform::SameNameIgnoringCase(other->Name, candidate)) return true;
    }
    return false;
  });
  item.Name = "Command" + std::to_string(n);
}

TuiCommand& TuiCommands::Items(int index) { return *FItems[CheckedIndex(index, FItems.size(), "command index")]; }

const TuiCommand& TuiCommands::Items(int index) const {
  return *FItems[CheckedIndex(index, FItems.size(), "command index")];
}

void TuiCommands::Assign(const TuiCommands& source) {
  if (&source == this) return;
  // Copies are built apart and swapped in at the end; each one belongs to this list, not to
  // `source`.
  std::vector<std::unique_ptr<TuiCommand>> copies;
  for (const auto& item : source.FItems) {
    auto copy = std::make_unique<TuiCommand>(this);
    copy->Name = item->Name;
    copy->Description = item->Description;
    copy->OnExecute = item->OnExecute;
    copies.push_back(std::move(copy));
  }
  FItems = std::move(copies);
}

bool TuiCommandSetting::Broadcast(TuiGetSet type, void* buffer, std::int32_t size) {
  // Handlers may add or remove commands; walk by index and look the count up each time.
  for (int i = 0; i < FCommands.Count(); ++i) {
    TuiCommand& command = FCommands.Items(i);
    if (!command.OnExecute) continue;
    // Copied first: a handler that replaces the command list must not destroy the
    // function object while it runs.
    const TOnGetAndSetSetting handler = command.OnExecute;
    // A size of -1 raises here, at the first command that has a handler.
    handler(type, buffer, CheckedNarrow<std::uint32_t>(size, "buffer size"));
  }
  return true;
}

bool TuiCommandSetting::GetData(void* buffer, std::int32_t size) { return Broadcast(uiGet, buffer, size); }

bool TuiCommandSetting::SetData(void* buffer, std::int32_t size) { return Broadcast(uiSet, buffer, size); }

}  // namespace quorv
