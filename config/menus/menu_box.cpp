#include "config/menus/menu_box.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFontMetricsF>
#include <QTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>
#include <QWheelEvent>
#include <algorithm>

#include "ui/controls/click_accessible.h"
#include "ui/controls/skin_button.h"
#include "ui/event_guard.h"
#include "ui/image_data_base.h"
#include "config/menus/ui_menu_ex.h"

namespace quorv {
namespace {

// Widths of the row template's columns.
constexpr int kCheckColumn = 28;
constexpr int kIconColumn = 25;
constexpr int kExtenderColumn = 20;

// The box the pointer was over last, so the one it left hears of it.
QPointer<TuiMenuBox>& BoxUnderPointer() {
  static QPointer<TuiMenuBox> box;
  return box;
}

// The box that took a press: it holds the pointer until the button is released, so moves
// and the release go to it wherever the pointer is (a release over another level or
// outside the menu is a release over no row of this box).
QPointer<TuiMenuBox>& CapturedBox() {
  static QPointer<TuiMenuBox> box;
  return box;
}

void CollectOpenLevels(TuiMenuItemsEx& level, std::vector<TuiMenuItemsEx*>& open) {
  if (!level.GetIsMenuOpened()) return;
  open.push_back(&level);
  for (int i = 0; i < level.Count(); ++i)
    if (level.GetItem(i).SubItems().Count() > 0) CollectOpenLevels(level.GetItem(i).SubItems(), open);
}

// A press outside the menu closed it; it now reaches the window it was made on, which
// becomes active, as a click into another window does while a menu is open. Qt on X
// swallows such a press, so it is handed on here, at once, before the release follows.
void PassPressToWindowBelow(const QMouseEvent& event) {
  if (QApplication::activePopupWidget()) return;  // another popup is still open and has it
  const QPoint global = event.globalPosition().toPoint();
  QWidget* target = QApplication::widgetAt(global);
  if (!target) return;
  QWidget* window = target->window();
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && modal != window && !modal->isAncestorOf(window)) return;
  QWindow* handle = window->windowHandle();
  if (!handle) return;
  if (!window->isActiveWindow()) {
    window->activateWindow();
    window->raise();
  }
  QMouseEvent press(QEvent::MouseButtonPress, handle->mapFromGlobal(event.globalPosition()), event.globalPosition(),
                    event.button(), event.buttons(), event.modifiers());
  QCoreApplication::sendEvent(handle, &press);
}

QPainterPath CheckMarkPath(const QRectF& r) {
  QPainterPath path;
  path.moveTo(r.left() + 0.10 * r.width(), r.top() + 0.55 * r.height());
  path.lineTo(r.left() + 0.38 * r.width(), r.top() + 0.82 * r.height());
  path.lineTo(r.left() + 0.92 * r.width(), r.top() + 0.22 * r.height());
  path.lineTo(r.left() + 0.80 * r.width(), r.top() + 0.10 * r.height());
  path.lineTo(r.left() + 0.38 * r.width(), r.top() + 0.58 * r.height());
  path.lineTo(r.left() + 0.22 * r.width(), r.top() + 0.42 * r.height());
  path.closeSubpath();
  return path;
}

QPainterPath ExtenderMarkPath(const QRectF& r) {
  QPainterPath path;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.right(), r.center().y());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  return path;
}

QObject* OpenMenuOf(const QWidget* opener) { return opener->property(kOpenMenuProperty).value<QObject*>(); }

// ---- what a screen reader is told of a level: a menu whose children are its rows, each a
// menu item named by its caption as shown (translated), checked on the function the menu
// was opened for, with a press that does what a click does. The keys stay as they are:
// they move the highlight, which is told as the focused row.

class TMenuRowAccessible : public TClickAccessible {
 public:
  explicit TMenuRowAccessible(TuiMenuBoxItem* row) : TClickAccessible(row, QAccessible::MenuItem) {}
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? Row()->Text() : QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.focusable = true;
    s.focused = Row()->IsSelected();
    s.selectable = true;
    s.selected = Row()->IsSelected();
    s.hasPopup = Row()->IsExtender();
    s.checkable = !Row()->IsExtender();
    s.checked = Row()->IsChecked() || Row()->IsCurrent();
    return s;
  }
  QAccessibleInterface* parent() const override {
    TuiMenuBox* box = Row()->MenuBox();
    return box ? QAccessible::queryAccessibleInterface(box) : QAccessibleWidget::parent();
  }
  // The next level, while it is open.
  int childCount() const override { return OpenMenuOf(Row()) ? 1 : 0; }
  QAccessibleInterface* child(int index) const override {
    QObject* menu = OpenMenuOf(Row());
    return index == 0 && menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child && child->object() && child->object() == OpenMenuOf(Row()) ? 0 : -1;
  }

 protected:
  // As a release on the row.
  void Click() override {
    if (TuiMenuBox* box = Row()->MenuBox()) box->ChooseRow(Row());
  }

 private:
  TuiMenuBoxItem* Row() const { return static_cast<TuiMenuBoxItem*>(widget()); }
};

class TMenuLevelAccessible : public QAccessibleWidget {
 public:
  explicit TMenuLevelAccessible(TuiMenuBox* box) : QAccessibleWidget(box, QAccessible::PopupMenu) {}
  QAccessibleInterface* parent() const override {
    if (QWidget* opener = Box()->Opener()) return QAccessible::queryAccessibleInterface(opener);
    return QAccessibleWidget::parent();
  }
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name) return QAccessibleWidget::text(t);
    // A next level is named as the row that opens it.
    const TuiMenuItemsEx* level = Box()->Level();
    const TuiMenuItemEx* owner = level ? level->OwnerItem() : nullptr;
    const TuiMenuBox* above = owner ? owner->GetOwner().MenuBox() : nullptr;
    if (!above) return QString();
    const TuiMenuBoxItem* row = above->ItemByIndex(owner->Index());
    return row ? row->Text() : QString();
  }
  int childCount() const override { return Box()->Count(); }
  QAccessibleInterface* child(int index) const override {
    TuiMenuBoxItem* row = Box()->ItemByIndex(index);
    return row ? QAccessible::queryAccessibleInterface(row) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child ? Box()->IndexOf(qobject_cast<const TuiMenuBoxItem*>(child->object())) : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    TuiMenuBoxItem* row = Box()->ItemByPoint(Box()->mapFromGlobal(QPoint(x, y)));
    return row ? QAccessible::queryAccessibleInterface(row) : nullptr;
  }

 private:
  TuiMenuBox* Box() const { return static_cast<TuiMenuBox*>(widget()); }
};

QAccessibleInterface* MenuAccessibleFactory(const QString& className, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  if (className == QLatin1String("quorv::TuiMenuBoxItem"))
    return new TMenuRowAccessible(static_cast<TuiMenuBoxItem*>(object));
  if (className == QLatin1String("quorv::TuiMenuBox")) return new TMenuLevelAccessible(static_cast<TuiMenuBox*>(object));
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- TuiMenuBoxItem

TuiMenuBoxItem::TuiMenuBoxItem(QWidget* content) : QWidget(content), FFont(DefaultMenuFont()) {
  // Mouse input belongs to the box, which knows every row.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // A row shows its caption translated when its level is built; the window's language
  // walk leaves it alone.
  setProperty("quorvNoTranslate", true);
  move(5000, 5000);
  resize(19, 19);
}

void TuiMenuBoxItem::SetIsChecked(bool checked) {
  if (FIsChecked == checked) return;
  FIsChecked = checked;
  update();
}

void TuiMenuBoxItem::SetIsSelected(bool selected) {
  if (FIsSelected == selected) return;
  FIsSelected = selected;
  update();
  if (selected && isVisible() && QAccessible::isActive()) {
    QAccessibleEvent focus(this, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
  }
  TuiMenuBox* box = MenuBox();
  if (!box) return;
  const int index = box->IndexOf(this);
  if (selected)
    box->SetItemIndex(index);
  else if (index >= 0 && box->ItemIndex() == index)
    box->SetItemIndex(-1);
  else
    box->UpdateRowShows();
}

void TuiMenuBoxItem::SetIsExtender(bool extender) {
  FIsExtender = extender;
  update();
}

void TuiMenuBoxItem::SetText(const QString& text) {
  FText = text;
  setAccessibleName(text);
  update();
}

double TuiMenuBoxItem::TextWidth(const QString& text) const { return QFontMetricsF(FFont).horizontalAdvance(text); }

TuiMenuBox* TuiMenuBoxItem::MenuBox() const {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* box = qobject_cast<TuiMenuBox*>(w)) return box;
  return nullptr;
}

int TuiMenuBoxItem::Index() const {
  const TuiMenuBox* box = MenuBox();
  return box ? box->IndexOf(this) : -1;
}

bool TuiMenuBoxItem::CheckMarkDue() const {
  const TuiMenuBox* box = MenuBox();
  const bool showSelected = box && box->Level() && box->Level()->GetRootMenu().Parameters().MenuShowSelectedCheckMark;
  return FIsChecked || (FIsSelected && showSelected);
}

void TuiMenuBoxItem::ApplyRowStyle() {
  TuiMenuBox* box = MenuBox();
  TuiMenuItemsEx* level = box ? box->Level() : nullptr;
  if (!level) return;
  const int index = box->IndexOf(this);
  const TvgImageList* images = level->Images();
  FShowIcon = images != nullptr;
  FIcon = QImage();
  if (images && index >= 0 && index < level->Count()) {
    const int image = level->GetItem(index).ImageIndex;
    if (image >= 0 && image < static_cast<int>(images->size())) FIcon = (*images)[static_cast<std::size_t>(image)];
  }
  FShowCheck = true;
  FCheckImage = QImage();
  if (!level->IsCustomLook()) {
    // The plain look: Tahoma 11 in black, no text shadow, the skin's own marks.
    FFont = level->ItemDefaultFont();
    FFontFill = level->ItemDefaultFontFill();
    FPadding = {3, 1, 3, 1};
    FTextShadow = false;
    FCheckFill = TvgBrush(box->PlainMarkColor());
    FExtenderFill = TvgBrush(box->PlainMarkColor());
  } else {
    // Text, marks and check column always follow the root menu, whatever the level.
    const TMenuParams& root = level->GetRootMenu().Parameters();
    FFont = root.ItemFont;
    FFontFill = root.ItemFontFill;
    FPadding = root.MenuTextPadding;
    FTextShadow = true;
    FExtenderFill = root.ItemExtenderFill;
    FCheckFill = root.ItemCheckFill;
    if (HasPicture(root.ItemCheckImage)) FCheckImage = root.ItemCheckImage;
    FShowCheck = root.ItemShowCheck;
  }
  update();
}

QRectF TuiMenuBoxItem::TextBox() const {
  QRectF r = rect();
  if (FShowCheck) r.setLeft(r.left() + kCheckColumn);
  r.setRight(r.right() - kExtenderColumn);
  if (FShowIcon) r.setRight(r.right() - kIconColumn);
  return r.adjusted(FPadding.Left, FPadding.Top, -FPadding.Right, -FPadding.Bottom);
}

void TuiMenuBoxItem::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QRectF r = rect();
  if (const TuiMenuBox* box = MenuBox()) box->RowFill(this).Fill(painter, r);

  if (FShowCheck) {
    const QRectF column(r.left(), r.top(), kCheckColumn, r.height());
    if (CheckMarkDue()) {
      if (HasPicture(FCheckImage)) {
        const QRectF image(column.center().x() - 15, column.center().y() - 15, 30, 30);
        painter.drawImage(image, FCheckImage);
      } else {
        const QRectF mark(column.center().x() - 9, column.center().y() - 9, 18, 18);
        painter.fillPath(CheckMarkPath(mark), FCheckFill.MainColor());
      }
    }
    r.setLeft(column.right());
  }
  // The sub-level box is always there; the mark only on rows that open a next level.
  const QRectF extender(r.right() - kExtenderColumn, r.top(), kExtenderColumn, r.height());
  if (FIsExtender) {
    const QRectF mark(extender.center().x() - 3, extender.center().y() - 4, 6, 8);
    painter.fillPath(ExtenderMarkPath(mark), FExtenderFill.MainColor());
  }
  r.setRight(extender.left());
  if (FShowIcon && !FIcon.isNull()) {
    const QRectF iconBox(r.right() - kIconColumn, r.top(), kIconColumn, r.height());
    const QSizeF size = QSizeF(FIcon.size()).scaled(QSizeF(kIconColumn - 4, r.height() - 4), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(iconBox.center() - QPointF(size.width() / 2, size.height() / 2), size), FIcon);
  }
  const QRectF text = TextBox();
  painter.setFont(FFont);
  if (FTextShadow) {
    painter.setPen(QColor(0, 0, 0, 160));
    painter.drawText(text.translated(1, 1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FText);
  }
  painter.setPen(FFontFill.MainColor());
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FText);
}

// ---------------------------------------------------------------- TuiMenuBox

TuiMenuBox::TuiMenuBox(TuiMenuItemsEx* level, QWidget* parent)
    : QWidget(parent), FLevel(level), FContent(new QWidget(this)) {
  static const bool accessibleInstalled = [] {
    QAccessible::installFactory(MenuAccessibleFactory);
    return true;
  }();
  (void)accessibleInstalled;
  setObjectName(QStringLiteral("menubox"));
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  FContent->setAttribute(Qt::WA_TransparentForMouseEvents);
  resize(100, 100);
}

TuiMenuBoxItem* TuiMenuBox::AddRow() {
  auto* row = new TuiMenuBoxItem(FContent);
  FRows.push_back(row);
  Realign();
  return row;
}

void TuiMenuBox::RemoveLastRow() {
  if (FRows.empty()) return;
  TuiMenuBoxItem* row = FRows.back();
  const int index = Count() - 1;
  if (row == FMoveOverItem) FMoveOverItem = nullptr;
  if (row == FMouseDownItem) FMouseDownItem = nullptr;
  // A removed row loses its selection.
  if (FItemIndex == index) {
    FItemIndex = -1;
    if (FLevel) FLevel->SetItemIndex(-1);
  }
  FRows.pop_back();
  delete row;
  Realign();
}

TuiMenuBoxItem* TuiMenuBox::ItemByIndex(int index) const {
  return index >= 0 && index < Count() ? FRows[static_cast<std::size_t>(index)] : nullptr;
}

TuiMenuBoxItem* TuiMenuBox::ItemByPoint(QPointF point) const {
  if (!ContentRect().contains(point.toPoint())) return nullptr;
  for (TuiMenuBoxItem* row : FRows) {
    const QRect area(row->mapTo(this, QPoint(0, 0)), row->size());
    if (area.contains(point.toPoint())) return row;
  }
  return nullptr;
}

int TuiMenuBox::IndexOf(const TuiMenuBoxItem* row) const {
  const auto it = std::find(FRows.begin(), FRows.end(), row);
  return it == FRows.end() ? -1 : static_cast<int>(it - FRows.begin());
}

void TuiMenuBox::SetItemIndex(int index) {
  if (index == FItemIndex) return;
  TuiMenuBoxItem* old = ItemByIndex(FItemIndex);
  FItemIndex = index;
  if (old) old->SetIsSelected(false);
  TuiMenuBoxItem* row = ItemByIndex(index);
  if (row) {
    ScrollIntoView(row);
    row->SetIsSelected(true);
  } else {
    FItemIndex = -1;  // an index outside the rows selects nothing
  }
  // A row that opens a next level never stays selected.
  if (row && row->IsExtender()) row->SetIsSelected(false);
  if (FLevel) FLevel->SetItemIndex(FItemIndex);
  UpdateRowShows();
}

QRect TuiMenuBox::ContentRect() const {
  return rect().adjusted(static_cast<int>(FMargins.Left), static_cast<int>(FMargins.Top),
                         -static_cast<int>(FMargins.Right), -static_cast<int>(FMargins.Bottom));
}

int TuiMenuBox::ContentHeight() const {
  int total = 0;
  for (const TuiMenuBoxItem* row : FRows) total += row->height();
  return total;
}

void TuiMenuBox::Realign() {
  const QRect content = ContentRect();
  FContent->setGeometry(content);
  SetScrollY(FScrollY);  // keeps the scroll inside the new content
  int y = -FScrollY;
  for (TuiMenuBoxItem* row : FRows) {
    row->setGeometry(0, y, content.width(), row->height());
    y += row->height();
  }
  UpdateRowShows();
}

void TuiMenuBox::SetScrollY(int y) {
  const int most = std::max(0, ContentHeight() - ContentRect().height());
  FScrollY = std::clamp(y, 0, most);
}

void TuiMenuBox::ScrollIntoView(const TuiMenuBoxItem* row) {
  int top = 0;
  for (const TuiMenuBoxItem* r : FRows) {
    if (r == row) break;
    top += r->height();
  }
  const int visible = ContentRect().height();
  int scroll = FScrollY;
  if (top < scroll) scroll = top;
  if (top + row->height() > scroll + visible) scroll = top + row->height() - visible;
  if (scroll != FScrollY) {
    FScrollY = scroll;
    Realign();
  }
}

void TuiMenuBox::ApplyLevelStyle() {
  if (!FLevel) return;
  const TuiMenuEx& root = FLevel->GetRootMenu();
  FBackgroundImage = QImage();
  FAlternatingBackground = QImage();
  if (!root.UseCustomMenuParams()) {
    // The skin's own highlights and background; no fill of the menu applies.
    FNormalFill = TvgBrush(FPlainNormalColor);
    FOverFill = TvgBrush(FPlainOverColor);
    FDownFill = TvgBrush(FPlainDownColor);
    FBackgroundFill = TvgBrush(FBackgroundColor);
    FMargins = {};
  } else {
    const bool fromRoot = FLevel->UseParentParameter();
    const TMenuParams& params = fromRoot ? root.Parameters() : FLevel->Parameters();
    // Under the root's parameters a fill of style none leaves the skin's part as it is
    // (the highlight parts have no fill of their own); a level's own fills always apply.
    auto pick = [fromRoot](const TvgBrush& fill, const TvgBrush& skin) {
      return fromRoot && fill.IsNone() ? skin : fill;
    };
    FNormalFill = pick(params.ItemNormalFill, TvgBrush());
    FOverFill = pick(params.ItemOverFill, TvgBrush());
    FDownFill = pick(params.ItemDownFill, TvgBrush());
    FBackgroundFill = pick(params.BGFill, TvgBrush(FBackgroundColor));
    if (HasPicture(params.BGImage)) FBackgroundImage = params.BGImage;
    if (!params.BGResource.isEmpty()) FAlternatingBackground = ImageDataBase().IMAGE(params.BGResource, QString());
    FMargins = params.BGMargins;
  }
  Realign();
  update();
}

const TvgBrush& TuiMenuBox::RowFill(const TuiMenuBoxItem* row) const {
  // The pointer outranks the selection, the pressed row outranks both.
  if (row == FMoveOverItem && row != FMouseDownItem) return FOverFill;
  if (row == FMouseDownItem || row->IsSelected()) return FDownFill;
  return FNormalFill;
}

void TuiMenuBox::UpdateRowShows() {
  const QRect visible(QPoint(0, 0), FContent->size());
  for (TuiMenuBoxItem* row : FRows)
    if (row->geometry().intersects(visible)) row->update();
}

void TuiMenuBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  FBackgroundFill.Fill(painter, area, 2);
  if (!FBackgroundImage.isNull()) painter.drawImage(rect(), FBackgroundImage);
  if (!FAlternatingBackground.isNull()) painter.drawImage(rect(), FAlternatingBackground);
  painter.setPen(QPen(FBorderColor, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(area, 2, 2);
}

void TuiMenuBox::resizeEvent(QResizeEvent*) { Realign(); }

void TuiMenuBox::SetOpener(QWidget* opener) {
  if (FOpener == opener) return;
  ForgetOpener();
  FOpener = opener;
  if (opener) opener->setProperty(kOpenMenuProperty, QVariant::fromValue<QObject*>(this));
}

void TuiMenuBox::ForgetOpener() {
  if (FOpener && OpenMenuOf(FOpener) == this) FOpener->setProperty(kOpenMenuProperty, QVariant());
  FOpener = nullptr;
}

void TuiMenuBox::ResetPointerState() {
  FMoveOverItem = nullptr;
  FMouseDownItem = nullptr;
  if (BoxUnderPointer() == this) BoxUnderPointer() = nullptr;
  if (CapturedBox() == this) CapturedBox() = nullptr;  // a closed level holds no pointer
  UpdateRowShows();
}

void TuiMenuBox::BoxMousePress(QPointF pos, Qt::MouseButton button) {
  if (button != Qt::LeftButton) return;
  TuiMenuBoxItem* row = ItemByPoint(pos);
  if (!row) return;
  FMouseDownItem = row;
  UpdateRowShows();
  if (IndexOf(row) != FItemIndex) SetItemIndex(IndexOf(row));
}

void TuiMenuBox::BoxMouseMove(QPointF pos) {
  TuiMenuBoxItem* row = ItemByPoint(pos);
  if (!row || row == FMoveOverItem) return;
  FMoveOverItem = row;
  UpdateRowShows();
  ShowNextLevelOf(row);
}

void TuiMenuBox::ShowNextLevelOf(TuiMenuBoxItem* row) {
  if (!FLevel) return;
  // Only one path of levels stays open: whatever hangs below this level closes.
  for (int i = 0; i < FLevel->Count(); ++i)
    if (FLevel->GetItem(i).SubItems().Count() > 0) FLevel->GetItem(i).SubItems().CloseLevelTree();
  const int index = IndexOf(row);
  if (row->IsExtender() && index >= 0 && index < FLevel->Count())
    FLevel->GetItem(index).SubItems().PopupLevel(row, TvgPlacement::vgPlacementRight);
  else if (window()->isVisible())
    window()->activateWindow();
}

void TuiMenuBox::ChooseRow(TuiMenuBoxItem* row) {
  const int index = IndexOf(row);
  if (index < 0 || !FLevel || index >= FLevel->Count() || !window()->isVisible()) return;
  if (row->IsExtender()) {
    ShowNextLevelOf(row);
    return;
  }
  // As a release on the row: the menu closes, then the choice is raised; closing may
  // rebuild or destroy the menu, so it is looked at again.
  QPointer<TuiMenuBox> self(this);
  const std::weak_ptr<bool> alive = FLevel->GetRootMenu().AliveToken();
  auto gone = [&] { return !self || alive.expired() || !FLevel; };
  SetItemIndex(index);
  FLevel->CloseWholeMenu();
  if (gone()) return;
  FLevel->ResetOtherLevels();
  if (gone() || index >= FLevel->Count()) return;
  FLevel->ExecuteItem(index);
}

void TuiMenuBox::BoxMouseLeave() {
  FMoveOverItem = nullptr;
  UpdateRowShows();
}

void TuiMenuBox::BoxMouseRelease(QPointF pos, Qt::MouseButton) {
  TuiMenuBoxItem* pressed = FMouseDownItem;
  if (pressed) {
    FMouseDownItem = nullptr;
    FMoveOverItem = nullptr;
    UpdateRowShows();
  }
  TuiMenuBoxItem* row = ItemByPoint(pos);
  if (!row || row->IsExtender() || !FLevel) return;
  // Queued painting, timers and input are handled before the menu goes away. They may
  // close, rebuild or destroy the menu, so everything is looked at again afterwards.
  QPointer<TuiMenuBox> self(this);
  const std::weak_ptr<bool> alive = FLevel->GetRootMenu().AliveToken();
  auto gone = [&] { return !self || alive.expired() || !FLevel; };
  QCoreApplication::processEvents();
  if (gone()) return;
  QCoreApplication::processEvents();
  if (gone()) return;
  FLevel->CloseWholeMenu();
  if (gone()) return;
  FLevel->ResetOtherLevels();
  if (row != pressed || IndexOf(row) < 0) return;
  // The level may have lost items meanwhile; then there is nothing to choose.
  if (FItemIndex >= 0 && FItemIndex < FLevel->Count()) FLevel->ExecuteItem(FItemIndex);
}

void TuiMenuBox::BoxWheel(int angleDelta) {
  const int step = FRows.empty() ? 20 : FRows.front()->height();
  const int old = FScrollY;
  SetScrollY(FScrollY - angleDelta * step / 120);
  if (FScrollY != old) Realign();
}

bool TuiMenuBox::BoxKeyPress(int key, const QString& text) {
  if (FRows.empty()) return false;
  const int last = Count() - 1;
  const QChar typed = text.size() == 1 ? text.front() : QChar();
  if (!typed.isNull() && typed.isPrint() && !typed.isSpace()) {
    for (int i = 0; i <= last; ++i) {
      const QString caption = FRows[static_cast<std::size_t>(i)]->Text();
      if (!caption.isEmpty() && caption.front().toLower() == typed.toLower()) {
        SetItemIndex(i);
        break;
      }
    }
    return true;
  }
  switch (key) {
    case Qt::Key_End: SetItemIndex(last); return true;
    case Qt::Key_Home: SetItemIndex(0); return true;
    case Qt::Key_Left:
      if (FItemIndex > 0) SetItemIndex(FItemIndex - 1);
      return true;
    case Qt::Key_Up:
      if (FItemIndex >= 1) SetItemIndex(std::max(0, FItemIndex - 1));
      return true;
    case Qt::Key_Right:
      if (FItemIndex < last) SetItemIndex(FItemIndex + 1);
      return true;
    case Qt::Key_Down:
      if (FItemIndex < last) SetItemIndex(std::min(last, FItemIndex + 1));
      return true;
    default: return false;
  }
}

// ---------------------------------------------------------------- TuiMenuPopup

TuiMenuPopup::TuiMenuPopup(TuiMenuItemsEx* level, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), FLevel(level) {
  setObjectName(QStringLiteral("menupopup"));
  setMouseTracking(true);
  // A press outside the menu is handed on by the popup itself (PassPressToWindowBelow),
  // on every platform alike; Qt's own replay, where it has one, would deliver it twice.
  setAttribute(Qt::WA_NoMouseReplay);
  setAttribute(Qt::WA_TranslucentBackground);
  resize(100, 0);
}

void TuiMenuPopup::SetBox(TuiMenuBox* box) {
  FBox = box;
  if (FBox) FBox->setGeometry(rect());
}

void TuiMenuPopup::resizeEvent(QResizeEvent*) {
  if (FBox) FBox->setGeometry(rect());
}

TuiMenuBox* TuiMenuPopup::BoxAt(QPoint global) const {
  if (!FLevel) return nullptr;
  std::vector<TuiMenuItemsEx*> open;
  CollectOpenLevels(FLevel->GetRootMenu().Items(), open);
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    TuiMenuPopup* popup = (*it)->Popup();
    if (popup && popup->frameGeometry().contains(global)) return (*it)->MenuBox();
  }
  return nullptr;
}

void TuiMenuPopup::TrackPointer(TuiMenuBox* box) {
  QPointer<TuiMenuBox>& last = BoxUnderPointer();
  if (last == box) return;
  TuiMenuBox* left = last.data();
  last = box;
  if (left) left->BoxMouseLeave();
}

void TuiMenuPopup::mousePressEvent(QMouseEvent* event) {
  const QPoint global = event->globalPosition().toPoint();
  TuiMenuBox* box = BoxAt(global);
  if (!box) {
    // A press outside every level closes the menu as another window becoming active
    // does. A menu opened before this one and still open closes too when the press is
    // outside it as well, or takes the press when it is on one of its levels; a press
    // outside them all then reaches what it was made on.
    CapturedBox() = nullptr;
    const QPointF at = event->globalPosition();
    const Qt::MouseButton button = event->button();
    RunGuarded([&] {
      CloseMenu();
      for (QWidget* last = nullptr; auto* earlier = qobject_cast<TuiMenuPopup*>(QApplication::activePopupWidget());) {
        if (earlier == last) return;  // it would not close
        last = earlier;
        if (TuiMenuBox* other = earlier->BoxAt(global)) {
          CapturedBox() = other;
          other->BoxMousePress(other->mapFromGlobal(at), button);
          return;
        }
        earlier->CloseMenu();
      }
      PassPressToWindowBelow(*event);
    });
    return;
  }
  CapturedBox() = box;
  RunGuarded([&] { box->BoxMousePress(box->mapFromGlobal(event->globalPosition()), event->button()); });
}

void TuiMenuPopup::CloseMenu() {
  if (FLevel) FLevel->CloseWholeMenu();
  else close();
}

void TuiMenuPopup::mouseMoveEvent(QMouseEvent* event) {
  QPointer<TuiMenuBox> captured = event->buttons() != Qt::NoButton ? CapturedBox() : QPointer<TuiMenuBox>();
  QPointer<TuiMenuBox> box = captured ? captured : QPointer<TuiMenuBox>(BoxAt(event->globalPosition().toPoint()));
  RunGuarded([&] {
    TrackPointer(box);
    if (box) box->BoxMouseMove(box->mapFromGlobal(event->globalPosition()));
  });
}

void TuiMenuPopup::mouseReleaseEvent(QMouseEvent* event) {
  const QPointF global = event->globalPosition();
  const Qt::MouseButton button = event->button();
  QPointer<TuiMenuBox> box = CapturedBox();
  if (event->buttons() == Qt::NoButton) CapturedBox() = nullptr;
  if (!box) box = BoxAt(global.toPoint());
  RunGuarded([&] {
    if (box)
      box->BoxMouseRelease(box->mapFromGlobal(global), button);
    else if (FBox)
      FBox->BoxMouseRelease(QPointF(-1, -1), button);  // clears the pressed row only
  });
}

void TuiMenuPopup::wheelEvent(QWheelEvent* event) {
  if (TuiMenuBox* box = BoxAt(event->globalPosition().toPoint())) box->BoxWheel(event->angleDelta().y());
}

void TuiMenuPopup::leaveEvent(QEvent*) {
  // The pointer left every level (the popup holds the pointer while it is over others).
  if (!BoxAt(QCursor::pos())) TrackPointer(nullptr);
}

void TuiMenuPopup::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();  // only this level; the levels above it stay
    return;
  }
  bool used = false;
  RunGuarded([&] { used = FBox && FBox->BoxKeyPress(event->key(), event->text()); });
  if (!used) event->ignore();
}

void TuiMenuPopup::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (FBox) {
    FBox->ResetPointerState();
    FBox->ForgetOpener();
  }
  if (FLevel) RunGuarded([this] { FLevel->DoLevelClosed(); });
}

}  // namespace quorv
