#pragma once
// TSkinColorQuad, the colour panel of the skin: a saturation/brightness square with a hue
// strip beside it. Its colour is a 32-bit ARGB value whose alpha is always 255 (the panel
// has no alpha); the pack writes colours as "#AARRGGBB", which ColorText/SetColorText use.
// Setting the colour from the program raises ColorChanged like a choice of the user, so
// callers that must not react block its signals around the set.
#include <QColor>
#include <QWidget>
#include <cstdint>

namespace quorv {

class TSkinColorQuad : public QWidget {
  Q_OBJECT
 public:
  explicit TSkinColorQuad(QWidget* parent = nullptr);

  std::uint32_t Color() const { return FColor; }
  // Alpha is forced to 255.
  void SetColor(std::uint32_t argb);

  // "#AARRGGBB" in upper case, and back; a text that is not such a colour changes nothing.
  QString ColorText() const;
  void SetColorText(const QString& text);

  QSize sizeHint() const override { return {150, 125}; }

 signals:
  void ColorChanged(std::uint32_t argb);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QRect SquareRect() const;
  QRect HueRect() const;
  void PickAt(const QPoint& point);
  void RebuildSquare();

  std::uint32_t FColor = 0xFFFFFFFFu;
  int FHue = 0;  // kept while the colour is grey, so the square keeps its hue
  bool FDraggingHue = false;
  QImage FSquare;
  int FSquareHue = -1;
};

// "#AARRGGBB" of an ARGB value, and the value of such a text (nullopt-like: false on failure).
QString ColorToText(std::uint32_t argb);
bool TextToColor(const QString& text, std::uint32_t& argb);

}  // namespace quorv
