#include "ui/controls/skin_swatch.h"

#include <QPainter>

#include "ui/controls/click_accessible.h"
#include "ui/controls/skin_color_quad.h"

namespace quorv {
namespace {

// A check box to a screen reader, checked on the marked swatch. Its toggle is the swatch's
// click, which chooses the colour; the page then marks it (Qt's own toggle would only mark
// it, beside the one marked already, and choose nothing).
class TSkinSwatchAccessible : public TCheckBoxClickAccessible {
 public:
  explicit TSkinSwatchAccessible(TSkinSwatch* swatch) : TCheckBoxClickAccessible(swatch) {}

 protected:
  bool Checked() const override { return static_cast<TSkinSwatch*>(widget())->Marked(); }
};

QAccessibleInterface* SwatchAccessibleFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("quorv::TSkinSwatch") && object && object->isWidgetType())
    return new TSkinSwatchAccessible(static_cast<TSkinSwatch*>(object));
  return nullptr;
}

}  // namespace

TSkinSwatch::TSkinSwatch(std::uint32_t fill, QWidget* parent) : QAbstractButton(parent), FFill(fill) {
  static const bool accessibleInstalled = [] {
    QAccessible::installFactory(SwatchAccessibleFactory);
    return true;
  }();
  (void)accessibleInstalled;
  setText(ColorToText(fill));
  setCursor(Qt::PointingHandCursor);
  setCheckable(true);
  resize(sizeHint());
}

void TSkinSwatch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Outline "#FF908989", corner radius 2; the pointer over it brightens the edge.
  painter.setPen(QPen(FHot ? QColor(Qt::white) : QColor::fromRgba(0xFF908989u), 1));
  painter.setBrush(QColor::fromRgba(FFill));
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
  if (hasFocus()) {
    // The keyboard: a ring dotted white on black in the middle, which stands out against
    // every fill and is not the ring of the chosen colour.
    painter.setBrush(Qt::NoBrush);
    const QRectF ring = QRectF(rect()).adjusted(5.5, 5.5, -5.5, -5.5);
    painter.setPen(QPen(QColor(0x10, 0x10, 0x12), 1));
    painter.drawRect(ring);
    painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
    painter.drawRect(ring);
  }
  if (!isChecked()) return;
  // The chosen colour: a white ring at the edge with a dark one inside it, which stands out
  // against every fill, the yellow one too.
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::white, 2));
  painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 2, 2);
  painter.setPen(QPen(QColor(0x10, 0x10, 0x12), 1));
  painter.drawRoundedRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), 1, 1);
}

void TSkinSwatch::enterEvent(QEnterEvent*) { FHot = true; update(); }
void TSkinSwatch::leaveEvent(QEvent*) { FHot = false; update(); }

}  // namespace quorv
