#include "model_passphrase.h"

#include <cstdint>

// Written at configure time from the MODEL_PASSPHRASE setting: the three pieces, each unit masked.
#include "tableseer_passphrase_units.h"

namespace tableseer {

namespace {

static_assert(sizeof(passphrase_units::kPiece1) / sizeof(uint16_t) == kPassphrasePiece1);
static_assert(sizeof(passphrase_units::kPiece2) / sizeof(uint16_t) == kPassphrasePiece2);
static_assert(sizeof(passphrase_units::kPiece3) / sizeof(uint16_t) == kPassphrasePiece3);

// The mask of unit `index`; the seed is read through a volatile so that the compiler cannot fold the
// unmasked value into the library's constant data.
template <size_t N>
void unmask(const uint16_t (&masked)[N], size_t firstIndex, char16_t (&out)[N]) {
    volatile uint32_t seed = passphrase_units::kSeed;
    const uint32_t s = seed;
    for (size_t i = 0; i < N; ++i) {
        const uint32_t key = (passphrase_units::kStep * static_cast<uint32_t>(firstIndex + i + 1) + s) & 0xFFFFu;
        out[i] = static_cast<char16_t>(masked[i] ^ key);
    }
}

}  // namespace

void writePassphrasePieces(char16_t (&piece1)[kPassphrasePiece1], char16_t (&piece2)[kPassphrasePiece2],
                           char16_t (&piece3)[kPassphrasePiece3]) {
    unmask(passphrase_units::kPiece1, 0, piece1);
    unmask(passphrase_units::kPiece2, kPassphrasePiece1, piece2);
    unmask(passphrase_units::kPiece3, kPassphrasePiece1 + kPassphrasePiece2, piece3);
}

}  // namespace tableseer
