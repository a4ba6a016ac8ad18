// The message layer and the method table, over a backend that records its calls.
#include "tabulon/mcp/server.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "reply_budget.hpp"
#include "tool_errors.hpp"
#include "fake_backend.hpp"

namespace tabulon::mcp {
namespace {

using testing::FakeBackend;

// Feeds JSON-RPC lines to an MCP server and compares the replies, in many cases byte for byte. A
// test either hands one line to the message handler or runs the read loop over a string stream,
// which adds line splitting, the size limit while reading and write failures. Behind the server
// sits a fake backend that takes its answers from a queue filled beforehand and records the calls
// it gets. Tests therefore queue answers first, send the request, then look at both the reply and
// the recorded calls, and an empty record shows that a request was refused before it reached the
// backend.
class ServerTest : public ::testing::Test {
 protected:
  // The plain pointer is taken before ownership moves into the server; afterwards it is the tests'
  // way to queue answers and read calls.
  ServerTest() {
    auto fake = std::make_unique<FakeBackend>();
    backend_ = fake.get();
    server_.backend = std::move(fake);
  }
  std::optional<std::string> reply(std::string_view line) {
    return mcp_handle_message(server_, line);
  }
  // Returns the whole response, not its result member, so error replies and batch arrays come
  // through here too. With no reply the check fails and a null value is returned.
  JsonValue result_of(std::string_view line) {
    auto text = reply(line);
    EXPECT_TRUE(text.has_value()) << line;
    return text ? JsonValue::parse(*text) : JsonValue();
  }
  // For input that the loop must survive: it expects the loop to end without an error, which it
  // does when the input runs out.
  std::string serve(const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out;
    auto ended = mcp_serve(server_, in, out);
    EXPECT_TRUE(ended.has_value());
    return out.str();
  }

  McpServer server_;
  // Not owned: it stays valid as long as server_ keeps the backend it was given.
  FakeBackend* backend_ = nullptr;
};

TEST_F(ServerTest, MessageLayerAnswers) {
  struct Case {
    std::string_view line;
    std::optional<std::string_view> reply;  // none: no line at all
  };
  // The cases also fix the order of the checks. A missing method is reported before the id is
  // looked at, so an array id is echoed there, while a bad id beside a method is answered with
  // null. A message with a result or error and no method is a client's response and gets no
  // answer, whatever its version. In a batch just the requests are answered, and a batch of
  // notifications yields no line, not an empty array. Ids return in the type they came in, and
  // method names are case-sensitive.
  const Case kCases[] = {
      {"", std::nullopt},
      {"   \t", std::nullopt},
      {"\r", std::nullopt},
      {"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\r",
       R"~({"id":1,"jsonrpc":"2.0","result":{}})~"},
      {R"~({"id":"a","method":"ping","params":{"x":1}})~",
       R"~({"id":"a","jsonrpc":"2.0","result":{}})~"},
      {R"~({"id":1.5,"method":"ping"})~", R"~({"id":1.5,"jsonrpc":"2.0","result":{}})~"},
      {R"~({"id":-3,"method":"ping","params":null})~",
       R"~({"id":-3,"jsonrpc":"2.0","result":{}})~"},
      {"[]", R"~({"error":{"code":-32600,"message":"empty batch"},"id":null,"jsonrpc":"2.0"})~"},
      {"[1]",
       R"~([{"error":{"code":-32600,"message":"message must be an object"},"id":null,"jsonrpc":"2.0"}])~"},
      {"[[]]",
       R"~([{"error":{"code":-32600,"message":"message must be an object"},"id":null,"jsonrpc":"2.0"}])~"},
      {"5",
       R"~({"error":{"code":-32600,"message":"message must be an object"},"id":null,"jsonrpc":"2.0"})~"},
      {R"~({"id":7})~",
       R"~({"error":{"code":-32600,"message":"missing `method`"},"id":7,"jsonrpc":"2.0"})~"},
      {R"~({"id":[1]})~",
       R"~({"error":{"code":-32600,"message":"missing `method`"},"id":[1],"jsonrpc":"2.0"})~"},
      {R"~({"id":7,"result":{}})~", std::nullopt},
      {R"~({"error":{}})~", std::nullopt},
      {R"~({"id":null,"method":"ping"})~",
       R"~({"error":{"code":-32600,"message":"`id` must be a string or number"},"id":null,"jsonrpc":"2.0"})~"},
      {R"~({"id":true,"method":"ping"})~",
       R"~({"error":{"code":-32600,"message":"`id` must be a string or number"},"id":null,"jsonrpc":"2.0"})~"},
      {R"~({"id":"a","method":"ping","params":[]})~",
       R"~({"error":{"code":-32602,"message":"`params` must be an object"},"id":"a","jsonrpc":"2.0"})~"},
      {R"~({"method":"notifications/initialized"})~", std::nullopt},
      {R"~({"method":"something/else"})~", std::nullopt},
      {R"~([{"method":"notifications/initialized"},{"method":"notifications/progress"}])~",
       std::nullopt},
      {R"~([{"id":1,"method":"ping"},{"method":"notifications/initialized"},{"id":2,"method":"ping"}])~",
       R"~([{"id":1,"jsonrpc":"2.0","result":{}},{"id":2,"jsonrpc":"2.0","result":{}}])~"},
      {R"~({"id":1,"method":"Ping"})~",
       R"~({"error":{"code":-32601,"message":"method not found: Ping"},"id":1,"jsonrpc":"2.0"})~"},
      {R"~({"id":1,"method":"resources/subscribe","params":{"uri":"tabulon://workbook"}})~",
       R"~({"error":{"code":-32601,"message":"method not found: resources/subscribe"},"id":1,"jsonrpc":"2.0"})~"},
      {R"~({"id":1,"method":"prompts/list"})~",
       R"~({"id":1,"jsonrpc":"2.0","result":{"prompts":[]}})~"},
      {R"~({"id":1,"method":"prompts/get","params":{"name":"anything"}})~",
       R"~({"error":{"code":-32602,"message":"no prompts are defined"},"id":1,"jsonrpc":"2.0"})~"},
      {R"~({"id":1,"method":"completion/complete","params":{"x":[]}})~",
       R"~({"id":1,"jsonrpc":"2.0","result":{"completion":{"hasMore":false,"values":[]}}})~"},
      {R"~({"id":1,"method":"logging/setLevel","params":{"level":7}})~",
       R"~({"id":1,"jsonrpc":"2.0","result":{}})~"},
      {R"~({"id":1,"method":"resources/templates/list","params":{"cursor":"x"}})~",
       R"~({"id":1,"jsonrpc":"2.0","result":{"resourceTemplates":[]}})~"},
      // Another JSON-RPC version is refused, never run; notifications stay unanswered.
      {R"~({"jsonrpc":"1.0","id":4,"method":"ping"})~",
       R"~({"error":{"code":-32600,"message":"`jsonrpc` must be \"2.0\""},"id":4,"jsonrpc":"2.0"})~"},
      {R"~({"jsonrpc":2,"id":"x","method":"tools/call","params":{"name":"undo"}})~",
       R"~({"error":{"code":-32600,"message":"`jsonrpc` must be \"2.0\""},"id":"x","jsonrpc":"2.0"})~"},
      {R"~({"jsonrpc":"1.0","method":"notifications/initialized"})~", std::nullopt},
      {R"~({"jsonrpc":"1.0","id":4,"result":{}})~", std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const auto got = reply(c.line);
    // Fatal, since the reply is dereferenced below; a mismatch therefore ends the test at that
    // case and shows what came instead.
    ASSERT_EQ(got.has_value(), c.reply.has_value()) << got.value_or("(none)");
    // Compared as text, so the order of the keys and the spacing count as well.
    if (c.reply) {
      EXPECT_EQ(*got, *c.reply);
    }
  }
}

// A batch past the request limit is refused whole: its answers, even as errors, would pass
// any bound a client sets on one message.
TEST_F(ServerTest, BatchRequestLimit) {
  // Builds a batch of pings with ids from 1 to count, with a comma before each one but the first.
  const auto batch = [](int count) {
    std::string text = "[";
    for (int id = 1; id <= count; ++id)
      text += (id == 1 ? "" : ",") + std::string(R"~({"id":)~") + std::to_string(id) +
              R"~(,"method":"ping"})~";
    return text + "]";
  };
  // Exactly 1000 is still taken, and each request has its answer in the array.
  EXPECT_EQ(result_of(batch(1000)).size(), 1000U);
  // The refusal is a single error object with a null id, not an array, since no one message of the
  // batch is being answered.
  EXPECT_EQ(json_compact(result_of(batch(1001))),
            R"~({"error":{"code":-32600,"message":"batch too large: it holds 1001 messages, at )~"
            R"~(most 1000 are taken; send them in smaller batches"},"id":null,"jsonrpc":"2.0"})~");
}

TEST_F(ServerTest, ParseErrorsCarryNullId) {
  // An object cut short, two values on one line, and a comma before the closing brace.
  for (std::string_view line : {R"~({"id":1)~", "{} {}", "{\"id\":1,}"}) {
    SCOPED_TRACE(line);
    const JsonValue response = result_of(line);
    EXPECT_EQ(response["error"]["code"], -32700);
    // The id stands readable in two of these lines, but it is not picked out of text that failed
    // to parse.
    EXPECT_TRUE(response["id"].is_null());
    EXPECT_TRUE(response["error"]["message"].get<std::string>().starts_with("parse error: "));
  }
}

// A number past the double range is a parse error with its place; the loop goes on.
TEST_F(ServerTest, NumbersOutOfRangeAreParseErrors) {
  // The column is that of the number's last character: in {"id":1e400 the final zero is the 11th.
  const std::string fault =
      R"~({"error":{"code":-32700,"message":"parse error: number out of range at line 1 column 11"},"id":null,"jsonrpc":"2.0"})~";
  EXPECT_EQ(*reply(R"~({"id":1e400,"method":"ping"})~"), fault);
  EXPECT_EQ(serve("{\"id\":1e400}\n[-1e999]\n{\"id\":1,\"method\":\"ping\"}\n"),
            fault + "\n" +
                R"~({"error":{"code":-32700,"message":"parse error: number out of range at line 1 column 7"},"id":null,"jsonrpc":"2.0"})~" +
                "\n{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}}\n");
}

TEST_F(ServerTest, NestingLimit) {
  const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // 127 levels parse (and are a batch whose element is no object); 128 do not.
  EXPECT_EQ(result_of(nested(127))[0]["error"]["message"], "message must be an object");
  const JsonValue deep = result_of(nested(128));
  // The parser stops at the depth limit, so this is one error object, where 127 levels gave a
  // batch array with an error inside.
  EXPECT_EQ(deep["error"]["code"], -32700);
}

TEST_F(ServerTest, SizeLimitCountsTrimmedBytes) {
  // A string member padding a ping to exactly the limit, then one byte more.
  const auto ping_of = [](std::size_t size) {
    // The frame counts towards the size: the padding fills what head and tail leave, so the whole
    // message has exactly the size asked for.
    const std::string head = R"~({"id":1,"method":"ping","params":{"pad":")~";
    const std::string tail = "\"}}";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
  };
  const std::string exact = ping_of(kMaxMessageBytes);
  // With the spaces and the carriage return the line is longer than the limit, yet it is answered,
  // because white space at the ends is taken off before the size is measured.
  EXPECT_EQ(*reply("  " + exact + "  \r"), R"~({"id":1,"jsonrpc":"2.0","result":{}})~");
  EXPECT_EQ(
      *reply(ping_of(kMaxMessageBytes + 1)),
      R"~({"error":{"code":-32600,"message":"message too large (16 MB max)"},"id":null,"jsonrpc":"2.0"})~");
  // Through the read loop too, where a long line is not kept.
  const std::string served = serve(exact + "\n" + ping_of(kMaxMessageBytes + 1) + "\n");
  // The message at the limit is answered, and the one a byte longer yields a single error line.
  EXPECT_EQ(served,
            "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}}\n"
            "{\"error\":{\"code\":-32600,\"message\":\"message too large (16 MB "
            "max)\"},\"id\":null,\"jsonrpc\":"
            "\"2.0\"}\n");
}

TEST_F(ServerTest, WhiteSpacePastTheLimitIsNotKept) {
  const std::string ping = R"~({"id":1,"method":"ping"})~";
  // More white space than a whole message may hold, to follow a short ping.
  const std::string spaces(kMaxMessageBytes + (3 << 20), ' ');
  // The first line is blank after its ping, so it trims down to the ping and is answered. In the
  // second an x follows the spaces, which puts them inside the message, and that makes it too
  // large. The loop can tell the two apart only at the line's end, so it has to remember that it
  // dropped white space.
  EXPECT_EQ(serve(ping + spaces + "\t\n" + ping + spaces + "x\n"),
            "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}}\n"
            "{\"error\":{\"code\":-32600,\"message\":\"message too large (16 MB "
            "max)\"},\"id\":null,\"jsonrpc\":\"2.0\"}\n");
  // The ideographic space U+3000 is trimmed as well, so trimming works on Unicode characters and
  // not on ASCII blanks alone.
  EXPECT_EQ(serve("\u3000" + ping + "\u3000\n"), "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}}\n");
}

TEST_F(ServerTest, ReadLoop) {
  const std::string bad_utf8 =
      R"~({"error":{"code":-32700,"message":"message is not valid UTF-8"},"id":null,"jsonrpc":"2.0"})~";
  // Invalid UTF-8 is reported even past the size limit; a last line without a line feed is
  // answered.
  const std::string input = "{\"id\":1,\"method\":\"ping\"}\r\n\n\xff\n" +
                            std::string(kMaxMessageBytes + 10, 'x') +
                            "\xc3\n{\"id\":2,\"method\":\"ping\"}";
  // Five input lines give four replies, as the empty one is skipped. The byte ff can never occur
  // in UTF-8. The overlong line ends in c3, which opens a two-byte character that never comes, so
  // its encoding is still checked after the limit is passed, and that fault is reported before the
  // size.
  EXPECT_EQ(serve(input), "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}}\n" + bad_utf8 + "\n" +
                              bad_utf8 + "\n{\"id\":2,\"jsonrpc\":\"2.0\",\"result\":{}}\n");
  // UTF-8 text passes through as it is.
  EXPECT_EQ(serve("{\"id\":\"é\",\"method\":\"ping\"}\n"),
            "{\"id\":\"é\",\"jsonrpc\":\"2.0\",\"result\":{}}\n");
}

TEST_F(ServerTest, WriteFailureEndsTheLoop) {
  std::istringstream in("{\"id\":1,\"method\":\"ping\"}\n");
  std::ostringstream out;
  // The stream is broken before the loop starts, so the first reply already fails to go out. The
  // loop has to return an error then and not read on; the serve helper cannot be used, as it
  // expects success.
  out.setstate(std::ios::badbit);
  EXPECT_FALSE(mcp_serve(server_, in, out).has_value());
}

TEST_F(ServerTest, InitializeChoosesTheVersion) {
  struct Case {
    std::string_view params;
    std::string_view version;
  };
  // A version the server knows is given back as asked. An unknown one, older or newer, a value
  // that is not a string, and no parameters at all get the newest of the four known ones instead
  // of an error, which leaves it to the client to go on or not.
  const Case kCases[] = {{R"~({"protocolVersion":"2025-06-18"})~", "2025-06-18"},
                         {R"~({"protocolVersion":"2025-03-26"})~", "2025-03-26"},
                         {R"~({"protocolVersion":"2024-11-05"})~", "2024-11-05"},
                         {R"~({"protocolVersion":"2025-11-25"})~", "2025-11-25"},
                         {R"~({"protocolVersion":"2024-10-07"})~", "2025-11-25"},
                         {R"~({"protocolVersion":"2099-01-01"})~", "2025-11-25"},
                         {R"~({"protocolVersion":5})~", "2025-11-25"},
                         {"null", "2025-11-25"},
                         {"{}", "2025-11-25"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.params);
    // The parameters are put into the message as raw JSON, so the case "null" sends a real null
    // and not a string.
    const JsonValue result = result_of(R"~({"id":1,"method":"initialize","params":)~" +
                                       std::string(c.params) + "}")["result"];
    EXPECT_EQ(result["protocolVersion"], c.version);
    EXPECT_EQ(result["serverInfo"].dump(),
              R"~({"name":"tabulon","title":"Merrow Tessel","version":"0.8.0"})~");
    // These flags must agree with the method table: subscribe is false, and resources/subscribe is
    // answered as an unknown method.
    EXPECT_EQ(
        result["capabilities"].dump(),
        R"~({"prompts":{"listChanged":false},"resources":{"listChanged":false,"subscribe":false},"tools":{"listChanged":false}})~");
    // The end of the instructions comes from the backend, so here it names the fake one.
    EXPECT_TRUE(result["instructions"].get<std::string>().ends_with(" Backend: fake."));
  }
  // The instructions name only tools a model can call.
  const std::string text =
      result_of(R"~({"id":1,"method":"initialize","params":{}})~")["result"]["instructions"];
  // Matches lower-case words joined by an underscore, the form of names such as read_range. Any
  // word of that form in the instructions thus has to be a listed tool.
  const std::regex tool_word("[a-z]+_[a-z_]+");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), tool_word);
       it != std::sregex_iterator(); ++it) {
    EXPECT_TRUE(is_listed_tool(it->str())) << it->str();
  }
  // Without this the loop above would also pass on a text that names no tool.
  EXPECT_NE(text.find("read_range"), std::string::npos);
}

// A tool that needs a window is listed only by a backend that has one.
TEST_F(ServerTest, ToolsListedForTheBackend) {
  // Sends a new request each time it is called, so the list before and after the switch of the
  // backend can be compared.
  const auto names = [&] {
    std::vector<std::string> listed;
    const JsonValue reply = result_of(R"~({"id":1,"method":"tools/list"})~");
    for (const JsonValue& tool : reply["result"]["tools"]) listed.push_back(tool["name"]);
    return listed;
  };
  const std::vector<std::string> headless = names();
  // Changes the backend the server is already using. The list has to be made for each request; one
  // kept from the first would miss the window.
  backend_->ui = true;
  const std::vector<std::string> windowed = names();
  // The total is fixed here, so adding or removing a tool means changing this number.
  EXPECT_EQ(windowed.size(), 21U);
  EXPECT_EQ(windowed.size(), headless.size() + 1);
  EXPECT_EQ(std::ranges::count(headless, "screenshot"), 0);
  EXPECT_EQ(std::ranges::count(windowed, "screenshot"), 1);
}

TEST_F(ServerTest, ToolCallRequestErrors) {
  struct Case {
    std::string_view params;
    std::string_view message;
  };
  // These are faults of the request and come back as JSON-RPC errors, not as a tool result marked
  // as failed. A missing required argument belongs to them too, with the tool's name in front of
  // the message.
  const Case kCases[] = {
      {"null", "missing tool `name`"},
      {"{}", "missing tool `name`"},
      {R"~({"name":5})~", "missing tool `name`"},
      {R"~({"name":"undo","arguments":[]})~", "tool `arguments` must be an object"},
      {R"~({"name":"undo","arguments":"x"})~", "tool `arguments` must be an object"},
      {R"~({"name":"foo"})~", "unknown tool `foo`"},
      {R"~({"name":"set_cell"})~", "set_cell: missing required argument `cell`"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.params);
    const JsonValue response =
        result_of(R"~({"id":1,"method":"tools/call","params":)~" + std::string(c.params) + "}");
    EXPECT_EQ(response["error"]["code"], -32602);
    EXPECT_EQ(response["error"]["message"], c.message);
  }
  // None of the requests above reached the backend.
  EXPECT_TRUE(backend_->calls.empty());
  // Arguments null run the tool with none.
  backend_->answers.push_back(JsonValue{{"undone", 1}});
  const JsonValue ran =
      result_of(R"~({"id":1,"method":"tools/call","params":{"name":"undo","arguments":null}})~");
  EXPECT_EQ(ran["result"]["isError"], false);
  // Fatal, because the first call is looked at next.
  ASSERT_EQ(backend_->calls.size(), 1U);
  // The tool is sent as an engine command, and a step count that was not given is left out of its
  // parameters.
  EXPECT_EQ(backend_->calls[0].params.dump(), R"~({"command":"edit.undo","params":{}})~");
  // A notification runs nothing.
  EXPECT_FALSE(reply(R"~({"method":"tools/call","params":{"name":"undo"}})~").has_value());
  // Still the one call from before: without an id there is nobody to answer, so the tool is not
  // run.
  EXPECT_EQ(backend_->calls.size(), 1U);
}

TEST_F(ServerTest, Resources) {
  const JsonValue listed =
      result_of(R"~({"id":1,"method":"resources/list"})~")["result"]["resources"];
  // Fatal, since the entries are read by position below; the order of the list is fixed as well.
  ASSERT_EQ(listed.size(), 3U);
  EXPECT_EQ(listed[0]["uri"], "tabulon://workbook");
  EXPECT_EQ(listed[1]["uri"], "tabulon://commands");
  EXPECT_EQ(listed[2]["uri"], "tabulon://functions");
  for (const JsonValue& each : listed) EXPECT_EQ(each["mimeType"], "application/json");

  // The fake needs one queued answer for each read that reaches it. This one is a list, to show
  // that a reply need not be an object.
  backend_->answers.push_back(JsonValue::array({JsonValue{{"id", "x"}}}));
  const JsonValue read =
      result_of(R"~({"id":1,"method":"resources/read","params":{"uri":"tabulon://commands"}})~");
  // The answer travels as text inside the JSON, hence its escaped quotes; a client parses it a
  // second time.
  EXPECT_EQ(
      read["result"].dump(),
      R"~({"contents":[{"mimeType":"application/json","text":"[{\"id\":\"x\"}]","uri":"tabulon://commands"}]})~");
  backend_->answers.push_back(JsonValue::object());
  result_of(R"~({"id":1,"method":"resources/read","params":{"uri":"tabulon://functions"}})~");
  backend_->answers.push_back(JsonValue::object());
  result_of(R"~({"id":1,"method":"resources/read","params":{"uri":"tabulon://workbook"}})~");
  ASSERT_EQ(backend_->calls.size(), 3U);
  // The three resources take three ways: the commands come from a backend method, the functions
  // from a command run through engine.execute, and the workbook from the document's inspection.
  EXPECT_EQ(backend_->calls[0].method, "engine.commands");
  EXPECT_EQ(backend_->calls[1].method, "engine.execute");
  EXPECT_EQ(backend_->calls[1].params.dump(), R"~({"command":"formulas.functions","params":{}})~");
  EXPECT_EQ(backend_->calls[2].method, "document.inspect");

  // Addresses are matched exactly: a different case, a slash at the end or an unknown name is not
  // found.
  for (std::string_view uri : {"TABULON://commands", "tabulon://commands/", "tabulon://other"}) {
    SCOPED_TRACE(uri);
    const JsonValue missing = result_of(R"~({"id":1,"method":"resources/read","params":{"uri":")~" +
                                        std::string(uri) + "\"}}");
    EXPECT_EQ(missing["error"]["code"], -32002);
    EXPECT_EQ(missing["error"]["message"], "resource not found: " + std::string(uri));
  }
  // Parameters of null, no address, and an address that is not a string all count as a missing
  // one.
  for (std::string_view params : {"null", "{}", R"~({"uri":5})~"}) {
    const JsonValue missing =
        result_of(R"~({"id":1,"method":"resources/read","params":)~" + std::string(params) + "}");
    EXPECT_EQ(missing["error"]["message"], "missing `uri`");
  }
  // The six refused reads added no calls to the three from before.
  EXPECT_EQ(backend_->calls.size(), 3U);
  // A workbook summary past the reply budget is cut with a note, and no longer claims JSON.
  backend_->answers.push_back(JsonValue{{"names", std::string(2 << 20, 'n')}});
  const JsonValue big =
      result_of(R"~({"id":1,"method":"resources/read","params":{"uri":"tabulon://workbook"}})~");
  const JsonValue& content = big["result"]["contents"][0];
  // Cut JSON no longer parses, so the type changes to plain text and a client will not try.
  EXPECT_EQ(content["mimeType"], "text/plain");
  EXPECT_LE(content["text"].get<std::string>().size(), kMaxReplyBytes);
  EXPECT_NE(content["text"].get<std::string>().find("[truncated"), std::string::npos);
  backend_->calls.clear();
  backend_->answers.push_back(std::unexpected(std::string("the app went away")));
  const JsonValue failed =
      result_of(R"~({"id":1,"method":"resources/read","params":{"uri":"tabulon://workbook"}})~");
  // A failing backend makes the read fail as an internal error with the backend's own words, where
  // a tool call would give a result marked as an error.
  EXPECT_EQ(failed["error"].dump(), R"~({"code":-32603,"message":"the app went away"})~");
}

}  // namespace
}  // namespace tabulon::mcp
