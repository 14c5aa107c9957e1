/*
 * Turns the bytes of a saved file's zone stream into an origin result. ParseZoneIdentifier has
 * ZoneText reduce the bytes to ASCII, walks the lines once to collect at most one address per
 * known key, then passes both addresses to ParseOriginFromUrl and merges the two answers.
 * ParseOriginFromUrl checks the address as a whole before it decodes any query parameter. Nothing
 * is kept between calls, and failures come back as statuses.
 */
#include "origin_zone.h"

#include <optional>

namespace setupwright {
namespace {

constexpr std::string_view kSection = "[ZoneTransfer]";
constexpr std::string_view kHttps = "https://";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Gives -1 for a character that is not a hex digit, because 0 is a valid digit value.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsControlOrDelete(unsigned char b) { return b < 32 || b == 127; }

// The stream as ASCII text, or nothing when its bytes break the rules.
std::optional<std::string> ZoneText(std::span<const uint8_t> bytes) {
    std::string text;
    if (bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        // An even size guarantees that `bytes[i + 1]` exists for each unit read below.
        if (bytes.size() % 2 != 0) return std::nullopt;
        const bool littleEndian = bytes[0] == 0xFF;
        text.reserve(bytes.size() / 2);
        for (size_t i = 2; i < bytes.size(); i += 2) {
            // Little-endian bytes 5B 00 give 0x005B, which is "[". In big-endian order the same
            // character is 00 5B.
            const unsigned unit = littleEndian ? (bytes[i] | (bytes[i + 1] << 8)) : ((bytes[i] << 8) | bytes[i + 1]);
            // Zero is refused along with non-ASCII units, so the text never holds an embedded NUL.
            if (unit < 1 || unit > 127) return std::nullopt;
            text.push_back(static_cast<char>(unit));
        }
        return text;
    }
    size_t start = 0;
    // The UTF-8 mark must be skipped here, since its bytes are above 127 and the loop below would
    // refuse them.
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) start = 3;
    text.reserve(bytes.size() - start);
    for (size_t i = start; i < bytes.size(); ++i) {
        if (bytes[i] < 1 || bytes[i] > 127) return std::nullopt;
        text.push_back(static_cast<char>(bytes[i]));
    }
    return text;
}

}  // namespace

std::string TrimBlanks(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

std::string ToLowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// `out` is cleared first, so `text` must not be a view into it. After a failure it holds the part
// decoded so far.
bool PercentDecode(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size();) {
        unsigned char b;
        if (text[i] == '%') {
            // An escape needs three characters, so a text that ends in "%4" fails here before the
            // digits are read.
            if (text.size() - i < 3) return false;
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) return false;
            // "%41" gives 4 * 16 + 1 = 65, the letter "A".
            b = static_cast<unsigned char>(high * 16 + low);
            i += 3;
        } else if (text[i] == '+') {
            out.push_back(' ');
            ++i;
            continue;
        } else {
            b = static_cast<unsigned char>(text[i]);
            ++i;
        }
        // Checked after decoding, so "%0A" is refused just like a raw line feed. Bytes from 128 up
        // pass.
        if (IsControlOrDelete(b)) return false;
        out.push_back(static_cast<char>(b));
    }
    return true;
}

// Entries of `hosts` must be in lower case, because only the address's host is lowered before the
// exact comparison. A port counts as part of the host.
OriginResult ParseOriginFromUrl(std::string_view address, const std::vector<std::string>& hosts, bool requireExePath) {
    const OriginResult invalid = OriginWithStatus(kOriginInvalidSource);
    // ParseZoneIdentifier passes an empty address for a missing key, which must not count as
    // malformed.
    if (address.empty()) return OriginWithStatus(kOriginNoToken);
    if (address.size() > kMaxDownloadAddressBytes) return invalid;
    if (!address.starts_with(kHttps) || address.find('#') != std::string_view::npos) return invalid;
    for (const char c : address) {
        const auto b = static_cast<unsigned char>(c);
        // Stricter than IsControlOrDelete, as a plain blank is refused too.
        if (b <= 32 || b == 127 || c == '\\') return invalid;
    }

    const size_t pathStart = address.find('/', kHttps.size());
    if (pathStart == std::string_view::npos) return invalid;
    const std::string_view host = address.substr(kHttps.size(), pathStart - kHttps.size());
    const size_t queryMark = address.find('?', pathStart);
    const std::string_view path =
        address.substr(pathStart, (queryMark == std::string_view::npos ? address.size() : queryMark) - pathStart);

    const std::string lowerHost = ToLowerAscii(host);
    bool accepted = false;
    for (const std::string& entry : hosts) {
        if (entry == lowerHost) {
            accepted = true;
            break;
        }
    }
    if (!accepted) return invalid;
    if (!host.empty() && host.find('@') != std::string_view::npos) return invalid;
    // Only the path is tested, so a query that ends in ".exe" does not help. Case is ignored.
    if (requireExePath && !ToLowerAscii(path).ends_with(".exe")) return invalid;
    if (queryMark == std::string_view::npos) return OriginWithStatus(kOriginNoToken);

    std::optional<std::string> token;
    std::string_view query = address.substr(queryMark + 1);
    std::string name;
    std::string value;
    // Runs at least once, so a bare "?" is read as one parameter with an empty name and value.
    while (true) {
        const size_t amp = query.find('&');
        const std::string_view parameter = query.substr(0, amp);
        // The first "=" splits, so any later one belongs to the value.
        const size_t equals = parameter.find('=');
        const std::string_view rawName = parameter.substr(0, equals);
        const std::string_view rawValue =
            equals == std::string_view::npos ? std::string_view() : parameter.substr(equals + 1);
        // Every parameter is decoded, not just "at", so a broken escape anywhere in the query
        // makes the address invalid.
        if (!PercentDecode(rawName, name) || !PercentDecode(rawValue, value)) return invalid;
        // Compared after decoding, so "%61t" is "at" as well.
        if (name == "at") {
            // A second "at" is refused even when it repeats the same token.
            if (token || !IsValidOriginToken(value)) return invalid;
            token = value;
        }
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    if (token) return OriginFoundToken(*token, {});
    return OriginWithStatus(kOriginNoToken);
}

OriginResult ParseZoneIdentifier(std::span<const uint8_t> bytes, const std::vector<std::string>& hosts) {
    const OriginResult invalid = OriginWithStatus(kOriginInvalidSource);
    const OriginResult conflict = OriginWithStatus(kOriginConflict);
    if (bytes.size() > kMaxZoneStreamBytes) return invalid;
    const std::optional<std::string> text = ZoneText(bytes);
    if (!text) return invalid;

    bool sectionSeen = false;
    bool inSection = false;
    std::optional<std::string> hostUrl;
    std::optional<std::string> referrerUrl;
    std::string_view rest = *text;
    while (true) {
        const size_t lineEnd = rest.find('\n');
        // Lines are split at LF alone. Trimming removes the CR of a CRLF ending.
        const std::string line = TrimBlanks(rest.substr(0, lineEnd));
        if (line.starts_with('[')) {
            if (line == kSection) {
                // A repeated section is a conflict at once, even if its keys would agree.
                if (sectionSeen) return conflict;
                sectionSeen = true;
                inSection = true;
            } else {
                // Keys of other sections are skipped until the wanted header appears.
                inSection = false;
            }
        } else if (inSection) {
            const size_t equals = line.find('=');
            if (equals != std::string::npos) {
                const std::string key = TrimBlanks(std::string_view(line).substr(0, equals));
                // Key names are matched with exact case. Others, such as "ZoneId", get no slot and
                // are ignored.
                std::optional<std::string>* slot = key == "HostUrl"       ? &hostUrl
                                                   : key == "ReferrerUrl" ? &referrerUrl
                                                                          : nullptr;
                if (slot) {
                    // A repeated key is a conflict even when both values are equal.
                    if (slot->has_value()) return conflict;
                    *slot = TrimBlanks(std::string_view(line).substr(equals + 1));
                }
            }
        }
        // The last line may lack an LF, so the loop ends only after that line has been handled.
        if (lineEnd == std::string_view::npos) break;
        rest.remove_prefix(lineEnd + 1);
    }
    if (!sectionSeen) return invalid;

    const OriginResult host = ParseOriginFromUrl(hostUrl.value_or(""), hosts, true);
    // The referrer may be an ordinary page, so its path need not end in ".exe".
    const OriginResult referrer = ParseOriginFromUrl(referrerUrl.value_or(""), hosts, false);
    if (host.status == kOriginFound) {
        // Only a different valid token in the referrer contradicts the host address. A malformed
        // referrer is ignored here.
        if (referrer.status == kOriginFound && referrer.token != host.token) return conflict;
        return host;
    }
    if (host.status == kOriginNoToken) {
        return referrer.status == kOriginFound ? referrer : OriginWithStatus(kOriginNoToken);
    }
    // Only "invalid_source" gets here, so a malformed host address wins over a token in the
    // referrer.
    return host;
}

}  // namespace setupwright
