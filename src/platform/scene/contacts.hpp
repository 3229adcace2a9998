#pragma once
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/motion/geometry.hpp"

class SceneObject;

// Trigger contacts between axis-aligned boxes. A box's components that listen to the other box
// (Component::listensTo) are told once each time it begins to touch it (touching edges
// do not count). A box carried by a tween is swept from where it stood before the frame, so a
// fast move across a box within one frame still reports the contact; a box put somewhere at
// once is tested where it lands.
//
// Only pairs that some component of either side listens to are kept: no one could tell whether the
// others touch. Only boxes that moved are tested, each against the boxes paired with it, so a
// frame in which one pawn moves over the board costs a few tests rather than every box against
// every box. The runtime says which boxes may have moved (noteMoved) and when the set of shown
// boxes may have changed (noteBoxesChanged); a box's size is read then.
class Contacts {
public:
    // Finds new contacts among the shown boxes of `objects` (in scene order) and tells both
    // sides, in the order of the boxes. Answers how many contacts began.
    std::size_t update(const std::vector<SceneObject*>& objects);
    // The object, or something above it, was put somewhere else.
    void noteMoved(SceneObject& object);
    // An object was shown, hidden, made, destroyed, moved in the tree or given a box: the
    // next pass looks at every box again.
    void noteBoxesChanged() { rescan_ = true; }
    // A component that may listen to contacts was added: the next pass asks again who listens to whom.
    void noteListenersChanged() { rescan_ = listenersChanged_ = true; }
    // The object is destroyed: it touches nothing any more.
    void forget(std::uint64_t objectId);
    // The object is being freed: it must not be looked at again.
    void dropMoved(const SceneObject& object);
    std::size_t touchingPairs() const;

    // Whether two boxes (centres and half sizes) overlap; touching edges do not count.
    static bool overlaps(Vec3 a, Size2 ha, Vec3 b, Size2 hb);
    // Whether a box moving in a straight line from `from` to `to` overlaps, at some moment, the
    // other box moving from `otherFrom` to `otherTo`.
    static bool sweepHits(Vec3 from, Vec3 to, Size2 half, Vec3 otherFrom, Vec3 otherTo, Size2 otherHalf);

    // For passing the clock over frames in which only `mover` (and what hangs below it) moves:
    // the areas the mover's position must keep out of, one for each pair of a box it carries and
    // a box paired with it, where the two boxes touch. False when the last pass has not
    // seen the boxes as they stand now (boxes shown, hidden or moved since, other than the
    // mover's): frames must then run.
    bool keepoutsFor(const SceneObject& mover, const std::vector<SceneObject*>& objects,
                     std::vector<Rect>& areas) const;
    // Whether the next pass over `objects` would find no contact: no box moved since the last
    // one, and no listened pair of the boxes shown now touches unless it was already touching.
    bool settled(const std::vector<SceneObject*>& objects) const {
        // Mostly nothing was moved, shown or hidden since: asked every frame the clock passes.
        return movedObjects_.empty() && (!rescan_ || settledAfterChanges(objects));
    }

private:
    // What is kept of a box from one pass to the next, also while it is hidden.
    struct Track {
        Vec3 last;                            // centre at the last pass it was shown in
        bool seen = false;                    // shown in some pass already
        std::uint32_t index = 0;              // in boxes_, valid when present == passOfBoxes_
        std::uint64_t present = 0;            // the box list this box was put in
        std::vector<std::uint64_t> touching;  // ids of the boxes it overlaps
    };
    struct Box {
        SceneObject* object;
        std::uint64_t id;
        Track* track;
        Vec3 from, to;  // centre before and after this frame
        Size2 half;
        bool moved;
        Rect reach;                           // everywhere it has been since the last pass (see reach())
        std::vector<std::uint32_t> partners;  // the boxes paired with it, in box order
    };
    static Rect reach(const Box& box, Vec3 last);
    static bool touches(const Track& t, std::uint64_t id);
    void setTouching(Box& a, Box& b, bool now);
    static Size2 halfOf(const SceneObject& o);
    void rescan(const std::vector<SceneObject*>& objects);
    // settled() when boxes may have been shown, hidden, made or given ears since the last pass.
    bool settledAfterChanges(const std::vector<SceneObject*>& objects) const;
    // Whether the last pass saw the boxes of `objects` that are shown now, and no others.
    bool sameBoxesShown(const std::vector<SceneObject*>& objects) const;
    void rebuild();
    // Which shown boxes are paired with which (indices into shown_), each list in order.
    void findPartners(std::vector<std::vector<std::uint32_t>>& partners) const;
    static void tell(SceneObject& self, SceneObject& other);
    // Compares the box with where it stood.
    void settle(std::uint32_t index);
    void takeMoves();
    void testPairs(std::vector<std::pair<SceneObject*, SceneObject*>>& began);

    std::unordered_map<std::uint64_t, Track> tracks_;
    std::vector<Box> boxes_;
    bool rescan_ = true;
    bool listenersChanged_ = false;
    std::vector<std::uint64_t> shownIds_;  // every shown box at the last rebuild, listened to or not
    std::uint64_t passOfBoxes_ = 0;
    std::vector<SceneObject*> movedObjects_;  // noted since the last pass
    std::vector<SceneObject*> shown_;         // scratch: the shown boxes' objects
    std::vector<std::uint32_t> moved_;        // boxes that moved this pass, in box order
};
