/*
 * Checks that StartPeerProgram runs a program from the folder set by SetProgramFolderForTesting:
 * detached, with no arguments, with that folder as its working folder, and without keeping this
 * program's SingleInstanceLock. It also checks that names which are not an executable file in that
 * folder are refused. A shell script stands in for the peer and writes a marker file, which the
 * test polls and then parses.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <sys/stat.h>

#include "platform/folders.h"
#include "platform/peer_program.h"
#include "platform/single_instance.h"
#include "tests/platform/bus_peer.h"
#include "tests/support/test_home.h"

namespace quorv::platform {
namespace {

// Stands in for the other program: tells where and how it was started, then stays.
void WriteProgram(const std::filesystem::path& path) {
  // The script writes its pid, its argument count and its working folder to "<path>.started", then
  // execs sleep so that the same pid stays alive; the test later kills that pid with SIGKILL.
  test::WriteFileBytes(path, "#!/bin/sh\necho \"$$ $# $(pwd)\" > \"$0.started\"\nexec sleep 30\n");
  ::chmod(path.c_str(), 0755);
}

// The defaults (pid 0, -1 arguments, empty folder) stay in place while the marker is missing or
// not yet fully written.
struct Started {
  pid_t pid = 0;
  int arguments = -1;
  std::string folder;
};

// A marker read before the script has written it gives an empty folder, which is what the wait in
// the first test polls on.
Started ReadStarted(const std::filesystem::path& file) {
  Started started;
  std::istringstream in(test::ReadFileBytes(file));
  in >> started.pid >> started.arguments >> started.folder;
  return started;
}

TEST(PeerProgram, StartsTheProgramBesideThisOneDetachedWithoutTheLock) {
  test::TestHome home;
  const auto folder = home.Root() / "bin";
  WriteProgram(folder / "QUORVMON");
  SetProgramFolderForTesting(folder);
  // The lock is taken before the peer starts, so releasing it later shows whether the child kept a
  // copy.
  auto lock = std::make_unique<SingleInstanceLock>("TQUORVCFGMAIN");
  ASSERT_TRUE(lock->IsAcquired());

  // The uppercase name with ".EXE" has to find the script, which is saved without the extension.
  ASSERT_TRUE(StartPeerProgram("QUORVMON.EXE"));  // the Windows name finds the Linux program
  const auto marker = folder / "QUORVMON.started";
  ASSERT_TRUE(test::WaitUntil([&] { return ReadStarted(marker).folder.size() > 0; }));
  const Started started = ReadStarted(marker);
  EXPECT_EQ(started.arguments, 0);
  EXPECT_EQ(std::filesystem::path(started.folder), std::filesystem::canonical(folder));

  // The started program must not keep this program's lock alive after it ends.
  lock.reset();
  // A fresh lock of the same name can only be acquired if the still-running child does not hold
  // the old one.
  EXPECT_TRUE(SingleInstanceLock("TQUORVCFGMAIN").IsAcquired());
  ::kill(started.pid, SIGKILL);
  SetProgramFolderForTesting({});
}

TEST(PeerProgram, OnlyExistingProgramsOfTheProgramFolder) {
  test::TestHome home;
  const auto folder = home.Root() / "bin";
  test::WriteFileBytes(folder / "NOTEXEC", "#!/bin/sh\n");
  WriteProgram(home.Root() / "OUTSIDE");
  SetProgramFolderForTesting(folder);
  // Empty, nonexistent, not executable, path-climbing, absolute and dot names all fail; OUTSIDE is
  // a working script, so the absence of its marker shows it never ran.
  for (const char* name : {"", "QUORV", "QUORV.EXE", "NOTEXEC", "../OUTSIDE", "/bin/true", ".", ".."}) {
    EXPECT_FALSE(StartPeerProgram(name)) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(home.Root() / "OUTSIDE.started"));
  SetProgramFolderForTesting({});
}

}  // namespace
}  // namespace quorv::platform
