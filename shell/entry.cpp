// The program's entry: one copy at a time, then the drive selection dialog.
#include "dialogs/run_dialog.h"
#include "resources/texts.h"
#include "settings/drives_dialog.h"

INT16 PASCAL WinMain(HINSTANCE instance, HINSTANCE previous,
                     const char* command_line, INT16 show) {
  app_instance = instance;
  if (previous != 0) {
    MessageBox(0, ALREADY_RUNNING_TEXT, ALREADY_RUNNING_CAPTION,
               MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  // The drive dialog's modal loop is the program's message loop; its result
  // is not examined.
  run_dialog(app_instance, "DIALOGDRIVES", 0, DRIVESDLG, nullptr);
  return 0;
}
