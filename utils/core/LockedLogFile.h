#pragma once

#include <string>

namespace Zorvane3D {

// OGRE is built without locks (OGRE_THREAD_SUPPORT 3): its Log writes its
// file from whichever thread logs (its work queue's threads, the HTTP and
// MCP threads) into one unguarded stream, and lines written at the same
// moment were lost or mixed. A start that failed just as the work queue's
// threads said they had started lost its fatal line so.
//
// When OGRE's default log is the one writing `file`, it is replaced by a log
// of the same name, level and console output that writes no file itself;
// its lines are written to `file` (appended, so what OGRE wrote before
// stays) by one writer under a lock, each with OGRE's time stamp and
// flushed before the call that logged it returns. The writer lives to the
// end of the process, as threads may still log while it exits. Call while
// one thread alone logs (right after the root is made).
void writeLogFileUnderLock(const std::string& file);

}  // namespace Zorvane3D
