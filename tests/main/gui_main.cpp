// Test entry for GUI suites: a private home and a widget application on the offscreen platform.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/hid_backends_setup.h"
#include "tests/support/test_home.h"

int main(int argc, char** argv) {
  quorv::test::InstallProcessTestHome();
  // Tests and the programs they start never reach a real mouse.
  setenv(quorv::platform::kVirtualHidOnlyVariable, "1", 1);
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  quorv::test::InstallTestHomePerCase();
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
