// Fuzz target: the key decoder. The input is pairs of a byte and the time
// in milliseconds since the previous one; whatever arrives, every key is a
// character or a scan code, and once everything is settled nothing waits.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/keys.h"

using namespace platform::keys;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Decoder decoder;
    decoder_reset(decoder);
    std::vector<KeyEvent> out;
    int64_t now = 0;
    for (size_t k = 0; k + 1 < size; k += 2) {
        now += data[k + 1];
        int wait = decoder_wait_ms(decoder, now);
        if (wait > sequence_timeout_ms) __builtin_trap();
        if (data[k + 1] & 1) decoder_poll(decoder, now, out);
        decoder_feed(decoder, data[k], now, out);
    }
    decoder_poll(decoder, now + sequence_timeout_ms + esc_delay_ms, out);
    decoder_flush(decoder, out);
    if (decoder_wait_ms(decoder, now) != -1) __builtin_trap();
    for (const KeyEvent& key : out)
        if (key.ch == 0 && key.scan == 0) __builtin_trap();
    return 0;
}
