// The stored records of every size: the setting group, the all-settings record, the five
// profiles and the record macro are read back at every start of both programs, whatever
// another program or a crash left in them. The first input byte picks the record, the rest
// is its stored value (any length, up to far beyond the record). The data module must
// start with its indexes in range, tell damage it met, keep the damaged bytes aside, and
// leave every consumer of the records within its tables.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/apply_validation.h"
#include "core/range_error.h"
#include "core/tdm.h"
#include "core/text16.h"
#include "platform/registry.h"
#include "tests/fuzz/fuzz_sandbox.h"

namespace {

using namespace quorv;

const char* const kValues[] = {kProfileSettingGroupValue, kAllSettingsValue, kRecordMacroValue, "Profile1.pfd",
                               "Profile2.pfd",            "Profile3.pfd",    "Profile4.pfd",    "Profile5.pfd"};

// A setting group may send profiles to files anywhere; here every such folder is moved
// into the sandbox (the rest of the record stays as the input has it).
std::vector<std::uint8_t> Sandboxed(std::vector<std::uint8_t> bytes) {
  if (bytes.size() < sizeof(TProfileSettingGroup)) return bytes;
  auto group = std::make_unique<TProfileSettingGroup>();
  std::memcpy(group.get(), bytes.data(), sizeof *group);
  for (int i = 0; i < kProfileCount; ++i) {
    WriteText(group->ProfileSettingList[i].ProfileFolder, (fuzz::Sandbox() / "Documents" / ("f" + std::to_string(i))).string());
  }
  std::memcpy(bytes.data(), group.get(), sizeof *group);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz::Reset();
  const char* value = kValues[data[0] % std::size(kValues)];
  std::vector<std::uint8_t> bytes(data + 1, data + size);
  if (value == kValues[0]) bytes = Sandboxed(std::move(bytes));
  {
    auto key = platform::RegistryKey::Open(platform::HKEY_CURRENT_USER, "software\\software\\QUORV", true);
    if (!key || !key->WriteBinary(value, bytes)) std::abort();
  }
  for (int i = 0; i < kProfileCount; ++i) std::filesystem::create_directories(fuzz::Sandbox() / "Documents" / ("f" + std::to_string(i)));

  TDM dm(fuzz::Sandbox() / "bin");
  if (dm.ProfileIndex() < 0 || dm.ProfileIndex() >= kProfileCount) std::abort();
  if (dm.ProfileGroupIndex() < 0 || dm.ProfileGroupIndex() > 1) std::abort();
  (void)dm.TakeDamageNotices();
  try {
    (void)dm.GetAllProfilesMacroIndexList();
  } catch (const ERangeError&) {
  }
  auto record = std::make_unique<TMouseProfileInfo>();
  for (int p = 0; p < kProfileCount; ++p) {
    if (!dm.ReadProfileInfo(*record, p)) std::abort();
    try {
      (void)EncodeProfileForDevice(*record, p, 0);
    } catch (const EDeviceEncodingError&) {
    } catch (const ERangeError&) {
    }
  }
  dm.SwitchToProfileGroup(1);
  dm.SwitchToProfileGroup(0);
  dm.LoadRecordMacroInfoFromRegistry();
  dm.LoadAllProfileInfoFromRegistry();
  dm.LoadProfileGroupSettingInfoFromRegistry();
  if (dm.ProfileIndex() < 0 || dm.ProfileIndex() >= kProfileCount) std::abort();
  dm.SaveBackAllProfileInfo();
  dm.SaveBackAllProfileSettingInfo();
  return 0;
}
