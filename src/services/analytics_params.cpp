/*
 * Converts parameter values to text and looks names up by a linear, case-sensitive search over the
 * entries.
 */
#include "analytics_params.hpp"

std::optional<std::string> analyticsText(const AnalyticsValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* number = std::get_if<std::int32_t>(&value)) return std::to_string(*number);
    if (const auto* flag = std::get_if<bool>(&value)) return std::string(*flag ? "True" : "False");
    return std::nullopt;
}

AnalyticsParams& AnalyticsParams::set(const std::string& name, AnalyticsValue value) {
    for (Entry& e : entries_)
        if (e.first == name) {
            // Setting a=1, b=2, then a=3 leaves a=3, b=2.
            e.second = std::move(value);
            return *this;
        }
    entries_.emplace_back(name, std::move(value));
    return *this;
}

// Null means the name is absent; an entry with a missing value still gives a pointer. A later set
// may move the entries, so don't keep it.
const AnalyticsValue* AnalyticsParams::find(const std::string& name) const {
    for (const Entry& e : entries_)
        if (e.first == name) return &e.second;
    return nullptr;
}
