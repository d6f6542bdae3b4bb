// Downloaded archives (tools, templates, game packages): the safe extractor
// unpacks the input into a fresh folder, and ZipReader reads the game
// package's entries from it in memory. Whatever the bytes, nothing may land
// outside the folder, no link, device or setuid file may appear, the limits
// hold, and an entry both read and extracted has the same bytes.
#include "tools/fuzz/FuzzRegistry.h"
#include "utils/storage/ZipExtractor.h"
#include "utils/storage/ZipReader.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace fs = std::filesystem;

namespace Zorvane3D::Fuzz {

namespace {

// 65536 bytes, the cap handed to each ZipReader read and checked again on what comes back.
constexpr std::uint64_t kReadCap = 64 << 10;

// Small enough for short inputs to reach every limit: 64 entries, 1 MiB each, 4 MiB together. Five
// full-size entries already break the total while the count is far below 64.
ZipExtractLimits fuzzLimits() {
  ZipExtractLimits limits;
  limits.maxEntries = 64;
  limits.maxEntryBytes = 1 << 20;
  limits.maxTotalBytes = 4 << 20;
  return limits;
}

class ZipTarget final : public FuzzTarget {
 public:
  // Only works out the paths; run() creates the folders. It relies on HOME already pointing at the
  // private folder main() sets up, because run() deletes the whole "zip" folder under it for each
  // input.
  ZipTarget() {
    const char* home = std::getenv("HOME");
    if (home == nullptr) throw std::runtime_error("no HOME");
    work = fs::path(home) / "zip";
    archive = work / "archive.zip";
    out = work / "out";
  }

  void run(std::string_view input) override {
    // Holds just the entries ZipReader found, for comparison with the extracted files at the end.
    std::map<std::string, std::string> read;
    {
      ZipReader reader(input.data(), input.size());
      for (const char* name : {"meta.json", "assets.xml", "bin.dat"}) {
        std::string bytes;
        const ZipReader::Entry entry = reader.read(name, kReadCap, bytes);
        if (bytes.size() > kReadCap) throw FuzzFailure("ZipReader read past its cap");
        if (entry != ZipReader::Entry::found && !bytes.empty()) throw FuzzFailure("ZipReader kept bytes of a failure");
        if (entry == ZipReader::Entry::found) read[name] = bytes;
      }
    }

    // Leftovers of an earlier input would be counted and checked as if this archive had written
    // them.
    fs::remove_all(work);
    fs::create_directories(out);
    // The stream is a temporary, so the file is flushed and closed before the extractor opens it.
    std::ofstream(archive, std::ios::binary).write(input.data(), static_cast<std::streamsize>(input.size()));
    const ZipExtractLimits limits = fuzzLimits();
    std::string error;
    const bool extracted = ZipExtractor::extract(archive.string(), out.string(), limits, error);
    if (!extracted && error.empty()) throw FuzzFailure("a refused archive gave no reason");

    // An entry such as "../x" that escaped would land here, beside the archive and the output
    // folder.
    for (const auto& entry : fs::directory_iterator(work)) {
      if (entry.path() != archive && entry.path() != out) throw FuzzFailure("written outside the folder: " + entry.path().string());
    }
    std::uint64_t files = 0;
    std::uint64_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
      struct stat status {};
      // lstat looks at a link itself, so a link to a regular file still fails the S_ISREG check
      // below.
      if (::lstat(entry.path().c_str(), &status) != 0) throw std::runtime_error("lstat failed");
      if (S_ISDIR(status.st_mode)) {
        if ((status.st_mode & 07000) != 0) throw FuzzFailure("folder with a setuid, setgid or sticky bit");
        continue;
      }
      if (!S_ISREG(status.st_mode)) throw FuzzFailure("not a regular file: " + entry.path().string());
      // The mask keeps the setuid, setgid and sticky bits, so 04755 does not pass for 0755.
      const unsigned mode = status.st_mode & 07777;
      // A file cut short by a refusal keeps the mode it was created with.
      const bool allowed = mode == 0755 || mode == 0644 || (!extracted && mode == 0600);
      if (!allowed) throw FuzzFailure(entry.path().string() + " has mode " + std::to_string(mode));
      if (static_cast<std::uint64_t>(status.st_size) > limits.maxEntryBytes) throw FuzzFailure("entry over its cap");
      ++files;
      total += static_cast<std::uint64_t>(status.st_size);
    }
    // Checked after a refusal too, as files written before it count against the limits. Folders
    // are not counted.
    if (files > limits.maxEntries || total > limits.maxTotalBytes) throw FuzzFailure("extraction over its limits");
    if (!extracted) return;
    for (const auto& [name, bytes] : read) {
      std::ifstream file(out / name, std::ios::binary);
      const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      // A missing file and an empty one both read as an empty string; is_open() tells them apart.
      if (!file.is_open() || written != bytes) throw FuzzFailure("extracted " + name + " differs from the read one");
    }
  }

 private:
  fs::path work;
  fs::path archive;
  fs::path out;
};

}  // namespace

// Dictionary strings with zero bytes need their explicit length: without it, the two-zero entry
// would be an empty string.
FuzzTargetInfo zipTarget() {
  return {"zip",
          {std::string("PK\x03\x04", 4), std::string("PK\x01\x02", 4), std::string("PK\x05\x06", 4), "../", "/",
           "\\", "..\\", "bin.dat", "meta.json", std::string("\xff\xff\xff\xff", 4), std::string("\x00\x00", 2),
           std::string("\xed\x41", 2), std::string("\xff\xa1", 2), std::string("\x03\x14", 2)},
          [] { return std::make_unique<ZipTarget>(); }};
}

}  // namespace Zorvane3D::Fuzz
