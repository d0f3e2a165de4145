// buffers.cpp: the buffer and the member counts that the two readers share.
#include "catalog/archives.h"

// Aligned so that a fuzzing build can mark its unread bytes exactly.
alignas(16) std::uint8_t archive_buffer[3072];
std::uint32_t zip_member_count;
std::uint32_t arc_member_count;
