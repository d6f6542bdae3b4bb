#include "utils/core/FailureReason.h"

#include <system_error>
#include <vector>

namespace Zorvane3D {

namespace {

// A tool's last words are a few lines; past that they stop being read.
constexpr std::size_t kReasonLines = 3;
constexpr std::size_t kLineBytes = 160;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A line of a Java stack trace ("at pkg.Class.method(File.java:12)",
// "... 5 more") names code, not the failure.
bool isStackFrame(std::string_view line) {
  const bool frame = line.rfind("at ", 0) == 0 && line.back() == ')' && line.find('(') != std::string_view::npos;
  const bool elided =
      line.rfind("... ", 0) == 0 && line.size() > 9 && line.compare(line.size() - 5, 5, " more") == 0;
  return frame || elided;
}

// Printable bytes only, tabs as spaces, cut at a character boundary.
std::string readableLine(std::string_view line) {
  std::string shown;
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\t') {
      shown += ' ';
    } else if (byte >= 0x20 && byte != 0x7F) {
      shown += c;
    }
  }
  if (shown.size() > kLineBytes) {
    std::size_t cut = kLineBytes;
    while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;
    shown.resize(cut);
    shown += "\u2026";
  }
  return shown;
}

void dropFinalStops(std::string& text) {
  while (!text.empty() && (text.back() == '.' || isBlank(text.back()))) text.pop_back();
}

}  // namespace

std::string systemReason(std::string_view action, const std::string& path, int errorNumber) {
  return "cannot " + std::string(action) + " " + path + ": " +
         std::error_code(errorNumber, std::generic_category()).message();
}

std::string withSecretsHidden(std::string text, std::initializer_list<std::string_view> secrets) {
  static constexpr std::string_view kHidden = "(hidden)";
  for (const std::string_view secret : secrets) {
    if (secret.empty()) continue;
    for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + kHidden.size())) {
      text.replace(at, secret.size(), kHidden);
    }
  }
  return text;
}

std::string toolOutputReason(const std::string& output, std::initializer_list<std::string_view> secrets) {
  // Secrets go first, so no cut of a line can leave a piece of one.
  const std::string text = withSecretsHidden(output, secrets);
  std::vector<std::string> lines;
  std::size_t end = text.size();
  while (end > 0 && lines.size() < kReasonLines) {
    const std::size_t start = text.find_last_of('\n', end - 1);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    const std::string_view line = trimmed(std::string_view(text).substr(from, end - from));
    if (!line.empty() && !isStackFrame(line)) {
      std::string shown = readableLine(line);
      while (!shown.empty() && (shown.back() == '.' || shown.back() == ';' || shown.back() == ':')) shown.pop_back();
      // A lone letter ("W:", a tool's warning tag) says nothing.
      if (trimmed(shown).size() > 1) lines.insert(lines.begin(), std::string(trimmed(shown)));
    }
    if (start == std::string::npos) break;
    end = start;
  }
  std::string reason;
  for (const std::string& line : lines) reason += (reason.empty() ? "" : "; ") + line;
  return reason;
}

std::string withReason(std::string sentence, std::string reason) {
  dropFinalStops(sentence);
  dropFinalStops(reason);
  if (!reason.empty()) sentence += (sentence.empty() ? "" : ": ") + reason;
  return sentence + ".";
}

}  // namespace Zorvane3D
