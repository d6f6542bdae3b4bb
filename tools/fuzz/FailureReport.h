#pragma once

#include <chrono>
#include <string_view>

namespace Zorvane3D::Fuzz::FailureReport {

// Reports the input that was running when the process fails, then ends the
// process: on a fatal signal (the signal is raised again, so the exit status
// says which), on a sanitizer's error report, or when one input runs past
// the time limit (a watchdog thread ends the process with status 1; time the
// process only waited for a CPU does not count). Call once, before the first
// input, on the thread that runs the inputs.
void install(std::chrono::milliseconds perInputLimit);

// The input in flight. The text must stay unchanged until finishInput.
void startInput(const char* target, std::string_view input);
void finishInput();

// Reports a failure of the current input that the program caught itself
// (an exception, a broken rule, a leak) and exits with status 1.
[[noreturn]] void fail(std::string_view kind, std::string_view detail);
// The same for an input that is not in flight any more.
[[noreturn]] void failWith(const char* target, std::string_view input, std::string_view kind,
                           std::string_view detail);

}  // namespace Zorvane3D::Fuzz::FailureReport
