#include "platform/shell_open.h"

#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace quorv::platform {
namespace {

bool IsAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// xdg-open hands files and addresses to the desktop's handler for their type; it does not
// run a program it is given. The argument is one element of its argument list, never a
// shell's command line: spaces, ";" or "$(...)" in it stay text.
bool DesktopOpen(const QString& argument) {
  return QProcess::startDetached(QStringLiteral("xdg-open"), {argument});
}

TShellOpenFunction& Installed() {
  static TShellOpenFunction open;
  return open;
}

// "https://x", "mailto:a@b": a scheme of two or more letters, digits, "+", "-" or ".",
// starting with a letter, then ":". One letter is a Windows drive ("C:\help.chm"), which
// is a path here and names nothing. An address need not be a strict one ("https://x/a b").
bool HasScheme(const QString& target) {
  const qsizetype colon = target.indexOf(u':');
  if (colon < 2 || !IsAsciiLetter(target[0])) return false;
  for (qsizetype i = 1; i < colon; ++i) {
    const QChar c = target[i];
    if (!IsAsciiLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.') return false;
  }
  return true;
}

}  // namespace

bool IsWebAddress(const QString& target) {
  const QString text = target.trimmed();
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || !HasScheme(text)) return false;
  const QString scheme = url.scheme().toLower();
  // A web address names a host; "https:" alone names nothing.
  return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QString ShellOpenArgument(const QString& target) {
  const QString text = target.trimmed();
  if (text.isEmpty()) return {};
  if (HasScheme(text)) return text;
  const QFileInfo file(text);
  // A relative path would be taken from whatever the working folder happens to be.
  if (file.isAbsolute() && file.exists()) return QUrl::fromLocalFile(file.absoluteFilePath()).toString();
  return {};
}

bool ShellOpen(const QString& target) {
  const QString argument = ShellOpenArgument(target);
  if (argument.isEmpty()) return false;
  const TShellOpenFunction& open = Installed();
  return open ? open(argument) : DesktopOpen(argument);
}

bool ShellOpenWebLink(const QString& target) { return IsWebAddress(target) && ShellOpen(target); }

void SetShellOpenFunction(TShellOpenFunction open) { Installed() = std::move(open); }

}  // namespace quorv::platform
