#pragma once
// The command line of `virtual-mouse`: argument checks shared by the server and the client
// side that sends one command to the running server and prints its answer.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorv::vmouse {

std::vector<std::string> SplitWords(const std::string& line);
// Exactly six hexadecimal digits.
std::optional<std::uint32_t> ParseHex24(const std::string& text);
// A plain decimal number up to `max`.
std::optional<std::uint32_t> ParseDecimal(const std::string& text, std::uint32_t max);

// Sends `words` to the virtual mouse serving `runtimeFolder`; prints the answer to stdout
// (errors to stderr). Exit status: 0 done, 1 refused, 2 no virtual mouse running.
int SendCommand(const std::filesystem::path& runtimeFolder, const std::vector<std::string>& words);
// Whether a virtual mouse answers there.
bool ServerRunning(const std::filesystem::path& runtimeFolder);

}  // namespace quorv::vmouse
