// look.h: the period's look in pixels: dialog frames, the caption bar with
// its system menu and minimise boxes, push buttons, check boxes, statics,
// the focus rectangle and icons, drawn on a Pixmap. No window system is
// involved, so every piece can be tested on pixels.
#pragma once

#include <string>
#include <vector>

#include "platform/display/window/font.h"
#include "platform/display/window/pixmap.h"
#include "platform/user/display.h"

namespace w16 {

// The colours of the look.
namespace look {
constexpr Pixel kBlack = rgb(0, 0, 0);
constexpr Pixel kWhite = rgb(255, 255, 255);
constexpr Pixel kFace = rgb(192, 192, 192);
constexpr Pixel kShadow = rgb(128, 128, 128);
constexpr Pixel kDesktop = rgb(0, 128, 128);
constexpr Pixel kActiveCaption = rgb(0, 0, 128);
constexpr Pixel kInactiveCaption = rgb(255, 255, 255);
constexpr Pixel kGreyText = rgb(128, 128, 128);
}  // namespace look

// The 16 colours of icon resources (platform/resource.h).
Pixel palette_colour(int index);

// Pixel sizes of a window's frame.
constexpr int kDialogFrame = 4;  // DS_MODALFRAME, WS_DLGFRAME, a caption
constexpr int kThinBorder = 1;   // WS_BORDER alone
constexpr int kCaptionBar = 18;  // the bar, without the line beneath it
constexpr int kCaptionHeight = kCaptionBar + 1;
constexpr int kCheckBox = 13;  // the square of a check box
// Icons: the picture, and the slot of each minimised window along the
// bottom of the desktop.
constexpr int kIconSize = 32;
constexpr int kIconSlotWidth = 76;

// How a window's frame is drawn.
struct FrameStyle {
  int frame = 0;  // pixels each side: 0, kThinBorder or kDialogFrame
  bool caption = false;
  bool system_menu = false;
  bool minimize_box = false;
};
FrameStyle frame_style(const DialogTemplate& tmpl);

// Draws the frame and caption bar of a window on `on`, which covers
// exactly `layout.window` (so its (0,0) is the window's top-left pixel);
// the client area is left as it is.
void draw_frame(Pixmap& on, const WindowLayout& layout, const FrameStyle& style,
                const std::string& caption, bool active,
                const BitmapFont& caption_font);

// Draws one control, `origin` being where the client area starts on `on`,
// its text in `font` (a system icon's mark in `bold`). `pressed`: a push
// button held down by the mouse.
void draw_control(Pixmap& on, POINT origin, const ControlPaint& paint,
                  const BitmapFont& font, const BitmapFont& bold, bool pressed);

// The lines of `text` broken at spaces to fit `width` pixels (a word wider
// than the line stands alone, cut when drawn). At least one line.
std::vector<std::string> break_lines(const BitmapFont& font,
                                     const std::string& text, int width);

// A 16-colour icon at (x, y), one pixel a pixel.
void draw_icon(Pixmap& on, int x, int y, const IconResource& icon);
// A system icon of message boxes, kIconSize square, at (x, y): a red stop
// sign with a white bar (hand), a white disc with a blue '?' (question) or
// 'i' (asterisk), a yellow disc with a black '!' (exclamation), each with a
// black rim; its marks in `bold`.
void draw_system_icon(Pixmap& on, int x, int y, SystemIcon icon,
                      const BitmapFont& bold);

}  // namespace w16
