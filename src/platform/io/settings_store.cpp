#include "platform/io/settings_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/io/dev_log.hpp"

namespace {
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// write may take only part of the bytes: after 60 of 100, p moves on by 60 and 40 are left. EINTR
// means a signal came before anything was written, so the same bytes are tried again.
bool writeAll(int fd, const std::string& s) {
    const char* p = s.data();
    std::size_t left = s.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}
}  // namespace

bool writeFileAtomically(const std::string& path, const std::string& content, std::string& error) {
    // The temporary file sits in the same folder because rename cannot move a file across file
    // systems.
    const std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = writeAll(fd, content) && ::fsync(fd) == 0;
    // Kept now, because close may overwrite errno before the reason is reported.
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        error = std::strerror(savedErrno);
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself must reach the disk too.
    int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool FileSettingsStore::parse(const std::string& text, std::map<std::string, std::string>& out) {
    // With exceptions turned off, bad JSON comes back as a discarded value, and so does an empty
    // text.
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return false;
    std::map<std::string, std::string> values;
    for (auto& [k, v] : doc.items()) {
        if (!v.is_string()) return false;
        values[k] = v.get<std::string>();
    }
    // out is replaced only once every value has proved to be a text, so a refusal leaves it
    // untouched.
    out = std::move(values);
    return true;
}

FileSettingsStore::FileSettingsStore(std::string path, DevLog& log) : path_(std::move(path)), log_(log) {
    struct stat st {};
    if (::lstat(path_.c_str(), &st) != 0) return;  // no store yet: empty
    std::string problem;
    if (!S_ISREG(st.st_mode)) {
        problem = "not a regular file";
    } else if (static_cast<std::size_t>(st.st_size) > kMaxFileSize) {
        problem = "larger than " + std::to_string(kMaxFileSize) + " bytes";
    } else {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        if (!in && !in.eof())
            problem = "cannot be read";
        else if (!parse(ss.str(), values_))
            problem = "not a JSON object of texts";
    }
    if (problem.empty()) return;
    values_.clear();
    // Keep the damaged file for a person to look at; never overwrite an earlier one.
    std::string aside = path_ + ".corrupt";
    for (int n = 1; ::access(aside.c_str(), F_OK) == 0; ++n) aside = path_ + ".corrupt-" + std::to_string(n);
    bool moved = ::rename(path_.c_str(), aside.c_str()) == 0;
    log_.log("settings: " + path_ + " is " + problem + "; " +
             (moved ? "moved aside to " + aside : std::string("could not move it aside")) +
             "; starting with empty settings");
}

bool FileSettingsStore::hasKey(const std::string& key) const { return values_.count(key) > 0; }

std::string FileSettingsStore::getString(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

void FileSettingsStore::setString(const std::string& key, const std::string& value) {
    // The value the file already holds: nothing to write (the game saves its choices again each
    // time a menu opens). After a failed write the file is behind, and the next write catches up.
    auto it = values_.find(key);
    if (saved_ && it != values_.end() && it->second == value) return;
    values_[key] = value;
    std::string error;
    saved_ = write(error);
    if (saved_) {
        reportedFailure_ = false;
    } else if (!reportedFailure_) {
        reportedFailure_ = true;
        log_.log("settings: could not save " + path_ + " (" + error +
                 "); the setting is kept for this run and saved with the next change");
    }
}

bool FileSettingsStore::write(std::string& error) const {
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [k, v] : values_) doc[k] = v;
    // The replace handler writes a replacement character for bytes that are not UTF-8, where the
    // library's default would throw out of SetString.
    return writeFileAtomically(
        path_, doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", error);
}
