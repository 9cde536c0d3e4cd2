#include "ui/platform_reports.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>

#include "core/ui_hook.h"
#include "ui/language/translate.h"

namespace quorv {
namespace {

QString Native(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// Every box of these reports is made here, so that its caption, its text and its button
// all go through the translation the program uses: none is shown in English while the
// program speaks another language.
QMessageBox* MakeReportBox(QMessageBox::Icon icon, const QString& name, const QString& caption, const QString& text,
                           const TReportTranslate& translate) {
  auto* box = new QMessageBox(icon, translate(caption), text, QMessageBox::Ok);
  box->setObjectName(name);
  box->button(QMessageBox::Ok)->setText(translate(QStringLiteral("OK")));
  box->setWindowModality(Qt::ApplicationModal);
  return box;
}

QMessageBox* MakeRuntimeFolderBox(const QString& text, const TReportTranslate& translate) {
  qWarning("runtime folder: %s", qUtf8Printable(text));
  QMessageBox* box =
      MakeReportBox(QMessageBox::Warning, QStringLiteral("RuntimeFolderReport"), QStringLiteral("WARNING"), text, translate);
  // Paths do not wrap: the text can be selected and copied to look the folder up.
  box->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return box;
}

}  // namespace

void InstallPlatformReports() {
  // The hook component reports a missing library while its owner is being made (the
  // monitor's window, a key capture window). A box that waited right there would run the
  // event loop inside a half-made window: its timers, device events and messages would reach
  // parts not made yet, and a quit asked for before the program's loop runs would be lost.
  // So the box comes from the event loop, once the owner is whole; it still waits for its
  // answer while the program goes on behind it.
  TuiHook::SetErrorReporter([](const std::string& text, const std::string& caption) {
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [text = QString::fromStdString(text), caption = QString::fromStdString(caption)] {
                         QMessageBox* box = MakeHookReportBox(text, caption);
                         box->exec();
                         delete box;
                       });
  });
}

QMessageBox* MakeHookReportBox(const QString& text, const QString& caption) {
  // Translated when made, from the event loop: by then the owner's language is in force.
  const TReportTranslate translate = [](const QString& source) { return Translate(source); };
  return MakeReportBox(QMessageBox::Critical, QStringLiteral("HookLibraryReport"), caption, translate(text), translate);
}

QString RuntimeFolderReportText(const platform::RuntimeFolderState& state, const TReportTranslate& translate) {
  QStringList parts;
  if (state.MovedAsideTo) {
    parts << translate(QStringLiteral(
                           "The folder %1 was open to other users, so nothing in it was used: it was moved aside to "
                           "%2 and a new folder was made in its place. Look at what it holds and then delete it."))
                 .arg(Native(state.Path), Native(*state.MovedAsideTo));
  }
  switch (state.Refusal) {
    case platform::RuntimeFolderRefusal::None: break;
    case platform::RuntimeFolderRefusal::NotOwn:
      parts << translate(QStringLiteral(
                             "%1 belongs to another user or is not a folder, so QUORV and QUORVMON cannot reach each "
                             "other and the monitor does not run. Have it deleted (by an administrator if need be) or "
                             "set XDG_RUNTIME_DIR to a folder of your own, then start QUORV again."))
                   .arg(Native(state.Path));
      break;
    case platform::RuntimeFolderRefusal::Unsafe:
      parts << translate(QStringLiteral(
                             "The folder %1 cannot be used safely: it cannot be made, or other users can change it. "
                             "QUORV and QUORVMON cannot reach each other and the monitor does not run. Check the "
                             "folder and the one it is in, then start QUORV again."))
                   .arg(Native(state.Path));
      break;
  }
  return parts.join(QStringLiteral("\n\n"));
}

QMessageBox* ShowRuntimeFolderReport(const platform::RuntimeFolderState& state, const TReportTranslate& translate) {
  const QString text = RuntimeFolderReportText(state, translate);
  if (text.isEmpty()) return nullptr;
  QMessageBox* box = MakeRuntimeFolderBox(text, translate);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->show();
  return box;
}

void ShowRuntimeFolderReportAndWait(const platform::RuntimeFolderState& state, const TReportTranslate& translate) {
  const QString text = RuntimeFolderReportText(state, translate);
  if (text.isEmpty()) return;
  QMessageBox* box = MakeRuntimeFolderBox(text, translate);
  box->exec();
  delete box;
}

}  // namespace quorv
