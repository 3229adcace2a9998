#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// A parameter's value as callers give it: text, a whole number, a flag, or missing (an entry
// without a value is skipped when the event is sent).
using AnalyticsValue = std::variant<std::monostate, std::string, std::int32_t, bool>;
inline constexpr std::monostate kMissingValue{};

// The text a value travels as: text unchanged, a number in decimal, a flag as "True"/"False";
// nothing for a missing value.
std::optional<std::string> analyticsText(const AnalyticsValue& value);

// An event's parameter table: parameter name to value, kept in the order the caller gives, each
// name once (setting a name again replaces its value where it stands).
class AnalyticsParams {
public:
    using Entry = std::pair<std::string, AnalyticsValue>;

    AnalyticsParams() = default;
    AnalyticsParams(std::initializer_list<Entry> entries) {
        for (const Entry& e : entries) set(e.first, e.second);
    }

    AnalyticsParams& set(const std::string& name, AnalyticsValue value);
    const AnalyticsValue* find(const std::string& name) const;

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
};
