#pragma once

#include <map>
#include <string>
#include <vector>

namespace Zorvane3D {

// One running process per key (by default: per executable file). The first
// process takes an exclusive lock on a per-user lock file and listens on a
// per-user Unix socket (mode 0600, peers of another user refused); a later
// process finds the lock taken, writes its payload to the socket and exits.
// The running process queues each payload for its frame loop.
//
// A payload is "name=value" pairs joined by "&": names of ASCII letters,
// digits and "_", values of those and "-" and ".". A payload that breaks this
// arrives as the empty message, which still asks for a reactivation.
class ZrvSingleInstance {
 public:
  ZrvSingleInstance() = delete;

  // The running executable's full path; "" when it cannot be read.
  static std::string executableKey();
  // 16 lowercase hexadecimal digits (MurmurHash64A of the key) naming the
  // lock file and the socket of a key.
  static std::string instanceId(const std::string& key);

  // True: this process holds the lock (or no key could be formed) and
  // listens. False: another process holds it and was offered the payload;
  // the caller calls shutdown and exits. At most once per process.
  static bool acquireOrForward(const std::string& payload, const std::string& key);

  // The pairs of `keys`, in that order, whose values are present and not empty.
  static std::string buildPayload(const std::map<std::string, std::string>& values,
                                  const std::vector<std::string>& keys);

  // The oldest received message; false (out untouched) when none waits.
  static bool tryPopMessage(std::string& out);
  static bool hasQueuedMessage();

  // Starts the running executable again with these arguments (an argument
  // array, no shell); the new process is not waited for.
  static bool relaunchSelf(const std::vector<std::string>& args);
  // shutdown, then relaunchSelf, so the new process becomes the holder.
  static bool relaunchAsNewPrimary(const std::vector<std::string>& args);

  // Stops the listener and releases the lock; safe in every state and more
  // than once. Messages already queued stay.
  static void shutdown();
};

}  // namespace Zorvane3D
