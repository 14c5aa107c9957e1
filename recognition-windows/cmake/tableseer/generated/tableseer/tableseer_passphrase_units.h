// Generated at configure time from MODEL_PASSPHRASE; masked units only. Do not commit.
#pragma once
#include <cstdint>
namespace tableseer::passphrase_units {
constexpr uint32_t kStep = 40503;
constexpr uint32_t kSeed = 12059;
constexpr uint16_t kPiece1[] = {0xcdb6, 0x6beb, 0x9a3, 0xa793, 0x464b};
constexpr uint16_t kPiece2[] = {0xe403, 0x82fb, 0x20bb, 0xbf63, 0x5d2b, 0xfb48, 0x999e};
constexpr uint16_t kPiece3[] = {0x37d4, 0xd62e, 0x7460, 0x12be, 0xb0f4, 0x4ece, 0x350d, 0x5567};
}  // namespace tableseer::passphrase_units
