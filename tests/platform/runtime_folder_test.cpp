// The runtime folder is used only while it is the user's alone, and the sockets and files
// in it only when they are the user's own and served by processes of the user.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/driver_channel.h"
#include "platform/folders.h"
#include "platform/hid_backend.h"
#include "platform/single_instance.h"
#include "platform/virtual_hid_backend.h"
#include "platform/virtual_hid_protocol.h"
#include "platform/window_messages.h"
#include "tests/support/other_user.h"
#include "tests/support/test_home.h"
#include "tests/support/virtual_mouse_process.h"

namespace quorv::platform {
namespace {

namespace fs = std::filesystem;

// Gives the permission bits, including the setuid, setgid and sticky bits, of the path itself,
// since lstat does not follow a symlink; it returns 0 when the path cannot be read, so a missing
// folder never equals 0700.
unsigned ModeOf(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Every entry below `folder`, relative, sorted.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // Errors go into ec, so a missing folder gives an empty list instead of throwing.
  for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
    names.push_back(fs::relative(entry.path(), folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

// The folders beside `folder` that an untrusted one was moved to.
std::vector<fs::path> SetAside(const fs::path& folder) {
  std::vector<fs::path> found;
  // Set-aside folders sit beside the original as "<name>.untrusted-" plus a suffix; for "quorv"
  // that is "quorv.untrusted-…".
  const std::string prefix = folder.filename().string() + ".untrusted-";
  for (const auto& entry : fs::directory_iterator(folder.parent_path())) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  }
  return found;
}

using ScopedEnv = test::ScopedEnvironment;

// The sorted output of Names after FillFolder; "vhid" appears because WriteFileBytes created that
// directory for mouse.hid.
const std::vector<std::string> kPlanted = {"TQUORVMONMAIN.lock", "vhid", "vhid/mouse.hid"};

void FillFolder(const fs::path& folder) {
  test::WriteFileBytes(folder / "TQUORVMONMAIN.lock", "");
  test::WriteFileBytes(folder / "vhid" / "mouse.hid", "pid=1\n");
}

TEST(RuntimeFolder, AFolderThatWasOpenToOthersIsSetAsideWholeAndANewOneMade) {
  struct Case {
    unsigned mode;
    bool setAside;
  };
  // Only 0700 is kept. Any group or other bit, even others' execute bit alone as in 0701, has the
  // folder moved aside.
  for (const Case c : {Case{0700, false}, Case{0777, true}, Case{0750, true}, Case{0701, true}}) {
    SCOPED_TRACE(testing::Message() << "mode " << std::oct << c.mode);
    test::TestHome home;
    const fs::path folder = home.RuntimeDir() / "quorv";
    FillFolder(folder);
    ::chmod(folder.c_str(), c.mode);

    ASSERT_EQ(RuntimeFolder(), folder);
    // Whether the folder was kept or replaced, the one in use ends at 0700.
    EXPECT_EQ(ModeOf(folder), 0700u);
    const auto aside = SetAside(folder);
    if (!c.setAside) {
      EXPECT_TRUE(aside.empty());
      EXPECT_EQ(Names(folder), kPlanted);
      // A publishing folder an older build made with the default mode is closed now.
      EXPECT_EQ(vhid::PublishFolder(), folder / "vhid");
      EXPECT_EQ(ModeOf(folder / "vhid"), 0700u);
      continue;
    }
    // The fresh folder starts empty; nothing is copied over from the folder that was set aside.
    EXPECT_TRUE(Names(folder).empty()) << "nothing of the old folder is used";
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(Names(aside[0]), kPlanted);
    EXPECT_EQ(ModeOf(aside[0]), 0700u) << "closed to others from then on";
    // The new folder is the one in use from now on.
    test::WriteFileBytes(folder / "TQUORVCFGMAIN.lock", "");
    EXPECT_EQ(RuntimeFolder(), folder);
    EXPECT_EQ(SetAside(folder).size(), 1u);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"TQUORVCFGMAIN.lock"});
  }
}

TEST(RuntimeFolder, APathThatIsNotAFolderOfTheUsersOwnIsRefusedAndLeftAlone) {
  struct Case {
    const char* what;
    bool inTemporaryFolder;  // no XDG_RUNTIME_DIR: quorv-<uid> in $TMPDIR
    bool symlink;            // else a plain file
  };
  for (const Case c : {Case{"symlink", false, true}, Case{"file", false, false}, Case{"temporary symlink", true, true}}) {
    SCOPED_TRACE(c.what);
    test::TestHome home;
    const fs::path temp = home.Root() / "tmp";
    // World-writable with the sticky bit, as /tmp is, so the parent itself passes the check and
    // only the planted entry decides.
    fs::create_directories(temp);
    ::chmod(temp.c_str(), 01777);
    // Without XDG_RUNTIME_DIR the folder is looked for as quorv-<uid> in TMPDIR, which is where
    // the temporary case plants its entry.
    ScopedEnv runtime("XDG_RUNTIME_DIR", c.inTemporaryFolder ? nullptr : home.RuntimeDir().c_str());
    ScopedEnv tmpdir("TMPDIR", temp.c_str());
    const fs::path folder =
        c.inTemporaryFolder ? temp / ("quorv-" + std::to_string(::getuid())) : home.RuntimeDir() / "quorv";
    // A folder of the user's own elsewhere, which the planted entry leads to.
    const fs::path decoy = home.Root() / "decoy";
    test::WriteFileBytes(decoy / "x", "x");
    ::chmod(decoy.c_str(), 0700);
    if (c.symlink) fs::create_directory_symlink(decoy, folder);
    else test::WriteFileBytes(folder, "planted");

    // Every user of the folder fails together: the socket path, the driver channel path, the
    // publish folder and the single-instance lock, which reports Unavailable.
    EXPECT_FALSE(RuntimeFolder());
    EXPECT_FALSE(EndpointSocketPath("TQUORVCFGMAIN"));
    EXPECT_FALSE(DriverChannelPath("usbkvtd00001"));
    EXPECT_FALSE(vhid::PublishFolder());
    EXPECT_EQ(SingleInstanceLock("TQUORVMONMAIN").State(), SingleInstanceLock::Unavailable);
    // The planted symlink or file is left where it is, and it is not moved aside.
    EXPECT_EQ(fs::is_symlink(folder), c.symlink);
    EXPECT_EQ(Names(decoy), std::vector<std::string>{"x"}) << "nothing made through the symlink";
    EXPECT_EQ(ModeOf(decoy), 0700u);
    EXPECT_TRUE(SetAside(folder).empty());
  }
}

TEST(RuntimeFolder, AParentOtherUsersCanChangeIsRefusedUnlessSticky) {
  test::TestHome home;
  ::chmod(home.RuntimeDir().c_str(), 0777);
  // A world-writable parent without the sticky bit is refused before anything is created in it.
  EXPECT_FALSE(RuntimeFolder());
  EXPECT_FALSE(fs::exists(home.RuntimeDir() / "quorv"));
  ::chmod(home.RuntimeDir().c_str(), 01777);  // as /tmp: only the owner may rename the folder
  EXPECT_EQ(RuntimeFolder(), home.RuntimeDir() / "quorv");
  ::chmod(home.RuntimeDir().c_str(), 0700);
}

TEST(RuntimeFolder, WhatBecameOfTheFolderIsToldOnce) {
  test::TestHome home;
  const fs::path folder = home.RuntimeDir() / "quorv";
  FillFolder(folder);
  ::chmod(folder.c_str(), 0777);
  // CheckRuntimeFolder reports the folder in use, the path it judged, the kind of refusal, and
  // where a folder open to others was moved.
  RuntimeFolderState state = CheckRuntimeFolder();
  EXPECT_EQ(state.Folder, folder);
  EXPECT_EQ(state.Path, folder);
  EXPECT_EQ(state.Refusal, RuntimeFolderRefusal::None);
  ASSERT_EQ(SetAside(folder).size(), 1u);
  EXPECT_EQ(state.MovedAsideTo, SetAside(folder)[0]);
  // Only the call that made the move reports it; the next check gives no MovedAsideTo.
  EXPECT_FALSE(CheckRuntimeFolder().MovedAsideTo) << "told once";

  fs::remove_all(folder);
  // Even a symlink to the user's own home counts as NotOwn, and Error names the refused path.
  fs::create_directory_symlink(home.Root(), folder);
  state = CheckRuntimeFolder();
  EXPECT_FALSE(state.Folder);
  EXPECT_EQ(state.Refusal, RuntimeFolderRefusal::NotOwn);
  EXPECT_EQ(state.Path, folder);
  EXPECT_NE(state.Error.find(folder.string()), std::string::npos) << state.Error;

  fs::remove(folder);
  ::chmod(home.RuntimeDir().c_str(), 0757);
  // With the parent at 0757 (writable by others, no sticky bit) the refusal is Unsafe, and Path
  // names the parent instead of the quorv folder.
  state = CheckRuntimeFolder();
  EXPECT_FALSE(state.Folder);
  EXPECT_EQ(state.Refusal, RuntimeFolderRefusal::Unsafe);
  EXPECT_EQ(state.Path, home.RuntimeDir()) << "the folder other users can change";
  ::chmod(home.RuntimeDir().c_str(), 0700);
}

TEST(RuntimeFolder, AnythingAnotherUserMadeMakesTheFolderUntrusted) {
  if (const auto why = test::OtherUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
  // Each kind of entry is given to another user in turn: a plain lock file, a symlink named like a
  // bind lock, a description file, and the vhid folder itself.
  const char* planted[] = {"foreign.lock", "TQUORVCFGMAIN.socket.bind-lock", "vhid/fake.hid", "vhid"};
  for (const char* name : planted) {
    SCOPED_TRACE(name);
    test::TestHome home;
    const fs::path folder = home.RuntimeDir() / "quorv";
    FillFolder(folder);
    ::chmod(folder.c_str(), 0700);
    const fs::path entry = folder / name;
    // The bind-lock entry is a dangling symlink to "target"; "target" still missing afterwards
    // shows that setting the folder aside did not follow the link.
    if (std::string(name).find("bind-lock") != std::string::npos) fs::create_symlink(home.Root() / "target", entry);
    else if (!fs::exists(entry)) test::WriteFileBytes(entry, "");
    test::GiveToOtherUser(entry);

    ASSERT_EQ(RuntimeFolder(), folder);
    // One entry owned by another user has the whole folder set aside, not just that entry.
    EXPECT_TRUE(Names(folder).empty());
    ASSERT_EQ(SetAside(folder).size(), 1u);
    // symlink_status is used so that the dangling symlink still counts as present in the set-aside
    // folder.
    EXPECT_TRUE(fs::exists(fs::symlink_status(SetAside(folder)[0] / name)));
    EXPECT_FALSE(fs::exists(home.Root() / "target"));
  }

  // A folder of another user in the temporary folder is not the user's to move: refused.
  test::TestHome home;
  const fs::path temp = home.Root() / "tmp";
  fs::create_directories(temp);
  ::chmod(temp.c_str(), 01777);
  ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  ScopedEnv tmpdir("TMPDIR", temp.c_str());
  // The folder carries this user's uid in its name, but after GiveToOtherUser it belongs to
  // another user.
  const fs::path folder = temp / ("quorv-" + std::to_string(::getuid()));
  FillFolder(folder);
  ::chmod(folder.c_str(), 0777);
  test::GiveToOtherUser(folder);
  const RuntimeFolderState state = CheckRuntimeFolder();
  EXPECT_FALSE(state.Folder);
  EXPECT_EQ(state.Refusal, RuntimeFolderRefusal::NotOwn);
  // Nothing is moved: the contents stay in place and no set-aside folder appears.
  EXPECT_EQ(Names(folder), kPlanted);
  EXPECT_TRUE(SetAside(folder).empty());
}

// A collection and a driver socket served by another user, moved into the runtime folder
// (as they could have been while it was open): the programs never write to either. While
// the socket files are the other user's they are not even connected to; once they are
// the user's own, the credential check of the serving process still refuses them.
TEST(RuntimeFolder, SocketsAndDescriptionsOfAnotherUserAreNeverUsed) {
  if (const auto why = test::OtherUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
  test::TestHome home;
  const test::PassableFolders passable({home.Root()});
  const fs::path other = home.Root() / "other";
  fs::create_directories(other);
  test::GiveToOtherUser(other);
  // The server runs as the other user and listens on a hid socket and a driver socket inside
  // `other`, logging to other.log.
  test::OtherUserServer server(home.Root() / "other.log",
                               {"hid:" + (other / "fake.sock").string(), "driver:" + (other / "fake.driver").string()});
  ASSERT_TRUE(server.Listening()) << test::ReadTextFile((home.Root() / "other.log").string());

  const fs::path runtime = *RuntimeFolder();
  const fs::path published = *vhid::PublishFolder();
  // Renaming moves the socket files with their owner, so the runtime folder now holds sockets that
  // belong to the other user.
  fs::rename(other / "fake.sock", published / "fake.sock");
  fs::rename(other / "fake.driver", runtime / "usbkvtd00001.driver");
  vhid::Description description;
  // The description points at the server's pid, so the description by itself leads to the other
  // user's process.
  description.Pid = server.Pid();
  description.Caps.UsagePage = 0xFFA0;
  description.Caps.Usage = 1;
  description.Caps.InputReportByteLength = 8;
  description.Caps.FeatureReportByteLength = 2048;
  description.HardwareIds = {"HID\\VID_04D9&PID_FA50&REV_0100&MI_01&Col01"};
  test::WriteFileBytes(published / "fake.hid", vhid::FormatDescription(description));
  // Enumerate lists the device under this "vhid:" path, and Open is then expected to refuse it.
  const std::string path = "vhid:" + (published / "fake.sock").string();

  const auto backend = CreateVirtualHidBackend();
  // Each try expects the device to be listed but not opened, the driver control call to give
  // ERROR_NOT_READY, and the driver device not to open.
  auto tryBoth = [&](WinError expectedOpenError) {
    const auto found = backend->Enumerate();
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const auto& info) { return info.Path == path; }));
    WinError error = ERROR_SUCCESS;
    EXPECT_FALSE(backend->Open(path, error));
    EXPECT_EQ(error, expectedOpenError);
    std::vector<std::uint8_t> output;
    const std::uint8_t table[] = {0x99, 0x14, 0x01, 0x00};
    EXPECT_EQ(DriverIoControl("usbkvtd00001", 0x80008004, table, 0, output), ERROR_NOT_READY);
    EXPECT_FALSE(DriverDeviceOpens("usbkvtd00001"));
  };
  tryBoth(ERROR_ACCESS_DENIED);
  // The server logged no connect, so a socket file owned by the other user was never connected to.
  EXPECT_TRUE(server.EventsOf("connect").empty()) << "another user's socket file is not tried";

  // The socket files' ownership changes, but the process serving them still runs as the other
  // user, so the credential check of the serving process must now do the refusing.
  for (const auto& socket : {published / "fake.sock", runtime / "usbkvtd00001.driver"}) ::lchown(socket.c_str(), 0, 0);
  tryBoth(ERROR_ACCESS_DENIED);
  // No frame reached the server, so the refusal came before any data was written to the socket.
  EXPECT_TRUE(server.EventsOf("frame").empty()) << "nothing is sent to another user's process";

  // A description another user wrote describes no device.
  test::GiveToOtherUser(published / "fake.hid");
  // Once the description belongs to another user, Enumerate drops the device from its list.
  const auto found = backend->Enumerate();
  EXPECT_TRUE(std::none_of(found.begin(), found.end(), [&](const auto& info) { return info.Path == path; }));
}

// The virtual mouse's own sockets, opened up so that only the credential check stands:
// another user's requests are dropped unanswered and change nothing.
TEST(RuntimeFolder, TheVirtualMouseDropsConnectionsOfAnotherUser) {
  if (const auto why = test::OtherUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
  // The virtual mouse process creates its collection, driver and control sockets in the runtime
  // folder.
  test::VirtualMouseProcess mouse;
  const std::string driverBefore = mouse.Driver();
  const fs::path runtime = *RuntimeFolder();
  const fs::path published = *vhid::PublishFolder();
  fs::path driver;
  // The driver socket is found by its .driver extension, since its name is not fixed here.
  for (const auto& entry : fs::directory_iterator(runtime)) {
    if (entry.path().extension() == ".driver") driver = entry.path();
  }
  ASSERT_FALSE(driver.empty());
  const fs::path collection = published / "quorv-mouse-mi01-col01.sock";
  const fs::path control = runtime / "virtual-mouse.ctl";
  {
    const test::PassableFolders passable({runtime.parent_path().parent_path(), runtime.parent_path(), runtime, published});
    // The 0777 modes last only inside this block; the sockets go back to 0600 before it closes.
    for (const auto& socket : {collection, driver, control}) ::chmod(socket.c_str(), 0777);
    struct Case {
      std::string endpoint;
      std::string hex;
    };
    const Case cases[] = {
        {"hid:" + collection.string(), "01"},                                      // open
        {"hid:" + collection.string(), "02020b0000000000" + std::string(16, '0')},  // session command
        {"driver:" + driver.string(), "04800080" "00000000" "99140100"},           // CPI table
        {"stream:" + control.string(), "717569740a"},                               // "quit\n"
    };
    for (const auto& c : cases) EXPECT_EQ(test::ConnectAsOtherUser(c.endpoint, c.hex), 0) << c.endpoint;
    for (const auto& socket : {collection, driver, control}) ::chmod(socket.c_str(), 0600);
  }
  // The mouse logged nothing and its driver state is unchanged, so none of the requests, including
  // quit, was acted on.
  EXPECT_TRUE(mouse.Log().empty());
  EXPECT_EQ(mouse.Driver(), driverBefore);
  EXPECT_TRUE(SetAside(runtime).empty());
}

}  // namespace
}  // namespace quorv::platform
