// The classifier model's passphrase, a build setting of exactly 20 UTF-16 units. It is kept masked in three
// pieces and unmasked only into the caller's buffers, so the library never holds it as one string.
#pragma once

#include <cstddef>

namespace tableseer {

constexpr size_t kPassphrasePiece1 = 5;
constexpr size_t kPassphrasePiece2 = 7;
constexpr size_t kPassphrasePiece3 = 8;
constexpr size_t kPassphraseLength = kPassphrasePiece1 + kPassphrasePiece2 + kPassphrasePiece3;

void writePassphrasePieces(char16_t (&piece1)[kPassphrasePiece1], char16_t (&piece2)[kPassphrasePiece2],
                           char16_t (&piece3)[kPassphrasePiece3]);

}  // namespace tableseer
