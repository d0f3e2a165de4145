// stream.cpp: the text stream (fopen "w", setvbuf, fputs, fclose), its
// write-failure hook and the flush of open streams at exit.
#include "platform/dos/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dos.h"
#include "platform/dos/files.h"
#include "platform/host/held_file.h"
#include "platform/host/write_budget.h"

namespace dos {

struct FILE {
  int fd = -1;
  char* buffer = nullptr;
  std::size_t capacity = 0;  // 0: unbuffered
  std::size_t used = 0;
  bool line_buffered = false;
  bool failed = false;  // sticky: every later write and the close fail
  std::vector<char> own;
};

}  // namespace dos

namespace w16::dosfs {
namespace {

std::vector<dos::FILE*> open_streams;

// Writes the stream's buffered bytes. Returns false (and marks the stream)
// when any of them could not be written.
bool flush(dos::FILE* f) {
  std::size_t done = 0;
  while (done < f->used) {
    std::size_t allowed = w16::take_write_budget(f->used - done);
    if (allowed == 0) {
      f->failed = true;
      break;
    }
    ssize_t n = ::write(f->fd, f->buffer + done, allowed);
    if (n < 0) {
      if (errno == EINTR) continue;
      f->failed = true;
      break;
    }
    done += std::size_t(n);
  }
  f->used = 0;
  return !f->failed;
}

// Puts `n` bytes; a buffer that becomes full is written at once, so that
// the write that fills it learns whether the block reached the file.
bool put_run(dos::FILE* f, const char* bytes, std::size_t n) {
  while (n > 0) {
    const std::size_t room = std::min(n, f->capacity - f->used);
    std::memcpy(f->buffer + f->used, bytes, room);
    f->used += room;
    bytes += room;
    n -= room;
    if (f->used == f->capacity && !flush(f)) return false;
  }
  return true;
}

void close_stream(dos::FILE* f, bool* ok) {
  if (f->used > 0) flush(f);
  if (::close(f->fd) != 0) f->failed = true;
  *ok = !f->failed;
  for (auto it = open_streams.begin(); it != open_streams.end(); ++it) {
    if (*it == f) {
      open_streams.erase(it);
      break;
    }
  }
  delete f;
}

}  // namespace

}  // namespace w16::dosfs

namespace w16 {

void close_all_streams() {
  while (!dosfs::open_streams.empty()) {
    bool ok;
    dosfs::close_stream(dosfs::open_streams.back(), &ok);
  }
}

}  // namespace w16

namespace dos {

FILE* fopen(const char* path, const char* mode) {
  using namespace w16::dosfs;
  if (mode == nullptr || std::strcmp(mode, "w") != 0) return nullptr;
  w16::take_write_budget(0);  // the variable is read once, at the first stream
  Target t;
  if (!resolve_target(path, &t)) return nullptr;
  if ((t.attrib & FA_DIREC) || read_only(t)) return nullptr;
  DirFd dir = open_dir(t.dir);
  if (!dir) return nullptr;
  // The file is made new and held under its lock until it is installed or
  // deleted (host/held_file.h): whatever stood at the name (a dead run's leftover,
  // a hard link, another user's file) is never written through, and a
  // name that another live writer holds makes the open fail. A link is
  // never written through, whatever it points to.
  const std::string key = claim_key(t);
  if (w16::held_still_named(key, dir.get(), t.name)) {
    // This process's own earlier file of the name, which a stream may
    // still hold: it gives way to the new one.
    ::unlinkat(dir.get(), t.name.c_str(), 0);
  }
  w16::release_held(key);
  struct stat st;
  // Readable by its owner alone: a catalog names the files of directories
  // that others may not read (replace_file gives it the mode of a catalog
  // it replaces).
  int fd = w16::create_held(dir.get(), t.name, 0600, &st, open_at);
  forget_listing(t.dir_key);
  if (fd < 0) return nullptr;
  if (!w16::keep_held(key, fd, st)) {
    ::unlinkat(dir.get(), t.name.c_str(), 0);
    ::close(fd);
    return nullptr;
  }
  auto* f = new FILE;
  f->fd = fd;
  f->own.resize(4096);
  f->buffer = f->own.data();
  f->capacity = f->own.size();
  open_streams.push_back(f);
  return f;
}

int setvbuf(FILE* stream, char* buffer, int mode, std::size_t size) {
  if (stream == nullptr) return -1;
  if (mode != _IOFBF && mode != _IOLBF && mode != _IONBF) return -1;
  if (stream->used > 0) w16::dosfs::flush(stream);
  stream->line_buffered = mode == _IOLBF;
  if (mode == _IONBF || size == 0) {
    stream->own.assign(1, 0);
    stream->buffer = stream->own.data();
    stream->capacity = 1;  // every byte is written as it comes
    return 0;
  }
  if (buffer != nullptr) {
    stream->buffer = buffer;
    stream->own.clear();
    stream->own.shrink_to_fit();
  } else {
    stream->own.assign(size, 0);
    stream->buffer = stream->own.data();
  }
  stream->capacity = size;
  return 0;
}

int fputs(const char* text, FILE* stream) {
  using w16::dosfs::put_run;
  if (stream == nullptr || text == nullptr || stream->failed) return EOF;
  bool ok = true;
  bool newline = false;
  // Each run of bytes up to a line's end is copied whole, as much of it
  // as the buffer holds at a time; every "\n" becomes CR LF.
  for (const char* p = text; *p != 0 && ok;) {
    const std::size_t run = std::strcspn(p, "\n");
    ok = put_run(stream, p, run);
    p += run;
    if (*p == '\n' && ok) {
      newline = true;
      ok = put_run(stream, "\r\n", 2);
      ++p;
    }
  }
  if (ok && stream->line_buffered && stream->used > 0 && newline) {
    ok = w16::dosfs::flush(stream);
  }
  return ok ? 0 : EOF;
}

int fclose(FILE* stream) {
  if (stream == nullptr) return EOF;
  bool ok;
  w16::dosfs::close_stream(stream, &ok);
  return ok ? 0 : EOF;
}

}  // namespace dos
