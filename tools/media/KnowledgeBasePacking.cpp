/*
 * Builds the bytes of a knowledge base file in steps: sectionTable joins the sections into one
 * payload, compress turns it into a zlib stream, and fileBytes puts a header before the scrambled
 * stream. packFile chains the last two for a finished payload. The functions keep no state, so a
 * single step can also be used alone.
 */
#include "tools/media/KnowledgeBasePacking.h"

#include <zlib.h>

#include <limits>
#include <stdexcept>

#include "utils/ai/AiKnowledgeBaseFormat.h"

namespace Zorvane3D::KnowledgeBasePacking {

namespace Format = AiKnowledgeBaseFormat;

namespace {

// Shifting makes the byte order independent of the machine: 300 in 4 bytes becomes 2C 01 00 00.
// Higher bytes that do not fit `size` are dropped, so callers check ranges first.
void appendLittleEndian(std::string& out, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string sectionTable(const std::vector<Section>& sections) {
  std::string table(Format::kSectionMagic.begin(), Format::kSectionMagic.end());
  appendLittleEndian(table, sections.size(), 4);
  for (const auto& [name, text] : sections) {
    if (name.size() > 255) throw std::length_error("section name longer than 255 bytes: " + name.substr(0, 64));
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
      throw std::length_error("section text longer than 4 GiB: " + name);
    }
    // The name length takes one byte and the text length four, hence the two limits checked above.
    table.push_back(static_cast<char>(name.size()));
    table += name;
    appendLittleEndian(table, text.size(), 4);
    table += text;
  }
  return table;
}

std::string compress(const std::string& payload) {
  // compressBound gives the worst-case size, so the buffer is large enough; compress2 then
  // replaces `size` with the bytes really used, and the resize cuts off the rest.
  uLongf size = compressBound(payload.size());
  std::string stream(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(stream.data()), &size, reinterpret_cast<const Bytef*>(payload.data()),
                payload.size(), Z_BEST_COMPRESSION) != Z_OK) {
    throw std::runtime_error("zlib could not compress the knowledge base");
  }
  stream.resize(size);
  return stream;
}

// The declared size is written as given, without comparing it to the stream.
std::string fileBytes(const std::string& zlibStream, std::uint64_t declaredSize) {
  std::string file(Format::kIdentity.begin(), Format::kIdentity.end());
  appendLittleEndian(file, declaredSize, 8);
  // scramble works in place, so it gets a copy; the header stays unscrambled.
  std::string body = zlibStream;
  Format::scramble(body);
  return file + body;
}

std::string packFile(const std::string& payload) { return fileBytes(compress(payload), payload.size()); }

}  // namespace Zorvane3D::KnowledgeBasePacking
