/*
 * Turns the protocol's JSON text into a Message and back. Parse works from cheap checks to
 * detailed ones: size, nesting, JSON syntax, the common header, version, type, allowed keys and at
 * last the fields of that type. A Reader carries the first error through these steps, and a
 * message is handed out only when they all pass. Encode writes the same fields but checks none of
 * them. The kTypes table, ReadBody and Encode describe one format between them and have to change
 * together.
 */
#include "services/online/OnlineMessage.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>

namespace online {

namespace {

using json = nlohmann::json;

// One message type with its wire name and the extra keys it may carry.
struct TypeInfo {
    MessageType type;
    const char* name;
    std::initializer_list<const char*> keys;  // besides v, type and from
};

// A field that ReadBody reads but this table lacks makes OnlyKeys refuse the messages that carry
// it. The names are compared exactly, capitals included.
const TypeInfo kTypes[] = {
    {MessageType::Hello, "hello", {"match", "rules", "skins", "seed", "guest"}},
    {MessageType::Join, "join", {}},
    {MessageType::Welcome, "welcome", {"to"}},
    {MessageType::Full, "full", {"to"}},
    {MessageType::Intent, "intent", {"turn", "side", "slider", "dx", "dy", "strength"}},
    {MessageType::Resolved, "resolved", {"turn", "checksum"}},
    {MessageType::State, "state", {"turn", "table", "state"}},
    {MessageType::Timeout, "timeout", {"turn"}},
    {MessageType::Bye, "bye", {"reason"}},
    {MessageType::Refuse, "refuse", {"to", "reason", "version"}},
};

// Leaves room for the nine symbols of a canonical match code.
constexpr int kMaxMatchText = 16;

// The pointer leads into kTypes and stays valid for the whole run; an unknown name gives null.
const TypeInfo* FindType(const std::string& name) {
    for (const TypeInfo& t : kTypes)
        if (name == t.name) return &t;
    return nullptr;
}

// The deepest nesting of arrays and objects, read before parsing, so a
// deeply nested payload is refused without building it.
int Nesting(std::string_view text) {
    // `{"a":[1]}` gives 2. Closing brackets without a partner can take the depth below zero; that
    // is no error here, as the JSON parser refuses such text afterwards.
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // An escaped quote does not end the string, so brackets after it are still text and do
            // not count.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[')
            deepest = std::max(deepest, ++depth);
        else if (c == '}' || c == ']')
            --depth;
    }
    return deepest;
}

// Typed access to one JSON object's fields, with range checks. Each getter returns false on
// failure, so calls can be chained and stop at the first bad field. It keeps only a reference, so
// the object has to outlive it.
class Reader {
public:
    explicit Reader(const json& object) : m_object(object) {}
    ParseError error = ParseError::None;
    std::string detail;

    // Returns false so that a caller can report and leave in one statement. Only the first error
    // is kept; later ones are often just its consequences.
    bool Fail(ParseError e, std::string what) {
        if (error == ParseError::None) {
            error = e;
            detail = std::move(what);
        }
        return false;
    }
    // A field that is absent is an error here, so there are no optional fields. The pointer leads
    // into the object itself.
    const json* Field(const char* key) {
        auto it = m_object.find(key);
        if (it == m_object.end()) {
            Fail(ParseError::MissingField, key);
            return nullptr;
        }
        return &*it;
    }
    // Takes whole numbers only: 1.0 is refused as the wrong kind. `out` is written only on
    // success.
    bool Int(const char* key, int low, int high, int& out) {
        const json* v = Field(key);
        if (!v) return false;
        if (!v->is_number_integer())
            return Fail(ParseError::WrongKind, std::string(key) + " is not a whole number");
        // Unsigned and signed alike, without overflowing an int.
        const long long n = v->is_number_unsigned()
                                ? (v->get<unsigned long long>() > static_cast<unsigned long long>(high)
                                       ? static_cast<long long>(high) + 1
                                       : static_cast<long long>(v->get<unsigned long long>()))
                                : v->get<long long>();
        // A huge unsigned value has been replaced by high + 1, which fails here instead of
        // wrapping to a negative. With high 1, 18446744073709551615 becomes 2 and is refused.
        if (n < low || n > high)
            return Fail(ParseError::OutOfRange,
                        std::string(key) + " must be " + std::to_string(low) + " to " + std::to_string(high));
        out = static_cast<int>(n);
        return true;
    }
    // Whole numbers are accepted too, so a strength of 1 need not be written 1.0.
    bool Float(const char* key, float low, float high, float& out) {
        const json* v = Field(key);
        if (!v) return false;
        if (!v->is_number()) return Fail(ParseError::WrongKind, std::string(key) + " is not a number");
        const double d = v->get<double>();
        // NaN compares false with both bounds, so the range test alone would let it pass. The test
        // is made on the double, before it is narrowed.
        if (!std::isfinite(d) || d < low || d > high)
            return Fail(ParseError::OutOfRange, std::string(key) + " is out of range");
        out = static_cast<float>(d);
        return true;
    }
    // Sets no limit on length or content; callers that need one check it themselves.
    bool Text(const char* key, std::string& out) {
        const json* v = Field(key);
        if (!v) return false;
        if (!v->is_string()) return Fail(ParseError::WrongKind, std::string(key) + " is not text");
        out = v->get<std::string>();
        return true;
    }
    // With emptyAllowed an empty text passes as "nobody". On a bad id `out` already holds the
    // refused text, so it must not be used after a false return.
    bool Id(const char* key, std::string& out, bool emptyAllowed = false) {
        if (!Text(key, out)) return false;
        if (emptyAllowed && out.empty()) return true;
        if (!IsPeerId(out)) return Fail(ParseError::BadId, std::string(key) + " is not a peer id");
        return true;
    }
    // Copies the whole sub-object, so the result does not depend on the parsed message staying
    // alive.
    bool Object(const char* key, json& out) {
        const json* v = Field(key);
        if (!v) return false;
        if (!v->is_object()) return Fail(ParseError::WrongKind, std::string(key) + " is not an object");
        out = *v;
        return true;
    }

private:
    const json& m_object;
};

// Finds keys that do not belong to the type. Missing ones are left to ReadBody, whose getters
// report them.
bool OnlyKeys(const json& object, const TypeInfo& type, Reader& reader) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& key = it.key();
        if (key == "v" || key == "type" || key == "from") continue;
        bool known = false;
        for (const char* k : type.keys) known = known || key == k;
        if (!known)
            return reader.Fail(ParseError::UnknownField, "a " + std::string(type.name) + " has no " + key);
    }
    return true;
}

bool ReadSkins(const json& skins, Reader& outer, Skins& out) {
    // Exactly three entries, and the three reads below all succeeding, leave no room for a foreign
    // key. With "striker", "tokan" and "x" the count is right, but reading "board" fails.
    if (skins.size() != 3)
        return outer.Fail(ParseError::UnknownField, "skins has other fields than its three");
    Reader r(skins);
    bool ok = r.Int("striker", 0, kMaxSkinIndex, out.striker) &&
              r.Int("tokan", 0, kMaxSkinIndex, out.tokan) && r.Int("board", 0, kMaxSkinIndex, out.board);
    // The inner reader has its own error, which would be lost unless it were copied to the outer
    // one.
    if (!ok) return outer.Fail(r.error, "skins: " + r.detail);
    return true;
}

// Reads the fields of one type into `m`. On failure `m` may be partly filled, which does no harm
// because Parse then drops it.
bool ReadBody(const json& object, const TypeInfo& type, Reader& r, Message& m) {
    switch (type.type) {
        case MessageType::Hello: {
            json skins;
            if (!r.Text("match", m.match) || !r.Int("rules", 0, kRuleSets - 1, m.rules) ||
                !r.Object("skins", skins) || !r.Int("seed", 0, std::numeric_limits<int>::max(), m.seed) ||
                !r.Id("guest", m.guest, /*emptyAllowed=*/true))
                return false;
            if (m.match.empty() || m.match.size() > kMaxMatchText)
                return r.Fail(ParseError::OutOfRange, "match code length");
            // Digits and capitals only, so a hyphen, a space or a topic separator is refused. The
            // code's check symbol is not tested here.
            for (char c : m.match)
                if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')))
                    return r.Fail(ParseError::OutOfRange, "match code character");
            return ReadSkins(skins, r, m.skins);
        }
        case MessageType::Join:
            return true;
        case MessageType::Welcome:
        case MessageType::Full:
            return r.Id("to", m.to);
        case MessageType::Intent: {
            WireIntent& i = m.intent;
            // The bounds on dx and dy reach slightly past 1 to leave room for rounding. They would
            // also admit dx 1 with dy 1, about 1.41 long, so ValidIntent measures the length
            // afterwards.
            if (!r.Int("turn", 0, kMaxTurn, m.turn) || !r.Int("side", 0, 1, i.side) ||
                !r.Float("slider", 0, 1, i.slider) || !r.Float("dx", -1.01f, 1.01f, i.dx) ||
                !r.Float("dy", -1.01f, 1.01f, i.dy) || !r.Float("strength", 0, 1, i.strength))
                return false;
            if (!ValidIntent(i)) return r.Fail(ParseError::OutOfRange, "direction is not a unit vector");
            return true;
        }
        case MessageType::Resolved: {
            std::string text;
            if (!r.Int("turn", 0, kMaxTurn, m.turn) || !r.Text("checksum", text)) return false;
            // Sixteen digits of four bits fill the 64 exactly, so the shift below loses none.
            // "000000000000002a" is 2 * 16 + 10 = 42. Capitals are refused, as ChecksumText writes
            // none.
            if (text.size() != 16) return r.Fail(ParseError::OutOfRange, "checksum is not 16 hex digits");
            uint64_t value = 0;
            for (char c : text) {
                int digit = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
                if (digit < 0) return r.Fail(ParseError::OutOfRange, "checksum is not 16 hex digits");
                value = (value << 4) | static_cast<uint64_t>(digit);
            }
            m.checksum = value;
            return true;
        }
        case MessageType::State:
            // Only the kind is checked: what is inside the two objects is not looked at here.
            return r.Int("turn", 0, kMaxTurn, m.turn) && r.Object("table", m.table) &&
                   r.Object("state", m.state);
        case MessageType::Timeout:
            return r.Int("turn", 0, kMaxTurn, m.turn);
        case MessageType::Bye:
            if (!r.Text("reason", m.reason)) return false;
            // A closed set: a new reason has to be added here before the other side can receive
            // it.
            if (m.reason != "leave" && m.reason != "claim" && m.reason != "gone")
                return r.Fail(ParseError::OutOfRange, "bye reason");
            return true;
        case MessageType::Refuse:
            // "version" goes to peerVersion and is separate from "v", the version the refusal
            // itself was written in.
            if (!r.Id("to", m.to) || !r.Text("reason", m.reason) ||
                !r.Int("version", 0, std::numeric_limits<int>::max(), m.peerVersion))
                return false;
            if (m.reason != "version") return r.Fail(ParseError::OutOfRange, "refuse reason");
            return true;
    }
    (void)object;
    // Reached only by a type that has no case above; Parse then returns no message.
    return false;
}

}  // namespace

// The "?" for a type without a table entry is no wire name, so Parse would refuse a message
// carrying it.
const char* TypeName(MessageType type) {
    for (const TypeInfo& t : kTypes)
        if (t.type == type) return t.name;
    return "?";
}

// There is no default case, so a compiler that warns about unhandled enumerators can point here
// when an error is added.
const char* ErrorName(ParseError error) {
    switch (error) {
        case ParseError::None:
            return "none";
        case ParseError::TooLarge:
            return "too large";
        case ParseError::NotJson:
            return "not JSON";
        case ParseError::TooDeep:
            return "nested too deep";
        case ParseError::NotAnObject:
            return "not an object";
        case ParseError::WrongVersion:
            return "another protocol version";
        case ParseError::UnknownType:
            return "unknown type";
        case ParseError::MissingField:
            return "missing field";
        case ParseError::UnknownField:
            return "unknown field";
        case ParseError::WrongKind:
            return "wrong kind of value";
        case ParseError::OutOfRange:
            return "out of range";
        case ParseError::BadId:
            return "bad id";
    }
    return "?";
}

// Only lower-case hex of the exact length passes, so an id has one spelling and can be compared as
// plain text.
bool IsPeerId(std::string_view id) {
    if (id.size() != kPeerIdLength) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Repeats the ranges ReadBody has read with, so it can also judge an intent that did not come from
// a message.
bool ValidIntent(const WireIntent& i) {
    if (i.side != 0 && i.side != 1) return false;
    // Must come before the range test: a NaN slider is neither below 0 nor above 1 and would pass
    // it.
    for (float f : {i.slider, i.dx, i.dy, i.strength})
        if (!std::isfinite(f)) return false;
    if (i.slider < 0 || i.slider > 1 || i.strength < 0 || i.strength > 1) return false;
    const float length = std::sqrt(i.dx * i.dx + i.dy * i.dy);
    return std::fabs(length - 1.0f) <= kDirectionTolerance;
}

std::string ChecksumText(uint64_t checksum) {
    // Sixteen digits and the closing null. The zero padding matters, since Parse takes no shorter
    // text: 42 becomes "000000000000002a".
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(checksum));
    return text;
}

ParseResult Parse(std::string_view payload) {
    ParseResult result;
    // Captures the result by reference, so fields set before the call, such as the version and
    // sender below, are returned with the error.
    auto fail = [&result](ParseError e, std::string detail) {
        result.error = e;
        result.detail = std::move(detail);
        return result;
    };
    // Size and nesting are tested first because they need no parsing and bound the work the parser
    // can be given.
    if (payload.size() > kMaxMessageBytes)
        return fail(ParseError::TooLarge, std::to_string(payload.size()) + " bytes");
    if (Nesting(payload) > kMaxNesting) return fail(ParseError::TooDeep, "");
    // With exceptions off, bad syntax gives a discarded value instead of a throw, so the next line
    // has to test for it.
    json object = json::parse(payload.begin(), payload.end(), nullptr, /*allow_exceptions=*/false);
    if (object.is_discarded()) return fail(ParseError::NotJson, "");
    if (!object.is_object()) return fail(ParseError::NotAnObject, "");

    Reader r(object);
    Message m;
    std::string typeName;
    if (!r.Int("v", 0, std::numeric_limits<int>::max(), m.version) || !r.Text("type", typeName) ||
        !r.Id("from", m.from))
        return fail(r.error, r.detail);
    // A null is not reported until the version has been checked: a type only another version knows
    // should read as WrongVersion, not UnknownType.
    const TypeInfo* type = FindType(typeName);
    // A refusal is read in any version: it is how two versions tell each other apart.
    if (m.version != kProtocolVersion && typeName != "refuse") {
        // Tells the caller who sent it and in which version, though there is no message. The
        // sender has already passed the id check; a type name over 16 characters is left out.
        result.version = m.version;
        result.type = typeName.size() <= 16 ? typeName : "";
        result.from = m.from;
        return fail(ParseError::WrongVersion, "version " + std::to_string(m.version));
    }
    if (!type) return fail(ParseError::UnknownType, typeName.size() <= 16 ? typeName : "(long)");
    m.type = type->type;
    // A refusal from another version gets the same strict checks, so its fields have to stay the
    // same in every version.
    if (!OnlyKeys(object, *type, r) || !ReadBody(object, *type, r, m)) return fail(r.error, r.detail);
    // Set only here, so a caller can test the message's presence to learn whether parsing
    // succeeded.
    result.message = std::move(m);
    return result;
}

// Writes whatever the message holds, so a value out of range is noticed only by the Parse that
// reads it. The keys have to match those in kTypes.
std::string Encode(const Message& m) {
    json j;
    j["v"] = m.version;
    j["type"] = TypeName(m.type);
    j["from"] = m.from;
    switch (m.type) {
        case MessageType::Hello:
            j["match"] = m.match;
            j["rules"] = m.rules;
            j["skins"] = {{"striker", m.skins.striker}, {"tokan", m.skins.tokan}, {"board", m.skins.board}};
            j["seed"] = m.seed;
            j["guest"] = m.guest;
            break;
        case MessageType::Join:
            break;
        case MessageType::Welcome:
        case MessageType::Full:
            j["to"] = m.to;
            break;
        case MessageType::Intent:
            j["turn"] = m.turn;
            j["side"] = m.intent.side;
            // A float widens to a double exactly and is written with enough digits to read back
            // the same, so a finite value survives the trip unchanged.
            j["slider"] = m.intent.slider;
            j["dx"] = m.intent.dx;
            j["dy"] = m.intent.dy;
            j["strength"] = m.intent.strength;
            break;
        case MessageType::Resolved:
            j["turn"] = m.turn;
            j["checksum"] = ChecksumText(m.checksum);
            break;
        case MessageType::State:
            j["turn"] = m.turn;
            j["table"] = m.table;
            j["state"] = m.state;
            break;
        case MessageType::Timeout:
            j["turn"] = m.turn;
            break;
        case MessageType::Bye:
            j["reason"] = m.reason;
            break;
        case MessageType::Refuse:
            j["to"] = m.to;
            j["reason"] = m.reason;
            j["version"] = m.peerVersion;
            break;
    }
    return j.dump();
}

}  // namespace online
