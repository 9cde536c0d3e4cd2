#pragma once
// The stored settings damaged as a crash in the middle of a write leaves them, and the
// report windows that tell of it.
#include <QApplication>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/tdm.h"
#include "platform/registry.h"
#include "ui/dialogs/message_dialog.h"
#include "tests/support/test_home.h"

namespace quorv::test {

// Stores the factory settings and cuts the all-settings value short: the next data module
// finds it damaged.
inline void DamageStoredSettings() {
  ASSERT_TRUE(TDM(QUORV_PROGRAM_DIR).SaveBackAllProfileInfo());
  const std::filesystem::path value =
      platform::RegistryKey::Open(platform::HKEY_CURRENT_USER, "software\\software\\QUORV", true)->ValuePath(kAllSettingsValue);
  WriteFileBytes(value, ReadFileBytes(value).substr(0, 100));
}

// The visible report windows, newest last.
inline std::vector<TFrmDialog*> ShownReports() {
  std::vector<TFrmDialog*> shown;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<TFrmDialog*>(w); dialog && dialog->isVisible()) shown.push_back(dialog);
  return shown;
}

}  // namespace quorv::test
