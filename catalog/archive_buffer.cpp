// archive_buffer.cpp: the buffer that the member readers share.
#include "catalog/archive_buffer.h"

// Aligned so that a fuzzing build can mark its unread bytes exactly.
alignas(16) std::uint8_t archive_buffer[kArchiveBufferSize];
