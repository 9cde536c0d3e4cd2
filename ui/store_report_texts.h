#pragma once
// Texts of the reports on the store that both programs show (translated before shown).
namespace quorv {

// Caption of the boxes that carry these reports.
inline constexpr const char* StoreReportCaption = "WARNING";
// Saves that failed; the lines that follow name each record, its file and the reason.
inline constexpr const char* SettingsNotSavedText = "THESE SETTINGS COULD NOT BE SAVED AND STAY CHANGED:";
// Stored data found damaged, replaced, and kept aside; the lines that follow name each.
inline constexpr const char* DamagedDataText = "DAMAGED SETTINGS WERE REPLACED BY FACTORY SETTINGS, THEIR DATA WAS KEPT:";
// Files the programs can do without (the style sheet, the icon, the desktop's folder list)
// that are there but cannot be read, left as they are; the lines that follow name each file,
// the reason and what is used instead.
inline constexpr const char* UnreadableFilesText = "THESE FILES CAN NOT BE READ, THE PROGRAM WORKS WITHOUT THEM:";
// Profile folders that cannot be made or used; the lines that follow name each folder and
// the system's reason.
inline constexpr const char* ProfileFolderUnusableText = "THE PROFILE FOLDER CAN NOT BE USED, NO PROFILE FILE IS SAVED IN IT:";
// A profile file chosen to save to could not be written for a reason other than a
// permission; the line that follows names the file and the system's reason.
inline constexpr const char* ProfileFileNotSavedText = "THE PROFILE FILE COULD NOT BE SAVED:";
// "ui.local" could not be read; the line that follows gives the reason.
inline constexpr const char* LanguageFileDamagedText = "THE LANGUAGE FILE CAN NOT BE READ, THE TEXTS STAY IN ENGLISH:";

}  // namespace quorv
