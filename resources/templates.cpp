// The four dialog templates, as a resource compiler would leave them.
#include <iterator>

#include "platform/resource.h"
#include "resources/dialogs.h"
#include "resources/resources.h"

namespace {

using w16::ControlClass;
using w16::ControlTemplate;
using w16::DialogTemplate;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kDriveBox = kChild | WS_TABSTOP | BS_3STATE;
constexpr DWORD kAutoBox = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kLabel = kChild | WS_GROUP | SS_LEFT;
constexpr ControlClass S = ControlClass::Static;
constexpr ControlClass B = ControlClass::Button;

// The drive boxes stand in four columns; the first column's rows differ
// from the others' by one unit.
constexpr ControlTemplate kDrivesControls[] = {
    {101, S, kChild | WS_GROUP | SS_CENTER, "Drives", 13, 12, 145, 8},
    {102, B, kDriveBox, "C", 15, 30, 20, 10},
    {103, B, kDriveBox, "D", 15, 46, 20, 10},
    {104, B, kDriveBox, "E", 15, 61, 20, 10},
    {105, B, kDriveBox, "F", 15, 76, 20, 10},
    {106, B, kDriveBox, "G", 15, 91, 20, 10},
    {107, B, kDriveBox, "H", 15, 106, 20, 10},
    {108, B, kDriveBox, "I", 56, 30, 20, 10},
    {109, B, kDriveBox, "J", 56, 45, 20, 10},
    {110, B, kDriveBox, "K", 56, 60, 20, 10},
    {111, B, kDriveBox, "L", 56, 75, 20, 10},
    {112, B, kDriveBox, "M", 56, 90, 20, 10},
    {113, B, kDriveBox, "N", 56, 105, 20, 10},
    {114, B, kDriveBox, "O", 99, 30, 20, 10},
    {115, B, kDriveBox, "P", 99, 45, 20, 10},
    {116, B, kDriveBox, "Q", 99, 60, 20, 10},
    {117, B, kDriveBox, "R", 99, 75, 20, 10},
    {118, B, kDriveBox, "S", 99, 90, 20, 10},
    {119, B, kDriveBox, "T", 99, 105, 20, 10},
    {120, B, kDriveBox, "U", 139, 30, 20, 10},
    {121, B, kDriveBox, "V", 138, 45, 20, 10},
    {122, B, kDriveBox, "W", 138, 60, 20, 10},
    {123, B, kDriveBox, "X", 138, 75, 20, 10},
    {124, B, kDriveBox, "Y", 138, 90, 20, 10},
    {125, B, kDriveBox, "Z", 138, 105, 20, 10},
    {126, B, kAutoBox, "Catalog Zip Files", 174, 23, 66, 10},
    {127, B, kAutoBox, "Catalog Arc Files", 174, 36, 66, 10},
    {1, B, kButton, "Ok", 189, 66, 52, 14},
    {2, B, kButton, "Cancel", 189, 86, 52, 14},
    {129, B, kButton, "Reset Drives", 189, 107, 52, 14},
    {128, B, kAutoBox, "Save Settings", 174, 9, 66, 10},
};

constexpr ControlTemplate kNoticeControls[] = {
    {302, S, kChild | SS_CENTER, "", 7, 11, 175, 10},
};

constexpr ControlTemplate kNoticeOkControls[] = {
    {302, S, kChild | SS_CENTER, "", 7, 11, 104, 10},
    {1, B, kButton, "Ok", 45, 27, 32, 12},
};

constexpr ControlTemplate kBuildControls[] = {
    {201, S, kLabel, "Drive     -->", 74, 12, 39, 8},
    {202, S, kLabel, "C", 116, 12, 79, 8},
    {203, S, kLabel, "Directory ->", 74, 24, 39, 8},
    {204, S, kLabel, "\\", 116, 24, 79, 8},
    {205, S, kLabel, "Total Files", 10, 12, 36, 8},
    {206, S, kLabel, "0", 49, 12, 22, 8},
    {207, S, kLabel, "Total Dirs.", 10, 24, 36, 8},
    {209, S, kLabel, "Zip File  -->", 74, 37, 39, 8},
    {210, S, kLabel, "_", 116, 37, 79, 8},
    {211, S, kLabel, "Arc File  -->", 74, 49, 39, 8},
    {212, S, kLabel, "_", 116, 49, 79, 8},
    {213, S, kLabel, "Total Zips", 10, 37, 36, 8},
    {215, S, kLabel, "Total Arcs", 10, 49, 36, 8},
    {220, B, kButton, "Cancel", 85, 74, 40, 14},
    {208, S, kLabel, "0", 49, 24, 22, 8},
    {214, S, kLabel, "0", 49, 37, 22, 8},
    {216, S, kLabel, "0", 49, 49, 22, 8},
};

template <std::size_t N>
constexpr int count(const ControlTemplate (&)[N]) {
  return static_cast<int>(N);
}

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
                                    .control_count = count(kNoticeControls)};

constexpr DialogTemplate kNoticeOk = {
    .name = "ERROR_BOX_OK",
    .style = WS_POPUP | WS_BORDER,
    .caption = "",
    .font = "",
    .point_size = 0,
    .x = 64,
    .y = 56,
    .cx = 118,
    .cy = 45,
    .controls = kNoticeOkControls,
    .control_count = count(kNoticeOkControls)};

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

}  // namespace

extern const w16::IconResource icon2;

namespace {
constexpr const w16::IconResource* kIcons[] = {&icon2};
}  // namespace

extern const w16::ResourceDirectory module_resources = {
    kDialogs, static_cast<int>(std::size(kDialogs)), kIcons,
    static_cast<int>(std::size(kIcons))};
