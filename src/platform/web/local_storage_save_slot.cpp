/*
 * Reads, writes and sets aside one stored text; `take` copies each answer from the page and frees
 * it, turning null into nullopt.
 */
#include "platform/web/local_storage_save_slot.hpp"

#include <cstdlib>

#include "platform/web/js_bridge.hpp"

namespace {
// Takes a malloc'd text from the page.
std::optional<std::string> take(char* text) {
    if (!text) return std::nullopt;
    std::string out = text;
    std::free(text);
    return out;
}
}  // namespace

std::optional<std::string> LocalStorageSaveSlot::read() const {
    std::optional<std::string> text = take(ludo_js_storage_get(key_.c_str()));
    // Too large to be a save: read as damaged, not loaded whole.
    if (text && text->size() > FileSaveSlot::kMaxSize) return std::string();
    return text;
}

bool LocalStorageSaveSlot::write(const std::string& text, std::string& error) {
    // The page answers with the reason for a refusal, so nullopt here means the text was stored.
    std::optional<std::string> why = take(ludo_js_storage_set(key_.c_str(), text.c_str()));
    if (!why) return true;
    error = *why;
    return false;
}

void LocalStorageSaveSlot::remove() { ludo_js_storage_remove(key_.c_str()); }

std::string LocalStorageSaveSlot::setAside() {
    const std::string aside = key_ + ".corrupt";
    // The text is fetched before the key is removed, and the removal comes before the copy, so
    // storage never has to hold both.
    std::optional<std::string> text = take(ludo_js_storage_get(key_.c_str()));
    remove();
    if (!text || take(ludo_js_storage_set(aside.c_str(), text->c_str()))) return {};
    return aside;
}
