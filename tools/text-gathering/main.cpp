// gather-texts: lists every text that the windows of QUORV and QUORVMON show.
//
//   gather-texts [--language ID] [--missing SOURCES-FILE] [--pictures FOLDER]
//
// Builds every window, dialog and menu of both programs in the language ID of the program
// folder's "ui.local" (default "0409", the sources), runs the translation walk over them
// in collecting mode and prints one line per text: window, place, source text. With
// --missing, prints only the texts that the sources file (resources/language/ui/sources.txt)
// lacks and exits 1 when there are any: those are what a translator must add. With
// --pictures, also saves a picture of every window to FOLDER, to see the texts in place.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "ui/language/language_text_source.h"
#include "platform/folders.h"
#include "platform/hid_backends_setup.h"
#include "tools/text-gathering/text_gathering.h"

int main(int argc, char** argv) {
  QString language = QStringLiteral("0409");
  QString sourcesFolder;
  QString pictures;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--language" && i + 1 < argc) {
      language = QString::fromLocal8Bit(argv[++i]);
    } else if (arg == "--missing" && i + 1 < argc) {
      sourcesFolder = QFileInfo(QString::fromLocal8Bit(argv[++i])).absolutePath();
    } else if (arg == "--pictures" && i + 1 < argc) {
      pictures = QString::fromLocal8Bit(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: gather-texts [--language ID] [--missing SOURCES-FILE] [--pictures FOLDER]\n");
      return 2;
    }
  }

  // The windows read and write the per-user store: a home of their own, gone afterwards.
  QTemporaryDir home;
  if (!home.isValid()) return 1;
  const QByteArray root = home.path().toLocal8Bit();
  for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_DOCUMENTS_DIR", "XDG_DATA_HOME"})
    setenv(variable, root.constData(), 1);
  QDir(home.path()).mkpath(QStringLiteral("Documents"));
  setenv("XDG_DOCUMENTS_DIR", (root + "/Documents").constData(), 1);
  setenv(quorv::platform::kVirtualHidOnlyVariable, "1", 1);
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  quorv::platform::SetProgramFolderForTesting(QUORV_PROGRAM_DIR);

  std::set<QString> sources;
  if (!sourcesFolder.isEmpty()) {
    std::string error;
    const auto data = quorv::BuildLanguageStreamFromFolder(sourcesFolder.toStdString(), &error);
    if (!data) {
      std::fprintf(stderr, "gather-texts: %s\n", error.c_str());
      return 1;
    }
    for (const auto& source : data->Sources) sources.insert(QString::fromStdU16String(source));
  }

  quorv::TWindowSet windows(language);
  int missing = 0;
  std::set<QString> printed;
  for (const auto& text : windows.Gather()) {
    if (!quorv::IsTextToTranslate(text.Source)) continue;
    if (!sourcesFolder.isEmpty()) {
      if (sources.contains(text.Source)) continue;
      ++missing;
    }
    const QString line = text.Window + u'\t' + text.Where + u'\t' + text.Source;
    if (printed.insert(line).second) std::printf("%s\n", line.toUtf8().constData());
  }
  if (!pictures.isEmpty()) {
    QDir().mkpath(pictures);
    for (QWidget* window : windows.Windows()) {
      const QString file = QDir(pictures).filePath(window->metaObject()->className() + QStringLiteral(".png"));
      if (!window->grab().save(QString(file).replace(QStringLiteral("::"), QStringLiteral("-"))))
        std::fprintf(stderr, "gather-texts: cannot write %s\n", qPrintable(file));
    }
  }
  return missing > 0 ? 1 : 0;
}
