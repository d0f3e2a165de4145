// run_state.cpp: the run's shared state, and the operations that open and
// close its frame.
#include "build/run_state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "settings/settings.h"

BuildProgress build_progress;
RunPhase run_phase = RunPhase::idle;
dos::FILE* catalog_stream;
char catalog_buffer[4096];
std::uint16_t start_drive;
char start_dir[80];

void save_current_dir(char* path) {
  if (dos::getcwd(path, 80) != nullptr) return;
  // Longer than the 79 bytes that the record holds: the drive's root is the
  // one directory of that drive that can always be named and returned to.
  path[0] = static_cast<char>('A' + dos::getdisk() - 1);
  path[1] = ':';
  path[2] = '\\';
  path[3] = '\0';
}

bool begin_run() {
  catalog_stream = dos::fopen(build_options.temp_catalog_path, "w");
  if (catalog_stream == nullptr) return false;
  dos::setvbuf(catalog_stream, catalog_buffer, _IOFBF, sizeof catalog_buffer);
  start_drive = static_cast<std::uint16_t>(dos::getdisk());
  save_current_dir(start_dir);
  return true;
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
