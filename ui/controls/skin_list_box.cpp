/*
 * A single-selection list with flat-drawn rows of one height. A private delegate paints every row
 * and takes its height from the list's RowHeight, so SetRowHeight relays all rows at once. The
 * constructor also sets up the list's screen-reader interface and turns on hover tracking for the
 * delegate's hover fill.
 */
#include "ui/controls/skin_list_box.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include "ui/controls/skin_list_box_accessible.h"
#include "ui/skin_style.h"

namespace quorv {
namespace {

// Draws rows flat: the current row filled red, the hovered one lifted a little; no focus
// frame, which the dark look would show as a stray dotted line.
class TSkinRowDelegate : public QStyledItemDelegate {
 public:
  TSkinRowDelegate(const TSkinListBox* list) : QStyledItemDelegate(const_cast<TSkinListBox*>(list)), FList(list) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Only the height is overridden, so every row is exactly RowHeight high.
    return {QStyledItemDelegate::sizeHint(option, index).width(), FList->RowHeight()};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    const QRect row = option.rect;
    if (option.state & QStyle::State_Selected) {
      // Fades from the accent colour on the left to a much darker one on the right.
      QLinearGradient fill(row.topLeft(), row.topRight());
      fill.setColorAt(0, skin::kAccent);
      fill.setColorAt(1, skin::kAccent.darker(220));
      painter->fillRect(row, fill);
    } else if (option.state & QStyle::State_MouseOver) {
      painter->fillRect(row, skin::kFace);
    }
    const bool enabled = option.state & QStyle::State_Enabled;
    painter->setPen(enabled ? option.palette.color(QPalette::Text) : skin::kTextDim);
    painter->setFont(option.font);
    // Insets of 8 pixels left and 4 right; one line only, so a long entry is cut rather than
    // wrapped.
    painter->drawText(row.adjusted(8, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
  }

 private:
  const TSkinListBox* FList;
};

}  // namespace

TSkinListBox::TSkinListBox(QWidget* parent) : QListWidget(parent) {
  InstallListBoxAccessible();
  setItemDelegate(new TSkinRowDelegate(this));
  // Allowed because the delegate gives every row the same height.
  setUniformItemSizes(true);
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Mouse tracking and hover on the viewport are what set State_MouseOver for the row under the
  // mouse.
  setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_Hover, true);
}

void TSkinListBox::SetItemIndex(int index) {
  if (index < -1 || index >= count()) return;
  setCurrentRow(index);
  // Clearing the current row does not clear the selection, so it is cleared separately to leave no
  // red row behind.
  if (index == -1) clearSelection();
}

void TSkinListBox::SetRowHeight(int height) {
  FRowHeight = qMax(1, height);
  // Heights below 1 become 1; the relayout asks the delegate again for the row sizes.
  doItemsLayout();
}

void TSkinListBox::SetShowScrollBars(bool show) {
  // Both directions share one policy: bars as needed, or never.
  const Qt::ScrollBarPolicy policy = show ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
  setVerticalScrollBarPolicy(policy);
  setHorizontalScrollBarPolicy(policy);
}

void TSkinListBox::SetStyleLookup(const QString& styleName) { SetSkinStyleName(this, styleName); }

}  // namespace quorv
