#include "testing/InstallerReadBack.h"

#include <lzma.h>

#include <cstdint>
#include <sstream>
#include <string_view>

#include "testing/FileText.h"
#include "testing/RunProgram.h"

namespace Zorvane3D::Testing {

namespace {

// The first header: flags, the signature, the header's length and the
// length of everything after it.
constexpr std::string_view kNsisSignature("\xEF\xBE\xAD\xDE" "NullsoftInst", 16);
constexpr std::size_t kFirstHeaderSize = 28;
constexpr std::size_t kFirstHeaderAlignment = 512;
constexpr std::uint32_t kLargestHeader = 64u << 20;
// The properties byte NSIS's LZMA streams begin with (lc 3, lp 0, pb 2).
constexpr char kLzmaProperties = 0x5D;
// Blocks of the header, each an offset and a count after the header's flags.
constexpr std::size_t kStringsBlock = 3;
constexpr std::size_t kLanguagesBlock = 4;
constexpr std::size_t kBlockAfterLanguages = 5;
// A language table: its language id, dialog offset and direction, then the
// offsets of its strings.
constexpr std::size_t kLanguageTableHead = 10;
// NSIS 3's codes in Unicode strings; each is followed by one 16-bit value.
constexpr std::uint16_t kLanguageCode = 1;
constexpr std::uint16_t kShellCode = 2;
constexpr std::uint16_t kVariableCode = 3;
constexpr std::uint16_t kSkipCode = 4;
// Language strings name others ("^UninstallCaption" names "^Name"), never
// this deep.
constexpr int kLanguageNesting = 4;

std::uint16_t u16At(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::uint32_t u32At(const std::string& bytes, std::size_t at) {
  return u16At(bytes, at) | static_cast<std::uint32_t>(u16At(bytes, at + 2)) << 16;
}

void appendUtf8(std::string& text, std::uint32_t point) {
  if (point < 0x80) {
    text += static_cast<char>(point);
  } else if (point < 0x800) {
    text += static_cast<char>(0xC0 | point >> 6);
    text += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    text += static_cast<char>(0xE0 | point >> 12);
    text += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | point >> 18);
    text += static_cast<char>(0x80 | (point >> 12 & 0x3F));
    text += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (point & 0x3F));
  }
}

// One UTF-16 unit at `at` (a surrogate pair taking the next one too) onto
// `text`; the position after it.
std::size_t appendUtf16At(const std::string& bytes, std::size_t at, std::size_t end, std::string& text) {
  const std::uint16_t unit = u16At(bytes, at);
  if (unit >= 0xD800 && unit < 0xDC00 && at + 3 < end) {
    const std::uint16_t low = u16At(bytes, at + 2);
    if (low >= 0xDC00 && low < 0xE000) {
      appendUtf8(text, 0x10000 + ((unit - 0xD800u) << 10) + (low - 0xDC00u));
      return at + 4;
    }
  }
  appendUtf8(text, unit);
  return at + 2;
}

// The header, unpacked. After the first header comes one LZMA stream (its
// properties, no length) holding the header's length, the header and then
// the files.
std::optional<std::string> unpackedHeader(const std::string& program, std::string& error) {
  std::size_t first = std::string::npos;
  for (std::size_t at = 0; at + kFirstHeaderSize <= program.size(); at += kFirstHeaderAlignment) {
    if (program.compare(at + 4, kNsisSignature.size(), kNsisSignature) == 0) {
      first = at;
      break;
    }
  }
  if (first == std::string::npos) {
    error = "no NSIS header";
    return std::nullopt;
  }
  const std::uint32_t headerLength = u32At(program, first + 20);
  const std::string packed = program.substr(first + kFirstHeaderSize);
  if (headerLength > kLargestHeader || packed.size() < 5 || packed[0] != kLzmaProperties) {
    error = "not one solid LZMA stream";
    return std::nullopt;
  }
  // liblzma's reader of .lzma files: the properties, then "size unknown".
  const std::string stream = packed.substr(0, 5) + std::string(8, '\xFF') + packed.substr(5);
  std::string unpacked(4 + static_cast<std::size_t>(headerLength), '\0');
  lzma_stream decoder = LZMA_STREAM_INIT;
  if (lzma_alone_decoder(&decoder, UINT64_MAX) != LZMA_OK) {
    error = "no LZMA decoder";
    return std::nullopt;
  }
  decoder.next_in = reinterpret_cast<const std::uint8_t*>(stream.data());
  decoder.avail_in = stream.size();
  decoder.next_out = reinterpret_cast<std::uint8_t*>(unpacked.data());
  decoder.avail_out = unpacked.size();
  lzma_ret result = LZMA_OK;
  while (decoder.avail_out > 0 && result == LZMA_OK) result = lzma_code(&decoder, LZMA_RUN);
  const bool whole = decoder.avail_out == 0;
  lzma_end(&decoder);
  if (!whole || u32At(unpacked, 0) != headerLength) {
    error = "the LZMA stream holds no whole header";
    return std::nullopt;
  }
  return unpacked.substr(4);
}

std::string variableName(std::uint32_t number) {
  if (number < 10) return "$" + std::to_string(number);
  if (number < 20) return "$R" + std::to_string(number - 10);
  if (number == 21) return "$INSTDIR";
  return "$[var " + std::to_string(number) + "]";
}

// The folder's two CSIDLs: the current user's, and all users' above it.
std::string shellFolderName(std::uint16_t folders) {
  switch (folders) {
    case 0x1702:
      return "$SMPROGRAMS";
    case 0x1910:
      return "$DESKTOP";
    case 0x231C:
      return "$LOCALAPPDATA";
    default: {
      static const char* const kHex = "0123456789ABCDEF";
      std::string name = "$[shell 0x";
      for (int shift = 12; shift >= 0; shift -= 4) name += kHex[folders >> shift & 0xF];
      return name + "]";
    }
  }
}

// Reads the strings of a header: the string table (UTF-16, each string
// ending in 0) and the first language's table of offsets into it.
class NsisStringTable {
 public:
  NsisStringTable(const std::string& header, std::size_t begin, std::size_t end)
      : bytes(header), begin(begin), end(end) {}

  void setLanguage(std::vector<std::uint32_t> offsets) { language = std::move(offsets); }
  std::size_t languageCount() const { return language.size(); }

  // The string at `offset` (in UTF-16 units); `next` gets the offset after
  // its end.
  std::string stringAt(std::uint32_t offset, std::uint32_t* next = nullptr, int nesting = 0) const {
    std::string text;
    std::size_t pos = begin + static_cast<std::size_t>(offset) * 2;
    while (pos + 1 < end) {
      const std::uint16_t unit = u16At(bytes, pos);
      if (unit == 0) {
        pos += 2;
        break;
      }
      if (unit > kSkipCode || pos + 3 >= end) {
        pos = appendUtf16At(bytes, pos, end, text);
        continue;
      }
      const std::uint16_t value = u16At(bytes, pos + 2);
      pos += 4;
      // Variables and language strings are numbered in the low seven bits
      // of each byte.
      const std::uint32_t number = (value >> 8 & 0x7Fu) << 7 | (value & 0x7Fu);
      if (unit == kSkipCode) {
        appendUtf8(text, value);
      } else if (unit == kShellCode) {
        text += shellFolderName(value);
      } else if (unit == kVariableCode) {
        text += variableName(number);
      } else if (number < language.size() && nesting < kLanguageNesting) {
        text += languageString(number, nesting + 1);
      } else {
        text += "$[lang " + std::to_string(number) + "]";
      }
    }
    if (next != nullptr) *next = static_cast<std::uint32_t>((pos - begin) / 2);
    return text;
  }

  std::string languageString(std::size_t number, int nesting = 0) const {
    return stringAt(language[number], nullptr, nesting);
  }

  std::vector<std::string> all() const {
    std::vector<std::string> strings;
    for (std::uint32_t offset = 0; begin + static_cast<std::size_t>(offset) * 2 + 1 < end;) {
      strings.push_back(stringAt(offset, &offset));
    }
    return strings;
  }

 private:
  const std::string& bytes;
  std::size_t begin;
  std::size_t end;
  std::vector<std::uint32_t> language;
};

// Where block `index` of the header starts, and how many entries it holds.
std::pair<std::uint32_t, std::uint32_t> block(const std::string& header, std::size_t index) {
  return {u32At(header, 4 + index * 8), u32At(header, 8 + index * 8)};
}

// The version resource's nodes: length, value length, type, a key ending
// in 0, then the value and the children, each at a multiple of four bytes.
struct VersionNode {
  std::string key;
  std::size_t value = 0;
  std::size_t children = 0;
  std::size_t end = 0;
};

std::size_t fourAligned(std::size_t at) { return (at + 3) & ~std::size_t{3}; }

std::optional<VersionNode> versionNodeAt(const std::string& bytes, std::size_t at, std::size_t limit) {
  if (at + 6 > limit) return std::nullopt;
  VersionNode node;
  node.end = at + u16At(bytes, at);
  const std::size_t valueLength = u16At(bytes, at + 2);
  const bool text = u16At(bytes, at + 4) == 1;
  if (node.end < at + 6 || node.end > limit) return std::nullopt;
  std::size_t key = at + 6;
  while (key + 1 < node.end && u16At(bytes, key) != 0) key = appendUtf16At(bytes, key, node.end, node.key);
  node.value = std::min(fourAligned(key + 2), node.end);
  node.children = std::min(fourAligned(node.value + (text ? valueLength * 2 : valueLength)), node.end);
  return node;
}

std::vector<VersionNode> versionChildren(const std::string& bytes, const VersionNode& parent) {
  std::vector<VersionNode> children;
  for (std::size_t at = parent.children; at < parent.end;) {
    const std::optional<VersionNode> child = versionNodeAt(bytes, at, parent.end);
    if (!child) break;
    children.push_back(*child);
    at = fourAligned(child->end);
  }
  return children;
}

}  // namespace

std::optional<NsisStrings> readNsisStrings(const std::filesystem::path& program, std::string& error) {
  const std::optional<std::string> header = unpackedHeader(readFileText(program), error);
  if (!header) return std::nullopt;
  if (header->size() < 4 + (kBlockAfterLanguages + 1) * 8) {
    error = "the header is too short";
    return std::nullopt;
  }
  const std::uint32_t stringsAt = block(*header, kStringsBlock).first;
  const auto [languagesAt, languageCount] = block(*header, kLanguagesBlock);
  const std::uint32_t afterLanguages = block(*header, kBlockAfterLanguages).first;
  if (stringsAt > languagesAt || languagesAt > header->size()) {
    error = "the header's blocks are out of order";
    return std::nullopt;
  }
  NsisStringTable table(*header, stringsAt, languagesAt);
  if (languageCount > 0) {
    const std::size_t tableEnd = afterLanguages > languagesAt ? std::min<std::size_t>(afterLanguages, header->size())
                                                              : header->size();
    const std::size_t tableSize = (tableEnd - languagesAt) / languageCount;
    std::vector<std::uint32_t> offsets;
    for (std::size_t at = languagesAt + kLanguageTableHead; at + 4 <= languagesAt + tableSize; at += 4) {
      offsets.push_back(u32At(*header, at));
    }
    table.setLanguage(std::move(offsets));
  }
  NsisStrings strings;
  strings.strings = table.all();
  for (std::size_t number = 0; number < table.languageCount(); ++number) {
    strings.languageStrings.push_back(table.languageString(number));
  }
  return strings;
}

std::map<std::string, std::string> versionResourceStrings(const std::filesystem::path& program) {
  const std::filesystem::path extracted = program.parent_path() / ".version-resource";
  std::map<std::string, std::string> values;
  const ProgramRun run = runProgram("/usr/bin/wrestool", {"-x", "--raw", "-t16", "-o", extracted.string(),
                                                          program.string()},
                                    program.parent_path());
  const std::string bytes = readFileText(extracted);
  std::error_code ignored;
  std::filesystem::remove(extracted, ignored);
  const std::optional<VersionNode> root = versionNodeAt(bytes, 0, bytes.size());
  if (run.exitCode != 0 || !root) return values;
  for (const VersionNode& info : versionChildren(bytes, *root)) {
    if (info.key != "StringFileInfo") continue;
    for (const VersionNode& table : versionChildren(bytes, info)) {
      for (const VersionNode& entry : versionChildren(bytes, table)) {
        std::string value;
        for (std::size_t at = entry.value; at + 1 < entry.end && u16At(bytes, at) != 0;) {
          at = appendUtf16At(bytes, at, entry.end, value);
        }
        values[entry.key] = value;
      }
    }
  }
  return values;
}

std::string iconListing(const std::filesystem::path& ico) {
  const ProgramRun listed = runProgram("/usr/bin/icotool", {"-l", ico.string()}, ico.parent_path());
  std::string frames;
  if (listed.exitCode != 0) return frames;
  std::istringstream lines(listed.out);
  for (std::string line; std::getline(lines, line);) frames += line.substr(line.find(' ') + 1) + "\n";
  return frames;
}

std::string programIconListing(const std::filesystem::path& program) {
  const std::filesystem::path extracted = program.parent_path() / ".icon-group.ico";
  const ProgramRun run = runProgram("/usr/bin/wrestool", {"-x", "-t14", "-o", extracted.string(), program.string()},
                                    program.parent_path());
  const std::string frames = run.exitCode == 0 ? iconListing(extracted) : "";
  std::error_code ignored;
  std::filesystem::remove(extracted, ignored);
  return frames;
}

}  // namespace Zorvane3D::Testing
