// The settling loop on small states of its own: each round maps a state to
// the next by a table, so fixed points, known settled states, cycles and
// endless changes can be laid out as they are wanted.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "calc/settling.h"

namespace {

using State = std::vector<uint8_t>;

State state(const std::string& text) { return State(text.begin(), text.end()); }

// The state is one string; a round looks up the next in the table (a state
// not in it stays as it is); "+" counts up without end.
class TableSteps final : public SettlingSteps {
public:
    std::map<std::string, std::string> next;
    std::string now;
    char set = 'N';
    int rounds = 0;

    void round() override
    {
        ++rounds;
        if (now.rfind("+", 0) == 0) {
            now = "+" + std::to_string(std::stoi(now.substr(1)) + 1);
            return;
        }
        auto it = next.find(now);
        if (it != next.end()) now = it->second;
    }
    Taken take(State& image, const State* other) override
    {
        const State s = state(now);
        const bool unchanged = image == s;
        image = s;
        return {unchanged, other != nullptr && *other == s};
    }
    bool is(const State& image) override { return image == state(now); }
    char setting() override { return set; }
};

TEST(Settling, EndsWhereARoundChangesNothingOrOnTheLeastStateOfACycle)
{
    struct Case {
        const char* what;
        std::map<std::string, std::string> next;
        std::string start;
        std::string settled;
        int rounds;
    };
    const Case cases[] = {
        {"a settled state takes one round", {}, "A", "A", 1},
        {"a chain ends on its fixed point", {{"A", "B"}, {"B", "C"}}, "A", "C", 3},
        // B -> D -> C -> B: B is seen again in the fourth round and the
        // cycle confirmed in three more, which end on its least state
        {"a cycle entered at B ends on its least, B", {{"A", "B"}, {"B", "D"}, {"D", "C"}, {"C", "B"}}, "A", "B", 7},
        {"a cycle entered at D ends on the same least", {{"B", "D"}, {"D", "C"}, {"C", "B"}}, "D", "B", 8},
        {"a cycle back to the start", {{"Y", "X"}, {"X", "Y"}}, "Y", "X", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settling settling;
        TableSteps steps;
        steps.next = c.next;
        steps.now = c.start;
        EXPECT_EQ(settle(settling, steps, 120), c.rounds);
        EXPECT_EQ(steps.now, c.settled);
        EXPECT_EQ(steps.rounds, c.rounds);
        // Settling again changes nothing and runs no round.
        EXPECT_EQ(settle(settling, steps, 120), 0);
        EXPECT_EQ(steps.now, c.settled);
    }
}

TEST(Settling, AKnownSettledStateEndsTheRoundsAndAChangedSettingDoesNot)
{
    Settling settling;
    TableSteps steps;
    steps.next = {{"A", "B"}, {"E", "B"}};
    steps.now = "A";
    EXPECT_EQ(settle(settling, steps, 120), 2);
    // Changed away from the settled state: the round that brings it back
    // is the last, as B is known to stay B.
    steps.now = "E";
    EXPECT_EQ(settle(settling, steps, 120), 1);
    EXPECT_EQ(steps.now, "B");
    // Under another setting nothing settled is known: B is rounded again.
    steps.set = 'Y';
    EXPECT_EQ(settle(settling, steps, 120), 1);
    EXPECT_EQ(steps.now, "B");
}

TEST(Settling, StatesThatNeverSettleStopAtTheLimitAndAreNotTakenAsSettled)
{
    Settling settling;
    TableSteps steps;
    steps.now = "+0";
    EXPECT_EQ(settle(settling, steps, 120), 120);
    EXPECT_EQ(steps.now, "+120");
    // Not settled: the next settling rounds on.
    EXPECT_EQ(settle(settling, steps, 120), 120);
    EXPECT_EQ(steps.now, "+240");
}

}  // namespace
