#pragma once
// The widgets of one open menu level: TuiMenuPopup, the borderless popup window; inside it
// TuiMenuBox, which stacks the rows, paints the background and tracks the row under the
// pointer, the pressed row and the selected row; and one TuiMenuBoxItem per item, which
// paints its highlight, check column, caption and sub-level mark.
//
// The skin's style sheet may set the plain look's colours on the box:
//   quorv--TuiMenuBox { qproperty-backgroundColor: ...; qproperty-borderColor: ...;
//                       qproperty-plainOverColor: ...; qproperty-plainDownColor: ...; }
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "config/menus/menu_params.h"

namespace quorv {

class TuiMenuItemsEx;
class TuiMenuBox;

class TuiMenuBoxItem : public QWidget {
  Q_OBJECT
 public:
  explicit TuiMenuBoxItem(QWidget* content);

  bool IsChecked() const { return FIsChecked; }
  void SetIsChecked(bool checked);
  bool IsSelected() const { return FIsSelected; }
  // A row that becomes selected makes the box's ItemIndex its own; one that loses the
  // selection while at the box's ItemIndex sets that to -1.
  void SetIsSelected(bool selected);
  bool IsExtender() const { return FIsExtender; }
  void SetIsExtender(bool extender);
  // The row of the function the menu was opened for (its id is the shared selected id).
  bool IsCurrent() const { return FIsCurrent; }
  void SetIsCurrent(bool current) { FIsCurrent = current; }
  std::uint32_t ItemID() const { return FItemID; }
  void SetItemID(std::uint32_t id) { FItemID = id; }
  QString Text() const { return FText; }
  void SetText(const QString& text);
  const QFont& Font() const { return FFont; }
  void SetFont(const QFont& font) { FFont = font; update(); }
  void SetFontFill(const TvgBrush& fill) { FFontFill = fill; update(); }

  // Width of `text` on one line in the row's font.
  double TextWidth(const QString& text) const;
  // Where the row draws its text: its rectangle less the check column, the sub-level mark,
  // the icon column and the padding.
  QRectF TextBox() const;
  // Takes font, padding, marks and check column from the menu's look.
  void ApplyRowStyle();
  TuiMenuBox* MenuBox() const;
  int Index() const;
  // Whether the check mark shows: checked, or selected when the menu says so.
  bool CheckMarkDue() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool FIsChecked = false, FIsSelected = false, FIsExtender = false, FIsCurrent = false;
  std::uint32_t FItemID = 0;
  QString FText;
  QFont FFont;
  TvgBrush FFontFill{QColor(Qt::black)};
  TvgBounds FPadding{3, 1, 3, 1};
  TvgBrush FCheckFill, FExtenderFill;
  QImage FCheckImage, FIcon;
  bool FShowCheck = true, FShowIcon = false, FTextShadow = false;
};

class TuiMenuBox : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QColor backgroundColor MEMBER FBackgroundColor)
  Q_PROPERTY(QColor borderColor MEMBER FBorderColor)
  Q_PROPERTY(QColor plainNormalColor MEMBER FPlainNormalColor)
  Q_PROPERTY(QColor plainOverColor MEMBER FPlainOverColor)
  Q_PROPERTY(QColor plainDownColor MEMBER FPlainDownColor)
  Q_PROPERTY(QColor plainMarkColor MEMBER FPlainMarkColor)

 public:
  TuiMenuBox(TuiMenuItemsEx* level, QWidget* parent);

  TuiMenuItemsEx* Level() const { return FLevel; }
  void DetachLevel() { FLevel = nullptr; }

  const std::vector<TuiMenuBoxItem*>& Rows() const { return FRows; }
  int Count() const { return static_cast<int>(FRows.size()); }
  TuiMenuBoxItem* AddRow();
  void RemoveLastRow();
  TuiMenuBoxItem* ItemByIndex(int index) const;
  // The first row that holds `point` (box coordinates) inside the visible area.
  TuiMenuBoxItem* ItemByPoint(QPointF point) const;
  int IndexOf(const TuiMenuBoxItem* row) const;

  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int index);
  TuiMenuBoxItem* MoveOverItem() const { return FMoveOverItem; }
  TuiMenuBoxItem* MouseDownItem() const { return FMouseDownItem; }

  const TvgBounds& Margins() const { return FMargins; }
  QRect ContentRect() const;
  int ScrollY() const { return FScrollY; }
  // Lays the rows out one under the other inside the margins, scrolled.
  void Realign();
  // Takes fills, margins and pictures from the menu's look (plain, the root menu's
  // parameters or the level's own).
  void ApplyLevelStyle();
  // Repaints the rows' highlights after a change of pointer, press, selection or scroll.
  void UpdateRowShows();
  // The fill behind `row` now: over, down (pressed or selected) or normal.
  const TvgBrush& RowFill(const TuiMenuBoxItem* row) const;
  QColor PlainMarkColor() const { return FPlainMarkColor; }

  // Input, in box coordinates; the popup routes the pointer to the level under it.
  void BoxMousePress(QPointF pos, Qt::MouseButton button);
  void BoxMouseMove(QPointF pos);
  void BoxMouseRelease(QPointF pos, Qt::MouseButton button);
  void BoxMouseLeave();
  void BoxWheel(int angleDelta);
  // True when the key was used (a typed character, the arrows, Home, End).
  bool BoxKeyPress(int key, const QString& text);
  // Forgets the pointer and the pressed row (the popup closed).
  void ResetPointerState();
  // The control the level was opened from (a button, or the row of the level above). A
  // popup window is no child of the application for a screen reader: the open level is
  // told as a child of its opener instead (the property kOpenMenuProperty on the opener).
  void SetOpener(QWidget* opener);
  QWidget* Opener() const { return FOpener; }
  void ForgetOpener();
  // What a click on `row` does, for a screen reader's press: a row with a next level opens
  // it, as the pointer moving onto it does; any other row is chosen and the menu closes.
  void ChooseRow(TuiMenuBoxItem* row);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ScrollIntoView(const TuiMenuBoxItem* row);
  void SetScrollY(int y);
  // Closes whatever hangs below this level and opens `row`'s next level when it has one.
  void ShowNextLevelOf(TuiMenuBoxItem* row);
  int ContentHeight() const;

  TuiMenuItemsEx* FLevel;
  QPointer<QWidget> FOpener;
  QWidget* FContent;
  std::vector<TuiMenuBoxItem*> FRows;
  int FItemIndex = -1;
  TuiMenuBoxItem* FMoveOverItem = nullptr;
  TuiMenuBoxItem* FMouseDownItem = nullptr;
  int FScrollY = 0;
  TvgBounds FMargins;
  TvgBrush FNormalFill, FOverFill, FDownFill, FBackgroundFill;
  QImage FBackgroundImage, FAlternatingBackground;
  QColor FBackgroundColor{0xdc, 0xdc, 0xe0};
  QColor FBorderColor{0x3a, 0x3a, 0x40};
  QColor FPlainNormalColor{Qt::transparent};
  QColor FPlainOverColor{0xd8, 0x1e, 0x2c, 0x60};
  QColor FPlainDownColor{0xd8, 0x1e, 0x2c, 0xb0};
  QColor FPlainMarkColor{0x20, 0x20, 0x24};
};

class TuiMenuPopup : public QWidget {
  Q_OBJECT
 public:
  TuiMenuPopup(TuiMenuItemsEx* level, QWidget* parent);

  TuiMenuItemsEx* Level() const { return FLevel; }
  void DetachLevel() { FLevel = nullptr; }
  TuiMenuBox* Box() const { return FBox; }
  void SetBox(TuiMenuBox* box);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The box of the open level of this menu under `global`, deepest level first.
  TuiMenuBox* BoxAt(QPoint global) const;
  // Closes every level of this popup's menu.
  void CloseMenu();
  void TrackPointer(TuiMenuBox* box);

  TuiMenuItemsEx* FLevel;
  TuiMenuBox* FBox = nullptr;
};

}  // namespace quorv
