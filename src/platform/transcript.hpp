#pragma once
#include <nlohmann/json.hpp>
#include <ostream>

// The headless run's record of what happens: one JSON object a line, each with the virtual time
// `t` in seconds and its `kind`, in the order things happen.
class Transcript {
public:
    explicit Transcript(std::ostream& out) : out_(out) {}
    void record(double t, const char* kind, const nlohmann::ordered_json& fields = {});

private:
    std::ostream& out_;
};
