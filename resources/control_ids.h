// control_ids.h: the control numbers of the four dialog templates.
#pragma once

// Throughout: 1 = Ok, 2 = Cancel.
constexpr int ID_OK = 1;
// The drives dialog and "ERROR_BOX_OK" share these two low numbers, and the framing order in
// templates.cpp treats both as special cases that sort last.
constexpr int ID_CANCEL = 2;

// "DIALOGDRIVES"
constexpr int ID_DRIVES_LABEL = 101;
// The drive boxes run without a gap, so a letter's number is 102 plus its distance from C: E gives
// 102 + 2 = 104.
constexpr int ID_DRIVE_FIRST = 102;  // C:
// The range is closed: 125 - 102 + 1 = 24 boxes, so a loop over the drives has to include this
// number.
constexpr int ID_DRIVE_LAST = 125;   // Z:
constexpr int ID_CATALOG_ZIPS = 126;
constexpr int ID_CATALOG_ARCS = 127;
constexpr int ID_SAVE_SETTINGS = 128;
constexpr int ID_RESET_DRIVES = 129;

// "NBROBUILD"
constexpr int ID_DRIVE_LABEL = 201;
// Each label in this group is followed by its field at the next number, so a sort by number puts a
// label right before its field.
constexpr int ID_DRIVE_FIELD = 202;
constexpr int ID_DIR_LABEL = 203;
constexpr int ID_DIR_FIELD = 204;
constexpr int ID_FILES_LABEL = 205;
constexpr int ID_FILES_FIELD = 206;
constexpr int ID_DIRS_LABEL = 207;
constexpr int ID_DIRS_FIELD = 208;
constexpr int ID_ZIP_LABEL = 209;
constexpr int ID_ZIP_FIELD = 210;
constexpr int ID_ARC_LABEL = 211;
constexpr int ID_ARC_FIELD = 212;
constexpr int ID_ZIPS_LABEL = 213;
constexpr int ID_ZIPS_FIELD = 214;
constexpr int ID_ARCS_LABEL = 215;
constexpr int ID_ARCS_FIELD = 216;
constexpr int ID_BUILD_CANCEL = 220;

// "ERROR_BOX" and "ERROR_BOX_OK"
constexpr int ID_NOTICE_TEXT = 302;
