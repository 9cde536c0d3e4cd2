/*
 * Parses a HID report descriptor in one pass. Next splits the bytes into short items and steps
 * over long ones, and Dispatch routes each to the main, global or local handler. Those handlers
 * keep the global state with its push/pop stack, the usage list that is cleared after every main
 * item, and the stack of open collections. Each input, output or feature item adds its bits to a
 * running total per kind and report id, and FillReportLengths later copies these totals into every
 * collection that uses the id. Input items with button-page usages become HidButtonFields, which
 * MaxButtonUsages and ButtonUsages walk with UsageCursor and the bit helpers.
 */
#include "platform/hid_report_descriptor.h"

#include <algorithm>
#include <string>

namespace quorv::platform {
namespace {

// Limits well above anything a real device declares; they keep a hostile descriptor from
// making us allocate or loop without bound.
constexpr std::size_t kMaxGlobalStack = 32;
constexpr std::size_t kMaxCollectionDepth = 64;
constexpr std::uint32_t kMaxReportSize = 256;    // bits of one field
constexpr std::uint32_t kMaxReportCount = 65535;
// A report must fit a 16-bit byte length once the report id byte is added.
constexpr std::uint32_t kMaxReportBits = (65535u - 1u) * 8u;
// Usage page of buttons: only input fields with at least one usage on this page are kept.
constexpr std::uint16_t kButtonPage = 0x09;

enum ItemType { kMain = 0, kGlobal = 1, kLocal = 2 };

enum MainTag { kInput = 0x8, kOutput = 0x9, kCollection = 0xA, kFeature = 0xB, kEndCollection = 0xC };

enum GlobalTag {
  kUsagePage = 0x0, kLogicalMin = 0x1, kLogicalMax = 0x2, kReportSize = 0x7,
  kReportId = 0x8, kReportCount = 0x9, kPush = 0xA, kPop = 0xB
};

enum LocalTag { kUsage = 0x0, kUsageMin = 0x1, kUsageMax = 0x2, kDelimiter = 0xA };

// `value` is the raw data, little-endian, zero-extended; Signed reinterprets it by its size, e.g.
// 0xFF in one byte gives -1, and no data gives 0.
struct Item {
  int type = 0;
  int tag = 0;
  std::size_t size = 0;  // data bytes: 0, 1, 2 or 4
  std::uint32_t value = 0;

  std::int64_t Signed() const {
    switch (size) {
      case 1: return static_cast<std::int8_t>(value);
      case 2: return static_cast<std::int16_t>(value);
      case 4: return static_cast<std::int32_t>(value);
      default: return 0;
    }
  }
};

// The logical maximum is kept both signed and unsigned because which reading applies depends on
// the logical minimum when a field is reached. Push and Pop copy the whole state, report id
// included.
struct GlobalState {
  std::uint32_t usagePage = 0;
  std::int64_t logicalMin = 0;
  std::int64_t logicalMaxSigned = 0;
  std::uint32_t logicalMaxUnsigned = 0;
  std::uint32_t reportSize = 0;
  std::uint32_t reportCount = 0;
  std::uint8_t reportId = 0;
};

// A usage as declared: a 4-byte usage names its own page in the high word; a shorter one
// takes the usage page in force when the main item that uses it is reached.
struct DeclaredUsage {
  std::uint32_t value = 0;
  bool extended = false;
};

struct LocalState {
  std::vector<std::pair<DeclaredUsage, DeclaredUsage>> ranges;  // single usage: min == max
  bool haveMin = false, haveMax = false;
  DeclaredUsage min, max;
  // Set only to 0 or 1, so nested delimiter sets are not told apart.
  int delimiterDepth = 0;
  bool delimiterTookUsage = false;
};

[[noreturn]] void Fail(const std::string& what, std::size_t offset) {
  throw HidDescriptorError("HID report descriptor: " + what + " at byte " + std::to_string(offset));
}

class Parser {
 public:
  explicit Parser(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // Besides item errors, an unclosed collection or a descriptor without any collection also fails.
  HidReportDescriptor Run() {
    while (pos_ < bytes_.size()) Dispatch(Next());
    if (!open_.empty()) Fail("collection not closed", pos_);
    if (result_.Collections.empty()) Fail("no top-level collection", pos_);
    FillReportLengths();
    return std::move(result_);
  }

 private:
  Item Next() {
    itemStart_ = pos_;
    const std::uint8_t prefix = bytes_[pos_++];
    if (prefix == 0xFE) return SkipLongItem();
    Item item;
    // Size codes 0, 1, 2 and 3 mean 0, 1, 2 and 4 data bytes; bits 2-3 hold the type and the high
    // nibble the tag.
    item.size = (prefix & 3) == 3 ? 4 : (prefix & 3);
    item.type = (prefix >> 2) & 3;
    item.tag = prefix >> 4;
    // pos_ never passes the end here, so the subtraction cannot wrap.
    if (bytes_.size() - pos_ < item.size) Fail("item truncated", itemStart_);
    for (std::size_t i = 0; i < item.size; ++i) item.value |= std::uint32_t{bytes_[pos_ + i]} << (8 * i);
    pos_ += item.size;
    return item;
  }

  // Long items carry no meaning we use; they are only stepped over, within bounds.
  Item SkipLongItem() {
    // After the 0xFE prefix come a data-size byte and a tag byte, then the data.
    if (bytes_.size() - pos_ < 2) Fail("long item truncated", itemStart_);
    const std::size_t dataSize = bytes_[pos_];
    pos_ += 2;
    if (bytes_.size() - pos_ < dataSize) Fail("long item truncated", itemStart_);
    pos_ += dataSize;
    Item skip;
    skip.type = 3;  // reserved: ignored by Dispatch
    return skip;
  }

  void Dispatch(const Item& item) {
    switch (item.type) {
      case kMain: Main(item); break;
      case kGlobal: Global(item); break;
      case kLocal: Local(item); break;
      default: break;  // reserved item types are ignored, as the HID rules allow
    }
  }

  void Main(const Item& item) {
    switch (item.tag) {
      case kInput: Field(HidReportKind::Input, item.value); break;
      case kOutput: Field(HidReportKind::Output, item.value); break;
      case kFeature: Field(HidReportKind::Feature, item.value); break;
      case kCollection: OpenCollection(); break;
      case kEndCollection: CloseCollection(); break;
      default: break;
    }
    // Usages and ranges apply only to the main item they precede, including Collection and End
    // Collection.
    local_ = LocalState{};
  }

  void OpenCollection() {
    if (open_.size() >= kMaxCollectionDepth) Fail("collections nested too deep", itemStart_);
    // Only an outermost collection adds an entry; nested levels push the index of their top-level
    // collection, so fields inside them are counted for it.
    if (open_.empty()) {
      HidTopLevelCollection collection;
      if (!local_.ranges.empty()) {
        // The collection takes its first declared usage; with none, Usage stays 0 and the page
        // comes from the current usage page.
        const auto [page, usage] = Resolve(local_.ranges.front().first);
        collection.UsagePage = page;
        collection.Usage = usage;
      } else {
        collection.UsagePage = CheckedPage(global_.usagePage);
      }
      result_.Collections.push_back(std::move(collection));
    }
    open_.push_back(result_.Collections.size() - 1);
  }

  void CloseCollection() {
    if (open_.empty()) Fail("end collection without collection", itemStart_);
    open_.pop_back();
  }

  void Field(HidReportKind kind, std::uint32_t flags) {
    if (open_.empty()) Fail("report item outside any collection", itemStart_);
    const std::uint32_t bits = global_.reportSize * global_.reportCount;  // both bounded: no overflow
    auto& total = totals_[static_cast<int>(kind)][global_.reportId];
    // total never exceeds kMaxReportBits, so the right side cannot wrap; a field that would pass
    // the limit fails instead.
    if (bits > kMaxReportBits - total) Fail("report too long", itemStart_);
    const std::uint32_t offset = total;
    total += bits;
    auto& collection = result_.Collections[open_.front()];
    // A placeholder 0 that FillReportLengths replaces; a repeated id keeps its one entry.
    collection.Reports[static_cast<int>(kind)].emplace(global_.reportId, 0);
    // Bit 0 of the flags marks constant padding, which carries no buttons but still takes up bits.
    const bool constant = flags & 1;
    if (kind == HidReportKind::Input && !constant && bits > 0) AddButtonField(collection, offset, flags);
  }

  void AddButtonField(HidTopLevelCollection& collection, std::uint32_t offset, std::uint32_t flags) {
    HidButtonField field;
    for (const auto& [min, max] : local_.ranges) {
      const auto [minPage, minUsage] = Resolve(min);
      const auto [maxPage, maxUsage] = Resolve(max);
      if (minPage != maxPage) Fail("usage range spans two pages", itemStart_);
      if (minUsage > maxUsage) Fail("usage minimum above maximum", itemStart_);
      field.Usages.push_back({minPage, minUsage, maxUsage});
    }
    const bool hasButton = std::any_of(field.Usages.begin(), field.Usages.end(),
                                       [](const HidUsageRange& r) { return r.Page == kButtonPage; });
    // A field with no button-page usage is dropped here, yet its bits were already counted, so
    // later offsets stay right.
    if (!hasButton) return;
    field.ReportId = global_.reportId;
    field.BitOffset = offset;
    field.BitSize = global_.reportSize;
    field.Count = global_.reportCount;
    // Flag bit 1 clear means an array: each slot holds a usage index rather than one bit per
    // usage.
    field.Array = !(flags & 2);
    field.LogicalMin = global_.logicalMin;
    // Example: minimum 0 and maximum 0xFF in one byte give 255, not -1; with a negative minimum
    // the signed reading is used.
    field.LogicalMax = global_.logicalMin < 0 ? global_.logicalMaxSigned : global_.logicalMaxUnsigned;
    collection.Buttons.push_back(std::move(field));
  }

  void Global(const Item& item) {
    switch (item.tag) {
      case kUsagePage: global_.usagePage = item.value; break;
      case kLogicalMin: global_.logicalMin = item.Signed(); break;
      case kLogicalMax:
        global_.logicalMaxSigned = item.Signed();
        global_.logicalMaxUnsigned = item.value;
        break;
      case kReportSize:
        if (item.value > kMaxReportSize) Fail("report size too large", itemStart_);
        global_.reportSize = item.value;
        break;
      case kReportCount:
        if (item.value > kMaxReportCount) Fail("report count too large", itemStart_);
        global_.reportCount = item.value;
        break;
      case kReportId:
        // Id 0 is reserved, and a 2- or 4-byte item could name one above 255.
        if (item.value == 0 || item.value > 255) Fail("invalid report id", itemStart_);
        global_.reportId = static_cast<std::uint8_t>(item.value);
        result_.UsesReportIds = true;
        break;
      case kPush:
        if (stack_.size() >= kMaxGlobalStack) Fail("push stack overflow", itemStart_);
        stack_.push_back(global_);
        break;
      case kPop:
        if (stack_.empty()) Fail("pop without push", itemStart_);
        // Pop restores the report id too, so fields after it go back to the earlier report.
        global_ = stack_.back();
        stack_.pop_back();
        break;
      default: break;  // physical range, units: nothing here depends on them
    }
  }

  void Local(const Item& item) {
    // Only a 4-byte usage carries its own page in the high word.
    const DeclaredUsage usage{item.value, item.size == 4};
    switch (item.tag) {
      case kUsage:
        // Inside a delimiter set the usages are aliases of one control: the first one counts.
        if (local_.delimiterDepth > 0) {
          // Only the first usage in a delimiter set is kept; its aliases are dropped.
          if (local_.delimiterTookUsage) break;
          local_.delimiterTookUsage = true;
        }
        local_.ranges.push_back({usage, usage});
        break;
      case kUsageMin:
        local_.min = usage;
        local_.haveMin = true;
        TakeRange();
        break;
      case kUsageMax:
        local_.max = usage;
        local_.haveMax = true;
        TakeRange();
        break;
      case kDelimiter:
        if (item.value == 1) {
          local_.delimiterDepth = 1;
          local_.delimiterTookUsage = false;
        } else if (item.value == 0) {
          local_.delimiterDepth = 0;
        }
        break;
      default: break;
    }
  }

  void TakeRange() {
    // A minimum and a maximum pair up in either order once both are seen; a lone one is discarded
    // at the next main item.
    if (!local_.haveMin || !local_.haveMax) return;
    local_.ranges.push_back({local_.min, local_.max});
    local_.haveMin = local_.haveMax = false;
  }

  std::pair<std::uint16_t, std::uint16_t> Resolve(const DeclaredUsage& usage) const {
    if (usage.extended) return {static_cast<std::uint16_t>(usage.value >> 16), static_cast<std::uint16_t>(usage.value)};
    return {CheckedPage(global_.usagePage), static_cast<std::uint16_t>(usage.value)};
  }

  // A usage page item may be 4 bytes, so its value can exceed 16 bits.
  std::uint16_t CheckedPage(std::uint32_t page) const {
    if (page > 0xFFFF) Fail("usage page out of range", itemStart_);
    return static_cast<std::uint16_t>(page);
  }

  // A report is the same bytes whichever collection declared its fields, so every
  // collection that owns an id gets the id's whole length.
  void FillReportLengths() {
    // Every collection that declared any field of an id gets the total summed over all collections
    // for that id and kind.
    for (auto& collection : result_.Collections) {
      for (int kind = 0; kind < 3; ++kind) {
        for (auto& [id, bits] : collection.Reports[kind]) bits = totals_[kind][id];
      }
    }
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  std::size_t itemStart_ = 0;
  GlobalState global_;
  std::vector<GlobalState> stack_;
  LocalState local_;
  std::vector<std::size_t> open_;  // indexes of the top-level collection, one per open level
  // Bits per report id for each kind, summed over all collections, in declaration order.
  std::map<std::uint8_t, std::uint32_t> totals_[3];
  HidReportDescriptor result_;
};

// Walks the usages of a field in order; past the last declared usage the last one repeats,
// as the HID rules give for variable items.
class UsageCursor {
 public:
  explicit UsageCursor(const std::vector<HidUsageRange>& ranges) : ranges_(ranges) {}
  bool Exhausted() const { return index_ >= ranges_.size(); }
  // Current usage (page, usage); valid while not exhausted.
  std::pair<std::uint16_t, std::uint16_t> Current() const {
    const auto& r = ranges_[index_];
    return {r.Page, static_cast<std::uint16_t>(r.Min + offset_)};
  }
  void Advance() {
    if (Exhausted()) return;
    // Steps within a range first, then to the next range; at the last usage it only marks that it
    // stays there.
    if (ranges_[index_].Min + offset_ < ranges_[index_].Max) {
      ++offset_;
    } else if (index_ + 1 < ranges_.size()) {
      ++index_;
      offset_ = 0;
    } else {
      last_ = true;  // stays on the last usage
    }
  }
  bool OnLast() const { return last_; }

 private:
  const std::vector<HidUsageRange>& ranges_;
  std::size_t index_ = 0;
  std::uint32_t offset_ = 0;
  bool last_ = false;
};

// Summed in 64 bits so ranges up to 0xFFFF do not wrap; the parser has checked Min <= Max.
std::uint64_t UsageCount(const std::vector<HidUsageRange>& ranges) {
  std::uint64_t count = 0;
  for (const auto& r : ranges) count += std::uint64_t{r.Max} - r.Min + 1;
  return count;
}

// The usage at `index` of an array field's usage list, if there is one.
bool UsageAt(const std::vector<HidUsageRange>& ranges, std::uint64_t index, HidUsageRange& out) {
  for (const auto& r : ranges) {
    const std::uint64_t size = std::uint64_t{r.Max} - r.Min + 1;
    if (index < size) {
      out = {r.Page, static_cast<std::uint16_t>(r.Min + index), static_cast<std::uint16_t>(r.Min + index)};
      return true;
    }
    index -= size;
  }
  return false;
}

// Reads up to 32 bits little-endian from `data` at `bit`; the caller checked the bounds.
std::uint32_t ReadBits(std::span<const std::uint8_t> data, std::uint64_t bit, std::uint32_t size) {
  std::uint32_t value = 0;
  // A field wider than 32 bits yields only its low 32 bits.
  const std::uint32_t take = std::min<std::uint32_t>(size, 32);
  for (std::uint32_t i = 0; i < take; ++i) {
    const std::uint64_t b = bit + i;
    if ((data[b / 8] >> (b % 8)) & 1) value |= 1u << i;
  }
  return value;
}

bool AnyBitSet(std::span<const std::uint8_t> data, std::uint64_t bit, std::uint32_t size) {
  for (std::uint32_t i = 0; i < size; ++i) {
    const std::uint64_t b = bit + i;
    if ((data[b / 8] >> (b % 8)) & 1) return true;
  }
  return false;
}

std::int64_t SignExtend(std::uint32_t value, std::uint32_t size) {
  if (size == 0 || size >= 32) return static_cast<std::int32_t>(value);
  const std::uint32_t sign = 1u << (size - 1);
  // Example: value 0xF with size 4 gives sign 8, (0xF ^ 8) - 8 = 7 - 8 = -1.
  return static_cast<std::int64_t>(static_cast<std::int32_t>((value ^ sign) - sign));
}

}  // namespace

HidReportDescriptor ParseHidReportDescriptor(std::span<const std::uint8_t> bytes) {
  // Each call builds a fresh Parser, so no state carries over between descriptors.
  return Parser(bytes).Run();
}

std::uint16_t HidTopLevelCollection::ReportByteLength(HidReportKind kind) const {
  const auto& reports = ReportsOf(kind);
  if (reports.empty()) return 0;
  std::uint32_t bits = 0;
  for (const auto& [id, size] : reports) bits = std::max(bits, size);
  // Example: a largest report of 12 bits gives (12 + 7) / 8 = 2 bytes, plus 1 for the id byte, so
  // 3.
  return static_cast<std::uint16_t>((bits + 7) / 8 + 1);  // bounded by the parser
}

std::size_t HidTopLevelCollection::MaxButtonUsages() const {
  std::size_t most = 0;
  for (const auto& field : Buttons) {
    // Every slot of an array field may hold a button, so all its slots count.
    if (field.Array) {
      most += field.Count;
      continue;
    }
    UsageCursor cursor(field.Usages);
    for (std::uint32_t i = 0; i < field.Count && !cursor.Exhausted(); ++i) {
      if (cursor.OnLast()) {  // the rest all repeat the last usage
        // The cursor stays on its last usage, so the remaining Count - i slots all share that
        // usage.
        if (cursor.Current().first == kButtonPage) most += field.Count - i;
        break;
      }
      if (cursor.Current().first == kButtonPage) ++most;
      cursor.Advance();
    }
  }
  return most;
}

std::vector<std::uint16_t> HidTopLevelCollection::ButtonUsages(std::span<const std::uint8_t> report) const {
  std::vector<std::uint16_t> pressed;
  if (report.empty()) return pressed;
  // The first byte is the report id, 0 when the descriptor uses none; field offsets count from the
  // byte after it.
  const auto data = report.subspan(1);
  const std::uint64_t dataBits = std::uint64_t{data.size()} * 8;
  for (const auto& field : Buttons) {
    // Fields of other reports are skipped; a zero-size field has no bits to read.
    if (field.ReportId != report[0] || field.BitSize == 0) continue;
    UsageCursor cursor(field.Usages);
    const std::uint64_t usageCount = UsageCount(field.Usages);
    for (std::uint32_t i = 0; i < field.Count; ++i) {
      const std::uint64_t bit = field.BitOffset + std::uint64_t{i} * field.BitSize;
      // Fields lie in order within the report, so once one is past the end all later ones are too.
      if (bit + field.BitSize > dataBits) break;  // a short report holds no more fields
      if (!field.Array) {
        const auto [page, usage] = cursor.Current();
        cursor.Advance();
        // Usage 0 names no button, so it is never reported even when its bits are set.
        if (page == kButtonPage && usage != 0 && AnyBitSet(data, bit, field.BitSize)) pressed.push_back(usage);
        continue;
      }
      std::int64_t value = ReadBits(data, bit, field.BitSize);
      if (field.LogicalMin < 0) value = SignExtend(static_cast<std::uint32_t>(value), field.BitSize);
      // A value outside the logical range is how an array slot says no button is held.
      if (value < field.LogicalMin || value > field.LogicalMax) continue;  // "nothing pressed"
      // Example: logical minimum 1 and value 3 give index 2, the third usage in declaration order.
      const auto index = static_cast<std::uint64_t>(value - field.LogicalMin);
      HidUsageRange usage;
      if (index < usageCount && UsageAt(field.Usages, index, usage) && usage.Page == kButtonPage && usage.Min != 0) {
        pressed.push_back(usage.Min);
      }
    }
  }
  return pressed;
}

}  // namespace quorv::platform
