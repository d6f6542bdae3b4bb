#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

namespace Zorvane3D {

// The rules the account service reads its replies by, shared by password
// sign-in, the token check, the refresh and the session check.
class AccountReply {
 public:
  AccountReply() = delete;

  // How long any request to the account service may take.
  static constexpr int kRequestTimeoutMs = 30000;

  // Password sign-in's "success": true, a number that is not 0 as a 32-bit
  // integer, or the text "true" or "1".
  static bool isTruthySuccess(const nlohmann::json& reply);

  // "user"."id": a number is written in decimal (as a 32-bit integer), a
  // string taken as it is; anything else leaves `userId` unchanged.
  static void applyUserId(const nlohmann::json& reply, std::string& userId);

  // A time in Unix seconds: a number (fraction dropped) or a decimal text;
  // 0 for anything else, a missing key or a reply that is not an object.
  static std::int64_t readTimeField(const nlohmann::json& reply, const char* key);

  // A number as a JSON value or a decimal text, as readTimeField reads it.
  static std::int64_t toTime(const nlohmann::json& value);

  // Leading white space, an optional sign and the digits at the start;
  // what follows is ignored. False when no digit stands there or the value
  // does not fit.
  static bool parseLeadingInt64(const std::string& text, std::int64_t& value);
};

}  // namespace Zorvane3D
