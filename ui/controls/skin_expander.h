#pragma once
// TSkinExpander: a framed panel with a caption in its header ("Type", "Options"). Clicking
// the header folds the panel up to the header or opens it again; the controls placed on
// Content() fold with it. Presented to the accessibility layer as a grouping named by its
// caption, told folded or open, whose toggle is the header's click.
#include <QColor>
#include <QWidget>

namespace quorv {

class TSkinExpander : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QColor accentColor MEMBER FAccentColor)
  Q_PROPERTY(QColor borderColor MEMBER FBorderColor)

 public:
  static constexpr int kHeaderHeight = 24;

  explicit TSkinExpander(const QString& text = QString(), QWidget* parent = nullptr);

  QString Text() const { return FText; }
  void SetText(const QString& text);
  // The panel below the header that holds the expander's controls.
  QWidget* Content() const { return FContent; }
  bool IsExpanded() const { return FExpanded; }
  void SetIsExpanded(bool expanded);
  // What a left click on the header does: folds the panel, or opens it again.
  void ClickHeader();
  void SetStyleLookup(const QString& styleName);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlaceContent();

  QString FText;
  QWidget* FContent = nullptr;
  bool FExpanded = true;
  int FExpandedHeight = 0;
  QColor FAccentColor, FBorderColor;
};

}  // namespace quorv
