// What the store could not do, told in the window: saves that failed (the record, its file
// and the system's reason; the settings stay changed) and, once after the start, profile
// folders that cannot be used and stored data that was found damaged, what replaced it
// and where its bytes were kept, and files the program does without that were found
// unreadable, left as they are, with what is used instead.
#include <QStringList>
#include <QTimer>

#include "ui/dialogs/message_dialog.h"
#include "ui/event_guard.h"
#include "config/main_window/main_form.h"
#include "ui/store_report_texts.h"
#include "ui/language/translate.h"
#include "ui/language/ui_language.h"
#include "core/tdm.h"
#include "core/ui_macro_set_class.h"
#include "platform/optional_files.h"
#include "platform/system_mouse_settings.h"

namespace quorv {
namespace {

QStringList Lines(const std::vector<std::string>& lines) {
  QStringList list;
  for (const std::string& line : lines) list.append(QString::fromStdString(line));
  return list;
}

void ShowReport(const char* text, const std::vector<std::string>& lines) {
  ShowReportDialog(Translate(QString::fromLatin1(ApplyWarningCaption)), Translate(QString::fromLatin1(text)), Lines(lines));
}

}  // namespace

void TQUORVCFGMAIN::ShowSaveFailures(const std::vector<std::string>& lines) { ShowSaveFailures(SettingsNotSavedText, lines); }

void TQUORVCFGMAIN::ShowSaveFailures(const char* text, const std::vector<std::string>& lines) {
  if (!lines.empty()) ShowReport(text, lines);
}

bool TQUORVCFGMAIN::ReportSaveFailures() {
  const std::vector<std::string> failed = FDM.TakeSaveFailures();
  ShowSaveFailures(failed);
  return !failed.empty();
}

void TQUORVCFGMAIN::QueueSaveFailureReport() {
  if (FSaveReportQueued) return;
  FSaveReportQueued = true;
  QTimer::singleShot(0, this, Guarded([this] {
    FSaveReportQueued = false;
    const std::vector<std::string> failed = FDM.TakeSaveFailures();
    if (failed.empty()) return;
    std::string text;
    for (const std::string& line : failed) text += line + "\n";
    if (text == FLastQueuedSaveReport) return;
    FLastQueuedSaveReport = text;
    ShowSaveFailures(failed);
  }));
}

void TQUORVCFGMAIN::ShowStartNotices() {
  if (FStartNoticesShown) return;
  FStartNoticesShown = true;
  std::vector<std::string> damaged = FDM.TakeDamageNotices();
  for (std::string& line : FMacroSetClass->TakeDamageNotices()) damaged.push_back(std::move(line));
  for (std::string& line : platform::TakeUnreadableMouseSettings()) damaged.push_back(std::move(line));
  std::vector<std::string> failed = FDM.TakeSaveFailures();
  failed.insert(failed.end(), FStartSaveFailures.begin(), FStartSaveFailures.end());
  FStartSaveFailures.clear();
  if (const std::vector<std::string> folders = FDM.TakeFolderNotices(); !folders.empty())
    ShowReport(ProfileFolderUnusableText, folders);
  if (!damaged.empty()) ShowReport(DamagedDataText, damaged);
  if (const std::vector<std::string> unreadable = platform::TakeUnreadableFiles(); !unreadable.empty())
    ShowReport(UnreadableFilesText, unreadable);
  if (!failed.empty()) ShowReport(SettingsNotSavedText, failed);
  if (const std::string& error = uiLanguage1->LastLoadError(); !error.empty()) ShowReport(LanguageFileDamagedText, {error});
}

void TQUORVCFGMAIN::ShowUnreadableFiles() {
  if (!FStartNoticesShown) return;  // the start's notices take them
  if (const std::vector<std::string> lines = platform::TakeUnreadableFiles(); !lines.empty())
    ShowReport(UnreadableFilesText, lines);
}

}  // namespace quorv
