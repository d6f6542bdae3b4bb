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
  std::error_code ec;
  const fs::path file = fs::absolute(path, ec);
  const std::uintmax_t size = ec ? 0 : fs::file_size(file, ec);
  if (ec) {
    picture.refusal = kUnreadable;
    return picture;
  }
  picture.refusal = sizeRefusal(size);
  if (!picture.refusal.empty()) return picture;
  // Its signature first, so that what is no picture costs a few bytes.
  const std::string folder = file.parent_path().string();
  const std::string name = file.filename().string();
  std::vector<std::uint8_t> head;
  if (AssetFolderFile::readHead(folder, name, PictureSignature::kHeadBytes, head, Links::FollowLast) !=
          AssetFolderFile::Outcome::Read ||
      (!PictureSignature::formatOf(head).empty() &&
       AssetFolderFile::readHead(folder, name, kHeaderBytes, head, Links::FollowLast) !=
           AssetFolderFile::Outcome::Read)) {
    picture.refusal = kUnreadable;
    return picture;
  }
  picture.refusal = pictureRefusal(head, size, use);
  if (!picture.refusal.empty() || size > LocalStorage::kMaxDisplayBytes) return picture;
  if (head.size() < kHeaderBytes) {
    picture.bytes = std::move(head);  // the whole file
  } else if (AssetFolderFile::read(folder, name, picture.bytes, Links::FollowLast, LocalStorage::kMaxDisplayBytes) !=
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
  std::error_code ec;
  const fs::path file = fs::absolute(path, ec);
  const std::uintmax_t size = ec || path.empty() ? 0 : fs::file_size(file, ec);
  if (ec || path.empty()) return kUnreadable;
  if (std::string refusal = sizeRefusal(size); !refusal.empty()) return refusal;
  std::vector<std::uint8_t> head;
  if (AssetFolderFile::readHead(file.parent_path().string(), file.filename().string(), VideoSignature::kHeadBytes, head,
                                Links::FollowLast) != AssetFolderFile::Outcome::Read) {
    return kUnreadable;
  }
  return containerRefusal(head);
}

}  // namespace Zorvane3D
