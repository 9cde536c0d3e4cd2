// The stand-ins behind the filter-driver installation: the service control manager over the
// per-user registry store, device filter lists in the store, and running the installer tool.
#include "platform/driver_install_platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/program_runner.h"
#include "platform/registry.h"
#include "platform/service_control.h"
#include "tests/support/fake_hid_backend.h"
#include "tests/support/test_home.h"

namespace quorv::platform {
namespace {

constexpr const char* kName = "usbkvtd00001";

// Sets only the binary path and display name and leaves every other field at its default, yet the
// store still gets Type, Start and ErrorControl written, as the first test checks.
ServiceConfig DriverConfig(const std::string& image, const std::string& display) {
  ServiceConfig config;
  config.BinaryPathName = image;
  config.DisplayName = display;
  return config;
}

// Gives an empty vector when the key or the value is missing, so an absent value fails as a
// mismatch in the EXPECT instead of stopping the test.
std::vector<std::uint8_t> Value(const std::string& key, const std::string& name) {
  auto opened = RegistryKey::Open(HKEY_LOCAL_MACHINE, key, false);
  if (!opened) return {};
  return opened->ReadBinary(name).value_or(std::vector<std::uint8_t>{});
}

// The values are read only after the first manager's scope ends, so they show what stays in the
// store without that manager, and a second manager must find the service from the store alone.
TEST(StandInServiceControlTest, AServiceRoundTripsThroughTheStore) {
  test::TestHome home;
  const std::string image = (home.Root() / "drivers" / "usbkvtd00001.sys").string();
  const std::string key = std::string(kServicesKey) + "\\" + kName;
  WinError error = 0;
  {
    auto manager = OpenStandInServiceManager(SC_MANAGER_ALL_ACCESS, error);
    ASSERT_TRUE(manager);
    auto created = manager->CreateService(kName, SERVICE_ALL_ACCESS, DriverConfig(image, "shown"), error);
    ASSERT_TRUE(created) << error;
    // Creating the same name twice fails and leaves error set, which the next line checks.
    EXPECT_FALSE(manager->CreateService(kName, SERVICE_ALL_ACCESS, DriverConfig(image, "again"), error));
    EXPECT_EQ(error, ERROR_SERVICE_EXISTS);
  }
  // Windows' own value layout: DWORDs and NUL-terminated UTF-16LE strings.
  EXPECT_EQ(Value(key, "Type"), (std::vector<std::uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(Value(key, "Start"), (std::vector<std::uint8_t>{3, 0, 0, 0}));
  EXPECT_EQ(Value(key, "ErrorControl"), (std::vector<std::uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(Value(key, "DisplayName"), (std::vector<std::uint8_t>{'s', 0, 'h', 0, 'o', 0, 'w', 0, 'n', 0, 0, 0}));

  // A new manager, as a later run of the program would open, finds it.
  auto manager = OpenStandInServiceManager(SC_MANAGER_ALL_ACCESS, error);
  ASSERT_TRUE(manager);
  // The service was created in lower case, so this lookup only succeeds if names are matched
  // without regard to case.
  auto service = manager->OpenService("USBKVTD00001", SERVICE_ALL_ACCESS, error);  // names ignore case
  ASSERT_TRUE(service) << error;
  ServiceStatus status;
  EXPECT_EQ(service->QueryStatus(status), ERROR_SUCCESS);
  EXPECT_EQ(status.ServiceType, SERVICE_KERNEL_DRIVER);
  EXPECT_EQ(status.CurrentState, SERVICE_STOPPED);
  EXPECT_EQ(service->ChangeConfig(DriverConfig(image, "changed")), ERROR_SUCCESS);
  // The new display name "changed" has 7 characters plus a NUL, at 2 bytes each in UTF-16LE: (7 +
  // 1) * 2 = 16 bytes.
  EXPECT_EQ(Value(key, "DisplayName").size(), (7u + 1u) * 2u);

  // Starting needs the image file; the state then round-trips too.
  EXPECT_EQ(service->Start(), ERROR_FILE_NOT_FOUND);
  // The image file now exists, so the same Start that just failed now succeeds; a second Start and
  // a second Stop each report the state they found.
  test::WriteFileBytes(image, "driver");
  EXPECT_EQ(service->Start(), ERROR_SUCCESS);
  EXPECT_EQ(service->Start(), ERROR_SERVICE_ALREADY_RUNNING);
  EXPECT_EQ(service->QueryStatus(status), ERROR_SUCCESS);
  EXPECT_EQ(status.CurrentState, SERVICE_RUNNING);
  EXPECT_EQ(service->Stop(), ERROR_SUCCESS);
  EXPECT_EQ(service->Stop(), ERROR_SERVICE_NOT_ACTIVE);

  // Delete removes the service's key from the store. A repeated Delete reports the service as
  // already marked, and later opens fail with ERROR_SERVICE_DOES_NOT_EXIST.
  EXPECT_EQ(service->Delete(), ERROR_SUCCESS);
  EXPECT_EQ(service->Delete(), ERROR_SERVICE_MARKED_FOR_DELETE);
  EXPECT_FALSE(RegistryKey::Open(HKEY_LOCAL_MACHINE, key, false));
  EXPECT_FALSE(manager->OpenService(kName, SERVICE_ALL_ACCESS, error));
  EXPECT_EQ(error, ERROR_SERVICE_DOES_NOT_EXIST);
}

TEST(StandInServiceControlTest, BadNamesAndMissingRightsAreRefused) {
  test::TestHome home;
  WinError error = 0;
  auto manager = OpenStandInServiceManager(SC_MANAGER_ALL_ACCESS, error);
  ASSERT_TRUE(manager);
  // The names are the empty string, names with either slash, a relative climb out of the services
  // key, and a 257-character name. Each is refused with ERROR_INVALID_NAME on both create and
  // open.
  for (const std::string& name : std::vector<std::string>{"", "a\\b", "..\\..\\x", "a/b", std::string(257, 'n')}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(manager->CreateService(name, SERVICE_ALL_ACCESS, DriverConfig("/x.sys", "d"), error));
    EXPECT_EQ(error, ERROR_INVALID_NAME);
    EXPECT_FALSE(manager->OpenService(name, SERVICE_ALL_ACCESS, error));
    EXPECT_EQ(error, ERROR_INVALID_NAME);
  }
  // The name is valid here, so the refusal comes only from the empty binary path.
  EXPECT_FALSE(manager->CreateService(kName, SERVICE_ALL_ACCESS, DriverConfig("", "d"), error));
  EXPECT_EQ(error, ERROR_INVALID_PARAMETER);

  ASSERT_TRUE(manager->CreateService(kName, SERVICE_ALL_ACCESS, DriverConfig("/x.sys", "d"), error));
  // This handle holds only SERVICE_QUERY_STATUS, so the calls that change the service are refused
  // although the service exists.
  auto readOnly = manager->OpenService(kName, SERVICE_QUERY_STATUS, error);
  ASSERT_TRUE(readOnly);
  EXPECT_EQ(readOnly->Delete(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(readOnly->ChangeConfig(DriverConfig("/y.sys", "d")), ERROR_ACCESS_DENIED);
  // "other" is a valid name and the config is valid, so the ERROR_ACCESS_DENIED comes from the
  // access mask this manager was opened with.
  auto connectOnly = OpenStandInServiceManager(0x0001, error);
  EXPECT_FALSE(connectOnly->CreateService("other", SERVICE_ALL_ACCESS, DriverConfig("/x.sys", "d"), error));
  EXPECT_EQ(error, ERROR_ACCESS_DENIED);
}

TEST(MultiStringTest, EncodesAsWindowsDoesAndDecodesUpToTheFirstEmptyString) {
  // Each string becomes UTF-16LE with its own NUL, and one more NUL ends the list. "ab","c" gives
  // 'a',0,'b',0,0,0 then 'c',0,0,0 then 0,0. An empty list is just the final two-byte terminator.
  EXPECT_EQ(EncodeMultiString({"ab", "c"}), (std::vector<std::uint8_t>{'a', 0, 'b', 0, 0, 0, 'c', 0, 0, 0, 0, 0}));
  EXPECT_EQ(EncodeMultiString({}), (std::vector<std::uint8_t>{0, 0}));
  // The non-ASCII string must survive the trip through UTF-16 unchanged.
  EXPECT_EQ(DecodeMultiString(EncodeMultiString({"upper", "ü"})), (std::vector<std::string>{"upper", "ü"}));
  // Decoding stops at the first empty string, so "b" after the double terminator is never
  // returned.
  EXPECT_EQ(DecodeMultiString({'a', 0, 0, 0, 0, 0, 'b', 0, 0, 0}), (std::vector<std::string>{"a"}));
  EXPECT_EQ(DecodeMultiString({'a', 0, 'b'}), (std::vector<std::string>{"a"}));  // odd byte and no terminator
}

TEST(StandInDriverInstallPlatformTest, HidCollectionsAreTheDevicesAndKeepTheirFilterLists) {
  test::TestHome home;
  auto backend = test::FakeHidBackend::Install();
  // The path returned by Add is what PresentDevices later reports as the device's InstanceId.
  const std::string path = backend->Add("mouse", {"HID\\VID_04D9&PID_FA50"}, {1, 0xFFA0, 8, 0, 16});
  auto platform = StandInDriverInstallPlatform();

  std::vector<SetupDevice> devices;
  EXPECT_EQ(platform->PresentDevices("{745a17a0-74d3-11d0-b6fe-00a0c90f57da}", devices), ERROR_SUCCESS);
  auto mouse = std::find_if(devices.begin(), devices.end(), [&](const SetupDevice& d) { return d.InstanceId == path; });
  ASSERT_NE(mouse, devices.end());
  EXPECT_EQ(mouse->HardwareIds, (std::vector<std::string>{"HID\\VID_04D9&PID_FA50"}));
  EXPECT_TRUE(mouse->LowerFilters.empty());

  // Lower and upper filter lists can be set. A hardware id property cannot be written through
  // SetDeviceFilters and is refused with ERROR_INVALID_PARAMETER.
  EXPECT_EQ(platform->SetDeviceFilters(*mouse, SPDRP_LOWERFILTERS, {"other", kName}), ERROR_SUCCESS);
  EXPECT_EQ(platform->SetDeviceFilters(*mouse, SPDRP_UPPERFILTERS, {"up"}), ERROR_SUCCESS);
  EXPECT_EQ(platform->SetDeviceFilters(*mouse, SPDRP_HARDWAREID, {"x"}), ERROR_INVALID_PARAMETER);
  std::uint32_t status = 0;
  EXPECT_TRUE(platform->GetDevNodeStatus(*mouse, status));
  EXPECT_EQ(status & DN_HAS_PROBLEM, 0u);
  // Nothing here can restart a device, and the stand-in says so.
  EXPECT_EQ(platform->ChangeDeviceState(*mouse, DICS_DISABLE), ERROR_NOT_SUPPORTED);

  // The same class in upper case lists the same devices, and the filters set above are read back
  // from the store.
  ASSERT_EQ(platform->PresentDevices("{745A17A0-74D3-11D0-B6FE-00A0C90F57DA}", devices), ERROR_SUCCESS);
  mouse = std::find_if(devices.begin(), devices.end(), [&](const SetupDevice& d) { return d.InstanceId == path; });
  ASSERT_NE(mouse, devices.end());
  EXPECT_EQ(mouse->LowerFilters, (std::vector<std::string>{"other", kName}));
  EXPECT_EQ(mouse->UpperFilters, (std::vector<std::string>{"up"}));
  // Setting an empty list clears the stored lower filters, and the next enumeration reports none.
  EXPECT_EQ(platform->SetDeviceFilters(*mouse, SPDRP_LOWERFILTERS, {}), ERROR_SUCCESS);
  ASSERT_EQ(platform->PresentDevices("{745A17A0-74D3-11D0-B6FE-00A0C90F57DA}", devices), ERROR_SUCCESS);
  EXPECT_TRUE(std::find_if(devices.begin(), devices.end(), [&](const SetupDevice& d) { return d.InstanceId == path; })
                  ->LowerFilters.empty());

  // Another setup class has no devices here.
  EXPECT_EQ(platform->PresentDevices("{4D36E96F-E325-11CE-BFC1-08002BE10318}", devices), ERROR_SUCCESS);
  EXPECT_TRUE(devices.empty());
  // Once the backend is gone, the device no longer answers a status query by its path.
  backend->Uninstall();
  EXPECT_FALSE(platform->GetDevNodeStatus(SetupDevice{path, {}, {}, {}}, status));
  // The Windows folder stand-in is the user's own.
  EXPECT_EQ(platform->WindowsFolder(), home.ConfigHome() / "quorv" / "windows");
}

// --- running the installer tool ----------------------------------------------------------------

class ProgramRunnerTest : public ::testing::Test {
 protected:
  // Writes a shell script under an .exe name, in a folder whose name has a space. The default mode
  // 0755 makes it runnable, and 0644 lets a test try a file that is present but not executable.
  std::filesystem::path Script(const std::string& body, mode_t mode = 0755) {
    const auto path = home.Root() / "tool dir" / "DIFxCmd.exe";
    test::WriteFileBytes(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), mode);
    return path;
  }
  test::TestHome home;
};

// The script records its working folder and then each argument in angle brackets. Quotes, $HOME
// and the semicolon coming back verbatim as one argument show that no shell re-splits or expands
// the arguments.
TEST_F(ProgramRunnerTest, ArgumentsArriveOneByOneInTheWorkingFolderAndTheExitCodeComesBack) {
  const auto out = home.Root() / "args.txt";
  const auto tool = Script("pwd > \"" + out.string() + "\"\nfor a in \"$@\"; do echo \"<$a>\" >> \"" + out.string() +
                           "\"; done\nexit 7\n");
  std::uint32_t exitCode = 0;
  const std::vector<std::string> args = {"/i", "my \"pkg\" $HOME; rm x.inf", "DRIVER_PACKAGE_SILENT"};
  EXPECT_EQ(RunProgramAndWait(tool, args, tool.parent_path(), exitCode), ERROR_SUCCESS);
  EXPECT_EQ(exitCode, 7u);
  EXPECT_EQ(test::ReadFileBytes(out),
            tool.parent_path().string() + "\n</i>\n<my \"pkg\" $HOME; rm x.inf>\n<DRIVER_PACKAGE_SILENT>\n");
}

// A missing program and a missing working folder both give ERROR_FILE_NOT_FOUND, even though the
// killed script itself exists. A file without execute rights gives ERROR_ACCESS_DENIED, and a tool
// killed by a signal gives ERROR_PROCESS_ABORTED instead of an exit code.
TEST_F(ProgramRunnerTest, AToolThatCannotRunOrDiesGivesTheReason) {
  std::uint32_t exitCode = 0;
  EXPECT_EQ(RunProgramAndWait(home.Root() / "missing.exe", {}, home.Root(), exitCode), ERROR_FILE_NOT_FOUND);
  const auto tool = Script("exit 0\n", 0644);
  EXPECT_EQ(RunProgramAndWait(tool, {}, home.Root(), exitCode), ERROR_ACCESS_DENIED);
  const auto killed = Script("kill -9 $$\n");
  EXPECT_EQ(RunProgramAndWait(killed, {}, home.Root(), exitCode), ERROR_PROCESS_ABORTED);
  EXPECT_EQ(RunProgramAndWait(killed, {}, home.Root() / "no such folder", exitCode), ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace quorv::platform
