#!/usr/bin/python3
"""The check for state kept outside a session (tools/check_no_mutable_statics.py) on small
sources: each declaration that keeps state is found at its line, each constant passes."""
import importlib.util
import os
import tempfile
import unittest

spec = importlib.util.spec_from_file_location(
    "check", os.path.join(os.path.dirname(__file__), "..", "..", "tools", "check_no_mutable_statics.py"))
check = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check)

# Each line ending in "// state" must be found, at that line; no other line may be.
SOURCE = r'''#include <vector>
namespace {
int counter = 0;  // state
const char* kName = "a;b{c";  // state
const char* const kFixed = "x";
constexpr int kMax = 3;
constexpr const char* kKey = "k";
std::vector<int> table{1, 2};  // state
const std::vector<int> fixedTable{1};
auto handler = [](int x) { return x; };  // state
const auto fixedHandler = [](int x) { static int inLambda = 0; return x + inLambda; };  // state
}  // namespace
namespace ns {
thread_local int perThread;  // state
int f(int a = 1);
struct S {
    S() : a_(1), b_{2} { static int inConstructor = 0; (void)inConstructor; }  // state
    int a_, b_;
public:
    static int count;  // state
    static const int kLimit = 4;
    static constexpr double kD = 1;
    static int make();
    static inline S* first = nullptr;  // state
    int perObject = 0;
    bool operator==(const S&) const = default;
    bool wanted() const override { return first == this; }
};
int S::count = 0;  // state
}  // namespace ns
int g() {
    static const int fixed[] = {1, 2};
    static int calls = 0;  // state
    static std::vector<int> seen;  // state
    static int braced{0};  // state
    const char* local = "x";
    auto later = [&] { static bool once = false; return once; };  // state
    switch (calls) {
        case 1: { static bool inCase = false; (void)inCase; }  // state
        default: break;
    }
    return calls + local[0] + later();
}
extern "C" {
int exported = 0;  // state
void h() {}
}
#define MAKE(Name, field)            \
    struct Name {                    \
        static inline int field = 0; \
    }
MAKE(One, record);  // (the macro's line above holds the state)
'''


class FindsStateOutsideSessions(unittest.TestCase):
    def test_every_kind_of_state_is_found_and_no_constant(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "src"))
            path = os.path.join(root, "src", "a.cpp")
            with open(path, "w") as f:
                f.write(SOURCE)
            lines = SOURCE.split("\n")
            expected = {i + 1 for i, text in enumerate(lines) if text.endswith("// state")}
            expected.add(next(i + 1 for i, text in enumerate(lines) if text.startswith("#define MAKE")))
            found = {line for _, line, _ in check.findings(path, "a.cpp")}
            self.assertEqual(sorted(found - expected), [], "found where nothing is kept")
            self.assertEqual(sorted(expected - found), [], "kept state not found")


if __name__ == "__main__":
    unittest.main()
