/*
 * Opens an archive over the caller's bytes and inflates one named entry at a time into a string.
 * The constructor leaves either an open `archive` or a reason in `lastError`, and `read` looks at
 * `archive` before anything else. Each read checks the declared size first, then counts the bytes
 * as they inflate, and hands out content only when both agree.
 */
#include "utils/storage/ZipReader.h"

#include <zip.h>

namespace Zorvane3D {

ZipReader::ZipReader(const void* data, std::size_t size) {
  // libzip opens no bytes as an empty archive; here they are no archive.
  if (size == 0) {
    lastError = "Not a zip archive: no bytes";
    return;
  }
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the buffer, which stays the caller's.
  zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
  if (source != nullptr) {
    archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    // An opened archive takes over the source, and `zip_discard` releases it later. After a failed
    // open it still belongs to this code.
    if (archive == nullptr) zip_source_free(source);
  }
  if (archive == nullptr) lastError = zip_error_strerror(&error);
  zip_error_fini(&error);
}

ZipReader::~ZipReader() {
  if (archive != nullptr) zip_discard(archive);
}

ZipReader::Entry ZipReader::read(const std::string& name, std::uint64_t maxBytes, std::string& bytes) {
  bytes.clear();
  lastError.clear();
  if (archive == nullptr) return Entry::damaged;
  const zip_int64_t index = zip_name_locate(archive, name.c_str(), ZIP_FL_ENC_RAW);
  if (index < 0) return Entry::missing;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
    lastError = name + ": " + zip_strerror(archive);
    return Entry::damaged;
  }
  if ((stat.valid & ZIP_STAT_SIZE) != 0 && stat.size > maxBytes) {
    lastError =
        name + ": declares " + std::to_string(stat.size) + " bytes, over the limit of " + std::to_string(maxBytes);
    return Entry::tooLarge;
  }
  zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
  if (file == nullptr) {
    lastError = name + ": " + zip_strerror(archive);
    return Entry::damaged;
  }
  // Inflation stops one byte past the declared size: a size the headers
  // misstate is a damaged archive, and a declared size within the cap
  // bounds what is held.
  const bool declared = (stat.valid & ZIP_STAT_SIZE) != 0;
  const std::uint64_t limit = declared ? stat.size : maxBytes;
  // Cannot reserve more than `maxBytes`, since a larger declared size has already returned.
  if (declared) bytes.reserve(static_cast<std::size_t>(stat.size));
  char buffer[65536];
  Entry result = Entry::found;
  for (;;) {
    // One byte past the limit is enough to know the entry is over it.
    const std::uint64_t left = limit - bytes.size();
    // Adding 1 only when `left` is below the buffer size keeps `want` within the buffer and avoids
    // overflow at a huge limit. With a limit of 10, the first call asks for 11 bytes.
    const std::size_t want = left < sizeof buffer ? static_cast<std::size_t>(left) + 1 : sizeof buffer;
    const zip_int64_t got = zip_fread(file, buffer, want);
    if (got < 0) {
      lastError = name + ": " + zip_file_strerror(file);
      result = Entry::damaged;
      break;
    }
    if (got == 0) break;
    if (bytes.size() + static_cast<std::uint64_t>(got) > limit) {
      lastError = declared ? name + ": inflates past the " + std::to_string(limit) + " bytes it declares"
                           : name + ": inflates past the limit of " + std::to_string(limit) + " bytes";
      result = Entry::tooLarge;
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  zip_fclose(file);
  // Catches the opposite case, an entry that ends early: 4096 bytes against a declared 5000 is
  // damaged.
  if (result == Entry::found && declared && bytes.size() != stat.size) {
    lastError = name + ": holds " + std::to_string(bytes.size()) + " bytes, not the " + std::to_string(stat.size) +
                " it declares";
    result = Entry::damaged;
  }
  if (result != Entry::found) bytes.clear();
  return result;
}

}  // namespace Zorvane3D
