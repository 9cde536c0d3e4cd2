#pragma once
// The shell's "open" of a document or an address (the help file, a web link): handed to the
// desktop's own handler for that kind of file or address, never run as a program. The
// opener is one replaceable function, so tests record what would be opened instead of
// starting a browser.
#include <QString>
#include <functional>

namespace quorv::platform {

// Opens `target`: a web or mail address ("https://...", "http://...", "mailto:...") as it
// stands, or a path of an existing file. An empty text, a relative path, a missing file
// or an address of any other scheme (each may start a handler of its own) opens nothing.
// True when the request was handed on; callers that do not look lose nothing.
bool ShellOpen(const QString& target);

// Whether `target` is an address ShellOpen hands on: its scheme is http, https or mailto.
bool IsOpenableAddress(const QString& target);

// Opens `target` only when it is a web address (http or https), as ShellOpen would; a path,
// a file or mail address or any other scheme opens nothing. For link labels: what they show
// comes through the language file, which may put anything there.
bool ShellOpenWebLink(const QString& target);
bool IsWebAddress(const QString& target);

// What ShellOpen hands on: the address, or "file://" + the absolute path for a file.
// Empty when `target` is nothing the desktop can open.
QString ShellOpenArgument(const QString& target);

using TShellOpenFunction = std::function<bool(const QString& argument)>;
// Replaces the opener (it receives ShellOpenArgument's result); an empty function restores
// the desktop opener (xdg-open, detached).
void SetShellOpenFunction(TShellOpenFunction open);

}  // namespace quorv::platform
