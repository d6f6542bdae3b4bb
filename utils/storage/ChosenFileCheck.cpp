#include "utils/storage/ChosenFileCheck.h"

#include "utils/storage/AssetFolderFile.h"
#include "utils/storage/ImageResampler.h"
#include "utils/storage/LocalStorage.h"
#include "utils/storage/PictureSignature.h"
#include "utils/storage/VideoSignature.h"

#include <cstdio>
#include <filesystem>
#include <utility>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

using Use = ChosenFileCheck::Use;
using Links = AssetFolderFile::Links;

constexpr const char* kUnreadable = "Cannot be read";

std::string containerRefusal(const std::vector<std::uint8_t>& head) {
  if (!VideoSignature::containerOf(head).empty()) return "";
  return std::string("Not an ") + VideoSignature::kContainerNames + " video";
}

std::string megabytesOf(std::uintmax_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1 << 20));
  return text;
}

// The file the user chose, with its size, or why it is not taken before a
// byte of it is read: it cannot be found or is over the import limit.
struct SizedFile {
  fs::path file;
  std::uintmax_t size = 0;
  std::string refusal;
};

SizedFile sizedFile(const std::string& path) {
  SizedFile chosen;
  std::error_code ec;
  chosen.file = fs::absolute(path, ec);
  if (!ec && !path.empty()) chosen.size = fs::file_size(chosen.file, ec);
  chosen.refusal = ec || path.empty() ? std::string(kUnreadable) : ChosenFileCheck::sizeRefusal(chosen.size);
  return chosen;
}

// The first `count` bytes of the chosen file (all of a shorter one).
bool readHead(const fs::path& file, std::size_t count, std::vector<std::uint8_t>& head) {
  return AssetFolderFile::readHead(file.parent_path().string(), file.filename().string(), count, head,
                                   Links::FollowLast) == AssetFolderFile::Outcome::Read;
}

// The checks after the import limit, on the picture's first bytes (all of
// them for a short file) and its size on disk.
std::string pictureRefusal(const std::vector<std::uint8_t>& head, std::uintmax_t size, Use use) {
  if (PictureSignature::formatOf(head).empty()) return std::string("Not a ") + PictureSignature::kFormatNames + " picture";
  int width = 0;
  int height = 0;
  // A declared size of no pixels is no size either.
  if (!ImageResampler::readDimensions(head, width, height) || width <= 0 || height <= 0) {
    return "Its picture size cannot be read";
  }
  if (!ImageResampler::withinLimits(width, height)) return ImageResampler::overLimits(width, height);
  if (use == Use::Thumbnail && size > LocalStorage::kMaxDisplayBytes) {
    return "Over " + std::to_string(LocalStorage::kMaxDisplayBytes >> 20) + " MB: too large for a thumbnail";
  }
  return "";
}

}  // namespace

std::string ChosenFileCheck::sizeRefusal(std::uintmax_t size) {
  if (size <= LocalStorage::kMaxImportBytes) return "";
  return "Over the " + std::to_string(LocalStorage::kMaxImportBytes >> 20) + " MB import limit (" + megabytesOf(size) +
         ")";
}

std::string ChosenFileCheck::fileSizeRefusal(const std::string& path) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  return ec ? "" : sizeRefusal(size);
}

ChosenFileCheck::Picture ChosenFileCheck::readPicture(const std::string& path, Use use) {
  Picture picture;
  const SizedFile chosen = sizedFile(path);
  picture.refusal = chosen.refusal;
  if (!picture.refusal.empty()) return picture;
  // Its signature first, so that what is no picture costs a few bytes.
  std::vector<std::uint8_t> head;
  if (!readHead(chosen.file, PictureSignature::kHeadBytes, head) ||
      (!PictureSignature::formatOf(head).empty() && !readHead(chosen.file, kHeaderBytes, head))) {
    picture.refusal = kUnreadable;
    return picture;
  }
  picture.refusal = pictureRefusal(head, chosen.size, use);
  if (!picture.refusal.empty() || chosen.size > LocalStorage::kMaxDisplayBytes) return picture;
  if (head.size() < kHeaderBytes) {
    picture.bytes = std::move(head);  // the whole file
  } else if (AssetFolderFile::read(chosen.file.parent_path().string(), chosen.file.filename().string(), picture.bytes,
                                   Links::FollowLast, LocalStorage::kMaxDisplayBytes) !=
             AssetFolderFile::Outcome::Read) {
    picture.bytes.clear();
    picture.refusal = kUnreadable;
  }
  return picture;
}

ChosenFileCheck::Picture ChosenFileCheck::checkPicture(std::vector<std::uint8_t> bytes, Use use) {
  Picture picture;
  picture.refusal = sizeRefusal(bytes.size());
  if (picture.refusal.empty()) picture.refusal = pictureRefusal(bytes, bytes.size(), use);
  if (picture.refusal.empty() && bytes.size() <= LocalStorage::kMaxDisplayBytes) picture.bytes = std::move(bytes);
  return picture;
}

std::string ChosenFileCheck::videoRefusal(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  if (!bytes.empty()) {
    const std::string refusal = sizeRefusal(bytes.size());
    return refusal.empty() ? containerRefusal(bytes) : refusal;
  }
  const SizedFile chosen = sizedFile(path);
  if (!chosen.refusal.empty()) return chosen.refusal;
  std::vector<std::uint8_t> head;
  return readHead(chosen.file, VideoSignature::kHeadBytes, head) ? containerRefusal(head) : kUnreadable;
}

}  // namespace Zorvane3D
