/*
 * Turns JSON text into a typed message and back, with one table of fields per type serving both
 * directions. read checks the size, parses, finds the type's position in kTypes and has readAs
 * build the variant alternative at that position; the table then drives a Fields visitor, which
 * checks and copies each value. write runs the same table with a Writer, which only stores values.
 * A new type therefore needs a variant entry, a name at the same position in kTypes and a fields
 * overload.
 */
#include "online/protocol.hpp"

#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

namespace protocol {
namespace {

using json = nlohmann::json;

const char* const kLevels[] = {"easy", "medium", "hard"};
const char* const kColours[] = {"RED", "GREEN", "BLUE", "YELLOW"};
const char* const kNumerals[] = {"I", "II", "III", "IV"};

// A name from the message, as a reason may quote it: printable ASCII, at most 40 bytes.
std::string printable(std::string_view text) {
    // Bytes outside printable ASCII become '?' one by one, so a two-byte letter shows as two
    // marks. The reason stays valid UTF-8 even when the cut falls inside a character; dump throws
    // on broken UTF-8 by default.
    std::string out;
    for (char c : text.substr(0, 40)) out += (c >= ' ' && c <= '~') ? c : '?';
    return "'" + out + "'";
}
// Takes a message's fields one by one, each checked; the first that is missing or wrong gives
// the reason, and `done` refuses a field the type does not have.
class Fields {
public:
    Fields(const json& object, std::string& reason) : object_(object), reason_(reason) {}

    void text(const char* name, std::string& out, bool (*shape)(std::string_view), const char* what) {
        const json* v = take(name);
        if (!v) return;
        // The type test must come first, as get_ref throws on a value that is not a string.
        if (!v->is_string() || !shape(v->get_ref<const std::string&>())) return fail(name, what);
        out = v->get<std::string>();
    }
    void integer(const char* name, std::uint64_t& out, std::uint64_t max) {
        const json* v = take(name);
        if (!v) return;
        // The parser stores a number as unsigned only when it is whole and has no minus sign, so
        // -1 and 1.0 both fail here.
        if (!v->is_number_unsigned() || v->get<std::uint64_t>() > max)
            return fail(name, "a whole number from 0 to " + std::to_string(max));
        out = v->get<std::uint64_t>();
    }
    void integer(const char* name, int& out, int min, int max) {
        const json* v = take(name);
        if (!v) return;
        // A number above the int64 range wraps to a negative one here; no min in the table is
        // below 0, so it is still refused.
        if (!v->is_number_integer() || v->get<std::int64_t>() < min || v->get<std::int64_t>() > max)
            return fail(name, "a whole number from " + std::to_string(min) + " to " + std::to_string(max));
        out = static_cast<int>(v->get<std::int64_t>());
    }
    bool done() {
        // Names are searched only when the counts differ. A join with a room and an extra "x" has
        // 3 entries while taken_ is 2, so the loop finds x and refuses it. Call this after the
        // table has visited its fields, or those not yet taken would look unknown.
        if (ok_ && taken_ != object_.size()) {
            for (const auto& [key, value] : object_.items())
                if (key != "type" && !known(key)) return (reason_ = "unknown field " + printable(key), false);
        }
        return ok_;
    }

private:
    const json* take(const char* name) {
        // After the first failure later fields are skipped, so the reason names the first fault in
        // table order, not in the message's order.
        if (!ok_) return nullptr;
        names_.push_back(name);
        auto it = object_.find(name);
        if (it == object_.end()) return (fail(name, "present"), nullptr);
        ++taken_;
        return &*it;
    }
    void fail(const char* name, const std::string& what) {
        if (!ok_) return;
        ok_ = false;
        reason_ = std::string("'") + name + "' must be " + what;
    }
    bool known(const std::string& key) const {
        for (const char* n : names_)
            if (key == n) return true;
        return false;
    }

    // Both references are borrowed: the parsed document and the caller's reason must outlive this
    // object.
    const json& object_;
    std::string& reason_;
    std::vector<const char*> names_;
    std::size_t taken_ = 1;  // "type"
    bool ok_ = true;
};

bool isReason(std::string_view t) { return !t.empty() && t.size() <= kMaxReasonSize; }
bool isToken(std::string_view t) { return isHex(t, 32); }
bool isDigest(std::string_view t) { return isHex(t, 64); }

constexpr std::uint64_t kMaxFrame = std::uint64_t(1) << 53;  // exact in every JSON reader
constexpr std::uint64_t kMaxSeed = std::uint64_t(1) << 53;

// Each type's name and its fields, read and written by the one table.
template <class Visit>
void fields(Create& m, Visit& v) {
    v.integer("sides", m.sides, 2, 4);
    // Each field is checked alone, so 4 people with 2 sides passes here; Room::start refuses that
    // pair.
    v.integer("people", m.people, 1, 4);
    v.text("level", m.level, isLevel, "\"easy\", \"medium\" or \"hard\"");
}
template <class Visit>
void fields(Join& m, Visit& v) {
    v.text("room", m.room, isRoomCode, "a room code");
}
template <class Visit>
void fields(Tap& m, Visit& v) {
    v.text("token", m.token, isToken, "a seat token of 32 hex digits");
    v.text("name", m.name, isTapName, "\"DiceRoll\" or a pawn's name");
}
template <class Visit>
void fields(Seat& m, Visit& v) {
    v.text("room", m.room, isRoomCode, "a room code");
    v.integer("seat", m.seat, 0, 3);
    v.text("token", m.token, isToken, "a seat token of 32 hex digits");
    v.integer("sides", m.sides, 2, 4);
    v.integer("people", m.people, 1, 4);
    v.text("level", m.level, isLevel, "\"easy\", \"medium\" or \"hard\"");
    v.text("commitment", m.commitment, isDigest, "64 hex digits");
    v.integer("seed", m.seed, kMaxSeed);
}
template <class Visit>
void fields(Input& m, Visit& v) {
    v.integer("frame", m.frame, kMaxFrame);
    v.integer("seat", m.seat, 0, 3);
    v.text("name", m.name, isTapName, "\"DiceRoll\" or a pawn's name");
}
template <class Visit>
void fields(Roll& m, Visit& v) {
    v.integer("index", m.index, kMaxFrame);
    v.integer("value", m.value, 1, 6);
}
template <class Visit>
void fields(HandOver& m, Visit& v) {
    v.integer("frame", m.frame, kMaxFrame);
    v.text("digest", m.digest, isDigest, "64 hex digits");
}
template <class Visit>
void fields(Settled& m, Visit& v) {
    v.integer("frame", m.frame, kMaxFrame);
}
template <class Visit>
void fields(Refused& m, Visit& v) {
    v.text("reason", m.reason, isReason, "a text of 1 to 200 bytes");
}
template <class Visit>
void fields(Reveal& m, Visit& v) {
    v.text("seed", m.seed, isDigest, "64 hex digits");
}

// The type names, in the variant's order.
const char* const kTypes[] = {"create", "join",     "tap",     "seat",    "input",
                              "roll",   "handover", "settled", "refused", "reveal"};
// This catches a missing name but not two swapped ones: read and write both use the position as
// the variant's index, so the order must be kept by hand.
static_assert(std::size(kTypes) == std::variant_size_v<Message>);

// Writes the fields the table names.
struct Writer {
    json& out;
    // Rest swallows the shapes and limits the table passes, so nothing is checked when writing.
    template <class T, class... Rest>
    void text(const char* name, const T& value, Rest&&...) {
        out[name] = value;
    }
    template <class T, class... Rest>
    void integer(const char* name, const T& value, Rest&&...) {
        out[name] = value;
    }
};

// Turns a run-time index into a compile-time type by trying I = 0, 1, 2 and so on. For "roll",
// index 5, five calls pass it on and the sixth builds a Roll.
template <std::size_t I = 0>
bool readAs(std::size_t index, Fields& f, Message& out) {
    if constexpr (I < std::variant_size_v<Message>) {
        if (index != I) return readAs<I + 1>(index, f, out);
        std::variant_alternative_t<I, Message> m;
        fields(m, f);
        if (!f.done()) return false;
        // Reached only when the whole message passed, so a refused one leaves out as it was.
        out = std::move(m);
        return true;
    } else {
        return false;
    }
}

}  // namespace

bool isHex(std::string_view text, std::size_t digits) {
    if (text.size() != digits) return false;
    // Lower case only: with 2 digits "ab" passes and "AB" does not.
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool isRoomCode(std::string_view text) {
    if (text.size() != kRoomCodeLength) return false;
    for (char c : text)
        if (kRoomCodeLetters.find(c) == std::string_view::npos) return false;
    return true;
}

bool isLevel(std::string_view text) {
    for (const char* l : kLevels)
        if (text == l) return true;
    return false;
}

bool isTapName(std::string_view text) {
    if (text == "DiceRoll") return true;
    // The match is exact, case and spaces included, over 16 pawn names. Whether a seat may tap
    // that pawn now is decided by the room's copy of the match.
    for (const char* colour : kColours)
        for (const char* numeral : kNumerals)
            if (text == std::string(colour) + " PLAYER " + numeral) return true;
    return false;
}

bool read(std::string_view text, Message& out, std::string& reason) {
    if (text.size() > kMaxMessageSize)
        return (reason = "message larger than " + std::to_string(kMaxMessageSize) + " bytes", false);
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) return (reason = "not valid JSON", false);
    if (!doc.is_object()) return (reason = "not a JSON object", false);
    auto type = doc.find("type");
    if (type == doc.end() || !type->is_string()) return (reason = "no 'type' text", false);
    const auto& name = type->get_ref<const std::string&>();
    for (std::size_t i = 0; i < std::size(kTypes); ++i) {
        if (name != kTypes[i]) continue;
        Fields f(doc, reason);
        return readAs(i, f, out);
    }
    return (reason = "unknown type " + printable(name), false);
}

std::string write(const Message& message) {
    json out = json::object();
    out["type"] = kTypes[message.index()];
    std::visit(
        [&out](const auto& m) {
            Writer w{out};
            auto copy = m;  // the table takes its fields by reference
            fields(copy, w);
        },
        message);
    // Keys come out sorted, as json orders them by default: Settled with frame 7 gives
    // {"frame":7,"type":"settled"}.
    return out.dump();
}

}  // namespace protocol
