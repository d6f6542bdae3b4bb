// embedIcon: the executable's bytes are outside input (templates come from
// the service), so every offset read from them is checked, and every sum of
// an offset and a size is made in 64 bits, where it cannot wrap.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>

#include "utils/packagers/WindowsIconEmbedder.h"

namespace Zorvane3D {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Resource type numbers, matched against the entry names at the top level of the resource tree.
constexpr std::uint32_t kRtIcon = 3;
constexpr std::uint32_t kRtGroupIcon = 14;
// Flag in an entry's second word. Set, the other 31 bits lead to a subdirectory; clear, the word
// leads to a data entry. Both are counted from the start of the resource tree, not of the file.
constexpr std::uint32_t kSubdirectory = 0x80000000u;
// More entries than any real executable's icons and groups need; a tree
// past it is treated as an attack on the walk's time.
constexpr std::uint64_t kMaxResourceEntries = 65536;

// Where a section lies in memory (virtualAddress) and in the file (rawOffset). mapRva uses the
// pair to turn one kind of address into the other.
struct Section {
  std::uint32_t virtualAddress = 0;
  std::uint32_t virtualSize = 0;
  std::uint32_t rawSize = 0;
  std::uint32_t rawOffset = 0;
};

// What parsePeSections hands to the later steps. Both offsets are positions in the file, not RVAs.
struct PeLayout {
  std::vector<Section> sections;
  std::uint64_t resourceDirOffset = 0;
  // The optional header's CheckSum field.
  std::uint64_t checksumOffset = 0;
};

// One resource's data entry. dataEntryOffset is the file position of the entry itself, kept so
// that the size stored at its byte 4 can be rewritten; dataRva still needs mapRva. dataSize keeps
// the size read during the walk, even after the entry has been rewritten.
struct ResourceLeaf {
  std::uint64_t dataEntryOffset = 0;
  std::uint32_t dataRva = 0;
  std::uint32_t dataSize = 0;
  std::uint32_t id = 0;
};

// A frame's image is a range of the icon file, not a copy: entries may all
// name the same large range.
struct IcoFrame {
  // The first 12 bytes of a 16-byte icon file entry. The last four, the image's offset in that
  // file, are left out because a group resource has a 16-bit icon number in their place.
  std::array<std::uint8_t, 12> dirEntry{};
  std::uint64_t imageOffset = 0;
  std::uint32_t imageSize = 0;
};

// Joins a frame, by its index in parseIco's list, to the id of the slot that took it.
// rebuildGroupIcon needs both to write a group entry.
struct PlacedFrame {
  std::uint64_t frameIndex = 0;
  std::uint32_t iconId = 0;
};

// A byte range of the executable.
struct Span {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  // Ranges are half open, so neighbours do not overlap: 0 to 10 and 10 to 20 fail the test 10 <
  // 10. An empty range overlaps nothing.
  bool overlaps(const Span& other) const {
    return size > 0 && other.size > 0 && offset < other.offset + other.size && other.offset < offset + size;
  }
};

// Comparing with the bytes left after offset avoids a sum that could wrap. In 100 bytes, offset 96
// with size 8 fails because only 4 are left; size 0 at offset 100 passes.
bool inside(const Bytes& bytes, std::uint64_t offset, std::uint64_t size) {
  return offset <= bytes.size() && size <= bytes.size() - offset;
}

// Little-endian read without a bounds check, as are u32 and writeU32: the caller must have passed
// the range through inside() or tested the size first.
std::uint16_t u16(const Bytes& bytes, std::uint64_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::uint32_t u32(const Bytes& bytes, std::uint64_t offset) {
  return static_cast<std::uint32_t>(u16(bytes, offset)) | (static_cast<std::uint32_t>(u16(bytes, offset + 2)) << 16);
}

void writeU32(Bytes& bytes, std::uint64_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// An empty file counts as read; the minimum sizes in parsePeSections and parseIco then refuse it.
bool readFile(const std::string& path, Bytes& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The file offset of an RVA: the first section that covers it.
std::optional<std::uint64_t> mapRva(const std::vector<Section>& sections, std::uint32_t rva) {
  for (const Section& section : sections) {
    // The larger of the two sizes is used, so an RVA in either the memory or the file extent of
    // the section is covered.
    const std::uint64_t end =
        static_cast<std::uint64_t>(section.virtualAddress) + std::max(section.virtualSize, section.rawSize);
    if (section.virtualAddress <= rva && rva < end) {
      // With virtualAddress 0x3000 and rawOffset 0x1800, RVA 0x3010 becomes 0x1810. The result may
      // lie past the end of the file, so callers must still check it with inside().
      return static_cast<std::uint64_t>(rva) - section.virtualAddress + section.rawOffset;
    }
  }
  return std::nullopt;
}

// Follows the headers in the order they lead to each other: the MZ header to the PE header, that
// to the data directories and the section table. The resource RVA can only be mapped once the
// sections are loaded.
bool parsePeSections(const Bytes& bytes, PeLayout& layout, std::string& error) {
  if (bytes.size() < 64) {
    error = "exe too small";
    return false;
  }
  if (bytes[0] != 'M' || bytes[1] != 'Z') {
    error = "not an MZ executable";
    return false;
  }
  const std::uint64_t e = u32(bytes, 60);
  if (!inside(bytes, e, 24)) {
    error = "bad e_lfanew";
    return false;
  }
  if (bytes[e] != 'P' || bytes[e + 1] != 'E' || bytes[e + 2] != 0 || bytes[e + 3] != 0) {
    error = "missing PE signature";
    return false;
  }
  // The 24 bytes checked above cover the signature and the file header; two more are needed for
  // the magic.
  if (!inside(bytes, e, 26)) {
    error = "truncated optional header";
    return false;
  }
  const std::uint16_t magic = u16(bytes, e + 24);
  if (magic != 0x10B && magic != 0x20B) {
    error = "unknown optional header magic";
    return false;
  }
  // The data directories start 96 bytes into a PE32 optional header and 112 into a PE32+ one;
  // adding the 24 bytes before it gives 120 and 136. The resource entry is the third of 8 bytes
  // each, hence the + 16 below.
  const std::uint64_t dataDirectories = e + (magic == 0x10B ? 120 : 136);
  if (!inside(bytes, dataDirectories, 20)) {
    error = "truncated data directory";
    return false;
  }
  const std::uint32_t resourceRva = u32(bytes, dataDirectories + 16);
  if (resourceRva == 0) {
    error = "PE has no resource directory";
    return false;
  }
  // The optional header's length is read from the file, because the section table begins right
  // after it and its length varies.
  const std::uint64_t sectionTable = e + 24 + u16(bytes, e + 20);
  const std::uint16_t sectionCount = u16(bytes, e + 6);
  for (std::uint16_t i = 0; i < sectionCount; ++i) {
    const std::uint64_t header = sectionTable + 40ULL * i;
    if (!inside(bytes, header, 40)) {
      error = "truncated section table";
      return false;
    }
    // The values follow the field order of Section, which differs from the header's own order:
    // there the virtual size comes before the address.
    layout.sections.push_back(
        {u32(bytes, header + 12), u32(bytes, header + 8), u32(bytes, header + 16), u32(bytes, header + 20)});
  }
  const std::optional<std::uint64_t> resources = mapRva(layout.sections, resourceRva);
  if (!resources) {
    error = "resource RVA not in any section";
    return false;
  }
  layout.resourceDirOffset = *resources;
  // Inside the optional header, which reaches past the data directories.
  layout.checksumOffset = e + 88;
  return true;
}

// The image checksum Windows and the signing tools check: the file's 16-bit
// words summed with their carries folded back in, the field itself counting
// as zero, plus the file's length.
void writePeChecksum(Bytes& bytes, std::uint64_t checksumOffset) {
  // The field must be cleared first, or the old checksum would be counted into the new one.
  writeU32(bytes, checksumOffset, 0);
  std::uint64_t sum = 0;
  for (std::uint64_t i = 0; i + 1 < bytes.size(); i += 2) {
    sum += u16(bytes, i);
    // Folding after each word keeps the sum within 16 bits: 0xFFFF + 0x0003 = 0x10002, which
    // becomes 0x0002 + 1 = 0x0003.
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  // The last byte of an odd-length file counts as a word whose high byte is zero.
  if (bytes.size() % 2 != 0) {
    sum += bytes.back();
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  writeU32(bytes, checksumOffset, static_cast<std::uint32_t>(sum + bytes.size()));
}

// The walk of the resource tree: types, names, languages. Each directory is
// read once (a tree never shares one; a cycle or a shared directory would
// make the walk's cost grow without bound) and the entries read are
// counted against a cap.
struct ResourceWalk {
  // Holds the bytes by reference, so they must outlive the walk. ok turns false at the first
  // malformed entry and stops the recursion at all levels; the leaves gathered by then must not be
  // used.
  ResourceWalk(const Bytes& bytes, std::uint64_t base) : bytes(bytes), base(base) {}
  const Bytes& bytes;
  std::uint64_t base;
  std::vector<ResourceLeaf> iconLeaves;
  std::vector<ResourceLeaf> groupLeaves;
  std::set<std::uint64_t> visited;
  std::uint64_t entriesRead = 0;
  bool ok = true;
};

// Depth 0 lists types, depth 1 ids, depth 2 languages. The type and id found on the way down are
// passed along, because a leaf does not carry them itself. Offsets in the tree are relative to
// walk.base.
void collectIconLeaves(ResourceWalk& walk, std::uint64_t dirOffset, int depth, std::uint32_t type, std::uint32_t id) {
  if (depth > 3 || !walk.ok) return;
  const Bytes& bytes = walk.bytes;
  const std::uint64_t at = walk.base + dirOffset;
  if (!inside(bytes, at, 16) || !walk.visited.insert(at).second) {
    walk.ok = false;
    return;
  }
  // Named and numbered entries follow each other in one array: 1 named and 2 numbered give 3
  // entries, 24 bytes from at + 16. The sum is made in 64 bits, so two large counts cannot wrap.
  const std::uint64_t count = static_cast<std::uint64_t>(u16(bytes, at + 12)) + u16(bytes, at + 14);
  walk.entriesRead += count;
  if (!inside(bytes, at + 16, 8 * count) || walk.entriesRead > kMaxResourceEntries) {
    walk.ok = false;
    return;
  }
  for (std::uint64_t i = 0; i < count && walk.ok; ++i) {
    const std::uint64_t entry = at + 16 + 8 * i;
    const std::uint32_t name = u32(bytes, entry);
    const std::uint32_t target = u32(bytes, entry + 4);
    std::uint32_t entryType = type;
    std::uint32_t entryId = id;
    if (depth == 0) {
      // Other types are not followed, so damage inside their subtrees does not fail the walk.
      if (name != kRtIcon && name != kRtGroupIcon) continue;
      entryType = name;
    } else if (depth == 1) {
      // An entry named by a string has its high bit set, so its id exceeds 0xFFFF and embedIcon
      // later passes over it as a slot.
      entryId = name;
    }
    if (target & kSubdirectory) {
      collectIconLeaves(walk, target & ~kSubdirectory, depth + 1, entryType, entryId);
      continue;
    }
    const std::uint64_t dataEntry = walk.base + target;
    if (!inside(bytes, dataEntry, 16)) {
      walk.ok = false;
      return;
    }
    // A leaf directly under the root has no id, so it is not collected, though its bounds were
    // checked.
    if (depth == 0) continue;
    const ResourceLeaf leaf{dataEntry, u32(bytes, dataEntry), u32(bytes, dataEntry + 4), entryId};
    (entryType == kRtIcon ? walk.iconLeaves : walk.groupLeaves).push_back(leaf);
  }
}

// Reads the 6-byte header and the 16-byte entries, and checks each image range against the file,
// so that the later copy needs no check of its own. An icon file without entries is refused.
bool parseIco(const Bytes& ico, std::vector<IcoFrame>& frames, std::string& error) {
  if (ico.size() < 6) {
    error = "ico file too short";
    return false;
  }
  const std::uint16_t count = u16(ico, 4);
  if (u16(ico, 0) != 0 || u16(ico, 2) != 1 || count == 0) {
    error = "not a valid .ico file";
    return false;
  }
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint64_t entry = 6 + 16ULL * i;
    if (!inside(ico, entry, 16)) {
      error = "truncated icon directory";
      return false;
    }
    const std::uint32_t size = u32(ico, entry + 8);
    const std::uint32_t offset = u32(ico, entry + 12);
    if (!inside(ico, offset, size)) {
      error = "icon image out of bounds";
      return false;
    }
    IcoFrame frame;
    std::copy_n(ico.begin() + static_cast<std::ptrdiff_t>(entry), 12, frame.dirEntry.begin());
    frame.imageOffset = offset;
    frame.imageSize = size;
    frames.push_back(frame);
  }
  return true;
}

// Largest slot with largest frame, pair by pair; a frame that does not fit
// its slot is dropped.
bool placeFramesIntoSlots(Bytes& bytes, const std::vector<ResourceLeaf>& slots,
                          const std::vector<std::uint64_t>& slotOffsets, const Bytes& ico,
                          const std::vector<IcoFrame>& frames, std::vector<PlacedFrame>& placed, std::string& error) {
  // Indexes are sorted instead of the lists, so slotOffsets and the frame numbers in placed stay
  // valid. The stable sort keeps equal sizes in their original order.
  std::vector<std::size_t> slotOrder(slots.size());
  std::vector<std::size_t> frameOrder(frames.size());
  for (std::size_t i = 0; i < slotOrder.size(); ++i) slotOrder[i] = i;
  for (std::size_t i = 0; i < frameOrder.size(); ++i) frameOrder[i] = i;
  std::stable_sort(slotOrder.begin(), slotOrder.end(),
                   [&](std::size_t a, std::size_t b) { return slots[a].dataSize > slots[b].dataSize; });
  std::stable_sort(frameOrder.begin(), frameOrder.end(),
                   [&](std::size_t a, std::size_t b) { return frames[a].imageSize > frames[b].imageSize; });
  for (std::size_t k = 0; k < std::min(slotOrder.size(), frameOrder.size()); ++k) {
    const ResourceLeaf& slot = slots[slotOrder[k]];
    const IcoFrame& frame = frames[frameOrder[k]];
    // Neither is tried again with another partner. With slots of 900, 400 and 300 bytes and frames
    // of 800, 500 and 200, 800 goes into 900, 500 misses 400, and 200 goes into 300.
    if (slot.dataSize < frame.imageSize) continue;
    const std::uint64_t offset = slotOffsets[slotOrder[k]];
    const auto image = ico.begin() + static_cast<std::ptrdiff_t>(frame.imageOffset);
    std::copy(image, image + frame.imageSize, bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    // Clears what is left of the old image: a frame of 800 bytes in a slot of 900 leaves 100 zero
    // bytes.
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(offset + frame.imageSize),
              bytes.begin() + static_cast<std::ptrdiff_t>(offset + slot.dataSize), 0);
    // The data entry must give the new length, or readers would take the zero padding as part of
    // the image. Its RVA stays, as the data has not moved.
    writeU32(bytes, slot.dataEntryOffset + 4, frame.imageSize);
    placed.push_back({frameOrder[k], slot.id});
  }
  // Also reached when no slot was usable, since the loop then never runs.
  if (placed.empty()) {
    error = "no frames fit";
    return false;
  }
  return true;
}

// Writes a new group over the old one, listing only the frames that found a slot. placed comes by
// value, so sorting it here does not disturb the caller.
bool rebuildGroupIcon(Bytes& bytes, const PeLayout& layout, const ResourceLeaf& group,
                      const std::vector<IcoFrame>& frames, std::vector<PlacedFrame> placed, std::string& error) {
  // Placement went by byte size; this restores the icon file's order.
  std::sort(placed.begin(), placed.end(),
            [](const PlacedFrame& a, const PlacedFrame& b) { return a.frameIndex < b.frameIndex; });
  // The group header has the same six bytes as an icon file: zero, type 1, count. Each entry after
  // it takes 14 bytes, the 12 kept by parseIco and the slot's id.
  Bytes data = {
      0, 0, 1, 0, static_cast<std::uint8_t>(placed.size() & 0xFF), static_cast<std::uint8_t>(placed.size() >> 8)};
  for (const PlacedFrame& frame : placed) {
    const auto& entry = frames[frame.frameIndex].dirEntry;
    data.insert(data.end(), entry.begin(), entry.end());
    data.push_back(static_cast<std::uint8_t>(frame.iconId & 0xFF));
    data.push_back(static_cast<std::uint8_t>((frame.iconId >> 8) & 0xFF));
  }
  const std::optional<std::uint64_t> offset = mapRva(layout.sections, group.dataRva);
  if (!offset) {
    error = "group icon RVA not in any section";
    return false;
  }
  if (!inside(bytes, *offset, group.dataSize)) {
    error = "group icon data out of bounds";
    return false;
  }
  // The group cannot grow, because other data may follow it. A group of four icons has 6 + 4 * 14
  // = 62 bytes, so five placed frames, needing 76, are refused.
  if (data.size() > group.dataSize) {
    error = "rebuilt group_icon larger than slot";
    return false;
  }
  std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(*offset));
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(*offset + data.size()),
            bytes.begin() + static_cast<std::ptrdiff_t>(*offset + group.dataSize), 0);
  writeU32(bytes, group.dataEntryOffset + 4, static_cast<std::uint32_t>(data.size()));
  return true;
}

// Writes the edited image beside the executable and renames it over it,
// with the executable's mode.
bool replaceFile(const std::string& exePath, const Bytes& bytes, std::string& error) {
  struct stat original {};
  // Taken before anything is written, since the mode has to be copied from the old file.
  if (stat(exePath.c_str(), &original) != 0) {
    error = "cannot read exe";
    return false;
  }
  const std::string tmpPath = exePath + ".tmp";
  // O_TRUNC reuses a leftover temporary file, and O_NOFOLLOW makes open fail if the name is a
  // symbolic link. A newly created file is open to its owner alone until fchmod sets the final
  // mode.
  const int fd = open(tmpPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot open tmp for writing";
    return false;
  }
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    // A write interrupted by a signal is repeated; one that takes fewer bytes than offered
    // continues from where it stopped.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  // fsync comes before the rename, so the new name does not point at data that never reached the
  // disk. The mask 07777 keeps the permission bits and drops the file type.
  const bool whole = written == bytes.size() && fchmod(fd, original.st_mode & 07777) == 0 && fsync(fd) == 0;
  // close stands first so that it runs even after a failed write; its own failure counts too.
  if (close(fd) != 0 || !whole) {
    unlink(tmpPath.c_str());
    error = "failed writing tmp";
    return false;
  }
  if (rename(tmpPath.c_str(), exePath.c_str()) != 0) {
    // Saved at once, because unlink may change errno.
    const int renameError = errno;
    unlink(tmpPath.c_str());
    error = std::string("failed to rename tmp over exe: ") + std::strerror(renameError);
    return false;
  }
  return true;
}

}  // namespace

// All edits are made to a copy in memory, and replaceFile is the only step that touches the
// executable on disk. So a failure in parsing, placing or rebuilding leaves it as it was, even
// when the copy is already half edited. On success error is not cleared.
bool WindowsIconEmbedder::embedIcon(const std::string& exePath, const std::string& icoPath, std::string& error) {
  Bytes exe;
  if (!readFile(exePath, exe)) {
    error = "cannot read exe";
    return false;
  }
  PeLayout layout;
  if (!parsePeSections(exe, layout, error)) return false;
  ResourceWalk walk(exe, layout.resourceDirOffset);
  collectIconLeaves(walk, 0, 0, 0, 0);
  if (!walk.ok) {
    error = "malformed resource directory";
    return false;
  }
  if (walk.iconLeaves.empty() || walk.groupLeaves.empty()) {
    error = "PE has no icon resources";
    return false;
  }
  Bytes ico;
  if (!readFile(icoPath, ico)) {
    error = "cannot read ico";
    return false;
  }
  std::vector<IcoFrame> frames;
  if (!parseIco(ico, frames, error)) return false;

  std::vector<Span> spans;
  // Each icon is checked, even one that will not be used as a slot; a single bad range fails the
  // whole call. spans keeps the order of iconLeaves, so one index serves both.
  for (const ResourceLeaf& leaf : walk.iconLeaves) {
    const std::optional<std::uint64_t> offset = mapRva(layout.sections, leaf.dataRva);
    if (!offset) {
      error = "icon data RVA not in any section";
      return false;
    }
    if (!inside(exe, *offset, leaf.dataSize)) {
      error = "icon data out of bounds";
      return false;
    }
    spans.push_back({*offset, leaf.dataSize});
  }
  // A slot is left alone when writing it could change bytes that something
  // else is read from: another slot, the group, or a resource data entry.
  const ResourceLeaf& group = walk.groupLeaves.front();
  std::vector<Span> reserved;
  // A group that cannot be mapped is passed over here, because rebuildGroupIcon refuses it later.
  if (const std::optional<std::uint64_t> groupOffset = mapRva(layout.sections, group.dataRva)) {
    reserved.push_back({*groupOffset, group.dataSize});
  }
  // Includes each slot's own data entry: image bytes written over it would destroy the RVA and
  // size that lead to the image.
  for (const auto* leaves : {&walk.iconLeaves, &walk.groupLeaves}) {
    for (const ResourceLeaf& leaf : *leaves) reserved.push_back({leaf.dataEntryOffset, 16});
  }
  std::vector<ResourceLeaf> slots;
  std::vector<std::uint64_t> slotOffsets;
  for (std::size_t i = 0; i < walk.iconLeaves.size(); ++i) {
    // A group names its icons by a 16-bit number, so only such slots can be listed.
    bool usable = walk.iconLeaves[i].id <= 0xFFFF;
    // Overlap counts both ways, so both partners are dropped: a slot at 1000 with 500 bytes and
    // one at 1400 with 200 share 1400 to 1500, and neither is written.
    for (std::size_t j = 0; j < spans.size() && usable; ++j) usable = j == i || !spans[i].overlaps(spans[j]);
    for (const Span& span : reserved) usable = usable && !spans[i].overlaps(span);
    if (usable) {
      slots.push_back(walk.iconLeaves[i]);
      slotOffsets.push_back(spans[i].offset);
    }
  }
  std::vector<PlacedFrame> placed;
  if (!placeFramesIntoSlots(exe, slots, slotOffsets, ico, frames, placed, error)) return false;
  // Needs placed, so it has to follow the placement: the group may list only ids whose slots now
  // hold a new frame.
  if (!rebuildGroupIcon(exe, layout, group, frames, placed, error)) return false;
  // Must be the last edit, since any byte changed afterwards would make the checksum wrong.
  writePeChecksum(exe, layout.checksumOffset);
  return replaceFile(exePath, exe, error);
}

}  // namespace Zorvane3D
