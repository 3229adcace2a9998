#pragma once
// A transcript that is read as it is written: each whole line goes to a callback, and the text
// is kept only when asked (long soaks and storms keep nothing).
#include <functional>
#include <streambuf>
#include <string>
#include <string_view>

class TranscriptTap : public std::streambuf {
public:
    std::function<void(std::string_view line)> onLine;
    bool keep = false;
    const std::string& kept() const { return kept_; }
    std::size_t lines() const { return lines_; }

protected:
    int overflow(int c) override {
        if (c == traits_type::eof()) return 0;
        const char ch = static_cast<char>(c);
        xsputn(&ch, 1);
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        const std::string_view text(s, static_cast<std::size_t>(n));
        if (keep) kept_.append(text);
        std::size_t start = 0;
        for (std::size_t nl = text.find('\n'); nl != std::string_view::npos; nl = text.find('\n', start)) {
            partial_.append(text.substr(start, nl - start));
            ++lines_;
            if (onLine) onLine(partial_);
            partial_.clear();
            start = nl + 1;
        }
        partial_.append(text.substr(start));
        return n;
    }

private:
    std::string partial_, kept_;
    std::size_t lines_ = 0;
};
