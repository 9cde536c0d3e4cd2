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

// `sheet` with each url(...) naming a picture read by the program through the checked
// read, held in memory and named there by a resource path, so Qt never opens by path
// anything the sheet names. One that is missing, cannot be read (logged) or holds no
// picture is emptied to url(); resources of the program (":/...") stay as they are.
// Relative names are taken from the working folder, as Qt takes them.
QString WithSheetPicturesInMemory(const QString& sheet);

}  // namespace quorv
