#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "platform/scene/runtime_fixture.hpp"

namespace test {
namespace {

// Every box against every box, as contacts were first found: the reference the contact pass must
// match contact for contact, in the same order.
class AllPairs {
public:
    struct Shown {
        SceneObject* object;
        Vec3 from, to;
        bool swept;
    };
    // The contacts that begin this frame, as "A touches B" lines for both sides.
    std::vector<std::string> update(const std::vector<Shown>& shown) {
        struct Box {
            SceneObject* object;
            Vec3 from, to;
            Size2 half;
            bool moved;
        };
        std::vector<Box> boxes;
        for (const Shown& s : shown) {
            auto it = last_.find(s.object->id());
            const bool moved = it == last_.end() || it->second != s.to || s.swept;
            boxes.push_back({s.object,
                             s.swept ? s.from : s.to,
                             s.to,
                             {s.object->trigger->size.w / 2, s.object->trigger->size.h / 2},
                             moved});
            last_[s.object->id()] = s.to;
        }
        std::set<std::uint64_t> present;
        for (const Box& b : boxes) present.insert(b.object->id());
        for (auto it = touching_.begin(); it != touching_.end();)
            it = present.count(it->first) && present.count(it->second) ? std::next(it) : touching_.erase(it);
        std::vector<std::string> began;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            for (std::size_t j = 0; j < boxes.size(); ++j) {
                const Box &a = boxes[i], &b = boxes[j];
                if (i == j || !a.moved || (b.moved && j < i)) continue;
                const std::pair<std::uint64_t, std::uint64_t> key{std::min(a.object->id(), b.object->id()),
                                                                  std::max(a.object->id(), b.object->id())};
                const bool now = Contacts::overlaps(a.to, a.half, b.to, b.half);
                const bool was = touching_.count(key) > 0;
                if ((now ||
                     (a.from != a.to && Contacts::sweepHits(a.from, a.to, a.half, b.from, b.to, b.half))) &&
                    !was) {
                    began.push_back(a.object->name + " touches " + b.object->name);
                    began.push_back(b.object->name + " touches " + a.object->name);
                }
                if (now)
                    touching_.insert(key);
                else
                    touching_.erase(key);
            }
        }
        return began;
    }
    void forget(std::uint64_t id) {
        last_.erase(id);
        for (auto it = touching_.begin(); it != touching_.end();)
            it = it->first == id || it->second == id ? touching_.erase(it) : std::next(it);
    }

private:
    std::map<std::uint64_t, Vec3> last_;
    std::set<std::pair<std::uint64_t, std::uint64_t>> touching_;
};

class Contacts : public RuntimeFixture {
protected:
    void shuffleBoxes(int loose, int groups, std::size_t atLeast);
};

// Boxes of many sizes, some in groups that move together (also through objects without boxes),
// moved each frame at random: put somewhere at once near or far, swept like a tween (also across
// other boxes in one frame), hidden, shown (also by hiding what they hang under), destroyed. Testing only the
// moved boxes against their partners reports exactly the contacts, and in the order, that testing every box
// against every box does.
TEST_F(Contacts, MovedBoxesAgainstTheirPartnersFindWhatEveryBoxAgainstEveryBoxFinds) {
    struct Case {
        int loose, groups;
        std::size_t atLeast;  // contacts the scenario makes
    };
    for (const Case c : {Case{40, 4, 1000}, Case{14, 2, 100}}) {
        SCOPED_TRACE(c.loose);
        shuffleBoxes(c.loose, c.groups, c.atLeast);
    }
}

void Contacts::shuffleBoxes(int kLoose, int kGroups, std::size_t atLeast) {
    std::mt19937 rng(12345);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    std::ostringstream scene;
    scene << R"({"scene": "T", "objects": [)";
    const int kPerGroup = 5;
    bool firstObject = true;
    auto box = [&](const std::string& name, float x, float y, float w, float h, const std::string& children) {
        if (!firstObject) scene << ",";
        firstObject = false;
        scene << R"({"name": ")" << name << R"(", "position": [)" << x << ", " << y << "]";
        if (w > 0)
            scene << R"(, "trigger": {"size": [)" << w << ", " << h
                  << R"(]}, "components": [{"type": "Recorder"}])";
        if (!children.empty()) scene << R"(, "children": [)" << children << "]";
        scene << "}";
    };
    for (int i = 0; i < kLoose; ++i)
        box("B" + std::to_string(i), uniform(0, 400), uniform(0, 400), uniform(2, 60), uniform(2, 60), "");
    for (int g = 0; g < kGroups; ++g) {
        std::ostringstream kids;
        for (int k = 0; k < kPerGroup; ++k) {
            if (k) kids << ",";
            kids << R"({"name": "G)" << g << "." << k << R"(", "position": [)" << uniform(-40, 40) << ", "
                 << uniform(-40, 40) << R"(], "trigger": {"size": [)" << uniform(4, 40) << ", "
                 << uniform(4, 40) << R"(]}, "components": [{"type": "Recorder"}]})";
        }
        // Every other group holds its boxes one level further down, through an object without a
        // box; each group also has a child that holds no box at all (as a pawn's ring does).
        std::string children = kids.str();
        if (g % 2)
            children = R"({"name": "Holder)" + std::to_string(g) + R"(", "children": [)" + children + "]}";
        children += R"(, {"name": "Ring)" + std::to_string(g) + R"(", "children": [{"name": "Picture"}]})";
        box("Group" + std::to_string(g), uniform(0, 400), uniform(0, 400), 0, 0, children);
    }
    scene << "]}";
    load("T", scene.str());

    std::vector<SceneObject*> boxes, groups;
    for (SceneObject* o : rt.objects()) (o->trigger ? boxes : groups).push_back(o);
    AllPairs reference;
    // What the contact pass will see: the shown boxes, where they are, and whether (and from
    // where) a move swept them since they were last shown.
    auto shownNow = [&] {
        std::vector<AllPairs::Shown> shown;
        for (SceneObject* o : rt.objects())
            if (o->trigger && !o->destroyed && o->activeInHierarchy())
                shown.push_back({o, o->sweepFrom, o->position(), o->sweptThisFrame});
        return shown;
    };

    std::size_t contacts = 0;
    for (int f = 1; f <= 600; ++f) {
        auto sweep = [&](SceneObject& o, Vec3 to) {
            // As a tween moves an object: from where it stood, tested along the way.
            o.sweptThisFrame = true;
            o.sweepFrom = o.position();
            o.setPosition(to);
        };
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            SceneObject* o = boxes[i];
            const int roll = std::uniform_int_distribution<int>(0, 99)(rng);
            const Vec3 p = o->position();
            if (roll < 20)
                sweep(*o, {p.x + uniform(-6, 6), p.y + uniform(-6, 6), 0});
            else if (roll < 23)
                sweep(*o, {uniform(0, 400), uniform(0, 400), 0});
            else if (roll < 28)
                o->setPosition({p.x + uniform(-8, 8), p.y + uniform(-8, 8), 0});
            else if (roll < 30)
                o->setPosition({uniform(-100, 500), uniform(-100, 500), 0});
            else if (roll < 33)
                o->setActive(!o->activeSelf());
            else if (roll == 33 && f % 7 == 0) {
                reference.forget(o->id());
                rt.destroy(*o);
                boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(i--));  // freed after the frame
            }
        }
        for (SceneObject* g : groups) {
            const int roll = std::uniform_int_distribution<int>(0, 99)(rng);
            const Vec3 p = g->position();
            if (roll < 15)
                g->setPosition({p.x + uniform(-10, 10), p.y + uniform(-10, 10), 0});
            else if (roll < 18)
                g->setActive(!g->activeSelf());
        }
        const std::vector<std::string> expected = reference.update(shownNow());
        journal().clear();
        rt.runFrame(f / 60.0);
        ASSERT_EQ(journal(), expected) << "frame " << f;
        contacts += expected.size();
    }
    // The scenario did what it is for: many contacts, not a quiet board.
    EXPECT_GT(contacts, atLeast);
}

}  // namespace
}  // namespace test
