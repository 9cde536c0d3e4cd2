#pragma once
// The rows of the macro manager's two lists. Every row is made from one of the window's
// row templates and keeps what its template binds ("TEXT", "ERRORICON") in the data of its
// list item; an item delegate draws the template's picture and texts from that data.
//
// No row has a widget of its own: a macro of 128 actions is 128 light list items, and the
// list draws only the rows in view, so choosing a macro costs about the same whatever it
// holds. The one spin box that edits a delay in place ("DELAYEDIT") is shared by all delay
// rows and laid over the row being edited.
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStyledItemDelegate>
#include <array>

#include "ui/controls/skin_number_box.h"
#include "ui/controls/text_fit.h"

class QLabel;
class QListWidgetItem;

namespace quorv {

class TImageDataBase;

// The templates of the action list; one per kind of row.
enum class TActionRowTemplate { ListItemKeyDown, ListItemKeyUp, ListItemMouseDown, ListItemMouseUp, ListItemDelay };

inline constexpr int kActionRowWidth = 300;
inline constexpr int kActionRowHeight = 19;
inline constexpr int kMacroRowHeight = 23;

// Left edges of the action list's columns "STATUS", "BUTTON" and "ELAPSED TIME (MS)".
inline constexpr int kStatusColumn = 10;
inline constexpr int kButtonColumn = 58;
inline constexpr int kElapsedColumn = 176;

// Where the delay editor lies within a delay row.
inline constexpr int kDelayEditLeft = kElapsedColumn - 4;
inline constexpr int kDelayEditWidth = 84;

// Data of the rows' list items.
inline constexpr int kRowBindingRole = Qt::UserRole + 1;    // the template's binding name ("KEYDOWN", "DELAY"...)
inline constexpr int kRowTextRole = Qt::UserRole + 2;       // the text bound "TEXT"
inline constexpr int kRowTemplateRole = Qt::UserRole + 3;   // the TActionRowTemplate of an action row
inline constexpr int kRowErrorIconRole = Qt::UserRole + 4;  // a macro row's "ERRORICON" shows

// A row of the action list made from `kind`, with `text` in its "TEXT" binding.
QListWidgetItem* NewActionRow(TActionRowTemplate kind, const QString& text);
// Changes the "TEXT" binding of an action row, which the row also reads out by, followed by
// the down or up its picture shows.
void SetActionRowText(QListWidgetItem& row, const QString& text);
// Where a row of kind `kind` draws its "TEXT", relative to the row's top left corner.
QRect ActionRowTextRect(TActionRowTemplate kind);
// A row of the macro list: the list draws the name, the delegate the error icon at its right.
QListWidgetItem* NewMacroRow(const QString& name, int width);

// Draws the rows of the action list: the list's own look of the row (current, hovered)
// from `base`, then the template's status icon and the text over it.
class TActionRowDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  TActionRowDelegate(QAbstractItemDelegate* base, TImageDataBase& store, QWidget* list);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The face a row of kind `kind` draws its text in before any fitting.
  const QFont& TextFont(TActionRowTemplate kind) const;

 private:
  // What a row of that kind draws of `text` in its room, measured once per text.
  const TTextFit::TDrawn& KeptFit(TActionRowTemplate kind, const QString& text) const;

  QAbstractItemDelegate* FBase;
  std::array<QImage, 5> FIcons;  // by TActionRowTemplate; the delay row's icon is hidden
  QFont FFont;
  QFont FDelayFont;
  mutable std::array<QHash<QString, TTextFit>, 5> FFits;  // by TActionRowTemplate
  // A hidden text of the skin's "mylabel" style: the rows' texts take its colour, so the
  // style file colours them as it colours the window's other texts.
  QPointer<QLabel> FTextStyle;
};

// Draws the rows of the macro list: the list's own row with the name, then the error icon
// at the right when the macro has errors.
class TMacroRowDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  TMacroRowDelegate(QAbstractItemDelegate* base, const QImage& errorIcon, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  QAbstractItemDelegate* FBase;
  QImage FErrorIcon;
};

// The spin box that edits a delay row in place. A value typed beyond its range is taken as
// its minimum or maximum (70000 becomes 65535) instead of losing the digit that passed it.
class TDelayEditBox : public TSkinNumberBox {
  Q_OBJECT
 public:
  explicit TDelayEditBox(QWidget* parent = nullptr);

  QValidator::State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;
};

// The error icon of the macro list, drawn once for the form: a red disc with "!".
QImage MacroErrorIcon();

}  // namespace quorv
