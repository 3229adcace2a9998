/*
 * Keeps the queue's text in memory beside its stored copy, and every change writes the whole new
 * text to the key first.
 */
#include "platform/web/local_storage_queue.hpp"

#include <cstdlib>

#include "platform/web/js_bridge.hpp"

bool LocalStorageQueue::store(const std::string& key, const std::string& text, std::string& error) {
    char* why = ludo_js_storage_set(key.c_str(), text.c_str());
    if (!why) return true;
    error = why;
    std::free(why);
    return false;
}

// Comes before the first append, which builds on `text_` and would otherwise replace the stored
// lines with just its own.
bool LocalStorageQueue::read(std::string& text, std::string& error) {
    (void)error;
    char* stored = ludo_js_storage_get(key_.c_str());
    text_ = stored ? stored : "";
    std::free(stored);
    text = text_;
    return true;
}

// Works on a copy, so a refused write leaves `text_` matching what storage still holds.
bool LocalStorageQueue::append(std::string_view lines, std::string& error) {
    std::string next = text_;
    next.append(lines);
    if (!store(key_, next, error)) return false;
    text_ = std::move(next);
    return true;
}

bool LocalStorageQueue::replace(std::string_view text, std::string& error) {
    std::string next(text);
    if (!store(key_, next, error)) return false;
    text_ = std::move(next);
    return true;
}

// Copies the text last read or written; the key itself stays as it is.
std::optional<std::string> LocalStorageQueue::setAside() {
    std::string error;
    const std::string aside = key_ + ".damaged";
    if (!store(aside, text_, error)) return std::nullopt;
    return "local storage '" + aside + "'";
}
