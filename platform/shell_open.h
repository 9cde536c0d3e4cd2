#pragma once
// The shell's "open" of a document or an address (the help file, a web link): handed to the
// desktop's own handler for that kind of file or address, never run as a program nor
// through a shell. The opener is one replaceable function, so tests record what would be
// opened instead of starting a browser.
#include <QString>
#include <functional>

namespace quorv::platform {

// Opens `target`: an address ("https://...", "mailto:...", any scheme) as it stands, or
// an existing file or folder named by its absolute path. An empty text, a relative path or
// a missing file opens nothing. What it opens comes from the installation (the help
// entries of "config.ini"), as trusted as the programs beside it; a text from anywhere
// else goes through ShellOpenWebLink. True when the request was handed on; callers that
// do not look lose nothing.
bool ShellOpen(const QString& target);

// Opens `target` only when it is a web address (http or https), as ShellOpen would; a path,
// a file or mail address or any other scheme opens nothing. For link labels: what they show
// comes through the language file, which may put anything there.
bool ShellOpenWebLink(const QString& target);
bool IsWebAddress(const QString& target);

// What ShellOpen hands on, as one argument of the opener: the address, or "file://" + the
// absolute path for a file. Empty when `target` names nothing to open.
QString ShellOpenArgument(const QString& target);

using TShellOpenFunction = std::function<bool(const QString& argument)>;
// Replaces the opener (it receives ShellOpenArgument's result); an empty function restores
// the desktop opener (xdg-open, detached).
void SetShellOpenFunction(TShellOpenFunction open);

}  // namespace quorv::platform
