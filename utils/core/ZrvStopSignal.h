#pragma once

// SIGTERM, SIGINT and SIGHUP ask the program to end. The handler only sets
// a flag: the frame loop reads it to close as the user would, and the Lua
// watchdog reads it to stop a script that never gives the loop its turn.
namespace Zorvane3D::ZrvStopSignal {

// Installs the handler for the three signals (again after a library such as
// SDL put its own in).
void install();

// Whether one of the signals arrived.
bool requested();

// Sets the flag as a signal would (tests, and an in-process request).
void request();

// Clears the flag (tests only: a real request is never taken back).
void clearForTest();

// Called once the flag is set, by the signal handler (on whichever thread
// the signal reached) and by request(): it may do async-signal-safe work
// only. One listener; null removes it.
void setListener(void (*listener)());

}  // namespace Zorvane3D::ZrvStopSignal
