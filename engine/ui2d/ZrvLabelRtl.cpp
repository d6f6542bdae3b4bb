// Right-to-left lines for labels: Arabic letters take their joined
// presentation forms, then FriBidi puts the line into display order and
// mirrors brackets inside right-to-left runs.
#include "engine/ui2d/ZrvLabel.h"

#include <fribidi.h>

#include <array>
#include <cstdint>
#include <vector>

namespace Zorvane3D {

namespace {

constexpr char32_t kFirstArabic = 0x0621;
constexpr char32_t kLastArabic = 0x064A;

// Isolated, final, initial and medial forms of U+0621 to U+064A, counted up
// from U+FE80 in letter order: one form for hamza, two for the letters that
// join only to the preceding one, four for the dual-joining letters.
using Forms = std::array<char32_t, 4>;
constexpr std::array<Forms, 42> buildArabicForms() {
  // 'r': right-joining, 'd': dual-joining, 'h': hamza, '-': unshaped.
  constexpr const char* kinds = "hrrrrdrdrdddddrrrrdddddddd-----tdddddddrrd";
  std::array<Forms, 42> table{};
  char32_t next = 0xFE80;
  for (int i = 0; i < 42; ++i) {
    const char kind = kinds[i];
    const char32_t letter = kFirstArabic + static_cast<char32_t>(i);
    if (kind == 'h') {
      table[i] = {next, next, 0, 0};
      next += 1;
    } else if (kind == 'r') {
      table[i] = {next, next + 1, 0, 0};
      next += 2;
    } else if (kind == 'd') {
      table[i] = {next, next + 1, next + 2, next + 3};
      next += 4;
    } else if (kind == 't') {
      table[i] = {letter, letter, letter, letter};
    }
  }
  return table;
}
constexpr std::array<Forms, 42> arabicFormsB = buildArabicForms();
static_assert(arabicFormsB[0x064A - kFirstArabic][3] == 0xFEF4, "the last form is U+FEF4");
static_assert(arabicFormsB[0x0633 - kFirstArabic][2] == 0xFEB3);

// Lam-alef ligatures by alef kind (U+0622, U+0623, U+0625, U+0627) x 2 +
// form (0 isolated, 1 final).
constexpr std::array<char32_t, 8> lamAlefForms = {0xFEF5, 0xFEF6, 0xFEF7, 0xFEF8, 0xFEF9, 0xFEFA, 0xFEFB, 0xFEFC};

bool isArabic(char32_t c) { return c >= kFirstArabic && c <= kLastArabic; }
const Forms& formsOf(char32_t c) { return arabicFormsB[c - kFirstArabic]; }
bool joinsForward(char32_t c) { return isArabic(c) && formsOf(c)[2] != 0; }

int alefKind(char32_t c) {
  switch (c) {
    case 0x0622: return 0;
    case 0x0623: return 1;
    case 0x0625: return 2;
    case 0x0627: return 3;
    default: return -1;
  }
}

// Lenient decoding: continuation bytes are not checked, a cut sequence
// keeps the bits present, a byte that cannot lead is skipped.
std::vector<char32_t> decodeUtf8(const std::string& text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t length = text.size();
  for (std::size_t i = 0; i < length;) {
    const unsigned char lead = bytes[i];
    std::size_t count = 0;
    char32_t code = 0;
    if (lead < 0x80) {
      count = 1;
      code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      count = 2;
      code = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
      count = 3;
      code = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
      count = 4;
      code = lead & 0x07u;
    } else {
      ++i;
      continue;
    }
    for (std::size_t k = 1; k < count && i + k < length; ++k) code = code << 6 | (bytes[i + k] & 0x3Fu);
    out.push_back(code);
    i += count;
  }
  return out;
}

void appendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | ((c >> 18) & 0x07));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Each letter judged by its decoded neighbours.
std::vector<char32_t> shape(const std::vector<char32_t>& in) {
  std::vector<char32_t> out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char32_t c = in[i];
    if (!isArabic(c)) {
      out.push_back(c);
      continue;
    }
    const bool previousJoins = i > 0 && joinsForward(in[i - 1]);
    const bool hasNext = i + 1 < in.size();
    if (c == 0x0644 && hasNext && alefKind(in[i + 1]) >= 0) {
      out.push_back(lamAlefForms[alefKind(in[i + 1]) * 2 + (previousJoins ? 1 : 0)]);
      ++i;
      continue;
    }
    const Forms& forms = formsOf(c);
    char32_t form = 0;
    if (hasNext && isArabic(in[i + 1]) && joinsForward(c)) {
      form = previousJoins ? forms[3] : forms[2];
    } else {
      form = previousJoins ? forms[1] : forms[0];
    }
    if (form == 0) form = forms[0];
    if (form == 0) form = c;
    out.push_back(form);
  }
  return out;
}

std::string encodeAll(const std::vector<FriBidiChar>& text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (FriBidiChar c : text) appendUtf8(c, out);
  return out;
}

}  // namespace

std::string ZrvLabel::processRTLText(const std::string& line) {
  if (line.empty()) return line;
  const std::vector<char32_t> shaped = shape(decodeUtf8(line));
  std::vector<FriBidiChar> text(shaped.begin(), shaped.end());
  const auto length = static_cast<FriBidiStrIndex>(text.size());
  if (length == 0) return {};
  std::vector<FriBidiCharType> types(text.size());
  std::vector<FriBidiBracketType> brackets(text.size());
  std::vector<FriBidiLevel> levels(text.size());
  fribidi_get_bidi_types(text.data(), length, types.data());
  fribidi_get_bracket_types(text.data(), length, types.data(), brackets.data());
  // The paragraph takes the direction of its first strong character,
  // left-to-right without one.
  FriBidiParType direction = FRIBIDI_PAR_ON;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction, levels.data()) == 0) {
    return encodeAll(text);
  }
  // Brackets inside right-to-left runs face the other way once reversed.
  fribidi_shape_mirroring(levels.data(), length, text.data());
  if (fribidi_reorder_line(0, types.data(), length, 0, direction, levels.data(), text.data(), nullptr) == 0) {
    return encodeAll(std::vector<FriBidiChar>(shaped.begin(), shaped.end()));
  }
  return encodeAll(text);
}

}  // namespace Zorvane3D
