// The saved match's file format and its checks. A save is one JSON object; every value is
// checked when it is read, so the board can trust what it resumes.
#include "match_save.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "board_rules.hpp"
#include "board_slots.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/services/services.hpp"

namespace {
constexpr int kFormat = 1;
// The longest text a square's name may have in a save (the board's are a few letters).
constexpr std::size_t kMaxName = 64;
// At most as many scripted die values as a headless run could sensibly be given.
constexpr std::size_t kMaxScripted = 100000;

using Json = nlohmann::ordered_json;

// A failed check: the reason, and false.
struct Problem {
    std::string& why;
    bool operator()(std::string reason) const {
        why = std::move(reason);
        return false;
    }
};

bool readInt(const Json& doc, const char* key, int lo, int hi, int& out, const Problem& fail) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_number_integer()) return fail(std::string(key) + " is missing");
    const auto v = it->get<long long>();
    if (v < lo || v > hi) return fail(std::string(key) + " is out of range");
    out = static_cast<int>(v);
    return true;
}

bool readText(const Json& doc, const char* key, std::string& out, const Problem& fail) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_string()) return fail(std::string(key) + " is missing");
    out = it->get<std::string>();
    if (out.size() > kMaxName) return fail(std::string(key) + " is too long");
    return true;
}

bool readState(const Json& doc, const char* key, Pcg32::State& out, const Problem& fail) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_object()) return fail(std::string(key) + " is missing");
    auto s = it->find("state"), inc = it->find("inc");
    if (s == it->end() || inc == it->end() || !s->is_number_unsigned() || !inc->is_number_unsigned())
        return fail(std::string(key) + " is not a generator's state");
    out.state = s->get<std::uint64_t>();
    out.inc = inc->get<std::uint64_t>();
    // A generator's increment is always odd.
    if ((out.inc & 1u) == 0) return fail(std::string(key) + " is not a generator's state");
    return true;
}

// A member holding one value per side, as an object from colour tag to value.
const Json* perSide(const Json& doc, const char* key, const SideSlot& side, const Problem& fail) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_object()) {
        fail(std::string(key) + " is missing");
        return nullptr;
    }
    auto v = it->find(side.tag);
    if (v == it->end()) {
        fail(std::string(key) + " lacks " + side.tag);
        return nullptr;
    }
    return &*v;
}

bool isTag(const std::string& t) { return sideOfTag(t).has_value(); }
}  // namespace

namespace {
// Whether the text goes between quotes as it is: ASCII with no control character, quote or
// backslash (every name the board has). Anything else is escaped by the JSON library.
bool plainText(std::string_view text) {
    // One look-up a character: a save writes some twenty names.
    static constexpr auto plain = [] {
        std::array<bool, 256> table{};
        for (int c = 0x20; c < 0x80; ++c) table[c] = c != '"' && c != '\\';
        return table;
    }();
    for (unsigned char c : text)
        if (!plain[c]) return false;
    return true;
}

// Writes a save's JSON by hand, one member a line for a person reading it. A save is made at
// every hand-over, so it is written straight into the text it ends up in, whose room is kept
// from one save to the next: each piece is a plain copy.
class SaveWriter {
public:
    explicit SaveWriter(std::string& out) : out_(out) {
        if (out_.size() < kStartRoom) out_.resize(kStartRoom);
        out_.resize(out_.capacity());
        at_ = out_.data();
        end_ = at_ + out_.size();
    }
    void put(char c) {
        if (room() < 1) grow(1);
        *at_++ = c;
    }
    void put(std::string_view s) {
        if (room() < s.size()) grow(s.size());
        std::memcpy(at_, s.data(), s.size());
        at_ += s.size();
    }
    template <class Number>
    void number(Number v) {
        if (room() < kLongestNumber) grow(kLongestNumber);
        at_ = std::to_chars(at_, end_, v).ptr;
    }
    // Six decimals, as printf's "%.6f" writes them. std::to_chars rounds the same way at a
    // fraction of printf's cost, where the library has it for floating point (the browser
    // build's does not).
    void time(double v) {
#if defined(__cpp_lib_to_chars)
        if (room() < kLongestNumber) grow(kLongestNumber);
        const auto r = std::to_chars(at_, end_, v, std::chars_format::fixed, 6);
        if (r.ec == std::errc()) {
            at_ = r.ptr;
            return;
        }
#endif
        char digits[400];  // the largest double's
        std::snprintf(digits, sizeof digits, "%.6f", v);
        put(std::string_view(digits));
    }
    void flag(bool v) { put(v ? "true" : "false"); }
    void text(std::string_view t) {
        if (plainText(t)) {
            if (room() < t.size() + 2) grow(t.size() + 2);
            *at_++ = '"';
            std::memcpy(at_, t.data(), t.size());
            at_ += t.size();
            *at_++ = '"';
        } else {
            put(Json(t).dump(-1, ' ', false, Json::error_handler_t::replace));
        }
    }
    template <class List, class Each>
    void list(const List& items, Each each) {
        put('[');
        bool first = true;
        for (const auto& item : items) {
            if (!first) put(',');
            first = false;
            each(item);
        }
        put(']');
    }
    // One value per side, from colour tag to value, in record order.
    template <class Each>
    void perSide(Each each) {
        // The text before each side's value, made once: `{"RED":`, `,"GREEN":` ...
        static const std::array<std::string, 4> keys = [] {
            std::array<std::string, 4> k;
            for (const SideSlot& s : sideSlots()) {
                std::string& key = k[static_cast<int>(s.side)];
                key.append(s.side == Side::Red ? "{\"" : ",\"", 2).append(s.tag).append("\":", 2);
            }
            return k;
        }();
        for (const SideSlot& s : sideSlots()) {
            put(keys[static_cast<int>(s.side)]);
            each(static_cast<int>(s.side));
        }
        put('}');
    }
    void state(Pcg32::State s) {
        put("{\"state\":");
        number(s.state);
        put(",\"inc\":");
        number(s.inc);
        put('}');
    }
    void finish() { out_.resize(static_cast<std::size_t>(at_ - out_.data())); }

private:
    static constexpr std::size_t kLongestNumber = 24;
    static constexpr std::size_t kStartRoom = 2048;  // a save is about 800 bytes
    std::size_t room() { return static_cast<std::size_t>(end_ - at_); }
    // Marked as rare: a save fits in the room it starts with but for a long list of die values.
    [[gnu::cold]] void grow(std::size_t n) {
        const std::size_t used = static_cast<std::size_t>(at_ - out_.data());
        out_.resize(std::max(out_.size() * 2, used + n));
        at_ = out_.data() + used;
        end_ = out_.data() + out_.size();
    }
    std::string& out_;
    // Where the next character goes and the end of the room. The end is kept rather than asked
    // of the text each time: for all the compiler knows, a character written could change the
    // text's own size.
    char* at_;
    char* end_;
};
}  // namespace

std::string encodeMatch(const SavedMatch& m) {
    std::string text;
    encodeMatch(m, text);
    return text;
}

// The text between the values is written as the file reads, a member a line.
void encodeMatch(const SavedMatch& m, std::string& text) {
    SaveWriter w(text);
    w.put("{\"format\":");
    w.number(kFormat);
    w.put(",\n\"savedAt\":");
    w.time(m.savedAt);
    w.put(",\n\"players\":");
    w.number(m.players);
    w.put(",\n\"againstComputer\":");
    w.flag(m.againstComputer);
    w.put(",\n\"AILevel\":");
    w.number(m.aiLevel);
    w.put(",\n\"paths\":");
    w.perSide([&](int side) { w.number(m.pathLengths[side]); });
    w.put(",\n\"playerTurn\":");
    w.text(m.playerTurn);
    w.put(",\n\"lastRolledPlayer\":");
    w.text(m.lastRolledPlayer);
    w.put(",\n\"currentPlayer\":");
    w.text(m.currentPlayer);
    w.put(",\n\"currentPlayerName\":");
    w.text(m.currentPlayerName);
    w.put(",\n\"dice\":");
    w.number(m.dice);
    const std::array<int, 4> pawn = {0, 1, 2, 3};
    w.put(",\n\"steps\":");
    w.perSide([&](int side) { w.list(pawn, [&](int i) { w.number(m.steps[side * 4 + i]); }); });
    w.put(",\n\"squares\":");
    w.perSide([&](int side) { w.list(pawn, [&](int i) { w.text(m.squares[side * 4 + i]); }); });
    w.put(",\n\"inHouse\":");
    w.perSide([&](int side) { w.number(m.inHouse[side]); });
    w.put(",\n\"winners\":");
    w.list(m.winners, [&](const std::string& t) { w.text(t); });
    w.put(",\n\"finishedShown\":[");
    bool first = true;
    for (const SideSlot& s : sideSlots()) {
        if (!m.finishedShown[static_cast<int>(s.side)]) continue;
        if (!first) w.put(',');
        first = false;
        w.text(s.tag);
    }
    w.put("],\n\"rolled\":");
    w.list(m.rolled, [&](int c) { w.number(c); });
    w.put(",\n\"die\":");
    w.state(m.die);
    w.put(",\n\"scriptedDice\":");
    w.list(m.scriptedDice, [&](int v) { w.number(v); });
    w.put(",\n\"random\":");
    w.state(m.random);
    w.put(",\n\"seeds\":");
    w.state(m.seeds);
    w.put("}\n");
    w.finish();
}

bool decodeMatch(const std::string& text, const std::array<int, 4>& boardPaths, SavedMatch& out,
                 std::string& why) {
    const Problem fail{why};
    const Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return fail("it is not a JSON object");
    SavedMatch m;
    int format = 0;
    if (!readInt(doc, "format", kFormat, kFormat, format, fail)) return false;
    if (auto t = doc.find("savedAt"); t != doc.end() && t->is_number()) m.savedAt = t->get<double>();
    if (!readInt(doc, "players", 2, 4, m.players, fail)) return false;
    auto ai = doc.find("againstComputer");
    if (ai == doc.end() || !ai->is_boolean()) return fail("againstComputer is missing");
    m.againstComputer = ai->get<bool>();
    if (!readInt(doc, "AILevel", 1, 10, m.aiLevel, fail)) return false;
    if (m.aiLevel != 1 && m.aiLevel != 5 && m.aiLevel != 10) return fail("AILevel is out of range");

    for (const SideSlot& s : sideSlots()) {
        const int side = static_cast<int>(s.side);
        const Json* path = perSide(doc, "paths", s, fail);
        if (!path) return false;
        if (!path->is_number_integer() || path->get<long long>() != boardPaths[side])
            return fail(std::string("the ") + s.tag + " path's length does not fit the board");
        m.pathLengths[side] = boardPaths[side];
        const int length = boardPaths[side];

        const Json* four = perSide(doc, "steps", s, fail);
        const Json* names = perSide(doc, "squares", s, fail);
        const Json* home = perSide(doc, "inHouse", s, fail);
        if (!four || !names || !home) return false;
        if (!four->is_array() || four->size() != 4 || !names->is_array() || names->size() != 4)
            return fail(std::string("the ") + s.tag + " pawns are not four");
        int finished = 0, onBoard = 0;
        for (int i = 0; i < 4; ++i) {
            const Json& step = (*four)[static_cast<std::size_t>(i)];
            const Json& name = (*names)[static_cast<std::size_t>(i)];
            if (!step.is_number_integer() || step.get<long long>() < 0 || step.get<long long>() > length)
                return fail(std::string("a ") + s.tag + " step counter is out of range");
            if (!name.is_string() || name.get<std::string>().size() > kMaxName)
                return fail(std::string("a ") + s.tag + " current square is not a name");
            m.steps[side * 4 + i] = step.get<int>();
            m.squares[side * 4 + i] = name.get<std::string>();
            finished += m.steps[side * 4 + i] == length;
            onBoard += m.steps[side * 4 + i] != 0;
        }
        if (!isInPlay(s.side, m.players) && onBoard != 0)
            return fail(std::string("pawns of ") + s.tag + " moved, which is not in play");
        // A side's in-house count is its pawns on the home square, one each.
        if (!home->is_number_integer() || home->get<long long>() != finished)
            return fail(std::string("the ") + s.tag + " in-house count is out of range");
        m.inHouse[side] = finished;
    }

    if (!readText(doc, "playerTurn", m.playerTurn, fail)) return false;
    const std::optional<Side> turn = sideOfTag(m.playerTurn);
    if (!turn || !isInPlay(*turn, m.players)) return fail("playerTurn is not a side in play");
    if (!readText(doc, "lastRolledPlayer", m.lastRolledPlayer, fail)) return false;
    if (m.lastRolledPlayer != "none" && !isTag(m.lastRolledPlayer))
        return fail("lastRolledPlayer is not a side");
    if (!readText(doc, "currentPlayer", m.currentPlayer, fail)) return false;
    if (!readText(doc, "currentPlayerName", m.currentPlayerName, fail)) return false;
    if (m.currentPlayerName != "none" && !pawnNamed(m.currentPlayerName))
        return fail("currentPlayerName is not a pawn");
    if (!readInt(doc, "dice", 0, 6, m.dice, fail)) return false;

    auto winners = doc.find("winners");
    if (winners == doc.end() || !winners->is_array() || winners->size() > 4)
        return fail("winners is not a list of sides");
    for (const Json& w : *winners) {
        if (!w.is_string()) return fail("winners is not a list of sides");
        const std::string tag = w.get<std::string>();
        const std::optional<Side> side = sideOfTag(tag);
        if (!side || !isInPlay(*side, m.players) || m.inHouse[static_cast<int>(*side)] != 4 ||
            std::count(m.winners.begin(), m.winners.end(), tag) != 0)
            return fail("winners is not a list of finished sides");
        m.winners.push_back(tag);
    }
    auto shown = doc.find("finishedShown");
    if (shown == doc.end() || !shown->is_array() || shown->size() > 4)
        return fail("finishedShown is not a list of sides");
    for (const Json& f : *shown) {
        const std::optional<Side> side = f.is_string() ? sideOfTag(f.get<std::string>()) : std::nullopt;
        if (!side || m.inHouse[static_cast<int>(*side)] != 4)
            return fail("finishedShown is not a list of finished sides");
        m.finishedShown[static_cast<int>(*side)] = true;
    }

    auto rolled = doc.find("rolled");
    if (rolled == doc.end() || !rolled->is_array() || rolled->size() != 6)
        return fail("rolled is not six counts");
    for (std::size_t k = 0; k < 6; ++k) {
        const Json& c = (*rolled)[k];
        if (!c.is_number_integer() || c.get<long long>() < 0 || c.get<long long>() > 1000000000)
            return fail("rolled is not six counts");
        m.rolled[k] = c.get<int>();
    }

    if (!readState(doc, "die", m.die, fail) || !readState(doc, "random", m.random, fail) ||
        !readState(doc, "seeds", m.seeds, fail))
        return false;
    auto scripted = doc.find("scriptedDice");
    if (scripted == doc.end() || !scripted->is_array() || scripted->size() > kMaxScripted)
        return fail("scriptedDice is not a list of die values");
    for (const Json& v : *scripted) {
        if (!v.is_number_integer() || v.get<long long>() < 1 || v.get<long long>() > 6)
            return fail("scriptedDice is not a list of die values");
        m.scriptedDice.push_back(v.get<int>());
    }
    out = std::move(m);
    return true;
}

std::optional<std::array<int, 4>> boardPathLengths(Runtime& runtime) {
    std::ifstream in(runtime.scenePath("Ludo"), std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    const nlohmann::json doc = nlohmann::json::parse(ss.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("objects")) return std::nullopt;
    // The board controller's side records name each side's path, square by square.
    std::optional<std::array<int, 4>> found;
    auto visit = [&](auto& self, const nlohmann::json& objects) -> void {
        if (!objects.is_array()) return;
        for (const nlohmann::json& o : objects) {
            if (!o.is_object()) continue;
            if (auto cs = o.find("components"); cs != o.end() && cs->is_array())
                for (const nlohmann::json& c : *cs) {
                    if (!c.is_object() || c.value("type", "") != "GameScript") continue;
                    auto fields = c.find("fields");
                    if (fields == c.end() || !fields->is_object()) continue;
                    std::array<int, 4> lengths{};
                    bool all = true;
                    auto sides = fields->find("sides");
                    all = sides != fields->end() && sides->is_array() && sides->size() == sideSlots().size();
                    for (const SideSlot& s : sideSlots()) {
                        if (!all) break;
                        const nlohmann::json& side = (*sides)[static_cast<std::size_t>(s.side)];
                        auto path = side.is_object() ? side.find("movementBlocks") : side.end();
                        all = side.is_object() && path != side.end() && path->is_array();
                        if (all) lengths[static_cast<int>(s.side)] = static_cast<int>(path->size());
                    }
                    if (all) found = lengths;
                }
            if (auto children = o.find("children"); children != o.end()) self(self, *children);
        }
    };
    visit(visit, doc["objects"]);
    return found;
}

std::optional<SavedMatch> offeredMatch(Runtime& runtime) {
    SaveSlot& slot = runtime.savedMatch();
    const std::optional<std::string> text = slot.read();
    if (!text) return std::nullopt;
    const std::optional<std::array<int, 4>> paths = boardPathLengths(runtime);
    SavedMatch match;
    std::string why = "the board's paths cannot be read";
    if (paths && decodeMatch(*text, *paths, match, why)) return match;
    const std::string aside = slot.setAside();
    runtime.log("saved match: not offered, " + why + "; " +
                (aside.empty() ? std::string("removed") : "set aside as " + aside));
    return std::nullopt;
}

void keepMatch(Runtime& runtime, const SavedMatch& match, std::string& text) {
    bool& reported = MatchToResume::of(runtime).failedWriteSaid;
    std::string error;
    encodeMatch(match, text);
    if (runtime.savedMatch().write(text, error)) {
        reported = false;
    } else if (!reported) {
        reported = true;
        runtime.log("saved match: could not save (" + error + "); the last save stays");
    }
}

void discardMatch(Runtime& runtime) { runtime.savedMatch().remove(); }

MatchToResume& MatchToResume::of(Runtime& runtime) { return runtime.services().session<MatchToResume>(); }
