#pragma once
// Splits one fuzz input into the several pieces a target needs: each piece is a 16-bit
// little-endian length followed by that many bytes (fewer at the end of the input), so the
// fuzzer can grow or shrink one piece without moving the others' meaning.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quorv::fuzz {

class TFields {
 public:
  TFields(const std::uint8_t* data, std::size_t size) : rest_(data, size) {}

  bool Empty() const { return rest_.empty(); }

  std::span<const std::uint8_t> Next() {
    if (rest_.size() < 2) {
      rest_ = {};
      return {};
    }
    const std::size_t length = std::min<std::size_t>(rest_[0] | rest_[1] << 8, rest_.size() - 2);
    const auto piece = rest_.subspan(2, length);
    rest_ = rest_.subspan(2 + length);
    return piece;
  }
  std::vector<std::uint8_t> NextBytes() {
    const auto piece = Next();
    return {piece.begin(), piece.end()};
  }
  std::string NextText() {
    const auto piece = Next();
    return {piece.begin(), piece.end()};
  }
  std::uint8_t Byte() {
    if (rest_.empty()) return 0;
    const std::uint8_t value = rest_[0];
    rest_ = rest_.subspan(1);
    return value;
  }

 private:
  std::span<const std::uint8_t> rest_;
};

// Builds an input in that layout, for seeds.
inline void PutField(std::vector<std::uint8_t>& out, const std::string& bytes) {
  out.push_back(static_cast<std::uint8_t>(bytes.size()));
  out.push_back(static_cast<std::uint8_t>(bytes.size() >> 8));
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace quorv::fuzz
