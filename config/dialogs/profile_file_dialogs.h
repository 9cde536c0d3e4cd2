#pragma once
// Loading and saving one profile as a ".pfd" file: the file is the profile record's 92440
// bytes as they are stored, so files written by earlier versions load unchanged.
//
// The routines ask for the file through a file chooser that tests replace, and work on
// the current profile through TProfileFileHost: the few operations of the data module
// they need, so that they do not depend on how the data module is built.
#include <QString>
#include <memory>

#include "core/records.h"
#include "core/tdm.h"
#include "core/ui_profile.h"

namespace quorv {

// Asks the user for a file; an empty result means the user cancelled.
class TProfileFileChooser {
 public:
  virtual ~TProfileFileChooser() = default;
  virtual QString GetOpenFileName(const QString& folder, const QString& filter) = 0;
  virtual QString GetSaveFileName(const QString& folder, const QString& filter, const QString& defaultSuffix) = 0;
};

// Qt's file dialogs, in the program's language (config/dialogs/program_file_dialog.h).
class TQtFileChooser : public TProfileFileChooser {
 public:
  QString GetOpenFileName(const QString& folder, const QString& filter) override;
  QString GetSaveFileName(const QString& folder, const QString& filter, const QString& defaultSuffix) override;
};

// The program-wide chooser; TQtFileChooser until something else is installed. Installing
// null restores it.
TProfileFileChooser& ProfileFileChooser();
void SetProfileFileChooser(std::shared_ptr<TProfileFileChooser> chooser);

// What the file routines need of the data module.
class TProfileFileHost {
 public:
  virtual ~TProfileFileHost() = default;
  // The working copy of the current profile that the windows edit.
  virtual TMouseProfileInfo& CurrentProfileInfo() = 0;
  // The stored copy of the current profile, byte for byte.
  virtual const TMemoryStream& CurrentProfileStream() const = 0;
  // Writes the working copy into the stored copy, marks the profile changed, and saves it
  // to its registry value.
  virtual void SaveCurrentProfileInfoToRegistry() = 0;
  virtual void SaveBackToProfileGroupSettingInfo() = 0;
  virtual void SaveProfileGroupSettingInfoToRegistry() = 0;
};

// The data module's side of the file routines.
class TDMProfileFileHost : public TProfileFileHost {
 public:
  explicit TDMProfileFileHost(TDM& dm) : FDM(dm) {}
  TMouseProfileInfo& CurrentProfileInfo() override { return FDM.FCurrentProfileInfo; }
  const TMemoryStream& CurrentProfileStream() const override { return FDM.ProfileGroup(FDM.ProfileIndex()).Stream(); }
  void SaveCurrentProfileInfoToRegistry() override { FDM.SaveCurrentProfileInfoToRegistry(); }
  void SaveBackToProfileGroupSettingInfo() override { FDM.SaveBackToProfileGroupSettingInfo(); }
  void SaveProfileGroupSettingInfoToRegistry() override { FDM.SaveProfileGroupSettingInfoToRegistry(); }

 private:
  TDM& FDM;
};

inline constexpr int kProfileLoaded = 1;
inline constexpr int kProfileLoadCancelled = 2;
inline constexpr int kProfileNotAProfile = 3;
inline constexpr int kProfileSaved = 1;
inline constexpr int kProfileNotSaved = 0;

// The message shown when the folder of the profile file may not be written to; it is
// shown as it stands, untranslated, in the system's plain message box.
inline constexpr const char* kNoPermissionText = "No permission to save file!please change directory!";

// Lets the user pick a ".pfd" file and makes it the current profile: 1 loaded, 2
// cancelled, 3 not a profile (not exactly one profile record long, unreadable, or not of
// version 261), in which case nothing changes.
int LoadProfileFromFile(TProfileFileHost& host, const QString& folder);

// Lets the user pick a file name and writes the current profile's stored copy to it,
// replacing the file atomically: 1 saved, 0 cancelled or not written. A folder this user
// may not write to gets the permission message; any other failure (a full disk) is told
// with the file's name and the system's reason.
int SaveProfileToFile(TProfileFileHost& host, const QString& folder);

// The same on the data module.
int LoadProfileFromFile(TDM& dm, const QString& folder);
int SaveProfileToFile(TDM& dm, const QString& folder);

}  // namespace quorv
