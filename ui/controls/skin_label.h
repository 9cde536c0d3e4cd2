#pragma once
// TSkinLabel: fixed text of a window with the skin's style name ("wlabel" for titles,
// "mylabel" for message text). A QLabel, which lets mouse presses through to the window
// (so a borderless dialog can be dragged by its texts) and names itself to the
// accessibility layer by its text.
#include <QLabel>

#include "ui/controls/text_fit.h"

namespace quorv {

class TSkinLabel : public QLabel, public TTextFitMember {
  Q_OBJECT
 public:
  explicit TSkinLabel(const QString& text = QString(), QWidget* parent = nullptr);
  void SetStyleLookup(const QString& styleName);
  bool TextFitsOwnFace() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TTextFit FTextFit;
};

}  // namespace quorv
