/*
 * Checks the single-instance lock, its socket and its message queue with real processes and real
 * sockets. For a second launch the tests start this same program again with role variables in its
 * environment, and a static initializer plays the role and exits before any test can run. Other
 * tests act as a bare client and write bytes straight to the socket file. The fixture gives each
 * test its own runtime folder, which children inherit through the environment, and empties the
 * process-wide queue afterwards. Sends return once the listener has closed the connection, so a
 * test can inspect the queue right after a send.
 */
#include "utils/desktop/ZrvSingleInstance.h"

#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "testing/UnmakeableFolders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Started with ZRV_SI_ROLE set, this test program plays a second launch
// instead of running the tests:
//   "launch":  acquireOrForward($ZRV_SI_PAYLOAD, $ZRV_SI_KEY); exits 0 as the
//              primary, 1 as a secondary, like a program's entry.
//   "report":  writes its arguments, one a line, then "primary" or
//              "secondary" for $ZRV_SI_KEY, to $ZRV_SI_REPORT.
std::vector<std::string> ownArguments() {
  // The role is played before main, where no argv is at hand, so the arguments come from /proc.
  // Each one ends in a null byte there, which keeps spaces and empty arguments intact.
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> arguments;
  std::string argument;
  while (std::getline(file, argument, '\0')) arguments.push_back(argument);
  return arguments;
}

// The exit status is the only answer the parent gets for "launch", so shutdown runs first and the
// result is kept in a variable.
int playSecondLaunch(const std::string& role) {
  const char* key = std::getenv("ZRV_SI_KEY");
  if (role == "launch") {
    const char* payload = std::getenv("ZRV_SI_PAYLOAD");
    const bool primary = ZrvSingleInstance::acquireOrForward(payload ? payload : "", key ? key : "");
    ZrvSingleInstance::shutdown();
    return primary ? 0 : 1;
  }
  if (role == "report") {
    const fs::path report = std::getenv("ZRV_SI_REPORT");
    std::ostringstream text;
    for (const std::string& argument : ownArguments()) text << argument << '\n';
    text << (ZrvSingleInstance::acquireOrForward("", key ? key : "") ? "primary" : "secondary") << '\n';
    ZrvSingleInstance::shutdown();
    // The text goes to a side file that is closed at the end of this statement and then renamed.
    // The waiting test polls for the final name, so it cannot read a half-written report.
    std::ofstream(report.string() + ".part") << text.str();
    fs::rename(report.string() + ".part", report);
    return 0;
  }
  // An unknown role gives a status that is neither primary (0) nor secondary (1), so a misspelled
  // one fails the expectation.
  return 2;
}

// Runs during static initialization, ahead of main and so ahead of the test runner. _Exit leaves
// without running static destructors or exit handlers, since the program is only partly
// initialized here.
const bool playedSecondLaunch = [] {
  if (const char* role = std::getenv("ZRV_SI_ROLE")) std::_Exit(playSecondLaunch(role));
  return false;
}();

// Waits for a child with a limit; a child that overstays is killed.
std::optional<int> waitForExit(pid_t child, std::chrono::milliseconds limit = 15s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  // With WNOHANG waitpid returns 0 while the child still runs, which makes room for the deadline
  // check that a blocking wait would not allow.
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(10ms);
  }
  // A child ended by a signal has no exit status and yields nullopt, which compares unequal to
  // every expected status.
  return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}

// Runs this program as a second launch with the given role and variables.
std::optional<int> runSecondLaunch(const std::vector<std::string>& variables) {
  // All strings are in place before the first pointer is taken: a vector that grew afterwards
  // would move its strings and leave envp pointing at old memory.
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
  environment.insert(environment.end(), variables.begin(), variables.end());
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  // The link is resolved here, in the parent, so the child starts from the real path of this
  // program and has that path as its argv[0].
  std::string program = fs::read_symlink("/proc/self/exe").string();
  char* argv[] = {program.data(), nullptr};
  pid_t child = 0;
  if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return std::nullopt;
  return waitForExit(child);
}

// The zeroed structure and snprintf's bound keep sun_path null-terminated.
sockaddr_un addressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  return address;
}

// Connects as a client, sends the bytes and waits until the listener has
// closed the connection (it queues a message before closing). -1 when the
// connection failed, with errno. Only system calls: safe in a forked child.
int sendTo(const sockaddr_un& address, const std::string& bytes) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // close may change errno, and callers decide by it: sendToSocket whether to try again, the
    // other-user test whether access was denied.
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  // The listener may already have hung up on a refused peer. MSG_NOSIGNAL turns that into an
  // ignored error instead of a fatal SIGPIPE, so the result is still 0: it means connected, not
  // accepted.
  if (!bytes.empty()) ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  ::shutdown(fd, SHUT_WR);
  // The write side is closed by now, which marks the end of the message. recv returns 0 once the
  // listener closes its end; a listener that stays silent is given up after 5 seconds.
  pollfd closed{fd, POLLIN, 0};
  char ignored;
  while (::poll(&closed, 1, 5000) > 0 && ::recv(fd, &ignored, 1, 0) > 0) {
  }
  ::close(fd);
  return 0;
}

// As sendTo, but waits (a little) for a listener that is still starting.
int sendToSocket(const std::string& path, const std::string& bytes) {
  const auto deadline = std::chrono::steady_clock::now() + 3s;
  int result = 0;
  // ENOENT means the socket file is not there yet, ECONNREFUSED that it exists but nobody listens
  // on it. Other errors are final and return at once.
  while ((result = sendTo(addressOf(path), bytes)) != 0 && (errno == ENOENT || errno == ECONNREFUSED) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  return result;
}

// The lock, listener and queue are static and outlive a test object, so they have to be reset
// between tests. The folder is declared before the variable that points to it, because members are
// initialized in that order.
class ZrvSingleInstanceTest : public ::testing::Test {
 protected:
  TempDir runtime;  // mode 0700, as a user's runtime folder is
  ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.path().string()};
  const std::string key = "zorvane3d-test-key";

  void TearDown() override {
    // The listener stops first; a queue emptied before that could be filled again and leak a
    // message into the next test.
    ZrvSingleInstance::shutdown();
    std::string ignored;
    while (ZrvSingleInstance::tryPopMessage(ignored)) {
    }
  }

  // Repeats the naming scheme of the socket file, so a change of that scheme has to be made here
  // too.
  std::string socketPath(const std::string& forKey) const {
    return (runtime / ("Zorvane3D_SI_" + ZrvSingleInstance::instanceId(forKey) + ".sock")).string();
  }
  std::string socketPath() const { return socketPath(key); }

  // The first message to arrive within the limit.
  std::optional<std::string> awaitMessage(std::chrono::milliseconds limit = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string message;
    // Popping comes before the deadline check, so a limit of 0 ms still returns a message that is
    // already queued. Nullopt means none came, while "" is a real message.
    while (!ZrvSingleInstance::tryPopMessage(message)) {
      if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
      std::this_thread::sleep_for(5ms);
    }
    return message;
  }

  // Gives 0 when the child became the primary, 1 when it found the lock taken, and nullopt when it
  // did not exit by itself.
  std::optional<int> launch(const std::string& payload, const std::string& launchKey) {
    return runSecondLaunch({"ZRV_SI_ROLE=launch", "ZRV_SI_PAYLOAD=" + payload, "ZRV_SI_KEY=" + launchKey});
  }
};

}  // namespace

// An empty value ("mcp") and an absent one ("missing") are both left out without a stray "&", and
// "x" is ignored because no list names it.
TEST(ZrvSingleInstancePayload, takesTheListedNonEmptyValuesInKeyOrder) {
  const std::map<std::string, std::string> values{{"resId", "12"}, {"mcp", ""}, {"mcpPort", "49222"}, {"x", "1"}};
  EXPECT_EQ(ZrvSingleInstance::buildPayload(values, {"resId", "mcp", "mcpPort"}), "resId=12&mcpPort=49222");
  EXPECT_EQ(ZrvSingleInstance::buildPayload(values, {"mcpPort", "resId"}), "mcpPort=49222&resId=12");
  EXPECT_EQ(ZrvSingleInstance::buildPayload(values, {"mcp", "missing"}), "");
}

// The lengths 0, 1, 7, 8 and 9 lie around the 8-byte block the hash works in, so the leftover
// bytes are covered with and without a full block. The last key has bytes above 0x7f, where sign
// extension would change the result.
TEST(ZrvSingleInstanceNames, instanceIdIsTheSixteenDigitMurmurHashOfTheKey) {
  // libstdc++ hashes strings with MurmurHash64A and this very seed, which
  // makes it an independent reference here.
  for (const std::string key : {"", "a", "abcdefg", "abcdefgh", "abcdefghi", "/usr/bin/zorvane3d-editor",
                                "/usr/bin/zorvane3d-editor:mcp:49222", "\xc3\xa9t\xc3\xa9"}) {
    // Sixteen digits and the terminating null.
    char expected[17];
    std::snprintf(expected, sizeof expected, "%016zx", std::hash<std::string>{}(key));
    EXPECT_EQ(ZrvSingleInstance::instanceId(key), expected) << key;
  }
}

// Without a folder for its lock and socket the program runs alone, and
// nothing of the working folder is made, taken or removed for them.
TEST(ZrvSingleInstanceWithoutFolder, runsWithoutTheLockAndTouchesNothing) {
  UnmakeableFolders folders;
  // Counting entries through the whole tree also notices a file made in some subfolder.
  const auto before = std::distance(fs::recursive_directory_iterator(folders.workFolder()), {});
  EXPECT_TRUE(ZrvSingleInstance::acquireOrForward("", "without-a-folder"));
  ZrvSingleInstance::shutdown();
  EXPECT_EQ(std::distance(fs::recursive_directory_iterator(folders.workFolder()), {}), before);
  EXPECT_EQ(folders.missingFiles(), std::vector<std::string>{});
}

// The child's 1 says that it lost the lock, and the empty queue at the end says that its payload
// came once.
TEST_F(ZrvSingleInstanceTest, secondLaunchFailsAndTheFirstPopsExactlyItsPayload) {
  ASSERT_TRUE(ZrvSingleInstance::acquireOrForward("", key));
  EXPECT_EQ(launch("resId=12&mcpPort=49222", key), 1);
  EXPECT_EQ(awaitMessage(), "resId=12&mcpPort=49222");
  EXPECT_FALSE(ZrvSingleInstance::hasQueuedMessage());
}

// Parent and child run the same file, so the default key is the same for both.
TEST_F(ZrvSingleInstanceTest, launchesWithoutAKeyExcludeEachOtherByExecutable) {
  ASSERT_TRUE(ZrvSingleInstance::acquireOrForward("", ""));
  EXPECT_EQ(launch("pid=7", ""), 1);
  EXPECT_EQ(awaitMessage(), "pid=7");
}

TEST_F(ZrvSingleInstanceTest, differentKeysDoNotExcludeEachOther) {
  ASSERT_TRUE(ZrvSingleInstance::acquireOrForward("", key));
  // The child becomes a primary under its own key, so its payload is not forwarded to this
  // process.
  EXPECT_EQ(launch("pid=7", key + ":mcp:49222"), 0);
  EXPECT_FALSE(ZrvSingleInstance::hasQueuedMessage());
}

TEST_F(ZrvSingleInstanceTest, emptyPayloadArrivesAsAReactivation) {
  ASSERT_TRUE(ZrvSingleInstance::acquireOrForward("", key));
  EXPECT_EQ(launch("", key), 1);
  // The optional separates the empty message expected here from no message at all.
  EXPECT_EQ(awaitMessage(), "");
}

TEST_F(ZrvSingleInstanceTest, payloadBreakingTheCharacterRuleArrivesEmpty) {
  ASSERT_TRUE(ZrvSingleInstance::acquireOrForward("", key));
  // One bad pair empties the whole message, as "a=1&b" shows. An empty value and a single trailing
  // "&" are accepted. "-" is fine in a value but not in a name. The last entry gives its length
  // because the literal would otherwise end at the null byte.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"resId=12&mcpPort=49222", "resId=12&mcpPort=49222"},
      {"clear_Cache=1&pid=a-b.c_D&", "clear_Cache=1&pid=a-b.c_D&"},
      {"mcp=", "mcp="},
      {"mcp-port=1", ""},
      {"=5", ""},
      {"a=1&&b=2", ""},
      {"&a=1", ""},
      {"a=1&", "a=1&"},
      {"a=1=2", ""},
      {"path=/tmp/x", ""},
      {"name=a b", ""},
      {"flag", ""},
      {"a=1&b", ""},
      {"name=\xc3\xa9", ""},
      {std::string("a=1\0b", 5), ""},
  };
  for (const auto& [sent, expected] : cases) {
    // The bytes go straight to the socket, so it is the receiving side's check that is tested.
    ASSERT_EQ(sendToSocket(socketPath(), sent), 0) << std::strerror(errno);
    EXPECT_EQ(awaitMessage(), expected) << sent;
  }
}

TEST_F(ZrvSingleInstanceTest, queueHoldsAtMost256Messages) {
  ASSERT_TRUE(ZrvSingleInstance::acquireOrForward("", key));
  // Sends 257 messages, n=0 to n=256. The queue is full after n=255, so n=256 is dropped and the
  // older ones stay.
  for (int i = 0; i <= 256; ++i) ASSERT_EQ(sendToSocket(socketPath(), "n=" + std::to_string(i)), 0);
  std::string message;
  ASSERT_TRUE(ZrvSingleInstance::tryPopMessage(message));
  EXPECT_EQ(message, "n=0");
  ASSERT_EQ(sendToSocket(socketPath(), "n=next"), 0);

  std::vector<std::string> rest;
  while (ZrvSingleInstance::tryPopMessage(message)) rest.push_back(message);
  // Popping n=0 left 255 messages, n=1 to n=255, and freed one place, which n=next took: 256
  // again.
  ASSERT_EQ(rest.size(), 256u);
  EXPECT_EQ(rest[0], "n=1");
  EXPECT_EQ(rest[254], "n=255");
  EXPECT_EQ(rest[255], "n=next");
}

TEST_F(ZrvSingleInstanceTest, oversizedMessageIsCutAfterTheReadLimit) {
  ASSERT_TRUE(ZrvSingleInstance::acquireOrForward("", key));
  const std::string huge = "v=" + std::string(200000, 'x');
  // The sender has its own thread because it may block while the listener reads, or wait for the
  // listener to close.
  std::thread writer([&] { sendToSocket(socketPath(), huge); });
  const auto message = awaitMessage();
  // Joined before the first ASSERT: a failing one returns from the test, and destroying a thread
  // that is still joinable ends the program.
  writer.join();
  ASSERT_TRUE(message.has_value());
  // The bounds allow one last read of up to 4096 bytes that starts below or at the limit. Cutting
  // leaves only "x" in the value, so the message still meets the character rule.
  EXPECT_GT(message->size(), 65535u);
  EXPECT_LE(message->size(), 65535u + 4096u);
  EXPECT_EQ(message->substr(0, 3), "v=x");
}

TEST_F(ZrvSingleInstanceTest, silentClientIsQueuedAsReactivationAfterTwoSeconds) {
  ASSERT_TRUE(ZrvSingleInstance::acquireOrForward("", key));
  ASSERT_EQ(sendToSocket(socketPath(), "a=1"), 0);  // listening by now
  ASSERT_EQ(awaitMessage(), "a=1");
  // This client neither sends nor closes its write side, so only the listener's own time limit can
  // end the read.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const sockaddr_un address = addressOf(socketPath());
  ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(awaitMessage(5s), "");
  const auto waited = std::chrono::steady_clock::now() - start;
  ::close(fd);
  // The clock starts after connect, when the listener may already be waiting, hence a lower bound
  // slightly under 2 seconds.
  EXPECT_GE(waited, 1900ms);
  EXPECT_LT(waited, 3500ms);
}

TEST_F(ZrvSingleInstanceTest, socketIsReadableAndWritableOnlyByItsUser) {
  ASSERT_TRUE(ZrvSingleInstance::acquireOrForward("", key));
  ASSERT_EQ(sendToSocket(socketPath(), "a=1"), 0);  // listening by now
  struct stat info {};
  // lstat does not follow links, so a symbolic link at this path would fail the socket check.
  ASSERT_EQ(::lstat(socketPath().c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(info.st_uid, ::geteuid());
}

TEST_F(ZrvSingleInstanceTest, connectionFromAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a client as another user";
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  // getpwnam returns storage that a later lookup may overwrite, so the ids are copied out.
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  ASSERT_TRUE(ZrvSingleInstance::acquireOrForward("", key));
  ASSERT_EQ(sendToSocket(socketPath(), "owner=0"), 0);
  ASSERT_EQ(awaitMessage(), "owner=0");

  // Exit status: 0 sent, 1 connection failed with EACCES, 2 other failure.
  const std::string path = socketPath();
  // Address and payload are built before the fork, leaving the child with system calls only.
  const sockaddr_un address = addressOf(path);
  const std::string intrusion = "intruder=1";
  auto intrude = [&] {
    const pid_t child = ::fork();
    if (child == 0) {
      // The user id goes last: once it is given up, the process may no longer change its groups.
      if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(3);
      if (sendTo(address, intrusion) == 0) ::_exit(0);
      ::_exit(errno == EACCES ? 1 : 2);
    }
    return waitForExit(child);
  };
  EXPECT_EQ(intrude(), 1) << "the socket's mode keeps other users out";

  // With the folder and the socket opened up, the peer check still refuses.
  ASSERT_EQ(::chmod(runtime.path().c_str(), 0711), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  // Connecting now works, so the child reports 0 even though its message is refused. The proof is
  // that "owner=1" comes out next with nothing else queued.
  EXPECT_EQ(intrude(), 0);
  ASSERT_EQ(sendToSocket(path, "owner=1"), 0);
  EXPECT_EQ(awaitMessage(), "owner=1");
  EXPECT_FALSE(ZrvSingleInstance::hasQueuedMessage());
}

TEST_F(ZrvSingleInstanceTest, shutdownHandsTheLockOnAndKeepsQueuedMessages) {
  ASSERT_TRUE(ZrvSingleInstance::acquireOrForward("", key));
  ASSERT_EQ(sendToSocket(socketPath(), "resId=3"), 0);
  ZrvSingleInstance::shutdown();
  EXPECT_FALSE(fs::exists(socketPath()));
  EXPECT_TRUE(ZrvSingleInstance::hasQueuedMessage());
  // With a limit of 0 ms the message must already have been in the queue when shutdown returned.
  EXPECT_EQ(awaitMessage(0ms), "resId=3");
  EXPECT_EQ(launch("resId=4", key), 0) << "the next launch becomes the primary";
}

TEST_F(ZrvSingleInstanceTest, shutdownTwiceOrBeforeAcquiringDoesNothing) {
  ZrvSingleInstance::shutdown();
  ZrvSingleInstance::shutdown();
  ASSERT_TRUE(ZrvSingleInstance::acquireOrForward("", key));
  ZrvSingleInstance::shutdown();
  ZrvSingleInstance::shutdown();
  // A status of 0 shows that the repeated calls left the lock free for another process.
  EXPECT_EQ(launch("", key), 0);
}

TEST_F(ZrvSingleInstanceTest, shutdownEndsTheListenerEvenWhenItsSocketFileWasRemoved) {
  ASSERT_TRUE(ZrvSingleInstance::acquireOrForward("", key));
  ASSERT_EQ(sendToSocket(socketPath(), "a=1"), 0);
  ASSERT_TRUE(fs::remove(socketPath()));  // a cleaner tidied the runtime folder
  const auto start = std::chrono::steady_clock::now();
  ZrvSingleInstance::shutdown();
  // The path no longer leads to the listener, so a shutdown that relied on connecting to it could
  // not wake the thread in time.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_EQ(launch("", key), 0);
}

TEST_F(ZrvSingleInstanceTest, secondaryGivesUpWhenTheHolderNeverListens) {
  // A holder that has the lock but no listener, as after a failed listen.
  const fs::path lockPath = runtime / ("Zorvane3D_SI_" + ZrvSingleInstance::instanceId(key) + ".lock");
  const int holder = ::open(lockPath.c_str(), O_RDWR | O_CREAT, 0600);
  // flock belongs to the open file description, so this descriptor shuts out a second open of the
  // file even within the same process.
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ZrvSingleInstance::acquireOrForward("a=1", key));
  const auto waited = std::chrono::steady_clock::now() - start;
  // The bounds show that the secondary keeps trying for at least 2 seconds before it gives up.
  EXPECT_GE(waited, 2s);
  EXPECT_LT(waited, 6s);
  ZrvSingleInstance::shutdown();  // a secondary only lets go of its lock file
  EXPECT_FALSE(ZrvSingleInstance::hasQueuedMessage());
  // Asking again through the same descriptor succeeds only while no other open description holds
  // the lock.
  EXPECT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0) << "the holder keeps its lock";
  ::close(holder);
}

TEST_F(ZrvSingleInstanceTest, relaunchPassesTheArgumentsUnchangedAndTheNewProcessHoldsTheLock) {
  const fs::path report = runtime / "report";
  // relaunchAsNewPrimary takes arguments only, so the role travels in the inherited environment.
  // Without it the new process would run the tests again.
  ScopedEnv role("ZRV_SI_ROLE", "report");
  ScopedEnv reportEnv("ZRV_SI_REPORT", report.string());
  ScopedEnv keyEnv("ZRV_SI_KEY", key);
  ASSERT_TRUE(ZrvSingleInstance::acquireOrForward("", key));
  ASSERT_TRUE(ZrvSingleInstance::relaunchAsNewPrimary({"x", "y=1", "two words"}));

  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (!fs::exists(report) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(fs::exists(report));
  std::ifstream file(report);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  // "two words" stays on one line, so nothing split it on the way. "primary" shows that the lock
  // was released before the new process asked for it.
  const std::vector<std::string> expected = {fs::read_symlink("/proc/self/exe").string(), "x", "y=1", "two words",
                                             "primary"};
  EXPECT_EQ(lines, expected);
  // The library does not wait for the relaunched process; collect it here.
  int status = 0;
  const auto reapBy = std::chrono::steady_clock::now() + 5s;
  // -1 accepts any child, as the relaunched process id is not returned. The loop also ends when
  // there is no child left to collect.
  while (::waitpid(-1, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < reapBy) {
    std::this_thread::sleep_for(10ms);
  }
}
