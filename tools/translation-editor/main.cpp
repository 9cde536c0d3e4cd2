// translation-editor: the translation editor on its own, for translators. It edits the
// "ui.local" beside it in the program folder and writes it back in place.
#include <QApplication>

#include "config/translation_editor/language_design_form.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  quorv::ShowLanguageDesigner(nullptr);
  return 0;
}
