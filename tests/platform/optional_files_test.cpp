// Files the programs can do without (the folder list, the skin's files): something in
// place of one that cannot be read is never waited on nor read whole, counts as missing,
// and is noted once for the program to tell, or only logged once when nobody would miss
// it; a file simply missing is neither.
#include "platform/optional_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/folders.h"
#include "tests/support/test_home.h"

namespace quorv::platform {
namespace {

namespace fs = std::filesystem;

// Every test leaves the program-wide notes and listener as it found them: empty.
class OptionalFiles : public ::testing::Test {
 protected:
  void SetUp() override { ForgetUnreadableFilesForTesting(); }
  void TearDown() override {
    SetUnreadableFileListener({});
    ForgetUnreadableFilesForTesting();
  }
  test::TestHome home_;
};

void MakeSparse(const fs::path& path, off_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, size), 0);  // no disk space taken
  ::close(fd);
}

// What can stand where a file is expected. `told` is the part of the reason the note gives.
struct Planted {
  const char* kind;
  std::function<void(const fs::path&)> plant;
  const char* told;
};

const Planted kUnreadable[] = {
    {"pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
    {"link to a pipe",
     [](const fs::path& p) {
       const fs::path pipe = p.string() + ".fifo";
       ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
       fs::create_symlink(pipe, p);
     },
     "not a regular file"},
    {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "not a regular file"},
    {"folder", [](const fs::path& p) { fs::create_directory(p); }, "not a regular file"},
    {"1 GiB sparse file", [](const fs::path& p) { MakeSparse(p, off_t{1} << 30); }, "larger than"},
    {"file just past the cap", [](const fs::path& p) { MakeSparse(p, 4097); }, "larger than"},
    {"link leading nowhere", [](const fs::path& p) { fs::create_symlink(p.string() + ".gone", p); }, "cannot open"},
};

TEST_F(OptionalFiles, WhatCannotBeReadCountsAsMissingAndIsNotedOnceWithItsReason) {
  int n = 0;
  for (const Planted& planted : kUnreadable) {
    SCOPED_TRACE(planted.kind);
    const fs::path path = home_.Root() / ("picture-" + std::to_string(++n) + ".png");
    planted.plant(path);
    EXPECT_FALSE(ReadOptionalFile(path, 4096, "the built-in look is used"));
    EXPECT_FALSE(ReadOptionalFile(path, 4096, "the built-in look is used"));  // read again: not noted again
    const std::vector<std::string> told = TakeUnreadableFiles();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind(path.filename().string() + " (" + path.string() + "): ", 0), 0u) << told[0];
    EXPECT_NE(told[0].find(planted.told), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("; the built-in look is used"), std::string::npos) << told[0];

    const fs::path skipped = home_.Root() / ("skipped-" + std::to_string(n) + ".png");
    planted.plant(skipped);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadSkippableFile(skipped, 4096, "the control keeps the picture it has"));
    EXPECT_FALSE(ReadSkippableFile(skipped, 4096, "the control keeps the picture it has"));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(TakeUnreadableFiles().empty()) << "only logged";
    const std::string line = skipped.filename().string() + " (" + skipped.string() + "): ";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << "logged once: " << log;
    EXPECT_NE(log.find(planted.told), std::string::npos) << log;
  }
}

TEST_F(OptionalFiles, AFileWithinItsCapIsReadWholeAndAMissingOneIsNotTold) {
  const fs::path file = home_.Root() / "ui.vgstyle";
  test::WriteFileBytes(file, std::string(4096, 'a'));
  const auto bytes = ReadOptionalFile(file, 4096, "");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), 4096u);
  // A link to a regular file is read as the file (an installation may link its skin).
  fs::create_symlink(file, home_.Root() / "linked.vgstyle");
  EXPECT_TRUE(ReadOptionalFile(home_.Root() / "linked.vgstyle", 4096, ""));
  EXPECT_FALSE(ReadOptionalFile(home_.Root() / "missing.vgstyle", 4096, ""));
  EXPECT_TRUE(ReadSkippableFile(file, 4096, ""));
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(ReadSkippableFile(home_.Root() / "missing.png", 4096, ""));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "nothing there: nothing logged";
  EXPECT_TRUE(TakeUnreadableFiles().empty());
}

TEST_F(OptionalFiles, TheListenerHearsOfEachNewNoteUntilItIsRemoved) {
  std::atomic<int> heard{0};
  SetUnreadableFileListener([&heard] { ++heard; });
  const fs::path folder = home_.Root() / "a folder";
  fs::create_directory(folder);
  ReadOptionalFile(folder, 10, "");
  ReadOptionalFile(folder, 10, "");
  NoteUnreadableFile(home_.Root() / "other", "no permission", "");
  EXPECT_EQ(heard.load(), 2);
  SetUnreadableFileListener({});
  NoteUnreadableFile(home_.Root() / "third", "no permission", "");
  EXPECT_EQ(heard.load(), 2);
  EXPECT_EQ(TakeUnreadableFiles().size(), 3u);
}

// The folder list names the documents folder; in its place something unreadable gives the
// documents folder of a missing list, told, and a list beyond a few KiB is not read at all.
TEST_F(OptionalFiles, AFolderListThatCannotBeReadGivesTheDocumentsFolderOfAMissingOne) {
  const test::ScopedEnvironment noDocuments("XDG_DOCUMENTS_DIR", nullptr);
  const fs::path list = ConfigHome() / "user-dirs.dirs";
  const fs::path fallback = home_.Root() / "Documents";

  test::WriteFileBytes(list, "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                             "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
  EXPECT_EQ(DocumentsFolder(), home_.Root() / "Papers");
  EXPECT_TRUE(TakeUnreadableFiles().empty());

  for (const Planted& planted : kUnreadable) {
    SCOPED_TRACE(planted.kind);
    fs::remove_all(list);
    if (std::string(planted.kind) == "file just past the cap") {
      // A real list, padded past its cap by comment lines: refused, not read in part.
      test::WriteFileBytes(list, "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n" + std::string(kFolderListMaxBytes, '#'));
    } else {
      planted.plant(list);
    }
    EXPECT_EQ(DocumentsFolder(), fallback);
    EXPECT_EQ(DocumentsFolder(), fallback);  // every start reads it again, and tells once
    const std::vector<std::string> told = TakeUnreadableFiles();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("the documents folder is " + fallback.string()), std::string::npos) << told[0];
    ForgetUnreadableFilesForTesting();  // the next kind at the same path is a new start
    fs::remove(list.string() + ".fifo");
  }
}

}  // namespace
}  // namespace quorv::platform
