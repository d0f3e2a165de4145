// templates.cpp: the four dialog templates, as a resource compiler would
// leave them, the controls of each that the 3-D look frames, and the
// module's resource directory (module_resources, declared in
// platform/resource.h) that lists them and the icon.
#include "resources/templates.h"

#include <cstddef>
#include <initializer_list>
#include <iterator>

#include "platform/resource.h"
#include "resources/control_ids.h"
#include "resources/icon.h"

namespace {

using w16::ControlClass;
using w16::ControlTemplate;
using w16::DialogTemplate;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// BS_3STATE is the non-automatic kind: a click only notifies the dialog, whose own code must then
// set the new state. The BS_AUTOCHECKBOX style of kAutoBox changes its check by itself.
constexpr DWORD kDriveBox = kChild | WS_TABSTOP | BS_3STATE;
constexpr DWORD kAutoBox = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
// BS_PUSHBUTTON is 0, so the value is just the child, visible and tab stop bits, 0x50010000. No
// button built from it is a default button.
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
// SS_LEFT is 0 as well. WS_GROUP shares its bit with WS_MINIMIZEBOX, but on a child window it
// means the start of a group.
constexpr DWORD kLabel = kChild | WS_GROUP | SS_LEFT;
// One-letter names keep each control to about one line in the tables below.
constexpr ControlClass S = ControlClass::Static;
constexpr ControlClass B = ControlClass::Button;

// The drive boxes stand in four columns; the first column's rows differ
// from the others' by one unit.
constexpr ControlTemplate kDrivesControls[] = {
    {ID_DRIVES_LABEL, S, kChild | WS_GROUP | SS_CENTER, "Drives", 13, 12, 145,
     8},
    {ID_DRIVE_FIRST + 0, B, kDriveBox, "C", 15, 30, 20, 10},
    {ID_DRIVE_FIRST + 1, B, kDriveBox, "D", 15, 46, 20, 10},
    {ID_DRIVE_FIRST + 2, B, kDriveBox, "E", 15, 61, 20, 10},
    {ID_DRIVE_FIRST + 3, B, kDriveBox, "F", 15, 76, 20, 10},
    {ID_DRIVE_FIRST + 4, B, kDriveBox, "G", 15, 91, 20, 10},
    {ID_DRIVE_FIRST + 5, B, kDriveBox, "H", 15, 106, 20, 10},
    {ID_DRIVE_FIRST + 6, B, kDriveBox, "I", 56, 30, 20, 10},
    {ID_DRIVE_FIRST + 7, B, kDriveBox, "J", 56, 45, 20, 10},
    {ID_DRIVE_FIRST + 8, B, kDriveBox, "K", 56, 60, 20, 10},
    {ID_DRIVE_FIRST + 9, B, kDriveBox, "L", 56, 75, 20, 10},
    {ID_DRIVE_FIRST + 10, B, kDriveBox, "M", 56, 90, 20, 10},
    {ID_DRIVE_FIRST + 11, B, kDriveBox, "N", 56, 105, 20, 10},
    {ID_DRIVE_FIRST + 12, B, kDriveBox, "O", 99, 30, 20, 10},
    {ID_DRIVE_FIRST + 13, B, kDriveBox, "P", 99, 45, 20, 10},
    {ID_DRIVE_FIRST + 14, B, kDriveBox, "Q", 99, 60, 20, 10},
    {ID_DRIVE_FIRST + 15, B, kDriveBox, "R", 99, 75, 20, 10},
    {ID_DRIVE_FIRST + 16, B, kDriveBox, "S", 99, 90, 20, 10},
    {ID_DRIVE_FIRST + 17, B, kDriveBox, "T", 99, 105, 20, 10},
    {ID_DRIVE_FIRST + 18, B, kDriveBox, "U", 139, 30, 20, 10},
    {ID_DRIVE_FIRST + 19, B, kDriveBox, "V", 138, 45, 20, 10},
    {ID_DRIVE_FIRST + 20, B, kDriveBox, "W", 138, 60, 20, 10},
    {ID_DRIVE_FIRST + 21, B, kDriveBox, "X", 138, 75, 20, 10},
    {ID_DRIVE_FIRST + 22, B, kDriveBox, "Y", 138, 90, 20, 10},
    {ID_DRIVE_FIRST + 23, B, kDriveBox, "Z", 138, 105, 20, 10},
    {ID_CATALOG_ZIPS, B, kAutoBox, "Catalog Zip Files", 174, 23, 66, 10},
    {ID_CATALOG_ARCS, B, kAutoBox, "Catalog Arc Files", 174, 36, 66, 10},
    {ID_OK, B, kButton, "Ok", 189, 66, 52, 14},
    {ID_CANCEL, B, kButton, "Cancel", 189, 86, 52, 14},
    {ID_RESET_DRIVES, B, kButton, "Reset Drives", 189, 107, 52, 14},
    {ID_SAVE_SETTINGS, B, kAutoBox, "Save Settings", 174, 9, 66, 10},
};

// The text starts empty because the same template serves several messages, which are put in at run
// time.
constexpr ControlTemplate kNoticeControls[] = {
    {ID_NOTICE_TEXT, S, kChild | SS_CENTER, "", 7, 11, 175, 10},
};

constexpr ControlTemplate kNoticeOkControls[] = {
    {ID_NOTICE_TEXT, S, kChild | SS_CENTER, "", 7, 11, 104, 10},
    {ID_OK, B, kButton, "Ok", 45, 27, 32, 12},
};

// The order of the rows is part of the template and does not follow the control numbers: three of
// the total fields come after the Cancel button. Keep it when editing, since the test compares row
// by row; frames_of does its own sorting.
constexpr ControlTemplate kBuildControls[] = {
    {ID_DRIVE_LABEL, S, kLabel, "Drive     -->", 74, 12, 39, 8},
    {ID_DRIVE_FIELD, S, kLabel, "C", 116, 12, 79, 8},
    {ID_DIR_LABEL, S, kLabel, "Directory ->", 74, 24, 39, 8},
    {ID_DIR_FIELD, S, kLabel, "\\", 116, 24, 79, 8},
    {ID_FILES_LABEL, S, kLabel, "Total Files", 10, 12, 36, 8},
    {ID_FILES_FIELD, S, kLabel, "0", 49, 12, 22, 8},
    {ID_DIRS_LABEL, S, kLabel, "Total Dirs.", 10, 24, 36, 8},
    {ID_ZIP_LABEL, S, kLabel, "Zip File  -->", 74, 37, 39, 8},
    {ID_ZIP_FIELD, S, kLabel, "_", 116, 37, 79, 8},
    {ID_ARC_LABEL, S, kLabel, "Arc File  -->", 74, 49, 39, 8},
    {ID_ARC_FIELD, S, kLabel, "_", 116, 49, 79, 8},
    {ID_ZIPS_LABEL, S, kLabel, "Total Zips", 10, 37, 36, 8},
    {ID_ARCS_LABEL, S, kLabel, "Total Arcs", 10, 49, 36, 8},
    {ID_BUILD_CANCEL, B, kButton, "Cancel", 85, 74, 40, 14},
    {ID_DIRS_FIELD, S, kLabel, "0", 49, 24, 22, 8},
    {ID_ZIPS_FIELD, S, kLabel, "0", 49, 37, 22, 8},
    {ID_ARCS_FIELD, S, kLabel, "0", 49, 49, 22, 8},
};

// The framing order: the template's own controls in increasing number, then
// Ok, then Cancel.
constexpr int frame_rank(int id) {
  // Ok and Cancel have the ids 1 and 2, so a plain sort by number would put them first. The ranks
  // 0x10000 and 0x10001 lie above anything a 16-bit id can hold, which moves them to the end, Ok
  // before Cancel.
  return id == ID_OK ? 0x10000 : id == ID_CANCEL ? 0x10001 : id;
}

// A fixed-size list that can be built at compile time: N is the number of controls in the
// template, the most that can be framed, and only the first `count` entries of `ids` are
// meaningful.
template <std::size_t N>
struct FrameIds {
  // INT16 because FramedControls hands out a pointer straight into this array.
  INT16 ids[N];
  int count;
};

// Every control of `controls` but those named in `unframed`, in the framing
// order. Naming a control that the template lacks does not compile.
template <std::size_t N>
constexpr FrameIds<N> frames_of(const ControlTemplate (&controls)[N],
                                std::initializer_list<int> unframed) {
  // Checks the names before building anything, so a mistyped or removed control is caught even
  // though skipping it would otherwise go unnoticed.
  for (int id : unframed) {
    bool found = false;
    for (const ControlTemplate& c : controls) found = found || c.id == id;
    // A throw that is reached during constant evaluation is a compile error. This works as a
    // build-time check because the results below are constexpr variables; a call at run time would
    // really throw.
    if (!found) throw "an unframed control that the template lacks";
  }
  // The braces zero the whole struct: the count has to start at 0, and unused slots at the end
  // stay 0.
  FrameIds<N> out{};
  for (const ControlTemplate& c : controls) {
    bool framed = true;
    // With an empty `unframed` list the loop does not run and the control stays framed, which is
    // how kDrivesFrames gets all 31 controls.
    for (int id : unframed) framed = framed && c.id != id;
    if (!framed) continue;
    // Insertion sort: take the first free slot, then move larger ranks up by one until the new id
    // fits. In kBuildControls id 208 arrives when 13 ids are stored; 215, 213, 212, 211, 210 and
    // 209 move up and 208 lands at index 7, right after 207.
    int at = out.count++;
    // The test for at > 0 must come first, as it keeps ids[at - 1] inside the array when the new
    // id belongs at the front.
    while (at > 0 && frame_rank(out.ids[at - 1]) > frame_rank(c.id)) {
      out.ids[at] = out.ids[at - 1];
      --at;
    }
    out.ids[at] = c.id;
  }
  return out;
}

// Every control of the drive selection dialog is framed; in the progress
// dialog and the notices the push buttons are not.
constexpr auto kDrivesFrames = frames_of(kDrivesControls, {});
constexpr auto kNoticeFrames = frames_of(kNoticeControls, {});
// The array has two slots but the count is 1: the text is stored and the second slot stays 0.
// Readers must stop at the count, not at the array's size.
constexpr auto kNoticeOkFrames = frames_of(kNoticeOkControls, {ID_OK});
// 17 controls less the Cancel button give a count of 16. The button here is ID_BUILD_CANCEL, an id
// of its own and not ID_CANCEL, so it has to be named as such.
constexpr auto kBuildFrames = frames_of(kBuildControls, {ID_BUILD_CANCEL});

// Takes the array by reference so that N is deduced from it; a bare pointer, which has lost its
// length, does not compile. The control counts below therefore follow their tables when a row is
// added or removed.
template <std::size_t N>
constexpr int count(const ControlTemplate (&)[N]) {
  return static_cast<int>(N);
}

// Designated initialisers must keep the order in which DialogTemplate declares its members.
// Position and size are dialog units, and the position is signed: y is -6 here. `notice` is left
// out and so keeps its default, which the test expects to be false.
constexpr DialogTemplate kDrives = {.name = "DIALOGDRIVES",
                                    .style = WS_POPUP | WS_VISIBLE |
                                             WS_CAPTION | WS_MINIMIZEBOX |
                                             DS_MODALFRAME,
                                    .caption = "RiVizer for Windows",
                                    .font = "Helv",
                                    .point_size = 8,
                                    .x = 35,
                                    .y = -6,
                                    .cx = 252,
                                    .cy = 134,
                                    .controls = kDrivesControls,
                                    .control_count = count(kDrivesControls)};

// The notices have no caption and no font of their own: the system font.
constexpr DialogTemplate kNotice = {.name = "ERROR_BOX",
                                    .style = WS_POPUP | WS_BORDER,
                                    .caption = "",
                                    .font = "",
                                    .point_size = 0,
                                    .x = 64,
                                    .y = 56,
                                    .cx = 187,
                                    .cy = 32,
                                    .controls = kNoticeControls,
                                    .control_count = count(kNoticeControls),
                                    .notice = true};

// Same style and position as kNotice, but narrower and taller to make room for the button, whose
// lower edge is at 27 + 12 = 39 of 45 units. `notice` must be set here too, as the test expects it
// on both ERROR_BOX names.
constexpr DialogTemplate kNoticeOk = {.name = "ERROR_BOX_OK",
                                      .style = WS_POPUP | WS_BORDER,
                                      .caption = "",
                                      .font = "",
                                      .point_size = 0,
                                      .x = 64,
                                      .y = 56,
                                      .cx = 118,
                                      .cy = 45,
                                      .controls = kNoticeOkControls,
                                      .control_count = count(kNoticeOkControls),
                                      .notice = true};

// Placed relative to its owner's client area.
constexpr DialogTemplate kBuild = {
    .name = "NBROBUILD",
    .style = WS_POPUP | WS_VISIBLE | DS_MODALFRAME,
    .caption = "",
    .font = "Helv",
    .point_size = 8,
    .x = 63,
    .y = 1,
    .cx = 205,
    .cy = 93,
    .controls = kBuildControls,
    .control_count = count(kBuildControls)};

// Numbered as the resource name table binds them: dialogs 1 to 4.
constexpr const DialogTemplate* kDialogs[] = {&kDrives, &kNotice, &kNoticeOk,
                                              &kBuild};

constexpr const w16::IconResource* kIcons[] = {&icon2};

}  // namespace

// These exported objects are only a pointer and a count over the lists above, which are private to
// this file but exist for the whole run, so nothing has to be freed or copied.
extern const FramedControls drives_frames = {kDrivesFrames.ids,
                                             kDrivesFrames.count};
extern const FramedControls notice_frames = {kNoticeFrames.ids,
                                             kNoticeFrames.count};
extern const FramedControls notice_ok_frames = {kNoticeOkFrames.ids,
                                                kNoticeOkFrames.count};
extern const FramedControls build_frames = {kBuildFrames.ids,
                                            kBuildFrames.count};

// std::size ties both counts to their arrays, so a new dialog only needs a place in kDialogs. The
// test fixes the number at four and the order of the names, and has to change along with it.
extern const w16::ResourceDirectory module_resources = {
    kDialogs, static_cast<int>(std::size(kDialogs)), kIcons,
    static_cast<int>(std::size(kIcons))};
