/*
 * Checks the per-program single-instance lock together with the message bus. A second process
 * asking for a held lock exits with code 3 before it makes a window, while the holder keeps
 * answering sends. The lock lasts as long as its SingleInstanceLock object, is kept separately per
 * name, and can be taken again once the holding process is killed. Bad names or an unusable
 * runtime folder give Unavailable with an error text.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include "platform/single_instance.h"
#include "platform/window_messages.h"
#include "tests/platform/bus_peer.h"
#include "tests/support/test_home.h"

namespace quorv::platform {
namespace {

using test::BusPeer;

TEST(SingleInstanceLock, SecondStartEndsAtOnceAndACrashFreesTheLock) {
  test::TestHome home;
  BusPeer first({"--lock", "TQUORVMONMAIN", "--class", "TQUORVMONMAIN"});
  ASSERT_TRUE(BusPeer::WaitForEndpoint("TQUORVMONMAIN"));

  BusPeer second({"--lock", "TQUORVMONMAIN", "--class", "SECONDMON"});
  ASSERT_TRUE(second.WaitForExit(5000));
  EXPECT_EQ(second.ExitCode(), 3);
  EXPECT_FALSE(FindWindow("SECONDMON"));  // it ended before making a window
  // The first instance still answers: 1 * 1000 + 2 = 1002.
  EXPECT_EQ(SendMessageTo("TQUORVMONMAIN", WM_PROFILE_CHANGED, 1, 2), 1002);

  EXPECT_EQ(SingleInstanceLock("TQUORVMONMAIN").State(), SingleInstanceLock::HeldByAnother);
  ::kill(static_cast<pid_t>(first.Pid()), SIGKILL);
  ASSERT_TRUE(first.WaitForExit());
  // Nothing in the killed process ran to release the lock, yet it can be taken again.
  EXPECT_TRUE(SingleInstanceLock("TQUORVMONMAIN").IsAcquired());
}

TEST(SingleInstanceLock, HeldForTheLifeOfTheObjectOnly) {
  test::TestHome home;
  auto held = std::make_unique<SingleInstanceLock>("TQUORVCFGMAIN");
  ASSERT_TRUE(held->IsAcquired());
  EXPECT_EQ(SingleInstanceLock("TQUORVCFGMAIN").State(), SingleInstanceLock::HeldByAnother);
  EXPECT_TRUE(SingleInstanceLock("TQUORVMONMAIN").IsAcquired());  // each program has its own
  held.reset();
  EXPECT_TRUE(SingleInstanceLock("TQUORVCFGMAIN").IsAcquired());
}

TEST(SingleInstanceLock, BadNamesAndFoldersAreReported) {
  test::TestHome home;
  for (const char* name : {"", "../TQUORVCFGMAIN", "a/b"}) {
    SingleInstanceLock lock(name);
    EXPECT_EQ(lock.State(), SingleInstanceLock::Unavailable) << name;
    EXPECT_FALSE(lock.Error().empty()) << name;
  }
  // The runtime folder is a file: nothing can be locked, and the caller learns why.
  test::WriteFileBytes(home.RuntimeDir() / "quorv", "x");
  SingleInstanceLock lock("TQUORVCFGMAIN");
  EXPECT_EQ(lock.State(), SingleInstanceLock::Unavailable);
  EXPECT_NE(lock.Error().find("quorv"), std::string::npos) << lock.Error();
}

}  // namespace
}  // namespace quorv::platform
