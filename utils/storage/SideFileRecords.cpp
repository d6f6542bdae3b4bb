/*
 * Keeps one small text file per asset that lists its side files, and tells which names the other
 * assets still list. Reading goes through of(), which filters what it finds, and namedByAllBut()
 * runs it over the whole folder. The folder path is the only state: nothing is cached, so a call
 * sees the records as they are on disk at that moment.
 */
#include "utils/storage/SideFileRecords.h"

#include "utils/storage/AssetFolderFile.h"
#include "utils/storage/AtomicFileWriter.h"
#include "utils/storage/LocalStorage.h"

#include <algorithm>
#include <cstdint>
#include <set>

namespace fs = std::filesystem;

namespace Zorvane3D {

SideFileRecords::SideFileRecords(fs::path typeFolder) : folder(std::move(typeFolder) / kFolderName) {}

bool SideFileRecords::recordable(const std::string& name) {
  return LocalStorage::isStorableAssetName(name) && std::none_of(name.begin(), name.end(), [](char c) {
           // Compared as unsigned, since where char is signed a UTF-8 byte from 0x80 up would be
           // negative and pass for a control byte.
           const auto byte = static_cast<unsigned char>(c);
           return byte < 0x20 || byte == 0x7F;
         });
}

std::vector<std::string> SideFileRecords::of(const std::string& asset) const {
  std::vector<std::string> names;
  std::vector<std::uint8_t> bytes;
  if (!LocalStorage::isStorableAssetName(asset) ||
      AssetFolderFile::read(folder.string(), asset, bytes, AssetFolderFile::Links::Refuse, kMaxRecordBytes) !=
          AssetFolderFile::Outcome::Read) {
    return names;
  }
  std::set<std::string> seen;
  auto start = bytes.begin();
  while (start != bytes.end()) {
    const auto end = std::find(start, bytes.end(), std::uint8_t{'\n'});
    std::string name(start, end);
    // The set spots repeats while the vector keeps the record's order: lines b, a, b give b, a.
    if (recordable(name) && seen.insert(name).second) names.push_back(std::move(name));
    // A last line without a line feed ends at end() itself, and stepping past that is undefined.
    start = end == bytes.end() ? end : end + 1;
  }
  return names;
}

std::optional<std::set<std::string>> SideFileRecords::namedByAllBut(const std::string& asset) const {
  std::set<std::string> named;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(folder, ec)) && !ec) return named;
  fs::directory_iterator listing(folder, ec);
  for (; !ec && listing != fs::directory_iterator(); listing.increment(ec)) {
    const std::string other = listing->path().filename().string();
    // The writer's temporary files carry no asset name.
    if (other == asset || !LocalStorage::isStorableAssetName(other)) continue;
    for (std::string& name : of(other)) named.insert(std::move(name));
  }
  // A listing that breaks off midway gives no answer rather than a partial set, in which names
  // still in use would be absent.
  if (ec) return std::nullopt;
  return named;
}

bool SideFileRecords::write(const std::string& asset, const std::vector<std::string>& names,
                            std::string& error) const {
  if (names.empty()) {
    remove(asset);
    return true;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    error = "cannot create " + folder.string() + ": " + ec.message();
    return false;
  }
  std::string text;
  // The line feed after each name is what of() splits on.
  for (const std::string& name : names) text += name + "\n";
  return AtomicFileWriter::write(folder / asset, text.data(), text.size(), error);
}

void SideFileRecords::remove(const std::string& asset) const {
  // Checked before the name is joined to the folder, because the result goes straight to a delete.
  if (!LocalStorage::isStorableAssetName(asset)) return;
  std::error_code ignored;
  fs::remove(folder / asset, ignored);
}

}  // namespace Zorvane3D
