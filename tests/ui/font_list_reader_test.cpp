#include "ui/font_list_reader.h"

#include <QFontDatabase>
#include <QStringList>
#include <gtest/gtest.h>

namespace quorv {
namespace {

// Made at the start of the program, before the application object: the reader must also
// end cleanly when the start fails before the application is ready, without touching Qt.
TEST(FontListReader, EndsWithoutTheApplicationAndFillsTheFontListOnceReady) {
  { TFontListReader unused; }

  TFontListReader reader;
  reader.WaitForConfiguration();
  reader.ApplicationReady();
  reader.ApplicationReady();  // a second call changes nothing
  reader.Join();
  reader.Join();
  EXPECT_FALSE(QFontDatabase::families().isEmpty());
}

}  // namespace
}  // namespace quorv
