/*
 * Unpacks an archive in two passes that share one open libzip handle. The first turns each entry
 * into a Plan and stops at the first entry it cannot accept. The second runs only when the whole
 * list passed, and writes the plans in archive order below a descriptor of the target folder. Each
 * helper returns false or an empty descriptor with the reason in `error`, and `extract` carries
 * that through `ok` to a single exit that releases the archive.
 */
#include "utils/storage/ZipExtractor.h"

#include "utils/core/FileDescriptor.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/FileManager.h"

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Zorvane3D {

namespace {

// One entry as it will be written: its name split into checked components.
struct Plan {
  zip_uint64_t index = 0;
  std::vector<std::string> components;
  bool folder = false;
  bool executable = false;
  std::uint64_t declaredSize = 0;
};

// Reads errno, so it must be called straight after the failed system call, before anything else
// can change it.
std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

std::string quoted(const std::string& name) { return "\"" + ZrvLog::printable(name) + "\""; }

// Splits at "/" and "\", dropping empty and "." steps; false for a rooted
// name, a ".." step or a name with nothing left.
bool splitEntryName(const std::string& name, std::vector<std::string>& components) {
  if (FileManager::isRootedName(name) || FileManager::hasParentTraversal(name)) return false;
  std::size_t start = 0;
  // The `<=` lets the loop run once more on an empty tail, which is dropped, so "a/" gives just
  // "a". The last round sets `end` to the size, so `start` passes it and the loop ends.
  // "lib\deep\a.jar" gives "lib", "deep", "a.jar".
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    if (!part.empty() && part != ".") components.push_back(std::move(part));
    start = end + 1;
  }
  return !components.empty();
}

bool planEntry(zip_t* archive, zip_uint64_t index, Plan& plan, std::string& error) {
  const char* rawName = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
  if (rawName == nullptr) {
    error = std::string("entry ") + std::to_string(index) + ": " + zip_strerror(archive);
    return false;
  }
  const std::string name = rawName;
  plan.index = index;
  if (!splitEntryName(name, plan.components)) {
    error = "entry " + quoted(name) + " would leave the folder";
    return false;
  }
  // Splitting drops a trailing separator, so whether the entry is a folder has to be read from the
  // full name. `back()` has a character to return because an empty name was refused above.
  plan.folder = name.back() == '/' || name.back() == '\\';
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  // The Unix mode sits in the upper 16 bits of the attributes and means something only when the
  // entry was made on Unix. Other entries skip this block and keep `executable` false.
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX) {
    const mode_t mode = static_cast<mode_t>(attributes >> 16);
    const mode_t type = mode & S_IFMT;
    if (type == S_IFDIR) {
      // A mode without type bits counts as a regular file. For example, 0100755 has type 0100000
      // and passes, while 0120777 has the link type and is refused.
      plan.folder = true;
    } else if (type != 0 && type != S_IFREG) {
      error = "entry " + quoted(name) + " is a link or a device";
      return false;
    }
    plan.executable = (mode & 0111) != 0;
  }
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, index, 0, &stat) != 0) {
    error = "entry " + quoted(name) + ": " + zip_strerror(archive);
    return false;
  }
  if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method != ZIP_EM_NONE) {
    error = "entry " + quoted(name) + " is encrypted";
    return false;
  }
  // An entry without a known size is planned as 0 bytes, and `write` then refuses it at its first
  // inflated byte.
  plan.declaredSize = (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0;
  // `write` only creates the folder for such an entry and never reads its data, so content is
  // refused here and not dropped silently.
  if (plan.folder && plan.declaredSize != 0) {
    error = "folder entry " + quoted(name) + " has content";
    return false;
  }
  return true;
}

// Opens (creating when missing) the folder of `components[0..count)` below
// `root`, never following a link.
FileDescriptor openFolder(int root, const std::vector<std::string>& components, std::size_t count, std::string& error) {
  // Works on a duplicate, so the caller's `root` stays open for the next entry. With `count` 0, as
  // for a file at the top level, the duplicate itself is the result.
  FileDescriptor current(::dup(root));
  for (std::size_t i = 0; i < count && current.get() >= 0; ++i) {
    const char* part = components[i].c_str();
    // EEXIST is accepted because earlier entries may have made the folder. It does not say what
    // exists there: the `openat` below decides, and fails on a file or a link.
    if (::mkdirat(current.get(), part, 0755) != 0 && errno != EEXIST) {
      error = systemError("cannot create folder " + quoted(components[i]));
      return FileDescriptor();
    }
    FileDescriptor next(::openat(current.get(), part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (next.get() < 0) {
      error = systemError("cannot open folder " + quoted(components[i]));
      return FileDescriptor();
    }
    current = std::move(next);
  }
  if (current.get() < 0 && error.empty()) error = systemError("cannot open the folder");
  return current;
}

bool writeEntryBytes(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // A write may take fewer bytes than asked, so the loop moves on by what was taken and repeats
    // a call that a signal interrupted.
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

class Extraction {
 public:
  Extraction(zip_t* archive, int root, const ZipExtractLimits& limits) : archive(archive), root(root), limits(limits) {}

  bool write(const Plan& plan, std::string& error) {
    const std::string name = joined(plan.components);
    if (plan.folder) {
      return openFolder(root, plan.components, plan.components.size(), error).get() >= 0;
    }
    // The last component is the file itself, so only those before it are opened as folders.
    FileDescriptor folder = openFolder(root, plan.components, plan.components.size() - 1, error);
    if (folder.get() < 0) return false;
    // O_EXCL fails on a name that already exists, including two names that differ only by case on
    // a file system that ignores case. Mode 0600 keeps the file private until its content is
    // complete.
    FileDescriptor file(::openat(folder.get(), plan.components.back().c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.get() < 0) {
      error = systemError("cannot create " + quoted(name));
      return false;
    }
    zip_file_t* entry = zip_fopen_index(archive, plan.index, 0);
    if (entry == nullptr) {
      error = quoted(name) + ": " + zip_strerror(archive);
      return false;
    }
    // Held to its declared size on the inflated bytes; the declared sizes
    // are held to the total, so the bytes written never pass it either.
    const std::uint64_t cap = std::min(plan.declaredSize, limits.maxEntryBytes);
    std::uint64_t written = 0;
    bool ok = true;
    char buffer[65536];
    for (;;) {
      const zip_int64_t got = zip_fread(entry, buffer, sizeof buffer);
      if (got < 0) {
        error = quoted(name) + ": " + zip_file_strerror(entry);
        ok = false;
        break;
      }
      if (got == 0) break;
      written += static_cast<std::uint64_t>(got);
      // Checked before the chunk is written, so the file never holds more than `cap` bytes. With
      // 10 declared, a first chunk of 65536 ends the extraction with the file still empty.
      if (written > cap) {
        error = quoted(name) + " inflates past " + std::to_string(cap) + " bytes";
        ok = false;
        break;
      }
      if (!writeEntryBytes(file.get(), buffer, static_cast<std::size_t>(got))) {
        error = systemError("cannot write " + quoted(name));
        ok = false;
        break;
      }
    }
    zip_fclose(entry);
    // Set through the descriptor after the last byte, so the umask does not alter it. Choosing
    // between two fixed modes is what drops setuid, setgid and sticky bits.
    if (ok && ::fchmod(file.get(), plan.executable ? 0755 : 0644) != 0) {
      error = systemError("cannot set the mode of " + quoted(name));
      ok = false;
    }
    return ok;
  }

 private:
  static std::string joined(const std::vector<std::string>& components) {
    std::string name;
    for (const std::string& part : components) name += (name.empty() ? "" : "/") + part;
    return name;
  }

  // The archive, the root descriptor and the limits are borrowed: `extract` owns or receives them
  // and must keep them alive while this object is used.
  zip_t* archive;
  int root;
  const ZipExtractLimits& limits;
};

}  // namespace

bool ZipExtractor::extract(const std::string& zipPath, const std::string& folder, const ZipExtractLimits& limits,
                           std::string& error) {
  int openError = 0;
  zip_t* archive = zip_open(zipPath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &openError);
  if (archive == nullptr) {
    zip_error_t details;
    zip_error_init_with_code(&details, openError);
    error = std::string("not a readable zip archive: ") + zip_error_strerror(&details);
    zip_error_fini(&details);
    return false;
  }
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  std::vector<Plan> plans;
  bool ok = count >= 0;
  if (!ok) error = zip_strerror(archive);
  // The cast is reached only when `count` is not negative; otherwise -1 would turn into a huge
  // number.
  if (ok && static_cast<std::uint64_t>(count) > limits.maxEntries) {
    error = "the archive has " + std::to_string(count) + " entries, over the limit of " +
            std::to_string(limits.maxEntries);
    ok = false;
  }
  // Every name is checked before the first byte is written.
  std::unordered_set<std::string> seen;
  std::uint64_t declaredTotal = 0;
  for (zip_int64_t i = 0; ok && i < count; ++i) {
    Plan plan;
    ok = planEntry(archive, static_cast<zip_uint64_t>(i), plan, error);
    if (!ok) break;
    std::string key;
    // The key is built from the split components, so "ok\first" and "ok/./first" both become
    // "ok/first/", and a folder "d/" collides with a file "d". The messages below cut off the
    // final slash.
    for (const std::string& part : plan.components) key += part + '/';
    if (!seen.insert(key).second) {
      error = "the name " + quoted(key.substr(0, key.size() - 1)) + " appears twice";
      ok = false;
    } else if (plan.declaredSize > limits.maxEntryBytes) {
      error = quoted(key.substr(0, key.size() - 1)) + " declares " + std::to_string(plan.declaredSize) +
              " bytes, over the limit of " + std::to_string(limits.maxEntryBytes);
      ok = false;
    } else if ((declaredTotal += plan.declaredSize) > limits.maxTotalBytes) {
      error = "the archive declares more than " + std::to_string(limits.maxTotalBytes) + " bytes";
      ok = false;
    }
    plans.push_back(std::move(plan));
  }
  if (ok) {
    FileDescriptor root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (root.get() < 0) {
      error = systemError("cannot open the extraction folder");
      ok = false;
    }
    Extraction extraction(archive, root.get(), limits);
    // `ok` is tested first, so a root that failed to open is never used.
    for (std::size_t i = 0; ok && i < plans.size(); ++i) ok = extraction.write(plans[i], error);
  }
  zip_discard(archive);
  return ok;
}

}  // namespace Zorvane3D
