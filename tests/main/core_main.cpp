// Test entry for non-GUI suites: a private home and a core application for event loops.
#include <QCoreApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/hid_backends_setup.h"
#include "tests/support/test_home.h"

int main(int argc, char** argv) {
  quorv::test::InstallProcessTestHome();
  // Tests and the programs they start never reach a real mouse.
  setenv(quorv::platform::kVirtualHidOnlyVariable, "1", 1);
  ::testing::InitGoogleTest(&argc, argv);
  quorv::test::InstallTestHomePerCase();
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
