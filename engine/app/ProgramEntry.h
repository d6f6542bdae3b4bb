#pragma once

#include <exception>
#include <functional>
#include <string>

namespace Ogre {
class Root;
}

// What the editor's and the player's `main` share: the last-resort handler
// of uncaught exceptions, the working folder, the frame loop and the report
// of an exception that escaped `main`.
namespace Zorvane3D::ProgramEntry {

// Writes a line to OGRE's log when there is one; a failure is dropped.
void logToOgre(const std::string& line);

// Installed with std::set_terminate: reports the uncaught exception on
// standard error and in the log, then aborts, or ends quietly with 0 once
// `setShuttingDown` was called (the program has closed).
void terminateHandler();
void setShuttingDown();

// Relative files (configuration, media) are found beside the program.
void enterProgramFolder();

// SDL is told to leave SIGTERM, SIGINT and SIGHUP alone. Until the frame
// loop runs they end the program at once, as they do by default: a start
// has nothing of the user's to close yet, and a step of it that waits (a
// file, a server) reads no flag. Call before the window is made.
void installStopSignals();

// Renders frames until the root is told to end; from its first turn a stop
// signal only asks it to end (ZrvStopSignal). A frame's exception is
// written to standard error and the loop goes on. `skipFrame`, when given,
// leaves a turn of the loop without a frame when it returns true. When a
// stop signal arrives, `onStopSignal` runs once (it should end the program
// as its own exit does, without asking) and the root is told to end.
void renderUntilClosed(Ogre::Root& root, const std::function<bool()>& skipFrame = {},
                       const std::function<void()>& onStopSignal = {});

// Reports an exception that escaped `main` (null: not a standard one) on
// standard error and in the log.
void reportFatal(const std::exception* error);

}  // namespace Zorvane3D::ProgramEntry
