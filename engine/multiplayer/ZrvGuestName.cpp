/*
 * Decides whether a guest may use a typed name, and reads the list of blocked words for that. The
 * name is trimmed, measured, then searched in two forms: in lower case, and with only its ASCII
 * letters and digits left. The one-argument validate uses the list cached by blockedWords; the
 * other takes any list, which must be in lower case already.
 */
#include "engine/multiplayer/ZrvGuestName.h"

#include "utils/storage/FileManager.h"

#include <exception>

namespace Zorvane3D::ZrvGuestName {

namespace {

constexpr std::string_view kProductWord = "zorvane";

std::string_view trimSpaces(std::string_view text) {
  constexpr std::string_view kSpaces = " \t\n\r";
  const std::size_t first = text.find_first_not_of(kSpaces);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpaces) - first + 1);
}

// Changes only A to Z, whatever the locale, so the bytes of UTF-8 characters stay as they are.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool isAsciiLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

bool containsAny(const std::string& lower, const std::string& compact, std::string_view word) {
  return lower.find(word) != std::string::npos || compact.find(word) != std::string::npos;
}

}  // namespace

std::vector<std::string> parseBlockedWords(std::string_view text) {
  std::vector<std::string> words;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trimSpaces(text.substr(0, end));
    // The last line may lack a line end; the rest is then empty and the loop stops.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // An empty word would be found in every name and refuse them all, so blank lines must not get
    // through.
    if (line.empty() || line.front() == '#') continue;
    std::string word(line);
    for (char& c : word) c = lowerAscii(c);
    words.push_back(std::move(word));
  }
  return words;
}

std::vector<std::string> readBlockedWords() {
  try {
    return parseBlockedWords(FileManager::openFile("profanity.txt", "General"));
  } catch (const std::exception&) {
    // No list: nothing is blocked.
    return {};
  }
}

const std::vector<std::string>& blockedWords() {
  // Read at the first call; a list that changes or turns up later is not seen by this process.
  static const std::vector<std::string> words = readBlockedWords();
  return words;
}

std::string validate(std::string_view name, const std::vector<std::string>& blocked) {
  const std::string_view trimmed = trimSpaces(name);
  if (trimmed.size() < kMinBytes) return "Please enter a name (at least 2 characters).";
  if (trimmed.size() > kMaxBytes) return "Name is too long (max 20 characters).";
  std::string lower(trimmed);
  std::string compact;
  for (char& c : lower) {
    c = lowerAscii(c);
    if (isAsciiLetterOrDigit(c)) compact.push_back(c);
  }
  // "Z.O.R.V.A.N.E" is caught in its compact form, "zorvane". This comes before the blocked words,
  // so its message wins when both apply.
  if (containsAny(lower, compact, kProductWord)) return "Name can't contain \"zorvane\".";
  for (const std::string& word : blocked) {
    if (containsAny(lower, compact, word)) return "Please choose a different name.";
  }
  return "";
}

std::string validate(std::string_view name) { return validate(name, blockedWords()); }

}  // namespace Zorvane3D::ZrvGuestName
