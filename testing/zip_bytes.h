// zip_bytes.h: builds small, sound ZIP archives (stored members) in memory for
// fixtures, so that tests need no archiver.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace whole_program {

struct ZipMember {
  std::string name;  // as stored, '/' between folders
  std::string data;
};

// Local headers, data, central directory and end record; `comment` goes
// after the end record.
std::string make_zip(const std::vector<ZipMember>& members,
                     const std::string& comment = "");

}  // namespace whole_program
