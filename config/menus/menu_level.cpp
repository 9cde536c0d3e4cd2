// How one level of a menu becomes a popup: its rows are built or refreshed from the items
// (with the preselection of the shared selected id), the popup is sized to its rows and
// widest caption, and it opens beside its target, flipped to the left at the screen's
// right edge and always kept on the screen.
#include <QGuiApplication>
#include <QScreen>
#include <QCursor>
#include <algorithm>

#include "config/menus/menu_box.h"
#include "config/menus/ui_menu_ex.h"
#include "ui/skin_style.h"
#include "ui/language/translate.h"

namespace quorv {
namespace {

QRect ScreenRect() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// Where the popup's top-left corner goes, in screen pixels, before the edge rules.
QPoint PlacedAt(const QWidget* target, TvgPlacement placement, const TvgBounds* rect, QSize popup) {
  const QPoint offset = rect ? QPoint(static_cast<int>(rect->Left), static_cast<int>(rect->Top)) : QPoint();
  if (placement == TvgPlacement::vgPlacementAbsolute) return rect ? offset : QCursor::pos();
  if (placement == TvgPlacement::vgPlacementMouse || !target) return QCursor::pos() + offset;
  const QRect area(target->mapToGlobal(QPoint(0, 0)) + offset, target->size());
  switch (placement) {
    case TvgPlacement::vgPlacementBottom: return {area.left(), area.top() + area.height()};
    case TvgPlacement::vgPlacementTop: return {area.left(), area.top() - popup.height()};
    case TvgPlacement::vgPlacementLeft: return {area.left() - popup.width(), area.top()};
    case TvgPlacement::vgPlacementRight: return {area.left() + area.width(), area.top()};
    case TvgPlacement::vgPlacementCenter:
      return area.center() - QPoint(popup.width() / 2, popup.height() / 2);
    default: return area.topLeft();
  }
}

}  // namespace

TuiMenuPopup* TuiMenuItemsEx::Popup() const { return FuiPopup.data(); }
TuiMenuBox* TuiMenuItemsEx::MenuBox() const { return FuiMenuBox.data(); }

const std::vector<TuiMenuBoxItem*>& TuiMenuItemsEx::Rows() const {
  static const std::vector<TuiMenuBoxItem*> none;
  return FuiMenuBox ? FuiMenuBox->Rows() : none;
}

QPoint TuiMenuItemsEx::TargetScreenPos(const QWidget* target) {
  if (!target) return QCursor::pos();
  const QPoint inWindow = target->mapTo(target->window(), QPoint(0, 0));
  return target->window()->mapToGlobal(inWindow);
}

void TuiMenuItemsEx::MakeRow(const TuiMenuItemEx& item, int defaultHeight, Qt::CursorShape cursor) {
  TuiMenuBoxItem* row = FuiMenuBox->AddRow();
  row->resize(row->width(), item.ItemHeight != 0 ? static_cast<int>(item.ItemHeight) : defaultHeight);
  row->setCursor(cursor);
  row->setVisible(true);
}

void TuiMenuItemsEx::BuildMenuBox(QWidget* target) {
  (void)target;
  const TuiMenuEx& root = *FRootMenu;
  const bool custom = root.UseCustomMenuParams();
  int defaultHeight = 40;
  Qt::CursorShape cursor = Qt::ArrowCursor;
  if (custom && FUseParentParameter) {
    defaultHeight = std::max(root.Parameters().ItemHeight, 20);
    cursor = root.Parameters().ItemCursor;
  } else if (custom) {
    defaultHeight = FParams.ItemHeight;
    cursor = FParams.ItemCursor;
  }

  if (!FuiPopup) {
    // The popup belongs to the window the menu is shown from, so it takes that window's
    // skin; the level frees it when it goes first.
    auto* popup = new TuiMenuPopup(this, root.PopupParent());
    ApplySkinStyle(popup);
    auto* box = new TuiMenuBox(this, popup);
    popup->SetBox(box);
    FuiPopup = popup;
    FuiMenuBox = box;
  }
  TuiMenuBox& box = *FuiMenuBox;
  box.ensurePolished();  // the skin's colours reach the box's properties here
  box.ApplyLevelStyle();

  while (box.Count() < Count()) MakeRow(GetItem(box.Count()), defaultHeight, cursor);
  while (box.Count() > Count()) box.RemoveLastRow();

  int total = 0;
  int preselected = -1;
  const std::int64_t selectedId = SelectedMenuID();
  for (int i = 0; i < Count(); ++i) {
    const TuiMenuItemEx& item = GetItem(i);
    TuiMenuBoxItem& row = *box.Rows()[static_cast<std::size_t>(i)];
    row.SetText(Translate(item.Caption));
    row.SetItemID(item.ItemID());
    row.SetIsExtender(item.SubItems().Count() > 0);
    row.setVisible(true);
    row.SetIsChecked(item.Checked);
    row.SetIsSelected(item.IsSelected);
    row.SetIsCurrent(selectedId != 0 && static_cast<std::int64_t>(item.ItemID()) == selectedId);
    row.ApplyRowStyle();
    if (static_cast<std::int64_t>(item.ItemID()) == selectedId) preselected = i;
    total += row.height();
  }
  box.Realign();
  // Sized first: selecting scrolls the row into the area that will show it, which is only
  // known once the popup has its height.
  SizePopup(total);
  box.SetItemIndex(preselected >= 0 ? preselected : FItemIndex);
}

void TuiMenuItemsEx::SizePopup(int total) {
  const TuiMenuEx& root = *FRootMenu;
  const bool custom = root.UseCustomMenuParams();
  TuiMenuPopup& popup = *FuiPopup;
  const QRect screen = ScreenRect();
  // A level's own parameters count only in a menu with custom parameters.
  const bool own = custom && !FUseParentParameter;

  int height = popup.height();
  if (!own) {
    int h = total;
    if (custom) h += static_cast<int>(root.Parameters().BGMargins.Top + root.Parameters().BGMargins.Bottom);
    height = custom && root.Parameters().CustomHeight != 0 ? root.Parameters().CustomHeight
                                                           : std::min(h, screen.height());
  } else {
    const int h = total + 5 + static_cast<int>(FParams.BGMargins.Top + FParams.BGMargins.Bottom);
    if (h > height) height = h;
    if (FParams.CustomHeight != 0) height = FParams.CustomHeight;
    height = std::min(height, screen.height());
  }

  // The widest caption by characters; the first of equal lengths, and never one of a
  // single character, counts.
  TuiMenuBoxItem* widest = nullptr;
  qsizetype longest = 1;
  for (TuiMenuBoxItem* row : FuiMenuBox->Rows()) {
    if (row->Text().size() > longest) {
      longest = row->Text().size();
      widest = row;
    }
  }
  int width = popup.width();
  if (widest && !popup.isVisible()) {
    const TMenuParams& look = own ? FParams : root.Parameters();
    if (!custom) {
      widest->SetFont(FItemDefaultFont);
      widest->SetFontFill(FItemDefaultFontFill);
    } else {
      widest->SetFont(look.ItemFont);
      widest->SetFontFill(look.ItemFontFill);
    }
    const double margins = custom ? look.BGMargins.Left + look.BGMargins.Right : 0;
    double w = widest->TextWidth(widest->Text()) + 100 + margins;
    if (own && !FParams.ItemAutoSize) w = FParams.ItemWidth + margins;
    const int customWidth = custom ? look.CustomWidth : 0;
    width = customWidth != 0 ? customWidth : static_cast<int>(w);
  }
  popup.resize(width, std::max(height, 0));
  // A hidden popup is told of its new size only as it is shown; the box takes it now.
  FuiMenuBox->setGeometry(popup.rect());
  FuiMenuBox->Realign();
}

void TuiMenuItemsEx::PopupLevel(QWidget* target, TvgPlacement placement) { OpenPopup(target, placement, nullptr); }

void TuiMenuItemsEx::PopupLevelAtRect(QWidget* target, TvgPlacement placement, const TvgBounds& rect) {
  OpenPopup(target, placement, &rect);
}

void TuiMenuItemsEx::OpenPopup(QWidget* target, TvgPlacement placement, const TvgBounds* rect) {
  const bool wasOpen = GetIsMenuOpened();
  BuildMenuBox(target);
  TuiMenuPopup& popup = *FuiPopup;
  // Showing an open level again closes it, as clicking a menu's button twice does.
  if (wasOpen) {
    popup.close();
    return;
  }
  const QSize size = popup.size();
  QPoint at = PlacedAt(target, placement, rect, size);
  const QRect screen = ScreenRect();
  // At the screen's right edge a level opens left of the window that holds its target
  // (a next level left of the level above); a rectangle placement moves left by the
  // target's width and 20 down instead.
  if (target) {
    const QPoint targetAt = TargetScreenPos(target);
    if (targetAt.x() + target->width() + size.width() >= screen.width()) {
      if (rect)
        at = QPoint(at.x() - target->width(), at.y() + 20);
      else
        at.setX(target->window()->frameGeometry().x() - size.width());
    }
  }
  // Whatever the placement, every row stays reachable: the popup is kept on the screen.
  at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - size.width())));
  at.setY(std::clamp(at.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height())));
  popup.move(at);
  FuiMenuBox->SetOpener(target);
  popup.show();
}

}  // namespace quorv
