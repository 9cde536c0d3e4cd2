#pragma once
// Polishing a control (matching the skin's style sheet to it and taking the colours and
// properties the sheet gives it) is most of what the first showing of a window costs, and a
// window polishes every control it holds when it is first shown, those of its hidden pages
// too. TDeferredPolish holds back the polish of the controls below some widgets (a window's
// hidden pages) until PolishNow(), or until one of them is about to show, whichever comes
// first; either way they are polished before anything of them is painted.
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace quorv {

class TDeferredPolish : public QObject {
  Q_OBJECT

 public:
  // Watches `roots` and every control below them as they are now.
  explicit TDeferredPolish(const QList<QWidget*>& roots, QObject* parent = nullptr);
  ~TDeferredPolish() override;

  // Polishes what was held back, in the order it was asked for (parents before their
  // controls), and holds nothing back from then on.
  void PolishNow();
  bool Pending() const { return !FDone; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void StopWatching();

  QList<QPointer<QWidget>> FWatched;
  QList<QPointer<QWidget>> FHeld;
  bool FDone = false;
};

}  // namespace quorv
