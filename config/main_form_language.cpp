// The language of the main window: the list of the languages of "ui.local" and the stored
// language applied at start. Choosing another language at run time is the language box's
// change handler (PopBoxLanguageChange), connected with the language choice.
#include <QDir>

#include "config/controls/skin_label.h"
#include "config/controls/skin_popup_box.h"
#include "config/image_data_base.h"
#include "config/main_form.h"
#include "config/translate.h"
#include "config/ui_language.h"
#include "core/program_constants.h"
#include "core/tdm.h"
#include "platform/folders.h"

namespace quorv {

void TQUORVCFGMAIN::FillLanguageList() {
  PopBoxLanguage->clear();
  for (const TuiLanguage::TLanguage& language : uiLanguage1->Languages()) {
    const QString name = uiLanguage1->GetLanguageLongNameByLangID(language.Name);
    if (!name.isEmpty()) PopBoxLanguage->addItem(name);
  }
}

void TQUORVCFGMAIN::ApplyLanguage() {
  const int stored = FDM.FAllProfileSettingInfo.CurrentLanguage;
  if (uiLanguage1->GetLanguageIndexByShortID(uiLanguage1->Lang()) != stored)
    uiLanguage1->SetLang(uiLanguage1->GetLanguageShortIDByIndex(stored));

  // The skin of the language when there is one, else the English skin.
  const QString programFolder = QString::fromStdString(platform::ProgramFolder().string());
  const QString languageFolder = ResolvePathIgnoringCase(programFolder + QStringLiteral("/images/") + uiLanguage1->Lang());
  if (QDir(languageFolder).exists())
    ImageDataBase().SetImageBasePath(languageFolder);
  else
    ImageDataBase().SetImageBasePath(ResolvePathIgnoringCase(programFolder + QStringLiteral("/images/0409")));

  for (int level = 0; level < 5; ++level) {
    TextCPIX[level]->setText(Translate(QStringLiteral("X")));
    TextCPIY[level]->setText(Translate(QStringLiteral("Y")));
  }
  const QString title = Translate(QString::fromLatin1(ConfigTitle));
  setWindowTitle(title);
  LabelTitle->setText(title);
}

}  // namespace quorv
