/*
 * Checks that the order of sibling transforms, and the index each one reports, stay right while
 * siblings are destroyed, moved, added or reordered. Siblings get one-letter names from a on, so
 * an order can be written as a string such as "bce" and compared at once. Cases refer to siblings
 * by the place at which they were made, which does not shift as others go. Removal through Destroy
 * waits for the end of the frame, so tests that use it step a frame before they check the order.
 */
#include "engine/core/GameObject.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using engine::GameObject;
using engine::Transform;
using testing_support::TestContext;

namespace {

// DestroyAtFrameEnd leaves the sibling in place until the next step; the other two take it out of
// the list during the call.
enum class Removal { DestroyAtFrameEnd, DestroyImmediate, MoveAway };

// A null parent makes roots. Names are single characters counted up from a, so count should stay
// at 26 or below for them to remain letters.
std::vector<GameObject*> MakeSiblings(Transform* parent, int count) {
    std::vector<GameObject*> made;
    for (int i = 0; i < count; ++i) {
        made.push_back(GameObject::Create(std::string(1, static_cast<char>('a' + i)), parent));
    }
    return made;
}

// The names in order, checked against every way of reading the order.
std::string ReadOrder(const std::vector<Transform*>& siblings, Transform* parent) {
    std::string names;
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        Transform* sibling = siblings[i];
        EXPECT_EQ(sibling->GetSiblingIndex(), static_cast<int>(i)) << sibling->gameObject()->name();
        if (parent) {
            EXPECT_EQ(parent->GetChild(static_cast<int>(i)), sibling);
        }
        names += sibling->gameObject()->name();
    }
    if (parent) {
        EXPECT_EQ(parent->childCount(), static_cast<int>(siblings.size()));
        // One past the end must give null rather than fail.
        EXPECT_EQ(parent->GetChild(static_cast<int>(siblings.size())), nullptr);
    }
    return names;
}

// Removing siblings in any order, with or without reads in between, keeps the others in order
// and each one's index true, for children and for roots alike.
TEST(TransformSiblingsTest, RemovalsInAnyOrderKeepTheRestInOrderWithTrueIndices) {
    struct Case {
        const char* name;
        // Indices into the list as made, in order of removal: {3, 0, 5, 2} takes d, a, f and c
        // from abcdef and leaves "be".
        std::vector<int> removed;
        Removal how;
        bool readBetween;
        const char* left;
    };
    const std::vector<Case> cases = {
        {"oldest first at frame end", {0, 1, 2}, Removal::DestroyAtFrameEnd, false, "def"},
        {"newest first at frame end", {5, 4, 3}, Removal::DestroyAtFrameEnd, false, "abc"},
        {"scattered at frame end", {3, 0, 5, 2}, Removal::DestroyAtFrameEnd, false, "be"},
        {"every one at frame end", {2, 0, 1, 5, 3, 4}, Removal::DestroyAtFrameEnd, false, ""},
        {"scattered at once, read between", {4, 1, 2}, Removal::DestroyImmediate, true, "adf"},
        {"scattered at once, unread", {4, 1, 2}, Removal::DestroyImmediate, false, "adf"},
        {"moved away, read between", {0, 5, 3}, Removal::MoveAway, true, "bce"},
        {"moved away, unread", {1, 3}, Removal::MoveAway, false, "acef"},
    };
    for (const bool underParent : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (underParent ? " (children)" : " (roots)"));
            TestContext context;
            Transform* parent = underParent ? GameObject::Create("parent")->transform() : nullptr;
            // Roots before the siblings, so the roots read "_" then the siblings left.
            GameObject* elsewhere = GameObject::Create("_");
            const std::vector<GameObject*> siblings = MakeSiblings(parent, 6);
            const auto list = [&] {
                return parent ? parent->children() : context.runtime().ActiveScene().roots();
            };
            for (const int index : c.removed) {
                GameObject* sibling = siblings[static_cast<std::size_t>(index)];
                switch (c.how) {
                    case Removal::DestroyAtFrameEnd:
                        engine::Destroy(sibling);
                        break;
                    case Removal::DestroyImmediate:
                        sibling->DestroyImmediate();
                        break;
                    case Removal::MoveAway:
                        // Parked below "_", so in the roots pass the sibling is no longer a root
                        // and drops out of the string.
                        sibling->transform()->SetParent(elsewhere->transform());
                }
                if (c.readBetween) {
                    // Only the read itself matters, so the result is dropped: the next removal
                    // then starts from a list that has just been read, where the unread cases pile
                    // up removals.
                    list();
                }
            }
            context.Step();
            EXPECT_EQ(ReadOrder(list(), parent), (parent ? "" : "_") + std::string(c.left));
        }
    }
}

// Reordering after removals, and appending after them, lands where asked.
TEST(TransformSiblingsTest, ReorderingAndAppendingAfterRemovals) {
    struct Case {
        const char* name;
        // Gets the siblings as made, including ones it destroys itself, whose pointers must not be
        // used afterwards.
        std::function<void(const std::vector<GameObject*>&, Transform*)> act;
        const char* order;
    };
    const std::vector<Case> cases = {
        {"last moved first over a hole",
         [](const auto& s, Transform*) {
             // abcde loses b, and e goes to the front of what is left: eacd.
             s[1]->DestroyImmediate();
             s[4]->transform()->SetAsFirstSibling();
         },
         "eacd"},
        {"first moved past the end is clamped to last",
         [](const auto& s, Transform*) {
             s[2]->DestroyImmediate();
             s[0]->transform()->SetSiblingIndex(99);
         },
         "bdea"},
        {"a negative index means first",
         [](const auto& s, Transform*) {
             s[0]->DestroyImmediate();
             // After a is gone the order is bcde; -4 counts as 0, so d goes first and gives dbce.
             s[3]->transform()->SetSiblingIndex(-4);
         },
         "dbce"},
        {"moved to its own place stays",
         [](const auto& s, Transform*) { s[2]->transform()->SetSiblingIndex(2); }, "abcde"},
        {"a newcomer after holes goes last",
         [](const auto& s, Transform* parent) {
             s[0]->DestroyImmediate();
             s[3]->DestroyImmediate();
             GameObject::Create("z", parent);
         },
         "bcez"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext context;
        Transform* parent = GameObject::Create("parent")->transform();
        const std::vector<GameObject*> siblings = MakeSiblings(parent, 5);
        c.act(siblings, parent);
        EXPECT_EQ(ReadOrder(parent->children(), parent), c.order);
    }
}

// Destruction hooks that read and reorder the sibling list in the middle of the end-of-frame pass
// leave the later removals of that pass finding their own slots.
class ReordersOnDestroy : public engine::Component {
public:
    std::function<void()> onDestroy;
    // Calls without a check, so onDestroy must be set before the object goes; an empty
    // std::function would throw.
    void OnDestroy() override { onDestroy(); }
};

TEST(TransformSiblingsTest, HooksReorderingSiblingsDuringTheDestroyPass) {
    TestContext context;
    Transform* parent = GameObject::Create("parent")->transform();
    const std::vector<GameObject*> siblings = MakeSiblings(parent, 6);
    std::vector<std::string> seen;
    siblings[1]->AddComponent<ReordersOnDestroy>()->onDestroy = [&] {
        // a has left but b is still counted, so the count is 6 - 1 = 5.
        seen.push_back(std::to_string(parent->childCount()));
        // Turns bcdef into fbcde, and the newcomer makes it fbcdeg; d and e, still to be removed,
        // now sit at other places and must be found there for fcg to remain.
        siblings[5]->transform()->SetAsFirstSibling();
        GameObject::Create("g", parent);
    };
    for (const int index : {0, 1, 3, 4}) {
        engine::Destroy(siblings[static_cast<std::size_t>(index)]);
    }
    context.Step();
    EXPECT_EQ(seen, std::vector<std::string>{"5"}) << "b's hook runs after a is gone";
    EXPECT_EQ(ReadOrder(parent->children(), parent), "fcg");
}

}  // namespace
