// A colour attribute's text read and written one channel at a time.
#include "editor/attributes/ColorChannels.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zorvane3D;

namespace {

using Channels = ColorChannels::Channels;

TEST(ColorChannels, aColourTextGivesItsThreeBytesHexadecimalWithOrWithoutItsPrefix) {
  // Short texts fill from the blue end, so "0x1A" is blue 26. In "0xFF00FF00" the top FF lies
  // above bit 23 and drops out, leaving green.
  const struct {
    const char* text;
    Channels bytes;
  } cases[] = {
      {"0x000000", {0, 0, 0}},       {"0xFFFFFF", {255, 255, 255}}, {"0x00FF00", {0, 255, 0}},
      {"0xFF00FF", {255, 0, 255}},   {"0X0000ff", {0, 0, 255}},     {"FF8000", {255, 128, 0}},
      {"ff8000", {255, 128, 0}},     {"0x1A", {0, 0, 26}},          {"0xFF00FF00", {0, 255, 0}},
      {"", {0, 0, 0}},               {"#FF0000", {0, 0, 0}},        {"zz", {0, 0, 0}},
      {"0x12zz", {0, 0, 0x12}},
  };
  for (const auto& c : cases) EXPECT_EQ(ColorChannels::parse(c.text), c.bytes) << c.text;
}

TEST(ColorChannels, threeBytesAreWrittenAsSixUpperCaseDigitsZerosIncluded) {
  const struct {
    Channels bytes;
    const char* text;
  } cases[] = {
      {{0, 0, 0}, "0x000000"},     {{255, 255, 255}, "0xFFFFFF"}, {{0, 255, 0}, "0x00FF00"},
      {{255, 0, 0}, "0xFF0000"},   {{0, 0, 255}, "0x0000FF"},     {{10, 11, 12}, "0x0A0B0C"},
      {{300, -4, 128}, "0xFF0080"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColorChannels::format(c.bytes), c.text);
    // The row with 300 and -4 is written clamped and would read back as 255 and 0, so it is left
    // out of the round trip.
    if (c.bytes[0] <= 255 && c.bytes[1] >= 0) {
      EXPECT_EQ(ColorChannels::parse(c.text), c.bytes) << "read back";
    }
  }
}

TEST(ColorChannels, eachChannelTypedIsItsByteZeroAnd255Included) {
  // Text without a digit gives nothing rather than 0, which is kept apart from a typed "0" or
  // "-1". The eleven nines would overflow an int if they were simply added up.
  const struct {
    const char* typed;
    std::optional<int> byte;
  } cases[] = {
      {"0", 0},       {"255", 255}, {"128", 128},  {"7", 7},          {"007", 7},
      {" 12", 12},    {"+9", 9},    {"256", 255},  {"99999999999", 255}, {"-1", 0},
      {"-0", 0},      {"12ab", 12}, {"", std::nullopt}, {"-", std::nullopt}, {"abc", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ColorChannels::typedChannel(c.typed), c.byte) << '"' << c.typed << '"';
}

TEST(ColorChannels, aFieldShowsItsByteInDecimal) {
  // Both ends of the range and each length from one to three digits.
  for (const int byte : {0, 1, 9, 10, 128, 254, 255}) {
    EXPECT_EQ(ColorChannels::channelText(byte), std::to_string(byte));
    EXPECT_EQ(ColorChannels::typedChannel(ColorChannels::channelText(byte)), byte) << "typed back";
  }
}

TEST(ColorChannels, pickerComponentsBecomeWholeBytes) {
  const float green[3] = {0.0f, 1.0f, 0.0f};
  // The parentheses around Channels{...} keep its commas from splitting the macro's arguments.
  EXPECT_EQ(ColorChannels::fromComponents(green), (Channels{0, 255, 0}));
  const float halves[3] = {0.5f, 128.0f / 255.0f, 1.5f};
  EXPECT_EQ(ColorChannels::fromComponents(halves), (Channels{127, 128, 255}));
  // Since the conversion truncates, a product landing just under a whole number would lose one;
  // all 256 bytes are tried to show that none does.
  for (int byte = 0; byte < 256; ++byte) {
    const float one[3] = {byte / 255.0f, byte / 255.0f, byte / 255.0f};
    EXPECT_EQ(ColorChannels::fromComponents(one)[0], byte);
  }
}

}  // namespace
