// The language box, the help button and the web link of the main window. A language
// chosen in the box is applied at once, stored in the all-settings record and announced
// to the monitor; the help button opens the help file of the current language; the web
// link opens the address that the about panel shows.
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "ui/controls/skin_button.h"
#include "ui/controls/skin_label.h"
#include "ui/controls/skin_popup_box.h"
#include "ui/event_guard.h"
#include "config/main_window/language_choice.h"
#include "config/main_window/main_form.h"
#include "config/menus/ui_menu_ex.h"
#include "ui/language/ui_language.h"
#include "core/peer_window.h"
#include "core/program_constants.h"
#include "core/range_error.h"
#include "core/tdm.h"
#include "platform/folders.h"
#include "platform/shell_open.h"

namespace quorv {
namespace {

// A label has no click of its own: a left press and release inside it is one.
class TLabelClick : public QObject {
 public:
  TLabelClick(QWidget* label, std::function<void()> onClick) : QObject(label), FOnClick(std::move(onClick)) {
    label->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* label = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      FPressed = true;
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      const bool inside = label->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint());
      const bool click = FPressed && inside;
      FPressed = false;
      if (click) FOnClick();
      return true;
    }
    return false;
  }

 private:
  std::function<void()> FOnClick;
  bool FPressed = false;
};

// The box never takes the focus; should a key still reach it, the key handler clears it.
class TLanguageBoxKeys : public QObject {
 public:
  TLanguageBoxKeys(TQUORVCFGMAIN* window, QWidget* box) : QObject(box), FWindow(window) { box->installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    auto key = static_cast<std::uint16_t>(keyEvent->key());
    char16_t keyChar = keyEvent->text().isEmpty() ? u'\0' : keyEvent->text().front().unicode();
    RunGuarded([&] { FWindow->PopBoxLanguageKeyDown(key, keyChar); });
    return key == 0 && keyChar == 0;
  }

 private:
  TQUORVCFGMAIN* FWindow;
};

QString ProgramFolderText() { return QString::fromStdString(platform::ProgramFolder().string()); }

}  // namespace

void TQUORVCFGMAIN::ConnectLanguageHandlers() {
  // The skinned dialogs and the window's own texts translate through the window's
  // language component.
  uiLanguage1->InstallAsTranslateFunction();
  connect(PopBoxLanguage, &QComboBox::currentIndexChanged, this, Guarded([this](int) { PopBoxLanguageChange(); }));
  new TLanguageBoxKeys(this, PopBoxLanguage);
  connect(BtnHelp, &QAbstractButton::clicked, this, Guarded([this] { BSBTNHELPClick(); }));
  new TLabelClick(lblwebsite, [this] { RunGuarded([this] { lblwebsiteClick(); }); });
}

void TQUORVCFGMAIN::PopBoxLanguageChange() {
  const int row = PopBoxLanguage->ItemIndex();
  if (row < 0) return;  // the box was emptied: nothing was chosen
  // The row's language-list position (rows skip languages without a locale).
  const int position = PopBoxLanguage->itemData(row).toInt();
  // Checked before anything changes, so a position the record cannot hold leaves the
  // language, the record and the monitor as they were.
  const auto stored = CheckedNarrow<std::uint8_t>(position, "CurrentLanguage");

  uiLanguage1->SetLang(uiLanguage1->GetLanguageShortIDByIndex(position));
  ButtonMenuItemFontFamily() = MenuFontFamilyForChosenLanguage(uiLanguage1->Lang(), ButtonMenuItemFontFamily());
  if (UIMENUEX1) UIMENUEX1->Parameters().ItemFont.setFamily(ButtonMenuItemFontFamily());

  FDM.FAllProfileSettingInfo.CurrentLanguage = stored;
  if (!FDM.SaveBackAllProfileSettingInfo()) QueueSaveFailureReport();
  ApplyLanguage();
  // The macro submenu's captions take the new language.
  RebuildMacroMenu();

  // Sent, not posted: the monitor has applied the language when this returns.
  if (FindPeerWindow(MonitorWindowClassName))
    platform::SendMessageTo(MonitorWindowClassName, platform::WM_LANGUAGE_CHANGED, static_cast<platform::WPARAM>(position), 0);
  SettingsChanged = true;
}

void TQUORVCFGMAIN::PopBoxLanguageKeyDown(std::uint16_t& key, char16_t& keyChar) {
  key = 0;
  keyChar = 0;
}

void TQUORVCFGMAIN::BSBTNHELPClick() {
  const QString value = HelpFileValue(FDM.FOtherConfig.HelpFile, uiLanguage1->Lang());
  // A missing entry or file, or a desktop that cannot open it, shows nothing; an entry
  // naming no file is said on the log, for whoever installed it.
  const QString target = HelpOpenTarget(ProgramFolderText(), value);
  if (target.isEmpty() && !value.isEmpty()) {
    qWarning("help: \"%s\" of config.ini names no file, neither in %s nor as an absolute path, and no address",
             qUtf8Printable(value), qUtf8Printable(ProgramFolderText()));
  }
  platform::ShellOpen(target);
}

// The label shows its translation: a language file that puts a path or another scheme
// there opens nothing.
void TQUORVCFGMAIN::lblwebsiteClick() { platform::ShellOpenWebLink(lblwebsite->text()); }

void TQUORVCFGMAIN::uiLanguage1LanguageChanged(const QString& languageShortId, const QString&) {
  ButtonMenuItemFontFamily() = MenuFontFamilyForLanguageEvent(languageShortId, ButtonMenuItemFontFamily());
}

}  // namespace quorv
