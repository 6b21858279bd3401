// The message reader: every message of this version reads back exactly as it
// was written (a shot's numbers bit for bit, so both tables play the same
// shot), and a table of hostile payloads is refused, each with its reason.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "services/online/OnlineMessage.h"

namespace {

using namespace online;

// Ids are 16 lower-case hex digits. The raw payloads below spell this one out by hand, so changing
// it here means changing them too.
const std::string kHost = "0123456789abcdef";
const std::string kGuest = "fedcba9876543210";

// Comparing bits is stricter than ==, which treats 0 and -0 as equal. Copying with memcpy avoids
// the undefined behaviour of reading a float through an integer pointer.
uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

Message Make(MessageType type, const std::string& from) {
    Message m;
    m.type = type;
    m.from = from;
    return m;
}

// Each message is encoded, parsed and encoded again, and the two texts must match. That cannot
// reveal a field which Encode leaves out on both passes, so the fields that matter most are also
// compared one by one after the loop.
TEST(OnlineMessageTest, EveryTypeReadsBackAsWritten) {
    Message hello = Make(MessageType::Hello, kHost);
    hello.match = "7KQM2X9CF";
    hello.rules = 2;
    hello.skins = {.striker = 1, .tokan = 2, .board = 3};
    hello.guest = kGuest;
    // This is the largest signed 32-bit value, so a seed cut down or shifted on the way would
    // show.
    hello.seed = 2147483647;
    Message intent = Make(MessageType::Intent, kGuest);
    intent.turn = 41;
    // The direction has length 1 (0.36 + 0.64), as the parser demands. Values such as 0.1f and
    // 0.73f have no exact binary form, so writing them with too few digits would change their
    // bits.
    intent.intent = {.side = 1, .slider = 0.1f, .dx = 0.6f, .dy = -0.8f, .strength = 0.73f};
    Message resolved = Make(MessageType::Resolved, kHost);
    resolved.turn = 41;
    // The top bit is set and the value is far above 2^53, so passing it through a signed integer
    // or a double would damage it.
    resolved.checksum = 0xfedcba9876543210ULL;
    Message state = Make(MessageType::State, kHost);
    state.turn = 42;
    // Both numbers are exact in binary, so the plain comparison of tables below is reliable.
    state.table = {{"pieces", {{{"x", 0.25}, {"y", -1.5}}}}};
    state.state = {{"First_Turn", 1}};
    Message refuse = Make(MessageType::Refuse, kHost);
    // A refusal is readable even when its version is not ours, while the join with version 2 in
    // the next test is turned away. Two sides that differ in version can thus still tell each
    // other so.
    refuse.version = 7;
    refuse.to = kGuest;
    refuse.reason = "version";
    refuse.peerVersion = kProtocolVersion;
    Message welcome = Make(MessageType::Welcome, kHost), full = Make(MessageType::Full, kHost);
    welcome.to = full.to = kGuest;
    Message timeout = Make(MessageType::Timeout, kHost);
    timeout.turn = 3;
    Message bye = Make(MessageType::Bye, kHost);
    bye.reason = "gone";
    // The list is kept by hand: a new message type is covered only once it is added here.
    const Message all[] = {
        hello, Make(MessageType::Join, kGuest), welcome, full, intent, resolved, state, timeout, bye, refuse};
    for (const Message& m : all) {
        const std::string text = Encode(m);
        ParseResult r = Parse(text);
        // The checks below dereference the message, so a failed parse has to end the test here,
        // with the reader's own reason.
        ASSERT_TRUE(r.message) << text << ": " << ErrorName(r.error) << " " << r.detail;
        EXPECT_EQ(Encode(*r.message), text);
        EXPECT_EQ(r.message->type, m.type);
        EXPECT_EQ(r.message->from, m.from);
    }
    ParseResult r = Parse(Encode(intent));
    ASSERT_TRUE(r.message);
    EXPECT_EQ(Bits(r.message->intent.slider), Bits(0.1f));
    EXPECT_EQ(Bits(r.message->intent.dx), Bits(0.6f));
    EXPECT_EQ(Bits(r.message->intent.dy), Bits(-0.8f));
    EXPECT_EQ(Bits(r.message->intent.strength), Bits(0.73f));
    EXPECT_EQ(Parse(Encode(resolved)).message->checksum, 0xfedcba9876543210ULL);
    EXPECT_EQ(Parse(Encode(state)).message->table, state.table);
    EXPECT_EQ(Parse(Encode(refuse)).message->peerVersion, kProtocolVersion);
    EXPECT_EQ(Parse(Encode(hello)).message->seed, 2147483647);
}

// The header is valid, so a refusal of the finished text comes from the body that a row supplies.
std::string Intent(const std::string& body) {
    return R"({"v":1,"type":"intent","from":"0123456789abcdef",)" + body + "}";
}
// This shot is good in each field, with a direction of length 1; rows add a fault to it or cut it
// short.
const std::string kGoodShot = R"("turn":3,"side":0,"slider":0.5,"dx":0,"dy":1,"strength":0.5)";

// The expected reasons also fix which check speaks first. The 5000 nested brackets are refused for
// depth and the 40000-character padding for size, not for its extra field. A repeated key takes
// its last value, so "v":1 followed by "v":5 counts as version 5.
TEST(OnlineMessageTest, HostilePayloadsAreRefusedWithTheirReason) {
    struct Case {
        const char* name;
        // Cutting the good shot to 40 characters ends it inside the sender's id, so it is not
        // complete JSON. The direction 0.5, 0.5 keeps each part in range but has length 0.71,
        // which is why the pair is judged together.
        std::string payload;
        // Number faults differ by where they are found. 1e999 does not fit a double, so the JSON
        // reader itself fails and the reason is NotJson. A turn of 99999999999999999999 is past
        // 2^64 and is read as a floating-point number, so it gets WrongKind, as 1.5 does. A turn
        // of -1 is a proper integer and gets OutOfRange.
        ParseError error;
    } cases[] = {
        {.name = "empty", .payload = "", .error = ParseError::NotJson},
        {.name = "not JSON", .payload = "shoot!", .error = ParseError::NotJson},
        {.name = "cut short", .payload = Intent(kGoodShot).substr(0, 40), .error = ParseError::NotJson},
        {.name = "an array", .payload = "[1,2]", .error = ParseError::NotAnObject},
        {.name = "a bare number", .payload = "1", .error = ParseError::NotAnObject},
        {.name = "huge",
         .payload = Intent(kGoodShot + R"(,"pad":")" + std::string(40000, 'x') + "\""),
         .error = ParseError::TooLarge},
        {.name = "deep nesting",
         .payload = std::string(5000, '[') + std::string(5000, ']'),
         .error = ParseError::TooDeep},
        {.name = "no version",
         .payload = R"({"type":"join","from":"0123456789abcdef"})",
         .error = ParseError::MissingField},
        {.name = "version 2",
         .payload = R"({"v":2,"type":"join","from":"0123456789abcdef"})",
         .error = ParseError::WrongVersion},
        {.name = "version as text",
         .payload = R"({"v":"1","type":"join","from":"0123456789abcdef"})",
         .error = ParseError::WrongKind},
        {.name = "negative version",
         .payload = R"({"v":-1,"type":"join","from":"0123456789abcdef"})",
         .error = ParseError::OutOfRange},
        {.name = "unknown type",
         .payload = R"({"v":1,"type":"cheat","from":"0123456789abcdef"})",
         .error = ParseError::UnknownType},
        {.name = "id too short",
         .payload = R"({"v":1,"type":"join","from":"0123"})",
         .error = ParseError::BadId},
        {.name = "id upper case",
         .payload = R"({"v":1,"type":"join","from":"0123456789ABCDEF"})",
         .error = ParseError::BadId},
        {.name = "an extra field",
         .payload = Intent(kGoodShot + R"(,"speed":99)"),
         .error = ParseError::UnknownField},
        {.name = "turn missing",
         .payload = Intent(R"("side":0,"slider":0.5,"dx":0,"dy":1,"strength":0.5)"),
         .error = ParseError::MissingField},
        {.name = "negative turn",
         .payload = Intent(R"("turn":-1,"side":0,"slider":0.5,"dx":0,"dy":1,"strength":0.5)"),
         .error = ParseError::OutOfRange},
        {.name = "turn past 64 bits",
         .payload =
             Intent(R"("turn":99999999999999999999,"side":0,"slider":0.5,"dx":0,"dy":1,"strength":0.5)"),
         .error = ParseError::WrongKind},
        {.name = "turn as a fraction",
         .payload = Intent(R"("turn":1.5,"side":0,"slider":0.5,"dx":0,"dy":1,"strength":0.5)"),
         .error = ParseError::WrongKind},
        {.name = "side 2",
         .payload = Intent(R"("turn":3,"side":2,"slider":0.5,"dx":0,"dy":1,"strength":0.5)"),
         .error = ParseError::OutOfRange},
        {.name = "slider past the baseline",
         .payload = Intent(R"("turn":3,"side":0,"slider":1.5,"dx":0,"dy":1,"strength":0.5)"),
         .error = ParseError::OutOfRange},
        {.name = "strength 2",
         .payload = Intent(R"("turn":3,"side":0,"slider":0.5,"dx":0,"dy":1,"strength":2)"),
         .error = ParseError::OutOfRange},
        {.name = "strength as text",
         .payload = Intent(R"("turn":3,"side":0,"slider":0.5,"dx":0,"dy":1,"strength":"max")"),
         .error = ParseError::WrongKind},
        {.name = "overflowing number",
         .payload = Intent(R"("turn":3,"side":0,"slider":0.5,"dx":0,"dy":1,"strength":1e999)"),
         .error = ParseError::NotJson},
        {.name = "direction not a unit vector",
         .payload = Intent(R"("turn":3,"side":0,"slider":0.5,"dx":0.5,"dy":0.5,"strength":0.5)"),
         .error = ParseError::OutOfRange},
        {.name = "no direction",
         .payload = Intent(R"("turn":3,"side":0,"slider":0.5,"dx":0,"dy":0,"strength":0.5)"),
         .error = ParseError::OutOfRange},
        {.name = "checksum too short",
         .payload = R"({"v":1,"type":"resolved","from":"0123456789abcdef","turn":1,"checksum":"ab"})",
         .error = ParseError::OutOfRange},
        {.name = "checksum not hex",
         .payload =
             R"({"v":1,"type":"resolved","from":"0123456789abcdef","turn":1,"checksum":"0123456789abcdeg"})",
         .error = ParseError::OutOfRange},
        {.name = "state table as text",
         .payload = R"({"v":1,"type":"state","from":"0123456789abcdef","turn":1,"table":"x","state":{}})",
         .error = ParseError::WrongKind},
        {.name = "hello with a rule set 3",
         .payload =
             R"({"v":1,"type":"hello","from":"0123456789abcdef","match":"ABC","rules":3,"skins":{"striker":0,"tokan":0,"board":0},"seed":7,"guest":""})",
         .error = ParseError::OutOfRange},
        {.name = "hello with a topic in its code",
         .payload =
             R"({"v":1,"type":"hello","from":"0123456789abcdef","match":"A/#","rules":0,"skins":{"striker":0,"tokan":0,"board":0},"seed":7,"guest":""})",
         .error = ParseError::OutOfRange},
        {.name = "hello with a skin past the list",
         .payload =
             R"({"v":1,"type":"hello","from":"0123456789abcdef","match":"ABC","rules":0,"skins":{"striker":9999,"tokan":0,"board":0},"seed":7,"guest":""})",
         .error = ParseError::OutOfRange},
        {.name = "bye for no reason",
         .payload = R"({"v":1,"type":"bye","from":"0123456789abcdef","reason":"x"})",
         .error = ParseError::OutOfRange},
        {.name = "duplicate keys, the last one wrong",
         .payload = R"({"v":1,"v":5,"type":"join","from":"0123456789abcdef"})",
         .error = ParseError::WrongVersion},
    };
    for (const Case& c : cases) {
        ParseResult r = Parse(c.payload);
        // These are EXPECTs, so one wrong row does not hide the rows after it.
        EXPECT_FALSE(r.message) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name << ": " << ErrorName(r.error) << " " << r.detail;
    }
    // Without this check, rows built on the good shot could be refused for a fault in the shot
    // itself and still seem to pass.
    ASSERT_TRUE(Parse(Intent(kGoodShot)).message) << "the table's good row";
}

TEST(OnlineMessageTest, AnotherVersionsHelloNamesItsVersionAndSender) {
    // The payload has an unknown field and lacks the match, rules and seed of a hello, yet the
    // reason is the version. The version must be judged before the fields, since another version
    // may lay them out differently.
    ParseResult r = Parse(R"({"v":3,"type":"hello","from":"0123456789abcdef","future":true})");
    EXPECT_EQ(r.error, ParseError::WrongVersion);
    EXPECT_EQ(r.version, 3);
    // The type and sender are filled in although the message is refused, because whoever answers
    // needs the id to address a refusal to.
    EXPECT_EQ(r.type, "hello");
    EXPECT_EQ(r.from, kHost);
}

}  // namespace
