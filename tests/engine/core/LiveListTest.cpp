/*
 * Tests a list that keeps its members in joining order and may be changed while it is being
 * walked. The list is intrusive: a member's position is kept in its own slot field. A removal
 * during a walk leaves a hole, and the slots are renumbered when the holes are closed. Roster
 * supplies a filled list and a Walk() that returns the visited names, and comparing one walk with
 * the next shows when a change takes effect.
 */
#include "engine/core/LiveList.h"
#include "support/CheckTrap.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Member {
    std::string name;
    // Written by the list. There is one per member, so a member can be in one such list at a time.
    int slot = -1;
};
using List = engine::LiveList<Member, &Member::slot>;
using Names = std::vector<std::string>;

// Five members; a to d are listed in that order, e is not.
struct Roster {
    Roster() {
        for (int i = 0; i < 4; ++i) {
            list.Add(members[static_cast<std::size_t>(i)]);
        }
    }

    // Takes 'a' to 'e': 'c' - 'a' = 2 picks the third member.
    Member& At(char name) { return members[static_cast<std::size_t>(name - 'a')]; }

    // The names a walk visits; `onVisit` runs after each is recorded.
    Names Walk(const std::function<void(Member&)>& onVisit = nullptr) {
        Names visited;
        list.ForEach([&](Member& member) {
            visited.push_back(member.name);
            if (onVisit) {
                onVisit(member);
            }
        });
        return visited;
    }

    // Declared before the list so that the members outlive it; the list refers to them in place.
    std::array<Member, 5> members{Member{"a"}, Member{"b"}, Member{"c"}, Member{"d"}, Member{"e"}};
    List list;
};

TEST(LiveListTest, WalksInJoiningOrderAndRemovalKeepsTheRestInOrder) {
    Roster t;
    EXPECT_EQ(t.Walk(), (Names{"a", "b", "c", "d"}));
    t.list.Remove(t.At('b'));
    t.list.Remove(t.At('d'));
    t.list.Add(t.At('e'));
    t.list.Add(t.At('b'));
    EXPECT_EQ(t.Walk(), (Names{"a", "c", "e", "b"}));
    EXPECT_EQ(t.list.size(), 4u);
    // Holes closed, every slot renumbered: each member can still be found and removed.
    for (char name : {'e', 'a', 'b', 'c'}) {
        // The list is a, c, e, b here, so the removals take one from the middle, then the front,
        // then the end, then the last one left.
        ASSERT_TRUE(t.list.Contains(t.At(name))) << name;
        t.list.Remove(t.At(name));
        EXPECT_FALSE(t.list.Contains(t.At(name))) << name;
    }
    EXPECT_TRUE(t.list.empty());
    EXPECT_EQ(t.Walk(), Names{});
}

TEST(LiveListTest, MembersChangingTheListDuringAWalk) {
    struct Case {
        const char* name;
        char at;  // the member whose visit makes the change
        std::function<void(Roster&)> change;
        Names during;
        Names next;
    };
    const std::vector<Case> cases = {
        {"an added member waits for the next walk",
         'b',
         [](Roster& t) { t.list.Add(t.At('e')); },
         {"a", "b", "c", "d"},
         {"a", "b", "c", "d", "e"}},
        {"a member removed before its turn is not visited",
         'a',
         [](Roster& t) { t.list.Remove(t.At('c')); },
         {"a", "b", "d"},
         {"a", "b", "d"}},
        {"a member removing itself",
         'b',
         [](Roster& t) { t.list.Remove(t.At('b')); },
         {"a", "b", "c", "d"},
         {"a", "c", "d"}},
        {"a member removed and added again before its turn goes to the end, unvisited",
         'a',
         [](Roster& t) {
             t.list.Remove(t.At('c'));
             t.list.Add(t.At('c'));
         },
         {"a", "b", "d"},
         {"a", "b", "d", "c"}},
        {"a walk nested in a walk sees the list as it stands",
         'b',
         [](Roster& t) {
             // At this point a has been visited and d has not. The inner walk sees b and c, yet
             // the outer one must still reach c afterwards, so the end of the inner walk may not
             // shift members under it.
             t.list.Remove(t.At('a'));
             t.list.Remove(t.At('d'));
             EXPECT_EQ(t.Walk(), (Names{"b", "c"}));
             EXPECT_EQ(t.list.size(), 2u);
         },
         {"a", "b", "c"},
         {"b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Roster t;
        bool changed = false;
        const Names during = t.Walk([&](Member& member) {
            if (!changed && member.name[0] == c.at) {
                changed = true;
                c.change(t);
            }
        });
        EXPECT_EQ(during, c.during);
        EXPECT_EQ(t.Walk(), c.next);
    }
}

TEST(LiveListTest, AWalkEndingInAnExceptionStillClosesItsHoles) {
    Roster t;
    // The walk visits and removes a and b, then stops at b. Afterwards c and d have moved up from
    // slots 2 and 3 to 0 and 1.
    EXPECT_THROW(t.Walk([&t](Member& member) {
        t.list.Remove(member);
        if (member.name == "b") {
            throw std::runtime_error("hook failed");
        }
    }),
                 std::runtime_error);
    EXPECT_EQ(t.list.size(), 2u);
    EXPECT_EQ(t.At('c').slot, 0) << "the holes of a and b were closed";
    EXPECT_EQ(t.At('d').slot, 1);
    // Not walking any more: removals close holes again, and members can join and leave.
    t.list.Remove(t.At('c'));
    t.list.Add(t.At('a'));
    EXPECT_EQ(t.Walk(), (Names{"d", "a"}));
}

TEST(LiveListTest, RemovingAStrangerIsIgnoredAndAddingTwiceFailsACheck) {
    Roster t;
    List other;
    other.Add(t.At('e'));
    Member stranger{"x"};
    stranger.slot = 1;  // a slot number from some other list
    t.list.Remove(stranger);
    // In the other list e holds slot 0, the number a holds here. Removal has to check who occupies
    // the slot and not just its number, or a would be dropped.
    t.list.Remove(t.At('e'));
    EXPECT_EQ(t.Walk(), (Names{"a", "b", "c", "d"}));
    EXPECT_TRUE(other.Contains(t.At('e')));

    testing_support::CheckTrap trap;
    // A second entry for c could not be tracked, as its one slot field already holds its first
    // position.
    EXPECT_EQ(trap.Run([&t] { t.list.Add(t.At('c')); }), "LiveList: a member was added twice");
}

}  // namespace
