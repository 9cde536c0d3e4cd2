// The profile page of the main window: RESTORE and the hidden RESET ALL put profiles back
// to their factory contents, LOAD FILE and SAVE AS move the current profile through a
// ".pfd" file, and the macro copies held by the buttons are renewed from the macro store
// after every switch, reset or load. The profile switch itself is in main_form_profiles.cpp.
#include <QEvent>
#include <QMouseEvent>
#include <memory>

#include "config/main_window/button_function_entry.h"
#include "ui/controls/skin_button.h"
#include "ui/dialogs/message_dialog.h"
#include "config/dialogs/profile_file_dialogs.h"
#include "ui/event_guard.h"
#include "config/main_window/main_form.h"
#include "ui/language/translate.h"
#include "core/device_commands.h"
#include "core/device_memory_map.h"
#include "core/tdm.h"
#include "core/text16.h"
#include "core/ui_macro_class.h"
#include "core/ui_macro_set_class.h"
#include "platform/utf16.h"

namespace quorv {
namespace {

constexpr std::uint8_t kMacroFunctionGroup = 4;
// The items of the MACRO submenu: 1102 + the macro's index in the current macro class.
constexpr std::int32_t kFirstMacroMenuItemId = 1102;
constexpr std::int32_t kEndMacroMenuItemId = 1200;

// LOAD FILE, SAVE AS and the page tabs answer the release of any mouse button. QAbstractButton reports
// only the left one (and the keyboard) as `released`; this adds the others.
class TOtherButtonsMouseUp : public QObject {
 public:
  TOtherButtonsMouseUp(QObject* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) {
      action_();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> action_;
};

}  // namespace

void ConnectMouseUp(TQUORVCFGMAIN* form, TSkinButton* button, std::function<void()> action) {
  QObject::connect(button, &QAbstractButton::released, form, Guarded(action));
  button->installEventFilter(new TOtherButtonsMouseUp(button, Guarded(action)));
}

namespace {

// The name of the macro a button entry refers to. The entry's name field holds 31 units
// and is written full, so a longer name arrives cut and would never match its macro
// again; the macro copy in the same entry holds up to 50 units, and when it carries on
// from the cut name, it is the name the button was given.
std::string AssignedMacroName(const TBUTTONFUNCINFO& entry) {
  const std::u16string name = ReadText16(entry.MacroName);
  if (name.size() == std::size(entry.MacroName)) {
    const std::u16string full = ReadText16(entry.MacroKeyInfo.szMacroName);
    if (full.size() > name.size() && full.compare(0, name.size(), name) == 0) return platform::Utf16ToUtf8(full);
  }
  return platform::Utf16ToUtf8(name);
}

// The data module's side of LOAD FILE, with one check more: the loaded record takes the
// current profile's place only when the window can show it. A record of the right size
// and version that claims more than seven buttons would be stored, and the window, which
// redraws every button the record claims, could then not even open at the next start.
class TCheckedLoadHost : public TDMProfileFileHost {
 public:
  explicit TCheckedLoadHost(TDM& dm) : TDMProfileFileHost(dm), dm_(dm) {}

  bool Refused() const { return refused_; }

  TMouseProfileInfo& CurrentProfileInfo() override { return *loaded_; }
  void SaveCurrentProfileInfoToRegistry() override {
    const std::int32_t buttons = loaded_->ConfigInfo.ButtonCount;
    refused_ = buttons < 0 || buttons > kButtonCount;
    if (refused_) return;
    dm_.FCurrentProfileInfo = *loaded_;
    TDMProfileFileHost::SaveCurrentProfileInfoToRegistry();
  }
  void SaveBackToProfileGroupSettingInfo() override {
    if (!refused_) TDMProfileFileHost::SaveBackToProfileGroupSettingInfo();
  }
  void SaveProfileGroupSettingInfoToRegistry() override {
    if (!refused_) TDMProfileFileHost::SaveProfileGroupSettingInfoToRegistry();
  }

 private:
  TDM& dm_;
  std::unique_ptr<TMouseProfileInfo> loaded_ = std::make_unique<TMouseProfileInfo>();
  bool refused_ = false;
};

void MakeDisabled(TBUTTONFUNCINFO& entry) {
  entry = TBUTTONFUNCINFO{};
  MakeDisabledFunction(entry);
}

}  // namespace

void TQUORVCFGMAIN::ConnectProfilePageHandlers() {
  connect(BtnRestor, &QAbstractButton::clicked, this, Guarded([this] { BtnRestorClick(); }));
  connect(BtnRestoreall, &QAbstractButton::clicked, this, Guarded([this] { BtnRestoreallClick(); }));
  ConnectMouseUp(this, BtnLoad, [this] { BtnLoadMouseUp(); });
  ConnectMouseUp(this, BtnSave, [this] { BtnSaveMouseUp(); });
}

bool TQUORVCFGMAIN::BtnRestorClick() {
  // An apply running further up the stack is writing the profiles and clears their
  // changed flags as it goes: a reset in between could be marked sent without being sent.
  // It is asked for (and carried out) once the apply has ended.
  if (IsApplying()) {
    AskAfterApply(TAskedDuringApply::Restore);
    return false;
  }
  const std::int32_t asked = FDM.ProfileIndex();
  if (ShowConfirmDialog(Translate(QStringLiteral("RESET THIS PROFILE")),
                        Translate(QStringLiteral("ARE YOU SURE YOU WANT TO RESET THIS PROFILE ?")),
                        Translate(QStringLiteral("RESET THE CURRENT PROFILE BACK TO FACTORY SETTING."))) != 1)
    return false;
  // The question is modal, but the monitor's profile choice still comes in while it is
  // open: the answer was about the profile shown then, never about the one switched to.
  if (FDM.ProfileIndex() != asked) return false;
  FDM.RestoreCurrentProfileInfoToDefault();
  RebuildMacroMenu();
  SendProfileCPIBlock(FDM.FCurrentProfileInfo, FDM.ProfileIndex());
  RefreshAllFromAllSettings();
  SettingsChanged = true;
  return true;
}

bool TQUORVCFGMAIN::BtnRestoreallClick() {
  if (IsApplying()) {
    AskAfterApply(TAskedDuringApply::RestoreAll);
    return false;
  }
  if (ShowConfirmDialog(Translate(QStringLiteral("RESET ALL PROFILES")),
                        Translate(QStringLiteral("ARE YOU SURE YOU WANT TO RESET ALL PROFILES BACK TO FACTORY SETTINGS  ?")),
                        Translate(QStringLiteral("RESET THE CURRENT PROFILE BACK TO FACTORY SETTING."))) != 1)
    return false;
  FDM.RestoreAllProfileInfoToDefault();
  // A full switch to the fifth profile: it is written to the mouse and the monitor told.
  BtnProfile1Click(BtnProfile[4]);
  SendProfileCPIBlock(FDM.FCurrentProfileInfo, FDM.ProfileIndex());
  // The five reset profiles exist only in memory until the next Apply: closing the window
  // must offer to save them, as it does after a reset of one profile.
  SettingsChanged = true;
  return true;
}

bool TQUORVCFGMAIN::BtnLoadMouseUp() {
  // The loaded file replaces the current profile; inside an apply that would change the
  // profile being written: the file is chosen once the apply has ended.
  if (IsApplying()) {
    AskAfterApply(TAskedDuringApply::Load);
    return false;
  }
  TCheckedLoadHost host(FDM);
  int result = LoadProfileFromFile(host, FProfilePath);
  if (result == kProfileLoaded && host.Refused()) result = kProfileNotAProfile;
  switch (result) {
    case kProfileLoaded:
      RefreshMacroAssignments();
      RebuildMacroMenu();
      uiCommandSetting1.SetData(&FDM.FProfileSettingGroup, sizeof(TProfileSettingGroup));
      if (FDM.HasSaveFailures()) {
        // Loaded into the window but not stored: it stays changed for APPLY.
        SettingsChanged = true;
        ReportSaveFailures();
      }
      break;
    case kProfileNotAProfile:
      ShowMessageDialog(Translate(QStringLiteral("WARNING")),
                        Translate(QStringLiteral("GAMING MOUSE PROFILE VERSION INCORRECT!")));
      break;
    default:  // cancelled: nothing
      break;
  }
  return result == kProfileLoaded;
}

void TQUORVCFGMAIN::BtnSaveMouseUp() { SaveProfileToFile(FDM, FProfilePath); }

void TQUORVCFGMAIN::SendProfileCPIBlock(const TMouseProfileInfo& record, std::int32_t profile) {
  // Encoded first: a block that cannot be encoded is a range error before anything is sent.
  const TCPIBlock block = BuildCPIBlock(record);
  const std::uint16_t address = CPIBlockAddress(profile);
  PumpMessagesSleep100();
  // Without a mouse the write fails quietly; the mouse gets the block with the next Apply.
  WriteCPIBlock(*uiHIDData1, block, address);
  PumpMessages();
}

void TQUORVCFGMAIN::RefreshMacroAssignments() {
  for (TBUTTONFUNCINFO& entry : FDM.FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo) {
    if (entry.FunctionGroup != kMacroFunctionGroup) continue;
    const std::string set = ReadText(entry.MacroSetName);
    const std::string name = AssignedMacroName(entry);
    if (!FMacroSetClass->MacroSetExist(set)) {
      MakeDisabled(entry);
      continue;
    }
    FMacroSetClass->SwitchToMacroSet(std::string_view(set));
    const TuiMacroClass& macros = FMacroSetClass->CurrentMacroClass();
    const std::int32_t index = macros.IndexOfMacroName(name);
    if (index < 0) {
      MakeDisabled(entry);
      continue;
    }
    entry.MacroKeyInfo = macros.MacroKeyInfoList()[static_cast<std::size_t>(index)];
    entry.MacroKeyInfo.nMacroIndex = static_cast<std::uint16_t>(index);
    // The menu item of a macro is its place in the list; a macro that moved keeps its
    // button, and the caption and menu mark must follow it, not the old place.
    if (entry.MenuItemID >= kFirstMacroMenuItemId && entry.MenuItemID < kEndMacroMenuItemId)
      entry.MenuItemID = kFirstMacroMenuItemId + index;
  }
}

}  // namespace quorv
