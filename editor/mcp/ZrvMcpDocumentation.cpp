/*
 * Serves documentation text from the knowledge base in two ways: as resources read by URI and as a
 * tool that takes a section name. Both resolve the name through knowledgeSectionFor, so they
 * accept the same names. The resource path returns bare text and uses an empty string for failure,
 * while the tool path wraps its text or error message in a JSON result. Only the tool treats
 * examples specially, splitting them at their headings to list them or to fetch one by title.
 */
#include "editor/mcp/ZrvMcpTools.h"

#include "utils/ai/AiKnowledgeBase.h"

#include <stdexcept>
#include <string_view>
#include <vector>

namespace Zorvane3D {

using nlohmann::json;

namespace {

constexpr std::string_view kDocsPrefix = "zorvane3d://docs/";

// The knowledge-base section behind a documentation name; empty for none.
std::string knowledgeSectionFor(const std::string& name) {
  // The stored key "instructions" is not itself accepted, and case matters, so "RULES" gives an
  // empty result too.
  if (name == "rules") return "instructions";
  if (name == "schema" || name == "assets" || name == "protocol" || name == "examples" || name == "mcp") return name;
  return {};
}

struct ExampleEntry {
  std::string title;
  std::string description;
  std::string body;
};

// The example games of the "examples" section: each starts at a line
// beginning with "## "; its description is the text before its first code
// fence. Lines of "====..." (more than three characters) are separators.
std::vector<ExampleEntry> splitExamples(const std::string& text) {
  std::vector<ExampleEntry> entries;
  bool open = false;
  bool inDescription = false;
  ExampleEntry entry;
  auto close = [&] {
    // Called before the first heading, this does nothing, so text ahead of that heading belongs to
    // no entry.
    if (!open) return;
    while (!entry.body.empty() && entry.body.back() == '\n') entry.body.pop_back();
    entries.push_back(std::move(entry));
    // The move leaves the strings in an unspecified state, so the next entry needs a fresh object.
    entry = ExampleEntry();
  };
  std::size_t start = 0;
  // With "<=", a text ending in a newline gets one last pass over an empty line; the newline this
  // adds is trimmed by close().
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    if (line.substr(0, 3) == "## ") {
      close();
      open = true;
      inDescription = true;
      entry.title = std::string(line.substr(3));
      entry.body = std::string(line) + '\n';
      continue;
    }
    if (!open) continue;
    // Separators are dropped before the append, so they reach neither body nor description.
    if (line.size() > 3 && line.substr(0, 4) == "====") continue;
    entry.body.append(line).push_back('\n');
    // Blank lines stay in the body but not in the description, so separate paragraphs are joined
    // by one space.
    if (!inDescription || line.empty()) continue;
    if (line.substr(0, 3) == "```") {
      inDescription = false;
    } else {
      if (!entry.description.empty()) entry.description.push_back(' ');
      entry.description.append(line);
    }
  }
  close();
  return entries;
}

// Only A to Z are folded, as 'C' (67) becomes 'c' (99). Other bytes, including those of UTF-8
// letters, must match exactly.
bool equalsIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : static_cast<char>(c); };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A string member that may be absent; any other type is the caller's fault,
// reported by the executor as the tool's failure.
std::string optionalText(const json& arguments, const char* key) {
  if (!arguments.is_object()) throw std::invalid_argument("arguments must be an object");
  const auto member = arguments.find(key);
  // An absent member reads like an empty string: no section is an unknown section, and no name
  // asks for the listing. An explicit null is not a string and throws below.
  if (member == arguments.end()) return {};
  if (!member->is_string()) throw std::invalid_argument(std::string("'") + key + "' must be a string");
  return member->get<std::string>();
}

}  // namespace

// The part of each URI after the prefix must be a name knowledgeSectionFor accepts, or
// readResource returns nothing for it.
std::vector<ZrvMcpProtocol::ResourceDefinition> ZrvMcpTools::resourceDefinitions() {
  return {
      {"zorvane3d://docs/rules", "Game-building rules",
       "The Zorvane3D game-building rules and hard-won conventions \u2014 read before building", "text/markdown"},
      {"zorvane3d://docs/schema", "Command reference",
       "Full command/attribute reference generated from codeSchema.xml \u2014 the ground truth", "text/markdown"},
      {"zorvane3d://docs/assets", "Available assets", "Texture, model and sound names usable in games",
       "text/markdown"},
      {"zorvane3d://docs/protocol", "Edit-ops contract", "The edit-operations JSON contract used by apply_edits",
       "text/markdown"},
      {"zorvane3d://docs/examples", "Example games", "Complete example games demonstrating canonical patterns",
       "text/markdown"},
  };
}

std::string ZrvMcpTools::readResource(const std::string& uri) {
  if (uri.compare(0, kDocsPrefix.size(), kDocsPrefix) != 0) return {};
  const std::string key = knowledgeSectionFor(uri.substr(kDocsPrefix.size()));
  if (key.empty()) return {};
  return AiKnowledgeBase::section(key);
}

json ZrvMcpTools::getDocumentation(const json& arguments) {
  const std::string key = knowledgeSectionFor(optionalText(arguments, "section"));
  if (key.empty()) {
    return errorResult("Unknown section \u2014 use rules | schema | assets | protocol | examples | mcp.");
  }
  const std::string& text = AiKnowledgeBase::section(key);
  // The name was valid here, so empty text means that the section has no content, which gets a
  // different message from a misspelt name.
  if (text.empty()) return errorResult("Documentation is unavailable (knowledge base missing from this build).");
  // "name" is read for examples only; with other sections it is ignored, whatever its type.
  if (key == "examples") return getExamples(text, optionalText(arguments, "name"));
  return textResult(text);
}

json ZrvMcpTools::getExamples(const std::string& examplesText, const std::string& name) {
  const std::vector<ExampleEntry> entries = splitExamples(examplesText);
  // Without headings there is nothing to list or look up, so the whole text is returned even when
  // a name was given.
  if (entries.empty()) return textResult(examplesText);
  if (name.empty()) {
    std::string listing =
        "Example games available (call get_documentation section:\"examples\" name:\"<Title>\" to fetch one's full "
        "XML):\n";
    for (const ExampleEntry& entry : entries) {
      listing += "- " + entry.title;
      if (!entry.description.empty()) listing += " \u2014 " + entry.description;
      listing += '\n';
    }
    return textResult(listing);
  }
  std::string titles;
  for (const ExampleEntry& entry : entries) {
    // The first match wins, so a later example with the same title cannot be fetched.
    if (equalsIgnoringAsciiCase(entry.title, name)) return textResult(entry.body);
    if (!titles.empty()) titles += ", ";
    titles += entry.title;
  }
  return errorResult("No example named \"" + name + "\". Available: " + titles + ".");
}

}  // namespace Zorvane3D
