#pragma once
// The skin's files (the style sheet, the pictures, the window and tray icon) as the windows
// read them: through the checked, capped read, decoded from the bytes read. Something in
// place of a file that cannot be read (a pipe, a device, a folder, a file far too large, no
// permission) counts as a missing file, so the window keeps the look it has. The style sheet
// and the icon are noted for the program to tell (platform/optional_files.h); a picture is
// only logged: its control keeps its picture, which nobody would miss.
#include <QIcon>
#include <QImage>
#include <QString>
#include <optional>

namespace quorv {

// What the log says a window does instead of a picture that cannot be read.
inline constexpr const char* kSkinPictureFallback = "the control keeps the picture it has";

// The picture at `path`; null when the file is missing, unreadable (logged) or holds no picture.
// Safe on any thread: the image store decodes on several.
QImage ReadSkinPicture(const QString& path);

// Every picture an icon file holds (an ".ico" carries one per size); a null icon when the
// file is missing, unreadable or holds none. Made from pictures, so it never reads the file
// again when it is drawn. On the window's thread, once the application exists.
QIcon ReadSkinIcon(const QString& path);

// The text of the style sheet at `path`, without the pictures it may not name (below);
// nullopt when the file is missing or unreadable.
std::optional<QString> ReadSkinStyleSheetFile(const QString& path);

// `sheet` with each url(...) that names something other than a resource (":/...") or a
// regular file of a picture's size the program may read emptied to url(). Qt opens what a
// sheet's url() names itself, without the checked read: a pipe there would stall the window
// for good. Relative names are taken from the working folder, as Qt takes them. What is
// there but cannot be read is logged; nothing there is not.
QString WithoutUnreadablePictures(const QString& sheet);

}  // namespace quorv
