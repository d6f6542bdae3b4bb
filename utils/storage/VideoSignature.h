#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Zorvane3D {

// Names the video container that a file's first bytes declare, for the
// extensions the video library takes (ZrvAssetFormats::videoExtensions):
// ISO media (MP4, MOV, M4V, 3GP, F4V) by its first box, Matroska/WebM by
// EBML, AVI/DivX by RIFF, FLV, ASF/WMV by its header GUID, MPEG program
// streams (MPG, VOB), MPEG transport streams (TS, and M2TS with its
// 4-byte timestamps) by three packet sync bytes, and Ogg.
class VideoSignature {
 public:
  VideoSignature() = delete;

  // How much of a file's start containerOf needs at most: the sync bytes
  // of three transport stream packets of 192 bytes.
  static constexpr std::size_t kHeadBytes = 4 + 2 * 192 + 1;
  // The containers named, as a user reads them.
  static constexpr const char* kContainerNames = "MP4, MOV, WebM, MKV, AVI, FLV, WMV, MPEG, MPEG-TS or Ogg";

  // "mp4", "mkv", "avi", "flv", "asf", "mpeg", "ts", "m2ts" or "ogg"; ""
  // when `head` starts none of them.
  static std::string containerOf(const std::vector<std::uint8_t>& head);
};

}  // namespace Zorvane3D
