/*
 * Checks which addresses may be opened and how the program that opens them is started. A small
 * shell script stands in for that program and writes down the arguments it was given; since it
 * runs on its own after open() returns, the tests poll or wait for its output file.
 */
#include "platform/services/url_opener.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// The scheme may be in capitals, but a host must follow it, and spaces or line breaks refuse the
// address. A leading dash is refused too, as a program could take it for an option.
TEST(UrlOpener, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* url;
        bool web;
    } cases[] = {
        {"https://play.example.org/store/apps/dev?id=Pip", true},
        {"http://example.org", true},
        {"HTTPS://Example.org/x", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/", false},
        {"-https://example.org", false},
        {"--help", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--new-window", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(url_opener::isWebAddress(c.url), c.web) << c.url;
}

class FakeOpener : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/ludo-opener-XXXXXX";
        // mkdtemp fills in the X's in place, so tmpl has to be a writable array and is copied to
        // dir only afterwards.
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        script = dir + "/opener";
        out = dir + "/args";
        // The script writes to a .part file and renames it, so received() never reads a
        // half-written result.
        std::ofstream s(script);
        // Writes how many arguments it got, then each on a line of its own.
        s << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > " << out << ".part && mv "
          << out << ".part " << out << "\n";
        // Closed before any test runs it: the text must be flushed, and Linux refuses to execute a
        // file still open for writing.
        s.close();
        ::chmod(script.c_str(), 0700);
    }
    void TearDown() override { std::system(("rm -rf " + dir).c_str()); }
    // What the opener was given, once it has run (it runs on its own, after open() returns).
    std::string received() {
        // Waits at most 500 * 10 ms = 5 s.
        for (int i = 0; i < 500; ++i) {
            std::ifstream in(out);
            if (in) {
                std::stringstream ss;
                ss << in.rdbuf();
                return ss.str();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "(opener never ran)";
    }
    std::string dir, script, out;
};

TEST_F(FakeOpener, GetsTheAddressAsItsOneArgumentUntouchedByAnyShell) {
    // If a shell saw this, the ; or $( ) would create the file pwned; ${IFS} stands for the space
    // that an address may not contain.
    const std::string url =
        "https://example.org/?a=1;touch${IFS}" + dir + "/pwned&b=$(touch${IFS}" + dir + "/pwned)`id`|x'\"";
    std::string error;
    ASSERT_TRUE(url_opener::open(url, error, script.c_str())) << error;
    EXPECT_EQ(received(), "1\n" + url + "\n");
    EXPECT_NE(::access((dir + "/pwned").c_str(), F_OK), 0) << "a shell ran the address";
}

TEST_F(FakeOpener, RefusedAddressesStartNothing) {
    std::string error;
    EXPECT_FALSE(url_opener::open("file:///etc/passwd", error, script.c_str()));
    EXPECT_NE(error.find("not a web address"), std::string::npos) << error;
    // Gives a wrongly started script time to leave its file before its absence is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_NE(::access(out.c_str(), F_OK), 0);
}

TEST(UrlOpener, AMissingOpenerIsReportedNotIgnored) {
    std::string error;
    EXPECT_FALSE(url_opener::open("https://example.org", error, "/nonexistent/opener"));
    EXPECT_NE(error.find("/nonexistent/opener"), std::string::npos) << error;
}

}  // namespace
