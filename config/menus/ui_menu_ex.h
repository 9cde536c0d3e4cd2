#pragma once
// TuiMenuEx: the program's skinned popup menu. A menu is a tree of levels
// (TuiMenuItemsEx), each a list of items (TuiMenuItemEx) that may hold a next level in
// SubItems. Every item gets an ItemID from its place in the tree: top item k has the id
// k, its sub-item j the id k * 100 + j, a third-level item m k * 10000 + j * 100 + m; the
// windows decide what a choice does by that id alone (a macro of the MACRO folder is
// 1102 + its index, and so on).
//
// Choosing an item (press and release of the left button on the same row) closes the
// whole menu and raises the item's own OnClick, or, when it has none, the menu's
// OnItemsClick with the item's Name and ItemID.
//
// One selected menu id is shared by every menu of the program: ShowMainMenu with an id
// stores it, creating a menu resets it to 0, and each level, when it is built, preselects
// (down fill) the row whose ItemID equals it.
//
// Main thread only.
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "config/menus/menu_params.h"

namespace quorv {

class TuiFunctionManager;
class TuiMenuEx;
class TuiMenuItemEx;
class TuiMenuItemsEx;
class TuiMenuBox;
class TuiMenuBoxItem;
class TuiMenuPopup;

// Icons of the rows of a level, by ImageIndex.
using TvgImageList = std::vector<QImage>;

using TuiMenuItemsExEvent = std::function<void(TuiMenuItemEx& Sender, const QString& AMenuItemName,
                                               std::uint32_t AMenuItemID, void* ABufferPointer, std::int32_t ASize)>;
using TuiMenuItemExEvent = std::function<void(TuiMenuItemEx& Sender, void* ABufferPointer, std::int32_t ASize)>;
// Raised once per level whose popup closed, deepest level first; Sender is that level.
using TuiMenuCloseEvent = std::function<void(TuiMenuItemsEx& Sender)>;

// The selected menu id shared by every menu.
std::int64_t SelectedMenuID();
void SetSelectedMenuID(std::int64_t id);

// One level of a menu.
class TuiMenuItemsEx {
 public:
  // The top level of `menu`, or the SubItems of `ownerItem`.
  explicit TuiMenuItemsEx(TuiMenuEx& menu);
  explicit TuiMenuItemsEx(TuiMenuItemEx& ownerItem);
  ~TuiMenuItemsEx();
  TuiMenuItemsEx(const TuiMenuItemsEx&) = delete;
  TuiMenuItemsEx& operator=(const TuiMenuItemsEx&) = delete;

  // Adds an item at the end. It is named "Item<n>" with the smallest n that no item of
  // this level carries (ignoring case) and gets the id n, or owner id * 100 + n below an
  // item. An id past 4294967295 raises ERangeError and the item is not added.
  TuiMenuItemEx& Add();
  TuiMenuItemEx& Add(const QString& caption);
  void Clear();
  int Count() const { return static_cast<int>(FItems.size()); }
  TuiMenuItemEx& GetItem(int index);  // ERangeError outside 0..Count-1
  const TuiMenuItemEx& GetItem(int index) const;
  // Replaces the items with copies of `source`'s (names, captions, states, sub-levels);
  // the copies get their ids from their new places.
  void Assign(const TuiMenuItemsEx& source);

  const TvgImageList* Images() const { return FImages; }
  void SetImages(const TvgImageList* images) { FImages = images; }
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int index) { FItemIndex = index; }
  TMenuParams& Parameters() { return FParams; }
  const TMenuParams& Parameters() const { return FParams; }
  bool UseParentParameter() const { return FUseParentParameter; }
  void SetUseParentParameter(bool use) { FUseParentParameter = use; }

  // Checked of the item at `index`; an index outside the level does nothing. An open
  // level shows the change when it is next built.
  void SetItemCheckedState(int index, bool state);
  // Widens the popup to `width` when that is wider than any width given before.
  void ItemSetMaxSize(double width);
  bool GetIsMenuOpened() const;
  void UpdateMenuState() {}

  TuiMenuEx& GetRootMenu() const { return *FRootMenu; }
  // The item whose SubItems this level is; nullptr for the top level.
  TuiMenuItemEx* OwnerItem() const { return FOwnerItem; }

  // Building, opening and closing (menu_level.cpp).
  void BuildMenuBox(QWidget* target);
  void PopupLevel(QWidget* target, TvgPlacement placement);
  void PopupLevelAtRect(QWidget* target, TvgPlacement placement, const TvgBounds& rect);
  static QPoint TargetScreenPos(const QWidget* target);
  void CloseLevelTree();
  void CloseWholeMenu();
  void ResetItemIndexes(const TuiMenuItemsEx* spare);
  void ResetOtherLevels();
  // Raises the choice of the item at `index` (see TuiMenuEx::ExecuteItem).
  void ExecuteItem(int index);
  void DoLevelClosed();

  // The level's popup window and box once it was first shown; nullptr before.
  TuiMenuPopup* Popup() const;
  TuiMenuBox* MenuBox() const;
  // Its rows, one per item in item order once built.
  const std::vector<TuiMenuBoxItem*>& Rows() const;
  // The default look of rows of the plain menu.
  const QFont& ItemDefaultFont() const { return FItemDefaultFont; }
  const TvgBrush& ItemDefaultFontFill() const { return FItemDefaultFontFill; }
  bool IsCustomLook() const;

 private:
  friend class TuiMenuBox;
  void NameAndNumber(TuiMenuItemEx& item);
  // Which numbers below `below` the items named "Item<n>" (any case) hold.
  std::vector<bool> NumbersOfItemNames(std::size_t below) const;
  void MakeRow(const TuiMenuItemEx& item, int defaultHeight, Qt::CursorShape cursor);
  void SizePopup(int totalHeight);
  void OpenPopup(QWidget* target, TvgPlacement placement, const TvgBounds* rect);

  TuiMenuItemEx* FOwnerItem = nullptr;
  TuiMenuEx* FRootMenu = nullptr;
  std::vector<std::unique_ptr<TuiMenuItemEx>> FItems;
  const TvgImageList* FImages = nullptr;
  QPointer<TuiMenuPopup> FuiPopup;
  QPointer<TuiMenuBox> FuiMenuBox;
  int FItemIndex = -1;
  double FItemMaxWidth = 0;
  QFont FItemDefaultFont;
  TvgBrush FItemDefaultFontFill{QColor(Qt::black)};
  bool FUseParentParameter = true;
  TMenuParams FParams;
};

// One item. Only Caption, Name, ItemID, ItemHeight, Checked, ImageIndex, SubItems and
// OnClick change the menu; the other fields are kept for the windows that set them (an
// item with Enabled or Visible false is shown and chosen like any other).
class TuiMenuItemEx {
 public:
  explicit TuiMenuItemEx(TuiMenuItemsEx& owner);
  ~TuiMenuItemEx();
  TuiMenuItemEx(const TuiMenuItemEx&) = delete;
  TuiMenuItemEx& operator=(const TuiMenuItemEx&) = delete;

  QString Name;
  QString Caption;
  QString Hint;
  QString Data;
  std::uint16_t ShortCut = 0;
  QImage Bitmap, BitmapOver, BitmapDown;
  QString Description, ShortDescription;
  bool Enabled = true;
  bool RadioItem = false;
  bool Default = false;
  bool Visible = true;
  const TvgImageList* SubItemImages = nullptr;
  bool Checked = false;
  int ImageIndex = -1;
  // Height of the item's row when not 0; read when the row is first made.
  double ItemHeight = 0;
  // Copied into the row's selected state at every build; false unless set here.
  bool IsSelected = false;
  TuiMenuItemExEvent OnClick;

  std::uint32_t ItemID() const { return FItemID; }
  TuiMenuItemsEx& SubItems() { return *FSubItems; }
  const TuiMenuItemsEx& SubItems() const { return *FSubItems; }
  TuiMenuItemsEx& GetOwner() const { return *FOwner; }
  TuiMenuEx& GetRootMenu() const { return *FRootMenu; }
  // Name, or the kind's own name when Name is empty.
  QString GetDisplayName() const;
  // The index of the item in its level.
  int Index() const;

 private:
  friend class TuiMenuItemsEx;
  TuiMenuItemsEx* FOwner;
  TuiMenuEx* FRootMenu;
  std::uint32_t FItemID = 0;
  std::unique_ptr<TuiMenuItemsEx> FSubItems;
};

class TuiMenuEx {
 public:
  TuiMenuEx();
  ~TuiMenuEx();
  TuiMenuEx(const TuiMenuEx&) = delete;
  TuiMenuEx& operator=(const TuiMenuEx&) = delete;

  // Stores `SelectedMenuID` as the shared selected id, then opens the top level.
  void ShowMainMenu(std::int64_t SelectedMenuID, QWidget* PlacementTarget, TvgPlacement Placement);
  // The same at a placement rectangle (vgPlacementAbsolute: its left and top in screen
  // pixels; otherwise offsets from the target).
  void ShowMainMenu(std::int64_t SelectedMenuID, QWidget* PlacementTarget, TvgPlacement Placement,
                    const TvgBounds& PlacementRectangle);
  // Opens the top level; the shared selected id keeps its value. Showing a menu that is
  // open closes it instead.
  void ShowMainMenu(QWidget* PlacementTarget, TvgPlacement Placement);

  bool IsMenuOpen() const { return FItems->GetIsMenuOpened(); }
  TuiMenuItemsEx& Items() { return *FItems; }
  const TuiMenuItemsEx& Items() const { return *FItems; }
  void SetItems(const TuiMenuItemsEx& items) { FItems->Assign(items); }
  TMenuParams& Parameters() { return FParams; }
  const TMenuParams& Parameters() const { return FParams; }
  bool UseCustomMenuParams() const { return FUseCustomMenuParams; }
  void SetUseCustomMenuParams(bool use) { FUseCustomMenuParams = use; }
  // When set and FunctionItemIndex >= 0, that function item's block is handed to the
  // click handlers; otherwise they get nullptr and 0.
  TuiFunctionManager* FunctionManager() const { return FFunctionManager; }
  void SetFunctionManager(TuiFunctionManager* manager) { FFunctionManager = manager; }
  int FunctionItemIndex() const { return FFunctionItemIndex; }
  void SetFunctionItemIndex(int index) { FFunctionItemIndex = index; }

  // The window whose popups the levels are (the target's window at the last show).
  QWidget* PopupParent() const { return FPopupParent.data(); }

  // Raises the choice of `item`. A function item index past the manager's items, or a
  // block of more than 2147483647 bytes, raises ERangeError and no event.
  void ExecuteItem(TuiMenuItemEx& item);

  TuiMenuItemsExEvent OnItemsClick;
  TuiMenuCloseEvent OnMenuClose;

  // Turns false when the menu is destroyed; a handler that ran the message loop checks it
  // before touching the menu again.
  std::weak_ptr<bool> AliveToken() const { return FAlive; }

 private:
  QPointer<QWidget> FPopupParent;
  std::unique_ptr<TuiMenuItemsEx> FItems;
  TMenuParams FParams;
  TuiFunctionManager* FFunctionManager = nullptr;
  int FFunctionItemIndex = 0;
  bool FUseCustomMenuParams = false;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

}  // namespace quorv
