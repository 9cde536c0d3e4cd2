// A program that captures key combinations with the hook component and the real hook
// library, for the tests of withholding the keyboard: a test types keys and kills it.
//
//   quorv_combo_capture LIBRARY
//
// Prints "capturing" once the capture runs and then one line per combination captured;
// runs until it is ended. Exit code 2 when the library cannot be loaded.
#include <QCoreApplication>
#include <cstdio>

#include "core/ui_hook.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quorv_combo_capture LIBRARY\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  quorv::TuiHook::SetLibraryPath(argv[1]);
  quorv::TuiHook hook;
  if (!hook.DLLLoaded()) return 2;
  hook.OnRecordKeyboardComboKey = [](auto, auto, auto, auto, auto, const std::string& text) {
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
  };
  hook.RecordKeyboardComboKey();
  std::printf("capturing\n");
  std::fflush(stdout);
  return app.exec();
}
