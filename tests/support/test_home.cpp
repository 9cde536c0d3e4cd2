/*
 * Builds throwaway surroundings for tests. TestHome makes a mkdtemp folder and saves the old
 * values of the five variables. It points them at folders inside the new one, and its destructor
 * restores or unsets each variable before removing the tree. The program-folder classes redirect
 * platform's program folder and hand it an empty path on destruction, and ScopedEnvironment does
 * the same for one variable. The install functions keep one TestHome for the process, or one per
 * test case through a gtest listener.
 */
#include "tests/support/test_home.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/folders.h"

namespace quorv::test {
namespace {

// Index i here pairs with values[i] in the constructor and with saved_[i] and had_[i].
const char* const kVariables[5] = {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_DOCUMENTS_DIR",
                                   "XDG_DATA_HOME"};

std::filesystem::path MakeTempRoot() {
  std::string templ = (std::filesystem::temp_directory_path() / "quorv-test-XXXXXX").string();
  // mkdtemp fills in the trailing XXXXXX in place, hence the writable copy; the folder is created
  // for the owner only.
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  return templ;
}

}  // namespace

TestHome::TestHome() : root_(MakeTempRoot()) {
  // root_ is already set here, and ConfigHome, RuntimeDir and Documents derive from it; HOME maps
  // to root_ itself and XDG_DATA_HOME to root_/data.
  const std::filesystem::path values[5] = {root_, ConfigHome(), RuntimeDir(), Documents(), root_ / "data"};
  for (int i = 0; i < 5; ++i) {
    const char* old = std::getenv(kVariables[i]);
    had_[i] = old != nullptr;
    if (old) saved_[i] = old;
    std::filesystem::create_directories(values[i]);
    setenv(kVariables[i], values[i].c_str(), 1);
  }
  // create_directories uses the default mode under umask, so the runtime folder is narrowed to
  // 0700 as the XDG base directory rules require.
  chmod(RuntimeDir().c_str(), 0700);
}

TestHome::~TestHome() {
  for (int i = 0; i < 5; ++i) {
    // A variable that was unset before is unset again, not set to an empty string.
    if (had_[i]) setenv(kVariables[i], saved_[i].c_str(), 1);
    else unsetenv(kVariables[i]);
  }
  std::error_code ignored;
  // The error_code form keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(root_, ignored);
}

TempProgramFolder::TempProgramFolder(const std::string& ini) {
  std::string folder = (std::filesystem::temp_directory_path() / "quorv-program-XXXXXX").string();
  if (!mkdtemp(folder.data())) throw std::runtime_error("mkdtemp failed");
  path_ = folder;
  if (!ini.empty()) WriteFileBytes(path_ / "config.ini", ini);
  platform::SetProgramFolderForTesting(path_);
}

TempProgramFolder::~TempProgramFolder() {
  // The program folder is released before the folder is deleted, so nothing keeps pointing at a
  // removed path.
  platform::SetProgramFolderForTesting({});
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ScopedProgramFolder::ScopedProgramFolder(const std::filesystem::path& folder) {
  platform::SetProgramFolderForTesting(folder);
}

ScopedProgramFolder::~ScopedProgramFolder() { platform::SetProgramFolderForTesting({}); }

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value) : name_(name) {
  if (const char* old = std::getenv(name)) {
    had_ = true;
    saved_ = old;
  }
  // A null `value` removes the variable for the object's lifetime.
  if (value) setenv(name, value, 1);
  else unsetenv(name);
}

ScopedEnvironment::~ScopedEnvironment() {
  if (had_) setenv(name_.c_str(), saved_.c_str(), 1);
  else unsetenv(name_.c_str());
}

// The function-local static is built on the first call only; later calls change nothing.
void InstallProcessTestHome() {
  // Deliberately leaked: the variables must stay valid until the process ends,
  // and the folder is removed by the destructor of a static at exit.
  static TestHome home;
}

namespace {

class TestHomePerCase : public ::testing::EmptyTestEventListener {
  // The previous case's home was reset in OnTestEnd, so its destructor has already restored the
  // variables the new TestHome saves.
  void OnTestStart(const ::testing::TestInfo&) override { home_ = std::make_unique<TestHome>(); }
  void OnTestEnd(const ::testing::TestInfo&) override { home_.reset(); }
  std::unique_ptr<TestHome> home_;
};

}  // namespace

// gtest's listener list takes ownership of the appended listener and deletes it.
void InstallTestHomePerCase() {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TestHomePerCase);
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  // trunc drops any earlier contents; binary mode writes the bytes unchanged.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  // A file that cannot be opened yields an empty string.
  all << in.rdbuf();
  return all.str();
}

std::uint64_t BytesReadByThisProcess() {
  const std::string io = ReadFileBytes("/proc/self/io");
  const std::size_t at = io.find("rchar: ");
  // For "rchar: 12345\n", at + 7 skips the seven-character label and stoull stops at the newline,
  // giving 12345.
  return at == std::string::npos ? 0 : std::stoull(io.substr(at + 7));
}

}  // namespace quorv::test
