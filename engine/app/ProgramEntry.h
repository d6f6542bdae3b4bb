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

// SIGTERM, SIGINT and SIGHUP from now on only ask the frame loop to end
// (SDL is told to leave them alone). Call before the window is made.
void installStopSignals();

// Renders frames until the root is told to end. A frame's exception is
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
