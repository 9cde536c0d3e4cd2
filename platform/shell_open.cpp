#include "platform/shell_open.h"

#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace quorv::platform {
namespace {

// xdg-open hands files and addresses to the desktop's handler for their type; it does not
// run a program it is given. With only web and mail addresses and existing files handed
// on (and help files bounded to the program folder), a help entry starts nothing else.
bool DesktopOpen(const QString& argument) {
  return QProcess::startDetached(QStringLiteral("xdg-open"), {argument});
}

TShellOpenFunction& Installed() {
  static TShellOpenFunction open;
  return open;
}

// "https://x", "mailto:a@b": a scheme of two or more letters. One letter is a Windows
// drive ("C:\help.chm"), which is a path here and names nothing.
bool HasScheme(const QString& target) {
  const QUrl url(target, QUrl::StrictMode);
  return url.isValid() && url.scheme().size() > 1 && target.startsWith(url.scheme(), Qt::CaseInsensitive);
}

}  // namespace

bool IsOpenableAddress(const QString& target) {
  const QString text = target.trimmed();
  if (!HasScheme(text)) return false;
  const QString scheme = QUrl(text, QUrl::StrictMode).scheme().toLower();
  return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}

bool IsWebAddress(const QString& target) {
  const QString text = target.trimmed();
  if (!HasScheme(text)) return false;
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  // A web address names a host; "https:" alone names nothing.
  return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QString ShellOpenArgument(const QString& target) {
  const QString text = target.trimmed();
  if (text.isEmpty()) return {};
  // Every registered scheme has a handler the desktop would start; only the web and mail
  // ones are ours to open.
  if (HasScheme(text)) return IsOpenableAddress(text) ? text : QString();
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
