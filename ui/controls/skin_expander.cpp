/*
 * Implements a foldable panel: a header band painted by hand above a child content widget that is
 * visible only while expanded. A header click, or the accessibility toggle action, goes through
 * ClickHeader to SetIsExpanded, which shrinks the widget to the header when folding and restores
 * the saved FExpandedHeight when opening. A factory installed on first construction presents the
 * panel to accessibility as a grouping with expandable, expanded and collapsed states.
 */
#include "ui/controls/skin_expander.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/controls/click_accessible.h"
#include "ui/skin_style.h"

namespace quorv {
namespace {

// A grouping named by its caption, told folded or open; its toggle is the header's click.
class TSkinExpanderAccessible : public TClickAccessible {
 public:
  explicit TSkinExpanderAccessible(TSkinExpander* expander) : TClickAccessible(expander, QAccessible::Grouping) {}
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    // Both flags come from one value, so exactly one of expanded and collapsed holds.
    s.expanded = Expander()->IsExpanded();
    s.collapsed = !Expander()->IsExpanded();
    return s;
  }

 protected:
  QString ClickActionName() const override { return toggleAction(); }
  void Click() override { Expander()->ClickHeader(); }

 private:
  TSkinExpander* Expander() const { return static_cast<TSkinExpander*>(widget()); }
};

QAccessibleInterface* ExpanderAccessibleFactory(const QString& className, QObject* object) {
  // Matched by the qualified meta-object class name; any other class returns nullptr and is left
  // to other factories.
  if (className == QLatin1String("quorv::TSkinExpander") && object && object->isWidgetType())
    return new TSkinExpanderAccessible(static_cast<TSkinExpander*>(object));
  return nullptr;
}

}  // namespace

TSkinExpander::TSkinExpander(const QString& text, QWidget* parent) : QWidget(parent) {
  // A function-local static runs the lambda once, so the factory is installed on the first
  // construction only.
  static const bool accessibleInstalled = [] {
    QAccessible::installFactory(ExpanderAccessibleFactory);
    return true;
  }();
  (void)accessibleInstalled;
  FAccentColor = skin::kAccent;
  FBorderColor = skin::kBorder;
  FContent = new QWidget(this);
  FContent->setObjectName(QStringLiteral("Content"));
  SetText(text);
}

void TSkinExpander::SetText(const QString& text) {
  FText = text;
  setAccessibleName(text);
  update();
}

void TSkinExpander::SetStyleLookup(const QString& styleName) { SetSkinStyleName(this, styleName); }

void TSkinExpander::SetIsExpanded(bool expanded) {
  if (expanded == FExpanded) return;
  FExpanded = expanded;
  if (expanded) {
    resize(width(), FExpandedHeight);
  } else {
    // Saved before the resize, since resizeEvent records heights only while expanded and FExpanded
    // is already false here.
    FExpandedHeight = height();
    resize(width(), kHeaderHeight);
  }
  FContent->setVisible(expanded);
  update();
}

void TSkinExpander::resizeEvent(QResizeEvent* event) {
  // While folded the height is just the header, so only open sizes are recorded.
  if (FExpanded) FExpandedHeight = height();
  PlaceContent();
  QWidget::resizeEvent(event);
}

void TSkinExpander::PlaceContent() {
  // The content stays sized to the open height minus header and bottom border, clamped at 0, even
  // while folded and hidden.
  FContent->setGeometry(1, kHeaderHeight, width() - 2, qMax(0, FExpandedHeight - kHeaderHeight - 1));
}

void TSkinExpander::ClickHeader() { SetIsExpanded(!FExpanded); }

void TSkinExpander::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && event->position().y() < kHeaderHeight) {
    ClickHeader();
    event->accept();
    return;
  }
  // Elsewhere the press goes on to the window, so a borderless dialog drags by its panels.
  QWidget::mousePressEvent(event);
}

void TSkinExpander::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor fill = skin::kWindow;
  fill.setAlpha(170);
  painter.setPen(QPen(FBorderColor, 1));
  painter.setBrush(fill);
  painter.drawRoundedRect(frame, 4, 4);

  // The header: a darker band with the fold arrow and the caption.
  QPainterPath header;
  // Pulling the bottom up by all but kHeaderHeight leaves a rounded rectangle covering just the
  // header.
  header.addRoundedRect(frame.adjusted(0, 0, 0, -(frame.height() - kHeaderHeight)), 4, 4);
  painter.setPen(Qt::NoPen);
  painter.setBrush(skin::kPanel);
  painter.drawPath(header);
  painter.setPen(QPen(FAccentColor, 1));
  // The separator sits half a pixel above the header's bottom edge so the 1-pixel line stays
  // sharp.
  painter.drawLine(QPointF(frame.left() + 6, kHeaderHeight - 0.5), QPointF(frame.right() - 6, kHeaderHeight - 0.5));

  const qreal cx = 12, cy = kHeaderHeight / 2.0;
  QPolygonF arrow;
  // Points down when open and right when folded, centred 12 pixels in from the left.
  if (FExpanded) arrow << QPointF(cx - 4, cy - 2) << QPointF(cx + 4, cy - 2) << QPointF(cx, cy + 3);
  else arrow << QPointF(cx - 2, cy - 4) << QPointF(cx + 3, cy) << QPointF(cx - 2, cy + 4);
  painter.setPen(Qt::NoPen);
  painter.setBrush(FAccentColor);
  painter.drawPolygon(arrow);

  painter.setPen(palette().color(QPalette::WindowText));
  painter.setFont(font());
  // The caption starts at x 22, clear of the arrow, and keeps 6 pixels free on the right.
  painter.drawText(QRectF(22, 0, width() - 28, kHeaderHeight), Qt::AlignVCenter | Qt::AlignLeft, FText);
}

}  // namespace quorv
