// The ampersand-code form of headers and footers, and its readable field-name form.
#include "tabulon/page/header_footer.hpp"

#include <algorithm>
#include <cctype>

namespace tabulon::page {
namespace {

// Longer texts are cut here before rendering or splitting.
constexpr std::size_t kProcessed = 10'000;

struct FieldName {
  char code;
  std::string_view name;
};

// The closing bracket keeps "&[Page]" from being a prefix of "&[Pages]", so the table's order
// doesn't matter to the `starts_with` search. Codes must be upper case here, since
// hf_codes_to_field_names compares them with `upper(next)`. hf_render_runs has no case for 'G', so
// a picture code draws nothing.
constexpr FieldName kFieldNames[] = {
    {'P', "&[Page]"}, {'N', "&[Pages]"}, {'D', "&[Date]"}, {'T', "&[Time]"},
    {'Z', "&[Path]"}, {'F', "&[File]"},  {'A', "&[Tab]"},  {'G', "&[Picture]"},
};

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return out;
}

}  // namespace

// One pass over the text: characters and style changes go to the section named last, held in
// `current`. Text before any section code lands in the centre, and a repeated code goes on
// appending: "&LA&RB&LC" gives left "AC" and right "B".
std::array<HeaderFooterSection, 3> hf_render_runs(std::string_view text, const HeaderFooterContext& context) {
  text = text.substr(0, std::min(text.size(), kProcessed));
  std::array<HeaderFooterSection, 3> sections;
  HeaderFooterSection* current = &sections[1];
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '&') {
      current->text += c;
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) break;  // a trailing ampersand is dropped
    const char next = text[i + 1];
    i += 2;
    switch (upper(next)) {
      case 'L': current = &sections[0]; break;
      case 'C': current = &sections[1]; break;
      case 'R': current = &sections[2]; break;
      case '&': current->text += '&'; break;
      case 'P': {
        std::int64_t page = context.page;
        // An offset counts when a digit follows the sign: "&P+2" on page 3 gives "5", while "&P+x"
        // gives "3+x". Six digits at most are read, so `offset` can't overflow, and a seventh
        // digit is plain text.
        if (i + 1 < text.size() && (text[i] == '+' || text[i] == '-') && is_digit(text[i + 1])) {
          const bool minus = text[i] == '-';
          std::size_t j = i + 1;
          std::int64_t offset = 0;
          while (j < text.size() && j - i - 1 < 6 && is_digit(text[j])) offset = offset * 10 + (text[j++] - '0');
          page = minus ? page - offset : page + offset;
          i = j;
        }
        current->text += std::to_string(page);
        break;
      }
      case 'N': current->text += std::to_string(context.pages); break;
      case 'D': current->text += context.date_text; break;
      case 'T': current->text += context.time_text; break;
      case 'A': current->text += context.sheet_name; break;
      case 'F': current->text += context.file_name; break;
      case 'Z': current->text += context.path; break;
      case 'B': current->bold = !current->bold; break;
      case 'I': current->italic = !current->italic; break;
      // The six characters after K are skipped unread; the minimum keeps `i` inside a text that
      // ends sooner.
      case 'K': i = std::min(text.size(), i + 6); break;
      // `i` already stands past the opening quote. Of the font name just the style words are used,
      // so "Arial,Bold Italic" sets both flags; an unclosed quote takes the rest of the text.
      case '"': {
        const std::size_t close = text.find('"', i);
        const std::string font = lower(text.substr(i, close == std::string_view::npos ? std::string_view::npos : close - i));
        if (font.find("bold") != std::string::npos) current->bold = true;
        if (font.find("italic") != std::string::npos || font.find("oblique") != std::string::npos) {
          current->italic = true;
        }
        i = close == std::string_view::npos ? text.size() : close + 1;
        break;
      }
      default:
        if (is_digit(next)) {
          int size = next - '0';
          // Three digits at most: "&1234" sets size 123 and leaves "4" as text, and "&0" is raised
          // to 1.
          for (int n = 1; n < 3 && i < text.size() && is_digit(text[i]); ++n) size = size * 10 + (text[i++] - '0');
          current->size_set = true;
          current->size = static_cast<float>(std::clamp(size, 1, 409));
        }
        break;  // any other code: both characters are dropped
    }
  }
  return sections;
}

std::string hf_codes_to_field_names(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    if (i + 1 >= text.size()) break;
    const char next = text[++i];
    const auto field = std::find_if(std::begin(kFieldNames), std::end(kFieldNames),
                                    [&](const FieldName& f) { return f.code == upper(next); });
    if (field != std::end(kFieldNames)) {
      out += field->name;
    } else {
      // An unknown code is copied with its ampersand. "&&" goes this way too, so in "&&P" the P
      // isn't taken for a code.
      out += '&';
      out += next;
    }
  }
  return out;
}

std::string hf_field_names_to_codes(std::string_view text) {
  text = text.substr(0, std::min(text.size(), kProcessed));
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    // Must come before the name search: in "&&[Page]" the pair is a literal ampersand, and
    // matching at the second one would turn the text into a page number.
    if (i + 1 < text.size() && text[i + 1] == '&') {
      out += "&&";
      i += 2;
      continue;
    }
    const std::string_view rest = text.substr(i);
    const auto field = std::find_if(std::begin(kFieldNames), std::end(kFieldNames),
                                    [&](const FieldName& f) { return rest.starts_with(f.name); });
    if (field != std::end(kFieldNames)) {
      out += '&';
      out += field->code;
      i += field->name.size();
    } else if (i + 1 == text.size()) {
      out += "&&";  // a trailing ampersand typed by a user is a literal one
      ++i;
    } else {
      // Passed on alone so that codes typed directly, such as "&P" or "&B", still work.
      out += '&';
      ++i;
    }
  }
  return out;
}

// Takes sections in code form. None may end in a lone ampersand, which would pair with the next
// section's code; hf_field_names_to_codes doubles a trailing one, so left "A&" and right "B"
// become "&LA&&&RB".
std::string hf_join_sections(std::string_view left, std::string_view centre, std::string_view right) {
  std::string out;
  if (!left.empty()) out.append("&L").append(left);
  if (!centre.empty()) out.append("&C").append(centre);
  if (!right.empty()) out.append("&R").append(right);
  return out;
}

std::array<std::string, 3> hf_split_sections(std::string_view text) {
  text = text.substr(0, std::min(text.size(), kProcessed));
  std::array<std::string, 3> sections;
  std::string* current = &sections[1];
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '&') {
      *current += text[i++];
      continue;
    }
    if (i + 1 >= text.size()) break;
    const char next = text[i + 1];
    switch (upper(next)) {
      case 'L': current = &sections[0]; i += 2; break;
      case 'C': current = &sections[1]; i += 2; break;
      case 'R': current = &sections[2]; i += 2; break;
      case '"': {
        // A font code is copied whole: an ampersand inside it is no code.
        const std::size_t close = text.find('"', i + 2);
        const std::size_t end = close == std::string_view::npos ? text.size() : close + 1;
        current->append(text.substr(i, end - i));
        i = end;
        break;
      }
      // Both characters go over together, so the second half of "&&" can't start a code: "&&L"
      // stays text and doesn't switch to the left section.
      default: current->append(text.substr(i, 2)); i += 2; break;
    }
  }
  return sections;
}

// The views point into `text`, which must outlive them. Empty text gives one empty line, and so
// does the part after a final line feed.
std::vector<std::string_view> hf_section_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (lines.size() < 19) {
    const std::size_t feed = text.find('\n');
    if (feed == std::string_view::npos) break;
    lines.push_back(text.substr(0, feed));
    text.remove_prefix(feed + 1);
  }
  lines.push_back(text);
  return lines;
}

float hf_draw_size(const HeaderFooterSection& section) noexcept {
  return std::clamp(section.size_set ? section.size : 10.0f, 1.0f, 72.0f);
}

}  // namespace tabulon::page
