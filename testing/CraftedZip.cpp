/*
 * Builds a ZIP archive in memory, field by field. Two strings grow side by side: the archive takes
 * the local header, name and data of an entry, while the directory takes its central record, which
 * points back by offset. After the last entry the directory and its end record are appended. Names
 * and declared sizes go in unchecked.
 */
#include "testing/CraftedZip.h"

#include <zlib.h>

#include <stdexcept>

namespace Zorvane3D::Testing {

namespace {

// Low byte first, as ZIP stores integers; bits above the sixteenth are dropped.
void put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xff);
  out += static_cast<char>((value >> 8) & 0xff);
}

// Low half first: 0x04034b50 comes out as the bytes 50 4b 03 04.
void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xffff);
  put16(out, value >> 16);
}

std::string rawDeflate(const std::string& content) {
  z_stream stream{};
  // The negative window bits ask zlib for a raw stream without its header and checksum, which is
  // what ZIP method 8 holds.
  if (deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflate");
  // deflateBound gives the worst case, so a single Z_FINISH call has room to end the stream; the
  // surplus is cut off afterwards.
  std::string out(deflateBound(&stream, content.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
  stream.avail_in = static_cast<uInt>(content.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

}  // namespace

std::string craftZip(const std::vector<CraftedZipEntry>& entries) {
  std::string archive;
  std::string directory;
  for (const CraftedZipEntry& entry : entries) {
    const std::string data = entry.deflated ? rawDeflate(entry.content) : entry.content;
    // The checksum covers the uncompressed content, whatever size is declared.
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(entry.content.data()), static_cast<uInt>(entry.content.size())));
    const std::uint32_t size = entry.declaredSize.value_or(static_cast<std::uint32_t>(entry.content.size()));
    const std::uint32_t method = entry.deflated ? 8 : 0;
    // Taken before the local header is appended, so it points at that header: 0 for the first
    // entry.
    const auto offset = static_cast<std::uint32_t>(archive.size());

    put32(archive, 0x04034b50);
    put16(archive, 20);  // version needed
    put16(archive, 0);   // flags
    put16(archive, method);
    put32(archive, 0);   // time and date
    put32(archive, crc);
    put32(archive, static_cast<std::uint32_t>(data.size()));
    put32(archive, size);
    put16(archive, static_cast<std::uint32_t>(entry.name.size()));
    put16(archive, 0);
    archive += entry.name;
    archive += data;

    put32(directory, 0x02014b50);
    put16(directory, entry.unixMode ? (3u << 8) | 20 : 20);  // made by Unix or DOS
    put16(directory, 20);
    put16(directory, 0);
    put16(directory, method);
    put32(directory, 0);
    put32(directory, crc);
    put32(directory, static_cast<std::uint32_t>(data.size()));
    put32(directory, size);
    put16(directory, static_cast<std::uint32_t>(entry.name.size()));
    put16(directory, 0);  // extra
    put16(directory, 0);  // comment
    put16(directory, 0);  // disk
    put16(directory, 0);  // internal attributes
    // The mode sits in the upper 16 bits: 0100644 is 0x81a4 and becomes 0x81a40000.
    put32(directory, entry.unixMode ? *entry.unixMode << 16 : 0);
    put32(directory, offset);
    directory += entry.name;
  }
  // Must be read before the directory is appended, or it would point past its start.
  const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
  archive += directory;
  put32(archive, 0x06054b50);
  put16(archive, 0);
  put16(archive, 0);
  put16(archive, static_cast<std::uint32_t>(entries.size()));
  put16(archive, static_cast<std::uint32_t>(entries.size()));
  put32(archive, static_cast<std::uint32_t>(directory.size()));
  put32(archive, directoryOffset);
  put16(archive, 0);
  return archive;
}

}  // namespace Zorvane3D::Testing
