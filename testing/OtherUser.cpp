#include "testing/OtherUser.h"

#include <grp.h>
#include <unistd.h>

namespace Zorvane3D::Testing {

bool canBecomeOtherUser() { return ::geteuid() == 0; }

pid_t forkAsOtherUser() {
  const pid_t child = ::fork();
  if (child == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0)) {
    ::_exit(2);
  }
  return child;
}

}  // namespace Zorvane3D::Testing
