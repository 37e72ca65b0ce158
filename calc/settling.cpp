// The settling loop: rounds until one changes nothing or comes to the
// state the last settling ended on, and where the rounds cycle, the least
// state of the cycle. States are compared byte for byte; a digest of each
// only points at a state that may have been seen before.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "calc/settling.h"

namespace {

// A digest of a state, to notice one seen before; a match is only ever a
// reason to look closer, never taken for equality.
uint64_t digest_of(const std::vector<uint8_t>& image)
{
    // Four words at a time in four lanes, so the multiplications overlap.
    constexpr uint64_t k = 0xff51afd7ed558ccdu;
    uint64_t lane[4] = {0x9e3779b97f4a7c15u ^ image.size(), 0xc2b2ae3d27d4eb4fu, 0x165667b19e3779f9u, 0x27d4eb2f165667c5u};
    const uint8_t* p = image.data();
    std::size_t left = image.size();
    for (; left >= 32; p += 32, left -= 32) {
        for (int j = 0; j < 4; ++j) {
            uint64_t word;
            std::memcpy(&word, p + 8 * j, 8);
            lane[j] = (lane[j] ^ word) * k;
            lane[j] ^= lane[j] >> 31;
        }
    }
    uint64_t h = lane[0] ^ (lane[1] * 3) ^ (lane[2] * 5) ^ (lane[3] * 7);
    for (; left > 0; ++p, --left) h = (h ^ *p) * 0x100000001b3u;
    return h ^ (h >> 29);
}

// The rounds from a state whose digest was seen `length` rounds ago: when
// they come back to it, it is a cycle, and the least of its states (byte
// by byte) is taken, whichever the road came in by, so that settling again
// comes back to it. False, with the state reached, when they do not.
bool settle_cycle(Settling& s, SettlingSteps& steps, std::size_t length, int* rounds)
{
    std::vector<std::vector<uint8_t>>& seen = s.cycle;
    if (seen.size() < length + 1) seen.resize(length + 1);
    seen[0] = s.state;
    for (std::size_t i = 1; i <= length; ++i) {
        steps.round();
        steps.take(seen[i], nullptr);
    }
    *rounds += static_cast<int>(length);
    if (seen[length] != seen[0]) {
        s.state = seen[length];
        return false;
    }
    const auto least = std::min_element(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(length));
    for (std::size_t step = 0; step < length && !steps.is(*least); ++step) {
        steps.round();
        ++*rounds;
    }
    s.state = *least;
    return true;
}

}  // namespace

int settle(Settling& s, SettlingSteps& steps, int max_rounds)
{
    const bool known = s.settled && s.setting == steps.setting();
    const std::vector<uint8_t>* settled = known ? &s.settled_state : nullptr;
    s.settled = false;
    // A state as the last settling left it is settled: nothing a round
    // reads differs, so a round would change nothing.
    if (steps.take(s.state, settled).same_as_other) {
        s.settled = true;
        return 0;
    }
    s.digests.assign(1, digest_of(s.state));
    int rounds = 0;
    while (rounds < max_rounds) {
        steps.round();
        ++rounds;
        const Taken taken = steps.take(s.state, settled);
        bool done = taken.unchanged || taken.same_as_other;
        if (!done) {
            // A loop of forms whose figures feed each other can round a
            // cent one way and back for ever: the rounds then come round to
            // a state seen before.
            const uint64_t digest = digest_of(s.state);
            const auto seen = std::find(s.digests.begin(), s.digests.end(), digest);
            if (seen == s.digests.end()) {
                s.digests.push_back(digest);
                continue;
            }
            done = settle_cycle(s, steps, static_cast<std::size_t>(s.digests.end() - seen), &rounds);
            if (!done) {
                s.digests.push_back(digest_of(s.state));
                continue;
            }
        }
        // The state reached is kept as the settled one; the memory of the
        // one it replaces takes the next state.
        std::swap(s.state, s.settled_state);
        s.settled = true;
        s.setting = steps.setting();
        return rounds;
    }
    return rounds;
}

