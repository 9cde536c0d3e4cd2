/*
 * Gives the list and each of its rows a screen-reader interface. The list's interface hands out
 * row interfaces on demand and keeps them in a table keyed by the row's item, reusing a live one
 * and re-creating a stale one. A row's interface holds a guarded pointer to the list and a
 * persistent model index, and stops being valid once either is gone. The row's state works out
 * focus, visibility and selection from the live list each time it is asked.
 */
#include "ui/controls/skin_list_box_accessible.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWindow>

#include "ui/controls/skin_list_box.h"

namespace quorv {
namespace {

// A row has no QObject of its own, so its parent, window and rectangle all come through the list.
class TListRowAccessible : public QAccessibleInterface {
 public:
  TListRowAccessible(TSkinListBox* list, const QModelIndex& index) : FList(list), FIndex(index) {}

  // The persistent index becomes invalid when its row is removed, and the guarded pointer becomes
  // null when the list is destroyed.
  bool isValid() const override { return FList && FIndex.isValid(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return FList ? FList->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return FList ? QAccessible::queryAccessibleInterface(FList.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  void setText(QAccessible::Text, const QString&) override {}

  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    if (t == QAccessible::Name) {
      const QString name = FIndex.data(Qt::AccessibleTextRole).toString();
      // An accessible-text role set on the item wins; otherwise the visible text is read.
      return name.isEmpty() ? FIndex.data(Qt::DisplayRole).toString() : name;
    }
    if (t == QAccessible::Description) return FIndex.data(Qt::AccessibleDescriptionRole).toString();
    return {};
  }

  QRect rect() const override {
    if (!isValid()) return {};
    const QRect row = FList->visualRect(FIndex);
    // visualRect is in viewport coordinates, and screen readers expect global screen coordinates.
    return row.translated(FList->viewport()->mapToGlobal(QPoint(0, 0)));
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    const QWidget* viewport = FList->viewport();
    // A row scrolled out of the viewport counts as invisible even while the list is shown.
    if (!FList->isVisible() || !viewport->rect().intersects(FList->visualRect(FIndex))) s.invisible = true;
    const Qt::ItemFlags flags = FIndex.flags();
    if (!FList->isEnabled() || !(flags & Qt::ItemIsEnabled)) s.disabled = true;
    if (flags & Qt::ItemIsSelectable) {
      s.selectable = true;
      s.focusable = true;
      s.multiSelectable = FList->selectionMode() == QAbstractItemView::MultiSelection;
      s.extSelectable = FList->selectionMode() == QAbstractItemView::ExtendedSelection;
    }
    s.selected = FList->selectionModel()->isSelected(FIndex);
    // The current row is where the keys act, but only while the list has the keyboard.
    s.focused = FList->hasFocus() && FList->currentIndex() == FIndex;
    if (flags & Qt::ItemIsUserCheckable) {
      s.checkable = true;
      // Only a fully checked item reads as checked; a partly checked one does not.
      s.checked = FIndex.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    return s;
  }

  // The current row number, which follows the item through inserts and moves above it; -1 once
  // invalid.
  int Row() const { return isValid() ? FIndex.row() : -1; }
  const TSkinListBox* List() const { return FList.data(); }

 private:
  QPointer<TSkinListBox> FList;
  QPersistentModelIndex FIndex;
};

// The list and its rows as children. A row's interface lives as long as its row: one
// whose row has gone is dropped when the list is next asked for a child.
class TListBoxAccessible : public QAccessibleWidget {
 public:
  explicit TListBoxAccessible(TSkinListBox* list) : QAccessibleWidget(list, QAccessible::List) {}
  ~TListBoxAccessible() override {
    // Row interfaces are registered with QAccessible, so each is deleted through it along with the
    // list.
    for (const QAccessible::Id id : std::as_const(FRows)) QAccessible::deleteAccessibleInterface(id);
  }

  // QListWidget has one column, so the count of rows is the count of children.
  int childCount() const override { return List()->count(); }

  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= List()->count()) return nullptr;
    const QModelIndex row = List()->model()->index(index, 0);
    const void* key = row.internalPointer();
    if (const QAccessible::Id id = FRows.value(key)) {
      QAccessibleInterface* known = QAccessible::accessibleInterface(id);
      // A cached interface is returned only if it is still valid and still at the asked row;
      // otherwise it is unregistered and a new one is made.
      if (known && known->isValid() && static_cast<TListRowAccessible*>(known)->Row() == index) return known;
      FRows.remove(key);
      QAccessible::deleteAccessibleInterface(id);
    }
    // The sweep runs only when a new interface is about to be made, so dead entries do not pile up
    // in the table.
    DropGoneRows();
    auto* made = new TListRowAccessible(List(), row);
    FRows.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto* row = dynamic_cast<const TListRowAccessible*>(child);
    // A row of another list, or an interface that is not a row, gives -1.
    return row && row->List() == List() ? row->Row() : -1;
  }

  QAccessibleInterface* childAt(int x, int y) const override {
    // The screen reader gives global coordinates; indexAt wants viewport ones.
    const QPoint at = List()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex row = List()->indexAt(at);
    return row.isValid() ? child(row.row()) : nullptr;
  }

  QAccessibleInterface* focusChild() const override {
    // No row is reported focused while the keyboard is elsewhere, in line with the row's own
    // state.
    if (!List()->hasFocus() || List()->currentRow() < 0) return nullptr;
    return child(List()->currentRow());
  }

 private:
  TSkinListBox* List() const { return static_cast<TSkinListBox*>(widget()); }

  void DropGoneRows() const {
    for (auto it = FRows.begin(); it != FRows.end();) {
      // An unknown id or an invalid row is deleted and erased; erase returns the next entry.
      QAccessibleInterface* row = QAccessible::accessibleInterface(it.value());
      if (row && row->isValid()) {
        ++it;
        continue;
      }
      QAccessible::deleteAccessibleInterface(it.value());
      it = FRows.erase(it);
    }
  }

  // By the row's item, which a row keeps wherever it moves.
  mutable QHash<const void*, QAccessible::Id> FRows;
};

QAccessibleInterface* ListBoxAccessibleFactory(const QString& className, QObject* object) {
  // The exact class name is matched, so only TSkinListBox itself gets this interface.
  if (className == QLatin1String("quorv::TSkinListBox") && object && object->isWidgetType())
    return new TListBoxAccessible(static_cast<TSkinListBox*>(object));
  return nullptr;
}

}  // namespace

void InstallListBoxAccessible() {
  // Runs once per process, however many lists are created.
  static const bool installed = [] {
    QAccessible::installFactory(ListBoxAccessibleFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace quorv
