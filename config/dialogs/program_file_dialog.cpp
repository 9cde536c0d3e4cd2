#include "config/dialogs/program_file_dialog.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTimer>
#include <QTreeView>

namespace quorv {
namespace {

// The names keep at least this much room, or all they need when that is less: a longer
// name is cut as in any file list, and the dialog does not grow for it.
constexpr int kNameRoom = 260;

int ScreenWidth(const QWidget& widget) {
  const QScreen* screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry().width() : QWIDGETSIZE_MAX;
}

// The width of the dialog that gives every column the room its texts need.
int NeededDialogWidth(const QFileDialog& dialog, QTreeView& view) {
  const QHeaderView* header = view.header();
  int columns = 0;
  for (int section = 1; section < header->count(); ++section) {
    if (!header->isSectionHidden(section)) columns += header->sectionSize(section);
  }
  const int names = static_cast<QAbstractItemView&>(view).sizeHintForColumn(0);
  columns += qMax(header->sectionSizeHint(0), qMin(names, kNameRoom));
  return dialog.width() - view.viewport()->width() + columns;
}

void WidenForColumns(QFileDialog& dialog, QTreeView& view) {
  const int needed = qMin(NeededDialogWidth(dialog, view), ScreenWidth(dialog));
  // The same width however often it is asked for before the window manager answers.
  if (needed > dialog.width()) dialog.resize(needed, dialog.height());
}

}  // namespace

std::unique_ptr<QFileDialog> MakeProgramFileDialog(const QString& folder, const QString& filter) {
  auto dialog = std::make_unique<QFileDialog>(nullptr, QString(), folder, filter);
  dialog->setOption(QFileDialog::DontUseNativeDialog, true);
  FitFileDialogColumns(*dialog);
  return dialog;
}

void FitFileDialogColumns(QFileDialog& dialog) {
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!view) return;
  QHeaderView* header = view->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int section = 1; section < header->count(); ++section)
    header->setSectionResizeMode(section, QHeaderView::ResizeToContents);
  // Rows, and then their sizes and types, come in bit by bit from the thread that reads
  // the folder: the room is looked at once each burst has been taken in.
  auto* settle = new QTimer(&dialog);
  settle->setSingleShot(true);
  settle->setInterval(0);
  QObject::connect(settle, &QTimer::timeout, &dialog, [&dialog, view] { WidenForColumns(dialog, *view); });
  const auto again = [settle] { settle->start(); };
  QObject::connect(header, &QHeaderView::sectionResized, settle, again);
  QObject::connect(view->model(), &QAbstractItemModel::rowsInserted, settle, again);
  QObject::connect(view->model(), &QAbstractItemModel::dataChanged, settle, again);
  QObject::connect(view->model(), &QAbstractItemModel::layoutChanged, settle, again);
}

}  // namespace quorv
