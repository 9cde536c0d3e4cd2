// Both programs started for real, each from a program folder and a home of its own, with
// something that cannot be read in place of one file they read at start: a pipe, a link to
// a pipe, a link to /dev/zero, a folder, a sparse file of 1 GiB, or (run as another user,
// since root reads anything) a file without read permission. Whatever it is and wherever
// it stands, nothing waits for a writer that never comes and nothing is read whole: the
// window is up within seconds, the process stays small, a window tells the user (a skin
// picture only in the log: its control keeps its picture), and once the program ends the
// next start is not refused. A language file cut short is told at the first start too.
//
// The starts of one kind run side by side, each in its own home and runtime folder, on one
// private X server.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/program_constants.h"
#include "platform/hid_backends_setup.h"
#include "tests/support/child_process.h"
#include "tests/support/other_user.h"
#include "tests/support/test_home.h"
#include "tests/support/xvfb_server.h"

namespace quorv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ChildProcess;
using Clock = std::chrono::steady_clock;

fs::path Built(const char* name) { return fs::path(QUORV_PROGRAM_DIR) / name; }

// What can stand in place of a file.
enum class Kind { Pipe, LinkToPipe, LinkToZero, Folder, Sparse, Unreadable };

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Pipe: return "pipe";
    case Kind::LinkToPipe: return "link to a pipe";
    case Kind::LinkToZero: return "link to /dev/zero";
    case Kind::Folder: return "folder";
    case Kind::Sparse: return "1 GiB sparse file";
    case Kind::Unreadable: return "unreadable";
  }
  return "?";
}

struct Program {
  const char* name;
  const char* windowClass;
};
constexpr Program kConfig{"QUORV", ConfigWindowClassName};
constexpr Program kMonitor{"QUORVMON", MonitorWindowClassName};

// One start's own folders, all below one temporary folder: the home (with the XDG folders)
// and the program folder (the program, the skin, the hook library, config.ini, ui.local).
class StartFolders {
 public:
  explicit StartFolders(const Program& program) {
    std::string root = (fs::temp_directory_path() / "quorv-start-XXXXXX").string();
    if (!::mkdtemp(root.data())) throw std::runtime_error("mkdtemp failed");
    root_ = root;
    ::chmod(root_.c_str(), 0755);  // another user must reach the program folder
    for (const fs::path& folder : {ConfigHome(), Runtime(), Documents(), Home() / "data"}) fs::create_directories(folder);
    ::chmod(Runtime().c_str(), 0700);
    // The documents folder comes from the desktop's folder list, as on a desktop.
    test::WriteFileBytes(ConfigHome() / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
    fs::create_directories(ProgramFolder());
    std::error_code ec;
    fs::create_hard_link(Built(program.name), ProgramFolder() / program.name, ec);
    if (ec) fs::copy_file(Built(program.name), ProgramFolder() / program.name);
    // Copies, not links: files are planted in them, and another user must read them. QUORV
    // finds no monitor beside it, so it starts none.
    fs::copy(Built("images"), ProgramFolder() / "images", fs::copy_options::recursive);
    for (const char* file : {"libuiHook.so", "config.ini", "ui.local"}) fs::copy_file(Built(file), ProgramFolder() / file);
  }
  ~StartFolders() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  StartFolders(const StartFolders&) = delete;
  StartFolders& operator=(const StartFolders&) = delete;

  const fs::path& Root() const { return root_; }
  fs::path Home() const { return root_ / "home"; }
  fs::path ConfigHome() const { return Home() / "config"; }
  fs::path Runtime() const { return Home() / "runtime"; }
  fs::path Documents() const { return Home() / "Documents"; }
  fs::path ProgramFolder() const { return root_ / "program"; }
  fs::path Store() const { return ConfigHome() / "quorv/registry/HKEY_CURRENT_USER"; }

  // The home becomes the other user's, for a program run as that user; `kept` (what was
  // planted there) stays root's.
  void GiveHomeToOtherUser(const fs::path& kept) const {
    test::GiveToOtherUser(Home());
    for (const auto& entry : fs::recursive_directory_iterator(Home())) {
      if (entry.path() != kept) test::GiveToOtherUser(entry.path());
    }
  }

  // The program's command line with the environment of this start.
  std::vector<std::string> CommandLine(const Program& program, bool asOtherUser) const {
    std::vector<std::string> line = {"/usr/bin/env",
                                     "-u",
                                     "DBUS_SESSION_BUS_ADDRESS",
                                     "-u",
                                     "XDG_DOCUMENTS_DIR",
                                     "HOME=" + Home().string(),
                                     "XDG_CONFIG_HOME=" + ConfigHome().string(),
                                     "XDG_RUNTIME_DIR=" + Runtime().string(),
                                     "XDG_DATA_HOME=" + (Home() / "data").string(),
                                     "QT_QPA_PLATFORM=xcb",
                                     std::string(platform::kVirtualHidOnlyVariable) + "=1",
                                     (ProgramFolder() / program.name).string()};
    return asOtherUser ? test::AsOtherUser(line) : line;
  }

 private:
  fs::path root_;
};

// The title of the report windows (the monitor without ui.local speaks Chinese).
constexpr const char* kWarningTitle = "^(WARNING|\xE8\xAD\xA6\xE5\x91\x8A)$";

// A file the programs read at start: where it is, which program reads it, and the title of
// the window that tells the user about it.
struct Place {
  const char* what;
  Program program;
  std::function<fs::path(const StartFolders&)> where;
  const char* toldTitle = kWarningTitle;
  // Told in a box that waits for its answer: the box is the window that comes up within
  // seconds.
  bool toldFirst = false;
  // What is not told here but used as documented.
  std::vector<Kind> untold = {};
  // Whether the log names the file too (the data module's and the skin's notes do; the
  // stored mouse settings, the macro database and the hook library tell in the window only).
  bool logged = true;
  // A skin picture: skipped without a window, whatever is in its place, and only logged.
  bool skipped = false;
};

std::vector<Place> Places() {
  const auto program = [](const char* relative) {
    return [relative](const StartFolders& f) { return f.ProgramFolder() / relative; };
  };
  const auto folderList = [](const StartFolders& f) { return f.ConfigHome() / "user-dirs.dirs"; };
  const auto mouseSetting = [](const StartFolders& f) { return f.Store() / "control panel/mouse/doubleclickspeed.value"; };
  const auto allSettings = [](const StartFolders& f) { return f.Store() / "software/software/quorv/allsettings.pfd.value"; };
  const auto macroDatabase = [](const StartFolders& f) { return f.Documents() / "Profile/MacroDB/MacroSet.MSDB"; };
  // A picture the style sheet names: Qt would open it by path itself, so the program reads it
  // and hands Qt the bytes. Every control is given it, so a path Qt opened would stall the
  // first window at once.
  const auto sheetPicture = [](const StartFolders& f) {
    const fs::path sheet = f.ProgramFolder() / "images/ui.vgstyle";
    const fs::path picture = f.ProgramFolder() / "images/sheet-picture.png";
    test::WriteFileBytes(sheet, test::ReadFileBytes(sheet) + "\nQWidget { border-image: url(\"" + picture.string() +
                                    "\") 0; }\n");
    return picture;
  };
  const char* hookTitle = "^Error";  // the hook component's own report, which waits for its answer
  std::vector<Place> places;
  for (const Program& p : {kConfig, kMonitor}) {
    places.push_back({"the folder list", p, folderList});
    places.push_back({"config.ini", p, program("config.ini")});
    places.push_back({"ui.local", p, program("ui.local")});
    places.push_back({"a mouse setting", p, mouseSetting, kWarningTitle, false, {}, false});
    places.push_back({"the all-settings record", p, allSettings});
    places.push_back({"the style sheet", p, program("images/ui.vgstyle")});
    places.push_back({"the icon", p, program("images/0409/icons/logo.ico")});
    places.push_back({"a picture the style sheet names", p, sheetPicture, kWarningTitle, false, {}, true, true});
  }
  // The configuration program loads the hook library only for its key capture windows.
  places.push_back({"the hook library", kMonitor, program("libuiHook.so"), hookTitle, true, {}, false});
  // A macro database longer than its image is read up to the image's size and used, so a
  // sparse gigabyte there is not damaged data: its start reads no more than the image and
  // tells nothing.
  places.push_back({"the macro database", kConfig, macroDatabase, kWarningTitle, false, {Kind::Sparse}, false});
  const auto picture = [&places, &program](const char* what, const Program& p, const char* relative) {
    places.push_back({what, p, program(relative), kWarningTitle, false, {}, true, true});
  };
  picture("a picture of the first view", kConfig, "images/0409/background/cfgMainback.png");
  picture("a picture in the double-click test area", kConfig, "images/0409/background/DB-CLICK-TEST-AREA.png");
  picture("a picture decoded after the first paint", kConfig, "images/0409/background/mouse-layout-Side.png");
  picture("the about panel's backdrop", kMonitor, "images/0409/background/about-back.png");
  picture("the OK button's picture", kMonitor, "images/0409/buttons/ok-1.png");
  return places;
}

void Plant(Kind kind, const fs::path& path, const StartFolders& folders) {
  fs::create_directories(path.parent_path());
  std::string content = "not what was expected here";
  if (fs::is_regular_file(path)) content = test::ReadFileBytes(path);
  fs::remove_all(path);
  const fs::path elsewhere = folders.Root() / (path.filename().string() + ".elsewhere");
  switch (kind) {
    case Kind::Pipe:
      if (::mkfifo(path.c_str(), 0666) != 0) throw std::runtime_error("mkfifo " + path.string());
      break;
    case Kind::LinkToPipe:
      if (::mkfifo(elsewhere.c_str(), 0666) != 0) throw std::runtime_error("mkfifo " + elsewhere.string());
      fs::create_symlink(elsewhere, path);
      break;
    case Kind::LinkToZero:
      fs::create_symlink("/dev/zero", path);
      break;
    case Kind::Folder:
      fs::create_directory(path);
      ::chmod(path.c_str(), 0777);
      break;
    case Kind::Sparse: {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || ::ftruncate(fd, off_t{1} << 30) != 0) throw std::runtime_error("sparse " + path.string());
      ::close(fd);
      break;
    }
    case Kind::Unreadable:
      // Root's, and closed to everybody else: the program runs as another user.
      test::WriteFileBytes(path, content);
      ::chmod(path.c_str(), 0);
      break;
  }
}

// Whether the endpoint of `program` (its window, as the other program finds it) listens in
// the runtime folder of `folders`.
bool WindowListens(const StartFolders& folders, const Program& program) {
  const fs::path socket = folders.Runtime() / "quorv" / (std::string(program.windowClass) + ".socket");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socket.native().size() >= sizeof address.sun_path) return false;
  std::copy(socket.native().begin(), socket.native().end(), address.sun_path);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool up = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) ::close(fd);
  return up;
}

// Whether the process shows a window whose title matches `title`.
bool ShowsWindowTitled(pid_t pid, const std::string& title) {
  ChildProcess search({"/usr/bin/xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--name",
                       title});
  return search.Wait(10s) == 0;
}

// Peak memory of the process so far (VmHWM), in KiB; 0 when it cannot be read.
long PeakKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

template <typename Condition>
bool Within(std::chrono::milliseconds timeout, Condition condition) {
  const auto deadline = Clock::now() + timeout;
  while (!condition()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// What one start of a program with one file planted came to; empty `failure` when it went
// as it should.
struct Outcome {
  std::string failure;
  long peakKiB = 0;
};

constexpr auto kWindowWithin = 15s;
constexpr auto kToldWithin = 15s;

// What a start is expected to tell: the title of the window (none when empty), whether that
// window is the first to come up, and whether its log names the file told about.
struct Told {
  std::string title;
  bool first = false;
  bool logged = false;
};

// Starts `program` after `prepare` changed its folders, waits for its window and for what
// it tells (with nothing to tell, that no report window comes), ends it, and starts it again.
// `prepare` gives the path of what it planted; `whenDone` runs before the folders go.
Outcome Start(const Program& what, const std::function<fs::path(const StartFolders&)>& prepare, bool otherUser,
              const Told& told, const std::function<void()>& whenDone = {}) {
  const std::string& toldTitle = told.title;
  const bool toldFirst = told.first;
  Outcome outcome;
  StartFolders folders(what);
  struct WhenDone {
    const std::function<void()>& run;
    ~WhenDone() {
      if (run) run();
    }
  } done{whenDone};
  const fs::path planted = prepare(folders);
  const auto up = [&](ChildProcess& program) {
    return Within(kWindowWithin, [&] {
      return (toldFirst ? ShowsWindowTitled(program.Pid(), toldTitle) : WindowListens(folders, what)) ||
             !program.Running();
    }) && program.Running();
  };
  const std::string log = (folders.Root() / "first.log").string();
  {
    ChildProcess program(folders.CommandLine(what, otherUser), log);
    if (!up(program)) {
      outcome.failure = "no window within seconds: " + test::ReadTextFile(log);
      return outcome;
    }
    if (!toldTitle.empty() && !Within(kToldWithin, [&] { return ShowsWindowTitled(program.Pid(), toldTitle); })) {
      outcome.failure = "nothing told: " + test::ReadTextFile(log);
      return outcome;
    }
    if (toldTitle.empty()) {
      std::this_thread::sleep_for(1s);
      if (ShowsWindowTitled(program.Pid(), kWarningTitle) || ShowsWindowTitled(program.Pid(), "^Error"))
        outcome.failure = "a report with nothing to tell: " + test::ReadTextFile(log);
    }
    if (told.logged && test::ReadTextFile(log).find(planted.filename().string()) == std::string::npos)
      outcome.failure = "the log does not name " + planted.filename().string() + ": " + test::ReadTextFile(log);
    outcome.peakKiB = PeakKiB(program.Pid());
    if (!program.Running()) outcome.failure = "ended on its own: " + test::ReadTextFile(log);
    program.Stop(SIGTERM, 2s);
  }
  // The single-instance lock went with the program: the next start comes up.
  const std::string again = (folders.Root() / "again.log").string();
  ChildProcess program(folders.CommandLine(what, otherUser), again);
  if (!up(program))
    outcome.failure += "the next start was refused: " + test::ReadTextFile(again);
  return outcome;
}

// Runs `jobs` side by side, a few at a time.
template <typename Result>
std::vector<Result> SideBySide(std::vector<std::function<Result()>> jobs, std::size_t atOnce) {
  std::vector<Result> results(jobs.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < std::min(atOnce, jobs.size()); ++t) {
    threads.emplace_back([&] {
      for (std::size_t i = next++; i < jobs.size(); i = next++) results[i] = jobs[i]();
    });
  }
  for (std::thread& thread : threads) thread.join();
  return results;
}

std::size_t StartsAtOnce() { return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 8); }

class StalledStart : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    if (!xvfb_.Started()) GTEST_SKIP() << "no X server: " << xvfb_.Error();
    if (!fs::exists("/usr/bin/xdotool")) GTEST_SKIP() << "xdotool is not installed";
    if (GetParam() == Kind::Unreadable) {
      // As root every file is readable: the start must run as somebody else.
      if (const std::string why = test::OtherUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
    }
  }

  test::XvfbServer xvfb_;
};

TEST_P(StalledStart, NothingInPlaceOfAFileTheProgramsReadStallsOrFloodsAStartAndItIsTold) {
  const Kind kind = GetParam();
  const std::vector<Place> places = Places();
  std::vector<std::function<Outcome()>> jobs;
  // A start with nothing planted, per program, is the measure of memory.
  for (const Program& p : {kConfig, kMonitor}) {
    jobs.push_back([p] { return Start(p, [](const StartFolders&) { return fs::path(); }, false, Told{}); });
  }
  for (const Place& place : places) {
    const bool otherUser = kind == Kind::Unreadable;
    const auto plant = [&place, kind, otherUser](const StartFolders& f) {
      const fs::path path = place.where(f);
      Plant(kind, path, f);
      if (otherUser) f.GiveHomeToOtherUser(path);
      return path;
    };
    const bool told = !place.skipped && std::find(place.untold.begin(), place.untold.end(), kind) == place.untold.end();
    const bool logged = place.logged && (told || place.skipped);
    jobs.push_back([&place, plant, otherUser, told, logged] {
      return Start(place.program, plant, otherUser, Told{told ? place.toldTitle : "", place.toldFirst, logged});
    });
  }
  const std::vector<Outcome> outcomes = SideBySide(std::move(jobs), StartsAtOnce());

  const long plainPeak[2] = {outcomes[0].peakKiB, outcomes[1].peakKiB};
  for (int p = 0; p < 2; ++p) EXPECT_EQ(outcomes[p].failure, "") << (p == 0 ? "QUORV" : "QUORVMON") << " unplanted";
  // Reading the planted file whole would take its gigabyte, or all there is (/dev/zero).
  constexpr long kAllowedGrowthKiB = 128 * 1024;
  for (std::size_t i = 0; i < places.size(); ++i) {
    const Outcome& outcome = outcomes[i + 2];
    SCOPED_TRACE(std::string(places[i].program.name) + ": " + KindName(kind) + " in place of " + places[i].what);
    EXPECT_EQ(outcome.failure, "");
    const long plain = plainPeak[places[i].program.name == std::string("QUORV") ? 0 : 1];
    EXPECT_LT(outcome.peakKiB, plain + kAllowedGrowthKiB) << "peak " << outcome.peakKiB << " KiB against " << plain;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, StalledStart,
                         ::testing::Values(Kind::Pipe, Kind::LinkToPipe, Kind::LinkToZero, Kind::Folder, Kind::Sparse,
                                           Kind::Unreadable),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                           std::string name = KindName(info.param);
                           std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                           return name;
                         });

// Swaps the file at `path` for a pipe and back, again and again, until it is stopped: each
// swap a rename, so a reader finds the one or the other, never nothing.
class Swapper {
 public:
  explicit Swapper(fs::path path) : path_(std::move(path)) {
    fs::copy_file(path_, Kept());
    thread_ = std::thread([this] {
      const std::string picture = path_.string() + ".swap-in", pipe = path_.string() + ".swap-pipe";
      while (!stop_) {
        if (::link(Kept().c_str(), picture.c_str()) == 0) ::rename(picture.c_str(), path_.c_str());
        std::this_thread::sleep_for(1ms);
        if (::mkfifo(pipe.c_str(), 0666) == 0) ::rename(pipe.c_str(), path_.c_str());
        std::this_thread::sleep_for(1ms);
      }
    });
  }
  ~Swapper() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  fs::path Kept() const { return path_.string() + ".kept"; }
  fs::path path_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class SwappedSheetPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xvfb_.Started()) GTEST_SKIP() << "no X server: " << xvfb_.Error();
    if (!fs::exists("/usr/bin/xdotool")) GTEST_SKIP() << "xdotool is not installed";
  }
  test::XvfbServer xvfb_;
};

// A picture the style sheet names, swapped for a pipe and back while the programs start:
// neither program opens it by path, so none waits on the pipe; whichever a start finds, its
// window comes up within seconds and tells nothing, and the next start is not refused.
TEST_F(SwappedSheetPicture, NoStartWaitsOnAPictureSwappedForAPipe) {
  constexpr int kStartsEach = 20;
  std::vector<std::function<Outcome()>> jobs;
  for (int i = 0; i < kStartsEach; ++i) {
    for (const Program& p : {kConfig, kMonitor}) {
      jobs.push_back([p] {
        std::unique_ptr<Swapper> swapper;
        const auto prepare = [&swapper](const StartFolders& f) {
          const fs::path sheet = f.ProgramFolder() / "images/ui.vgstyle";
          const fs::path picture = f.ProgramFolder() / "images/sheet-picture.png";
          fs::copy_file(f.ProgramFolder() / "images/0409/buttons/ok-1.png", picture);
          test::WriteFileBytes(sheet, test::ReadFileBytes(sheet) + "\nQWidget { border-image: url(\"" +
                                          picture.string() + "\") 0; }\n");
          swapper = std::make_unique<Swapper>(picture);
          return picture;
        };
        return Start(p, prepare, false, Told{}, [&swapper] {
          if (swapper) swapper->Stop();
        });
      });
    }
  }
  const std::vector<Outcome> outcomes = SideBySide(std::move(jobs), StartsAtOnce());
  int hung = 0;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    SCOPED_TRACE(std::string(i % 2 == 0 ? "QUORV" : "QUORVMON") + ", start " + std::to_string(i / 2 + 1));
    EXPECT_EQ(outcomes[i].failure, "");
    hung += outcomes[i].failure.empty() ? 0 : 1;
  }
  EXPECT_EQ(hung, 0);
}

class LanguageFileStart : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xvfb_.Started()) GTEST_SKIP() << "no X server: " << xvfb_.Error();
    if (!fs::exists("/usr/bin/xdotool")) GTEST_SKIP() << "xdotool is not installed";
  }
  test::XvfbServer xvfb_;
};

TEST_F(LanguageFileStart, ALanguageFileCutShortIsToldAtTheFirstStart) {
  std::vector<std::function<Outcome()>> jobs;
  const auto cutShort = [](const StartFolders& f) {
    const fs::path file = f.ProgramFolder() / "ui.local";
    const std::string whole = test::ReadFileBytes(file);
    fs::remove(file);
    test::WriteFileBytes(file, whole.substr(0, whole.size() / 2));
    return file;
  };
  for (const Program& p : {kConfig, kMonitor}) {
    jobs.push_back([p, cutShort] { return Start(p, cutShort, false, Told{kWarningTitle, false, true}); });
  }
  const std::vector<Outcome> outcomes = SideBySide(std::move(jobs), 2);
  EXPECT_EQ(outcomes[0].failure, "") << "QUORV";
  EXPECT_EQ(outcomes[1].failure, "") << "QUORVMON";
}

}  // namespace
}  // namespace quorv
