#include "utils/account/SecretCompare.h"

namespace Zorvane3D::SecretCompare {

bool equal(std::string_view given, std::string_view secret) {
  // Every byte of the secret is visited and the differences are gathered
  // without a branch on them; volatile keeps the compiler from stopping at
  // the first one.
  volatile unsigned char difference = given.size() == secret.size() && !secret.empty() ? 0 : 1;
  for (std::size_t i = 0; i < secret.size(); ++i) {
    const auto mine = static_cast<unsigned char>(secret[i]);
    const auto theirs = static_cast<unsigned char>(i < given.size() ? given[i] : 0);
    difference = difference | static_cast<unsigned char>(mine ^ theirs);
  }
  return difference == 0;
}

}  // namespace Zorvane3D::SecretCompare
