/*
 * Keeps function items, each owned through a unique_ptr, holding texts, an identifier and its own
 * byte block. RunIt hands that block and its size to the item's handler. Add names and numbers
 * items that arrive unnamed, and Assign copies items deeply into this list, blocks and identifiers
 * included.
 */
#include "core/ui_function_manager.h"

#include <algorithm>

#include "core/range_error.h"
#include "core/ui_command_setting.h"
#include "platform/ini_file.h"

namespace quorv {

void TuiFunctionItem::RunIt() {
  if (!OnExecute) return;
  // Copied first so the handler outlives its own replacement should it change the item.
  const TuiFunctionItemEvent handler = OnExecute;
  // An identifier above 2147483647 raises; an empty block is passed as nullptr with size 0.
  handler(CheckedNarrow<std::int32_t>(FItemID, "function id"), FBuffer.empty() ? nullptr : FBuffer.data(),
          GetBufferSize());
}

void TuiFunctionItem::SetBuffer(std::span<const std::uint8_t> ABuffer) {
  // An empty span is ignored, so a block once set cannot be emptied here.
  if (ABuffer.empty()) return;
  FBuffer.assign(ABuffer.begin(), ABuffer.end());
}

bool TuiFunctionItem::GetBuffer(std::span<std::uint8_t> ABuffer) const {
  // The caller's buffer is never written past: a block that does not fit is not copied.
  if (FBuffer.empty() || ABuffer.size() < FBuffer.size()) return false;
  std::copy(FBuffer.begin(), FBuffer.end(), ABuffer.begin());
  return true;
}

std::string TuiFunctionItem::GetDisplayName() const { return Name.empty() ? "TuiFunctionItem" : Name; }

TuiFunctionItem& TuiFunctions::Add(std::string name) {
  FItems.push_back(std::make_unique<TuiFunctionItem>(this));
  TuiFunctionItem& item = *FItems.back();
  item.Name = std::move(name);
  SetItemName(item);
  return item;
}

void TuiFunctions::SetItemName(TuiFunctionItem& item) {
  if (!item.Name.empty()) return;
  const int n = SmallestFreeNumber("Item", [this](const std::string& candidate) {
    for (const auto& other : FItems) {
      if (platform::SameNameIgnoringCase(other->Name, candidate)) return true;
    }
    return false;
  });
  item.Name = "Item" + std::to_string(n);
  // Only unnamed items get an identifier here; named ones keep 0. With Item1 and Item3 present,
  // the new item is Item2 with ItemID 2.
  item.FItemID = static_cast<std::uint32_t>(n);
}

TuiFunctionItem& TuiFunctions::GetItem(int index) { return *FItems[CheckedIndex(index, FItems.size(), "item index")]; }

const TuiFunctionItem& TuiFunctions::GetItem(int index) const {
  return *FItems[CheckedIndex(index, FItems.size(), "item index")];
}

void TuiFunctions::Assign(const TuiFunctions& source) {
  if (&source == this) return;
  // The copies take this list as owner, and the swap at the end leaves the old items until then.
  std::vector<std::unique_ptr<TuiFunctionItem>> copies;
  for (const auto& item : source.FItems) {
    auto copy = std::make_unique<TuiFunctionItem>(this);
    copy->Name = item->Name;
    copy->Caption = item->Caption;
    copy->Hint = item->Hint;
    copy->Data = item->Data;
    copy->Description = item->Description;
    copy->ShortDescription = item->ShortDescription;
    copy->OnExecute = item->OnExecute;
    copy->FBuffer = item->FBuffer;
    copy->FItemID = item->FItemID;
    copies.push_back(std::move(copy));
  }
  FItems = std::move(copies);
}

}  // namespace quorv
