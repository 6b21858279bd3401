// A message from the other player's game, or from anyone on the match's
// topics: any bytes at all. What the reader accepts is a message of this
// version whose numbers are in their ranges, and it reads back to itself
// once written again; what it refuses carries a reason.
#include <cmath>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "services/online/OnlineMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    online::ParseResult r = online::Parse(text);
    if (!r.message) {
        FUZZ_CHECK(r.error != online::ParseError::None);
        return 0;
    }
    const online::Message& m = *r.message;
    FUZZ_CHECK(size <= online::kMaxMessageBytes);
    FUZZ_CHECK(online::IsPeerId(m.from));
    FUZZ_CHECK(m.version == online::kProtocolVersion || m.type == online::MessageType::Refuse);
    FUZZ_CHECK(m.turn >= 0 && m.turn <= online::kMaxTurn);
    if (m.type == online::MessageType::Intent) FUZZ_CHECK(online::ValidIntent(m.intent));
    if (m.type == online::MessageType::Hello) FUZZ_CHECK(m.rules >= 0 && m.rules <= 2);
    const std::string again = online::Encode(m);
    online::ParseResult second = online::Parse(again);
    FUZZ_CHECK(second.message);
    FUZZ_CHECK(online::Encode(*second.message) == again);
    return 0;
}
