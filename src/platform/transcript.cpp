#include "transcript.hpp"

#include <cmath>

void Transcript::record(double t, const char* kind, const nlohmann::ordered_json& fields) {
    nlohmann::ordered_json line;
    // Microseconds are finer than any frame and keep the numbers short and stable.
    line["t"] = std::round(t * 1e6) / 1e6;
    line["kind"] = kind;
    if (fields.is_object())
        for (auto& [k, v] : fields.items()) line[k] = v;
    out_ << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}
