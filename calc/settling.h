// The settling loop on its own: rounds of a calculation over a state until
// a round changes nothing, a known settled state is reached, or the rounds
// come round to a state seen before (then the least state of that cycle).
// settle_return() runs it on the return in memory; tests run it on small
// states of their own.
#pragma once

#include <cstdint>
#include <vector>

// What taking the state found: whether it was the image's state, and
// whether it was the other state it was held against.
struct Taken {
    bool unchanged;
    bool same_as_other;
};

// The state a settling works on and the round it runs.
class SettlingSteps {
public:
    virtual ~SettlingSteps() = default;
    virtual void round() = 0;
    // The state into image, which holds an earlier one (written over only
    // from the first byte that differs); given other, held against that too.
    virtual Taken take(std::vector<uint8_t>& image, const std::vector<uint8_t>* other) = 0;
    // Whether the state is image, byte for byte.
    virtual bool is(const std::vector<uint8_t>& image) = 0;
    // The setting a round reads besides the state.
    virtual char setting() = 0;
};

// What settling keeps from one settling to the next: a return of a hundred
// forms makes a state of some hundreds of kilobytes, and memory taken anew
// for each round cost a page fault for every page of it.
struct Settling {
    std::vector<uint8_t> state;  // the state the last round left
    // The state the last settling ended on, when it ended on one that
    // settling leaves as it is (under this setting): a round that comes to
    // it is the last.
    std::vector<uint8_t> settled_state;
    bool settled = false;
    char setting = 0;
    std::vector<uint64_t> digests;             // of each state this settling has left
    std::vector<std::vector<uint8_t>> cycle;  // the states of a cycle, when one is seen
};

// Settles the state; the number of rounds run.
int settle(Settling& settling, SettlingSteps& steps, int max_rounds);
