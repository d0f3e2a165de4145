// archive_buffer.h: the one buffer that every member reader reads into.
#pragma once

#include <cstdint>

// Its size: the tail of a ZIP file that is searched for the end record.
inline constexpr std::uint32_t kArchiveBufferSize = 3072;

// Shared by the readers: the tail of a ZIP file, then the window of its
// central directory; the headers of an ARC file. Only the latest read's
// bytes are meaningful.
extern std::uint8_t archive_buffer[kArchiveBufferSize];
