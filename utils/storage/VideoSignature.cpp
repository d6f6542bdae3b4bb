#include "utils/storage/VideoSignature.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>

namespace Zorvane3D {

namespace {

bool opensWithBytes(const std::vector<std::uint8_t>& bytes, std::initializer_list<std::uint8_t> magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

bool holdsTextAt(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::string_view text) {
  return bytes.size() >= offset + text.size() &&
         std::equal(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                    [](char wanted, std::uint8_t byte) { return static_cast<std::uint8_t>(wanted) == byte; });
}

// ISO media starts with a box: a 4-byte size then its type. "ftyp" leads
// every MP4; an older QuickTime movie may open on any of the others.
bool isIsoMedia(const std::vector<std::uint8_t>& head) {
  static constexpr std::array<std::string_view, 7> kFirstBoxes = {"ftyp", "moov", "mdat", "wide", "free", "skip", "pnot"};
  return std::any_of(kFirstBoxes.begin(), kFirstBoxes.end(), [&](std::string_view box) { return holdsTextAt(head, 4, box); });
}

// A transport stream is packets of `packet` bytes, each opened by the sync
// byte 0x47 after `lead` bytes. That byte is a text's "G": three are asked.
bool isTransportStream(const std::vector<std::uint8_t>& head, std::size_t lead, std::size_t packet) {
  constexpr std::uint8_t kSync = 0x47;
  if (head.size() <= lead + 2 * packet) return false;
  return head[lead] == kSync && head[lead + packet] == kSync && head[lead + 2 * packet] == kSync;
}

}  // namespace

std::string VideoSignature::containerOf(const std::vector<std::uint8_t>& head) {
  if (isIsoMedia(head)) return "mp4";
  if (opensWithBytes(head, {0x1A, 0x45, 0xDF, 0xA3})) return "mkv";
  if (holdsTextAt(head, 0, "RIFF") && (holdsTextAt(head, 8, "AVI ") || holdsTextAt(head, 8, "AVIX"))) return "avi";
  if (holdsTextAt(head, 0, "FLV") && head.size() > 3 && head[3] == 0x01) return "flv";
  if (opensWithBytes(head, {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C})) {
    return "asf";
  }
  if (opensWithBytes(head, {0x00, 0x00, 0x01, 0xBA}) || opensWithBytes(head, {0x00, 0x00, 0x01, 0xB3})) return "mpeg";
  if (isTransportStream(head, 0, 188)) return "ts";
  if (isTransportStream(head, 4, 192)) return "m2ts";
  if (holdsTextAt(head, 0, "OggS")) return "ogg";
  return "";
}

}  // namespace Zorvane3D
