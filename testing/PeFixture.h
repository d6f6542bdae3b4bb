#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// Small Windows executables (PE32 or PE32+) for tests of code that edits
// them: a DOS header, PE headers with 16 data directories, and a ".rsrc"
// section holding icon resources of chosen sizes. They hold no code.
class PeFixture {
 public:
  // An RT_ICON resource: `size` bytes of `fill`.
  struct Icon {
    std::uint32_t id = 1;
    std::uint32_t size = 0;
    std::uint8_t fill = 0xAA;
  };
  // An RT_GROUP_ICON resource stored once per language, each copy a group
  // listing every icon; a `size` other than 0 cuts or pads that listing
  // to exactly `size` bytes.
  struct Group {
    std::uint32_t id = 1;
    std::vector<std::uint16_t> languages = {1033};
    std::uint32_t size = 0;
  };
  // A further section header, for cases the resource section cannot make.
  struct Section {
    std::uint32_t virtualAddress = 0;
    std::uint32_t virtualSize = 0;
    std::uint32_t rawSize = 0;
    std::uint32_t rawOffset = 0;
  };
  // Where things landed, as file offsets.
  struct Built {
    std::vector<std::uint8_t> bytes;
    std::size_t peOffset = 0;
    std::size_t dataDirectories = 0;
    std::size_t sectionTable = 0;
    std::size_t resourceDirectory = 0;
    std::vector<std::size_t> iconData, iconDataEntries;
    // Per group, per language in order.
    std::vector<std::vector<std::size_t>> groupData, groupDataEntries;
  };

  bool pe32Plus = false;
  std::vector<Icon> icons;
  std::vector<Group> groups;
  // Adds resources the icon code must pass over: a type named by a string,
  // an icon named by a string, and a version resource.
  bool namedEntries = false;
  std::vector<Section> extraSections;

  static constexpr std::uint32_t kResourceRva = 0x1000;

  Built build() const;
  // The headers around a resource section of the given bytes (at
  // kResourceRva), for resource trees built by hand.
  Built buildAround(const std::vector<std::uint8_t>& resourceSection) const;

  static void putU16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value);
  static void putU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value);
  static std::uint32_t getU32(const std::vector<std::uint8_t>& bytes, std::size_t offset);
};

}  // namespace Zorvane3D::Testing
