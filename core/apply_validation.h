#pragma once
// Everything an apply writes to the mouse, encoded before the first report goes out.
//
// Some values that ordinary editing reaches have no room in the device records: a macro
// of 60 or more actions, a loop count above 255, a browser or launch key captured as a
// single key (its usage does not fit a byte)... Found half way through the write
// sequence, such a value would leave the mouse with a session opened and half of the
// profiles written. The apply therefore encodes the whole set first and, when one value
// does not fit, refuses before anything is sent, naming the profile, button or macro.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/device_encoding.h"
#include "core/range_error.h"
#include "core/records.h"

namespace quorv {

// Where a value that cannot be encoded sits; -1 where a field does not apply.
struct TDeviceEncodingPlace {
  int Profile = -1;         // 0..4
  int Button = -1;          // the user's button 0..6 (before the device's reordering)
  int WheelDirection = -1;  // 0 up, 1 down
  int MacroSlot = -1;       // index in the macro list
  std::string MacroName;    // UTF-8
  std::string Record;       // "function table", "CPI block", "macro block", "profile number"
};

struct TDeviceEncodingProblem {
  TDeviceEncodingPlace Place;
  std::string Reason;  // the range error's own text
};

// Carries the place of the first value that cannot be encoded. It is a range error, so
// callers that do not look at the place still see the system's usual error.
class EDeviceEncodingError : public ERangeError {
 public:
  explicit EDeviceEncodingError(TDeviceEncodingProblem problem);
  const TDeviceEncodingProblem& Problem() const { return problem_; }

 private:
  TDeviceEncodingProblem problem_;
};

// "Profile 2, button 4: <reason>" (numbers from 1, as the user counts them).
std::string DescribeEncodingProblem(const TDeviceEncodingProblem& problem);

// What the apply writes into one profile's area of the device memory.
struct TProfileDeviceRecords {
  int Profile = 0;
  TFunctionTable FunctionTable{};  // 7 buttons in device order, then wheel up and down; count 9
  TLightRecord Light{};            // the profile light: RGB inverted, breathing 0 when the light is off
  TCPIBlock CPIBlock{};
  std::uint8_t ReportRateCode = 0;
};

// Encodes one profile as the apply writes it: a copy with ButtonCount 7, the buttons in
// kDeviceButtonOrder, the two vertical wheel directions in slots 7 and 8, CurrentCPIIndex
// replaced by `currentLevel` (the apply stores the mouse's level in every profile it writes).
// Raises EDeviceEncodingError naming the button, wheel direction or record.
TProfileDeviceRecords EncodeProfileForDevice(const TMouseProfileInfo& record, int profile, std::uint16_t currentLevel);

// The level word of an encoded CPI block, for when the mouse's level is known only after
// the records were prepared.
void SetCPIBlockCurrentLevel(TCPIBlock& block, std::uint16_t level);

struct TProfileToWrite {
  int Profile = 0;  // 0..4
  const TMouseProfileInfo* Record = nullptr;
};

struct TApplyInput {
  std::vector<TProfileToWrite> Profiles;  // the profiles that changed, in writing order
  const TMACROKEYINFOLIST* Macros = nullptr;  // the macro list whose blocks are sent
  std::int64_t ProfileIndex = 0;          // the current profile, sent as one byte
  std::uint16_t CurrentCPILevel = 0;      // stored in every written profile's CPI block
};

struct TApplyDeviceRecords {
  std::vector<TProfileDeviceRecords> Profiles;
  TMacroDeviceRecord Macros{};
  std::uint8_t ProfileIndexByte = 0;
};

// Encodes every device record of an apply, in the order the apply writes them; raises
// EDeviceEncodingError at the first value that cannot be encoded.
TApplyDeviceRecords EncodeApply(const TApplyInput& input);

// The same check without the exception: the first problem, or nothing when the whole
// apply can be encoded.
std::optional<TDeviceEncodingProblem> ValidateApply(const TApplyInput& input);

}  // namespace quorv
