#include "utils/ai/AiKnowledgeBase.h"

#include <zlib.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <new>

#include "utils/ai/AiKnowledgeBaseFormat.h"
#include "utils/storage/FileManager.h"

namespace Zorvane3D {

namespace Format = AiKnowledgeBaseFormat;

namespace {

std::uint64_t readLittleEndian(std::string_view bytes, std::size_t offset, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < size; ++i) {
    value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
  }
  return value;
}

// Inflates into a buffer of the declared size: a stream that would give
// more fails, so a small file cannot make the reader allocate without end.
// The buffer is left uninitialised so that only the pages written are used.
std::string inflatePayload(std::string_view file, std::uint64_t declared) {
  std::string body(file.substr(Format::kHeaderSize));
  Format::scramble(body);
  std::unique_ptr<char[]> buffer(new char[declared]);
  uLongf produced = declared;
  if (uncompress(reinterpret_cast<Bytef*>(buffer.get()), &produced, reinterpret_cast<const Bytef*>(body.data()),
                 body.size()) != Z_OK) {
    return {};
  }
  return std::string(buffer.get(), produced);
}

// Reads the section table after the magic; a record that runs past the end
// rejects the whole table.
bool readSections(std::string_view payload, AiKnowledgeBase::Content& content) {
  const std::uint64_t count = readLittleEndian(payload, 4, 4);
  std::size_t offset = 8;
  for (std::uint64_t record = 0; record < count; ++record) {
    if (payload.size() - offset < 1) return false;
    const std::size_t nameSize = static_cast<unsigned char>(payload[offset]);
    offset += 1;
    if (payload.size() - offset < nameSize + 4) return false;
    std::string name(payload.substr(offset, nameSize));
    offset += nameSize;
    const std::uint64_t textSize = readLittleEndian(payload, offset, 4);
    offset += 4;
    if (payload.size() - offset < textSize) return false;
    content.sections[name] = std::string(payload.substr(offset, textSize));
    content.order.push_back(std::move(name));
    offset += textSize;
  }
  return true;
}

AiKnowledgeBase::Content contentOf(std::string payload) {
  AiKnowledgeBase::Content content;
  if (payload.size() < 8 || !std::equal(Format::kSectionMagic.begin(), Format::kSectionMagic.end(), payload.begin())) {
    content.prompt = std::move(payload);
    return content;
  }
  if (!readSections(payload, content)) return {};
  for (const std::string& name : content.order) {
    if (name != "mcp") content.prompt += content.sections[name];
  }
  return content;
}

std::string readKnowledgeFile() {
  try {
    return FileManager::openFile("ai_kb.dat", "General");
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    // No file, or the resource system not started yet: an empty knowledge base.
    return {};
  }
}

// Loaded on the first call, once, however many threads ask at the same
// time; a load that throws (out of memory) is tried again on the next call.
const AiKnowledgeBase::Content& knowledgeSections() {
  static const AiKnowledgeBase::Content loaded = AiKnowledgeBase::decode(readKnowledgeFile());
  return loaded;
}

}  // namespace

std::optional<std::uint64_t> AiKnowledgeBase::declaredPayloadSize(std::string_view file) {
  if (file.size() <= Format::kHeaderSize) return std::nullopt;
  if (!std::equal(Format::kIdentity.begin(), Format::kIdentity.end(), file.begin())) return std::nullopt;
  const std::uint64_t declared = readLittleEndian(file, Format::kIdentity.size(), 8);
  if (declared < 1 || declared > Format::kMaxPayloadSize) return std::nullopt;
  return declared;
}

AiKnowledgeBase::Content AiKnowledgeBase::decode(std::string_view file) {
  const std::optional<std::uint64_t> declared = declaredPayloadSize(file);
  return contentOf(declared ? inflatePayload(file, *declared) : std::string());
}

const std::string& AiKnowledgeBase::systemPrompt() { return knowledgeSections().prompt; }

const std::string& AiKnowledgeBase::section(const std::string& name) {
  static const std::string empty;
  const Content& content = knowledgeSections();
  const auto found = content.sections.find(name);
  return found == content.sections.end() ? empty : found->second;
}

}  // namespace Zorvane3D
