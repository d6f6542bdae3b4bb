#include "utils/storage/ZipWriter.h"

#include "utils/core/FailureReason.h"

#include <zip.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

constexpr zip_uint32_t kDeflateLevel = 6;

std::string describe(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// Why writing the archive failed: the system's reason where libzip had one
// while writing the file, else libzip's own words.
std::string closeFailure(::zip* archive, const std::string& path) {
  zip_error_t* error = zip_get_error(archive);
  switch (zip_error_code_zip(error)) {
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_WRITE:
    case ZIP_ER_SEEK:
    case ZIP_ER_CLOSE:
    case ZIP_ER_RENAME:
    case ZIP_ER_REMOVE:
      if (zip_error_system_type(error) == ZIP_ET_SYS && zip_error_code_system(error) != 0) {
        return systemReason("write", path, zip_error_code_system(error));
      }
      break;
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
      // A file added earlier, read only now.
      return "cannot read a file added to " + path + ": " + zip_error_strerror(error);
    default:
      break;
  }
  return path + ": " + zip_error_strerror(error);
}

}  // namespace

ZipWriter::ZipWriter(const std::string& path) : path(path) {
  int code = 0;
  archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (archive == nullptr) lastError = path + ": " + describe(code);
}

ZipWriter::~ZipWriter() { discard(); }

bool ZipWriter::addFile(const std::string& entryName, const std::string& sourcePath) {
  if (archive == nullptr) return false;
  // libzip reads the source only when the archive is written: a source
  // that is no readable file is refused here, where it can be named.
  std::error_code ec;
  if (!fs::is_regular_file(sourcePath, ec)) {
    lastError = sourcePath + ": not a readable file";
    return false;
  }
  // Opened, not asked about: access() answers for the real user, which
  // is not who reads the file.
  const int fd = ::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    lastError = systemReason("read", sourcePath, errno);
    return false;
  }
  ::close(fd);
  zip_source_t* source = zip_source_file(archive, sourcePath.c_str(), 0, -1);
  if (source == nullptr) {
    lastError = sourcePath + ": " + zip_strerror(archive);
    return false;
  }
  const zip_int64_t index = zip_file_add(archive, entryName.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
    lastError = entryName + ": " + zip_strerror(archive);
    return false;
  }
  if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, kDeflateLevel) != 0) {
    lastError = entryName + ": " + zip_strerror(archive);
    return false;
  }
  return true;
}

bool ZipWriter::close() {
  if (archive == nullptr) return false;
  if (zip_close(archive) != 0) {
    lastError = closeFailure(archive, path);
    discard();
    return false;
  }
  archive = nullptr;
  return true;
}

void ZipWriter::discard() {
  if (archive != nullptr) zip_discard(archive);
  archive = nullptr;
}

}  // namespace Zorvane3D
