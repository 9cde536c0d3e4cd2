#include "config/dialogs/profile_file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "config/dialogs/program_file_dialog.h"
#include "platform/atomic_file.h"
#include "ui/dialog_opener.h"
#include "ui/dialogs/message_dialog.h"
#include "ui/language/translate.h"
#include "ui/store_report_texts.h"

namespace quorv {
namespace {

constexpr std::int32_t kProfileVersion = 261;
const QString kProfileFilter = QStringLiteral("pfd (*.pfd)");

std::shared_ptr<TProfileFileChooser>& InstalledChooser() {
  static std::shared_ptr<TProfileFileChooser> chooser;
  return chooser;
}

QString StartFolder(const QString& folder) {
  QString start = folder;
  start.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (!start.isEmpty() && !start.endsWith(QLatin1Char('/'))) start += QLatin1Char('/');
  return start;
}

std::filesystem::path PathOf(const QString& file) { return std::filesystem::path(file.toStdString()); }

// The record in `file`, when the file is exactly one profile record long and carries the
// version of a valid profile. The size is checked before reading, so a huge file is never
// read, and the bytes read are the ones used.
std::optional<TMouseProfileInfo> ReadProfileFile(const QString& file) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(PathOf(file), error);
  if (error || size != sizeof(TMouseProfileInfo)) return std::nullopt;
  // Capped at the record: a file grown since its size was looked at is refused, not read.
  const auto bytes = platform::ReadWholeFile(PathOf(file), nullptr, sizeof(TMouseProfileInfo));
  if (!bytes || bytes->size() != sizeof(TMouseProfileInfo)) return std::nullopt;
  TMouseProfileInfo record;
  std::memcpy(&record, bytes->data(), sizeof record);
  if (record.ProfileHeader.FFileVersion != kProfileVersion) return std::nullopt;
  return record;
}

void ShowNoPermission() {
  QMessageBox box(QMessageBox::Warning, QString(), QString::fromLatin1(kNoPermissionText), QMessageBox::Ok);
  MakeTransientFor(box, DialogOpener());
  box.exec();
}

bool IsPermissionError(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Whether this user may not create files in `folder`: the permission message is the answer
// then. Any other cause of a failed save is told with the system's own reason.
bool WriteRefused(const std::filesystem::path& folder) {
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0 && IsPermissionError(errno);
}

// A save that failed for another cause than a permission (a full disk, a folder that went
// away): the file and the system's reason, as the report of a failed APPLY names them.
void ShowNotSaved(const QString& file, const std::string& reason) {
  ShowReportDialog(Translate(QString::fromLatin1(StoreReportCaption)), Translate(QString::fromLatin1(ProfileFileNotSavedText)),
                   {QFileInfo(file).fileName() + QStringLiteral(": ") + QString::fromStdString(reason)});
}

}  // namespace

// The file dialogs keep Qt's own look, so they get no parent widget (it would hand them the
// skin's style sheet); they are tied to the window that opened them all the same.
QString TQtFileChooser::GetOpenFileName(const QString& folder, const QString& filter) {
  const std::unique_ptr<QFileDialog> dialog = MakeProgramFileDialog(folder, filter);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  MakeTransientFor(*dialog, DialogOpener());
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
  return dialog->selectedFiles().constFirst();
}

QString TQtFileChooser::GetSaveFileName(const QString& folder, const QString& filter, const QString& defaultSuffix) {
  const std::unique_ptr<QFileDialog> dialog = MakeProgramFileDialog(folder, filter);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setDefaultSuffix(defaultSuffix);
  MakeTransientFor(*dialog, DialogOpener());
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
  return dialog->selectedFiles().constFirst();
}

TProfileFileChooser& ProfileFileChooser() {
  auto& chooser = InstalledChooser();
  if (!chooser) chooser = std::make_shared<TQtFileChooser>();
  return *chooser;
}

void SetProfileFileChooser(std::shared_ptr<TProfileFileChooser> chooser) { InstalledChooser() = std::move(chooser); }

int LoadProfileFromFile(TProfileFileHost& host, const QString& folder) {
  const QString file = ProfileFileChooser().GetOpenFileName(StartFolder(folder), kProfileFilter);
  if (file.isEmpty()) return kProfileLoadCancelled;
  const std::optional<TMouseProfileInfo> record = ReadProfileFile(file);
  if (!record) return kProfileNotAProfile;
  // The loaded profile takes the current profile's place (and keeps its own creation
  // time); saving it back marks it changed, so the next apply sends it to the mouse.
  host.CurrentProfileInfo() = *record;
  host.SaveCurrentProfileInfoToRegistry();
  host.SaveBackToProfileGroupSettingInfo();
  host.SaveProfileGroupSettingInfoToRegistry();
  return kProfileLoaded;
}

int SaveProfileToFile(TProfileFileHost& host, const QString& folder) {
  const QString file = ProfileFileChooser().GetSaveFileName(StartFolder(folder), kProfileFilter, QStringLiteral("pfd"));
  if (file.isEmpty()) return kProfileNotSaved;
  const TMemoryStream& stream = host.CurrentProfileStream();
  // As the data module does for its own files, a missing folder is created first.
  const std::filesystem::path into = PathOf(file).parent_path();
  std::error_code made;
  std::filesystem::create_directories(into, made);
  if ((made && IsPermissionError(made.value())) || WriteRefused(into)) {
    ShowNoPermission();
    return kProfileNotSaved;
  }
  std::string reason;
  if (!platform::WriteFileAtomically(PathOf(file), stream, &reason)) {
    // Refused after all (the folder's rights changed meanwhile) or failed for another cause.
    if (WriteRefused(into)) ShowNoPermission();
    else ShowNotSaved(file, reason);
    return kProfileNotSaved;
  }
  return kProfileSaved;
}

int LoadProfileFromFile(TDM& dm, const QString& folder) {
  TDMProfileFileHost host(dm);
  return LoadProfileFromFile(host, folder);
}

int SaveProfileToFile(TDM& dm, const QString& folder) {
  TDMProfileFileHost host(dm);
  return SaveProfileToFile(host, folder);
}

}  // namespace quorv
