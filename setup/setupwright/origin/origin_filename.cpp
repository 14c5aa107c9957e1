#include "origin_filename.h"

#include <array>
#include <string>

#include "product.h"

namespace setupwright {
namespace {

constexpr size_t kMaxNameUnits = 255;
constexpr size_t kMaxLabelUnits = 64;
constexpr std::u16string_view kSeparator = u"--at-";

bool IsLabelUnit(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// ".exe", or " (n).exe" with n from 1 to 999999 written without a leading zero.
bool IsAcceptedEnding(std::u16string_view ending) {
    if (ending == u".exe") return true;
    constexpr std::u16string_view open = u" (";
    constexpr std::u16string_view close = u").exe";
    if (ending.size() < 8 || ending.size() > 13) return false;
    if (!ending.starts_with(open) || !ending.ends_with(close)) return false;
    const std::u16string_view number = ending.substr(open.size(), ending.size() - open.size() - close.size());
    if (number.empty() || number.front() < u'1' || number.front() > u'9') return false;
    for (const char16_t c : number) {
        if (!IsDigit(c)) return false;
    }
    return true;
}

}  // namespace

OriginResult ParseOriginFromFileName(std::u16string_view name) {
    const OriginResult invalid = OriginWithStatus(kOriginInvalidSource);
    if (name.size() > kMaxNameUnits || name.find_first_of(u"/\\:") != std::u16string_view::npos) return invalid;

    const size_t separator = name.find(kSeparator);
    if (separator == std::u16string_view::npos) return OriginWithStatus(kOriginNoToken);

    // Tried in this order; case-sensitive.
    static const std::u16string displayPrefix = std::u16string(setup::product::kDisplayName) + u"-";
    const std::array<std::u16string_view, 2> prefixes = {displayPrefix, u"AI-Brinmoor-"};
    size_t labelStart = std::u16string_view::npos;
    for (const std::u16string_view prefix : prefixes) {
        if (name.starts_with(prefix)) {
            labelStart = prefix.size();
            break;
        }
    }
    if (labelStart == std::u16string_view::npos) return invalid;
    // The separator's first occurrence may overlap the prefix ("Tallisk--at-..."): no label then.
    if (separator < labelStart) return invalid;
    const std::u16string_view label = name.substr(labelStart, separator - labelStart);
    if (label.empty() || label.size() > kMaxLabelUnits) return invalid;
    for (const char16_t c : label) {
        if (!IsLabelUnit(c)) return invalid;
    }

    const std::u16string_view rest = name.substr(separator + kSeparator.size());
    if (rest.size() < kOriginTokenLength + 4) return invalid;
    std::string token;
    token.reserve(kOriginTokenLength);
    for (const char16_t c : rest.substr(0, kOriginTokenLength)) {
        if (c > 127) return invalid;
        token.push_back(static_cast<char>(c));
    }
    if (!IsValidOriginToken(token)) return invalid;
    if (!IsAcceptedEnding(rest.substr(kOriginTokenLength))) return invalid;
    return OriginFoundToken(token, kTransportFilename);
}

}  // namespace setupwright
