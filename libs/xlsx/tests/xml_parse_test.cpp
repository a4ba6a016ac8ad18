/*
 * Checks parse_xml and the sliced XmlStreamParser against hand-written trees, against expat and
 * against each other. Trees are flattened to strings by dump, so one string comparison covers
 * names, attributes, text and children, and a mismatch prints readably. The tables pin how
 * malformed or oddly encoded input is read, while expat serves as the oracle for well-formed
 * documents. The last test takes the whole-document parse as its reference, feeds the same text in
 * slices, and compares both the result and the sequence of visitor calls.
 */
#include <expat.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tabulon/xlsx/xml.hpp"
#include "xml/xml_input.hpp"
#include "xml/xml_stream.hpp"

namespace tabulon::xlsx {
namespace {

// A compact, unambiguous form of a tree: name[key=value,...]"text"(children).
std::string dump(const XmlElement& e) {
  // Attributes and children are written in stored order, so a reordering counts as a difference.
  std::string out = e.name;
  // Empty parts print nothing: an element with no attributes, text or children is just its name,
  // whether it was written <a/> or <a></a>.
  if (!e.attributes.empty()) {
    out += "[";
    for (std::size_t i = 0; i < e.attributes.size(); ++i)
      out += (i ? "," : "") + e.attributes[i].first + "=" + e.attributes[i].second;
    out += "]";
  }
  // An element has a single text string, so where the text stood among the children is lost:
  // <a>x<b/>y</a> dumps as a"xy"(b).
  if (!e.text.empty()) out += "\"" + e.text + "\"";
  if (!e.children.empty()) {
    out += "(";
    for (std::size_t i = 0; i < e.children.size(); ++i) out += (i ? " " : "") + dump(e.children[i]);
    out += ")";
  }
  return out;
}

// A failure becomes a string too, so a table row that unexpectedly fails shows the parser's
// message in the diff instead of reading a missing tree.
std::string parse_dump(std::string_view xml) {
  auto root = parse_xml(xml);
  return root ? dump(*root) : "error: " + root.error().message;
}

// Malformed markup costs as little of the tree as possible. End tags need not match, content after
// the root is ignored, and attributes without a name or a quoted value are dropped: b c=d e="1"
// ="2" f="3" leaves e and f.
TEST(ParseXml, BuildsTheLossyTree) {
  struct Case {
    std::string_view xml;
    std::string_view tree;
  };
  // Raw line breaks and tabs in an attribute become spaces, with \r\n counting as one, but a break
  // written as &#10; survives. Text folds \r\n and \r to \n, while CDATA keeps \r\n. A reference
  // that names no usable character stays as written: an unknown entity, &#0;, a surrogate such as
  // &#xD800;, a value above 0x10FFFF, or a capital X as in &#X43;.
  const Case kCases[] = {
      {"<a>x<b/>y</a>", "a\"xy\"(b)"},
      {"<a>\n  <b/>\n</a>", "a\"\n  \n\"(b)"},
      {"<x:a xmlns:x=\"urn:x\" x:id=\"1\" y=\"2\"/>", "a[id=1,y=2]"},
      {"<a v=\"1&amp;2\"/>", "a[v=1&2]"},
      {"<a v=\"1&foo;2\"/>", "a[v=1&foo;2]"},
      {"<a v=\"x\ny\"/>", "a[v=x y]"},
      {"<a v=\"x&#10;y\"/>", "a[v=x\ny]"},
      {"<a v=\"a\r\nb\tc\"/>", "a[v=a b c]"},
      {"<a v='single \"quoted\"'/>", "a[v=single \"quoted\"]"},
      {"<a>&lt;&#65;&#x42;&#X43;&bogus;&#0;</a>", "a\"<AB&#X43;&bogus;&#0;\""},
      {"<a>&#xD800;&#x110000;&#99999999999;&#x;</a>", "a\"&#xD800;&#x110000;&#99999999999;&#x;\""},
      {"<a>1 & 2</a>", "a\"1 & 2\""},
      {"<a>a & b &amp; c</a>", "a\"a & b & c\""},
      {"<a>trailing &amp</a>", "a\"trailing &amp\""},
      {"<a><![CDATA[<&>]]></a>", "a\"<&>\""},
      {"<a>x\r\ny\rz</a>", "a\"x\ny\nz\""},
      {"<a><![CDATA[x\r\ny]]></a>", "a\"x\r\ny\""},
      {"<a><b></a>", "a(b)"},
      {"</c><a/>", "a"},
      {"<a/><b/>", "a"},
      {"<a></b  ></a>", "a"},
      {"<?xml version=\"1.0\"?><!-- c --><?pi x?><a><!-- -- not validated -- --></a>", "a"},
      {"<a b c=d e=\"1\" =\"2\" f=\"3\"/>", "a[e=1,f=3]"},
      {"<a xmlns=\"urn:d\" xml:space=\"preserve\" r:id=\"rId1\"/>", "a[space=preserve,id=rId1]"},
      // Truncated input: what is open is closed, the partial tag is dropped.
      {"<a><b>text", "a(b\"text\")"},
      {"<a><b c=\"unterminated", "a"},
      {"<a><!-- never closed", "a"},
      {"<a>x<", "a\"x\""},
  };
  for (const auto& c : kCases) {
    // Every row fails at the same source line, so the trace is what tells which document was being
    // read.
    SCOPED_TRACE(c.xml);
    EXPECT_EQ(parse_dump(c.xml), c.tree);
  }
}

// Text, comments and a declaration do not make up for a missing element, and empty input gives the
// same error as they do.
TEST(ParseXml, FailsWithoutARoot) {
  for (std::string_view xml :
       {"", "<!-- only a comment -->", "just text", "<?xml version=\"1.0\"?>"}) {
    SCOPED_TRACE(xml);
    auto root = parse_xml(xml);
    // ASSERT, not EXPECT: error() may only be read once the result is known to hold no value.
    ASSERT_FALSE(root);
    EXPECT_EQ(root.error(), XlsxError::xml("no root element"));
  }
}

TEST(ParseXml, DepthIsCappedAtTwoHundredFiftySixOpenElements) {
  // Wraps inner in depth elements: nested(2, "x") gives <e><e>x</e></e>.
  auto nested = [](int depth, std::string_view inner) {
    std::string xml;
    for (int i = 0; i < depth; ++i) xml += "<e>";
    xml += inner;
    for (int i = 0; i < depth; ++i) xml += "</e>";
    return xml;
  };
  EXPECT_TRUE(parse_xml(nested(256, "")));
  // An empty-element tag does not count as open, so a leaf below 256 open elements still parses
  // although the tree is then 257 levels high.
  EXPECT_TRUE(parse_xml(nested(256, "<leaf/>")));
  // One more open element than the limit, to fix the boundary exactly.
  auto deep = parse_xml(nested(257, ""));
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error(), XlsxError::xml("XML nested too deeply"));
  // Far deeper input fails the same way without recursion.
  EXPECT_FALSE(parse_xml(nested(100000, "")));
}

TEST(ParseXml, InvalidUtf8FailsInTextAndIsReplacedElsewhere) {
  auto text = parse_xml("<a>ok \xFF bad</a>");
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().kind, XlsxErrorKind::Xml);
  // The index counts from the start of the document, not of the text node: "<a>" takes bytes 0 to
  // 2 and "ok " bytes 3 to 5, so 0xFF is byte 6.
  EXPECT_EQ(text.error().message,
            "cannot decode input using UTF-8: invalid byte 0xFF at byte index 6");
  // Overlong forms and encoded surrogates are not UTF-8 either.
  EXPECT_FALSE(parse_xml("<a>\xC0\xAF</a>"));
  // These three bytes would decode to U+D800, a surrogate.
  EXPECT_FALSE(parse_xml("<a>\xED\xA0\x80</a>"));
  // In attribute values, CDATA and names the bad byte turns into U+FFFD, the bytes EF BF BD, and
  // the parse goes on.
  EXPECT_EQ(parse_dump("<a v=\"x\xFFy\"/>"), "a[v=x\xEF\xBF\xBDy]");
  EXPECT_EQ(parse_dump("<a><![CDATA[x\xFFy]]></a>"), "a\"x\xEF\xBF\xBDy\"");
  EXPECT_EQ(parse_dump("<a\xFF/>"), "a\xEF\xBF\xBD");
}

// Widens each byte to one 16-bit unit by adding a zero byte, which is right only for ASCII input:
// 'a' becomes 61 00 in little-endian order and 00 61 in big-endian.
std::string utf16(std::string_view ascii, bool little_endian, bool bom) {
  std::string out;
  if (bom) out += little_endian ? "\xFF\xFE" : "\xFE\xFF";
  for (char c : ascii) {
    if (little_endian) {
      out.push_back(c);
      out.push_back('\0');
    } else {
      out.push_back('\0');
      out.push_back(c);
    }
  }
  return out;
}

TEST(ParseXml, DecodesUtf16AndTheByteOrderMark) {
  const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a v=\"1\">hi</a>";
  // The label UTF-16 does not give the byte order, so in the runs without a mark it has to be
  // found from the bytes themselves.
  for (bool le : {true, false}) {
    for (bool bom : {true, false}) {
      SCOPED_TRACE(std::string(le ? "LE" : "BE") + (bom ? " with BOM" : ""));
      EXPECT_EQ(parse_dump(utf16(xml, le, bom)), "a[v=1]\"hi\"");
    }
  }
  // A surrogate pair decodes; an unpaired surrogate becomes U+FFFD.
  std::string pair =
      utf16("<a>", true, true) + std::string("\x3D\xD8\x00\xDE", 4) + utf16("</a>", true, false);
  // The little-endian units are D83D and DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is
  // F0 9F 98 80 in UTF-8. The explicit length 4 above is needed because the literal contains a
  // zero byte.
  EXPECT_EQ(parse_dump(pair), "a\"\xF0\x9F\x98\x80\"");
  std::string lone =
      utf16("<a>", true, true) + std::string("\x3D\xD8", 2) + utf16("</a>", true, false);
  // The unit after D83D is the "<" of the end tag. Only the surrogate is replaced; the "<" must
  // still be read as markup, or the text would contain it.
  EXPECT_EQ(parse_dump(lone), "a\"\xEF\xBF\xBD\"");
  // A UTF-8 mark before the root is skipped and leaves no trace in the tree.
  EXPECT_EQ(parse_dump("\xEF\xBB\xBF<a>\xC3\xA9</a>"), "a\"\xC3\xA9\"");
}

TEST(ParseXml, HonoursSingleByteEncodingsAndRefusesOthers) {
  // "café" and a curly quote: 0xE9 is é in both, 0x93 is a left double quote in windows-1252.
  EXPECT_EQ(parse_dump("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><si><t>caf\xE9</t></si>"),
            "si(t\"caf\xC3\xA9\")");
  // The encoding applies to attribute values as well as text: 0x93 and 0x94 become U+201C and
  // U+201D in both.
  EXPECT_EQ(parse_dump("<?xml version='1.0' encoding='windows-1252'?><t a=\"\x93\">\x93x\x94</t>"),
            "t[a=\xE2\x80\x9C]\"\xE2\x80\x9Cx\xE2\x80\x9D\"");
  EXPECT_EQ(parse_dump("<?xml version=\"1.0\" encoding=\"utf-8\"?><a>\xC3\xA9</a>"),
            "a\"\xC3\xA9\"");
  // UTF-8 under a single-byte label is read as what it is.
  EXPECT_EQ(parse_dump("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><t>caf\xC3\xA9</t>"),
            "t\"caf\xC3\xA9\"");
  // The document itself is plain ASCII, so the refusal can come only from the label.
  auto refused = parse_xml("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a/>");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), XlsxError::xml("unsupported encoding \"Shift_JIS\""));
}

TEST(ParseXml, NeverExpandsDeclaredEntities) {
  // Each level repeats the one below ten times, so expanding &lol9; would give 1000 copies of
  // "lol". The reference must stay as its six characters in both the attribute and the text.
  std::string laughs =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n"
      " <!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
      " <!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">\n"
      " <!ENTITY lol9 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
      "]>\n<lolz a=\"&lol9;\">&lol9;</lolz>";
  EXPECT_EQ(parse_dump(laughs), "lolz[a=&lol9;]\"&lol9;\"");
  std::string external =
      "<!DOCTYPE r [<!ENTITY xxe SYSTEM \"file:///etc/passwd\"> <!ENTITY % p SYSTEM "
      "\"http://x/y\"> %p;]>"
      "<r>&xxe;</r>";
  // The reference stays literal text, so nothing from the external identifier enters the tree.
  EXPECT_EQ(parse_dump(external), "r\"&xxe;\"");
  // A "]" or ">" inside a quoted literal does not end the declaration early.
  EXPECT_EQ(parse_dump("<!DOCTYPE r [<!ENTITY e \"]>\">]><r>&e;</r>"), "r\"&e;\"");
  // The apostrophes in the comment and the processing instruction must not open a quoted literal,
  // or the "]>" that ends the declaration would be taken as part of it.
  EXPECT_EQ(parse_dump("<!DOCTYPE r [<!-- don't --><?pi it's?><!ENTITY e 'x'>]><r>&e;</r>"),
            "r\"&e;\"");
}

TEST(ParseXml, InterceptedElementsGoToTheVisitorInOrder) {
  std::vector<std::string> seen;
  const std::string_view rows[] = {"row"};
  auto root = parse_xml(
      "<worksheet><sheetData><row r=\"1\"/><row "
      "r=\"2\"><c><v>3</v></c></row></sheetData></worksheet>",
      rows, [&](XmlElement row) -> XlsxStatus {
        seen.push_back(dump(row));
        return {};
      });
  ASSERT_TRUE(root);
  // Intercepted rows go to the visitor only, so sheetData is left without children.
  EXPECT_EQ(dump(*root), "worksheet(sheetData)");
  EXPECT_EQ(seen, (std::vector<std::string>{"row[r=1]", "row[r=2](c(v\"3\"))"}));

  // A visitor that only reads lets later rows reuse the storage of earlier ones; nothing of
  // an earlier row may show through in a later, differently shaped one.
  seen.clear();
  // Intercepted names may nest. An inner element is delivered when it closes, before the one
  // around it, and is missing from its parent: the si arrives first and its row then dumps as
  // row(c).
  const std::string_view both[] = {"row", "si"};
  auto reused = parse_xml(
      "<s><row a=\"1\"><c t=\"n\">1<x/></c><c>2</c><c>3</c></row><row><c/></row>"
      "<row b=\"2\"><c>x<d/></c><c><e/><e/></c></row><row/><row><c><si><t>q</t></si></c></row></s>",
      both, [&](XmlElement&& element) -> XlsxStatus {
        // Taking the element by rvalue reference without moving from it leaves its storage with
        // the parser, which is the reuse case this part needs.
        seen.push_back(dump(element));
        return {};
      });
  ASSERT_TRUE(reused);
  EXPECT_EQ(dump(*reused), "s");
  EXPECT_EQ(seen, (std::vector<std::string>{"row[a=1](c[t=n]\"1\"(x) c\"2\" c\"3\")", "row(c)",
                                            "row[b=2](c\"x\"(d) c(e e))", "row", "si(t\"q\")",
                                            "row(c)"}));

  // An intercepted root stays the root; a visitor error ends the parse as the result.
  EXPECT_EQ(dump(*parse_xml("<row r=\"1\"/>", rows, [](XmlElement) -> XlsxStatus { return {}; })),
            "row[r=1]");
  int calls = 0;
  auto stopped = parse_xml("<s><row/><row/><row/></s>", rows, [&](XmlElement) -> XlsxStatus {
    // Failing on the second of three rows shows that the parse stops there: calls must end at 2,
    // not 3.
    if (++calls == 2) return std::unexpected(XlsxError::spreadsheet("stop"));
    return {};
  });
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error(), XlsxError::spreadsheet("stop"));
  EXPECT_EQ(calls, 2);
}

TEST(ParseXml, KeepsAHundredMegabyteTextNodeInOneString) {
  std::string xml = "<a>";
  xml.append(100u << 20, 'x');
  xml += "</a>";
  auto root = parse_xml(xml);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->text.size(), 100u << 20);
  // Limits the slack of the string: a buffer of twice the text's size would fail.
  EXPECT_EQ(root->text.capacity() < (200u << 20), true);
}

// The oracle: a conforming parser, run without namespace processing, reduced to the same
// lossy tree. On well-formed input without a document type both must agree.
struct ExpatTree {
  // Open elements, outermost first. Each is owned here until its end tag moves it into its parent
  // or, for the last one, into root.
  std::vector<XmlElement> stack;
  std::optional<XmlElement> root;

  static std::string local(const char* name) {
    std::string_view n(name);
    // This expat parser reports names with their prefix, so r:id is cut to id here; a name without
    // a colon is kept whole.
    std::size_t colon = n.rfind(':');
    return std::string(colon == std::string_view::npos ? n : n.substr(colon + 1));
  }
  static void start(void* self, const char* name, const char** attrs) {
    auto* tree = static_cast<ExpatTree*>(self);
    XmlElement e;
    e.name = local(name);
    // Names and values alternate in attrs, and a null pointer ends the list.
    for (int i = 0; attrs[i]; i += 2) {
      std::string_view key(attrs[i]);
      // Must be tested on the full name: after local() a declaration such as xmlns:r would look
      // like an ordinary attribute named r.
      if (key == "xmlns" || key.starts_with("xmlns:")) continue;
      e.attributes.emplace_back(local(attrs[i]), attrs[i + 1]);
    }
    tree->stack.push_back(std::move(e));
  }
  static void end(void* self, const char*) {
    auto* tree = static_cast<ExpatTree*>(self);
    // Moved out before pop_back, which destroys the slot.
    XmlElement e = std::move(tree->stack.back());
    tree->stack.pop_back();
    if (tree->stack.empty()) {
      tree->root = std::move(e);
    } else {
      tree->stack.back().children.push_back(std::move(e));
    }
  }
  static void text(void* self, const char* s, int len) {
    auto* tree = static_cast<ExpatTree*>(self);
    // Expat may hand over one run of text in several calls, so pieces are appended.
    if (!tree->stack.empty()) tree->stack.back().text.append(s, static_cast<std::size_t>(len));
  }
};

std::optional<XmlElement> expat_parse(std::string_view xml) {
  ExpatTree tree;
  // The encoding given here overrides the one in the document's declaration.
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &tree);
  XML_SetElementHandler(parser, &ExpatTree::start, &ExpatTree::end);
  XML_SetCharacterDataHandler(parser, &ExpatTree::text);
  // The final 1 marks this as the whole document, so elements still open count as an error. The
  // length is passed as an int, which bounds the size of the input.
  bool ok = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  // Whatever was built before a failure is discarded.
  if (!ok) return std::nullopt;
  return tree.root;
}

TEST(ParseXml, AgreesWithAConformingParserOnWellFormedInput) {
  const std::string_view kDocuments[] = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
      "<sheetData><row r=\"1\" spans=\"1:2\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
      "<c r=\"B1\"><f>SUM(A1:A3)&amp;\"x\"</f><v>6</v></c></row></sheetData>"
      "<hyperlinks><hyperlink ref=\"A1\" r:id=\"rId1\"/></hyperlinks></worksheet>",
      "<sst count=\"2\"><si><t xml:space=\"preserve\"> lead\ttab\r\n</t></si>"
      "<si><r><rPr><b/></rPr><t>&lt;b&gt;&#169;&#x1F600;&quot;&apos;</t></r><rPh><t>x</t></rPh></"
      "si></sst>",
      "<a v=\"l&#10;f\" w=\"tab\tcr\r\nlf\nend\" q='&quot;'>mixed<b/>text<!-- c --><?p i?>"
      "<![CDATA[cd<&>ata]]>tail\xC3\xA9\xE2\x82\xAC</a>",
  };
  for (std::string_view xml : kDocuments) {
    SCOPED_TRACE(xml);
    auto oracle = expat_parse(xml);
    // If expat refuses a document, the document does not belong in this table, and there is
    // nothing to compare with.
    ASSERT_TRUE(oracle);
    auto ours = parse_xml(xml);
    ASSERT_TRUE(ours);
    EXPECT_EQ(dump(*ours), dump(*oracle));
  }
}

// Given in slices of any sizes, a document reads as it reads whole: the same tree, the same
// intercepted elements in the same order, children dropped alike, and the same error (its
// byte index counted from the document's start).
TEST(XmlStream, SlicesReadAsTheWholeText) {
  std::vector<std::string> inputs = {
      "<a>x<b/>y</a>",
      "<s><row r=\"1\"><c t=\"s\"><v>1&amp;2 &#x42; &bogus; a & b</v></c><d/><c>x\r\ny\rz</c></row><row/></s>",
      "<?xml version=\"1.0\"?><!DOCTYPE s [<!ENTITY e \"x>\"> <!-- ' -->]><s><!-- c --><?pi x?>"
      "<row><![CDATA[<row>&]]></row><x:row xmlns:x=\"u\" x:r='2' v=\"a\r\nb\"/></s>",
      "<s><row><c>caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80</c></row><row a=\"\xC3\xA9\"/></s>",
      "<s><row><c>ok</c></row><row><c>bad \xC3 here</c></row><row/></s>",
      "<s><row><c>x</c><d>dropped</d></row></b><row/></s></x><row><c/>",
      "<s><row><c b=\"unterminated",
      "<s><row><c>1</c></row><!-- never closed",
      "<s>" + std::string(300, ' ') + "<row>" + std::string(5000, 'x') + "</row></s>",
  };
  const std::filesystem::path corpus = TABULON_TEST_DATA_DIR "/../../fuzz/corpus/xlsx_xml";
  // This form of the iterator throws when the directory is missing, so a wrong path fails the test
  // instead of shrinking it.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (!entry.is_regular_file()) continue;
    // Binary mode keeps \r\n and other raw bytes as they are stored.
    std::ifstream file(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    inputs.push_back(bytes.str());
  }
  const std::string_view intercepted[] = {"row", "b"};
  struct Read {
    std::string result;
    std::vector<std::string> visits;
  };
  const auto visitor = [](Read& read) {
    return [&read](XmlElement&& e) -> XlsxStatus {
      // The visit is recorded before a possible stop, so the element that ends the parse is part
      // of the comparison.
      read.visits.push_back(dump(e));
      if (e.name == "b" && e.text == "stop") return std::unexpected(XlsxError::spreadsheet("stopped"));
      return {};
    };
  };
  // Children named d are refused, so the dropping of children is compared as well.
  const auto keep = [](const XmlElement& child) { return child.name != "d"; };
  const auto shown = [](const XlsxResult<XmlElement>& root) {
    return root ? dump(*root) : "error: " + root.error().display();
  };
  // A fixed seed makes the slice sizes the same on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::size_t compared = 0;
  for (const std::string& input : inputs) {
    const auto start = detail::utf8_text_start(input.substr(0, 1024));
    if (!start) continue;  // converted text is read whole
    // The stream parser is given only the text from the found start, while parse_xml gets the raw
    // input and finds the start itself.
    const std::string_view text = std::string_view(input).substr(*start);
    SCOPED_TRACE(std::string(text.substr(0, 80)));
    Read whole;
    whole.result = shown(parse_xml(input, intercepted, visitor(whole), keep));
    // Slices of one byte split every tag, reference and multi-byte character; 0 stands for random
    // sizes from 1 to 300.
    for (std::size_t most : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{64}, std::size_t{0}}) {
      SCOPED_TRACE(most);
      Read sliced;
      XmlStreamParser parser(intercepted, visitor(sliced), keep);
      std::optional<XlsxError> fault;
      for (std::size_t at = 0; at < text.size() && !fault;) {
        const std::size_t n = most != 0 ? most : 1 + rng() % 300;
        // substr shortens the last slice: 7 bytes in slices of 5 are fed as 5 and 2. Adding n may
        // then carry at past the end, which just ends the loop.
        if (auto fed = parser.feed(text.substr(at, n)); !fed) fault = fed.error();
        at += n;
      }
      // finish is called only if no feed failed; otherwise the first fault is the result.
      sliced.result = fault ? "error: " + fault->display() : shown(parser.finish());
      EXPECT_EQ(sliced.result, whole.result);
      EXPECT_EQ(sliced.visits, whole.visits);
    }
    ++compared;
  }
  // The nine inputs written above cannot reach this count, so it fails if the corpus was not
  // really read.
  EXPECT_GT(compared, 200u);
}

}  // namespace
}  // namespace tabulon::xlsx
