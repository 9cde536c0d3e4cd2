#include "ui/font_list_reader.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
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
  // A face that is not installed is looked up beside this thread, which may ask at once.
  QFont missing(QStringLiteral("No Such Face Anywhere"));
  missing.setPixelSize(12);
  reader.ApplicationReady({missing, QFont()});
  reader.ApplicationReady();  // a second call changes nothing
  EXPECT_GT(QFontMetrics(missing).horizontalAdvance(QStringLiteral("Ag 1")), 0);
  reader.Join();
  reader.Join();
  EXPECT_FALSE(QFontDatabase::families().isEmpty());
}

}  // namespace
}  // namespace quorv
