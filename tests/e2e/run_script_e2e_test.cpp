// `bash tools/run.sh` on a tree that is built already: the programs start at once, without
// configuring again, and the script says only what a user needs (no build tool's lines,
// no virtual mouse's "ready").
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <chrono>
#include <filesystem>

#include "core/program_constants.h"
#include "platform/window_messages.h"
#include "tests/support/child_process.h"
#include "tests/support/test_home.h"

namespace quorv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kSource = QUORV_SOURCE_DIR;

// Whether a file the programs are built from is newer than `than` (the script then builds).
bool SourcesNewerThan(const fs::path& than) {
  const auto built = fs::last_write_time(than);
  for (const char* folder : {"config", "core", "ui", "platform", "monitor", "hooklib", "tools", "resources"}) {
    for (const auto& entry : fs::recursive_directory_iterator(kSource / folder))
      if (entry.is_regular_file() && entry.last_write_time() > built) return true;
  }
  return fs::last_write_time(kSource / "CMakeLists.txt") > built;
}

TEST(RunScript, ASecondRunStartsTheProgramsAtOnceAndSaysOnlyWhatAUserNeeds) {
  const fs::path build = kSource / "build";
  if (fs::weakly_canonical(fs::path(QUORV_PROGRAM_DIR)) != fs::weakly_canonical(build / "bin"))
    GTEST_SKIP() << "the script runs the tree in build/, not this one";
  const fs::path stamp = fs::exists(build / ".run-built") ? build / ".run-built" : build / "bin" / "QUORV";
  // A build now would copy the resources under the feet of the tests running beside this one.
  if (SourcesNewerThan(stamp)) GTEST_SKIP() << "sources changed since the last build; run the script once first";

  test::TestHome home;
  const auto configured = fs::last_write_time(build / "build.ninja");
  const auto cache = fs::last_write_time(build / "CMakeCache.txt");
  const std::string log = (home.Root() / "run.log").string();
  test::ChildProcess script({"/bin/bash", (kSource / "tools" / "run.sh").string()}, log);
  // However the case ends, the configuration program is asked to end, and the script with it.
  struct Quit {
    ~Quit() { platform::PostMessageTo(ConfigWindowClassName, platform::WM_QUIT_REQUEST, 0, 0); }
  } quit;

  EXPECT_TRUE(test::WaitFor([] { return platform::FindWindow(ConfigWindowClassName); }, 30s)) << test::ReadTextFile(log);
  EXPECT_TRUE(test::WaitFor([] { return platform::FindWindow(MonitorWindowClassName); }, 30s)) << test::ReadTextFile(log);
  ASSERT_TRUE(platform::PostMessageTo(ConfigWindowClassName, platform::WM_QUIT_REQUEST, 0, 0));
  EXPECT_EQ(script.Wait(30s), 0) << test::ReadTextFile(log);

  EXPECT_EQ(fs::last_write_time(build / "build.ninja"), configured) << "configured again";
  EXPECT_EQ(fs::last_write_time(build / "CMakeCache.txt"), cache) << "configured again";
  const QStringList lines = QString::fromStdString(test::ReadTextFile(log)).split(u'\n', Qt::SkipEmptyParts);
  EXPECT_TRUE(lines.contains("No mouse found: the virtual mouse (build/bin/virtual-mouse) stands in for it."))
      << lines.join(u'\n').toStdString();
  for (const QString& line : lines) {
    EXPECT_NE(line, "ready") << "the virtual mouse's word to the script";
    for (const char* noise : {"Could NOT find", "-- ", "Build files", "ninja", "Re-checking", "Copying resources"})
      EXPECT_FALSE(line.contains(QString::fromLatin1(noise))) << line.toStdString();
  }
}

}  // namespace
}  // namespace quorv
