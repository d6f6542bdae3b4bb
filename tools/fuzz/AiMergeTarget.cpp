// The assistant's edit operations merged with the user's edits: the
// operation list arrives from an AI provider or an MCP client, the documents
// may be anything the user loaded. The input is the base document, a line
// "====", the user's current document, a line "====", then the operations as
// JSON (text that is not JSON stands for an empty list).
#include "tools/fuzz/FuzzRegistry.h"
#include "utils/ai/XmlMerge.h"
#include "utils/storage/XmlTreeWalk.h"

#include <nlohmann/json.hpp>

#include <set>
#include <sstream>

namespace Zorvane3D::Fuzz {

namespace {

using nlohmann::json;

constexpr std::string_view kSeparator = "\n====\n";

std::string_view section(std::string_view& input) {
  const auto end = input.find(kSeparator);
  const std::string_view head = input.substr(0, end);
  input = end == std::string_view::npos ? std::string_view() : input.substr(end + kSeparator.size());
  return head;
}

bool parse(pugi::xml_document& document, std::string_view text) {
  return static_cast<bool>(document.load_buffer(text.data(), text.size(), pugi::parse_default));
}

// Whether two elements share an `id` or a `guidId` (an element's first
// attribute of that name, as every reader takes it).
bool repeatsIdentity(pugi::xml_node start) {
  std::set<std::string> seen;
  bool repeated = false;
  XmlTreeWalk::preOrder(start, [&](pugi::xml_node node) {
    for (const char* name : {"id", "guidId"}) {
      const char* value = node.attribute(name).value();
      if (*value && !seen.insert(std::string(name) + '\n' + value).second) repeated = true;
    }
    return repeated ? XmlTreeWalk::Step::Stop : XmlTreeWalk::Step::Into;
  });
  return repeated;
}

std::string saved(const pugi::xml_document& document) {
  std::ostringstream text;
  document.save(text, "", pugi::format_raw, pugi::encoding_auto);
  return text.str();
}

class AiMergeTarget final : public FuzzTarget {
 public:
  void run(std::string_view input) override {
    const std::string baseXml(section(input));
    const std::string_view currentXml = section(input);
    json ops = json::parse(input.begin(), input.end(), nullptr, false);
    if (ops.is_discarded()) ops = nullptr;

    pugi::xml_document base;
    pugi::xml_document current;
    const bool baseParsed = parse(base, baseXml);
    std::vector<XmlMerge::UserOp> userOps;
    if (baseParsed && parse(current, currentXml)) {
      userOps = XmlMerge::computeUserDiff(base.document_element(), current.document_element(), true);
    }
    const bool uniqueBase = baseParsed && !repeatsIdentity(base);

    try {
      pugi::xml_document edited;
      edited.append_copy(base.document_element());
      std::string error;
      XmlMerge::applyAiOps(edited.document_element(), ops, error, true);
      pugi::xml_document reread;
      if (baseParsed && !parse(reread, saved(edited))) throw FuzzFailure("an edited document does not parse");
      std::vector<std::string> messages;
      XmlMerge::detectConflicts(userOps, ops, base.document_element(), messages);
    } catch (const json::type_error&) {
      // A malformed operation is refused with the JSON library's type error.
    }

    for (auto winner : {XmlMerge::Winner::None, XmlMerge::Winner::Assistant, XmlMerge::Winner::User}) {
      std::string error;
      std::vector<XmlMerge::DroppedUserOp> dropped;
      std::string merged;
      try {
        merged = XmlMerge::merge(baseXml, ops, userOps, winner, error, dropped);
      } catch (const json::type_error&) {
        continue;
      }
      if (!baseParsed) {
        if (!merged.empty() || error != "merge: failed to parse base xml")
          throw FuzzFailure("an unparsable base merged");
        continue;
      }
      pugi::xml_document result;
      if (!parse(result, merged)) throw FuzzFailure("a merged document does not parse");
      if (uniqueBase && repeatsIdentity(result)) throw FuzzFailure("a merge gave one identity to two elements");
      for (const auto& op : dropped) {
        if (op.index >= userOps.size() || op.message.empty())
          throw FuzzFailure("a dropped user operation is misreported");
      }
    }
  }
};

}  // namespace

FuzzTargetInfo aiMergeTarget() {
  return {"ai-merge",
          {"\n====\n",
           R"({"op":"update","id":"1","attrs":{"a":1}})",
           R"({"op":"delete","id":"2"})",
           R"({"op":"insert","parentId":"1","xml":"<A id=\"3\" guidId=\"g3\"/>"})",
           R"({"op":"replace","id":"2","xml":"<B/>"})",
           R"("removeAttrs":["guidId"])",
           R"("after":"2")",
           R"("before":"1")",
           R"("id":"")",
           R"("id":3)",
           "[",
           "]",
           "{",
           "}",
           "null",
           R"(<G id="1" guidId="g1">)",
           "</G>",
           R"( guidId="g2")",
           R"( id="2")",
           R"( name="n")",
           "<![CDATA[x]]>",
           "&amp;",
           "\\u0000"},
          [] { return std::make_unique<AiMergeTarget>(); }};
}

}  // namespace Zorvane3D::Fuzz
