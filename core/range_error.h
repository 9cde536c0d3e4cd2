#pragma once
// The system's rule for numbers that leave their field: a value that does not fit its
// byte or word, or an index outside its table, raises ERangeError instead of being cut.
// Event boundaries catch it and report it; nothing below them swallows it.
#include <concepts>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace quorv {

class ERangeError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

// Converts between integer types, raising ERangeError when the value does not fit.
template <std::integral To, std::integral From>
constexpr To CheckedNarrow(From value, const char* what = "value") {
  if (!std::in_range<To>(value)) {
    throw ERangeError(std::string("Range check error: ") + what + " " + std::to_string(value) +
                      " does not fit its field");
  }
  return static_cast<To>(value);
}

// Checks an index against a table of `count` entries and returns it as a size_t.
template <std::integral Index>
constexpr std::size_t CheckedIndex(Index index, std::size_t count, const char* what = "index") {
  if (index < 0 || static_cast<unsigned long long>(index) >= count) {
    throw ERangeError(std::string("Range check error: ") + what + " " + std::to_string(index) +
                      " outside 0.." + std::to_string(static_cast<long long>(count) - 1));
  }
  return static_cast<std::size_t>(index);
}

// Element access with the index check, for fixed arrays inside records.
template <typename T, std::size_t N, std::integral Index>
constexpr T& At(T (&table)[N], Index index, const char* what = "index") {
  return table[CheckedIndex(index, N, what)];
}
template <typename T, std::size_t N, std::integral Index>
constexpr const T& At(const T (&table)[N], Index index, const char* what = "index") {
  return table[CheckedIndex(index, N, what)];
}

}  // namespace quorv
