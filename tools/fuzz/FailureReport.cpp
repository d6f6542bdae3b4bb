#include "tools/fuzz/FailureReport.h"

#include "tools/fuzz/CpuWait.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define ZRV_FUZZ_SANITIZER_CALLBACK 1
#endif

// Everything below may run inside a signal handler or on the watchdog
// thread while the main thread is stuck: it uses only write(2), open(2)
// and fixed buffers, no allocation and no stdio.
namespace Zorvane3D::Fuzz::FailureReport {

namespace {

// Longer inputs are shown cut; the saved file keeps them whole.
constexpr std::size_t kMaxShown = 4096;

std::atomic<const char*> currentTarget{nullptr};
std::atomic<const char*> currentData{nullptr};
std::atomic<std::size_t> currentSize{0};
std::atomic<std::uint64_t> currentSerial{0};
std::atomic<bool> inFlight{false};
std::atomic<bool> reporting{false};

std::int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void writeAll(int fd, const char* text, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, text, size);
    if (written <= 0) return;
    text += written;
    size -= static_cast<std::size_t>(written);
  }
}

void say(std::string_view text) { writeAll(STDERR_FILENO, text.data(), text.size()); }

void sayNumber(std::uint64_t value, int base = 10, int minDigits = 1) {
  char digits[24];
  int count = 0;
  while ((value > 0 || count < minDigits) && count < 24) {
    digits[count++] = "0123456789abcdef"[value % static_cast<std::uint64_t>(base)];
    value /= static_cast<std::uint64_t>(base);
  }
  char text[24];
  for (int i = 0; i < count; ++i) text[i] = digits[count - 1 - i];
  say(std::string_view(text, static_cast<std::size_t>(count)));
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The input as a C-like string literal: printable ASCII as it is, the rest
// as escapes, so a report can be pasted into a test.
void sayEscaped(const char* data, std::size_t size) {
  char buffer[512];
  std::size_t used = 0;
  say("\"");
  for (std::size_t i = 0; i < size; ++i) {
    if (used > sizeof buffer - 8) {
      say(std::string_view(buffer, used));
      used = 0;
    }
    const auto c = static_cast<unsigned char>(data[i]);
    if (c == '"' || c == '\\') {
      buffer[used++] = '\\';
      buffer[used++] = static_cast<char>(c);
    } else if (c == '\n') {
      buffer[used++] = '\\';
      buffer[used++] = 'n';
    } else if (c == '\r') {
      buffer[used++] = '\\';
      buffer[used++] = 'r';
    } else if (c == '\t') {
      buffer[used++] = '\\';
      buffer[used++] = 't';
    } else if (c >= 0x20 && c < 0x7F) {
      buffer[used++] = static_cast<char>(c);
    } else {
      buffer[used++] = '\\';
      buffer[used++] = 'x';
      buffer[used++] = "0123456789abcdef"[c >> 4];
      buffer[used++] = "0123456789abcdef"[c & 0xF];
      // A following hex digit would extend the escape in C.
      if (i + 1 < size && isHexDigit(data[i + 1])) {
        buffer[used++] = '"';
        buffer[used++] = '"';
      }
    }
  }
  say(std::string_view(buffer, used));
  say("\"\n");
}

std::uint64_t fnv1a(const char* data, std::size_t size) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= static_cast<unsigned char>(data[i]);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// crash-<target>-<16 hex digits> in the working folder.
void saveInput(const char* target, const char* data, std::size_t size) {
  char name[160] = "crash-";
  std::size_t used = std::strlen(name);
  for (const char* c = target; *c && used < 120; ++c) name[used++] = *c;
  name[used++] = '-';
  std::uint64_t hash = fnv1a(data, size);
  for (int shift = 60; shift >= 0; shift -= 4) name[used++] = "0123456789abcdef"[(hash >> shift) & 0xF];
  name[used] = '\0';
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    say("could not save the input as ");
  } else {
    writeAll(fd, data, size);
    ::close(fd);
    say("saved as ");
  }
  say(name);
  say("\n");
}

// Prints the report once; a second failure while reporting (a signal on
// another thread, say) waits for the first report to end the process.
void report(const char* target, const char* data, std::size_t size, std::string_view kind, std::string_view detail) {
  if (reporting.exchange(true)) {
    for (;;) ::pause();
  }
  say("\nZrvFuzz: ");
  say(kind);
  say(" in target '");
  say(target ? target : "?");
  say("'\n");
  if (!detail.empty()) {
    say(detail);
    say("\n");
  }
  if (!data) {
    say("no input was running\n");
    return;
  }
  say("input (");
  sayNumber(size);
  say(" bytes): ");
  sayEscaped(data, size < kMaxShown ? size : kMaxShown);
  if (size > kMaxShown) say("(only the start is shown; the file holds it all)\n");
  saveInput(target ? target : "unknown", data, size);
}

void reportCurrent(std::string_view kind, std::string_view detail) {
  report(currentTarget.load(), inFlight.load() ? currentData.load() : nullptr, currentSize.load(), kind, detail);
}

const char* signalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "crash (SIGSEGV)";
    case SIGABRT: return "crash (SIGABRT)";
    case SIGBUS: return "crash (SIGBUS)";
    case SIGFPE: return "crash (SIGFPE)";
    default: return "crash";
  }
}

void onFatalSignal(int signal) {
  reportCurrent(signalName(signal), {});
  std::signal(signal, SIG_DFL);
  ::raise(signal);
}

#ifdef ZRV_FUZZ_SANITIZER_CALLBACK
void onSanitizerDeath() { reportCurrent("sanitizer error (report above)", {}); }
#endif

// An input's time is what passes while it runs, less the time the main
// thread waited for a CPU: on a crowded machine a slow input is not a hung
// one. Time blocked on a lock or a socket still counts. Both are measured
// from when the watchdog first sees the input. A wait still under way is
// counted only once the thread gets a CPU again, so a runnable thread over
// the limit is judged again after it has run.
void watch(std::chrono::milliseconds limit, pid_t mainThread) {
  const std::int64_t limitNs = std::chrono::nanoseconds(limit).count();
  std::uint64_t watched = 0;
  std::int64_t firstSeen = 0;
  std::int64_t waitWhenSeen = 0;
  bool overLimit = false;
  std::uint64_t slicesWhenOver = 0;
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::uint64_t serial = currentSerial.load();
    if (!inFlight.load()) continue;
    const std::int64_t now = nowNs();
    const ThreadSchedule schedule = threadSchedule(mainThread);
    if (serial != watched) {
      watched = serial;
      firstSeen = now;
      waitWhenSeen = schedule.waitNs;
      overLimit = false;
      continue;
    }
    const std::int64_t used = (now - firstSeen) - (schedule.waitNs - waitWhenSeen);
    if (used <= limitNs) {
      overLimit = false;
      continue;
    }
    if (schedule.runnable && (!overLimit || schedule.slices == slicesWhenOver)) {
      if (!overLimit) slicesWhenOver = schedule.slices;
      overLimit = true;
      continue;
    }
    if (serial != currentSerial.load() || !inFlight.load()) continue;
    reportCurrent("hang", "one input ran longer than the time limit (time spent waiting for a CPU not counted)");
    ::_exit(1);
  }
}

}  // namespace

void install(std::chrono::milliseconds perInputLimit) {
  // A sanitizer reports memory faults itself, with a stack: it then calls
  // back here for the input. Aborts it leaves to the program.
#ifdef ZRV_FUZZ_SANITIZER_CALLBACK
  __sanitizer_set_death_callback(onSanitizerDeath);
  const int signals[] = {SIGABRT};
#else
  const int signals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
#endif
  // Handlers run on their own stack so a stack overflow is reported too.
  static char alternateStack[1 << 16];
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  ::sigaltstack(&stack, nullptr);
  for (const int signal : signals) {
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_ONSTACK | SA_NODEFER | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
  std::thread(watch, perInputLimit, ::gettid()).detach();
}

void startInput(const char* target, std::string_view input) {
  currentTarget = target;
  currentData = input.data();
  currentSize = input.size();
  ++currentSerial;
  inFlight = true;
}

void finishInput() { inFlight = false; }

void fail(std::string_view kind, std::string_view detail) {
  reportCurrent(kind, detail);
  std::_Exit(1);
}

void failWith(const char* target, std::string_view input, std::string_view kind, std::string_view detail) {
  report(target, input.data(), input.size(), kind, detail);
  std::_Exit(1);
}

}  // namespace Zorvane3D::Fuzz::FailureReport
