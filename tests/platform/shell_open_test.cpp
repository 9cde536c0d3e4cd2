#include "platform/shell_open.h"

#include <gtest/gtest.h>

#include <QUrl>
#include <fstream>

#include "tests/support/test_home.h"

namespace quorv::platform {
namespace {

// Addresses of any scheme and existing files by their absolute path are handed on; a name
// the working folder or a Windows drive would decide, or a missing file, is not.
TEST(ShellOpen, HandsOnAddressesAndExistingAbsoluteFilesOnly) {
  test::TestHome home;
  const auto file = home.Root() / "help.html";
  std::ofstream(file) << "help";
  const QString path = QString::fromStdString(file.string());
  struct Case {
    QString target;
    QString argument;
  };
  const Case cases[] = {
      {"https://quorv.example/help", "https://quorv.example/help"},
      {"mailto:support@quorv.example", "mailto:support@quorv.example"},
      {path, QUrl::fromLocalFile(path).toString()},
      {"", ""},
      {"   ", ""},
      {"help.html", ""},                                    // relative: the working folder is nobody's choice
      {path + ".missing", ""},
      {"C:\\Program Files\\QUORV\\help.chm", ""},           // a Windows drive is no scheme
      {"--version", ""},                                    // never an option of the opener
      {"-x:y", ""},
      {"HTTP://quorv.example", "HTTP://quorv.example"},
      {"https://quorv.example/a b;$(touch x)", "https://quorv.example/a b;$(touch x)"},  // not a strict address
      {"file:///usr/share/doc/quorv/", "file:///usr/share/doc/quorv/"},
      {"vnd.sun.star.script:x", "vnd.sun.star.script:x"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShellOpenArgument(c.target), c.argument) << c.target.toStdString();
}

TEST(ShellOpen, ReplacedOpenerGetsTheArgumentAndNothingForNothing) {
  std::vector<QString> opened;
  SetShellOpenFunction([&](const QString& argument) {
    opened.push_back(argument);
    return true;
  });
  EXPECT_TRUE(ShellOpen("https://quorv.example"));
  EXPECT_FALSE(ShellOpen(""));
  EXPECT_FALSE(ShellOpen("no-such-file"));
  SetShellOpenFunction({});
  EXPECT_EQ(opened, std::vector<QString>{"https://quorv.example"});
}

// A link opens a web address and nothing else, not even what ShellOpen takes (an existing
// file, a mail address).
TEST(ShellOpen, AWebLinkOpensOnlyHttpAndHttps) {
  std::vector<QString> opened;
  SetShellOpenFunction([&](const QString& argument) {
    opened.push_back(argument);
    return true;
  });
  const struct {
    const char* target;
    bool opens;
  } cases[] = {{"https://quorv.example", true}, {" http://quorv.example/a ", true}, {"HTTP://QUORV.EXAMPLE", true},
               {"/etc/passwd", false},          {"file:///etc/passwd", false},     {"mailto:a@quorv.example", false},
               {"ftp://quorv.example", false},  {"javascript:alert(1)", false},    {"", false},
               {"https:", false},               {"quorv.example", false}};
  for (const auto& c : cases) {
    opened.clear();
    EXPECT_EQ(IsWebAddress(c.target), c.opens) << c.target;
    EXPECT_EQ(ShellOpenWebLink(c.target), c.opens) << c.target;
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.target;
  }
  SetShellOpenFunction({});
}

}  // namespace
}  // namespace quorv::platform
