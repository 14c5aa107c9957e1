// Origin token in the download addresses that a browser records in a saved file's ":Zone.Identifier"
// stream (section "[ZoneTransfer]", keys "HostUrl" and "ReferrerUrl", query parameter "at").
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "origin_result.h"

namespace setupwright {

inline constexpr size_t kMaxZoneStreamBytes = 16384;
inline constexpr size_t kMaxDownloadAddressBytes = 4096;

// The stream's bytes as read (UTF-16 with a mark, or 8-bit text with an optional UTF-8 mark, ASCII only).
// "found" (empty transport), "no_token", "invalid_source" or "conflict".
OriginResult ParseZoneIdentifier(std::span<const uint8_t> bytes, const std::vector<std::string>& hosts);

// One https address on an accepted host; `requireExePath` for "HostUrl". "found" (empty transport),
// "no_token" or "invalid_source".
OriginResult ParseOriginFromUrl(std::string_view address, const std::vector<std::string>& hosts, bool requireExePath);

// Without leading and trailing blanks, tabs, CR and LF.
std::string TrimBlanks(std::string_view text);
// "A"-"Z" to lower case; every other byte unchanged.
std::string ToLowerAscii(std::string_view text);
// Decodes one query parameter name or value ("%hh", "+" as a blank); fails on a broken escape and on any
// resulting byte below 32 or equal to 127.
bool PercentDecode(std::string_view text, std::string& out);

}  // namespace setupwright
