#pragma once
// TuiFunctionManager: a list of function items, each with an identifier, texts, an owned
// block of data and a handler that runs the function with that data. The skinned popup
// menus can take one as their source of functions. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quorv {

using TuiFunctionItemEvent = std::function<void(std::int32_t AFunctionID, void* BufferPointer, std::uint32_t Size)>;

class TuiFunctions;

class TuiFunctionItem {
 public:
  explicit TuiFunctionItem(TuiFunctions* Collection) : FOwner(Collection) {}
  TuiFunctionItem(const TuiFunctionItem&) = delete;
  TuiFunctionItem& operator=(const TuiFunctionItem&) = delete;

  std::string Name;
  std::string Caption;
  std::string Hint;
  std::string Data;
  std::string Description;
  std::string ShortDescription;
  TuiFunctionItemEvent OnExecute;

  std::uint32_t ItemID() const { return FItemID; }

  // Calls OnExecute, when assigned, with (ItemID, the block, its size).
  void RunIt();
  // The item takes a copy of the bytes in a new block; an empty buffer changes nothing.
  void SetBuffer(std::span<const std::uint8_t> ABuffer);
  // Copies the block into `ABuffer` when the item has one and it fits; true then.
  bool GetBuffer(std::span<std::uint8_t> ABuffer) const;
  std::uint32_t GetBufferSize() const { return static_cast<std::uint32_t>(FBuffer.size()); }
  // The item's own block (not a copy), for the skinned menus that hand it to their
  // click handler; nullptr while the item holds none.
  void* BufferPointer() { return FBuffer.empty() ? nullptr : FBuffer.data(); }
  // Name, or the item kind's own name when Name is empty.
  std::string GetDisplayName() const;
  TuiFunctions* GetOwner() const { return FOwner; }

 private:
  friend class TuiFunctions;
  std::vector<std::uint8_t> FBuffer;
  TuiFunctions* FOwner;
  std::uint32_t FItemID = 0;
};

class TuiFunctions {
 public:
  explicit TuiFunctions(void* AOwner) : FOwner(AOwner) {}
  TuiFunctions(const TuiFunctions&) = delete;
  TuiFunctions& operator=(const TuiFunctions&) = delete;

  // Adds an item at the end; one added without a name is named "Item<n>" with the
  // smallest n no item of the list carries (ignoring case), and gets ItemID n.
  TuiFunctionItem& Add(std::string name = {});
  int Count() const { return static_cast<int>(FItems.size()); }
  TuiFunctionItem& GetItem(int index);  // range error outside 0..Count-1
  const TuiFunctionItem& GetItem(int index) const;
  void Clear() { FItems.clear(); }
  // Replaces the items with copies of `source`'s, identifiers and blocks included.
  void Assign(const TuiFunctions& source);

  void* GetOwner() const { return FOwner; }

 private:
  void SetItemName(TuiFunctionItem& item);

  void* FOwner;
  std::vector<std::unique_ptr<TuiFunctionItem>> FItems;
};

class TuiFunctionManager {
 public:
  TuiFunctionManager() : FFunctionItems(this) {}
  TuiFunctionManager(const TuiFunctionManager&) = delete;
  TuiFunctionManager& operator=(const TuiFunctionManager&) = delete;

  TuiFunctions& Items() { return FFunctionItems; }
  const TuiFunctions& Items() const { return FFunctionItems; }
  void SetItems(const TuiFunctions& value) { FFunctionItems.Assign(value); }

 private:
  TuiFunctions FFunctionItems;
};

}  // namespace quorv
