/*
 * Gathers script errors and failed work, writes each different one once and counts its repeats.
 * Reports are tidied and passed to say(), which looks them up in a map by kind, block, context and
 * message. Failures of known blocks can wait in a second list while holding is on. Mending,
 * forgetting and ending a run say the counts still owed before they drop entries, so that an error
 * coming back later counts as new.
 */
#include "engine/script/ZrvScriptErrors.h"

#include "engine/script/LuaChunkCheck.h"
#include "engine/script/ScriptErrorLine.h"
#include "utils/core/ZrvLog.h"

#include <algorithm>
#include <utility>

namespace Zorvane3D {

// Strips trailing zeros and looks for a lone 1: 1000 goes to 100, 10 and 1 and is said, while 240
// stops at 24 and is not. Counts below 10 are left out first, or 1 itself would pass.
bool ZrvScriptErrors::isCountSaid(std::uint64_t count) {
  if (count < 10) return false;
  while (count >= 10 && count % 10 == 0) count /= 10;
  return count == 1;
}

std::string_view ZrvScriptErrors::kindOf(Kind kind) {
  return kind == Kind::script ? ScriptErrorLine::kScriptError : ScriptErrorLine::kFailure;
}

std::string ZrvScriptErrors::plainMessage(std::string_view message) {
  // Without a traceback find() gives npos, and the whole message is kept.
  std::string text(message.substr(0, message.find("\nstack traceback:")));
  text = LuaChunkCheck::splitMessage(text).text;
  // Bytes of the form 10xxxxxx continue a UTF-8 character. If the byte at 2000 is the second of
  // its character, the cut moves back to 1999 and drops the character whole. The dots are added
  // after the cut, so a result can be up to 2003 bytes long.
  if (text.size() > kLongestMessage) {
    // Cut on a character's first byte.
    std::size_t end = kLongestMessage;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    text += "...";
  }
  return text;
}

std::string ZrvScriptErrors::keyOf(Kind kind, std::int64_t blockId, std::string_view context,
                                   const std::string& message) {
  // The leading letter keeps a script error and a failure with the same words apart; block 7 gives
  // "s7" or "f7".
  std::string key = std::string(kind == Kind::script ? "s" : "f") + std::to_string(blockId);
  key.append(1, '\n').append(context).append(1, '\n').append(message);
  return key;
}

std::string ZrvScriptErrors::whereOf(std::int64_t blockId, std::string_view context) const {
  std::string where;
  // A negative id names no block, so only the context remains, and with no context the result is
  // empty.
  if (blockId >= 0) {
    const std::string name = namer ? namer(blockId) : std::string();
    where = (name.empty() ? "" : name + " ") + "#" + std::to_string(blockId);
  }
  if (!context.empty()) where += (where.empty() ? "" : ", ") + std::string(context);
  return ZrvLog::printable(where);
}

// Leaves `said` alone: a caller that keeps the entry has to update it, or the same count is said
// again later.
void ZrvScriptErrors::sayCount(const Seen& error, const char* how) const {
  ScriptErrorLine::say(kindOf(error.kind), error.where,
                       "the same error " + std::to_string(error.count) + " times" + how);
}

void ZrvScriptErrors::report(std::int64_t blockId, std::string_view context, std::string_view message) noexcept {
  try {
    say(Kind::script, blockId, context, plainMessage(message));
  } catch (...) {
    // An error report must never become an error of its own: Lua is
    // calling, and the game goes on.
  }
}

void ZrvScriptErrors::reportFailure(std::int64_t blockId, std::string_view message,
                                     std::string_view detail) noexcept {
  try {
    // A failure without a known block is said at once even while holding, since there is no id by
    // which a later one could replace it.
    if (holding && blockId >= 0) {
      // The next key builds the object again: only the last word counts.
      const auto same =
          std::find_if(held.begin(), held.end(), [blockId](const Held& failure) { return failure.blockId == blockId; });
      Held latest{blockId, plainMessage(message), std::string(detail)};
      if (same == held.end()) {
        held.push_back(std::move(latest));
      } else {
        *same = std::move(latest);
      }
      return;
    }
    say(Kind::failure, blockId, "", plainMessage(message), detail);
  } catch (...) {
    // The object that failed goes on without what it could not build.
  }
}

void ZrvScriptErrors::holdFailures() noexcept { holding = true; }

void ZrvScriptErrors::releaseHeldFailures() noexcept {
  holding = false;
  std::vector<Held> said;
  // The list is emptied before anything is said, so a listener that reports or forgets from inside
  // say() cannot change the vector being walked.
  said.swap(held);
  for (Held& failure : said) say(Kind::failure, failure.blockId, "", std::move(failure.message), failure.detail);
}

void ZrvScriptErrors::dropHeld(const std::unordered_set<std::int64_t>& blockIds) {
  std::erase_if(held, [&blockIds](const Held& failure) { return blockIds.count(failure.blockId) != 0; });
}

void ZrvScriptErrors::say(Kind kind, std::int64_t blockId, std::string_view context, std::string message,
                          std::string_view detail) noexcept {
  try {
    // Every negative id becomes -1, so errors without a block share their keys; countOf does the
    // same.
    Report made{blockId < 0 ? -1 : blockId, std::string(context), std::move(message), kind == Kind::failure};
    const std::string key = keyOf(kind, made.blockId, made.context, made.message);
    // The lookup comes before the limit, so known errors go on being counted when the map is full.
    if (const auto found = seen.find(key); found != seen.end()) {
      Seen& error = found->second;
      if (isCountSaid(++error.count)) {
        sayCount(error, " so far");
        // Remembers the count just said: an error that stops at 10 gets no closing line, one that
        // stops at 12 gets "12 times in all".
        error.said = error.count;
      }
      return;
    }
    if (seen.size() >= kMostKept) {
      // Errors past the limit get no entry, so this counts reports: the same one coming five times
      // adds five.
      if (unsaid++ == 0) {
        ScriptErrorLine::say(ScriptErrorLine::kScriptError, "",
                             "more than " + std::to_string(kMostKept) +
                                 " different errors in this run; the others are counted, not said");
      }
      return;
    }
    Seen& error = seen[key];
    error.kind = kind;
    error.blockId = made.blockId;
    error.where = whereOf(made.blockId, made.context);
    error.count = 1;
    if (!detail.empty()) ZrvLog::message(std::string(detail));
    ScriptErrorLine::say(kindOf(kind), error.where, made.message);
    // Called last, when `error` is no longer used, because a listener may forget the block and
    // erase that entry.
    if (listener) listener(made);
  } catch (...) {
  }
}

void ZrvScriptErrors::reportMended(std::int64_t blockId) noexcept {
  if (blockId < 0) return;
  try {
    // A failure still held would otherwise be said at release, although the object has been built
    // since.
    dropHeld({blockId});
    for (auto at = seen.begin(); at != seen.end();) {
      // The block's script errors stay, since a built object says nothing about its code.
      if (at->second.kind != Kind::failure || at->second.blockId != blockId) {
        ++at;
        continue;
      }
      if (at->second.count > at->second.said) sayCount(at->second, " in all");
      at = seen.erase(at);
    }
    if (forgetListener) forgetListener({blockId});
  } catch (...) {
  }
}

void ZrvScriptErrors::forgetBlocks(const std::unordered_set<std::int64_t>& blockIds) noexcept {
  if (blockIds.empty()) return;
  try {
    dropHeld(blockIds);
    for (auto at = seen.begin(); at != seen.end();) {
      if (blockIds.count(at->second.blockId) == 0) {
        ++at;
        continue;
      }
      // `said` starts at 1 for the line written at first sight, so an error that came once adds
      // nothing here.
      if (at->second.count > at->second.said) sayCount(at->second, " in all");
      at = seen.erase(at);
    }
    // Also for blocks this run has not heard of: a mark may stay from an
    // earlier run.
    if (forgetListener) forgetListener(blockIds);
  } catch (...) {
  }
}

void ZrvScriptErrors::endRun() noexcept {
  try {
    for (const auto& [key, error] : seen) {
      if (error.count > error.said) sayCount(error, " in all");
    }
    if (unsaid > 0) {
      ScriptErrorLine::say(ScriptErrorLine::kScriptError, "",
                           std::to_string(unsaid) + " more errors went unsaid in this run");
    }
  } catch (...) {
  }
  // Clearing stands outside the try blocks, so the run's errors are forgotten even if saying a
  // count threw. `holding` is not changed here.
  seen.clear();
  // What the objects of the run failed at goes with them.
  held.clear();
  unsaid = 0;
  try {
    // The listener runs after the reset, so whatever it reports belongs to the next run.
    if (runEndListener) runEndListener();
  } catch (...) {
  }
}

std::uint64_t ZrvScriptErrors::countOf(std::int64_t blockId, std::string_view context,
                                       std::string_view message) const {
  // Builds the key as say() does, from the tidied message, so the caller can pass Lua's raw text.
  // Failures are not looked up, and an error past the limit gives 0.
  const auto found = seen.find(keyOf(Kind::script, blockId < 0 ? -1 : blockId, context, plainMessage(message)));
  return found == seen.end() ? 0 : found->second.count;
}

}  // namespace Zorvane3D
