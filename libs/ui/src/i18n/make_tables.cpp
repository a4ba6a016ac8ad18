// Build step: turns the translation tables (one UTF-8 file per language, "key<TAB>text" per
// line, "\n" "\t" "\\" escaped) into constant lookup data, and refuses a table that would show
// a wrong text: a duplicate key, a key outside 2..200 bytes, an empty text, a "|" in a text, a
// placeholder lost or doubled, or a Cyrillic letter in the Latin-script table. Each table's
// texts go into one block, and its keys into hashed slots.
//
//   make_tables OUT.cpp es=tables/es.txt … ja=tables/ja.txt …
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The same hash and slot layout the lookup probes; a sibling file, as the tool builds alone.
#include "table_data.hpp"

namespace {

struct Entry {
  std::string key;
  std::string text;
};

constexpr std::size_t kMaxKey = 200;

std::string unescape(const std::string& s, bool& ok) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (i + 1 == s.size()) {
      ok = false;
      break;
    }
    const char n = s[++i];
    if (n == 'n') out += '\n';
    else if (n == 't') out += '\t';
    else if (n == '\\') out += '\\';
    else ok = false;
  }
  return out;
}

std::multiset<std::string> placeholders(const std::string& s) {
  std::multiset<std::string> out;
  for (std::size_t i = s.find('{'); i != std::string::npos; i = s.find('{', i + 1)) {
    const std::size_t close = s.find('}', i);
    if (close == std::string::npos) break;
    out.insert(s.substr(i, close - i + 1));
  }
  return out;
}

bool has_cyrillic(const std::string& s) {
  // U+0400..U+04FF are the two-byte sequences D0 80 .. D3 BF.
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b >= 0xD0 && b <= 0xD3) return true;
  }
  return false;
}

// Every byte that is not plain printable ASCII is written as three octal digits, so no escape
// runs into the character after it.
std::string literal(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F && c != '"' && c != '\\' && c != '?') {
      out += c;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", b);
      out += buf;
    }
  }
  return out + "\"";
}

bool read_table(const std::string& code, const std::string& path, std::vector<Entry>& entries) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << path << ": cannot be read\n";
    return false;
  }
  bool good = true;
  std::set<std::string> seen;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = path + ":" + std::to_string(number) + ": ";
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos || line.find('\t', tab + 1) != std::string::npos) {
      std::cerr << where << "a line holds a key, one tab and its text\n";
      good = false;
      continue;
    }
    bool ok = true;
    Entry e{unescape(line.substr(0, tab), ok), unescape(line.substr(tab + 1), ok)};
    auto fault = [&](const char* what) {
      std::cerr << where << what << "\n";
      good = false;
    };
    if (!ok) fault("an unknown escape");
    if (e.key.size() < 2 || e.key.size() > kMaxKey) fault("a key is 2 to 200 bytes long");
    if (e.text.empty()) fault("an empty text");
    if (e.text.find('|') != std::string::npos) fault("a text never holds a context or a \"|\"");
    if (placeholders(e.key) != placeholders(e.text)) fault("the text's placeholders differ from the key's");
    if (code == "sr" && has_cyrillic(e.text)) fault("a Cyrillic letter in the Latin-script table");
    if (!seen.insert(e.key).second) fault("a key given twice");
    entries.push_back(std::move(e));
  }
  return good;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: make_tables OUT.cpp CODE=FILE…\n";
    return 2;
  }
  std::map<std::string, std::vector<Entry>> tables;
  bool good = true;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::size_t eq = arg.find('=');
    if (eq == std::string::npos) {
      std::cerr << arg << ": expected CODE=FILE\n";
      return 2;
    }
    const std::string code = arg.substr(0, eq);
    good = read_table(code, arg.substr(eq + 1), tables[code]) && good;
  }
  if (!good) return 1;

  std::ostringstream out;
  out << "// Made by make_tables from the files in tables/; edit those, not this.\n"
         "#include \"i18n/table_data.hpp\"\n\nnamespace tabulon::ui::i18n {\nnamespace {\n\n";
  auto by_length_then_bytes = [](const Entry* a, const Entry* b) {
    return a->key.size() != b->key.size() ? a->key.size() < b->key.size() : a->key < b->key;
  };
  for (auto& [code, entries] : tables) {
    const std::string name = std::string("k") + char(code[0] - 'a' + 'A') + code[1];
    // The Japanese table keeps the order it is written in; the others are sorted.
    std::vector<const Entry*> listed;
    for (const Entry& e : entries) listed.push_back(&e);
    if (code != "ja") std::ranges::sort(listed, by_length_then_bytes);
    if (listed.size() >= 0xFFFF) {
      std::cerr << code << ": more entries than a slot can number\n";
      return 1;
    }

    // All texts in one block, each pair's text a view into it.
    out << "constexpr char " << name << "Texts[] =";
    for (const Entry* e : listed) out << "\n    " << literal(e->text);
    if (listed.empty()) out << " \"\"";
    out << ";\n\nconstexpr Pair " << name << "[] = {\n";
    std::size_t offset = 0;
    for (const Entry* e : listed) {
      out << "    {" << literal(e->key) << ", {" << name << "Texts + " << offset << ", " << e->text.size() << "}},\n";
      offset += e->text.size();
    }
    out << "};\n\n";

    // Open addressing over a power of two at least twice the entries, so a probe meets a gap.
    std::size_t size = 2;
    while (size < 2 * listed.size()) size *= 2;
    std::vector<std::uint32_t> slots(size, 0);
    for (std::size_t i = 0; i < listed.size(); ++i) {
      const std::uint64_t hash = tabulon::ui::i18n::key_hash(listed[i]->key);
      std::size_t at = hash & (size - 1);
      while (slots[at] != 0) at = (at + 1) & (size - 1);
      slots[at] = (tabulon::ui::i18n::slot_tag(hash) << 16) | static_cast<std::uint32_t>(i + 1);
    }
    out << "constexpr std::uint32_t " << name << "Slots[] = {";
    for (std::size_t i = 0; i < slots.size(); ++i) out << (i == 0 ? "" : i % 8 == 0 ? ",\n    " : ", ") << slots[i];
    out << "};\n\n";
  }
  out << "}  // namespace\n\nstd::span<const Table> tables() noexcept {\n  static constexpr Table kTables[] = {\n";
  for (auto& [code, entries] : tables) {
    const std::string name = std::string("k") + char(code[0] - 'a' + 'A') + code[1];
    out << "      {\"" << code << "\", " << name << ", " << name << "Slots, {" << name << "Texts, sizeof " << name
        << "Texts - 1}},\n";
  }
  out << "  };\n  return kTables;\n}\n\n}  // namespace tabulon::ui::i18n\n";

  const std::string path = argv[1];
  const std::string text = out.str();
  std::ofstream file(path, std::ios::binary);
  file << text;
  return file ? 0 : 1;
}
