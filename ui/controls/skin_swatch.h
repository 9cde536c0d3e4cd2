#pragma once
// TSkinSwatch: a small rounded rectangle filled with one colour that the user clicks to
// choose it (the light colours). A QAbstractButton, so clicked() works as for any button;
// a check box to the accessibility layer, named by its text ("#FFFF0000") unless given a
// name, whose toggle is the click (skin_swatch.cpp). Tab reaches it, and it shows a dotted
// ring while it has the keyboard.
#include <QAbstractButton>
#include <cstdint>

namespace quorv {

class TSkinSwatch : public QAbstractButton {
  Q_OBJECT
 public:
  TSkinSwatch(std::uint32_t fill, QWidget* parent = nullptr);
  std::uint32_t Fill() const { return FFill; }
  // The swatch of the colour chosen now: ringed, and checked to the accessibility layer. A
  // click does not change it; the page marks the swatch of the colour it holds.
  bool Marked() const { return isChecked(); }
  void SetMarked(bool marked) { setChecked(marked); }
  QSize sizeHint() const override { return {23, 23}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void nextCheckState() override {}

 private:
  std::uint32_t FFill;
  bool FHot = false;
};

}  // namespace quorv
