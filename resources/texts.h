// texts.h: the program's own texts, each in one place: its notices, its
// message box, the lines it writes on standard output. The tests compare
// with these. A format's %s or %u is filled by the one who shows it.
#pragma once

// The message box of a second copy of the program, and its caption.
inline constexpr char ALREADY_RUNNING_TEXT[] = "RI Vizer already running";
inline constexpr char ALREADY_RUNNING_CAPTION[] = "VORirevOri";

// "ERROR_BOX_OK" when Ok finds that the temporary catalog cannot be made.
inline constexpr char CANNOT_OPEN_TEMP_TEXT[] =
    "Cannot open temporary data file!";

// "ERROR_BOX" at the end of a run: completed (%u: the files processed), or
// cancelled.
inline constexpr char FINISHED_FORMAT[] =
    "RiVizer finished - %u files processed";
inline constexpr char ABORTED_TEXT[] =
    "User Aborted - Previous NEBRO.DAT retained";

// "ERROR_BOX" for an archive file that its reader rejects (%s: its name).
inline constexpr char ZIP_BYPASS_FORMAT[] = "%s has invalid format - Bypassing";
inline constexpr char ARC_BYPASS_FORMAT[] =
    "%s has invalid archive format - Bypassing\n";

// "ERROR_BOX" when a directory line of the catalog cannot be written.
inline constexpr char DIR_LINE_FAILED_TEXT[] = "Error writing output file";

// Standard output, as the program ends with status 1: the catalog could not
// be written, or not be installed. Written as a line: puts adds a line end.
inline constexpr char WRITE_FAILURE_TEXT[] =
    "Error writing output file - Aborting program\n";
inline constexpr char INSTALL_FAILURE_TEXT[] =
    "Error installing the catalog file - Aborting program";
