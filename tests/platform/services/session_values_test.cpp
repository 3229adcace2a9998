// The game's values kept by a session's services: one of each type, made at first use, and
// each session's its own.
#include <gtest/gtest.h>

#include <string>

#include "platform/services/services.hpp"
#include "services_fixture.hpp"

namespace {
using test::ServicesRuntime;

struct Counter {
    int count = 0;
};
struct OtherCounter {
    int count = 0;
};
struct Named {
    std::string name = "fresh";
};

TEST(SessionValues, OneOfEachTypeMadeAtFirstUseAndEachSessionsItsOwn) {
    ServicesRuntime a, b;
    Services& one = a.rt->services();
    Services& two = b.rt->services();
    EXPECT_EQ(one.session<Named>().name, "fresh");
    one.session<Counter>().count = 3;
    one.session<Named>().name = "set";
    // The same value every time it is asked for, and one per type (types of the same layout too).
    EXPECT_EQ(&one.session<Counter>(), &one.session<Counter>());
    EXPECT_EQ(one.session<Counter>().count, 3);
    EXPECT_EQ(one.session<OtherCounter>().count, 0);
    EXPECT_EQ(one.session<Named>().name, "set");
    // Another session starts from the start values.
    EXPECT_EQ(two.session<Counter>().count, 0);
    EXPECT_EQ(two.session<Named>().name, "fresh");
    EXPECT_NE(&two.session<Counter>(), &one.session<Counter>());
}

}  // namespace
