// Opens the profile file dialog of the main window as a person does, with a click on LOAD
// FILE or SAVE AS, in the language stored for the program and the session language the
// environment gives (LANG), for the tests of the language and the room of that dialog.
//
//   quorv_file_dialog PROGRAM_FOLDER LANGUAGE_ID load|save
//
// The profile folder gets a sub-folder "Ordner" first. Prints, once the folder's rows are
// in: "button TEXT" and "label TEXT" for the dialog's visible buttons and labels,
// "header COLUMN TEXT" for the columns of the file list, "cell COLUMN fits|cut TEXT" for
// every text of its rows, then closes the dialog with a click on its cancel button and
// prints "closed".
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <cstdio>

#include "config/main_window/main_form.h"
#include "core/tdm.h"
#include "platform/folders.h"
#include "ui/controls/skin_button.h"
#include "ui/language/ui_language.h"

namespace {

void Say(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

// Rows of the folder with their sizes and types in: the sub-folder and the profile files.
bool RowsIn(QTreeView* view) {
  const QAbstractItemModel* model = view->model();
  const int rows = model->rowCount(view->rootIndex());
  if (rows < 2) return false;
  for (int row = 0; row < rows; ++row) {
    if (model->index(row, 2, view->rootIndex()).data().toString().isEmpty()) return false;
  }
  return true;
}

void Report(QFileDialog* dialog, QTreeView* view) {
  for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
    if (button->isVisible() && !button->text().isEmpty()) Say(QStringLiteral("button ") + button->text().remove(u'&'));
  for (QLabel* label : dialog->findChildren<QLabel*>())
    if (label->isVisible() && !label->text().isEmpty()) Say(QStringLiteral("label ") + label->text().remove(u'&'));
  const QHeaderView* header = view->header();
  const QAbstractItemModel* model = view->model();
  auto* asView = static_cast<QAbstractItemView*>(view);
  for (int column = 0; column < header->count(); ++column) {
    if (header->isSectionHidden(column)) continue;
    Say(QStringLiteral("header %1 %2").arg(column).arg(model->headerData(column, Qt::Horizontal).toString()));
    // What the column's texts need: the widest of its rows as the view draws them, and its title.
    const bool fits = header->sectionSize(column) >= qMax(asView->sizeHintForColumn(column), header->sectionSizeHint(column));
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
      const QString text = model->index(row, column, view->rootIndex()).data().toString();
      if (!text.isEmpty()) Say(QStringLiteral("cell %1 %2 %3").arg(column).arg(fits ? "fits" : "cut", text));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  QApplication app(argc, argv);
  const std::filesystem::path program = argv[1];
  quorv::platform::SetProgramFolderForTesting(program);
  const QString language = QString::fromLocal8Bit(argv[2]);
  const bool load = QByteArray(argv[3]) == "load";

  quorv::TDM dm(program.string());
  {
    const quorv::TuiLanguage languages(nullptr);
    const int index = languages.GetLanguageIndexByShortID(language);
    if (index < 0) return 3;
    dm.FAllProfileSettingInfo.CurrentLanguage = static_cast<std::uint8_t>(index);
  }
  quorv::TQUORVCFGMAIN window(dm);
  window.StartMonitorProgram = [](std::string_view) { return true; };
  QDir(window.FProfilePath).mkpath(QStringLiteral("Ordner"));
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 4;

  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    auto* view = dialog ? dialog->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
    if (!view || !RowsIn(view)) return;
    poll.stop();
    // The dialog has taken in what the folder holds and settled its room.
    QTest::qWait(100);
    Report(dialog, view);
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QAbstractButton* cancel = buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
    if (cancel) QTest::mouseClick(cancel, Qt::LeftButton);
    else dialog->reject();
  });
  poll.start(20);
  quorv::TSkinButton* button = load ? window.BtnLoad : window.BtnSave;
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  Say(QStringLiteral("closed"));
  return 0;
}
