/*
 * Turns a list of AI edit operations into new game XML and checks XML against the code schema. An
 * edit either takes a complete replacement document or merges the operations into a parsed copy of
 * the current one. The check is a separate step that the edit does not run itself; comparing the
 * results before and after an edit singles out the problems it added.
 */
#include "editor/shell/AiXmlEdit.h"

#include "engine/document/CodeSchema.h"
#include "engine/document/SchemaValidator.h"
#include "engine/script/ScriptParser.h"
#include "utils/ai/XmlMerge.h"
#include "utils/ai/XmlMergeSupport.h"
#include "utils/storage/XmlParseFailure.h"

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <unordered_set>

namespace Zorvane3D::AiXmlEdit {

namespace {

// The first "createDocument" decides, before the current XML is looked at;
// the operations after it are never read.
const nlohmann::json* findCreateDocument(const nlohmann::json& operations) {
  for (const nlohmann::json* operation : XmlMergeSupport::listAiOps(operations)) {
    if (XmlMergeSupport::textMember(*operation, "op") == "createDocument") return operation;
  }
  return nullptr;
}

std::string rawText(const pugi::xml_document& document) {
  std::ostringstream text;
  // Raw format writes no indentation or line breaks between elements.
  document.save(text, "", pugi::format_raw);
  return text.str();
}

}  // namespace

// An empty return value means failure, with the reason in error. A non-empty result can come with
// an error too, when only some of the operations applied.
std::string buildEditedXml(const nlohmann::json& operations, const std::string& currentXml, std::string& error) {
  if (const nlohmann::json* create = findCreateDocument(operations)) {
    // The replacement is returned as given, without being parsed, and works even when there is no
    // current XML.
    std::string replacement = XmlMergeSupport::textMember(*create, "xml");
    if (replacement.empty()) error = "createDocument had no xml.";
    return replacement;
  }
  if (currentXml.empty()) {
    error = "No game XML to edit.";
    return {};
  }
  pugi::xml_document document;
  // The default parse options keep no comments, processing instructions or declaration, so these
  // do not reappear in the edited text.
  if (!document.load_buffer(currentXml.data(), currentXml.size(), pugi::parse_default)) {
    error = "Failed to parse current game XML.";
    return {};
  }
  std::string lastFailure;
  // The operations change the parsed tree in place; currentXml itself stays as it was, so
  // returning early discards a failed edit.
  const int applied = XmlMerge::applyAiOps(document.document_element(), operations, lastFailure, true);
  if (applied == 0) {
    error = lastFailure.empty() ? "No changes could be applied." : lastFailure;
    return {};
  }
  error = lastFailure;
  return rawText(document);
}

// An empty list means that no violation was found or that no schema was available, so callers
// cannot tell the two apart.
std::vector<std::string> validateAgainstSchema(const std::string& xml) {
  ScriptParser* parser = nullptr;
  try {
    parser = ScriptParser::getInstance();
  } catch (const std::runtime_error&) {
    return {};  // no generator, so no schema to check against
  }
  const std::shared_ptr<CodeSchema>& schema = parser->getCodeSchema();
  if (!schema) return {};
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size(), pugi::parse_default);
  if (!parsed) {
    // Malformed XML gives this single message and no schema violations, since there is no complete
    // tree to validate.
    return {"XML is not well-formed: " + XmlParseFailure::of(parsed, xml).message() +
            ". Every tag must be closed correctly (use </If>, never </If var>)."};
  }
  std::vector<std::string> violations =
      SchemaValidator::validate(document.document_element(), *schema, kViolationBudget);
  // The validator finishes the element it is on past its budget.
  if (violations.size() > static_cast<std::size_t>(kViolationBudget)) violations.resize(kViolationBudget);
  return violations;
}

// Violations are compared by their message text alone. If the old XML gives A and the new one
// gives A, A and B, only B is returned, because each copy of a known message is dropped. The
// remaining messages keep their order.
std::vector<std::string> introducedViolations(const std::string& before, const std::string& after) {
  const std::vector<std::string> earlier = validateAgainstSchema(before);
  const std::unordered_set<std::string> known(earlier.begin(), earlier.end());
  std::vector<std::string> introduced = validateAgainstSchema(after);
  introduced.erase(std::remove_if(introduced.begin(), introduced.end(),
                                  [&known](const std::string& message) { return known.count(message) > 0; }),
                   introduced.end());
  return introduced;
}

}  // namespace Zorvane3D::AiXmlEdit
