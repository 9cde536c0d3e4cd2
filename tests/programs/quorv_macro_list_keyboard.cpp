// Shows the macro manager on the X display named by DISPLAY, for the tests of where the
// keyboard goes as a person uses the window: three macros, "Macro2" chosen.
//
//   quorv_macro_list_keyboard PROGRAM_FOLDER DATABASE
//
// PROGRAM_FOLDER holds the hook library and the skin; DATABASE is the macro database file to
// make. Prints "button NAME X Y" (the centre of NEW and OK within the manager's window)
// once the manager is the active window; "keyboard WIDGET MACRO FOCUSED" whenever the widget holding the
// keyboard (its object name, "-" for none) or the manager's current macro changes, FOCUSED
// being 1 when that widget's accessibility interface reports it focused; and
// "result N NAME" when the manager closes.
#include <QAccessible>
#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "config/macro_manager/macro_manager_form.h"
#include "core/records.h"
#include "core/ui_hook.h"
#include "core/ui_macro_class.h"
#include "core/ui_macro_set_class.h"
#include "ui/controls/skin_button.h"
#include "ui/image_data_base.h"

namespace {

void Say(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

void AddMacro(quorv::TuiMacroSetClass& store, const std::string& name, std::uint8_t key) {
  store.CreateNewMacro(name);
  quorv::TuiMacroClass& macros = store.CurrentMacroClass();
  quorv::TMACROKEYINFO macro = macros.GetCurrentMacroKeyItem();
  macro.MacroList[0] = quorv::TMACROKEY{quorv::mkKeyboard, 1, key, 0};
  macro.MacroList[1] = quorv::TMACROKEY{quorv::mkKeyboard, 0, key, 0};
  macro.MacroListCount = 2;
  macros.SaveBackCurrentMacroKeyInfo(macro);
  store.SaveBackCurrentMacroClassDataToCurrentMacroList();
}

QString Centre(const QWidget* widget) {
  const QPoint at = widget->mapTo(widget->window(), widget->rect().center());
  return QStringLiteral("%1 %2").arg(at.x()).arg(at.y());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quorv_macro_list_keyboard PROGRAM_FOLDER DATABASE\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]);
  quorv::TuiHook::SetLibraryPath((folder + QStringLiteral("/libuiHook.so")).toStdString());
  quorv::ImageDataBase().SetImageBasePath(folder);

  quorv::TuiMacroSetClass store;
  store.LoadMacrosetDB(argv[2]);
  store.CreateNewMacroSet("DefaultMacroSet");
  AddMacro(store, "Macro1", 'A');
  AddMacro(store, "Macro2", 'B');
  AddMacro(store, "Macro3", 'C');

  QTimer poll;
  bool told = false;
  QString last;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* manager = qobject_cast<quorv::TFrmMacro*>(QApplication::activeModalWidget());
    if (manager && !told && manager->isActiveWindow()) {
      told = true;
      Say(QStringLiteral("button NEW ") + Centre(manager->BSBTNNEWMACRO));
      Say(QStringLiteral("button OK ") + Centre(manager->BTNOK));
    }
    QWidget* focused = QApplication::focusWidget();
    QAccessibleInterface* accessible = focused ? QAccessible::queryAccessibleInterface(focused) : nullptr;
    const QString line = QStringLiteral("keyboard %1 %2 %3")
                             .arg(focused ? focused->objectName() : QStringLiteral("-"))
                             .arg(store.CurrentMacroClass().MacroListIndex())
                             .arg(accessible && accessible->state().focused ? 1 : 0);
    if (line != last) Say(line);
    last = line;
  });
  poll.start(10);

  QString name = QStringLiteral("Macro2");
  bool chosen = false;
  const int result = quorv::ShowMacroManager(store, name, chosen);
  Say(QStringLiteral("result %1 %2").arg(result).arg(name));
  return 0;
}
