#pragma once
// The gathering of every text that the windows of QUORV and QUORVMON show.
//
// A TWindowSet builds, in one language of "ui.local", every window of both programs: the
// configuration window with its skinned popup menus, each of its dialogs (the key, combo
// key, fire key and macro name dialogs, the message and confirmation dialogs, the firmware
// update window, the macro manager with its menu, the box of a missing hook library) and
// the monitor's about panel with its tray menu. Gather() runs the translation walk over them in collecting mode and adds the
// rows of the menus, which translate themselves when they open, so that every caption,
// title, tool tip, hint, placeholder and menu row is listed with the window it is on and
// the source text the programs translate it from.
//
// The profile file dialogs are Qt's, their texts Qt's own translations in the program's
// language; the translation editor is a translator's tool that shows its own English
// texts, and no user reaches it: neither is gathered.
//
// Needs a QApplication and a private home (the windows read and write the per-user store).
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

class QWidget;

namespace quorv {

class TDM;
class TQUORVCFGMAIN;
class TQUORVMONMAIN;

struct TGatheredText {
  QString Window;           // the window's class, "TQUORVCFGMAIN" (menus: "TQUORVCFGMAIN/UIMENUEX1")
  QString Where;            // the control's path below its window and which of its texts
  QString Source;           // the text the program translates from
  QString Shown;            // what the control shows in the set's language
  QPointer<QWidget> Holder; // the control (none for menu rows and tray texts)
};

// Numbers, colour codes, web addresses and the program's version are shown as they are in
// every language: they are not texts to translate.
bool IsTextToTranslate(const QString& text);

class TWindowSet {
 public:
  // Every window, built in the language `languageShortId` of the program folder's
  // "ui.local" ("0409" the sources themselves).
  explicit TWindowSet(const QString& languageShortId);
  ~TWindowSet();
  TWindowSet(const TWindowSet&) = delete;
  TWindowSet& operator=(const TWindowSet&) = delete;

  std::vector<TGatheredText> Gather();

  TQUORVCFGMAIN& MainWindow() { return *FMain; }
  // Every top-level window of the set, the main window first.
  std::vector<QWidget*> Windows() const;
  // The set's window of type `Window` (the last one when there are several); null for none.
  template <typename Window>
  Window* Find() const {
    Window* found = nullptr;
    for (QWidget* window : Windows())
      if (auto* typed = qobject_cast<Window*>(window)) found = typed;
    return found;
  }
  // The translation of `source` in the set's language (the source when it has none).
  QString Translated(const QString& source) const;
  const QString& Language() const { return FLanguage; }

 private:
  QString FLanguage;
  std::unique_ptr<TDM> FDM;
  std::unique_ptr<TDM> FMonitorDM;
  std::unique_ptr<TQUORVCFGMAIN> FMain;
  std::vector<std::unique_ptr<QWidget>> FDialogs;
  std::unique_ptr<TQUORVMONMAIN> FMonitor;
};

// The source list of a folder of readable language sources (resources/language/ui).
QStringList ReadSourceList(const QString& sourcesFile, QString* error = nullptr);

}  // namespace quorv
