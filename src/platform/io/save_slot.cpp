#include "platform/io/save_slot.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/io/settings_store.hpp"

std::optional<std::string> FileSaveSlot::read() const {
    struct stat st {};
    if (::lstat(path_.c_str(), &st) != 0) return std::nullopt;
    // Something that is not a plain file of a sensible size is not a save: it reads as
    // damaged (an empty text), so that it is set aside rather than followed or loaded whole.
    if (!S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > kMaxSize) return std::string();
    std::ifstream in(path_, std::ios::binary);
    if (!in) return std::string();
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool FileSaveSlot::write(const std::string& text, std::string& error) {
    return writeFileAtomically(path_, text, error);
}

void FileSaveSlot::remove() { ::unlink(path_.c_str()); }

std::string FileSaveSlot::setAside() {
    // Never over an earlier damaged one.
    std::string aside = path_ + ".corrupt";
    for (int n = 1; ::access(aside.c_str(), F_OK) == 0; ++n) aside = path_ + ".corrupt-" + std::to_string(n);
    if (::rename(path_.c_str(), aside.c_str()) == 0) return aside;
    remove();
    return {};
}
