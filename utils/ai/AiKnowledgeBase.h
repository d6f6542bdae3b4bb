#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Zorvane3D {

// The AI knowledge base: the in-editor assistant's system prompt and the
// documentation sections the MCP server hands to agents, read once per
// process from "ai_kb.dat" of the resource group "General". A missing or
// damaged file gives empty texts, never an error; callers treat an empty
// text as a missing knowledge base.
class AiKnowledgeBase {
 public:
  // What a file decodes to.
  struct Content {
    std::map<std::string, std::string> sections;
    // Section names in file order; a repeated name is listed each time.
    std::vector<std::string> order;
    std::string prompt;
  };

  AiKnowledgeBase() = delete;

  // Every section but "mcp", in file order, joined without separators. The
  // first call of either operation loads the file; the references stay
  // valid for the whole process and may be read from any thread.
  static const std::string& systemPrompt();
  // The section of exactly this name, or an empty text.
  static const std::string& section(const std::string& name);

  // The declared payload size of a file whose header is sound: longer than
  // the header, the identity constant, and a size from 1 to 64 MiB.
  static std::optional<std::uint64_t> declaredPayloadSize(std::string_view file);
  // The whole decoding of a file's bytes; any fault gives empty content.
  static Content decode(std::string_view file);
};

}  // namespace Zorvane3D
