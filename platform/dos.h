// dos.h: the program's view of the DOS file services and of the catalog's
// text stream, under the classic runtime names, in namespace dos.
//
// Drive numbers count from 1 = A: in every call. Paths take an optional
// drive prefix, '\' or '/' separators, "." and ".."; names match the 8.3
// aliases without regard to case. No call blocks on a device or a FIFO.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#pragma pack(push, 1)
// One directory entry as find first / find next report it. The 21 reserved
// bytes hold the whole state of the search, so a search needs no close and
// survives any number of nested searches.
struct find_record {
  char reserved[21];
  std::uint8_t attrib;  // FA_* bits
  // Time, date and size are always 0 and FA_RDONLY is never set: the
  // search does not read a file's inode (open the file for its size).
  std::uint16_t wr_time;
  std::uint16_t wr_date;
  std::uint32_t size;
  char name[13];  // 8.3 alias, upper case, zero-terminated
};
#pragma pack(pop)
static_assert(sizeof(find_record) == 43,
              "find_record is the 43-byte DOS record");

namespace dos {

constexpr std::uint8_t FA_RDONLY = 0x01;
constexpr std::uint8_t FA_HIDDEN = 0x02;
constexpr std::uint8_t FA_SYSTEM = 0x04;
constexpr std::uint8_t FA_LABEL = 0x08;
constexpr std::uint8_t FA_DIREC = 0x10;
constexpr std::uint8_t FA_ARCH = 0x20;

// Error codes of find first / find next.
constexpr int ENOFILE = 2;   // nothing matches
constexpr int ENMFILE = 18;  // no more entries

// Starts a search of the directory that `pattern` names (relative to the
// current directory; "*.*" = every entry). Entries with FA_RDONLY/FA_ARCH or
// none always match; hidden and system entries only with their bit in
// `attrib`; directories only with FA_DIREC; the volume label never exists.
// Returns 0 and fills `record`, or a nonzero error code.
int findfirst(const char* pattern, find_record* record, int attrib);
// Continues the search held in `record`. Returns 0 with the next entry, or a
// nonzero error code at the end (the search's slot is then freed). A record
// whose search is not live finds nothing more.
int findnext(find_record* record);

// The current drive's number (3 = C:).
int getdisk();
// Makes `drive` current when it is mapped; changes nothing otherwise. Returns
// the number of logical drives (the number of the highest mapped drive).
int setdisk(int drive);
// The full path of the current directory of the current drive: "C:\" for a
// root, else "C:\DIR\SUB", upper case. Returns `buffer`, or nullptr when the
// path and its terminator do not fit `length` bytes.
char* getcwd(char* buffer, int length);
// Changes a directory: with a drive prefix that drive's current directory
// (the current drive stays). Returns 0, or -1 on failure.
int chdir(const char* path);

// ---- Binary files ------------------------------------------------------------------
// Open modes. There is no text translation on binary files. (The names differ
// from the POSIX macros so that this header and <fcntl.h> can meet.)
constexpr int OPEN_READ = 0x0000;
constexpr int OPEN_WRITE = 0x0001;
constexpr int OPEN_READ_WRITE = 0x0002;
// lseek's `whence` takes <cstdio>'s SEEK_SET, SEEK_CUR and SEEK_END.

// Opens a regular file (anything else is refused). A read-only file (FA_RDONLY)
// cannot be opened for writing. Returns a handle >= 0, or -1.
int open(const char* path, int mode);
// Returns the new position, or -1.
std::int64_t lseek(int handle, std::int64_t offset, int whence);
// Returns the number of bytes read (0 at the end), or -1.
int read(int handle, void* buffer, unsigned count);
int close(int handle);
// Returns 0, or -1.
int unlink(const char* path);
// Fails (-1) when `to` exists, as in DOS.
int rename(const char* from, const char* to);
// Our extension: flushes `from` to the disk, renames it over `to` in one
// step and flushes the directory, so `to` is always either the old file or
// the new complete one. A file written with fopen is installed only while
// `from` still names it. Returns 0, or -1 (then `to` is unchanged).
int replace_file(const char* from, const char* to);

// ---- The text stream ------------------------------------------------------------------
// The stream's failure value is <cstdio>'s EOF; its buffering modes are
// <cstdio>'s _IOFBF, _IOLBF and _IONBF.
struct FILE;

// Mode "w" only: write, text mode ("\n" is written as CR LF). The file is
// always made new (what stood at the name gives way and is never written
// through) and stays this process's, under an exclusive lock, until
// replace_file installs it, unlink deletes it or the program ends. Returns
// nullptr on failure: also for a read-only file of the name, and when a
// live writer of another process holds the name.
FILE* fopen(const char* path, const char* mode);
// Gives the stream the caller's buffer; with _IOFBF nothing reaches the file
// until the buffer is full or the stream is closed. Returns 0.
int setvbuf(FILE* stream, char* buffer, int mode, std::size_t size);
// Writes a zero-terminated text. Returns a value >= 0 when the whole text was
// accepted (including any flush that it caused), EOF otherwise. Errors are
// sticky: after one failure every later write fails too.
int fputs(const char* text, FILE* stream);
// Flushes and closes. Returns 0, or EOF when the final flush failed or an
// earlier write had failed.
int fclose(FILE* stream);

}  // namespace dos
