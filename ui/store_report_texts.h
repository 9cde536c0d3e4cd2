#pragma once
// Texts of the reports on the store that both programs show (translated before shown).
namespace quorv {

// Caption of the boxes that carry these reports.
inline constexpr const char* StoreReportCaption = "WARNING";
// Saves that failed; the lines that follow name each record, its file and the reason.
inline constexpr const char* SettingsNotSavedText = "THESE SETTINGS COULD NOT BE SAVED AND STAY CHANGED:";
// Stored data found damaged, replaced, and kept aside; the lines that follow name each.
inline constexpr const char* DamagedDataText = "DAMAGED SETTINGS WERE REPLACED BY FACTORY SETTINGS, THEIR DATA WAS KEPT:";
// "ui.local" could not be read; the line that follows gives the reason.
inline constexpr const char* LanguageFileDamagedText = "THE LANGUAGE FILE CAN NOT BE READ, THE TEXTS STAY IN ENGLISH:";

}  // namespace quorv
