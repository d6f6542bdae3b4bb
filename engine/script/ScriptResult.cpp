#include "engine/script/ScriptResult.h"

#include <algorithm>
#include <iterator>
#include <sstream>
#include <utility>

namespace Zorvane3D {

namespace {

// Lua ends a "--" comment at a carriage return as well as at a line feed, so
// a carriage return inside commented code starts the comment again.
std::string commented(const std::string& text) {
  std::string line = "-- ";
  for (char c : text) {
    line += c;
    if (c == '\r') line += "-- ";
  }
  return line;
}

// An error text inside a one-line comment header must stay on that line.
std::string oneLine(const std::string& text) {
  std::string line = text;
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

template <class Sequence>
void appendMoved(Sequence& to, Sequence& from) {
  if (to.empty()) {
    to = std::move(from);
  } else {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
  }
}

}  // namespace

ScriptResult& ScriptResult::operator+=(const ScriptResult& child) {
  ScriptResult copy = child;
  return *this += std::move(copy);
}

ScriptResult& ScriptResult::operator+=(ScriptResult&& child) {
  if (&child == this) return *this += static_cast<const ScriptResult&>(child);
  script += '\n';
  script.append(std::move(child.script));
  appendMoved(coroutineScript, child.coroutineScript);
  appendMoved(coroutineBody, child.coroutineBody);
  yieldCount += child.yieldCount;
  // The smaller side moves: a line is moved a logarithmic number of times
  // however the results nest.
  if (child.lines.size() > lines.size()) {
    child.lines.insert(child.lines.begin(), std::make_move_iterator(lines.begin()),
                       std::make_move_iterator(lines.end()));
    lines = std::move(child.lines);
  } else {
    lines.insert(lines.end(), std::make_move_iterator(child.lines.begin()), std::make_move_iterator(child.lines.end()));
  }
  appendMoved(errors, child.errors);
  appendMoved(codeBlocks, child.codeBlocks);
  return *this;
}

void ScriptResult::rollback(std::int32_t lineCount) {
  if (lineCount < 0 || static_cast<std::size_t>(lineCount) > lines.size()) return;
  lines.resize(static_cast<std::size_t>(lineCount));
  rebuildScript();
}

void ScriptResult::commentOutLastNLines(std::int32_t lineCount, const std::string& errorText,
                                        const std::string& commandName, std::int32_t sourceOffset) {
  if (lineCount <= 0 || static_cast<std::size_t>(lineCount) > lines.size()) return;
  const std::size_t first = lines.size() - static_cast<std::size_t>(lineCount);
  for (std::size_t i = first; i < lines.size(); ++i) {
    ScriptLine& line = lines[i];
    line.flagged = false;
    line.errorText = errorText;
    if (i == first) {
      line.text = "-- [ERROR at " + commandName + ":" + std::to_string(sourceOffset) + "] " + oneLine(errorText) +
                  "\n" + commented(line.text);
    } else {
      line.text = commented(line.text);
    }
  }
  rebuildScript();
}

void ScriptResult::addCoroutineBlock(const ScriptText& code) {
  // Grown by doubling ahead of the copy, so the body is not moved again on
  // every block of a large program.
  const std::size_t needed = coroutineBody.size() + code.size() + 32;
  if (needed > coroutineBody.capacity()) coroutineBody.reserve(std::max(needed, 2 * coroutineBody.capacity()));
  code.appendTo(coroutineBody);
  coroutineBody += "\ncoroutine.yield()\n";
  ++yieldCount;
}

void ScriptResult::addCommentedCoroutineBlock(const std::string& code, const std::string& errorText,
                                              const std::string& commandName) {
  coroutineBody += "-- [VALIDATION ERROR in " + commandName + "]: " + oneLine(errorText) + "\n";
  std::istringstream stream(code);
  std::string line;
  while (std::getline(stream, line)) coroutineBody += commented(line) + "\n";
  coroutineBody += "coroutine.yield()\n";
  ++yieldCount;
}

void ScriptResult::rebuildScript() {
  script.clear();
  for (const ScriptLine& line : lines) {
    script += line.text;
    script += '\n';
  }
}

}  // namespace Zorvane3D
