#pragma once

// JSON as the MCP server reads and writes it: request bodies come from
// outside, and the texts of replies and tool results may hold bytes that are
// not UTF-8 (log lines, file and object names).

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace Zorvane3D::McpJson {

// Copying, comparing and writing a value recurse once per level, so deeper
// bodies are refused before anything below this depth is built.
constexpr int kMaxDepth = 64;

enum class ParseStatus { ok, syntax, tooDeep };

// Strict JSON: one value, optional surrounding whitespace, no comments,
// valid UTF-8 in strings. `out` is null unless the status is ok.
ParseStatus parse(std::string_view text, nlohmann::json& out);

// Compact (or indented by `indent` spaces), members in name order, raw
// UTF-8; bytes that are not UTF-8 are written as U+FFFD. Used for replies and
// for the JSON texts tools return.
std::string write(const nlohmann::json& value, int indent = -1);

}  // namespace Zorvane3D::McpJson
