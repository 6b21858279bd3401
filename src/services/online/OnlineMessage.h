#pragma once
// The messages two games exchange through the broker in an online match, and
// their one strict reader. A message is a small JSON object with the protocol
// version `v`, its `type`, the sender's peer id `from` and the fields of its
// type; nothing else. Everything from the network is untrusted, so Parse
// refuses (with a reason for the log) whatever is not exactly a message of
// this version: bytes past kMaxMessageBytes, text that is not JSON, nesting
// deeper than a message has, a key a type does not have or one missing, a
// number that is not finite or out of its range, an id of the wrong form.
// Whether a well-formed message makes sense now (its turn, its sender) is for
// the session to judge (OnlineSession).
//
//   hello    the host's presence (retained): match code, rule set, skins, the
//            match's seed (both tables are set up from it), the guest it
//            admitted (empty while it waits)
//   join     a guest asks to play the host's match
//   welcome  the host admits that guest (to)
//   full     the host already plays someone else (to)
//   intent   one shot: turn number, side, slider, direction, strength
//   resolved after a shot comes to rest: turn number and the checksum of the
//            resting table and match state
//   state    the host's table and match state in their text forms (retained:
//            what a player who comes back resumes from); turn = shots played
//   timeout  the side to play let its clock run out on that turn
//   bye      a player leaves (reason "leave"), claims the win after the other
//            one stayed away ("claim"), or is gone (the broker's last will, "gone")
//   refuse   a peer of another protocol version is turned away; read in any
//            version, so both screens can say why
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace online {

inline constexpr int kProtocolVersion = 1;
inline constexpr size_t kMaxMessageBytes = 32 * 1024;  // a state with the whole table is about 3 KB
inline constexpr int kMaxTurn = 100000;                // a match ends within 1,000 shots
inline constexpr int kMaxNesting = 16;  // a state holds the table's text form, bodies within bodies
inline constexpr int kMaxSkinIndex = 255;
inline constexpr int kRuleSets = 3;       // the rule sets a hello may name
inline constexpr int kPeerIdLength = 16;  // lower-case hex
inline constexpr float kDirectionTolerance = 1e-3f;

enum class MessageType { Hello, Join, Welcome, Full, Intent, Resolved, State, Timeout, Bye, Refuse };

const char* TypeName(MessageType type);

// A shot as it travels: the same numbers as the table's shot intent.
struct WireIntent {
    int side = 0;
    float slider = 0.5f;
    float dx = 0, dy = 1;  // unit vector in the table's frame
    float strength = 0;
};

struct Skins {
    int striker = 0, tokan = 0, board = 0;
    bool operator==(const Skins&) const = default;
};

struct Message {
    MessageType type = MessageType::Hello;
    int version = kProtocolVersion;
    std::string from;
    std::string to;         // welcome, full, refuse
    int turn = 0;           // intent, resolved, state, timeout
    std::string match;      // hello: the match code's canonical text
    int rules = 0;          // hello: GameMode value, 0..2
    Skins skins;            // hello
    std::string guest;      // hello: the admitted guest's id, empty while waiting
    int seed = 0;           // hello: the match's random seed, so both tables start alike
    WireIntent intent;      // intent
    uint64_t checksum = 0;  // resolved
    nlohmann::json table;   // state: the table's text form (checked by the table itself)
    nlohmann::json state;   // state: the match state's text form
    std::string reason;     // bye: leave, claim or gone; refuse: version
    int peerVersion = 0;    // refuse: the version the refusing side speaks
};

enum class ParseError {
    None,
    TooLarge,
    NotJson,
    TooDeep,
    NotAnObject,
    WrongVersion,  // a well-formed envelope of another version: `version` says which
    UnknownType,
    MissingField,
    UnknownField,
    WrongKind,  // a field of the wrong JSON kind
    OutOfRange,
    BadId,
};

const char* ErrorName(ParseError error);

struct ParseResult {
    std::optional<Message> message;
    ParseError error = ParseError::None;
    std::string detail;  // for the log: which field, what was wrong
    int version = 0;     // with WrongVersion: the sender's version
    std::string type;    // with WrongVersion: the type it claimed (hello and join are answered)
    std::string from;    // with WrongVersion: its sender, when it had a well-formed id
};

ParseResult Parse(std::string_view payload);
std::string Encode(const Message& message);

bool IsPeerId(std::string_view id);
bool ValidIntent(const WireIntent& intent);
std::string ChecksumText(uint64_t checksum);

}  // namespace online
