#include "utils/account/AccountReply.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vector>

using namespace Zorvane3D;
using nlohmann::json;

TEST(AccountReply, truthySuccessTakesBooleansNonZeroNumbersAndTwoTexts) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {R"({"success":true})", true},      {R"({"success":false})", false}, {R"({"success":1})", true},
      {R"({"success":2})", true},         {R"({"success":0})", false},     {R"({"success":0.5})", false},
      {R"({"success":"true"})", true},    {R"({"success":"1"})", true},    {R"({"success":"yes"})", false},
      {R"({"success":"True"})", false},   {R"({"success":null})", false},  {R"({})", false},
      {R"([{"success":true}])", false},   {R"({"success":4294967296})", false},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(AccountReply::isTruthySuccess(json::parse(text)), expected) << text;
  }
}

TEST(AccountReply, userIdIsTakenFromNumbersAndTextsOnly) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"user":{"id":42}})", "42"},       {R"({"user":{"id":"u-7"}})", "u-7"},
      {R"({"user":{"id":-3.9}})", "-3"},     {R"({"user":{"id":null}})", "kept"},
      {R"({"user":{"id":[1]}})", "kept"},    {R"({"user":"42"})", "kept"},
      {R"({"id":42})", "kept"},              {R"({"user":{}})", "kept"},
  };
  for (const auto& [text, expected] : cases) {
    std::string userId = "kept";
    AccountReply::applyUserId(json::parse(text), userId);
    EXPECT_EQ(userId, expected) << text;
  }
}

TEST(AccountReply, timeFieldsReadNumbersAndLeadingDecimalText) {
  const std::vector<std::pair<std::string, std::int64_t>> cases = {
      {R"({"t":1700000000})", 1700000000},
      {R"({"t":1700000000.9})", 1700000000},
      {R"({"t":"1700000000"})", 1700000000},
      {R"({"t":"  -12abc"})", -12},
      {R"({"t":"+5"})", 5},
      {R"({"t":"abc"})", 0},
      {R"({"t":""})", 0},
      {R"({"t":"99999999999999999999"})", 0},
      {R"({"t":true})", 0},
      {R"({"t":null})", 0},
      {R"({})", 0},
      {R"([1])", 0},
      {R"({"t":1e300})", INT64_MAX},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(AccountReply::readTimeField(json::parse(text), "t"), expected) << text;
  }
}
