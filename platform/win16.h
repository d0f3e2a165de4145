// win16.h: the program's whole view of USER, KERNEL and the small GDI that
// this platform provides: handles, 16/32-bit types, message and style
// numbers, and the calls under their Win16 names.
//
// Handles are small numbers. A call with a handle that names no live window
// does nothing and returns 0.
#pragma once

#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint16_t;
using INT16 = std::int16_t;
using BOOL = std::int16_t;
using LONG = std::int32_t;
using WPARAM = std::uint16_t;
using LPARAM = std::int32_t;
using LRESULT = std::int32_t;
using COLORREF = std::uint32_t;

using HANDLE = std::uint16_t;
using HWND = std::uint16_t;
using HINSTANCE = std::uint16_t;
using HDC = std::uint16_t;
using HBRUSH = std::uint16_t;
using HICON = std::uint16_t;
using HGDIOBJ = std::uint16_t;

#define PASCAL
#define CALLBACK
#define WINAPI

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// A dialog procedure: nonzero where the message was handled (WM_CTLCOLOR
// returns a brush handle in the same 16 bits).
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT, DWORD);

struct POINT {
  std::int16_t x, y;
};
struct RECT {
  std::int16_t left, top, right, bottom;
};
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

constexpr WORD HIWORD(DWORD v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
         (static_cast<COLORREF>(b) << 16);
}

// ---- Window messages ------------------------------------------------------
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_CTLCOLOR = 0x0019;
constexpr UINT WM_ICONERASEBKGND = 0x0027;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_USER = 0x0400;

// WM_SIZE word parameter.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;

// WM_SYSCOMMAND word parameter.
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_RESTORE = 0xF120;

// WM_CTLCOLOR: the kind of control, in the high word of the long parameter.
constexpr WORD CTLCOLOR_MSGBOX = 0;
constexpr WORD CTLCOLOR_EDIT = 1;
constexpr WORD CTLCOLOR_LISTBOX = 2;
constexpr WORD CTLCOLOR_BTN = 3;
constexpr WORD CTLCOLOR_DLG = 4;
constexpr WORD CTLCOLOR_SCROLLBAR = 5;
constexpr WORD CTLCOLOR_STATIC = 6;

// Button messages and notifications.
constexpr UINT BM_GETCHECK = 0x0400;
constexpr UINT BM_SETCHECK = 0x0401;
constexpr UINT BM_GETSTATE = 0x0402;
constexpr UINT BM_SETSTATE = 0x0403;
constexpr WORD BN_CLICKED = 0;

// Virtual keys (WM_KEYDOWN word parameter).
constexpr WPARAM VK_BACK = 0x08;
constexpr WPARAM VK_TAB = 0x09;
constexpr WPARAM VK_RETURN = 0x0D;
constexpr WPARAM VK_SHIFT = 0x10;
constexpr WPARAM VK_ESCAPE = 0x1B;
constexpr WPARAM VK_SPACE = 0x20;
constexpr WPARAM VK_LEFT = 0x25;
constexpr WPARAM VK_UP = 0x26;
constexpr WPARAM VK_RIGHT = 0x27;
constexpr WPARAM VK_DOWN = 0x28;

// ---- Styles ---------------------------------------------------------------
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;  // top-level windows only
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;  // top-level windows only

constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_SETFONT = 0x0040;

constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;

constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_CHECKBOX = 0x0002;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_3STATE = 0x0005;
constexpr DWORD BS_AUTO3STATE = 0x0006;

// ---- Misc constants ---------------------------------------------------------
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONASTERISK = 0x0040;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

constexpr int GCW_HICON = -14;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// Stock objects for GetStockObject.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;

// ---- The program's entry, provided by the program ---------------------------
// The platform calls it once; its result is the process's exit status.
INT16 PASCAL WinMain(HINSTANCE instance, HINSTANCE previous,
                     const char* command_line, INT16 show);

// ---- USER: dialogs ------------------------------------------------------------
// Runs a modal dialog from the named template of the module. The owner (may
// be 0) is disabled while it is up. Returns the EndDialog value, or -1 when
// the template is unknown.
INT16 DialogBox(HINSTANCE instance, const char* template_name, HWND owner,
                DLGPROC proc);
// As DialogBox; `param` arrives as WM_INITDIALOG's long parameter.
INT16 DialogBoxParam(HINSTANCE instance, const char* template_name, HWND owner,
                     DLGPROC proc, LPARAM param);
// Creates a modeless dialog and gives it the focus. Returns 0 on failure.
HWND CreateDialog(HINSTANCE instance, const char* template_name, HWND owner,
                  DLGPROC proc);
// Modal: the dialog's loop ends with `result` after the current message.
// Modeless: the dialog is hidden; it stays until DestroyWindow.
void EndDialog(HWND dialog, INT16 result);
BOOL DestroyWindow(HWND window);
HWND GetDlgItem(HWND dialog, int id);
void SetDlgItemText(HWND dialog, int id, const char* text);
// On this platform the value is 32 bits wide; `is_signed` shows it as a
// signed 32-bit number, else unsigned.
void SetDlgItemInt(HWND dialog, int id, DWORD value, BOOL is_signed);

// ---- USER: windows --------------------------------------------------------------
BOOL IsIconic(HWND window);

HICON LoadIcon(HINSTANCE instance, const char* name);
// Sets a word of the window's class (GCW_HICON: the icon of a minimised
// window). Returns the previous value.
WORD SetClassWord(HWND window, int index, WORD value);

// ---- USER: messages ------------------------------------------------------------
LRESULT SendMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
BOOL PostMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Never blocks. Order: posted messages, then input, then WM_PAINT, then
// WM_TIMER. Returns nonzero when a message was found.
BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT flags);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);

// ---- USER: timers -----------------------------------------------------------------
// One timer per (window, id); WM_TIMER when due. Returns 0 on failure.
UINT SetTimer(HWND window, UINT id, UINT milliseconds, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT id);

// ---- USER: message box ------------------------------------------------------------
// A platform dialog with the text, the caption and one Ok button (id 1).
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

// ---- GDI (the small set that the controls and the 3-D look draw with) ---------------
// Coordinates are the display's: cells on the terminal, dialog units headless.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
void GetClientRect(HWND window, RECT* rect);
void GetWindowRect(HWND window, RECT* rect);  // screen coordinates
// Dialog units to the display's coordinates for this dialog.
BOOL MapDialogRect(HWND dialog, RECT* rect);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// Our extension: a frame round `rect`, top and left edge `light`, bottom and
// right edge `dark`.
void FrameEdges(HDC dc, const RECT* rect, HBRUSH light, HBRUSH dark);
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF SetBkColor(HDC dc, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
HGDIOBJ GetStockObject(int object);
BOOL DeleteObject(HGDIOBJ object);

// ---- KERNEL: profiles -------------------------------------------------------------
// Reads a value of a private profile file, found by its bare name in the
// Windows directory. Section and key names match without regard to case. A
// missing file, section or key gives `default_value`. The value is cut to
// size-1 characters and terminated. Returns the number of characters copied.
int GetPrivateProfileString(const char* section, const char* key,
                            const char* default_value, char* buffer, int size,
                            const char* file_name);
// Replaces the key's value, or adds key, section and file where missing.
// Every other line of the file is kept; the file is replaced atomically.
// Returns nonzero on success.
BOOL WritePrivateProfileString(const char* section, const char* key,
                               const char* value, const char* file_name);
