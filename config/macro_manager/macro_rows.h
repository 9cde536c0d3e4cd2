#pragma once
// The rows of the macro manager's two lists. Every row is made from one of the window's
// row templates and filled through its binding names ("TEXT", "ERRORICON", "DELAYEDIT"),
// which are matched ignoring case, as the skin names them in different cases.
//
// A row is a widget placed over its list item: the list draws the selection underneath,
// the row draws its icon and texts transparently on top.
#include <QString>
#include <QWidget>

namespace quorv {

class TImageDataBase;
class TSkinImage;
class TSkinLabel;
class TSkinNumberBox;

// The templates of the action list; one per kind of row.
enum class TActionRowTemplate { ListItemKeyDown, ListItemKeyUp, ListItemMouseDown, ListItemMouseUp, ListItemDelay };

inline constexpr int kActionRowWidth = 300;
inline constexpr int kActionRowHeight = 19;
inline constexpr int kMacroRowHeight = 23;

// Left edges of the action list's columns "STATUS", "BUTTON" and "ELAPSED TIME (MS)".
inline constexpr int kStatusColumn = 10;
inline constexpr int kButtonColumn = 58;
inline constexpr int kElapsedColumn = 176;

class TMacroRow : public QWidget {
  Q_OBJECT
 public:
  TMacroRow(const QString& bindingName, QWidget* parent = nullptr);

  // The row's own binding name ("KEYDOWN", "DELAY", "MACRO"...).
  QString BindingName() const { return FBindingName; }
  // The child bound to `name`, compared ignoring case; null when the row has none.
  QWidget* Binding(const QString& name) const;
  template <typename T>
  T* BindingAs(const QString& name) const {
    return qobject_cast<T*>(Binding(name));
  }

  // The text bound "TEXT"; empty when the row has none.
  QString Text() const;
  void SetText(const QString& text);

 private:
  QString FBindingName;
};

// A copy of an action row template with `text` in its "TEXT" binding.
TMacroRow* CloneActionRow(TActionRowTemplate kind, const QString& text, TImageDataBase& store,
                          QWidget* parent = nullptr);
// A copy of the macro row template: the name is drawn by the list, the row adds the
// hidden error icon bound "ERRORICON" at its right.
TMacroRow* CloneMacroRow(const QImage& errorIcon, int width, QWidget* parent = nullptr);

// The error icon of the macro list, drawn once for the form: a red disc with "!".
QImage MacroErrorIcon();

}  // namespace quorv
