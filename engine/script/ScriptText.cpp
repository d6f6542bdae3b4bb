#include "engine/script/ScriptText.h"

#include <algorithm>
#include <cctype>
#include <ostream>

namespace Zorvane3D {

namespace {

long long countNewlines(std::string_view text) { return std::count(text.begin(), text.end(), '\n'); }

// Rewrites the decimal number that starts at `at` in `message` through
// `map`; returns the position after the (new) number.
template <class Map>
std::size_t rewriteNumber(std::string& message, std::size_t at, Map map) {
  std::size_t end = at;
  while (end < message.size() && std::isdigit(static_cast<unsigned char>(message[end]))) ++end;
  if (end == at || end - at > 15) return end;
  const std::string replacement = std::to_string(map(std::stoll(message.substr(at, end - at))));
  message.replace(at, end - at, replacement);
  return at + replacement.size();
}

}  // namespace

ScriptText::ScriptText(std::string text) { *this += std::string_view(text); }

ScriptText::ScriptText(const char* text) { *this += std::string_view(text); }

ScriptText::ScriptText(const ScriptText& other) { copyFrom(other); }

ScriptText& ScriptText::operator=(const ScriptText& other) {
  if (this != &other) *this = ScriptText(other);
  return *this;
}

ScriptText::ScriptText(ScriptText&& other) noexcept { takeFrom(other); }

ScriptText& ScriptText::operator=(ScriptText&& other) noexcept {
  if (this == &other) return *this;
  // The old content goes with `old`, taken apart without recursion.
  ScriptText old(std::move(*this));
  takeFrom(other);
  return *this;
}

void ScriptText::takeFrom(ScriptText& other) noexcept {
  pieces = std::move(other.pieces);
  length = std::exchange(other.length, 0);
  newlines = std::exchange(other.newlines, 0);
  checked = std::exchange(other.checked, false);
  codeDepth = std::exchange(other.codeDepth, 0);
  flat = std::move(other.flat);
  flatValid = std::exchange(other.flatValid, false);
  other.pieces.clear();
}

ScriptText& ScriptText::operator=(std::string text) {
  ScriptText replacement;
  replacement.pieces.push_back({std::move(text), nullptr});
  replacement.length = replacement.pieces.back().text.size();
  replacement.newlines = countNewlines(replacement.pieces.back().text);
  if (replacement.length == 0) replacement.pieces.clear();
  return *this = std::move(replacement);
}

ScriptText::~ScriptText() {
  // Children are taken apart leaf by leaf: a recursive destruction would
  // follow the document's nesting down the stack.
  std::vector<std::unique_ptr<ScriptText>> pending;
  for (Piece& piece : pieces) {
    if (piece.child) pending.push_back(std::move(piece.child));
  }
  while (!pending.empty()) {
    std::unique_ptr<ScriptText> node = std::move(pending.back());
    pending.pop_back();
    for (Piece& piece : node->pieces) {
      if (piece.child) pending.push_back(std::move(piece.child));
    }
  }
}

ScriptText& ScriptText::operator+=(std::string_view text) {
  if (text.empty()) return *this;
  if (pieces.empty() || pieces.back().child) pieces.push_back({});
  pieces.back().text.append(text);
  length += text.size();
  newlines += countNewlines(text);
  checked = false;
  changed();
  return *this;
}

void ScriptText::append(ScriptText&& child) {
  if (child.empty()) return;
  codeDepth = std::max(codeDepth, child.codeDepth);
  length += child.length;
  newlines += child.newlines;
  checked = false;
  changed();
  if (pieces.empty() && !child.checked) {
    // Nothing to keep apart from: take the child's pieces as they are.
    pieces = std::move(child.pieces);
    flat = std::move(child.flat);
    flatValid = child.flatValid;
  } else {
    pieces.push_back({std::string(), std::make_unique<ScriptText>(std::move(child))});
  }
  child = ScriptText();
}

void ScriptText::append(const ScriptText& child) { append(ScriptText(child)); }

void ScriptText::copyFrom(const ScriptText& other) {
  std::vector<std::pair<const ScriptText*, ScriptText*>> pending{{&other, this}};
  while (!pending.empty()) {
    const auto [source, target] = pending.back();
    pending.pop_back();
    target->length = source->length;
    target->newlines = source->newlines;
    target->checked = source->checked;
    target->codeDepth = source->codeDepth;
    for (const Piece& piece : source->pieces) {
      if (piece.child) {
        target->pieces.push_back({std::string(), std::make_unique<ScriptText>()});
        pending.emplace_back(piece.child.get(), target->pieces.back().child.get());
      } else {
        target->pieces.push_back({piece.text, nullptr});
      }
    }
  }
}

template <class Own, class Enter>
void ScriptText::walk(Own own, Enter enter) const {
  struct Frame {
    const ScriptText* text;
    std::size_t next;
  };
  std::vector<Frame> frames{{this, 0}};
  while (!frames.empty()) {
    Frame& frame = frames.back();
    if (frame.next == frame.text->pieces.size()) {
      frames.pop_back();
      continue;
    }
    const Piece& piece = frame.text->pieces[frame.next++];
    if (!piece.child) {
      own(piece.text);
    } else if (enter(*piece.child)) {
      frames.push_back({piece.child.get(), 0});
    }
  }
}

const std::string& ScriptText::str() const {
  if (!flatValid) {
    flat.clear();
    flat.reserve(length);
    appendTo(flat);
    flatValid = true;
  }
  return flat;
}

void ScriptText::appendTo(std::string& out) const {
  if (flatValid) {
    out += flat;
    return;
  }
  walk([&](const std::string& text) { out += text; }, [](const ScriptText&) { return true; });
}

std::string ScriptText::prefix(std::size_t count) const {
  std::string out;
  walk(
      [&](const std::string& text) {
        if (out.size() < count) out.append(text, 0, count - out.size());
      },
      [&](const ScriptText&) { return out.size() < count; });
  return out;
}

bool ScriptText::endsWithLineBreak() const {
  // Children are never empty: the last piece leads to the last character.
  const ScriptText* text = this;
  while (!text->pieces.empty() && text->pieces.back().child) text = text->pieces.back().child.get();
  return !text->pieces.empty() && text->pieces.back().text.back() == '\n';
}

ScriptText::CheckText ScriptText::checkText() const {
  CheckText check;
  const bool whole = codeDepth > kDeepestCheckedInParts;
  long long line = 1;
  walk(
      [&](const std::string& text) {
        check.pieces.emplace_back(text);
        line += countNewlines(text);
      },
      [&](const ScriptText& child) {
        // Comments (checked, no live code) never matter to a check.
        if (!child.checked || (whole && child.codeDepth > 0)) return true;
        check.leftOut.emplace_back(line, child.newlines);
        return false;
      });
  return check;
}

long long ScriptText::CheckText::wholeLine(long long checkLine) const {
  long long line = checkLine;
  // A left-out child begins a line of its own (its parent put a line break
  // before it), so the check line it stood on already lies after it.
  for (const auto& [at, spanned] : leftOut) {
    if (at > checkLine) break;
    line += spanned;
  }
  return line;
}

std::string ScriptText::CheckText::wholeTextMessage(const std::string& message) const {
  if (leftOut.empty()) return message;
  std::string result = message;
  const auto map = [this](long long line) { return wholeLine(line); };
  // Lua puts the line after the chunk name: [string "..."]:N: message.
  if (const std::size_t name = result.find("]:"); name != std::string::npos) rewriteNumber(result, name + 2, map);
  for (std::size_t at = result.find("at line "); at != std::string::npos; at = result.find("at line ", at)) {
    at = rewriteNumber(result, at + 8, map);
  }
  return result;
}

bool ScriptText::insertBeforeLastOwn(std::string_view marker, std::string_view text) {
  if (pieces.empty() || pieces.back().child) return false;
  std::string& own = pieces.back().text;
  const std::size_t at = own.rfind(marker);
  if (at == std::string::npos) return false;
  own.insert(at, text);
  length += text.size();
  newlines += countNewlines(text);
  checked = false;
  changed();
  return true;
}

std::ostream& operator<<(std::ostream& out, const ScriptText& text) { return out << text.str(); }

}  // namespace Zorvane3D
