#pragma once

#include <string>
#include <string_view>

namespace Zorvane3D::ZrvLog {

// Writes one line to OGRE's default log at normal level. Callers prefix the
// line with their class name ("ZrvRuntime: ..."). Without OGRE's log manager
// (early start-up, console tools) nothing is written: programs that talk to
// a user on the console say so themselves.
void message(std::string_view line);

// As message, at OGRE's warning level (misuse reported and ignored).
void warning(std::string_view line);

// As message, at OGRE's critical level (failed deferred and on-ready
// actions).
void critical(std::string_view line);

// The one form of a caught failure: "Error in " + operation + ": " + what.
void error(std::string_view operation, std::string_view what);

// A failure that carried no message: "Unknown error in " + operation.
void unknownError(std::string_view operation);

// A condition that holds for the rest of the run (a folder that cannot be
// made), said once per `key` and process: to OGRE's log when it exists,
// else to standard error, so a line from early start-up is not lost.
// False when the key was said before.
bool once(std::string_view key, std::string_view line);

// Outside text for a log line: control bytes become "\xNN", so the text
// cannot start a line of its own.
std::string printable(std::string_view text);

}  // namespace Zorvane3D::ZrvLog
