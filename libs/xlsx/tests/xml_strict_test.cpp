// The strict XML event reader, checked against expat: the documents expat reads give the same
// elements, namespaces and text; the ones it refuses are refused here too.
#include <expat.h>
#include <gtest/gtest.h>

#include "tabulon/core/unicode.hpp"
#include "xml/xml_strict.hpp"

namespace tabulon::xlsx {
namespace {

// "{ns}local" for starts, "/" for ends and the text between, as one trace.
std::optional<std::string> strict_trace(std::string_view xml) {
  StrictXmlReader reader(xml);
  std::string trace;
  for (;;) {
    // A fault anywhere discards the trace, since expat_trace also gives nothing for a document it
    // refuses.
    auto event = reader.next();
    if (!event) return std::nullopt;
    switch (event->kind) {
      case StrictXmlEventKind::Start:
      case StrictXmlEventKind::Empty: {
        const ResolvedName name = reader.resolve_element(event->name);
        trace += "<{" + std::string(name.ns.value_or("")) + "}" + std::string(name.local);
        for (const auto& attribute : reader.attributes()) {
          // Expat in namespace mode does not report declarations as attributes, so they are left
          // out here too.
          if (attribute.name == "xmlns" || attribute.name.starts_with("xmlns:")) continue;
          const ResolvedName key = reader.resolve_attribute(attribute.name);
          std::string value;
          // The reader hands out attribute values raw, while expat's are already expanded. A bad
          // reference in a value therefore shows up only here, and it refuses the document.
          if (!strict_unescape(attribute.raw, value)) return std::nullopt;
          trace += " {" + std::string(key.ns.value_or("")) + "}" + std::string(key.local) + "=" + value;
        }
        trace += ">";
        // Expat calls its end handler for <a/> as well, so one Empty event has to write both
        // halves.
        if (event->kind == StrictXmlEventKind::Empty) trace += "</>";
        break;
      }
      case StrictXmlEventKind::End: trace += "</>"; break;
      case StrictXmlEventKind::Text:
        // Text outside the root, such as the line break after the declaration, does not reach
        // expat's text handler and is skipped.
        if (reader.depth() > 0) trace += event->text;
        break;
      case StrictXmlEventKind::CData: trace += event->text; break;
      case StrictXmlEventKind::Reference: {
        // References come as events of their own, separate from the text around them, so t&amp;u
        // is put together from three pieces: "t", U+0026 and "u".
        auto cp = strict_reference(event->name);
        if (!cp) return std::nullopt;
        core::append_utf8(trace, *cp);
        break;
      }
      case StrictXmlEventKind::Doctype: return std::nullopt;
      // Reaching the end is a success only when all elements are closed: <a><b/> ends at depth 1
      // and counts as refused.
      case StrictXmlEventKind::Eof: return reader.depth() == 0 ? std::optional(trace) : std::nullopt;
      default: break;
    }
  }
}

struct ExpatTrace {
  std::string trace;
  int depth = 0;
};

std::optional<std::string> expat_trace(std::string_view xml) {
  // In this mode expat reports a name as its namespace, the separator and the local part, for
  // example urn:p|c.
  XML_Parser parser = XML_ParserCreateNS("UTF-8", '|');
  ExpatTrace state;
  XML_SetUserData(parser, &state);
  // Rewrites expat's form to that of strict_trace: "urn:p|c" becomes "{urn:p}c", and "k", which
  // has no namespace, becomes "{}k".
  auto split = [](const char* name) {
    std::string_view n(name);
    const auto bar = n.find('|');
    return bar == std::string_view::npos ? "{}" + std::string(n)
                                         : "{" + std::string(n.substr(0, bar)) + "}" + std::string(n.substr(bar + 1));
  };
  // The handlers must convert to plain function pointers and so cannot capture split; they reach
  // it through this pointer. It is set again on every call because split is a local and the old
  // address is dead once the function returns.
  static thread_local decltype(split)* splitter = nullptr;
  splitter = &split;
  XML_SetElementHandler(
      parser,
      [](void* data, const char* name, const char** attrs) {
        auto& s = *static_cast<ExpatTrace*>(data);
        s.trace += "<" + (*splitter)(name);
        for (int i = 0; attrs[i]; i += 2) s.trace += " " + (*splitter)(attrs[i]) + "=" + attrs[i + 1];
        s.trace += ">";
        ++s.depth;
      },
      [](void* data, const char*) {
        auto& s = *static_cast<ExpatTrace*>(data);
        s.trace += "</>";
        --s.depth;
      });
  XML_SetCharacterDataHandler(parser, [](void* data, const char* text, int len) {
    static_cast<ExpatTrace*>(data)->trace.append(text, static_cast<std::size_t>(len));
  });
  const bool ok = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  if (!ok) return std::nullopt;
  return state.trace;
}

TEST(StrictXml, AgreesWithExpat) {
  const std::string_view documents[] = {
      "<a/>",
      "<?xml version=\"1.0\"?>\n<a x='1' y=\"&lt;&#65;&#x42;\">t&amp;u<![CDATA[<c>]]><!-- c --><?pi d?></a>",
      "<p:a xmlns:p=\"urn:p\" xmlns=\"urn:d\"><b p:k=\"v\" k=\"w\"><p:c/></b><d xmlns=\"\"/></p:a>",
      "<a>line\r\nbreak\rend</a>",
      "<r><a xmlns:p=\"urn:1\"><p:x/></a><b xmlns:p=\"urn:2\"><p:y/></b><p:z xmlns:p=\"urn:3\"/></r>",
      "<a v=\"tab\there\"> \u00e9\u4e2d </a>",
      "<a><b></a></b>",
      "<a x=\"1\" x=\"2\"/>",
      "<a x=1/>",
      "<a>&nbsp;</a>",
      "<a>&#0;</a>",
      "<a></b>",
      "<a x=\"<\"/>",
      "<a",
      "<a>\xC3</a>",
      "<a>fine &",
      "<a><b/>",
  };
  for (std::string_view xml : documents) {
    SCOPED_TRACE(xml);
    // Both sides are optionals, so two refusals compare equal and a refusal by just one reader
    // fails.
    EXPECT_EQ(strict_trace(xml), expat_trace(xml));
  }
}

TEST(StrictXml, DoctypeIsReportedAndDepthBounded) {
  StrictXmlReader reader("<!DOCTYPE a [<!ENTITY e \"x\">]><a/>");
  EXPECT_EQ(reader.next()->kind, StrictXmlEventKind::Doctype);
  // The reader only reports the document type and goes on; refusing it is the caller's choice, as
  // in strict_trace.
  EXPECT_EQ(reader.next()->kind, StrictXmlEventKind::Empty);
  std::string deep;
  // The <= gives kMaxDepth + 1 start tags, one more than may be open.
  for (std::size_t i = 0; i <= StrictXmlReader::kMaxDepth; ++i) deep += "<a>";
  StrictXmlReader nested(deep);
  std::optional<XlsxError> fault;
  for (std::size_t i = 0; i <= StrictXmlReader::kMaxDepth && !fault; ++i)
    if (auto event = nested.next(); !event) fault = event.error();
  ASSERT_TRUE(fault);
  // Checks only the start of the message, so what follows it may vary.
  EXPECT_TRUE(fault->message.starts_with("XML nested too deeply"));
}

// Every event with its resolved names, attributes and text, then the end or the fault's text.
// `more` feeds the reader's next slice, or finishes it, and says whether it fed one.
template <class More>
std::string event_dump(StrictXmlReader& reader, More more) {
  std::string dump;
  for (;;) {
    auto event = reader.next();
    // The events before the fault stay in the dump, so a sliced read must fail after the same
    // events and not just with the same message.
    if (!event) return dump + "fault: " + event.error().message;
    // Eof with needs_bytes means that the slices so far are used up, not that the document has
    // ended. Nothing is written for it, as the whole read has no such event.
    if (event->kind == StrictXmlEventKind::Eof && reader.needs_bytes()) {
      more();
      continue;
    }
    dump += std::to_string(static_cast<int>(event->kind)) + "[" + std::string(event->name) + "|" +
            std::string(event->text) + "]";
    if (event->kind == StrictXmlEventKind::Start || event->kind == StrictXmlEventKind::Empty) {
      // A missing namespace prints as "-", which keeps it apart from one that is present but
      // empty.
      dump += std::string(reader.resolve_element(event->name).ns.value_or("-"));
      // Declarations are included and values stay raw, unlike in strict_trace, because both sides
      // here come from the same reader.
      for (const auto& attribute : reader.attributes())
        dump += " " + std::string(reader.resolve_attribute(attribute.name).ns.value_or("-")) + ":" +
                std::string(attribute.name) + "=" + std::string(attribute.raw);
    }
    dump += "\n";
    if (event->kind == StrictXmlEventKind::Eof) return dump;
  }
}

TEST(StrictXml, SlicesReadAsTheWholeDocument) {
  const std::string_view documents[] = {
      "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<a x='1' y=\"&lt;&#65;\">t&amp;u<![CDATA[<c><d>]]><!-- <c> --><?pi <d?></a>",
      "<p:a xmlns:p=\"urn:p\" xmlns=\"urn:d\"><b p:k=\"v\" k=\"w\"><p:c/></b><d xmlns=\"\"/><p:e>x</p:e></p:a>",
      "<!DOCTYPE a [<!ENTITY e \"<x>\">]><a>line\r\nbreak\rend \u00e9\u4e2d</a>",
      "<a><b></a></b>",
      "<a x=\"<\"/>",
      "<a>\xC3</a>",
      "<a>fine &",
      "<a><!-- never closed <b/>",
      "<a",
  };
  for (std::string_view xml : documents) {
    StrictXmlReader whole(xml);
    // A reader built on the whole text must not ask for more, so its callback does nothing; if it
    // did ask, event_dump would loop forever.
    const std::string expected = event_dump(whole, [] {});
    // The small sizes cut inside delimiters such as "]]>" and "-->" and inside multi-byte
    // characters; 64 holds several of the documents in one slice.
    for (std::size_t slice : {1, 2, 3, 5, 8, 64}) {
      SCOPED_TRACE(std::string(xml) + " in slices of " + std::to_string(slice));
      StrictXmlReader sliced;
      std::size_t fed = 0;
      EXPECT_EQ(event_dump(sliced,
                           [&] {
                             // Once all bytes are fed, finish tells the reader that the next Eof
                             // is the real one. The test is >= because fed grows by whole slices
                             // and can pass the size.
                             if (fed >= xml.size()) return sliced.finish();
                             sliced.feed(xml.substr(fed, slice));
                             fed += slice;
                           }),
                expected);
    }
  }
}

}  // namespace
}  // namespace tabulon::xlsx
