/*
 * Reads a model in a separate process, so that a crash or an endless loop there ends that process
 * and not the engine. runModelImporter starts the program with one end of a socket pair as its
 * stdin and stdout, and converse then sends the file, answers requests for companion files and
 * takes the reply or the failure. Anything that cuts this short is thrown as a Stop, and its
 * outcome decides how the child is reaped. The waits on the socket and for a child that hung up
 * share one deadline, set just after the start.
 */
#include "engine/models/ModelImporterProcess.h"

#include "engine/models/ModelWire.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

extern char** environ;

namespace Zorvane3D {

namespace {

using Clock = std::chrono::steady_clock;
using ModelWire::Frame;
using Outcome = ModelImporterRun::Outcome;

// A failure message of the importer is cut to this.
constexpr std::size_t kMessageLimit = 4096;
// The reply buffer grows by at most this much a read.
constexpr std::size_t kReadChunk = std::size_t{1} << 20;

// How talking to the importer ended early.
struct Stop {
  // Crashed means only that the connection broke; reapEnded then looks at how the process ended
  // and may change it to CpuLimit or TimedOut.
  Outcome outcome;
  std::string message;
};

// One end of the socket pair, every wait bounded by the run's deadline.
class Channel {
 public:
  // The descriptor stays the caller's to close. It must be non-blocking: the deadline is checked
  // in wait, which is reached only when a call reports EAGAIN or EINTR.
  Channel(int fd, Clock::time_point deadline) : fd(fd), deadline(deadline) {}

  // The payload may come in two pieces, so that the request head and the file's bytes go out as
  // one frame without being copied together. The header carries the sum of both sizes; a null
  // piece of size 0 sends nothing.
  void send(Frame type, const void* first, std::size_t firstSize, const void* second = nullptr,
            std::size_t secondSize = 0) {
    std::uint8_t header[ModelWire::kFrameHeaderSize];
    ModelWire::writeFrameHeader(header, type, firstSize + secondSize);
    sendAll(header, sizeof header);
    sendAll(first, firstSize);
    sendAll(second, secondSize);
  }
  ModelWire::FrameHeader header() {
    std::uint8_t bytes[ModelWire::kFrameHeaderSize];
    receiveAll(bytes, sizeof bytes);
    return ModelWire::readFrameHeader(bytes);
  }
  // The announced length is not allocated at once: the size runs at most 1 MiB ahead of what has
  // arrived. For 3 MiB, the buffer grows to 1 MiB, shrinks to 200 KiB if that is all one read
  // gave, then grows to 200 KiB + 1 MiB, and so on. Callers check the length against their limit
  // first.
  std::vector<std::uint8_t> payload(std::uint64_t length) {
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < length) {
      const std::size_t had = bytes.size();
      bytes.resize(had + static_cast<std::size_t>(std::min<std::uint64_t>(length - had, kReadChunk)));
      bytes.resize(had + receiveSome(bytes.data() + had, bytes.size() - had));
    }
    return bytes;
  }

 private:
  void sendAll(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
      // Without MSG_NOSIGNAL, writing after the importer has closed its end would raise SIGPIPE,
      // which by default ends the engine; with it, the call fails and becomes a Stop.
      const ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL);
      if (sent > 0) {
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
      } else if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
        wait(POLLOUT);
      } else {
        throw Stop{Outcome::Crashed, {}};
      }
    }
  }
  void receiveAll(void* data, std::size_t size) {
    auto* bytes = static_cast<std::uint8_t*>(data);
    while (size > 0) {
      const std::size_t got = receiveSome(bytes, size);
      bytes += got;
      size -= got;
    }
  }
  // At least one byte; the importer closing its end means it ended.
  std::size_t receiveSome(std::uint8_t* data, std::size_t size) {
    while (true) {
      const ssize_t got = ::recv(fd, data, size, 0);
      if (got > 0) return static_cast<std::size_t>(got);
      // At end of stream recv returns 0 and does not set errno, so errno counts only when the
      // result is negative.
      if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
        wait(POLLIN);
        continue;
      }
      throw Stop{Outcome::Crashed, {}};
    }
  }
  void wait(short events) {
    // The cast drops fractions, so less than 1 ms left already counts as timed out.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) throw Stop{Outcome::TimedOut, {}};
    pollfd ready{fd, events, 0};
    // Waiting at most a second at a time also keeps the value within an int. The result needs no
    // closer look: after a timeout, a signal or a hang-up the caller repeats its send or recv,
    // which either moves on, fails or comes back here.
    const int result = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (result < 0 && errno != EINTR) throw Stop{Outcome::Crashed, {}};
  }

  int fd;
  Clock::time_point deadline;
};

// Printable, on one line.
std::string oneLine(const std::uint8_t* text, std::size_t size) {
  std::string line(reinterpret_cast<const char*>(text), std::min(size, kMessageLimit));
  for (char& c : line) {
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be
    // negative and be blanked as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return line;
}

void answerCompanion(Channel& channel, const std::vector<std::uint8_t>& name, const ModelCompanions& companions) {
  std::optional<std::vector<std::uint8_t>> bytes;
  // No callback and a callback without a result both end in Refused, so the importer gets an
  // answer either way. An empty file is still a Companion frame, with no payload.
  if (companions) bytes = companions(std::string(name.begin(), name.end()));
  if (bytes) {
    channel.send(Frame::Companion, bytes->data(), bytes->size());
  } else {
    channel.send(Frame::Refused, nullptr, 0);
  }
}

// Talks to a started importer until it answers; a Stop ends it early.
void converse(Channel& channel, ModelImportPurpose purpose, const std::string& name,
              const std::vector<std::uint8_t>& bytes, const ModelCompanions& companions,
              const ModelImportLimits& limits, ModelImporterRun& run) {
  const std::vector<std::uint8_t> head = ModelWire::encodeRequestHead(purpose, name);
  channel.send(Frame::Import, head.data(), head.size(), bytes.data(), bytes.size());
  // Ask may come many times; only Reply or a Failure of a known kind returns. Each length is
  // checked before its payload is read, so an oversized frame is turned down from its header
  // alone.
  while (true) {
    const ModelWire::FrameHeader frame = channel.header();
    switch (frame.type) {
      case Frame::Ask:
        if (frame.length > kModelNameLimit) throw Stop{Outcome::Broken, "it asked for a file of too long a name"};
        answerCompanion(channel, channel.payload(frame.length), companions);
        break;
      case Frame::Parsed:
        if (frame.length != 0) throw Stop{Outcome::Broken, "a frame it sent is malformed"};
        // This stays set if a later Stop ends the run, which tells a death while reading the file
        // from one after it.
        run.parsed = true;
        break;
      case Frame::Reply:
        if (frame.length > limits.outputBytes) {
          throw Stop{Outcome::Broken, "its reply of " + std::to_string(frame.length) + " bytes is over its limit"};
        }
        run.reply = channel.payload(frame.length);
        run.outcome = Outcome::Replied;
        return;
      case Frame::Failure: {
        // One byte for the kind comes before the text, hence at least 1 and at most 4096 + 1
        // bytes; failure[0] below relies on the lower bound.
        if (frame.length == 0 || frame.length > kMessageLimit + 1) {
          throw Stop{Outcome::Broken, "a frame it sent is malformed"};
        }
        const std::vector<std::uint8_t> failure = channel.payload(frame.length);
        run.message = oneLine(failure.data() + 1, failure.size() - 1);
        // The byte may hold a value outside the enum; such a value matches no case and reaches the
        // throw after the switch.
        switch (static_cast<ModelWire::FailureKind>(failure[0])) {
          case ModelWire::FailureKind::AssimpRefused:
            run.outcome = Outcome::Refused;
            return;
          case ModelWire::FailureKind::OutOfMemory:
            run.outcome = Outcome::OutOfMemory;
            return;
          case ModelWire::FailureKind::Failed:
            run.outcome = Outcome::Failed;
            return;
        }
        throw Stop{Outcome::Broken, "a frame it sent is malformed"};
      }
      default:
        throw Stop{Outcome::Broken, "it sent a frame of no known kind"};
    }
  }
}

const char* signalName(int signal) {
  // sigdescr_np gives null for a number it does not know, and a null pointer must not be appended
  // to a string.
  const char* name = ::sigdescr_np(signal);
  return name ? name : "unknown signal";
}

// How an importer that closed its end without answering ended, once it has
// (it is killed at the deadline).
void reapEnded(pid_t child, Clock::time_point deadline, ModelImporterRun& run) {
  int status = 0;
  while (true) {
    // Polled without blocking, because an importer can close its end and still run on; a blocking
    // wait would ignore the deadline.
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) {
      run.outcome = Outcome::Crashed;
      run.message = "it vanished";
      return;
    }
    if (Clock::now() >= deadline) {
      ::kill(child, SIGKILL);
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      run.outcome = Outcome::TimedOut;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The kernel sends SIGXCPU when the CPU limit is reached, so that signal is told apart from a
  // crash. Signal 11, for one, gives "it crashed (signal 11, Segmentation fault)".
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) {
    run.outcome = Outcome::CpuLimit;
  } else if (WIFSIGNALED(status)) {
    run.outcome = Outcome::Crashed;
    run.message = "it crashed (signal " + std::to_string(WTERMSIG(status)) + ", " + signalName(WTERMSIG(status)) + ")";
  } else {
    run.outcome = Outcome::Crashed;
    run.message = "it ended with exit status " + std::to_string(WEXITSTATUS(status)) + " without an answer";
  }
}

// Adds `setting` to the environment entry `name`, a list separated by ':'.
void addSetting(std::vector<std::string>& entries, const std::string& name, const std::string& setting) {
  // The '=' keeps a longer name with the same start from matching. "NAME=a" becomes
  // "NAME=a:setting", an empty "NAME=" becomes "NAME=setting" with no stray colon, and an absent
  // entry is added.
  const std::string prefix = name + "=";
  const auto entry = std::find_if(entries.begin(), entries.end(),
                                  [&prefix](const std::string& candidate) { return candidate.rfind(prefix, 0) == 0; });
  if (entry == entries.end()) {
    entries.push_back(prefix + setting);
  } else {
    *entry += (entry->size() > prefix.size() ? ":" : "") + setting;
  }
}

// The importer's environment: the engine's own, and its heap on huge
// pages. A fresh process faults in every page Assimp touches; with pages of
// 4 KiB those faults cost as much as a third of reading a large file.
std::vector<std::string> importerEnvironment(const ModelImportLimits& limits) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) entries.emplace_back(*entry);
  addSetting(entries, "GLIBC_TUNABLES", "glibc.malloc.hugetlb=1");
#if defined(__SANITIZE_ADDRESS__)
  // A sanitized importer cannot take an address-space limit
  // (AddressSanitizer reserves terabytes of it before main): its limit of
  // resident memory stands in. The errors it finds end the importer with a
  // signal, as a crash does unsanitized.
  addSetting(entries, "ASAN_OPTIONS", "hard_rss_limit_mb=" + std::to_string(limits.memoryMiB) + ":abort_on_error=1");
#endif
  return entries;
}

// SIGKILL cannot be caught or ignored, so the blocking wait that follows comes to an end; without
// that wait the child would stay a zombie.
void killAndReap(pid_t child) {
  ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

// An importer that answered ends by itself; the kernel's freeing of its
// memory takes milliseconds that the import need not wait for.
void reapInBackground(pid_t child) {
  ::kill(child, SIGKILL);
  int status = 0;
  if (::waitpid(child, &status, WNOHANG) == child) return;
  // The thread outlives this call, so it takes the process id by value.
  std::thread([child] {
    int ended = 0;
    while (::waitpid(child, &ended, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace

ModelImportLimits& ModelImportLimits::current() {
  // Built with the header's defaults on first use; assigning through the returned reference
  // changes what later callers of current() read.
  static ModelImportLimits limits;
  return limits;
}

const std::string& modelImporterProgram() {
  static const std::string program = [] {
    namespace fs = std::filesystem;
    Dl_info info{};
    std::error_code error;
    // Looks up the file that holds this very function, be it a shared library or the program.
    // Links are resolved, so the importer is sought beside the real file. A program started by its
    // bare name may be reported by that name alone, which canonical cannot find; /proc/self/exe
    // then serves.
    if (::dladdr(reinterpret_cast<void*>(&runModelImporter), &info) != 0 && info.dli_fname) {
      const fs::path library = fs::canonical(info.dli_fname, error);
      if (!error) return (library.parent_path() / "ZrvModelImporter").string();
    }
    return (fs::read_symlink("/proc/self/exe", error).parent_path() / "ZrvModelImporter").string();
  }();
  return program;
}

ModelImporterRun runModelImporter(ModelImportPurpose purpose, const std::string& name,
                                  const std::vector<std::uint8_t>& bytes, const ModelCompanions& companions,
                                  const ModelImportLimits& limits) {
  ModelImporterRun run;
  int ends[2];
  // Close-on-exec keeps both ends out of other processes the engine starts; a stray copy of the
  // importer's end would hide its closing from recv. The dup2 copies made below do not carry the
  // flag.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    run.message = std::string("no socket pair: ") + std::strerror(errno);
    return run;
  }
  const std::string& program = modelImporterProgram();
  std::vector<std::string> words{program,
                                 "--memory-limit",
                                 std::to_string(limits.memoryMiB),
                                 "--cpu-limit",
                                 std::to_string(limits.cpuSeconds),
                                 "--output-limit",
                                 std::to_string(limits.outputBytes)};
  // These pointers reach into the strings of words, as environment does into entries, so both
  // vectors must be complete by now and outlive the spawn.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> entries = importerEnvironment(limits);
  std::vector<char*> environment;
  for (std::string& entry : entries) environment.push_back(entry.data());
  environment.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The importer starts with no signal blocked and the limits' signals at
  // their default, whatever the engine's own are.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  // An ignored signal stays ignored across exec. If SIGXCPU were, the importer would not die of it
  // at its CPU limit and reapEnded could not report CpuLimit.
  sigaddset(&defaults, SIGXCPU);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // Without these flags posix_spawn ignores the mask and the defaults set above.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t child = 0;
  // The path is used as it is, with no search of PATH, and failure comes back as the result rather
  // than in errno. The engine must then close its own copy of ends[1], or it would hold the stream
  // open itself and recv would not see the importer end.
  const int spawned =
      ::posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(ends[1]);
  if (spawned != 0) {
    ::close(ends[0]);
    run.message = program + ": " + std::strerror(spawned);
    return run;
  }
  ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
  // Only the engine's end was made non-blocking; the importer's is a separate socket and keeps
  // blocking reads and writes.
  const Clock::time_point deadline = Clock::now() + limits.wallClock;
  Channel channel(ends[0], deadline);
  try {
    converse(channel, purpose, name, bytes, companions, limits, run);
    ::close(ends[0]);
    reapInBackground(child);
  } catch (const Stop& stop) {
    ::close(ends[0]);
    run.outcome = stop.outcome;
    run.message = stop.message;
    // A broken connection suggests that the importer is ending by itself, so its real status is
    // awaited: killing it at once could put SIGKILL in place of the signal that explains the
    // crash. After the other stops it may still be running and is killed.
    if (stop.outcome == Outcome::Crashed) {
      reapEnded(child, deadline, run);
    } else {
      killAndReap(child);
    }
  } catch (...) {
    // The engine's own failure (no memory for a companion, say): the
    // importer still goes with it.
    ::close(ends[0]);
    killAndReap(child);
    throw;
  }
  return run;
}

}  // namespace Zorvane3D
