/*
 * Checks the form of product codes, compares them and builds the event lines of a migration,
 * working on strings alone.
 */
#include "migration.h"

#include "text.h"

namespace setupwright {
namespace {

bool IsHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); }

}  // namespace

bool IsBracedProductCode(std::u16string_view text) {
    if (text.size() != 38 || text.front() != u'{' || text.back() != u'}') return false;
    for (size_t i = 1; i < 37; ++i) {
        // Braces at 0 and 37 enclose groups of 8, 4, 4, 4 and 12 digits, which puts the hyphens
        // here.
        const bool hyphen = i == 9 || i == 14 || i == 19 || i == 24;
        if (hyphen ? text[i] != u'-' : !IsHexDigit(text[i])) return false;
    }
    return true;
}

std::u16string MigrationEvent(std::u16string_view name, std::u16string_view code) {
    return u"event=" + std::u16string(name) + u" product_code=" + std::u16string(code);
}

std::u16string MigrationFailedEvent(std::u16string_view code, uint32_t msiResult) {
    return MigrationEvent(u"migration_remove_failed", code) + u" msi_result=" + setup::Decimal(msiResult);
}

namespace migration {
// IsBracedProductCode accepts both letter cases, so the comparison ignores case.
bool SameCode(std::u16string_view a, std::u16string_view b) { return setup::EqualsIgnoreCase(a, b); }
}  // namespace migration

}  // namespace setupwright
