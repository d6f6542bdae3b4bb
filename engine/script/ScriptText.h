#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Zorvane3D {

// Generated Lua, built by appending pieces of text and whole child texts. A
// child is spliced in as it is, not copied, and the text is written out in
// one piece only when it is read whole, so generating a document copies each
// line once however deeply its elements nest.
//
// A text can be marked as checked (it compiled as a chunk of its own). The
// text a parent compiles for its own check leaves its checked children out:
// each line is compiled by the check of the element that made it, never
// again by every ancestor's.
class ScriptText {
 public:
  // What an element's compile check compiles: its own text with its checked
  // children left out, as pieces that point into the text (valid until it
  // changes), and where the children were, to put the compiler's line
  // numbers back into the whole text's.
  struct CheckText {
    std::vector<std::string_view> pieces;
    // (line of the check text at which a left-out child stood, lines that
    // child spanned), in order.
    std::vector<std::pair<long long, long long>> leftOut;
    // The line of the whole text that a line of the check text is.
    long long wholeLine(long long checkLine) const;
    // Lua's message with every line number (":N:" after the chunk name and
    // "at line N") turned into the whole text's.
    std::string wholeTextMessage(const std::string& message) const;
  };

  ScriptText() = default;
  ScriptText(std::string text);  // NOLINT: text converts implicitly, as std::string does
  ScriptText(const char* text);  // NOLINT
  ScriptText(const ScriptText& other);
  ScriptText(ScriptText&& other) noexcept;
  ScriptText& operator=(const ScriptText& other);
  ScriptText& operator=(ScriptText&& other) noexcept;
  ScriptText& operator=(std::string text);
  ScriptText& operator=(const char* text) { return *this = std::string(text); }
  ~ScriptText();

  ScriptText& operator+=(std::string_view text);
  ScriptText& operator+=(const std::string& text) { return *this += std::string_view(text); }
  ScriptText& operator+=(const char* text) { return *this += std::string_view(text); }
  ScriptText& operator+=(char c) { return *this += std::string_view(&c, 1); }
  // Splices a child in at the end, taking over its pieces.
  void append(ScriptText&& child);
  void append(const ScriptText& child);

  bool empty() const { return length == 0; }
  std::size_t size() const { return length; }
  void clear() { *this = ScriptText(); }

  // The whole text, written out on first use after a change.
  const std::string& str() const;
  operator const std::string&() const { return str(); }  // NOLINT: reads as the text it is
  void appendTo(std::string& out) const;
  // The first `count` characters of the whole text (fewer when shorter).
  std::string prefix(std::size_t count) const;
  // Whether the last character is a line feed, without writing the text out.
  bool endsWithLineBreak() const;

  void markChecked() { checked = true; }
  bool isChecked() const { return checked; }
  // Element levels of live code the text holds: one more than its deepest
  // child's once an element's generator has made it (markElement); comments
  // hold none.
  void markElement() { ++codeDepth; }
  int getCodeDepth() const { return codeDepth; }
  // Lua's compiler limits how deeply code may nest, which only the whole
  // text shows: a text more element levels deep than this is checked whole
  // (but for its children that are comments only).
  static constexpr int kDeepestCheckedInParts = 8;
  CheckText checkText() const;

  // Inserts `text` before the last `marker` in the own text that follows
  // this text's last child; false when that text holds no `marker`.
  bool insertBeforeLastOwn(std::string_view marker, std::string_view text);

  friend bool operator==(const ScriptText& a, const std::string& b) { return a.str() == b; }
  friend bool operator==(const ScriptText& a, const char* b) { return a.str() == b; }
  friend bool operator==(const ScriptText& a, const ScriptText& b) { return a.str() == b.str(); }
  friend std::ostream& operator<<(std::ostream& out, const ScriptText& text);

 private:
  // Own text, or a spliced child (then `text` is empty).
  struct Piece {
    std::string text;
    std::unique_ptr<ScriptText> child;
  };

  // Calls `own` for every own piece of the whole tree in text order and
  // `enter(child)` before a child's pieces; `enter` returning false leaves
  // the child out. Iterative: texts nest as deeply as the document does.
  template <class Own, class Enter>
  void walk(Own own, Enter enter) const;
  void changed() { flatValid = false; }
  void takeFrom(ScriptText& other) noexcept;
  // Copies `other` into this empty text, node by node.
  void copyFrom(const ScriptText& other);

  std::vector<Piece> pieces;
  std::size_t length = 0;
  long long newlines = 0;
  bool checked = false;
  int codeDepth = 0;
  mutable std::string flat;
  mutable bool flatValid = false;
};

}  // namespace Zorvane3D
