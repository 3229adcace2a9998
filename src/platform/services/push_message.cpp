/*
 * Turns the text of one push message into a PushMessage by walking the parsed JSON section by
 * section. parsePushMessage fills a local message, with readText checking the type of the single
 * text members, and moves it into the caller's only at the end. A refused text therefore leaves
 * the caller's message as it was and puts the reason in the error string.
 */
#include "platform/services/push_message.hpp"

#include <nlohmann/json.hpp>

namespace {
using json = nlohmann::ordered_json;

// An absent key succeeds and leaves `out` untouched, so a caller that reuses one optional has to
// reset it between reads. A JSON null is present but not a text, and is refused.
bool readText(const json& parent, const char* key, const std::string& where, std::optional<std::string>& out,
              std::string& error) {
    auto it = parent.find(key);
    if (it == parent.end()) return true;
    if (!it->is_string()) return (error = "'" + where + key + "' is not a text", false);
    out = it->get<std::string>();
    return true;
}
}  // namespace

bool parsePushMessage(std::string_view text, PushMessage& out, std::string& error) {
    // The final false turns off parse exceptions; bad text comes back as a discarded value
    // instead.
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) return (error = "not valid JSON", false);
    if (!doc.is_object()) return (error = "not a JSON object", false);
    PushMessage m;
    std::optional<std::string> value;

    if (auto n = doc.find("notification"); n != doc.end()) {
        if (!n->is_object()) return (error = "'notification' is not an object", false);
        PushNotification note;
        if (!readText(*n, "title", "notification.", value, error)) return false;
        note.title = value.value_or("");
        // Without this reset, a message titled "Hi" that has no body would get "Hi" as its body
        // too.
        value.reset();
        if (!readText(*n, "body", "notification.", value, error)) return false;
        note.body = value.value_or("");
        value.reset();
        if (auto a = n->find("android"); a != n->end()) {
            if (!a->is_object()) return (error = "'notification.android' is not an object", false);
            if (!readText(*a, "channel_id", "notification.android.", value, error)) return false;
            // An android object without a channel id gives an empty text, not an empty optional,
            // so its presence still shows.
            note.androidChannelId = value.value_or("");
            value.reset();
        }
        m.notification = std::move(note);
    }
    if (!readText(doc, "from", "", value, error)) return false;
    m.from = value.value_or("");
    if (!readText(doc, "link", "", m.link, error)) return false;
    if (auto d = doc.find("data"); d != doc.end()) {
        if (!d->is_object()) return (error = "'data' is not an object", false);
        for (auto it = d->begin(); it != d->end(); ++it) {
            if (!it->is_string())
                return (error = "the value of data key '" + it.key() + "' is not a text", false);
            m.data.emplace_back(it.key(), it->get<std::string>());
        }
    }
    out = std::move(m);
    return true;
}
