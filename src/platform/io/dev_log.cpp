/*
 * Writes by length, since a string_view need not end in a null.
 */
#include "platform/io/dev_log.hpp"

#include <cstdio>

void DevLog::log(std::string_view line) {
    if (toStderr) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (listener) listener(line);
}
