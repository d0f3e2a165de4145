// run_state.cpp: the run's shared state, and the operations that open and
// close its frame.
#include "run/run_state.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "run/run_options.h"

BuildProgress build_progress;
RunPhase run_phase = RunPhase::idle;
dos::FILE* catalog_stream;
char catalog_buffer[kCatalogBufferSize];
std::uint16_t start_drive;
char start_dir[kDirPathSize];

void save_current_dir(char* path) {
  if (dos::getcwd(path, kDirPathSize) != nullptr) return;
  // Longer than the record holds: the drive's root is the one directory of
  // that drive that can always be named and returned to.
  path[0] = letter_of_drive(dos::getdisk());
  path[1] = ':';
  path[2] = '\\';
  path[3] = '\0';
}

namespace {

// `path` as the current drive and directories name it now, from its drive's
// root (on C:\START, \CAT\X becomes C:\CAT\X and CAT\X becomes
// C:\START\CAT\X), so that the walk's changes of drive and directory do
// not move it. An empty path stays empty. False when the full path does not
// fit `size` bytes or the directory of its drive cannot be had.
bool make_full_path(char* path, std::size_t size) {
  if (path[0] == '\0') return true;
  const bool has_drive =
      std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
  const char* rest = has_drive ? path + 2 : path;
  if (has_drive && rest[0] == '\\') return true;
  const int current = dos::getdisk();
  const int drive = has_drive ? drive_of_letter(path[0]) : current;
  // The directory's path, and room for the backslash that joins it.
  char base[kDosPathLimit + 1] = {letter_of_drive(drive), ':', '\0'};
  if (rest[0] != '\\') {
    dos::setdisk(drive);
    const bool have =
        dos::getdisk() == drive && dos::getcwd(base, kDosPathLimit) != nullptr;
    dos::setdisk(current);
    if (!have) return false;
    if (base[std::strlen(base) - 1] != '\\') std::strcat(base, "\\");
  }
  char full[2 * sizeof base];
  const int length = std::snprintf(full, sizeof full, "%s%s", base, rest);
  if (length < 0 || static_cast<std::size_t>(length) >= size) return false;
  std::memcpy(path, full, static_cast<std::size_t>(length) + 1);
  return true;
}

}  // namespace

bool begin_run() {
  if (run_phase != RunPhase::idle) return false;
  // Both paths are fixed before the walk changes drive and directory: the
  // catalog is installed, or the temporary one deleted, where it was opened.
  char temp_path[sizeof build_options.temp_catalog_path];
  char path[sizeof build_options.catalog_path];
  std::memcpy(temp_path, build_options.temp_catalog_path, sizeof temp_path);
  std::memcpy(path, build_options.catalog_path, sizeof path);
  if (!make_full_path(temp_path, sizeof temp_path) ||
      !make_full_path(path, sizeof path) ||
      (catalog_stream = dos::fopen(temp_path, "w")) == nullptr) {
    run_phase = RunPhase::reported;
    return false;
  }
  std::memcpy(build_options.temp_catalog_path, temp_path, sizeof temp_path);
  std::memcpy(build_options.catalog_path, path, sizeof path);
  dos::setvbuf(catalog_stream, catalog_buffer, _IOFBF, sizeof catalog_buffer);
  start_drive = static_cast<std::uint16_t>(dos::getdisk());
  save_current_dir(start_dir);
  run_phase = RunPhase::open;
  return true;
}

void start_walk(HWND progress) {
  build_progress.abort_requested = 0;
  build_progress.progress_dialog = progress;
  build_progress.files_total = 0;
  build_progress.dirs_total = 0;
  // The archive files' counts stay: they are the program's, not the run's.
  for (ArchiveProgress& a : build_progress.archives) a.members_total = 0;
  run_phase = RunPhase::walking;
}

void end_walk() { run_phase = RunPhase::pausing; }

void mark_reported() { run_phase = RunPhase::reported; }

bool request_stop() {
  if (run_phase != RunPhase::walking) return false;
  build_progress.abort_requested = 1;
  return true;
}

std::uint32_t finish_count() {
  std::uint32_t count = build_progress.files_total;
  for (const ArchiveProgress& a : build_progress.archives) {
    count += a.members_total;
  }
  return count;
}

void restore_start_dir() {
  // The path names its drive, so this sets that drive's directory; failures
  // are not reported, as there is nobody left to tell.
  dos::chdir(start_dir);
  dos::setdisk(start_drive);
}

void end_program_on_write_failure(const char* reason) {
  std::puts(reason);
  restore_start_dir();
  std::exit(1);
}
