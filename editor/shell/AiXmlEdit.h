#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace Zorvane3D {

// What the AI chat panel and the agents' tools share when they edit the game
// from a JSON list of operations: the edited copy of the game XML, and the
// code-schema violations a text has or an edit brings in. Stateless; main
// thread only (the schema's queries cache their answers).
namespace AiXmlEdit {

// The most violations a check lists.
inline constexpr int kViolationBudget = 12;

// `operations` (an array, an object whose values are the operations in key
// order, or null) applied to a copy of `currentXml`, the changes marked. A
// "createDocument" operation, wherever it stands, gives its "xml" instead.
// Empty, with `error` set, when nothing could be applied; an edited text
// can still come with the last failure in `error`. A malformed list throws
// nlohmann's type error.
std::string buildEditedXml(const nlohmann::json& operations, const std::string& currentXml, std::string& error);

// The schema violations of `xml`, at most kViolationBudget; one message for
// text that is not well-formed; none without a loaded schema.
std::vector<std::string> validateAgainstSchema(const std::string& xml);

// The violations of `after`, in its order, whose exact text `before` does
// not have; a message repeated in `after` stays repeated.
std::vector<std::string> introducedViolations(const std::string& before, const std::string& after);

}  // namespace AiXmlEdit

}  // namespace Zorvane3D
