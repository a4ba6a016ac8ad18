// The clipboard's HTML reader on arbitrary bytes: it never fails, and every cell text is
// collapsed (no space at either end, no run of two).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cmd/edit/html_clipboard.hpp"

using namespace tabulon::engine;

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  const std::string_view html(reinterpret_cast<const char*>(data), size);
  for (const auto& row : read_clipboard_html(html)) {
    for (const HtmlCell& cell : row) {
      check(!cell.text.starts_with(' ') && !cell.text.ends_with(' '));
      check(cell.text.find("  ") == std::string_view::npos);
    }
  }
  (void)html_attribute(html, "colspan");
  (void)decode_html_entities(html);
  return 0;
}
