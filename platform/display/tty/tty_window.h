// tty_window.h: a top-level window in cells: where it goes on the terminal
// and how its frame, caption, controls and icon are drawn on a canvas.
// No terminal is involved, so all of it can be tested on text.
#pragma once

#include <string>
#include <vector>

#include "platform/display/tty/layout.h"
#include "platform/display/tty/tty_canvas.h"
#include "platform/user/display.h"

namespace w16 {

// The colours of the look, as palette indices; `colour` false gives the
// monochrome look (reverse video for focus, dim for greyed).
struct TtyTheme {
  bool colour = true;
  bool unicode = true;  // box and block characters; else ASCII stand-ins
  // Control edges as eighth blocks that hug the control; else plain lines
  // (a console font, as the Linux console's, may lack the blocks).
  bool thin_edges = true;
  std::uint8_t desktop = 8, face = 7, text = 0, light = 15, dark = 8;
  std::uint8_t caption_bg = 4, caption_fg = 15;
  std::uint8_t focus_bg = 14, focus_fg = 0, grey_fg = 8;
};
// The theme for a terminal with `colours` colours (8, 16, 256...; 0 or
// less: none) and `unicode` glyphs.
TtyTheme make_theme(int colours, bool unicode);

// The cells a window frame and caption take.
constexpr int kCaptionRows = 2;  // the caption and the line under it

// Lays a dialog out on a `screen_width` x `screen_height` terminal. A
// window without owner (`owner_client` null) is centred; an owned one's
// template position, relative to `owner_client`, maps to cells as in
// dialog_units_to_cells. The window is then moved
// onto the screen as far as it fits (a window larger than the screen keeps
// its top-left corner at 0,0; the screen then shows the size it needs in
// its place). Control rectangles end
// before the client area's last column.
//
// The controls get room for their frames (layout_dialog's `framed`) when
// the window fits the screen so; otherwise, or without `allow_frames`, the
// layout is the compact one and says control_frames false: the frames go
// before any text would be cut.
WindowLayout tty_layout(const DialogTemplate& tmpl, const RECT* owner_client,
                        int screen_width, int screen_height,
                        bool allow_frames = true);
// The frame of a template: a border for WS_BORDER, WS_DLGFRAME or
// DS_MODALFRAME; a caption for WS_CAPTION.
bool template_has_border(const DialogTemplate& tmpl);
bool template_has_caption(const DialogTemplate& tmpl);

// Draws the frame, caption (with "[▼]" for a minimise box) and face of a
// window whose canvas covers exactly `layout.window` (so canvas (0,0) is the
// window's top-left cell).
void draw_window(Canvas& canvas, const WindowLayout& layout,
                 const WindowPaint& paint, const TtyTheme& theme);
// Draws the caption row and the line beneath it of a window whose top-left
// cell is `at` on `canvas`, active or not as `paint` says: the screen
// draws it again whenever the window's activation changes.
void draw_caption(Canvas& canvas, POINT at, const WindowLayout& layout,
                  const WindowPaint& paint, const TtyTheme& theme);
// Draws one control at its client rectangle, `client_origin` being where
// the client area starts on the canvas. Returns the canvas rectangle drawn.
RECT draw_control(Canvas& canvas, POINT client_origin,
                  const ControlPaint& paint, const TtyTheme& theme);

// The words of `text` in lines of at most `width` cells (a longer word is
// cut). Always at least one line.
std::vector<std::u32string> wrap_words(const std::u32string& text, int width);

// An icon scaled to `width` x `height` cells with the upper half block,
// two source blocks per cell (foreground above, background below), each
// the most frequent colour of its block.
void draw_icon(Canvas& canvas, int x, int y, int width, int height,
               const IconResource& icon, const TtyTheme& theme);

}  // namespace w16
