#include "utils/account/SecretCompare.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zorvane3D;

TEST(SecretCompare, equalOnlyForTheSameBytes) {
  const std::string secret = "0123456789abcdef0123456789abcdef";
  const struct {
    std::string given;
    bool equal;
  } cases[] = {
      {secret, true},
      {"x123456789abcdef0123456789abcdef", false},
      {"0123456789abcdef0123456789abcdex", false},
      {secret.substr(0, 31), false},
      {secret + "0", false},
      {"", false},
      {std::string(secret).replace(16, 1, std::string(1, '\0')), false},
  };
  for (const auto& c : cases) EXPECT_EQ(SecretCompare::equal(c.given, secret), c.equal) << c.given;
  EXPECT_FALSE(SecretCompare::equal("", "")) << "an empty secret matches nothing";
}
