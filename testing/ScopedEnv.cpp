/*
 * The constructor saves the old value before changing the variable, and the destructor writes it
 * back.
 */
#include "testing/ScopedEnv.h"

#include <cstdlib>

namespace Zorvane3D::Testing {

namespace {
void setOrUnset(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}
}  // namespace

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
  // The text is copied because setenv may invalidate getenv's pointer; a variable that was unset
  // stays nullopt and is unset again.
  if (const char* old = std::getenv(name_.c_str())) {
    previous_ = old;
  }
  setOrUnset(name_, value);
}

ScopedEnv::~ScopedEnv() { setOrUnset(name_, previous_); }

}  // namespace Zorvane3D::Testing
