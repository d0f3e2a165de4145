// run_dialog.cpp: the dialog runner, and the numbers under which it hands
// texts to dialogs.
#include "dialogs/run_dialog.h"

#include <vector>

#include "dialogs/notices.h"

HINSTANCE app_instance = 0;

namespace {

// Texts of the dialogs that run_dialog is running, innermost last. Modal
// dialogs nest strictly, so a stack is enough; the number handed over is the
// text's place in it, counted from 1 (0 stays "no text").
std::vector<const char*>& handed_texts() {
  static std::vector<const char*> texts;
  return texts;
}

}  // namespace

const char* dialog_text(LPARAM param) {
  const auto& texts = handed_texts();
  if (param < 1 || static_cast<std::size_t>(param) > texts.size())
    return nullptr;
  return texts[static_cast<std::size_t>(param) - 1];
}

INT16 run_dialog(HINSTANCE instance, const char* template_name, HWND owner,
                 DLGPROC proc, const char* text) {
  // This platform needs no procedure instances: the procedure goes as it is.
  if (proc == nullptr) proc = DEFAULTDLG;
  if (text == nullptr) return DialogBox(instance, template_name, owner, proc);
  auto& texts = handed_texts();
  texts.push_back(text);
  const LPARAM param = static_cast<LPARAM>(texts.size());
  const INT16 result =
      DialogBoxParam(instance, template_name, owner, proc, param);
  texts.pop_back();
  return result;
}
