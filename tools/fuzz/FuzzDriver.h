#pragma once

#include "tools/fuzz/FuzzOptions.h"
#include "tools/fuzz/FuzzTarget.h"

#include <vector>

namespace Zorvane3D::Fuzz {

// Runs the chosen target (or all of them, one after the other): first each
// corpus entry as it is, then mutated inputs, until the limits. Stops the
// process at the first failure with a report (see FailureReport). Returns
// the exit status: 0 when nothing failed, 2 for a usage mistake.
int runFuzzer(const std::vector<FuzzTargetInfo>& targets, const FuzzOptions& options);

}  // namespace Zorvane3D::Fuzz
