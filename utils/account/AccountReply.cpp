#include "utils/account/AccountReply.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Zorvane3D {

namespace {

// Converts like a cast to the integer type, with floating values kept
// inside the type's range instead of overflowing.
template <typename Integer>
Integer toInteger(const nlohmann::json& value) {
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (std::isnan(number)) return 0;
    if (number <= static_cast<double>(std::numeric_limits<Integer>::min())) return std::numeric_limits<Integer>::min();
    if (number >= static_cast<double>(std::numeric_limits<Integer>::max())) return std::numeric_limits<Integer>::max();
    return static_cast<Integer>(number);
  }
  if (value.is_number_unsigned()) {
    return static_cast<Integer>(value.get<std::uint64_t>());
  }
  return static_cast<Integer>(value.get<std::int64_t>());
}

}  // namespace

bool AccountReply::isTruthySuccess(const nlohmann::json& reply) {
  if (!reply.is_object()) return false;
  const auto found = reply.find("success");
  if (found == reply.end()) return false;
  if (found->is_boolean()) return found->get<bool>();
  if (found->is_number()) return toInteger<std::int32_t>(*found) != 0;
  if (found->is_string()) {
    const auto& text = found->get_ref<const std::string&>();
    return text == "true" || text == "1";
  }
  return false;
}

void AccountReply::applyUserId(const nlohmann::json& reply, std::string& userId) {
  if (!reply.is_object()) return;
  const auto user = reply.find("user");
  if (user == reply.end() || !user->is_object()) return;
  const auto id = user->find("id");
  if (id == user->end()) return;
  if (id->is_number()) {
    userId = std::to_string(toInteger<std::int32_t>(*id));
  } else if (id->is_string()) {
    userId = id->get<std::string>();
  }
}

std::int64_t AccountReply::toTime(const nlohmann::json& value) {
  if (value.is_number()) return toInteger<std::int64_t>(value);
  if (value.is_string()) {
    std::int64_t parsed = 0;
    return parseLeadingInt64(value.get_ref<const std::string&>(), parsed) ? parsed : 0;
  }
  return 0;
}

std::int64_t AccountReply::readTimeField(const nlohmann::json& reply, const char* key) {
  if (!reply.is_object()) return 0;
  const auto found = reply.find(key);
  return found == reply.end() ? 0 : toTime(*found);
}

bool AccountReply::parseLeadingInt64(const std::string& text, std::int64_t& value) {
  const char* start = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(start, &end, 10);
  if (end == start || errno == ERANGE) return false;
  value = parsed;
  return true;
}

}  // namespace Zorvane3D
