// The flags-and-attributes value that CreateFile2's extended parameters give CreateFileW.
#pragma once

#include <cstdint>

namespace oldhostshim {

inline constexpr std::uint32_t kFileAttributeNormal = 0x80;
inline constexpr std::uint32_t kSecuritySqosPresent = 0x100000;

// CreateFileW takes attributes, flags and quality-of-service bits in one value; the bits only count for a
// pipe server when SECURITY_SQOS_PRESENT says they are there.
constexpr std::uint32_t CreateFile2FlagsAndAttributes(std::uint32_t attributes, std::uint32_t flags,
                                                      std::uint32_t qos_flags) {
    std::uint32_t value = attributes | flags;
    if (attributes == 0) {
        value |= kFileAttributeNormal;
    }
    if (qos_flags != 0) {
        value |= qos_flags | kSecuritySqosPresent;
    }
    return value;
}

}  // namespace oldhostshim
