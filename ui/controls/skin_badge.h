#pragma once
// TSkinBadge: a small filled circle holding a short text, the number badge that marks each
// button marker of the mouse picture ("1".."7", "↑", "↓"). Clone() makes the copies that
// the markers carry from one hidden template, so all badges share its look.
#include <QColor>
#include <QWidget>

namespace quorv {

class TSkinBadge : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QColor fillColor MEMBER FFill)
  Q_PROPERTY(QColor textColor MEMBER FTextColor)

 public:
  explicit TSkinBadge(QWidget* parent = nullptr);

  QString Text() const { return FText; }
  void SetText(const QString& text);

  // A copy of this badge's size, colours and font, placed in `parent`.
  TSkinBadge* Clone(QWidget* parent) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString FText;
  QColor FFill, FTextColor;
};

}  // namespace quorv
