// find.cpp: findfirst and findnext. The record's reserved bytes hold the
// search: drive (1), attribute mask (1), pattern in 11-byte form (11), slot
// number and generation (2 + 2) and the position of the next entry (4). The
// slot holds the directory's shared listing.
#include "platform/dos/find.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos/alias.h"
#include "platform/dos/drives.h"
#include "platform/dos/listing.h"

namespace w16::dosfs {
namespace {

// A search's state: live while it holds its listing.
struct Slot {
  std::uint16_t generation = 0;
  bool is_root = false;
  std::shared_ptr<const Listing> listing;
};

std::vector<Slot> slots;
std::vector<std::uint16_t> free_slots;

constexpr int kDriveAt = 0, kMaskAt = 1, kPatternAt = 2, kSlotAt = 13,
              kGenerationAt = 15, kPositionAt = 17;

template <typename T>
T get(const find_record* r, int at) {
  T v;
  std::memcpy(&v, r->reserved + at, sizeof v);
  return v;
}
template <typename T>
void put(find_record* r, int at, T v) {
  std::memcpy(r->reserved + at, &v, sizeof v);
}

void free_slot(std::uint16_t n) {
  if (slots[n].listing) --slots[n].listing->searches;
  slots[n].listing.reset();
  ++slots[n].generation;  // records that still name it find nothing
  free_slots.push_back(n);
}

// The entry's attributes against the mask: read-only and archive always
// match; hidden, system and directory entries only with their bit.
bool mask_admits(std::uint8_t attrib, std::uint8_t mask) {
  constexpr std::uint8_t kSelective =
      dos::FA_HIDDEN | dos::FA_SYSTEM | dos::FA_DIREC;
  return (attrib & kSelective & ~mask) == 0;
}

// A record's time, date and size stay 0 and its read-only bit clear: the
// listing never reads a plain file's inode for them.
void fill(find_record* r, const char* name, std::uint8_t attrib) {
  r->attrib = attrib;
  r->wr_time = 0;
  r->wr_date = 0;
  r->size = 0;
  // An alias has at most 12 characters; the rest of the field stays zero.
  std::memset(r->name, 0, sizeof r->name);
  std::memcpy(r->name, name, strnlen(name, sizeof r->name - 1));
}

// Moves the search on to its next matching entry. Returns 0 with the record
// filled, or `end_code` after freeing the slot.
int advance(find_record* r, int end_code) {
  std::uint16_t n = get<std::uint16_t>(r, kSlotAt);
  std::uint16_t generation = get<std::uint16_t>(r, kGenerationAt);
  if (n >= slots.size() || !slots[n].listing ||
      slots[n].generation != generation) {
    return dos::ENMFILE;
  }
  const Slot& slot = slots[n];
  const Listing& listing = *slot.listing;
  std::uint8_t mask = get<std::uint8_t>(r, kMaskAt);
  char pattern[11];
  std::memcpy(pattern, r->reserved + kPatternAt, 11);
  // "*.*", the walk's pattern, matches every name.
  const bool every_name = std::memcmp(pattern, "???????????", 11) == 0;
  std::uint32_t dots = slot.is_root ? 0 : 2;
  std::uint32_t total = dots + std::uint32_t(listing.entries.size());
  for (std::uint32_t pos = get<std::uint32_t>(r, kPositionAt); pos < total;
       ++pos) {
    if (pos < dots) {
      static const char kDotFields[2][12] = {".          ", "..         "};
      const char* name = pos == 0 ? "." : "..";
      const char* field = kDotFields[pos];
      if (!mask_admits(dos::FA_DIREC, mask) ||
          !field_form_matches(pattern, field)) {
        continue;
      }
      fill(r, name, dos::FA_DIREC);
    } else {
      const Entry& e = listing.entries[pos - dots];
      if (!mask_admits(e.attrib, mask) ||
          (!every_name && !field_form_matches(pattern, e.field))) {
        continue;
      }
      fill(r, "", e.attrib);
      alias_of(e, r->name);
    }
    put<std::uint32_t>(r, kPositionAt, pos + 1);
    return 0;
  }
  free_slot(n);
  put<std::uint32_t>(r, kPositionAt, total);
  return end_code;
}

}  // namespace

void forget_searches() {
  for (Slot& slot : slots) {
    if (slot.listing) --slot.listing->searches;
  }
  slots.clear();
  free_slots.clear();
}

}  // namespace w16::dosfs

namespace dos {

int findfirst(const char* pattern, find_record* record, int attrib) {
  using namespace w16::dosfs;
  if (pattern == nullptr || record == nullptr) return ENOFILE;
  std::memset(record, 0, sizeof *record);
  char field[11];
  std::shared_ptr<const Listing> listing;
  int drive;
  bool is_root;
  if (std::strpbrk(pattern, "\\/:") == nullptr) {
    // A pattern in the current directory: the walk's searches.
    if (std::strcmp(pattern, ".") == 0 || std::strcmp(pattern, "..") == 0 ||
        !to_field_form(pattern, field)) {
      return ENOFILE;
    }
    drive = dos::getdisk();
    listing = cwd_listing(drive);
    is_root = cwd_is_root(drive);
  } else {
    DirRef dir;
    std::string last;
    if (!resolve_parent(pattern, &dir, &last)) return ENOFILE;
    if (!to_field_form(last, field)) return ENOFILE;
    listing = listing_of(dir);
    drive = dir.drive;
    is_root = dir.path.empty();
  }
  if (!listing) return ENOFILE;
  std::uint16_t n;
  if (!free_slots.empty()) {
    n = free_slots.back();
    free_slots.pop_back();
  } else {
    if (slots.size() > 0xFFFF) return ENOFILE;  // every slot in use
    n = std::uint16_t(slots.size());
    slots.emplace_back();
  }
  Slot& slot = slots[n];
  slot.is_root = is_root;
  slot.listing = std::move(listing);
  ++slot.listing->searches;
  put<std::uint8_t>(record, kDriveAt, std::uint8_t(drive));
  put<std::uint8_t>(record, kMaskAt, std::uint8_t(attrib));
  std::memcpy(record->reserved + kPatternAt, field, 11);
  put<std::uint16_t>(record, kSlotAt, n);
  put<std::uint16_t>(record, kGenerationAt, slot.generation);
  put<std::uint32_t>(record, kPositionAt, 0);
  return advance(record, ENOFILE);
}

int findnext(find_record* record) {
  if (record == nullptr) return ENMFILE;
  return w16::dosfs::advance(record, ENMFILE);
}

}  // namespace dos
