/*
 * Reads the stored JSON text into a map once, at construction, and answers later reads from that
 * map alone. A change goes into the map first, then the whole map is written back as one text.
 * Texts from the page pass through take(), which copies and frees them.
 */
#include "platform/web/local_storage_settings.hpp"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/io/dev_log.hpp"
#include "platform/web/js_bridge.hpp"

namespace {
// Takes a malloc'd text from the page.
bool take(char* text, std::string& out) {
    if (!text) return false;
    out = text;
    std::free(text);
    return true;
}
}  // namespace

LocalStorageSettingsStore::LocalStorageSettingsStore(DevLog& log) : log_(log) {
    std::string stored;
    if (!take(ludo_js_storage_get(kKey), stored)) return;  // nothing stored yet
    // The size is tested first, so an oversized text is never parsed.
    if (stored.size() <= FileSettingsStore::kMaxFileSize && FileSettingsStore::parse(stored, values_)) return;
    values_.clear();
    // Kept aside for a person to look at, as the file store moves a damaged file aside.
    std::string ignored;
    // The page answers null on success, so take() returning false means the copy was stored.
    bool kept = !take(ludo_js_storage_set("ludo.settings.corrupt", stored.c_str()), ignored);
    log_.log(std::string("settings: local storage '") + kKey + "' is not a JSON object of texts; " +
             (kept ? "kept aside as 'ludo.settings.corrupt'" : "it could not be kept aside") +
             "; starting with empty settings");
}

std::string LocalStorageSettingsStore::getString(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

void LocalStorageSettingsStore::setString(const std::string& key, const std::string& value) {
    values_[key] = value;
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [k, v] : values_) doc[k] = v;
    // Bytes that are not valid UTF-8 are replaced in the stored text; by default dump() would
    // throw on them.
    std::string text = doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string error;
    if (!take(ludo_js_storage_set(kKey, text.c_str()), error)) {
        // A success rearms the report: fail, fail, success, fail logs twice.
        reportedFailure_ = false;
    } else if (!reportedFailure_) {
        reportedFailure_ = true;
        log_.log("settings: could not save to local storage (" + error +
                 "); the setting is kept for this run and saved with the next change");
    }
}
