/*
 * Builds every window of the configuration program and the monitor in one language, and lists the
 * texts they show with the source each is translated from. Each program gets its own TDM, set to
 * the language before its windows are built on it. Gather runs every window through a collecting
 * walk, then adds the rows of the skinned popup menus, the rows of the monitor's tray menu and two
 * tray texts. IsTextToTranslate filters out what is not a text.
 */
#include "tools/text-gathering/text_gathering.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>

#include "config/main_window/button_function_assignment.h"
#include "config/dialogs/combo_key_dialog.h"
#include "config/dialogs/fire_key_dialog.h"
#include "config/dialogs/firmware_update_dialog.h"
#include "config/dialogs/macro_name_dialog.h"
#include "ui/dialogs/message_dialog.h"
#include "config/dialogs/single_key_dialog.h"
#include "ui/image_data_base.h"
#include "config/macro_manager/macro_manager_form.h"
#include "config/main_window/main_form.h"
#include "config/menus/ui_menu_ex.h"
#include "ui/language/ui_language.h"
#include "core/program_constants.h"
#include "core/tdm.h"
#include "core/ui_hook.h"
#include "ui/platform_reports.h"
#include "monitor/monitor_main_window.h"
#include "monitor/tray_icon.h"
#include "platform/folders.h"

namespace quorv {
namespace {

// The monitor's tray, kept in memory: a set of windows is looked at, not used.
class QuietTray : public TTrayIcon {
 public:
  // Icon and hint are kept so that Gather can read the hint back through TrayIcon(); menu and
  // visibility are dropped.
  void SetIcon(const QIcon& icon) override { FIcon = icon; }
  QIcon Icon() const override { return FIcon; }
  void SetHint(const QString& hint) override { FHint = hint; }
  QString Hint() const override { return FHint; }
  void SetMenu(QMenu*) override {}
  void SetVisible(bool) override {}
  bool InNotificationArea() const override { return false; }

 private:
  QIcon FIcon;
  QString FHint;
};

QString ClassOf(const QObject* object) {
  // Strips the namespace: "quorv::TQUORVCFGMAIN" gives "TQUORVCFGMAIN". With no colon, lastIndexOf
  // gives -1 and the whole name stays.
  QString name = QString::fromLatin1(object->metaObject()->className());
  return name.mid(name.lastIndexOf(u':') + 1);
}

// "PanelCPI1.BtnCPI1": the object names from below the window down to the control.
QString PathBelow(const QWidget* window, const QWidget* control) {
  QStringList names;
  // Climbs from the control to just below the window, prepending as it goes, so the outermost name
  // comes first. Unnamed widgets appear by their class.
  for (const QWidget* w = control; w && w != window; w = w->parentWidget())
    names.prepend(w->objectName().isEmpty() ? ClassOf(w) : w->objectName());
  return names.join(u'.');
}

void WalkWindow(TuiLanguage& walker, QWidget* window, std::vector<TGatheredText>& out) {
  for (const auto& slot : walker.CollectForm(window)) {
    // Each slot the walk reports gives its own row, so a control with several texts appears once
    // per text.
    out.push_back(TGatheredText{ClassOf(window), PathBelow(window, slot.Holder) + u':' + slot.Slot, slot.Source,
                                slot.Shown, slot.Holder});
  }
}

// The rows of a skinned popup menu and of its sub-levels. The macros of the MACRO folder
// are the user's names, not texts of the program.
void WalkMenuLevel(const TuiMenuItemsEx& level, const TuiLanguage& language, const QString& window,
                   const QString& path, std::vector<TGatheredText>& out) {
  for (int i = 0; i < level.Count(); ++i) {
    const TuiMenuItemEx& item = level.GetItem(i);
    // Rows from kFirstMacroItemMenuId up under the MACRO folder are user macros and give no row,
    // though their sub-levels are still walked.
    const bool macro = level.OwnerItem() && level.OwnerItem()->ItemID() == kMacroFolderMenuItemId &&
                       static_cast<std::int32_t>(item.ItemID()) >= kFirstMacroItemMenuId;
    const QString where = path + u'/' + item.Name;
    if (!macro && !item.Caption.isEmpty()) {
      // The source is looked up from the caption, and the shown text is that source translated
      // again.
      const QString source = language.SourceOfHookText(item.Caption);
      out.push_back(TGatheredText{window, where, source, language.Translate(source), nullptr});
    }
    // Paths grow by "/" and the row's Name from an empty start, so top-level rows read "/Name".
    WalkMenuLevel(item.SubItems(), language, window, where, out);
  }
}

void WalkQMenu(const QMenu& menu, const QString& window, std::vector<TGatheredText>& out) {
  for (const QAction* action : menu.actions()) {
    if (action->text().isEmpty()) continue;
    // The source is the "quorvSource_text" property when it is set, else the shown text itself.
    // Actions without text are skipped, and only the menu's own level is walked.
    const QVariant source = action->property("quorvSource_text");
    out.push_back(TGatheredText{window, menu.objectName() + u'/' + action->objectName(),
                                source.isValid() ? source.toString() : action->text(), action->text(), nullptr});
  }
}

}  // namespace

bool IsTextToTranslate(const QString& text) {
  static const QRegularExpression letter(QStringLiteral("\\p{L}"));
  static const QRegularExpression colour(QStringLiteral("^#?[0-9A-Fa-f]{6,8}$"));
  static const QRegularExpression address(QStringLiteral("^(https?://|www\\.)\\S+$"));
  static const QRegularExpression version(QStringLiteral("^\\S*\\s*\\d+\\.\\d+(\\.\\d+)*$"));
  const QString trimmed = text.trimmed();
  // For example, "42" holds no letter, and "#FF00AA" holds letters but is a colour code. "VERSION
  // 1.0.0" is one word and a dotted number, while "Version 2" lacks a dot and stays a text.
  if (!trimmed.contains(letter)) return false;  // numbers, signs
  if (colour.match(trimmed).hasMatch() || address.match(trimmed).hasMatch()) return false;
  return !version.match(trimmed).hasMatch();    // "VERSION 1.0.0" in whichever language
}

TWindowSet::TWindowSet(const QString& languageShortId) : FLanguage(languageShortId) {
  const std::string folder = platform::ProgramFolder().string();
  const auto prepare = [&](TDM& dm) {
    // A TuiLanguage with no owner reads the language index; a negative index is clamped to 0.
    TuiLanguage file(nullptr);
    dm.FAllProfileSettingInfo.CurrentLanguage = static_cast<std::uint8_t>(qMax(0, file.GetLanguageIndexByShortID(languageShortId)));
  };
  FDM = std::make_unique<TDM>(folder);
  prepare(*FDM);
  FMain = std::make_unique<TQUORVCFGMAIN>(*FDM);
  // The main window's monitor starter starts nothing and reports success.
  FMain->StartMonitorProgram = [](std::string_view) { return true; };

  // The dialogs take their texts from the main window's language, as in the program.
  TImageDataBase& store = ImageDataBase();
  FDialogs.push_back(std::make_unique<TFrmSingleKey>(store));
  FDialogs.push_back(std::make_unique<TFrmCombo>(store));
  FDialogs.push_back(std::make_unique<TFrmFire>(store));
  FDialogs.push_back(std::make_unique<TFrmCreat>(store));
  FDialogs.push_back(std::make_unique<TFrmDialog>(store));
  FDialogs.push_back(std::make_unique<TFrmDialog2>(store));
  FDialogs.push_back(std::make_unique<TFRMUPDATE>(store));
  FDialogs.push_back(std::make_unique<TFrmMacro>(store));
  // The box either program shows when the hook library is missing, laid out as it shows.
  QMessageBox* hookReport = MakeHookReportBox(QString::fromStdString(TuiHook::MissingLibraryText()),
                                              QString::fromStdString(TuiHook::MissingLibraryCaption()));
  // adjustSize lays the box out at its shown size for the pictures; FDialogs then owns it.
  hookReport->adjustSize();
  FDialogs.emplace_back(hookReport);

  FMonitorDM = std::make_unique<TDM>(folder);
  prepare(*FMonitorDM);
  TQUORVMONMAIN::TParts parts;
  parts.Tray = std::make_unique<QuietTray>();
  parts.MicrophoneMute = [] {};
  FMonitor = std::make_unique<TQUORVMONMAIN>(*FMonitorDM, std::move(parts));
}

// Defined here because the header only declares TDM and the window classes, and unique_ptr needs
// them complete to destroy them.
TWindowSet::~TWindowSet() = default;

std::vector<QWidget*> TWindowSet::Windows() const {
  std::vector<QWidget*> windows{FMain.get()};
  for (const auto& dialog : FDialogs) windows.push_back(dialog.get());
  windows.push_back(FMonitor.get());
  return windows;
}

QString TWindowSet::Translated(const QString& source) const { return FMain->uiLanguage1->Translate(source); }

std::vector<TGatheredText> TWindowSet::Gather() {
  std::vector<TGatheredText> texts;
  TuiLanguage& language = *FMain->uiLanguage1;
  for (QWidget* window : Windows()) {
    // The monitor walks with its own component, which holds its own tray table too.
    TuiLanguage& walker = window == FMonitor.get() ? FMonitor->Language() : language;
    WalkWindow(walker, window, texts);
  }
  // The skinned menus are walked on their own, with the main window's language, under a window
  // name made of the form and the menu.
  WalkMenuLevel(FMain->UIMENUEX1->Items(), language, QStringLiteral("TQUORVCFGMAIN/UIMENUEX1"), QString(), texts);
  WalkMenuLevel(FMain->uiMenuEx2->Items(), language, QStringLiteral("TQUORVCFGMAIN/uiMenuEx2"), QString(), texts);
  for (const auto& dialog : FDialogs) {
    if (auto* macros = qobject_cast<TFrmMacro*>(dialog.get())) {
      WalkMenuLevel(macros->uiMenuExMouseEvent->Items(), language, QStringLiteral("TFrmMacro/uiMenuExMouseEvent"),
                    QString(), texts);
    }
  }
  WalkQMenu(FMonitor->PopupMenu(), QStringLiteral("TQUORVMONMAIN/tray menu"), texts);
  // The hint is listed with DriverTitle as its source and the hint QuietTray holds as the shown
  // text. The title uses the monitor's own language component.
  texts.push_back(TGatheredText{QStringLiteral("TQUORVMONMAIN/tray"), QStringLiteral("hint"),
                                QString::fromLatin1(DriverTitle), FMonitor->TrayIcon().Hint(), nullptr});
  texts.push_back(TGatheredText{QStringLiteral("TQUORVMONMAIN/tray"), QStringLiteral("program title"),
                                QString::fromLatin1(MonitorTitle),
                                FMonitor->Language().Translate(QString::fromLatin1(MonitorTitle)), nullptr});
  return texts;
}

}  // namespace quorv
