// The language of the main window: the list of the languages of "ui.local" and the stored
// language applied at start. Choosing another language at run time is the language box's
// change handler (PopBoxLanguageChange, main_form_language_choice.cpp).
#include "ui/controls/skin_label.h"
#include "ui/controls/skin_popup_box.h"
#include "ui/controls/skin_track_bar.h"
#include "ui/image_data_base.h"
#include "config/main_window/language_choice.h"
#include "config/main_window/main_form.h"
#include "ui/language/qt_translations.h"
#include "ui/language/translate.h"
#include "ui/language/ui_language.h"
#include "core/program_constants.h"
#include "core/tdm.h"
#include "platform/folders.h"

namespace quorv {

void TQUORVCFGMAIN::FillLanguageList() {
  // Filling is not a choice: the box would otherwise report its first item as chosen and
  // overwrite the stored language.
  const QSignalBlocker detached(PopBoxLanguage);
  PopBoxLanguage->clear();
  // A language without a locale gets no item, so box rows and list positions can differ;
  // each row carries its list position, which is what CurrentLanguage and the monitor use.
  const auto& languages = uiLanguage1->Languages();
  for (int position = 0; position < static_cast<int>(languages.size()); ++position) {
    const QString name = uiLanguage1->GetLanguageLongNameByLangID(languages[static_cast<std::size_t>(position)].Name);
    if (!name.isEmpty()) PopBoxLanguage->addItem(name, position);
  }
}

void TQUORVCFGMAIN::ApplyLanguage() {
  const int stored = FDM.FAllProfileSettingInfo.CurrentLanguage;
  if (uiLanguage1->GetLanguageIndexByShortID(uiLanguage1->Lang()) != stored)
    uiLanguage1->SetLang(uiLanguage1->GetLanguageShortIDByIndex(stored));
  // The file dialogs are Qt's own: its texts and the way it names file types follow the
  // program's language, not the desktop's.
  ApplyLanguageToQt(uiLanguage1->Lang());

  // The skin of the language when there is one, else the English skin (also without a
  // language, which would otherwise leave the skin at "images" itself).
  const QString programFolder = QString::fromStdString(platform::ProgramFolder().string());
  ImageDataBase().SetImageBasePath(SkinFolderForLanguage(programFolder, uiLanguage1->Lang()));

  for (int level = 0; level < 5; ++level) {
    TextCPIX[level]->setText(Translate(QStringLiteral("X")));
    TextCPIY[level]->setText(Translate(QStringLiteral("Y")));
    // A screen reader names each CPI slider by its level's button and its axis.
    const QString levelName = Translate(QStringLiteral("DPI%1").arg(level + 1));
    TrackCPIX[level]->setAccessibleName(levelName + u' ' + TextCPIX[level]->text());
    TrackCPIY[level]->setAccessibleName(levelName + u' ' + TextCPIY[level]->text());
  }
  // The word is a text of the window, the number after it is not.
  LabelVersion->setText(Translate(QStringLiteral("VERSION")) + QStringLiteral(" " QUORV_VERSION_TEXT));
  const QString title = Translate(QString::fromLatin1(ConfigTitle));
  setWindowTitle(title);
  LabelTitle->setText(title);
}

}  // namespace quorv
