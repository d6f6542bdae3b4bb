#pragma once

#include <sys/types.h>

namespace Zorvane3D::Testing {

// Another local account, for tests of who may reach a loopback server: the
// unprivileged user and group 65534 (nobody), which a test process running
// as root (as CI runs the suite) becomes in a child.
constexpr uid_t kOtherUser = 65534;

// What a test that needs another account says when it cannot have one.
constexpr const char* kNeedsRoot = "the test switches user, so it runs as root (as CI does)";

// Whether this process may become kOtherUser in a child: it runs as root.
bool canBecomeOtherUser();

// fork(): the child returns 0 once it is kOtherUser (groups too), or ends
// at once with status 2 when it cannot be. Only system calls are safe in
// the child of a threaded test: build what it needs before the fork.
pid_t forkAsOtherUser();

}  // namespace Zorvane3D::Testing
