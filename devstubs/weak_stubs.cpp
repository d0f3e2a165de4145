// Temporary: weak stand-ins for calls whose modules are still being written,
// so that the program and the test binary link while the tree grows. Every
// real definition overrides its stand-in. This folder goes once all land.
#include <cstdio>
#include <cstdlib>

#include "build/drive_loop.h"
#include "build/progress_dialog.h"
#include "build/recording.h"
#include "build/run_state.h"
#include "build/walker.h"
#include "catalog/archives.h"
#include "catalog/name_record.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/win16.h"
#include "resources/resources.h"
#include "settings/drives_dialog.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "three_d/three_d.h"

#define W [[gnu::weak]]
// Expands to a whole function body, so the lines that use it end without a semicolon.
// __PRETTY_FUNCTION__ prints the signature with its namespace, which tells dos::open from any
// other open. Because abort does not return, functions with a result need no return statement, and
// no caller carries on with an invented value.
#define STUB { std::fprintf(stderr, "stub called: %s\n", __PRETTY_FUNCTION__); std::abort(); }

// win16.h
W INT16 DialogBox(HINSTANCE, const char*, HWND, DLGPROC) STUB
W INT16 DialogBoxParam(HINSTANCE, const char*, HWND, DLGPROC, LPARAM) STUB
W HWND CreateDialog(HINSTANCE, const char*, HWND, DLGPROC) STUB
W void EndDialog(HWND, INT16) STUB
W BOOL DestroyWindow(HWND) STUB
W HWND GetDlgItem(HWND, int) STUB
W int GetDlgCtrlID(HWND) STUB
W void SetDlgItemText(HWND, int, const char*) STUB
W void SetDlgItemInt(HWND, int, DWORD, BOOL) STUB
W int GetDlgItemText(HWND, int, char*, int) STUB
W BOOL IsDialogMessage(HWND, MSG*) STUB
W BOOL IsWindow(HWND) STUB
W BOOL IsWindowVisible(HWND) STUB
W BOOL IsWindowEnabled(HWND) STUB
W BOOL EnableWindow(HWND, BOOL) STUB
W BOOL ShowWindow(HWND, int) STUB
W BOOL IsIconic(HWND) STUB
W HWND SetFocus(HWND) STUB
W HWND GetFocus() STUB
W HWND GetParent(HWND) STUB
W void SetWindowText(HWND, const char*) STUB
W int GetWindowText(HWND, char*, int) STUB
W void InvalidateRect(HWND, const RECT*, BOOL) STUB
W void UpdateWindow(HWND) STUB
W HICON LoadIcon(HINSTANCE, const char*) STUB
W WORD SetClassWord(HWND, int, WORD) STUB
W WORD GetClassWord(HWND, int) STUB
W LRESULT SendMessage(HWND, UINT, WPARAM, LPARAM) STUB
W BOOL PostMessage(HWND, UINT, WPARAM, LPARAM) STUB
W BOOL PeekMessage(MSG*, HWND, UINT, UINT, UINT) STUB
W BOOL GetMessage(MSG*, HWND, UINT, UINT) STUB
W BOOL TranslateMessage(const MSG*) STUB
W LRESULT DispatchMessage(const MSG*) STUB
W UINT SetTimer(HWND, UINT, UINT, TIMERPROC) STUB
W BOOL KillTimer(HWND, UINT) STUB
W int MessageBox(HWND, const char*, const char*, UINT) STUB
W HDC GetDC(HWND) STUB
W int ReleaseDC(HWND, HDC) STUB
W void GetClientRect(HWND, RECT*) STUB
W void GetWindowRect(HWND, RECT*) STUB
W BOOL MapDialogRect(HWND, RECT*) STUB
W int FillRect(HDC, const RECT*, HBRUSH) STUB
W void FrameEdges(HDC, const RECT*, HBRUSH, HBRUSH) STUB
W BOOL TextOut(HDC, int, int, const char*, int) STUB
W COLORREF SetTextColor(HDC, COLORREF) STUB
W COLORREF SetBkColor(HDC, COLORREF) STUB
W HBRUSH CreateSolidBrush(COLORREF) STUB
W HGDIOBJ GetStockObject(int) STUB
W BOOL DeleteObject(HGDIOBJ) STUB
W int GetPrivateProfileString(const char*, const char*, const char*, char*, int, const char*) STUB
W BOOL WritePrivateProfileString(const char*, const char*, const char*, const char*) STUB
W INT16 PASCAL WinMain(HINSTANCE, HINSTANCE, const char*, INT16) STUB

// dos.h
namespace dos {
// Many of these names also exist in the C library. The namespace gives them symbols of their own,
// so they neither replace nor clash with the library's functions. FILE here means dos::FILE, the
// type catalog_stream points to, and that is why STUB spells out std:: for its own calls.
W int findfirst(const char*, find_record*, int) STUB
W int findnext(find_record*) STUB
W int getdisk() STUB
W int setdisk(int) STUB
W char* getcwd(char*, int) STUB
W int chdir(const char*) STUB
W int open(const char*, int) STUB
W std::int64_t lseek(int, std::int64_t, int) STUB
W int read(int, void*, unsigned) STUB
W int close(int) STUB
W int unlink(const char*) STUB
W int rename(const char*, const char*) STUB
W int replace_file(const char*, const char*) STUB
W FILE* fopen(const char*, const char*) STUB
W int setvbuf(FILE*, char*, int, std::size_t) STUB
W int fputs(const char*, FILE*) STUB
W int fclose(FILE*) STUB
}  // namespace dos

// host.h
namespace w16 {
// Parameters stay unnamed since no body reads them. Functions that return a pointer or a reference
// abort like the others, so a null display or an empty log is never mistaken for a real answer.
W void register_module_resources(const ResourceDirectory*) STUB
W const DialogTemplate* find_dialog_template(const char*) STUB
W std::uint64_t now_ms() STUB
W void use_manual_clock(bool) STUB
W void advance_clock(std::uint64_t) STUB
W void set_display(Display*) STUB
W Display* display() STUB
W bool set_input_script(const std::string&, std::string*) STUB
W void set_stall_handler(std::function<void(const std::string&)>) STUB
W bool open_window_log(const std::string&, std::string*) STUB
W const std::vector<std::string>& window_log() STUB
W HWND find_window(const char*) STUB
W std::string window_template(HWND) STUB
W std::string window_text(HWND) STUB
W int check_state(HWND) STUB
W UINT last_message_box_style() STUB
W HWND active_modal_dialog() STUB
W std::vector<HWND> top_level_windows() STUB
W void reset_user() STUB
W void set_windows_directory(const std::string&) STUB
W const std::string& windows_directory() STUB
W bool previous_instance_running(const std::string&, const std::string&) STUB
W void reset_drives() STUB
W bool map_drive(char, const std::string&, std::string*) STUB
W void fail_writes_after(std::int64_t) STUB
W void close_all_streams() STUB
}  // namespace w16

// The program.
W HINSTANCE app_instance;
// Taking the address of a dialog procedure, for instance to pass it on as a DLGPROC, only needs
// the symbol and does no harm; the abort comes when the procedure is called.
W INT16 run_dialog(HINSTANCE, const char*, HWND, DLGPROC, const char*) STUB
W BOOL DEFAULTDLG(HWND, UINT, WPARAM, LPARAM) STUB
W BOOL ERRORBOXDLG(HWND, UINT, WPARAM, LPARAM) STUB
W BOOL ERRORBOXDLGOK(HWND, UINT, WPARAM, LPARAM) STUB
W HBRUSH three_d_control_colour(HWND, HDC) STUB
W void three_d_frame_control(HWND, INT16, INT16, INT16) STUB
W void three_d_paint_dialog(HWND, INT16) STUB
namespace three_d { W void record_calls(std::vector<Call>*) STUB }
// A variable has no body that could abort. Until its module is linked, code reads and writes this
// object unnoticed, starting from zeros and whatever defaults its type sets. The same goes for the
// other variables below.
W BuildOptions build_options;
// Functions without a result abort too: a silent no-op here would let a run go on with settings
// that were never read.
W void read_settings() STUB
W void parse_drive_list(const char*) STUB
W void write_settings() STUB
W BOOL DRIVESDLG(HWND, UINT, WPARAM, LPARAM) STUB
W BuildProgress build_progress;
// Holds the phase whose value is zero until something assigns it.
W RunPhase run_phase;
// Null until a stream is assigned.
W dos::FILE* catalog_stream;
// Static storage, so all 4096 bytes start as zero.
W char catalog_buffer[4096];
// Starts at 0, which by itself does not show whether a drive was ever recorded.
W std::uint16_t start_drive;
// Starts as an empty string, since it is filled with zeros; it has room for 79 characters and the
// terminator.
W char start_dir[80];
W bool begin_run() STUB
W void restore_start_dir() STUB
W INT16 walk_tree(DirectoryCallback, FileCallback, const char*) STUB
W std::uint32_t dir_name_count;
W INT16 on_directory(INT16, const char*) STUB
W INT16 on_file(find_record*) STUB
W void walk_drives() STUB
W void finish_run() STUB
W BOOL BUILDDLG(HWND, UINT, WPARAM, LPARAM) STUB
W void refresh_progress() STUB
W void make_name_record(const char*, char*) STUB
W void format_name(const char*, char*) STUB
W void apply_case_rule(char*) STUB
W void write_name_list(name_record*, std::uint32_t) STUB
W std::uint8_t archive_buffer[3072];
W std::uint32_t zip_member_count;
W std::uint32_t arc_member_count;
W void list_zip_members(find_record*) STUB
W INT16 read_zip_members(const char*, std::uint32_t) STUB
W int search_backward(const std::uint8_t*, int, const char*) STUB
W void list_arc_members(find_record*) STUB
W INT16 read_arc_members(const char*) STUB
W extern const w16::ResourceDirectory module_resources = {nullptr, 0, nullptr, 0};
