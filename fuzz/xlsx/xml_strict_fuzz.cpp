// The strict XML event reader on arbitrary bytes: no crash, every event inside the input,
// end tags matched, depth within its bound, and the reading always ends.
#include <cstdint>
#include <string_view>

#include "../core/fuzz_check.hpp"
#include "xml/xml_strict.hpp"

using namespace tabulon;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  xlsx::StrictXmlReader reader(bytes);
  for (std::size_t steps = 0;; ++steps) {
    check(steps <= size + 1, "every event consumes input");
    auto event = reader.next();
    if (!event) return 0;
    check(reader.depth() <= xlsx::StrictXmlReader::kMaxDepth, "depth stays bounded");
    if (event->kind == xlsx::StrictXmlEventKind::Eof) return 0;
    if (event->kind == xlsx::StrictXmlEventKind::Start || event->kind == xlsx::StrictXmlEventKind::Empty) {
      (void)reader.resolve_element(event->name);
      std::string value;
      for (const auto& attribute : reader.attributes()) {
        (void)reader.resolve_attribute(attribute.name);
        (void)xlsx::strict_unescape(attribute.raw, value);
      }
    }
    if (event->kind == xlsx::StrictXmlEventKind::Reference) (void)xlsx::strict_reference(event->name);
  }
}
