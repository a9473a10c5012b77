// Sample data between the file's stored forms and the kit's working form (signed 8-bit).
#include "music/loader.h"

// Both functions work in place and undo each other by taking the same two steps in opposite order:
// decoding sums the deltas, then flips the sign bit; encoding flips first.
void DSMConvertSample(word Flags, std::int8_t* Data, std::uint32_t Length) {
    if (Flags & DSMInstDelta) {
        byte Sum = 0;
        for (std::uint32_t i = 0; i < Length; i++) {
            Sum = static_cast<byte>(Sum + static_cast<byte>(Data[i]));
            Data[i] = static_cast<std::int8_t>(Sum);
        }
    }
    if (!(Flags & DSMInstSigned)) {
        for (std::uint32_t i = 0; i < Length; i++)
            Data[i] = static_cast<std::int8_t>(static_cast<byte>(Data[i]) ^ 0x80);
    }
}

void DSMEncodeSample(word Flags, std::int8_t* Data, std::uint32_t Length) {
    if (!(Flags & DSMInstSigned)) {
        for (std::uint32_t i = 0; i < Length; i++)
            Data[i] = static_cast<std::int8_t>(static_cast<byte>(Data[i]) ^ 0x80);
    }
    if (Flags & DSMInstDelta) {
        byte Prev = 0;
        for (std::uint32_t i = 0; i < Length; i++) {
            // Kept before Data[i] is overwritten, since the next delta needs it: 10, 12, 11 become
            // 10, 2, 255, and the decoder's wrapping sum restores 11.
            const byte Value = static_cast<byte>(Data[i]);
            Data[i] = static_cast<std::int8_t>(static_cast<byte>(Value - Prev));
            Prev = Value;
        }
    }
}
