/*
 * Reads JSON text into a value and writes a value back as text. parse drives the library's event
 * parser over a builder that passes events on to the DOM builder while counting open containers,
 * then turns the outcome into a status. A half-built value never reaches the caller, since parsing
 * fills a local one first.
 */
#include "editor/mcp/McpJson.h"

namespace Zorvane3D::McpJson {

namespace {

// nlohmann's own DOM builder, stopped as soon as a container opens past
// kMaxDepth: the check costs nothing extra, and nothing deep is built.
class DepthCappedBuilder {
 public:
  using Json = nlohmann::json;
  using Dom = nlohmann::detail::json_sax_dom_parser<Json>;

  explicit DepthCappedBuilder(Json& out) : dom(out, /*allow_exceptions=*/false) {}

  bool null() { return dom.null(); }
  bool boolean(bool value) { return dom.boolean(value); }
  bool number_integer(Json::number_integer_t value) { return dom.number_integer(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return dom.number_unsigned(value); }
  bool number_float(Json::number_float_t value, const Json::string_t& text) { return dom.number_float(value, text); }
  bool string(Json::string_t& value) { return dom.string(value); }
  bool binary(Json::binary_t& value) { return dom.binary(value); }
  bool key(Json::string_t& value) { return dom.key(value); }
  bool start_object(std::size_t size) { return enter() && dom.start_object(size); }
  bool end_object() {
    --depth;
    return dom.end_object();
  }
  bool start_array(std::size_t size) { return enter() && dom.start_array(size); }
  bool end_array() {
    --depth;
    return dom.end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
    return dom.parse_error(position, token, error);
  }

  bool tooDeep = false;

 private:
  bool enter() {
    // The count rises before the container is built: the 64th nested one brings depth to 64 and
    // passes, the 65th is refused. Returning false makes sax_parse stop there.
    if (++depth > kMaxDepth) {
      tooDeep = true;
      return false;
    }
    return true;
  }

  Dom dom;
  int depth = 0;
};

}  // namespace

ParseStatus parse(std::string_view text, nlohmann::json& out) {
  nlohmann::json parsed;
  DepthCappedBuilder builder(parsed);
  const bool ok = nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json,
                                            /*strict=*/true, /*ignore_comments=*/false);
  out = nullptr;
  // Asked before ok, because a refused container makes sax_parse return false too and would
  // otherwise read as a syntax error.
  if (builder.tooDeep) return ParseStatus::tooDeep;
  if (!ok) return ParseStatus::syntax;
  out = std::move(parsed);
  return ParseStatus::ok;
}

std::string write(const nlohmann::json& value, int indent) {
  return value.dump(indent, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::replace);
}

}  // namespace Zorvane3D::McpJson
