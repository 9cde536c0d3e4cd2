#include "monitor/tray_icon.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace quorv {
namespace {

Q_LOGGING_CATEGORY(lcTray, "quorv.monitor.tray")

// Qt's tray icon is always created: when the desktop's notification area starts after the
// monitor (a usual race at log-in), Qt shows the icon as soon as the area appears. Until
// then the monitor runs on without a visible icon and says so once on its log.
class TSystemTrayIcon : public TTrayIcon {
 public:
  TSystemTrayIcon() {
    QObject::connect(&icon_, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
      if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) && OnClick) OnClick();
    });
  }
  void SetIcon(const QIcon& icon) override { icon_.setIcon(icon); }
  QIcon Icon() const override { return icon_.icon(); }
  void SetHint(const QString& hint) override { icon_.setToolTip(hint); }
  QString Hint() const override { return icon_.toolTip(); }
  void SetMenu(QMenu* menu) override { icon_.setContextMenu(menu); }
  void SetVisible(bool visible) override {
    icon_.setVisible(visible);
    if (visible && !told_ && !InNotificationArea()) {
      told_ = true;
      qCInfo(lcTray) << "The desktop has no notification area yet: QUORVMON runs on and shows its icon once one "
                        "appears";
    }
  }
  bool InNotificationArea() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }

 private:
  QSystemTrayIcon icon_;
  bool told_ = false;
};

}  // namespace

std::unique_ptr<TTrayIcon> CreateTrayIcon() { return std::make_unique<TSystemTrayIcon>(); }

QIcon BuiltInTrayIcon() {
  QPixmap picture(32, 32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 2));
  painter.setBrush(QColor(0x20, 0x20, 0x24));
  painter.drawRoundedRect(QRectF(7, 2, 18, 28), 9, 9);  // the mouse's body
  painter.drawLine(QPointF(16, 3), QPointF(16, 13));     // between its two buttons
  painter.setBrush(QColor(0xD0, 0x20, 0x20));
  painter.drawRoundedRect(QRectF(14.5, 6, 3, 5), 1.5, 1.5);  // the wheel
  return QIcon(picture);
}

}  // namespace quorv
