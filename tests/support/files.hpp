#pragma once
// Test support: a file's whole content, byte for byte (empty when it cannot be read).
#include <fstream>
#include <sstream>
#include <string>

namespace test {

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace test
