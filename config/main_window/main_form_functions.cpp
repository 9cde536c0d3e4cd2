// The button functions of the GENERAL page: each of the seven markers opens the
// button-function menu, and the chosen item becomes that button's function in the current
// profile, after asking for a key, a combination, a fire key or a macro where the function
// needs one. The wheel-function menu works the same way for the two wheel directions,
// whose markers the window keeps hidden. What an id writes into an entry is in
// button_function_assignment.cpp; this file asks, checks the limits and stores.
#include <QEvent>
#include <cstring>
#include <memory>

#include "config/main_window/button_function_assignment.h"
#include "config/main_window/button_function_entry.h"
#include "ui/controls/skin_button.h"
#include "config/dialogs/combo_key_dialog.h"
#include "config/dialogs/fire_key_dialog.h"
#include "ui/dialogs/message_dialog.h"
#include "config/dialogs/single_key_dialog.h"
#include "ui/event_guard.h"
#include "ui/image_data_base.h"
#include "config/macro_manager/macro_manager_form.h"
#include "config/main_window/main_form.h"
#include "config/menus/program_menus.h"
#include "config/menus/ui_menu_ex.h"
#include "ui/language/translate.h"
#include "core/range_error.h"
#include "core/tdm.h"
#include "core/text16.h"
#include "core/ui_macro_class.h"
#include "core/ui_macro_set_class.h"

namespace quorv {
namespace {

// Runs the marker's enter and leave handlers; QAbstractButton has no signal for them.
class TMarkerHover : public QObject {
 public:
  TMarkerHover(QObject* parent, std::function<void()> enter, std::function<void()> leave)
      : QObject(parent), enter_(std::move(enter)), leave_(std::move(leave)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Enter) enter_();
    if (event->type() == QEvent::Leave) leave_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> enter_, leave_;
};

void FillMenuLevel(TuiMenuItemsEx& level, const std::vector<TMenuItemSpec>& items) {
  level.Clear();
  for (const TMenuItemSpec& spec : items) {
    TuiMenuItemEx& item = level.Add(spec.Caption);
    FillMenuLevel(item.SubItems(), spec.SubItems);
  }
}

TBUTTONFUNCINFO DisabledEntry() {
  TBUTTONFUNCINFO entry;
  std::memset(&entry, 0, sizeof entry);
  MakeDisabledFunction(entry);
  return entry;
}

bool IsMacroItem(std::int32_t id) { return id >= kFirstMacroItemMenuId && id < kEndMacroItemMenuId; }

void ShowMacroLimitMessage() {
  ShowMessageDialog(Translate(QStringLiteral("WARNING!")),
                    Translate(QStringLiteral("YOU CAN ASSIGN MACROS TO BUTTONS SHALL NOT EXCEED 5 .")));
}


// The key dialogs are modal, but the monitor's profile choice still comes in while one is
// open. An entry edited in a dialog belongs to the profile it was read from: when the
// window has switched meanwhile, it goes into that profile's record, not the one shown.
// True when it was stored that way.
bool StoredInLeftProfile(TDM& dm, std::int32_t profile, bool wheel, int index, const TBUTTONFUNCINFO& entry) {
  if (dm.ProfileIndex() == profile) return false;
  auto record = std::make_unique<TMouseProfileInfo>();
  if (!dm.ReadProfileInfo(*record, profile)) return false;
  TMOUSECONFIGINFO& config = record->ConfigInfo;
  if (wheel)
    At(config.VWheelButtonFuncInfo, index, "wheel") = entry;
  else
    At(config.ButtonFuncInfo, index, "button") = entry;
  dm.SaveBackToProfileInfo(*record, profile);
  dm.SetProfileChanged(profile, true);
  SettingsChanged = true;
  return true;
}

}  // namespace

void TQUORVCFGMAIN::CreateFunctionMenus() {
  UIMENUEX1 = std::make_unique<TuiMenuEx>();
  SetUpButtonFunctionMenu(*UIMENUEX1);
  FillMenuLevel(UIMENUEX1->Items(), ButtonFunctionMenuItems());
  UIMENUEX1->OnItemsClick = [this](TuiMenuItemEx&, const QString& name, std::uint32_t id, void*, std::int32_t) {
    RunGuarded([&] { uiMenuEx1ItemsClick(name, id); });
  };
  uiMenuEx2 = std::make_unique<TuiMenuEx>();
  SetUpWheelFunctionMenu(*uiMenuEx2, ImageDataBase());
  FillMenuLevel(uiMenuEx2->Items(), WheelFunctionMenuItems());
  uiMenuEx2->OnItemsClick = [this](TuiMenuItemEx&, const QString& name, std::uint32_t id, void*, std::int32_t) {
    RunGuarded([&] { uiMenuEx2ItemsClick(name, id); });
  };
  // The macro manager window; tests may put a recorder in its place.
  MacroManagerLauncher = [](TuiMacroSetClass& store, std::string& name) {
    QString chosenName = QString::fromStdString(name);
    bool chosen = false;
    const int result = ShowMacroManager(store, chosenName, chosen);
    if (result == 1 && chosen) name = chosenName.toStdString();
    return result;
  };
}

void TQUORVCFGMAIN::ConnectMarkerHandlers() {
  // The wheel markers stay without handlers: the wheel directions keep their functions.
  for (TSkinButton* marker : FConfigButtonSet) {
    connect(marker, &QAbstractButton::clicked, this, Guarded([this, marker] { BtnSet1Click(marker); }));
    marker->installEventFilter(new TMarkerHover(
        marker, Guarded([this, marker] { BtnSet1MouseEnter(marker); }),
        Guarded([this, marker] { BtnSet1MouseLeave(marker); })));
  }
}

// ---- markers

void TQUORVCFGMAIN::BtnSet1Click(TSkinButton* sender) {
  const auto b = static_cast<std::int32_t>(CheckedIndex(sender->Tag(), kMarkerCount, "button"));
  FSelectedButtonIndex = b;
  UIMENUEX1->ShowMainMenu(FDM.FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo[b].MenuItemID, sender,
                          TvgPlacement::vgPlacementMouse);
}

void TQUORVCFGMAIN::BtnSet1MouseEnter(TSkinButton* sender) { SetButtonHint(sender->Tag()); }

void TQUORVCFGMAIN::BtnSetWheelButtonClick(TSkinButton* sender) {
  FSelectedWheelButtonIndex = static_cast<std::int32_t>(CheckedIndex(sender->Tag(), kWheelMarkerCount, "wheel"));
  const QPoint corner = sender->mapToGlobal(QPoint(0, 0));
  uiMenuEx2->ShowMainMenu(0, sender, TvgPlacement::vgPlacementAbsolute,
                          TvgBounds{static_cast<double>(corner.x() - 1), static_cast<double>(corner.y()), 0, 0});
}

void TQUORVCFGMAIN::BtnSet9MouseEnter(TSkinButton* sender) {
  const TBUTTONFUNCINFO& entry = At(FDM.FCurrentProfileInfo.ConfigInfo.VWheelButtonFuncInfo, sender->Tag(), "wheel");
  sender->setToolTip(ButtonHintOf(entry));
}

void TQUORVCFGMAIN::SetButtonHint(int button) {
  const TBUTTONFUNCINFO& entry = At(FDM.FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo, button, "button");
  TSkinButton* marker = FConfigButtonSet[CheckedIndex(button, FConfigButtonSet.size(), "button")];
  QString hint = ButtonHintOf(entry);
  // A caption cut to fit its marker is read whole in the hint.
  if (hint.isEmpty() && marker->TextElided()) hint = marker->text();
  if (marker->toolTip() != hint) marker->setToolTip(hint);  // a change is told to a screen reader
}

// ---- menu choices

void TQUORVCFGMAIN::uiMenuEx1ItemsClick(const QString&, std::uint32_t AMenuItemID) {
  AssignButtonFunction(CheckedNarrow<std::int32_t>(AMenuItemID, "menu item id"));
  // Also after a refusal or a cancelled dialog: the close asks to save all the same.
  SettingsChanged = true;
}

void TQUORVCFGMAIN::uiMenuEx2ItemsClick(const QString&, std::uint32_t AMenuItemID) {
  AssignWheelFunction(CheckedNarrow<std::int32_t>(AMenuItemID, "menu item id"));
  // A wheel function is an edit like any other: without the flag, closing the window
  // would not offer to save it.
  SettingsChanged = true;
}

void TQUORVCFGMAIN::AssignButtonFunction(std::int32_t id) {
  const auto b = static_cast<int>(CheckedIndex(FSelectedButtonIndex, kButtonCount, "button"));
  TBUTTONFUNCINFO (&buttons)[kButtonCount] = FDM.FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo;
  const TSelectedMenuItemInfo selected = DecodeMenuItemId(id, *FMacroSetClass);
  TBUTTONFUNCINFO entry = buttons[b];
  const std::int32_t profile = FDM.ProfileIndex();

  if (CountClickButtons(buttons) <= 1 && entry.FunctionCode == kCodeLeftClick) {
    ShowMessageDialog(Translate(QStringLiteral("WARNING")),
                      Translate(QStringLiteral("AT LEAST ONE \"CLICK\" FUNCTION TO BE RETAINED.")));
    return;
  }

  if (id == kSingleKeyMenuItemId) {
    TSINGLEKEYINFO key = entry.SingleKey;
    if (EditSingleKey(key) != 1) return;
    AssignSingleKey(entry, key);
  } else if (id == kComboKeyMenuItemId) {
    TCOMBOKEYINFO combo = entry.ComboKey;
    if (EditComboKey(combo) != 1) return;
    AssignComboKey(entry, combo);
  } else if (id == kFireKeyMenuItemId) {
    TADVANCEDFIREKEYINFO fireKey = entry.FireKey;
    if (EditFireKey(fireKey) != 1) return;
    AssignFireKey(entry, fireKey);
  } else if (id == kMacroManagerMenuItemId) {
    AssignMacroFromManager(b);
    return;
  } else if (IsMacroItem(id)) {
    AssignMacroItem(b, id, selected);
    return;
  } else if (!AssignPlainButtonFunction(id, b, entry)) {
    // A folder item ("BASIC", "MACRO"...) assigns nothing: the marker goes on showing
    // the button's function rather than the folder's name.
    RefreshButtonCaption(b, EntryMenuItemId(buttons[b]));
    return;
  }
  SetButtonFunctionCode(entry);
  if (StoredInLeftProfile(FDM, profile, false, b, entry)) return;
  buttons[b] = entry;
  FDM.SaveBackToCurrentProfileInfo();
  RefreshButtonCaption(b, id);
}

bool TQUORVCFGMAIN::StoreMacroEntry(int button, const TBUTTONFUNCINFO& entry) {
  TBUTTONFUNCINFO& stored = FDM.FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo[button];
  const TBUTTONFUNCINFO backup = stored;
  stored = entry;
  if (CountMacroButtons(FDM.FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo) > kMaxMacroButtons) {
    stored = backup;
    ShowMacroLimitMessage();
    return false;
  }
  return true;
}

void TQUORVCFGMAIN::AssignMacroItem(int b, std::int32_t id, const TSelectedMenuItemInfo& selected) {
  FCurrentMacro = id % 100 - 2;
  TBUTTONFUNCINFO entry = FDM.FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo[b];
  AssignMacro(entry, id, selected.MacroSetName, selected.MacroName, FMacroSetClass->CurrentMacroClass(), FCurrentMacro);
  SetButtonFunctionCode(entry);
  if (!StoreMacroEntry(b, entry)) return;
  RefreshMacroAssignments();
  FDM.SaveBackToCurrentProfileInfo();
  RefreshButtonCaption(b, EntryMenuItemId(FDM.FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo[b]));
}

void TQUORVCFGMAIN::AssignMacroFromManager(int b) {
  TBUTTONFUNCINFO (&buttons)[kButtonCount] = FDM.FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo;
  FCurrentMacro = buttons[b].MacroKeyInfo.nMacroIndex;
  std::string name = ReadText(buttons[b].MacroKeyInfo.szMacroName);
  const TProfileSettingItem& setting =
      At(FDM.FProfileSettingGroup.ProfileSettingList, FDM.ProfileIndex(), "profile index");
  FMacroPath = QString::fromStdU16String(ReadText16(setting.MacroFolder));
  const std::int32_t profile = FDM.ProfileIndex();

  // Without a launcher the item changes nothing, as a manager closed without a choice.
  if (!MacroManagerLauncher || MacroManagerLauncher(*FMacroSetClass, name) != 1) return;
  const TuiMacroClass& macros = FMacroSetClass->CurrentMacroClass();
  FCurrentMacro = macros.IndexOfMacroName(name);
  // The set is read after the manager closed: the user may have switched sets in it, and
  // the macro copy below comes from the set that is current now.
  const std::string set = FMacroSetClass->CurrentMacroSetName();

  if (FDM.ProfileIndex() != profile) {
    // The monitor switched profiles while the manager was open: the choice is for the
    // button of the profile it was opened on.
    auto record = std::make_unique<TMouseProfileInfo>();
    if (!FDM.ReadProfileInfo(*record, profile)) return;
    TBUTTONFUNCINFO (&left)[kButtonCount] = record->ConfigInfo.ButtonFuncInfo;
    TBUTTONFUNCINFO entry = FCurrentMacro < 0 ? DisabledEntry() : left[b];
    if (FCurrentMacro >= 0) {
      AssignMacro(entry, kFirstMacroItemMenuId + FCurrentMacro, set, name, macros, FCurrentMacro);
      SetButtonFunctionCode(entry);
      const TBUTTONFUNCINFO backup = left[b];
      left[b] = entry;
      const bool tooMany = CountMacroButtons(left) > kMaxMacroButtons;
      left[b] = backup;
      if (tooMany) {
        ShowMacroLimitMessage();
        return;
      }
    }
    StoredInLeftProfile(FDM, profile, false, b, entry);
    RebuildMacroMenu();
    RefreshButtonCaptions();
    return;
  }

  if (FCurrentMacro < 0) {
    buttons[b] = DisabledEntry();
    RefreshMacroAssignments();
    RebuildMacroMenu();
    FDM.SaveBackToCurrentProfileInfo();
    RefreshButtonCaptions();
    return;
  }
  const std::int32_t newId = kFirstMacroItemMenuId + FCurrentMacro;
  TBUTTONFUNCINFO entry = buttons[b];
  AssignMacro(entry, newId, set, name, macros, FCurrentMacro);
  SetButtonFunctionCode(entry);
  if (!StoreMacroEntry(b, entry)) return;
  FDM.SaveBackToCurrentProfileInfo();
  RebuildMacroMenu();
  RefreshButtonCaption(b, newId);
  RefreshMacroAssignments();
  FDM.SaveBackToCurrentProfileInfo();
  RefreshButtonCaptions();
}

void TQUORVCFGMAIN::AssignWheelFunction(std::int32_t id) {
  const auto w = static_cast<int>(CheckedIndex(FSelectedWheelButtonIndex, kWheelMarkerCount, "wheel"));
  TBUTTONFUNCINFO& stored = FDM.FCurrentProfileInfo.ConfigInfo.VWheelButtonFuncInfo[w];
  TBUTTONFUNCINFO entry = stored;
  const std::int32_t profile = FDM.ProfileIndex();
  if (id == kWheelSingleKeyMenuItemId) {
    TSINGLEKEYINFO key = entry.SingleKey;
    if (EditSingleKey(key) != 1) return;
    AssignWheelSingleKey(entry, key);
  } else if (id == kWheelComboKeyMenuItemId) {
    TCOMBOKEYINFO combo = entry.ComboKey;
    if (EditComboKey(combo) != 1) return;
    AssignWheelComboKey(entry, combo);
  } else if (!AssignPlainWheelFunction(id, entry)) {
    RefreshWheelCaption(w, EntryMenuItemId(stored));
    return;
  }
  SetWheelFunctionCode(entry);
  if (StoredInLeftProfile(FDM, profile, true, w, entry)) return;
  stored = entry;
  FDM.SaveBackToCurrentProfileInfo();
  RefreshWheelCaption(w, id);
}

// ---- the MACRO submenu and the captions

void TQUORVCFGMAIN::RebuildMacroMenu() {
  TuiMenuItemsEx& submenu = UIMENUEX1->Items().GetItem(kMacroFolderMenuItemId - 1).SubItems();
  submenu.Clear();
  for (const QString& caption : MacroSubmenuCaptions(FMacroSetClass->CurrentMacroClass())) submenu.Add(caption);
}

}  // namespace quorv
