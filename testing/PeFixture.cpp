#include "testing/PeFixture.h"

#include <algorithm>
#include <string>

namespace Zorvane3D::Testing {

namespace {

constexpr std::uint32_t kSubdirectory = 0x80000000u;
constexpr std::size_t kPeOffset = 0x40;
constexpr std::size_t kFileAlignment = 0x200;
constexpr std::uint16_t kRtIcon = 3;
constexpr std::uint16_t kRtGroupIcon = 14;
constexpr std::uint16_t kRtVersion = 16;

std::size_t alignUp(std::size_t value, std::size_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

// A resource tree before it is laid out: directories by index (0 is the
// root), each entry leading to a directory or to a leaf of data.
struct Tree {
  struct Entry {
    std::u16string name;  // used when not empty, else id
    std::uint32_t id = 0;
    int directory = -1;
    int leaf = -1;
  };
  std::vector<std::vector<Entry>> directories{1};
  std::vector<std::vector<std::uint8_t>> leaves;

  int addDirectory() {
    directories.emplace_back();
    return static_cast<int>(directories.size()) - 1;
  }
  int addDirectoryEntry(int parent, std::uint32_t id, std::u16string name = {}) {
    const int child = addDirectory();
    directories[parent].push_back({std::move(name), id, child, -1});
    return child;
  }
  int addLeaf(int parent, std::uint32_t id, std::vector<std::uint8_t> data) {
    leaves.push_back(std::move(data));
    const int leaf = static_cast<int>(leaves.size()) - 1;
    directories[parent].push_back({{}, id, -1, leaf});
    return leaf;
  }
};

struct LaidOut {
  std::vector<std::uint8_t> bytes;
  std::vector<std::size_t> leafData, leafEntries;  // offsets within the section
};

LaidOut layOut(const Tree& tree) {
  LaidOut out;
  std::vector<std::size_t> directoryOffsets;
  std::size_t offset = 0;
  for (const auto& entries : tree.directories) {
    directoryOffsets.push_back(offset);
    offset += 16 + 8 * entries.size();
  }
  std::vector<std::vector<std::size_t>> nameOffsets;
  for (const auto& entries : tree.directories) {
    nameOffsets.emplace_back();
    for (const auto& entry : entries) {
      nameOffsets.back().push_back(offset);
      if (!entry.name.empty()) offset += 2 + 2 * entry.name.size();
    }
  }
  offset = alignUp(offset, 4);
  for (std::size_t i = 0; i < tree.leaves.size(); ++i) {
    out.leafEntries.push_back(offset);
    offset += 16;
  }
  for (const auto& leaf : tree.leaves) {
    offset = alignUp(offset, 8);
    out.leafData.push_back(offset);
    offset += leaf.size();
  }
  out.bytes.assign(alignUp(offset, kFileAlignment), 0);
  for (std::size_t d = 0; d < tree.directories.size(); ++d) {
    const auto& entries = tree.directories[d];
    const std::size_t at = directoryOffsets[d];
    // Entries named by strings come first, as the format orders them.
    std::vector<std::size_t> order;
    std::uint16_t named = 0;
    for (std::size_t e = 0; e < entries.size(); ++e) {
      if (!entries[e].name.empty()) order.push_back(e), ++named;
    }
    for (std::size_t e = 0; e < entries.size(); ++e) {
      if (entries[e].name.empty()) order.push_back(e);
    }
    PeFixture::putU16(out.bytes, at + 12, named);
    PeFixture::putU16(out.bytes, at + 14, static_cast<std::uint16_t>(entries.size() - named));
    for (std::size_t slot = 0; slot < order.size(); ++slot) {
      const auto& entry = entries[order[slot]];
      const std::size_t entryAt = at + 16 + 8 * slot;
      if (entry.name.empty()) {
        PeFixture::putU32(out.bytes, entryAt, entry.id);
      } else {
        const std::size_t nameAt = nameOffsets[d][order[slot]];
        PeFixture::putU32(out.bytes, entryAt, kSubdirectory | static_cast<std::uint32_t>(nameAt));
        PeFixture::putU16(out.bytes, nameAt, static_cast<std::uint16_t>(entry.name.size()));
        for (std::size_t c = 0; c < entry.name.size(); ++c)
          PeFixture::putU16(out.bytes, nameAt + 2 + 2 * c, entry.name[c]);
      }
      PeFixture::putU32(out.bytes, entryAt + 4,
                        entry.directory >= 0
                            ? kSubdirectory | static_cast<std::uint32_t>(directoryOffsets[entry.directory])
                            : static_cast<std::uint32_t>(out.leafEntries[entry.leaf]));
    }
  }
  for (std::size_t l = 0; l < tree.leaves.size(); ++l) {
    PeFixture::putU32(out.bytes, out.leafEntries[l],
                      static_cast<std::uint32_t>(PeFixture::kResourceRva + out.leafData[l]));
    PeFixture::putU32(out.bytes, out.leafEntries[l] + 4, static_cast<std::uint32_t>(tree.leaves[l].size()));
    std::copy(tree.leaves[l].begin(), tree.leaves[l].end(), out.bytes.begin() + out.leafData[l]);
  }
  return out;
}

// A group listing every icon as 32-bit frames of their own byte sizes.
std::vector<std::uint8_t> groupData(const std::vector<PeFixture::Icon>& icons, std::uint32_t size) {
  std::vector<std::uint8_t> data(6 + 14 * icons.size(), 0);
  PeFixture::putU16(data, 2, 1);
  PeFixture::putU16(data, 4, static_cast<std::uint16_t>(icons.size()));
  for (std::size_t i = 0; i < icons.size(); ++i) {
    const std::size_t at = 6 + 14 * i;
    PeFixture::putU16(data, at + 4, 1);
    PeFixture::putU16(data, at + 6, 32);
    PeFixture::putU32(data, at + 8, icons[i].size);
    PeFixture::putU16(data, at + 12, static_cast<std::uint16_t>(icons[i].id));
  }
  if (size != 0) data.resize(size, 0);
  return data;
}

}  // namespace

void PeFixture::putU16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value) {
  bytes.at(offset) = static_cast<std::uint8_t>(value);
  bytes.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

void PeFixture::putU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t PeFixture::getU32(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes.at(offset + i)) << (8 * i);
  return value;
}

PeFixture::Built PeFixture::build() const {
  Tree tree;
  if (namedEntries) {
    const int custom = tree.addDirectoryEntry(0, 0, u"CUSTOM");
    tree.addLeaf(tree.addDirectoryEntry(custom, 1), 1033, std::vector<std::uint8_t>(24, 0x11));
    const int version = tree.addDirectoryEntry(0, kRtVersion);
    tree.addLeaf(tree.addDirectoryEntry(version, 1), 1033, std::vector<std::uint8_t>(40, 0x22));
  }
  std::vector<int> iconLeaves;
  std::vector<std::vector<int>> groupLeaves;
  if (!icons.empty()) {
    const int type = tree.addDirectoryEntry(0, kRtIcon);
    if (namedEntries)
      tree.addLeaf(tree.addDirectoryEntry(type, 0, u"NAMEDICON"), 1033, std::vector<std::uint8_t>(32, 0x33));
    for (const Icon& icon : icons) {
      iconLeaves.push_back(
          tree.addLeaf(tree.addDirectoryEntry(type, icon.id), 1033, std::vector<std::uint8_t>(icon.size, icon.fill)));
    }
  }
  if (!groups.empty()) {
    const int type = tree.addDirectoryEntry(0, kRtGroupIcon);
    for (const Group& group : groups) {
      const int name = tree.addDirectoryEntry(type, group.id);
      groupLeaves.emplace_back();
      for (const std::uint16_t language : group.languages) {
        groupLeaves.back().push_back(tree.addLeaf(name, language, groupData(icons, group.size)));
      }
    }
  }
  const LaidOut section = layOut(tree);
  Built built = buildAround(section.bytes);
  for (const int leaf : iconLeaves) {
    built.iconData.push_back(built.resourceDirectory + section.leafData[leaf]);
    built.iconDataEntries.push_back(built.resourceDirectory + section.leafEntries[leaf]);
  }
  for (const auto& leaves : groupLeaves) {
    built.groupData.emplace_back();
    built.groupDataEntries.emplace_back();
    for (const int leaf : leaves) {
      built.groupData.back().push_back(built.resourceDirectory + section.leafData[leaf]);
      built.groupDataEntries.back().push_back(built.resourceDirectory + section.leafEntries[leaf]);
    }
  }
  return built;
}

PeFixture::Built PeFixture::buildAround(const std::vector<std::uint8_t>& resourceSection) const {
  Built built;
  const std::size_t optionalSize = pe32Plus ? 240 : 224;
  const std::size_t sectionCount = 1 + extraSections.size();
  built.peOffset = kPeOffset;
  built.sectionTable = kPeOffset + 24 + optionalSize;
  built.dataDirectories = kPeOffset + (pe32Plus ? 136 : 120);
  built.resourceDirectory = alignUp(built.sectionTable + 40 * sectionCount, kFileAlignment);
  std::vector<std::uint8_t>& bytes = built.bytes;
  bytes.assign(built.resourceDirectory, 0);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  putU32(bytes, 60, static_cast<std::uint32_t>(kPeOffset));
  const std::size_t e = kPeOffset;
  bytes[e] = 'P';
  bytes[e + 1] = 'E';
  putU16(bytes, e + 4, pe32Plus ? 0x8664 : 0x014C);
  putU16(bytes, e + 6, static_cast<std::uint16_t>(sectionCount));
  putU16(bytes, e + 20, static_cast<std::uint16_t>(optionalSize));
  putU16(bytes, e + 22, pe32Plus ? 0x0022 : 0x0102);
  const std::size_t o = e + 24;
  putU16(bytes, o, pe32Plus ? 0x20B : 0x10B);
  putU32(bytes, o + 32, 0x1000);  // section alignment
  putU32(bytes, o + 36, static_cast<std::uint32_t>(kFileAlignment));
  putU16(bytes, o + 40, 4);  // operating system version
  putU16(bytes, o + 48, 4);  // subsystem version
  putU32(bytes, o + 56, static_cast<std::uint32_t>(alignUp(kResourceRva + resourceSection.size(), 0x1000)));
  putU32(bytes, o + 60, static_cast<std::uint32_t>(built.resourceDirectory));
  putU16(bytes, o + 68, 2);                      // Windows GUI
  putU32(bytes, o + (pe32Plus ? 108 : 92), 16);  // data directories
  putU32(bytes, built.dataDirectories + 16, kResourceRva);
  putU32(bytes, built.dataDirectories + 20, static_cast<std::uint32_t>(resourceSection.size()));
  const auto putSection = [&](std::size_t index, const char* name, const Section& section) {
    const std::size_t at = built.sectionTable + 40 * index;
    for (std::size_t i = 0; name[i] && i < 8; ++i) bytes[at + i] = static_cast<std::uint8_t>(name[i]);
    putU32(bytes, at + 8, section.virtualSize);
    putU32(bytes, at + 12, section.virtualAddress);
    putU32(bytes, at + 16, section.rawSize);
    putU32(bytes, at + 20, section.rawOffset);
    putU32(bytes, at + 36, 0x40000040);  // initialised data, readable
  };
  putSection(0, ".rsrc",
             {kResourceRva, static_cast<std::uint32_t>(resourceSection.size()),
              static_cast<std::uint32_t>(resourceSection.size()), static_cast<std::uint32_t>(built.resourceDirectory)});
  for (std::size_t i = 0; i < extraSections.size(); ++i) putSection(1 + i, ".extra", extraSections[i]);
  bytes.insert(bytes.end(), resourceSection.begin(), resourceSection.end());
  return built;
}

}  // namespace Zorvane3D::Testing
