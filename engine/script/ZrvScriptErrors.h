#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Zorvane3D {

// The one road of a running game's script errors, and of the work a block
// asked for that the engine could not do. The generated program's
// protected calls and blocks and the engine's calls into the game's
// handlers (loops, callbacks, time-outs, mouse and multiplayer handlers)
// report here, with the document id of the block the error came from where
// it is known; so do the objects whose building failed (a shader that does
// not compile, a terrain without a picture it needs, a picture or model
// that cannot be read). Each error is written to the engine's log once, at
// critical level, naming its block (ScriptErrorLine, the form compile
// errors are said in too):
//
//   ⚠️ Lua Error (Animate #7): bad argument #5 to 'PlayAnimation' (...)
//   ⚠️ Error (Shader 'bad' #9): the shader does not compile: ...
//
// The same error again (a loop's, every frame) is counted, not written:
// its count is said when it reaches 10, 100, 1000 and so on, and once more
// when the run ends ("the same error 240 times in all"). A listener (the
// editor, which marks the block) hears each error once. While a field of
// the properties panel is being typed in, what objects fail to build is
// held (holdFailures): the object is built again at every key, and only
// what the value finally typed fails at is said, once, when the field is
// committed (releaseHeldFailures). Main thread only.
class ZrvScriptErrors {
 public:
  struct Report {
    // The document id of the block whose code raised the error; -1 when no
    // block is known.
    std::int64_t blockId = -1;
    // What the engine was calling ("script loop 'loop3'"); empty for the
    // program's own blocks.
    std::string context;
    // Lua's message: without the chunk's name and line in front, without
    // a stack traceback, cut after kLongestMessage bytes.
    std::string message;
    // What the block's object could not do (reportFailure), not what its
    // code raised: the next run builds the object again and says it again
    // if it still fails.
    bool failure = false;
  };
  using Listener = std::function<void(const Report&)>;
  // Hears the blocks whose errors were forgotten (the editor takes their
  // marks away).
  using ForgetListener = std::function<void(const std::unordered_set<std::int64_t>& blockIds)>;
  // Told when a run ends (endRun): its objects are gone, with what they
  // failed to do.
  using RunEndListener = std::function<void()>;
  // How the log names a block: "Animate", "Cube 'door'"; empty when the
  // document does not know the id (the log then says "#7" alone).
  using BlockNamer = std::function<std::string(std::int64_t blockId)>;

  // Errors of one run kept apart; past them, errors are counted and one
  // line says that the rest go unsaid.
  static constexpr std::size_t kMostKept = 256;
  static constexpr std::size_t kLongestMessage = 2000;

  // `message` as Lua gave it. Never throws.
  void report(std::int64_t blockId, std::string_view context, std::string_view message) noexcept;
  // What the block's object could not do, in one line; `detail` (the whole
  // story: a shader's sources and its compiler's words) goes to the normal
  // log when the failure is said. Never throws.
  void reportFailure(std::int64_t blockId, std::string_view message, std::string_view detail = {}) noexcept;
  // From now until releaseHeldFailures, the failures of blocks are held,
  // the latest one of each block; a block mended or forgotten meanwhile
  // drops its own. Calling it again while holding changes nothing.
  void holdFailures() noexcept;
  // Says the failures held, in the order their blocks first failed, and
  // holds no more. Nothing when nothing is held.
  void releaseHeldFailures() noexcept;
  bool holdingFailures() const { return holding; }
  // The block's object did at last what it could not do before (a
  // terrain built): its failures are forgotten, so one that comes back is
  // said again, and the forget listener hears the block, whichever way it
  // was mended (the properties panel, an agent's edit, an undo, a script)
  // and in whichever run it failed. Never throws.
  void reportMended(std::int64_t blockId) noexcept;
  // The blocks were edited, or their objects are built again: what they
  // raised is forgotten (and the forget listener hears it), so the same
  // error afterwards is said and heard again.
  void forgetBlocks(const std::unordered_set<std::int64_t>& blockIds) noexcept;
  // Says the counts not said yet and forgets every error: what runs next
  // is a new run.
  void endRun() noexcept;

  void setListener(Listener value) { listener = std::move(value); }
  void setForgetListener(ForgetListener value) { forgetListener = std::move(value); }
  void setRunEndListener(RunEndListener value) { runEndListener = std::move(value); }
  void setBlockNamer(BlockNamer value) { namer = std::move(value); }

  // How often the error was reported in this run; 0 when never.
  std::uint64_t countOf(std::int64_t blockId, std::string_view context, std::string_view message) const;

  // Whether a repeat is said with its count: the 10th, 100th, 1000th...
  static bool isCountSaid(std::uint64_t count);

  // Lua's message as a report keeps it (see Report::message).
  static std::string plainMessage(std::string_view message);

 private:
  // What went wrong: a script's error or a block's failed work.
  enum class Kind { script, failure };
  struct Seen {
    Kind kind = Kind::script;
    std::int64_t blockId = -1;
    std::string where;
    std::uint64_t count = 0;
    std::uint64_t said = 1;
  };
  // How the log line names the kind (ScriptErrorLine).
  static std::string_view kindOf(Kind kind);
  void say(Kind kind, std::int64_t blockId, std::string_view context, std::string message,
           std::string_view detail = {}) noexcept;
  void dropHeld(const std::unordered_set<std::int64_t>& blockIds);
  static std::string keyOf(Kind kind, std::int64_t blockId, std::string_view context, const std::string& message);
  // "Animate #7, script loop 'loop3'": the block, then what ran.
  std::string whereOf(std::int64_t blockId, std::string_view context) const;
  void sayCount(const Seen& error, const char* how) const;

  struct Held {
    std::int64_t blockId = -1;
    std::string message;
    std::string detail;
  };
  std::unordered_map<std::string, Seen> seen;
  bool holding = false;
  std::vector<Held> held;
  std::uint64_t unsaid = 0;
  Listener listener;
  ForgetListener forgetListener;
  RunEndListener runEndListener;
  BlockNamer namer;
};

}  // namespace Zorvane3D
