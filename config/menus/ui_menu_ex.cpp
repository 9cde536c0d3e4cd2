/*
 * Holds a menu's tree of items. A TuiMenuEx owns its root level, each TuiMenuItemsEx level owns
 * its items, and each item owns a sub-level; all of them point back to the root. Items get a name
 * and an id when they are added, and an id encodes the item's path as the owner's id times 100
 * plus its place. Showing a menu stores the shared selected id, picks the popup's parent window
 * and opens the root level. Choosing an item runs its own OnClick, or else the menu's
 * OnItemsClick. Closing and index resets walk the tree from the root, deepest levels first.
 */
#include "config/menus/ui_menu_ex.h"

#include <QWidget>
#include <limits>
#include <string>

#include "config/menus/menu_box.h"
#include "core/range_error.h"
#include "core/ui_function_manager.h"

namespace quorv {
namespace {

// One id is shared by all menus. Each TuiMenuEx constructor resets it to 0, and the ShowMainMenu
// overloads that take an id set it.
std::int64_t& SharedSelectedMenuID() {
  static std::int64_t id = 0;
  return id;
}

}  // namespace

std::int64_t SelectedMenuID() { return SharedSelectedMenuID(); }
void SetSelectedMenuID(std::int64_t id) { SharedSelectedMenuID() = id; }

// ---------------------------------------------------------------- TuiMenuItemsEx

TuiMenuItemsEx::TuiMenuItemsEx(TuiMenuEx& menu) : FRootMenu(&menu), FItemDefaultFont(DefaultMenuFont()) {}

TuiMenuItemsEx::TuiMenuItemsEx(TuiMenuItemEx& ownerItem)
    : FOwnerItem(&ownerItem), FRootMenu(&ownerItem.GetRootMenu()), FItemDefaultFont(DefaultMenuFont()) {}

TuiMenuItemsEx::~TuiMenuItemsEx() {
  // The popup lives in its window's object tree; it must not call back into a level that
  // is gone, so it is cut loose and freed once its own events are done.
  if (TuiMenuBox* box = FuiMenuBox.data()) box->DetachLevel();
  if (TuiMenuPopup* popup = FuiPopup.data()) {
    popup->DetachLevel();
    popup->hide();
    popup->deleteLater();
  }
}

TuiMenuItemEx& TuiMenuItemsEx::Add() {
  auto item = std::make_unique<TuiMenuItemEx>(*this);
  NameAndNumber(*item);  // raises before the item joins the level
  FItems.push_back(std::move(item));
  return *FItems.back();
}

TuiMenuItemEx& TuiMenuItemsEx::Add(const QString& caption) {
  TuiMenuItemEx& item = Add();
  item.Caption = caption;
  return item;
}

// Only names made of "item" in any case plus digits count, with no leading zero and 5 to 14
// characters long, so at most 10 digits, which fits 64 bits. "ITEM3" marks 3, while "Item03",
// "Item3a" and "Item" mark nothing.
std::vector<bool> TuiMenuItemsEx::NumbersOfItemNames(std::size_t below) const {
  std::vector<bool> held(below, false);
  for (const auto& item : FItems) {
    const QString& name = item->Name;
    if (name.size() < 5 || name.size() > 14 || !name.startsWith(QLatin1String("item"), Qt::CaseInsensitive) ||
        name[4] == u'0')
      continue;
    std::uint64_t number = 0;
    bool digits = true;
    for (qsizetype i = 4; i < name.size() && digits; ++i) {
      const char16_t c = name[i].unicode();
      digits = c >= u'0' && c <= u'9';
      // A non-digit character is still added to number, but digits is then false and the number is
      // dropped.
      number = number * 10 + (c - u'0');
    }
    if (digits && number < below) held[number] = true;
  }
  return held;
}

void TuiMenuItemsEx::NameAndNumber(TuiMenuItemEx& item) {
  std::uint32_t n = 1;
  if (item.Name.isEmpty()) {
    // The smallest "Item<n>" no item of the level carries; names read from a window's
    // definition ("ITEM1", "ITEM2") count whatever their case, so they keep numbers 1, 2.
    auto taken = [this](const QString& name) {
      for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
        if ((*it)->Name.compare(name, Qt::CaseInsensitive) == 0) return true;
      return false;
    };
    // Menus of a few hundred items are filled one Add at a time: the numbers that plain
    // "Item<n>" names hold are gathered in one pass, so only a number none of them holds is
    // looked for among the names (any other spelling that compares equal still counts).
    const std::vector<bool> held = NumbersOfItemNames(FItems.size() + 1);
    const auto limit = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
    while (n < limit && ((n < held.size() && held[n]) || taken(QStringLiteral("Item%1").arg(n)))) ++n;
    item.Name = QStringLiteral("Item%1").arg(n);
  } else {
    // An item that arrives named keeps its name and is numbered by its place.
    n = static_cast<std::uint32_t>(FItems.size() + 1);
  }
  std::uint64_t id = n;
  // For the fifth item under an owner with id 3, the id is 3 * 100 + 5 = 305; one level deeper,
  // its first item gets 30501. The check below throws before the item is added, so an item that
  // does not fit never joins the level.
  if (FOwnerItem) id = static_cast<std::uint64_t>(FOwnerItem->ItemID()) * 100 + n;
  if (id > std::numeric_limits<std::uint32_t>::max())
    throw ERangeError("Arithmetic overflow: menu item id " + std::to_string(id) + " does not fit 32 bits");
  item.FItemID = static_cast<std::uint32_t>(id);
}

void TuiMenuItemsEx::Clear() {
  FItems.clear();
}

TuiMenuItemEx& TuiMenuItemsEx::GetItem(int index) {
  return *FItems[CheckedIndex(index, FItems.size(), "menu item")];
}

const TuiMenuItemEx& TuiMenuItemsEx::GetItem(int index) const {
  return *FItems[CheckedIndex(index, FItems.size(), "menu item")];
}

void TuiMenuItemsEx::Assign(const TuiMenuItemsEx& source) {
  // Without this, Clear would destroy the very items about to be copied.
  if (&source == this) return;
  Clear();
  for (const auto& from : source.FItems) {
    // Add gives each copy a fresh generated name and an id for its place in this level. Copying
    // Name afterwards replaces the name but keeps that id.
    TuiMenuItemEx& to = Add();
    to.Name = from->Name;
    to.Caption = from->Caption;
    to.Hint = from->Hint;
    to.Data = from->Data;
    to.ShortCut = from->ShortCut;
    to.Bitmap = from->Bitmap;
    to.BitmapOver = from->BitmapOver;
    to.BitmapDown = from->BitmapDown;
    to.Description = from->Description;
    to.ShortDescription = from->ShortDescription;
    to.Enabled = from->Enabled;
    to.RadioItem = from->RadioItem;
    to.Default = from->Default;
    to.Visible = from->Visible;
    to.SubItemImages = from->SubItemImages;
    to.Checked = from->Checked;
    to.ImageIndex = from->ImageIndex;
    to.ItemHeight = from->ItemHeight;
    to.OnClick = from->OnClick;
    // Sub-levels are copied recursively, each item numbered again under its new owner.
    to.SubItems().Assign(from->SubItems());
  }
  FImages = source.FImages;
  FUseParentParameter = source.FUseParentParameter;
  FParams = source.FParams;
}

void TuiMenuItemsEx::SetItemCheckedState(int index, bool state) {
  // An index out of range is ignored here, while GetItem checks its index.
  if (index < 0 || index >= Count()) return;
  FItems[static_cast<std::size_t>(index)]->Checked = state;
}

void TuiMenuItemsEx::ItemSetMaxSize(double width) {
  // The width only grows: a width at or below the recorded maximum changes nothing.
  if (width <= FItemMaxWidth) return;
  FItemMaxWidth = width;
  if (FuiPopup) FuiPopup->resize(static_cast<int>(width), FuiPopup->height());
}

bool TuiMenuItemsEx::GetIsMenuOpened() const { return FuiPopup && FuiPopup->isVisible(); }

bool TuiMenuItemsEx::IsCustomLook() const { return FRootMenu->UseCustomMenuParams(); }

void TuiMenuItemsEx::CloseLevelTree() {
  // Deeper levels close before this one, so OnMenuClose runs deepest first.
  for (const auto& item : FItems)
    if (item->SubItems().Count() > 0) item->SubItems().CloseLevelTree();
  // The popup is closed only while it is visible.
  if (GetIsMenuOpened()) FuiPopup->close();
}

void TuiMenuItemsEx::CloseWholeMenu() { FRootMenu->Items().CloseLevelTree(); }

void TuiMenuItemsEx::ResetItemIndexes(const TuiMenuItemsEx* spare) {
  for (const auto& item : FItems)
    if (item->SubItems().Count() > 0) item->SubItems().ResetItemIndexes(spare);
  // Every level in the subtree forgets its item index, except `spare`.
  if (this != spare) FItemIndex = -1;
}

void TuiMenuItemsEx::ResetOtherLevels() { FRootMenu->Items().ResetItemIndexes(this); }

void TuiMenuItemsEx::ExecuteItem(int index) { FRootMenu->ExecuteItem(GetItem(index)); }

void TuiMenuItemsEx::DoLevelClosed() {
  if (FRootMenu->OnMenuClose) {
    // The handler is called through a copy, so it stays intact even if the call replaces
    // OnMenuClose.
    const TuiMenuCloseEvent handler = FRootMenu->OnMenuClose;
    handler(*this);
  }
}

// ---------------------------------------------------------------- TuiMenuItemEx

TuiMenuItemEx::TuiMenuItemEx(TuiMenuItemsEx& owner)
    : FOwner(&owner), FRootMenu(&owner.GetRootMenu()), FSubItems(std::make_unique<TuiMenuItemsEx>(*this)) {}

TuiMenuItemEx::~TuiMenuItemEx() = default;

QString TuiMenuItemEx::GetDisplayName() const { return Name.isEmpty() ? QStringLiteral("TuiMenuItemEx") : Name; }

// A linear search of the owner's items; -1 when the item is not among them.
int TuiMenuItemEx::Index() const {
  for (int i = 0; i < FOwner->Count(); ++i)
    if (&FOwner->GetItem(i) == this) return i;
  return -1;
}

// ---------------------------------------------------------------- TuiMenuEx

TuiMenuEx::TuiMenuEx() : FItems(std::make_unique<TuiMenuItemsEx>(*this)) { SetSelectedMenuID(0); }

TuiMenuEx::~TuiMenuEx() {
  *FAlive = false;
  // The levels are destroyed here, while the menu's other members still exist; each level's
  // destructor detaches and frees its popup.
  FItems.reset();
}

void TuiMenuEx::ShowMainMenu(std::int64_t selectedMenuID, QWidget* target, TvgPlacement placement) {
  SetSelectedMenuID(selectedMenuID);
  ShowMainMenu(target, placement);
}

void TuiMenuEx::ShowMainMenu(std::int64_t selectedMenuID, QWidget* target, TvgPlacement placement,
                             const TvgBounds& rect) {
  SetSelectedMenuID(selectedMenuID);
  // The popup belongs to the target's window; with no target it gets no parent.
  FPopupParent = target ? target->window() : nullptr;
  FItems->PopupLevelAtRect(target, placement, rect);
}

void TuiMenuEx::ShowMainMenu(QWidget* target, TvgPlacement placement) {
  FPopupParent = target ? target->window() : nullptr;
  FItems->PopupLevel(target, placement);
}

void TuiMenuEx::ExecuteItem(TuiMenuItemEx& item) {
  void* buffer = nullptr;
  std::uint32_t size = 0;
  // With no function manager, or with a negative function index, the handlers get a null buffer
  // and size 0.
  if (FFunctionManager && FFunctionItemIndex >= 0) {
    TuiFunctionItem& function = FFunctionManager->Items().GetItem(FFunctionItemIndex);
    buffer = function.BufferPointer();
    size = function.GetBufferSize();
  }
  const std::int32_t signedSize = CheckedNarrow<std::int32_t>(size, "menu buffer size");
  // The item's own handler takes precedence; OnItemsClick runs only for items without one.
  if (item.OnClick) {
    const TuiMenuItemExEvent handler = item.OnClick;
    handler(item, buffer, signedSize);
  } else if (OnItemsClick) {
    const TuiMenuItemsExEvent handler = OnItemsClick;
    handler(item, item.Name, item.ItemID(), buffer, signedSize);
  }
}

}  // namespace quorv
