/*
 * Maps registry keys and values onto folders and files below RegistryStoreRoot(). Open turns a
 * root and a backslash-separated path into a folder, encoding each part with EncodeRegistryName,
 * and makes it only when asked. Every value call then maps its name, encoded the same way and
 * given a ".value" suffix, to one file in that folder. Reads and writes go through ReadWholeFile
 * and WriteFileIfChanged.
 */
#include "platform/registry.h"

#include <cctype>
#include <cwctype>

#include "platform/atomic_file.h"
#include "platform/folders.h"
#include "platform/utf16.h"

namespace quorv::platform {
namespace {

constexpr const char* kValueSuffix = ".value";

// Lower-cases through UTF-16 but leaves surrogate units alone, so characters outside the BMP keep
// both halves intact and pass through unchanged.
std::string FoldCase(std::string_view name) {
  std::u16string units = Utf8ToUtf16(name);
  for (char16_t& c : units) {
    if (c < 0xD800 || c > 0xDFFF) c = static_cast<char16_t>(std::towlower(c));
  }
  return Utf16ToUtf8(units);
}

// Backslash runs and leading or trailing backslashes yield no empty parts, so "a\\\\b\\" gives
// {"a", "b"}; an empty path gives no parts and opens the root folder itself.
std::vector<std::string> SplitKeyPath(std::string_view keyPath) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : keyPath) {
    if (c == '\\') {
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

// nullptr for any root but the two known ones, which Open reports as an unknown root.
const char* RootFolderName(HKEY root) {
  switch (root) {
    case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    default: return nullptr;
  }
}

}  // namespace

std::filesystem::path RegistryStoreRoot() { return ConfigHome() / "quorv" / "registry"; }

std::string EncodeRegistryName(std::string_view name) {
  // Lower-case first, then keep letters, digits and a few harmless marks; everything
  // else (path separators, NUL, '%', control bytes) becomes %XX. A leading dot is
  // encoded too, so "." and ".." are ordinary names and temporaries stay distinct.
  const std::string folded = FoldCase(name);
  std::string out;
  for (std::size_t i = 0; i < folded.size(); ++i) {
    const auto c = static_cast<unsigned char>(folded[i]);
    // Bytes at or above 0x80 are UTF-8 sequences of non-ASCII characters and are kept as they are.
    const bool plain = std::isalnum(c) || c == '_' || c == '-' || c == ' ' || c >= 0x80 || (c == '.' && i > 0);
    if (plain) {
      out += static_cast<char>(c);
    } else {
      static const char* hex = "0123456789ABCDEF";
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  // An empty name becomes "%", which no other name can encode to, since every other '%' is
  // followed by two hex digits.
  return out.empty() ? "%" : out;
}

std::optional<RegistryKey> RegistryKey::Open(HKEY root, std::string_view keyPath, bool create, std::string* error) {
  const char* rootName = RootFolderName(root);
  if (!rootName) {
    if (error) *error = "unknown registry root";
    return std::nullopt;
  }
  std::filesystem::path folder = RegistryStoreRoot() / rootName;
  for (const std::string& part : SplitKeyPath(keyPath)) folder /= EncodeRegistryName(part);
  std::error_code ec;
  // An existing key is returned without creating anything, whatever `create` says.
  if (std::filesystem::is_directory(folder, ec)) return RegistryKey(folder);
  if (!create) {
    if (error) *error = "registry key not found";
    return std::nullopt;
  }
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    if (error) *error = "cannot create registry key " + folder.string() + ": " + ec.message();
    return std::nullopt;
  }
  return RegistryKey(folder);
}

std::filesystem::path RegistryKey::ValueFile(std::string_view name) const {
  return folder_ / (EncodeRegistryName(name) + kValueSuffix);
}

bool RegistryKey::ValueExists(std::string_view name) const {
  std::error_code ec;
  return std::filesystem::is_regular_file(ValueFile(name), ec);
}

std::optional<std::vector<std::uint8_t>> RegistryKey::ReadBinary(std::string_view name, std::string* error,
                                                                  std::uintmax_t maxBytes) const {
  return ReadWholeFile(ValueFile(name), error, maxBytes);
}

bool RegistryKey::WriteBinary(std::string_view name, std::span<const std::uint8_t> data, std::string* error) {
  // Writing a value with the bytes it already holds changes nothing and costs no disk sync.
  return WriteFileIfChanged(ValueFile(name), data, error);
}

bool RegistryKey::DeleteValue(std::string_view name) {
  std::error_code ec;
  // False when the value file was not there or could not be removed.
  return std::filesystem::remove(ValueFile(name), ec);
}

}  // namespace quorv::platform
