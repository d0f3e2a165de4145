// resource.h: the form in which a module's resources (dialog templates and
// icons) reach the platform, as a resource compiler would leave them.
// resources/ fills these tables; platform/user reads them.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/win16.h"

namespace w16 {

// Window classes of controls, as in a template.
enum class ControlClass : std::uint8_t { Static, Button };

struct ControlTemplate {
  std::int16_t id;
  ControlClass kind;
  DWORD style;  // WS_*, SS_* or BS_* bits
  const char* text;
  std::int16_t x, y, cx, cy;  // dialog units, relative to the client area
};

struct DialogTemplate {
  const char* name;     // "DIALOGDRIVES", ...
  DWORD style;          // WS_*, DS_*
  const char* caption;  // "" when none
  const char* font;     // "" for the system font
  std::int16_t point_size;
  std::int16_t x, y, cx, cy;  // dialog units; a modeless or owned dialog's
                              // position is relative to its owner's client area
  const ControlTemplate* controls;  // in template order (= tab order)
  int control_count;
  // The window tells the user something and its static texts are the
  // message (a notice, a message box): a display that nobody sees passes
  // those texts on when it is shown.
  bool notice = false;
};

// A 16-colour icon: one byte per pixel, each 0..15 (the standard 16-colour
// palette: 0 black, 1 dark red, 2 dark green, 3 dark yellow, 4 dark blue,
// 5 dark magenta, 6 dark cyan, 7 light grey, 8 dark grey, 9 red, 10 green,
// 11 yellow, 12 blue, 13 magenta, 14 cyan, 15 white), rows top to bottom.
struct IconResource {
  const char* name;  // "ICON2"
  int width, height;
  const std::uint8_t* pixels;  // width * height bytes
  // The icon's AND mask, width * height bytes: 1 where the background shows
  // through (the pixel there is not drawn), 0 where the pixel is. nullptr:
  // every pixel is drawn.
  const std::uint8_t* mask = nullptr;
};

// The standard 16-colour palette of icon pixels, in index order.
inline constexpr COLORREF kIconPalette[16] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
};

struct ResourceDirectory {
  const DialogTemplate* const* dialogs;
  int dialog_count;
  const IconResource* const* icons;
  int icon_count;
};

// The dialog template named `name` in `resources`, or nullptr.
inline const DialogTemplate* find_dialog(const ResourceDirectory& resources,
                                         const char* name) {
  for (int i = 0; name && i < resources.dialog_count; ++i) {
    if (std::strcmp(resources.dialogs[i]->name, name) == 0) {
      return resources.dialogs[i];
    }
  }
  return nullptr;
}

}  // namespace w16

// The module's resources, defined by the program (as a resource compiler
// would link them into the executable); platform/main.cpp registers them.
extern const w16::ResourceDirectory module_resources;
