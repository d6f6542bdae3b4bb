#pragma once

#include "engine/engineui/BaseUI.h"
#include "engine/engineui/FieldFocus.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Zorvane3D {

class IClip;

// The Source tab's text view ("sourceEditor"): the whole game document as
// XML, edited in place in a fixed buffer of 999,999 characters. A text over
// 100,000 bytes is not edited in the view: it shows its size with buttons
// that copy it to and paste a replacement from the clipboard. A document too
// long for the buffer is kept whole beside it, so reading the text back
// never loses the part that did not fit. Main thread only.
class SourceEditor : public BaseUI {
 public:
  static constexpr std::size_t kBufferSize = 1000000;
  // Texts longer than this are shown as a size notice, not edited.
  static constexpr std::size_t kEditableSize = 100000;

  // On the system clipboard.
  explicit SourceEditor(std::string name);
  // Tests give their own clipboard, which must outlive the view.
  SourceEditor(std::string name, IClip& clip);
  ~SourceEditor() override;

  void init() override;
  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  // The text up to its first NUL becomes the view's content, as the user's
  // own replacement of it (a paste).
  void setText(const std::string& text);
  void setTextC(const char* text);
  // A paste: the text up to its first NUL replaces the content, as one
  // step that undoPaste takes back. A text that is empty or too long for
  // the buffer pastes nothing (false): a paste never leaves less than it
  // found.
  bool paste(const std::string& text);
  // The content before the last paste comes back; redoPaste puts back what
  // undoPaste replaced. Both change the content as a user's edit.
  bool canUndoPaste() const { return !beforePastes.empty(); }
  bool undoPaste();
  bool canRedoPaste() const { return !undonePastes.empty(); }
  bool redoPaste();
  // The content: what was set, typed or pasted last.
  std::string getText() const;
  const char* getTextC() const;

  // The document's text becomes the content and what it is compared with:
  // until the user changes it, the view holds nothing unapplied.
  void showDocument(const std::string& text);
  // Whether the content differs from the document text it last showed or
  // that was last applied.
  bool hasUnappliedText() const;
  // The content became the document: it is no longer unapplied.
  void markApplied();
  // Moves on with every change of the content other than showDocument.
  std::uint64_t editCount() const { return edits; }

  // The find bar above the text: Find/Replace opens it with its search
  // field focused; Find Next selects the next occurrence in the text (and
  // opens the bar while there is nothing to look for). Select All selects
  // the whole text. Each takes effect when the view is next drawn. Enter in
  // the search field finds the next occurrence too, but the field keeps the
  // keyboard (so Enter again finds the one after, never typing into the
  // text) and the view marks the occurrence itself.
  void openFind();
  void findNext();
  void selectAll();
  bool isFindOpen() const { return findOpen; }
  // The find bar's fields, for tests and the editor's agents.
  void setFindText(const std::string& query, const std::string& replacement);
  // "2 of 5", "Not found", "3 replaced": the bar's last answer.
  const std::string& getFindStatus() const { return findStatus; }
  // The text span the last Find Next selected (byte offsets), if any.
  std::optional<std::pair<std::size_t, std::size_t>> getSelectedMatch() const { return lastMatch; }
  // Whether the search field had the keyboard when the view was last drawn.
  bool isFindFieldActive() const { return findFieldActive; }

  // Brings the place at byte `offset` of the text into view (where a text
  // that does not parse went wrong): its line is marked until the user
  // works in the text, and the cursor goes to the place once no dialog is
  // over the text (the one naming the place closed).
  void showPlace(std::size_t offset);
  // The line marked by showPlace (byte offsets of its start and end), while
  // it is marked.
  std::optional<std::pair<std::size_t, std::size_t>> getMarkedLine() const;

 private:
  void drawLargeTextButtons(std::size_t length);
  void drawFindBar();
  void replaceCurrent();
  void replaceEveryMatch();
  // Selects `pendingSelection` in the text field once it is active,
  // activating it first.
  void applyPendingSelection(ImGuiID field, bool afterField);
  // Marks `mark` in the inactive text field `field` (drawn just before)
  // and scrolls it into view.
  void drawMark(ImGuiID field);
  // Replaces the content with a text already cut at its first NUL; an
  // active text field lets go of its own copy.
  void replaceText(const char* text, std::size_t length);
  // The same, as the user's change.
  void editText(const char* text, std::size_t length);
  // Replaces the content with `text`, keeping the content it replaces at
  // the end of `kept` (the oldest step goes past kPasteSteps).
  void swapInText(const std::string& text, std::vector<std::string>& kept);
  // The last text kept in `from` in, the content it replaces kept in `to`.
  bool swapInKept(std::vector<std::string>& from, std::vector<std::string>& to);

  BaseUI* topBar = nullptr;
  std::unique_ptr<char[]> textBuffer;
  // The content when it does not fit the buffer (the buffer is then empty).
  std::string oversizeText;
  bool oversize = false;
  // The document text the content is compared with.
  std::string appliedText;
  // Contents that pastes replaced, and those that undoing them replaced,
  // newest last; a document shown anew forgets both.
  std::vector<std::string> beforePastes;
  std::vector<std::string> undonePastes;
  std::uint64_t edits = 0;
  // An active field writes its own text back: it must drop it first.
  bool reloadField = false;
  IClip& clip;

  bool findOpen = false;
  // The search field takes the keyboard when the bar opens and after Enter.
  FieldFocus findFocus;
  char findBuffer[256] = {};
  char replaceBuffer[256] = {};
  std::string findStatus;
  std::optional<std::pair<std::size_t, std::size_t>> lastMatch;
  // Byte offsets to select in the text, and how long the request waits for
  // the field to become active.
  std::optional<std::pair<std::size_t, std::size_t>> pendingSelection;
  int selectionFramesLeft = 0;
  // Frames without a dialog over the text that the selection still waits
  // for (a place shown for an error waits for the error's dialog).
  int quietFramesLeft = 0;
  bool findFieldActive = false;
  // What the inactive text field shows marked until the user works in it:
  // a match found by Enter in the search field (the search field keeps the
  // keyboard), or the line of a place shown, marked across the whole view.
  struct Mark {
    std::size_t start;
    std::size_t end;
    bool wholeLine;
  };
  std::optional<Mark> mark;
};

}  // namespace Zorvane3D
