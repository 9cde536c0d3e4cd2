#include "monitor/tray_icon.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace quorv {
namespace {

Q_LOGGING_CATEGORY(lcTray, "quorv.monitor.tray")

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
  void SetVisible(bool visible) override { icon_.setVisible(visible); }
  bool InNotificationArea() const override { return true; }

 private:
  QSystemTrayIcon icon_;
};

// Keeps what the window sets, so the hint and the menu are right if it is asked.
class TMemoryTrayIcon : public TTrayIcon {
 public:
  void SetIcon(const QIcon& icon) override { icon_ = icon; }
  QIcon Icon() const override { return icon_; }
  void SetHint(const QString& hint) override { hint_ = hint; }
  QString Hint() const override { return hint_; }
  void SetMenu(QMenu*) override {}
  void SetVisible(bool visible) override {
    if (visible && !told_) {
      told_ = true;
      qCInfo(lcTray) << "The desktop has no notification area: QUORVMON runs on without a tray icon";
    }
  }
  bool InNotificationArea() const override { return false; }

 private:
  QIcon icon_;
  QString hint_;
  bool told_ = false;
};

}  // namespace

std::unique_ptr<TTrayIcon> CreateTrayIcon() {
  if (QSystemTrayIcon::isSystemTrayAvailable()) return std::make_unique<TSystemTrayIcon>();
  return std::make_unique<TMemoryTrayIcon>();
}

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
