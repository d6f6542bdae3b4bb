#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Zorvane3D::Fuzz {

// One parser under test. `run` hands the input's bytes to the production
// code; it returns normally for input that is accepted or cleanly refused
// and throws FuzzFailure when an outcome breaks a rule the code promises.
class FuzzTarget {
 public:
  virtual ~FuzzTarget() = default;
  virtual void run(std::string_view input) = 0;
};

// A broken promise found by a target (as opposed to a crash or a hang).
class FuzzFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A target as the driver knows it before creating it: creation may be slow
// (the document target starts an engine), so it happens only when the
// target runs.
struct FuzzTargetInfo {
  std::string name;
  // Tokens the mutator inserts: tags, keys, header names.
  std::vector<std::string> dictionary;
  std::function<std::unique_ptr<FuzzTarget>()> create;
};

}  // namespace Zorvane3D::Fuzz
