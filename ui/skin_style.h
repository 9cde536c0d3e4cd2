#pragma once
// The skin's style file, "images/ui.vgstyle" in the program folder: a Qt style sheet that
// every skinned window applies to itself. Controls carry a style name (the style resource
// names the windows use, such as "MyStateBtn" or "wlabel") as the dynamic property
// "skinStyle", lower-cased because the windows spell the same name in different cases;
// the sheet selects them with [skinStyle="mystatebtn"].
//
// Without the file the controls keep their built-in dark look.
#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

namespace quorv {

// Colours of the built-in look, used when no picture and no style sheet says otherwise.
namespace skin {
inline const QColor kWindow{0x10, 0x10, 0x12};
inline const QColor kPanel{0x1a, 0x1a, 0x1d};
inline const QColor kFace{0x26, 0x26, 0x2a};
inline const QColor kBorder{0x3a, 0x3a, 0x40};
inline const QColor kAccent{0xd8, 0x1e, 0x2c};
inline const QColor kAccentHot{0xff, 0x3b, 0x47};
inline const QColor kText{0xe8, 0xe8, 0xea};
inline const QColor kTextDim{0x8e, 0x8e, 0x94};
}  // namespace skin

// Where the style file is, resolved ignoring case; empty when there is none.
QString SkinStyleFilePath();

// The style sheet text, read once from the style file; empty when the file is missing.
QString SkinStyleSheet();
// Rereads the style file. A missing file, or one that cannot be read (noted for the program
// to tell), leaves the sheet read before in force.
bool ReloadSkinStyleSheet();

// Gives `window` the skin's sheet (when there is one) and the built-in dark palette.
void ApplySkinStyle(QWidget* window);

// The skin's dark colours for the whole program. Controls below a window with a style sheet
// start from the application's palette, not their window's, so a control the sheet does not
// name (the scrolling detail box of a report) would otherwise be drawn in the desktop's
// light colours inside the dark skin. Each program calls it as its main window is made.
void ApplySkinPaletteToProgram();

// Sets the style name of a control and restyles it.
void SetSkinStyleName(QWidget* control, const QString& styleName);
QString SkinStyleName(const QWidget* control);

// The skin names fonts no free system ships ("Myriad Pro", "Futura Std Medium"); map
// them to installed families once, so every window asks for the skin's names.
void InstallSkinFontSubstitutes();

// A font of the skin: family, size in pixels (the unit of the windows' layouts), bold and
// italic.
QFont SkinFont(const QString& family, double size, bool bold = false, bool italic = false);

}  // namespace quorv
