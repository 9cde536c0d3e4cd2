#pragma once
// A private home for one test: HOME, the XDG folders and the documents folder all point
// into a fresh temporary folder, so no test ever reads or writes the real user's files.
#include <cstdint>
#include <filesystem>
#include <string>

namespace quorv::test {

class TestHome {
 public:
  TestHome();
  ~TestHome();
  TestHome(const TestHome&) = delete;
  TestHome& operator=(const TestHome&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path ConfigHome() const { return root_ / "config"; }
  std::filesystem::path RuntimeDir() const { return root_ / "runtime"; }
  std::filesystem::path Documents() const { return root_ / "Documents"; }

 private:
  std::filesystem::path root_;
  std::string saved_[5];
  bool had_[5] = {};
};

// A program folder of the test's own whose "config.ini" holds `ini` (none when empty),
// for as long as the object lives. Not a TestHome: it leaves the runtime folder where it
// is, so a running virtual mouse stays reachable.
class TempProgramFolder {
 public:
  explicit TempProgramFolder(const std::string& ini);
  ~TempProgramFolder();
  TempProgramFolder(const TempProgramFolder&) = delete;
  TempProgramFolder& operator=(const TempProgramFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Takes `folder` for the program folder for the life of the object; the executable's own
// folder again after it.
class ScopedProgramFolder {
 public:
  explicit ScopedProgramFolder(const std::filesystem::path& folder);
  ~ScopedProgramFolder();
  ScopedProgramFolder(const ScopedProgramFolder&) = delete;
  ScopedProgramFolder& operator=(const ScopedProgramFolder&) = delete;
};

// Sets (or, with nullptr, removes) an environment variable for the life of the object.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::string saved_;
  bool had_ = false;
};

// Points the process at a fresh home once, for the whole run of a test binary.
void InstallProcessTestHome();

// Gives every test case a fresh home of its own, made before its fixture and removed after
// it, so a binary run as one process (in any order) keeps each case's files apart, as a
// process per case does. Call after InitGoogleTest.
void InstallTestHomePerCase();

// Writes bytes to a file, creating parent folders; for building fixtures in tests.
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFileBytes(const std::filesystem::path& path);
// Bytes this process has read through read() so far, as the system counts them ("rchar" of
// /proc/self/io; 0 where the system does not count), so a test can see that a read stops
// where it should.
std::uint64_t BytesReadByThisProcess();

}  // namespace quorv::test
