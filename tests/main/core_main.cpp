// Test entry for non-GUI suites: a private home and a core application for event loops.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "tests/support/test_home.h"

int main(int argc, char** argv) {
  quorv::test::InstallProcessTestHome();
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
