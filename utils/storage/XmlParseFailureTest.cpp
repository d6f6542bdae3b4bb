/*
 * Runs broken XML through pugixml and checks the line, column and reason that XmlParseFailure
 * derives from the result. One test uses real parser stops, the other a result filled in by hand.
 */
#include "utils/storage/XmlParseFailure.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

using namespace Zorvane3D;

namespace {

XmlParseFailure failureOf(const std::string& text) {
  pugi::xml_document document;
  const pugi::xml_parse_result result = document.load_buffer(text.data(), text.size(), pugi::parse_default);
  // Guards the table itself: a text that parsed after all would leave no failure to describe.
  EXPECT_FALSE(result) << text;
  return XmlParseFailure::of(result, text);
}

}  // namespace

// The expected positions and reasons follow pugixml's own stops and wording, so a change in either
// shows up here.
TEST(XmlParseFailure, namesTheLineAndTheColumnInCharactersOfWhereTheParserStopped) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t line;
    std::size_t column;
    const char* reason;
  };
  const Case cases[] = {
      {"an attribute without quotes", "<Quillmoor3D>\n  <Level name=\"A\">\n    <Cube name=box/>\n  </Level>\n</Quillmoor3D>",
       3, 16, "Error parsing element attribute"},
      {"an element left open", "<Quillmoor3D><Level name=\"A\">", 1, 29, "Start-end tags mismatch"},
      {"nothing at all", "", 1, 1, "No document element found"},
      {"lines ended by CR LF", "<a>\r\n<b>\r\n</c>", 3, 3, "Start-end tags mismatch"},
      // Each of the two letters is two bytes, one character.
      {"characters of two bytes before it", "<a>\n\t<\xC3\xA9 x=\"\xC3\xA9\" <", 2, 11, "Error parsing start element tag"},
      {"a byte-order mark, which shows as nothing", "\xEF\xBB\xBF<a><b></a>", 1, 9, "Start-end tags mismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const XmlParseFailure failure = failureOf(c.text);
    EXPECT_EQ(failure.line, c.line);
    EXPECT_EQ(failure.column, c.column);
    EXPECT_EQ(failure.reason, c.reason);
    EXPECT_EQ(failure.message(), "Invalid XML at line " + std::to_string(c.line) + ", column " +
                                     std::to_string(c.column) + ": " + c.reason);
  }
}

// The text has 7 bytes, so offset 500 is cut to 7; the three characters after the line feed put
// the column at 4.
TEST(XmlParseFailure, anOffsetPastTheTextIsTakenAsItsEnd) {
  pugi::xml_parse_result result;
  result.status = pugi::status_end_element_mismatch;
  result.offset = 500;
  const XmlParseFailure failure = XmlParseFailure::of(result, "<a>\n<b>");
  EXPECT_EQ(failure.offset, 7u);
  EXPECT_EQ(failure.line, 2u);
  EXPECT_EQ(failure.column, 4u);
}
