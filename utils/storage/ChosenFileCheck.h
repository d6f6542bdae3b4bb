#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Zorvane3D {

// What an import learns of a file the user chose before anything reads it
// whole: its size from the file system and, for a picture, its format from
// its first bytes and its pixel size from its header, for a video its
// container from its first bytes. A picture is read
// whole only once these pass, and only when it is small enough to be drawn
// (LocalStorage::kMaxDisplayBytes). A refusal is a short sentence for the
// dialog that shows it beside the file's name.
class ChosenFileCheck {
 public:
  ChosenFileCheck() = delete;

  // How much of a picture's start its header is looked for in: a JPEG's
  // size follows its metadata segments, 64 KB each at most.
  static constexpr std::size_t kHeaderBytes = std::size_t{1} << 20;

  // An asset picture too large to be drawn is still imported (unpreviewed);
  // a thumbnail is only ever drawn, so one too large to be drawn is refused.
  enum class Use { Asset, Thumbnail };

  struct Picture {
    std::string refusal;              // why it is not taken; "" when it is
    std::vector<std::uint8_t> bytes;  // the whole file, when it is taken and may be drawn
  };

  // Why a file of `size` bytes is not imported: over LocalStorage::kMaxImportBytes.
  static std::string sizeRefusal(std::uintmax_t size);
  // The same for the file at `path`, read from the file system; "" also
  // when its size cannot be read (the import says so).
  static std::string fileSizeRefusal(const std::string& path);
  // The picture file at `path`, read no further than the first refusal.
  static Picture readPicture(const std::string& path, Use use);
  // The same checks for a picture already in memory.
  static Picture checkPicture(std::vector<std::uint8_t> bytes, Use use);

  // Why a file is not imported as a video: too large, unreadable, or no
  // container the video formats allow (VideoSignature). The file is
  // `bytes` when it came as bytes, else the one at `path`, of which only
  // the first bytes are read.
  static std::string videoRefusal(const std::string& path, const std::vector<std::uint8_t>& bytes);
};

}  // namespace Zorvane3D
