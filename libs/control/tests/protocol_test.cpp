/*
 * Pins down the control protocol's exact wording and the token file's handling. Request lines go
 * through check_request_line and are compared by refusal text or by parsed members, and replies
 * are compared byte for byte, so a changed message or number format fails here. The reply channel
 * is run through delivery, timeout and the loss of either end. The token test works on real files
 * and environment variables, in a folder of its own under the temporary directory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "tabulon/control/protocol.hpp"
#include "tabulon/control/token.hpp"

namespace tabulon::control {
namespace {

namespace fs = std::filesystem;

// Returns "(accepted)" for a request and for a blank line alike, a text that matches none of the
// refusals expected below.
std::string refusal(std::string_view line) {
  const CheckedLine checked = check_request_line(line);
  const auto* refused = std::get_if<Refusal>(&checked);
  return refused ? refused->text : std::string("(accepted)");
}

// The refused value has ten million characters, yet the whole line must stay under 1,000 bytes.
// Both quoting styles are covered, double quotes and backticks.
TEST(ErrorReply, QuotesARefusedValueByItsFirstCharacters) {
  const std::string page(10'000'000, 'p');
  const std::string line = error_line("unknown File page \"" + page + "\" (use home or close)");
  EXPECT_LT(line.size(), 1'000u);
  // The note gives the value's full size, and the advice after the closing quote must survive the
  // cut.
  EXPECT_NE(line.find("(cut from 10000000 bytes) (use home or close)"), std::string::npos) << line;
  const JsonValue reply = error_reply("no sheet named `" + page + "`");
  EXPECT_LT(reply["error"].get<std::string>().size(), 1'000u);
}

TEST(CheckRequestLine, Refusals) {
  const std::string http = "HTTP is not served here: this port takes JSON lines; closing the connection";
  const std::string not_object = "not a control request (expected a JSON object); closing the connection";
  const std::string no_method = "not a control request (missing string `method`); closing the connection";
  struct Case {
    std::string line;
    // A prefix is enough because the parser's own message follows "invalid JSON (" and is not
    // fixed here.
    std::string expected;  // a prefix of the refusal
  };
  // The near misses matter as much as the hits: lower-case "get / http/1.1" and a lone "GET" must
  // fall through to the JSON parser.
  const Case cases[] = {
      {"GET / HTTP/1.1", http},
      {"DELETE /x", http},
      {"tell me HTTP/2", http},
      {"get / http/1.1", "invalid JSON ("},
      {"GET", "invalid JSON ("},
      {"x HTTP", "invalid JSON ("},  // neither a method word nor a version of five bytes
      {"[1, 2]", not_object},
      {"\"cell.get\"", not_object},
      {R"({"method": 5})", no_method},
      {"{}", no_method},
      {R"({"method": "a"} {"method": "b"})", "invalid JSON ("},
      {"\xFF{}", "not a control request (invalid UTF-8); closing the connection"},
      {"\xED\xA0\x80", "not a control request (invalid UTF-8); closing the connection"},
      {std::string(200, '[') + std::string(200, ']'), "invalid JSON ("},  // nesting bounded, no deep recursion
  };
  for (const Case& c : cases) {
    const std::string text = refusal(c.line);
    EXPECT_TRUE(text.starts_with(c.expected)) << c.line << " -> " << text;
  }
  EXPECT_TRUE(refusal("{").ends_with("); expected one JSON request object per line; closing the connection"));
  // A number past the double range is invalid JSON with its place, wherever it sits.
  EXPECT_EQ(refusal(R"({"id":1e400})"),
            "invalid JSON (number out of range at line 1 column 11); expected one JSON request object per line; "
            "closing the connection");
  // The same count inside nested params: -1e999 fills columns 40 to 45.
  EXPECT_EQ(refusal(R"({"method":"cell.set","params":{"value":-1e999},"token":"t"})"),
            "invalid JSON (number out of range at line 1 column 45); expected one JSON request object per line; "
            "closing the connection");
  EXPECT_NE(refusal("{").find("line 1"), std::string::npos);
}

TEST(CheckRequestLine, AcceptedForms) {
  EXPECT_TRUE(std::holds_alternative<BlankLine>(check_request_line("   \t\r")));
  EXPECT_TRUE(std::holds_alternative<BlankLine>(check_request_line("")));

  // The trailing carriage return is what a client ending its lines with CR LF leaves behind once
  // the LF is cut off.
  auto checked = check_request_line(" \t{\"method\":\"cell.get\"}\r");
  ASSERT_TRUE(std::holds_alternative<Request>(checked));
  Request request = std::get<Request>(checked);
  EXPECT_EQ(request.method, "cell.get");
  // Members left out get their defaults: a null id, an empty params object and no token.
  EXPECT_TRUE(request.id.is_null());
  EXPECT_EQ(request.params, JsonValue::object());
  EXPECT_FALSE(request.token);

  checked = check_request_line(R"({"id": [1, "x"], "method": "m", "params": [3], "token": "abc"})");
  // std::get throws if the line was refused, which fails the test.
  request = std::get<Request>(checked);
  // An id need not be a number or a text; an array comes back unchanged.
  EXPECT_EQ(request.id, JsonValue::parse(R"([1, "x"])"));
  EXPECT_EQ(request.params, JsonValue::parse("[3]"));  // passed through as it came
  EXPECT_EQ(request.token, "abc");
}

TEST(ReplyLine, IdAddedToObjectsOnly) {
  // Members are printed in key order, not in the order they were added: "a" comes before "b", and
  // the id, set last, comes first.
  EXPECT_EQ(reply_line(result_reply(JsonValue{{"b", 1}, {"a", 2}}), 7), "{\"id\":7,\"ok\":true,\"result\":{\"a\":2,\"b\":1}}\n");
  // The id given by the caller replaces "old", even when it is null.
  EXPECT_EQ(reply_line(JsonValue{{"id", "old"}, {"ok", false}}, nullptr), "{\"id\":null,\"ok\":false}\n");
  EXPECT_EQ(reply_line(JsonValue(5), 7), "5\n");
  // Numbers as every JSON text of the program prints them; a text that is not UTF-8 still goes out.
  EXPECT_EQ(reply_line(result_reply(JsonValue::array({1e-6, 3.0, 3, 1e16, -0.0, 0.00001})), 1),
            "{\"id\":1,\"ok\":true,\"result\":[1e-6,3.0,3,1e+16,-0.0,0.00001]}\n");
  // The stray byte FF becomes U+FFFD (EF BF BD), the control character 1B is escaped, and 7F goes
  // out as it is.
  EXPECT_EQ(reply_line(result_reply(std::string("a\xFF\x1B\x7F")), 1),
            "{\"id\":1,\"ok\":true,\"result\":\"a\xEF\xBF\xBD\\u001b\x7F\"}\n");
  EXPECT_EQ(error_line("bad"), "{\"error\":\"bad\",\"ok\":false}\n");
  // 67108864 is 64 * 1024 * 1024.
  EXPECT_EQ(too_large_text(), "request too large (over 67108864 bytes); closing the connection");
  EXPECT_EQ(too_many_connections_text(), "too many control connections (8 open); closing the connection");
}

TEST(ReplyChannel, ValueTimeoutAndDroppedSender) {
  {
    ReplyReceiver receiver;
    ReplySender sender = receiver.take_sender();
    // The thread is joined before wait is called, so this shows that a value sent early is kept,
    // not lost for want of a waiting receiver.
    std::thread([s = std::move(sender)]() mutable { EXPECT_TRUE(s.send(JsonValue(1))); }).join();
    EXPECT_EQ(receiver.wait(std::chrono::milliseconds(1000)), JsonValue(1));
  }
  {
    ReplyReceiver receiver;
    // The sender stays alive through the wait, so only the timeout can end it.
    ReplySender sender = receiver.take_sender();
    EXPECT_FALSE(receiver.wait(std::chrono::milliseconds(20)));
  }
  {
    // Held in an optional so that the receiver can be destroyed while its sender lives on.
    std::optional<ReplyReceiver> receiver(std::in_place);
    ReplySender sender = receiver->take_sender();
    receiver.reset();
    EXPECT_FALSE(sender.send(JsonValue(2)));  // the late reply is dropped
  }
  {
    ReplyReceiver receiver;
    { ReplySender dropped = receiver.take_sender(); }
    // The wait may last 5000 ms, but a dropped sender must end it early; the 2000 ms bound leaves
    // room for a slow machine.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(receiver.wait(std::chrono::milliseconds(5000)));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2000));
  }
}

// Both the value and its absence are checked: an empty token yields "", while a line the scan
// cannot settle yields nullopt.
TEST(LeadingToken, OnlyAFirstMemberWithoutEscapes) {
  struct Case {
    std::string_view line;
    std::optional<std::string_view> token;
  };
  const Case kCases[] = {
      {R"({"token":"abc","method":"m"})", "abc"},
      {" \t{ \"token\" :\r\n \"abc\" , \"method\":\"m\"}", "abc"},
      {R"({"token":""})", ""},
      {R"({"method":"m","token":"abc"})", std::nullopt},  // not first
      {R"({"token":"a\u0062c"})", std::nullopt},          // escaped: left to the parser
      {R"({"token":"abc)", std::nullopt},                 // the text does not end
      {R"({"token":1})", std::nullopt},
      {R"(["token","abc"])", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : kCases) {
    // Names the line in a failure message, since all cases share one expectation.
    SCOPED_TRACE(c.line);
    EXPECT_EQ(leading_token(c.line), c.token);
  }
}

TEST(Token, WrittenForTheUserAloneAndFound) {
  // The variables set below make this the only place token_folders can lead to, so the user's own
  // preference folder is not touched. An earlier run's remains are removed first.
  const fs::path folder = fs::temp_directory_path() / "tabulon_control_token_test";
  fs::remove_all(folder);
  ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  ::setenv("TABULON_NO_PREFS", "1", 1);
  const std::optional<std::string> token = make_token();
  ASSERT_TRUE(token);
  // Two hex digits for each of the 32 random bytes.
  EXPECT_EQ(token->size(), 64u);
  EXPECT_NE(make_token(), token);
  ASSERT_EQ(token_folders().front(), folder / "tabulon");
  auto written = write_token_file(token_folders().front(), 4321, *token);
  ASSERT_TRUE(written) << written.error();
  struct stat info {};
  ASSERT_EQ(::stat(written->c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(token_folders().front().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);  // the folder too, for the user alone
  EXPECT_EQ(find_token(4321), token);
  // The port is part of the file name, so another port's token is not found.
  EXPECT_FALSE(find_token(4322));
  EXPECT_TRUE(tokens_equal("abc", "abc"));
  EXPECT_FALSE(tokens_equal("abc", "abd"));
  EXPECT_FALSE(tokens_equal("abc", "ab"));
  // A folder an earlier run made open to others is closed to them.
  fs::permissions(token_folders().front(), fs::perms(0755));
  // Writing again for the same port must succeed over the existing file, and must bring the folder
  // back from 0755 to 0700.
  ASSERT_TRUE(write_token_file(token_folders().front(), 4321, *token));
  ASSERT_EQ(::stat(token_folders().front().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ::unsetenv("TABULON_NO_PREFS");
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tabulon::control
