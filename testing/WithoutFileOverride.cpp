#include "testing/WithoutFileOverride.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Zorvane3D::Testing {

namespace {

constexpr unsigned int kOverrides =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

// The thread's own sets (pid 0): capset on one thread changes no other.
bool capabilities(__user_cap_data_struct (&data)[2], bool set) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

bool setEffective(unsigned int effective) {
  __user_cap_data_struct data[2]{};
  if (!capabilities(data, false)) return false;
  data[0].effective = effective;
  return capabilities(data, true);
}

}  // namespace

WithoutFileOverride::WithoutFileOverride() {
  __user_cap_data_struct data[2]{};
  if (!capabilities(data, false) || (data[0].effective & kOverrides) == 0) return;
  saved = data[0].effective;
  dropped = setEffective(saved & ~kOverrides);
}

WithoutFileOverride::~WithoutFileOverride() {
  // Still in the permitted set: the effective set may take them back.
  if (dropped) setEffective(saved);
}

}  // namespace Zorvane3D::Testing
