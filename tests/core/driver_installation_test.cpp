// The filter-driver install and remove road against a recording platform: which devices are
// touched, the calls and their arguments in order, the installer tool's command, and what
// each failing step gives.
#include "core/driver_installation.h"

#include <gtest/gtest.h>

#include "core/ui_std_command.h"
#include "platform/folders.h"
#include "tests/support/fake_hid_backend.h"
#include "tests/support/recording_driver_install_platform.h"
#include "tests/support/test_home.h"

namespace quorv {
namespace {

using namespace platform;
using test::RecordingDriverInstallPlatform;

// The class passed to device enumeration; the recorded PresentDevices call must carry it
// unchanged.
constexpr const char* kGuid = "{745A17A0-74D3-11D0-B6FE-00A0C90F57DA}";
// The only id the test's device predicate accepts. The mouse lists it second, after a revision
// form, so a device matches when any of its ids matches.
const std::string kListedId = "HID\\VID_04D9&PID_FA50";

// The two program-folder driver files differ in content, so a test can tell which one was copied.
// The keyboard is never in the predicate's list.
class DriverInstallationTest : public ::testing::Test {
 protected:
  DriverInstallationTest() {
    fake.Program = home.Root() / "program";
    fake.Windows = home.Root() / "windows";
    test::WriteFileBytes(fake.Program / "DRIVERX86" / "usbkvtd00001.sys", "driver x86");
    test::WriteFileBytes(fake.Program / "DRIVERX64" / "usbkvtd00001.sys", "driver x64");
    // A listed mouse with another driver's filter, and a device that is not listed.
    fake.Devices = {{"mouse", {kListedId + "&REV_0100", kListedId}, {"upper"}, {"other"}},
                    {"keyboard", {"HID\\VID_1111&PID_2222"}, {}, {}}};
  }

  // A new installation is built on each call, so changes to info or fake made between calls take
  // effect.
  WinError Run(bool install) {
    TDriverInstallation installation(
        info, [](const std::vector<std::string>& ids) { return std::count(ids.begin(), ids.end(), kListedId) > 0; },
        kGuid, fake);
    return installation.HidInstallDriver(install);
  }

  // This makes the by-hand path copy the DRIVERX64 file instead of the DRIVERX86 one.
  void Use64BitWindows() { fake.Version.NativeArchitecture = PROCESSOR_ARCHITECTURE_AMD64; }
  // The file is copied to this path, and the same path appears as image= in CreateService and
  // ChangeConfig.
  std::filesystem::path Target() const { return fake.Windows / "System32" / "Drivers" / "usbkvtd00001.sys"; }
  std::string Image() const { return Target().string(); }
  // The calls a device restart records: state 2, a Sleep 100, then state 1.
  static std::vector<std::string> Restart(const std::string& device) {
    return {"ChangeDeviceState " + device + " 2", "Sleep 100", "ChangeDeviceState " + device + " 1"};
  }
  static std::vector<std::string> Concat(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  }

  // The temporary home holds the fake program and Windows folders. info starts from its defaults,
  // whose file and service name are usbkvtd00001.
  test::TestHome home;
  TDriverInfo info;
  RecordingDriverInstallPlatform fake;
};

// --- by hand -------------------------------------------------------------------------------

TEST_F(DriverInstallationTest, InstallByHandCreatesTheServiceAddsTheFilterAndRestartsOnlyTheListedDevice) {
  // No service exists yet, so it is created. The default 32-bit system takes the x86 file, and the
  // keyboard gets no calls at all.
  EXPECT_EQ(Run(true), ERROR_SUCCESS);
  // Property 18 goes with the lower-filter list and 17 with the upper-filter list, as this test
  // and the next one show.
  EXPECT_EQ(fake.Calls, Concat({{std::string("PresentDevices ") + kGuid, "OpenServiceManager 0xf003f",
                                 "OpenService usbkvtd00001 0xf01ff",
                                 "CreateService usbkvtd00001 0xf01ff type=1 start=3 error=1 image=" + Image() +
                                     " display=usbkvtd00001_Display",
                                 "CloseService usbkvtd00001", "CloseServiceManager",
                                 // The other driver's lower filter stays in the list.
                                 "SetDeviceFilters mouse 18 [other,usbkvtd00001]"},
                                Restart("mouse")}));
  EXPECT_EQ(test::ReadFileBytes(Target()), "driver x86");
}

// An existing service takes ChangeConfig in place of CreateService, with the _DisplayChange
// display name. UpperFilter adds the name to the upper list, which starts from "upper".
TEST_F(DriverInstallationTest, InstallByHandOverAnExistingServiceReconfiguresItAndUsesTheUpperFilters) {
  info.UpperFilter = 1;
  fake.Services = {"usbkvtd00001"};
  Use64BitWindows();
  test::WriteFileBytes(Target(), "old driver");
  EXPECT_EQ(Run(true), ERROR_SUCCESS);
  EXPECT_EQ(fake.Calls, Concat({{std::string("PresentDevices ") + kGuid, "OpenServiceManager 0xf003f",
                                 "OpenService usbkvtd00001 0xf01ff",
                                 "ChangeConfig usbkvtd00001 type=1 start=3 error=1 image=" + Image() +
                                     " display=usbkvtd00001_DisplayChange",
                                 "CloseService usbkvtd00001", "CloseServiceManager",
                                 "SetDeviceFilters mouse 17 [upper,usbkvtd00001]"},
                                Restart("mouse")}));
  // By hand, 64-bit Windows takes the x64 driver file, copied over the old one.
  EXPECT_EQ(test::ReadFileBytes(Target()), "driver x64");
}

// A filter already present costs only a problem-state read unless the device reports a problem.
TEST_F(DriverInstallationTest, InstallWhereTheFilterIsPresentActsOnlyWhenTheDeviceHasAProblem) {
  fake.Devices[0].LowerFilters = {"other", "USBKVTD00001"};  // names compare ignoring case
  EXPECT_EQ(Run(true), ERROR_SUCCESS);
  EXPECT_EQ(fake.Calls, (std::vector<std::string>{std::string("PresentDevices ") + kGuid, "GetDevNodeStatus mouse"}));

  fake.Calls.clear();
  fake.DevicesWithProblem = {"mouse"};
  EXPECT_EQ(Run(true), ERROR_SUCCESS);
  // With a problem the full install path runs: enumeration, status, the four service calls, close
  // manager, filter write and the three restart calls make 11.
  ASSERT_EQ(fake.Calls.size(), 11u);
  EXPECT_EQ(fake.Calls[1], "GetDevNodeStatus mouse");
  EXPECT_EQ(fake.Calls[3], "OpenService usbkvtd00001 0xf01ff");
  // The name is in the list once; the list is written again as it stands.
  EXPECT_EQ(fake.Calls[7], "SetDeviceFilters mouse 18 [other,USBKVTD00001]");
}

// The name is taken out of the middle of the list and the other entries keep their order. The
// service is deleted from the fake store.
TEST_F(DriverInstallationTest, RemoveByHandDeletesTheServiceAndTakesOnlyThisFilterOut) {
  fake.Devices[0].LowerFilters = {"other", "usbkvtd00001", "last"};
  fake.Services = {"usbkvtd00001"};
  test::WriteFileBytes(Target(), "installed");
  EXPECT_EQ(Run(false), ERROR_SUCCESS);
  // A present filter always has the device's problem state read, on removal too.
  EXPECT_EQ(fake.Calls, Concat({{std::string("PresentDevices ") + kGuid, "GetDevNodeStatus mouse",
                                 "OpenServiceManager 0xf003f",
                                 "OpenService usbkvtd00001 0xf01ff", "Delete usbkvtd00001",
                                 "CloseService usbkvtd00001", "CloseServiceManager",
                                 "SetDeviceFilters mouse 18 [other,last]"},
                                Restart("mouse")}));
  EXPECT_TRUE(fake.Services.empty());
  EXPECT_EQ(test::ReadFileBytes(Target()), "installed");  // the driver file stays
}

// The listed mouse has no filter, so removal has nothing to do beyond enumeration.
TEST_F(DriverInstallationTest, RemoveWithoutTheFilterAndUnlistedDevicesAreLeftAlone) {
  fake.Devices[1].LowerFilters = {"usbkvtd00001"};  // not listed: never touched
  EXPECT_EQ(Run(false), ERROR_SUCCESS);
  EXPECT_EQ(fake.Calls, (std::vector<std::string>{std::string("PresentDevices ") + kGuid}));
}

// Every filter write fails, yet both listed devices are still restarted once and the failure code
// is returned.
TEST_F(DriverInstallationTest, EveryListedDeviceIsVisitedAndTheFirstFailureIsTheResult) {
  fake.Devices.push_back({"second", {kListedId}, {}, {}});
  fake.Failures["SetDeviceFilters"] = ERROR_ACCESS_DENIED;
  EXPECT_EQ(Run(true), ERROR_ACCESS_DENIED);
  EXPECT_EQ(std::count(fake.Calls.begin(), fake.Calls.end(), "ChangeDeviceState mouse 1"), 1);
  EXPECT_EQ(std::count(fake.Calls.begin(), fake.Calls.end(), "ChangeDeviceState second 1"), 1);
}

// Each failing step gives its code, and a failure before the filter write stops that device
// there: no filter written, no restart.
TEST_F(DriverInstallationTest, AFailingStepGivesItsCodeAndStopsTheDeviceThere) {
  // filterWritten and restarted mean that such a call was recorded, whether or not it succeeded.
  struct Case {
    bool install;
    std::string step;
    WinError code;
    WinError expected;
    bool filterWritten;
    bool restarted;
  };
  // An already existing service counts as created. On removal, a failure to open or delete the
  // service stops the device before its filter is touched.
  const Case cases[] = {
      {true, "PresentDevices", ERROR_GEN_FAILURE, ERROR_GEN_FAILURE, false, false},
      {true, "OpenServiceManager", ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, false, false},
      {true, "CreateService", ERROR_SERVICE_EXISTS, ERROR_SUCCESS, true, true},  // exists: success
      {true, "CreateService", ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, false, false},
      {true, "SetDeviceFilters", ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, true, true},
      {false, "OpenServiceManager", ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, false, false},
      {false, "OpenService", ERROR_SERVICE_DOES_NOT_EXIST, ERROR_SERVICE_DOES_NOT_EXIST, false, false},
      {false, "Delete", ERROR_SERVICE_MARKED_FOR_DELETE, ERROR_SERVICE_MARKED_FOR_DELETE, false, false},
      {false, "SetDeviceFilters", ERROR_WRITE_FAULT, ERROR_WRITE_FAULT, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step + (c.install ? " on install" : " on removal"));
    fake.Calls.clear();
    // Only the named step fails; every other call succeeds.
    fake.Failures = {{c.step, c.code}};
    // Install starts with no service and no filter, and removal with both present, so each run
    // reaches the step under test.
    fake.Services = c.install ? std::set<std::string>{} : std::set<std::string>{"usbkvtd00001"};
    fake.Devices[0].LowerFilters = c.install ? std::vector<std::string>{} : std::vector<std::string>{"usbkvtd00001"};
    EXPECT_EQ(Run(c.install), c.expected);
    // rfind(prefix, 0) == 0 is a starts-with test.
    const auto has = [&](const std::string& prefix) {
      return std::any_of(fake.Calls.begin(), fake.Calls.end(), [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(has("SetDeviceFilters"), c.filterWritten);
    EXPECT_EQ(has("ChangeDeviceState"), c.restarted);
  }
}

// A failed reconfiguration still closes the manager, and nothing is recorded after it: no filter
// write and no restart.
TEST_F(DriverInstallationTest, AReconfigurationThatFailsIsAFailure) {
  fake.Services = {"usbkvtd00001"};
  fake.Failures["ChangeConfig"] = ERROR_ACCESS_DENIED;
  EXPECT_EQ(Run(true), ERROR_ACCESS_DENIED);
  EXPECT_EQ(fake.Calls.back(), "CloseServiceManager");
}

// The source file is checked after enumeration and before any service call, so the file already
// installed is left as it was.
TEST_F(DriverInstallationTest, AMissingDriverFileStopsBeforeTheServiceAndKeepsTheInstalledFile) {
  test::WriteFileBytes(Target(), "installed");
  std::filesystem::remove(fake.Program / "DRIVERX86" / "usbkvtd00001.sys");
  EXPECT_EQ(Run(true), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(fake.Calls.size(), 1u);
  EXPECT_EQ(test::ReadFileBytes(Target()), "installed");
}

// Names with separators, parent steps or nothing at all are refused after enumeration only, before
// any file or service work.
TEST_F(DriverInstallationTest, ADriverFileNameThatIsAPathIsRefused) {
  for (const std::string name : {"../../escape.sys", "sub\\escape.sys", "..", ""}) {
    SCOPED_TRACE(name);
    info.FileName = name;
    fake.Calls.clear();
    EXPECT_EQ(Run(true), ERROR_INVALID_NAME);
    EXPECT_EQ(fake.Calls.size(), 1u);
  }
  EXPECT_FALSE(std::filesystem::exists(home.Root() / "escape.sys"));
}

// --- the installer tool ----------------------------------------------------------------------

TEST_F(DriverInstallationTest, TheToolOrTheHandPathBySignatureAndSystem) {
  // expected holds the full recorded RunProgram call: tool path, argument list and working folder.
  struct Case {
    const char* name;
    int whql, x32whql;
    std::uint16_t architecture;
    std::uint32_t major, minor;
    bool install;
    std::string expected;  // the RunProgram call, or "" for the by-hand path
  };
  const std::string p = fake.Program.string();
  // The tool runs for WHQL on 64-bit Windows, for WHQL with X32WHQL on 32-bit, and on version 5.2
  // x64 from XP64 with no silent or force flags. Removal uses /u and adds
  // DRIVER_PACKAGE_DELETE_FILES.
  const Case cases[] = {
      {"WHQL on 32-bit Windows: by hand", 1, 0, PROCESSOR_ARCHITECTURE_INTEL, 6, 1, true, ""},
      {"not WHQL on 64-bit Windows: by hand", 0, 1, PROCESSOR_ARCHITECTURE_AMD64, 6, 1, true, ""},
      {"WHQL on 64-bit Windows", 1, 0, PROCESSOR_ARCHITECTURE_AMD64, 6, 1, true,
       "RunProgram " + p + "/DRIVERX64/DIFxCmd.exe [/i,usbkvtd00001.inf,DRIVER_PACKAGE_SILENT,DRIVER_PACKAGE_FORCE] in " +
           p + "/DRIVERX64"},
      {"WHQL and X32WHQL on 32-bit Windows, removal", 1, 1, PROCESSOR_ARCHITECTURE_INTEL, 6, 1, false,
       "RunProgram " + p +
           "/DRIVERX86/DIFxCmd.exe [/u,usbkvtd00001.inf,DRIVER_PACKAGE_SILENT,DRIVER_PACKAGE_FORCE,"
           "DRIVER_PACKAGE_DELETE_FILES] in " + p + "/DRIVERX86"},
      {"Windows XP x64, install", 1, 0, PROCESSOR_ARCHITECTURE_AMD64, 5, 2, true,
       "RunProgram " + p + "/XP64/DIFxCmd.exe [/i,usbkvtd00001.inf] in " + p + "/XP64"},
      {"Windows XP x64, removal", 1, 0, PROCESSOR_ARCHITECTURE_AMD64, 5, 2, false,
       "RunProgram " + p + "/XP64/DIFxCmd.exe [/u,usbkvtd00001.inf] in " + p + "/XP64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    info.WHQL = c.whql;
    info.X32WHQL = c.x32whql;
    fake.Version.NativeArchitecture = c.architecture;
    fake.Version.MajorVersion = c.major;
    fake.Version.MinorVersion = c.minor;
    fake.Devices[0].LowerFilters = c.install ? std::vector<std::string>{} : std::vector<std::string>{"usbkvtd00001"};
    // An existing service lets the by-hand cases go through ChangeConfig or Delete without
    // failing.
    fake.Services = {"usbkvtd00001"};
    fake.Calls.clear();
    EXPECT_EQ(Run(c.install), ERROR_SUCCESS);
    // The by-hand path is recognised by its single service-manager open, which the tool path never
    // records.
    const bool byHand = std::count(fake.Calls.begin(), fake.Calls.end(), "OpenServiceManager 0xf003f") == 1;
    if (c.expected.empty()) {
      EXPECT_TRUE(byHand);
    } else {
      EXPECT_FALSE(byHand);
      // The tool must be the last call and must run once.
      EXPECT_EQ(fake.Calls.back(), c.expected);
      EXPECT_EQ(std::count_if(fake.Calls.begin(), fake.Calls.end(),
                              [](const std::string& call) { return call.rfind("RunProgram", 0) == 0; }),
                1);
    }
  }
}

// A nonzero tool exit code is passed through as the result, and so is the code of a tool that
// fails to start.
TEST_F(DriverInstallationTest, TheToolsExitCodeAndAToolThatCannotStartAreTheResult) {
  info.WHQL = 1;
  info.X32WHQL = 1;
  fake.ToolExitCode = 3;
  EXPECT_EQ(Run(true), 3u);
  fake.ToolExitCode = 0;
  fake.Failures["RunProgram"] = ERROR_FILE_NOT_FOUND;
  EXPECT_EQ(Run(true), ERROR_FILE_NOT_FOUND);
}

// The arguments are kept as a list, so an inf name with spaces, quotes and a /u stays one element
// and adds no flag.
TEST(DriverPackageCommandTest, AnInfNameWithSpacesAndQuotesStaysOneArgument) {
  const auto command = TDriverInstallation::DriverPackageCommand("/prog", "my \"driver\" pkg.inf /u x", true, true, 17);
  EXPECT_EQ(command.Arguments,
            (std::vector<std::string>{"/i", "my \"driver\" pkg.inf /u x", "DRIVER_PACKAGE_SILENT", "DRIVER_PACKAGE_FORCE"}));
}

// With WOW64 off, a 64-bit native system counts only when this test binary is itself 64-bit. A
// 32-bit native architecture is false even with WOW64 on.
TEST_F(DriverInstallationTest, A64BitProgramCountsAs64BitWindowsWithoutWow64) {
  TDriverInstallation installation(info, [](const auto&) { return true; }, kGuid, fake);
  fake.Wow64 = false;
  Use64BitWindows();
  EXPECT_EQ(installation.IsWow64System(), sizeof(void*) == 8);
  fake.Wow64 = true;
  EXPECT_TRUE(installation.IsWow64System());
  fake.Version.NativeArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
  EXPECT_FALSE(installation.IsWow64System());
}

// --- through the component -------------------------------------------------------------------

TEST_F(DriverInstallationTest, TheComponentTakesItsListAndSettingsFromConfigIni) {
  test::WriteFileBytes(fake.Program / "config.ini",
                       "[usbdevicelist]\nid1=hid\\vid_04d9&pid_fa50\n[DEVICE]\nUpperFilter=1\nServiceName=mykvt\n"
                       "FileName=usbkvtd00001.sys\n");
  SetProgramFolderForTesting(fake.Program);
  {
    TuiSTDCommand command;
    // The no-op deleter leaves ownership of fake with the fixture.
    auto shared = std::shared_ptr<RecordingDriverInstallPlatform>(&fake, [](auto*) {});
    command.SetDriverInstallPlatform(shared);
    EXPECT_EQ(command.HidInstallDriver(true), ERROR_SUCCESS);
  }
  // Clears the folder override so later tests see the real program folder.
  SetProgramFolderForTesting({});
  // Ten calls: enumeration, the five service calls, the filter write and the three restart calls.
  ASSERT_EQ(fake.Calls.size(), 10u);
  EXPECT_EQ(fake.Calls[2], "OpenService mykvt 0xf01ff");
  EXPECT_EQ(fake.Calls[6], "SetDeviceFilters mouse 17 [upper,mykvt]");
}

}  // namespace
}  // namespace quorv

namespace quorv {
namespace {

// The whole road on this platform's stand-in: the driver file lands in the per-user Windows
// folder, the service in the per-user store, the filter in the device's list; removal undoes
// the last two.
TEST(DriverInstallationStandInTest, InstallAndRemoveByHandOnAFakeMouse) {
  test::TestHome home;
  const auto program = home.Root() / "program";
  test::WriteFileBytes(program / "config.ini", "[usbdevicelist]\nid1=HID\\VID_04D9&PID_FA50\n");
  test::WriteFileBytes(program / "DRIVERX64" / "usbkvtd00001.sys", "driver");
  platform::SetProgramFolderForTesting(program);
  auto backend = test::FakeHidBackend::Install();
  // The returned instance id is how lowerFilters finds this mouse among the enumerated devices.
  const std::string path = backend->Add("mouse", {"HID\\VID_04D9&PID_FA50"}, {1, 0xFFA0, 8, 0, 16});
  auto standIn = platform::StandInDriverInstallPlatform();
  const auto lowerFilters = [&] {
    std::vector<platform::SetupDevice> devices;
    standIn->PresentDevices(TuiSTDCommand::kHidSetupClass, devices);
    for (const auto& device : devices) {
      if (device.InstanceId == path) return device.LowerFilters;
    }
    return std::vector<std::string>{};
  };
  {
    TuiSTDCommand command;
    EXPECT_EQ(command.HidInstallDriver(true), platform::ERROR_SUCCESS);
    EXPECT_EQ(test::ReadFileBytes(home.ConfigHome() / "quorv/windows/System32/Drivers/usbkvtd00001.sys"), "driver");
    EXPECT_EQ(lowerFilters(), (std::vector<std::string>{"usbkvtd00001"}));
    platform::WinError error = 0;
    // A separate handle on the same store shows the service existing after install and gone after
    // removal.
    auto manager = platform::OpenStandInServiceManager(platform::SC_MANAGER_ALL_ACCESS, error);
    EXPECT_TRUE(manager->OpenService("usbkvtd00001", platform::SERVICE_QUERY_STATUS, error));

    EXPECT_EQ(command.HidInstallDriver(false), platform::ERROR_SUCCESS);
    EXPECT_TRUE(lowerFilters().empty());
    EXPECT_FALSE(manager->OpenService("usbkvtd00001", platform::SERVICE_QUERY_STATUS, error));
    EXPECT_EQ(error, platform::ERROR_SERVICE_DOES_NOT_EXIST);
  }
  // Uninstalls the fake backend and clears the folder override, so later tests start clean.
  backend->Uninstall();
  platform::SetProgramFolderForTesting({});
}

}  // namespace
}  // namespace quorv
