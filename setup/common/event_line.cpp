/*
 * Builds the text of event lines and startup ids without calling the platform, so the code that
 * reads the clock, makes GUIDs and writes files stays apart from it. A line is the zero-padded
 * time fields, each followed by its separator, then the text and CR LF.
 */
#include "event_line.h"

namespace setup {
namespace {

// Digits are collected from the lowest up and written out in reverse. The value 7 at width 3 gives
// "007"; a value wider than the width is written whole. Ten digits hold the largest 32-bit value.
void AppendPadded(std::u16string& out, unsigned value, int width) {
    char16_t digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0 && n < 10);
    for (int i = n; i < width; ++i) out.push_back(u'0');
    while (n > 0) out.push_back(digits[--n]);
}

}  // namespace

std::u16string FormatEventLine(const EventTime& time, std::u16string_view text) {
    std::u16string line;
    // The time and its separators take 24 units and CR LF two more, so the reserve normally avoids
    // a second allocation.
    line.reserve(text.size() + 27);
    // "%04u-%02u-%02uT%02u:%02u:%02u.%03u" and the blank before the text.
    const struct {
        unsigned value;
        int width;
        char16_t after;
    } fields[] = {{time.year, 4, u'-'},   {time.month, 2, u'-'},  {time.day, 2, u'T'},         {time.hour, 2, u':'},
                  {time.minute, 2, u':'}, {time.second, 2, u'.'}, {time.milliseconds, 3, u' '}};
    for (const auto& field : fields) {
        AppendPadded(line, field.value, field.width);
        line.push_back(field.after);
    }
    line.append(text);
    line.append(u"\r\n");
    return line;
}

std::u16string StartupIdFromGuidText(std::u16string_view guid) {
    // The length is tested first, so front() and back() are never called on an empty view.
    if (guid.size() != 38 || guid.front() != u'{' || guid.back() != u'}') return {};
    std::u16string id(guid.substr(1, 36));
    for (char16_t& c : id) {
        if (c >= u'A' && c <= u'F') c = static_cast<char16_t>(c + 32);
    }
    return id;
}

std::u16string Quoted(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size() + 2);
    out.push_back(u'"');
    out.append(text);
    out.push_back(u'"');
    return out;
}

}  // namespace setup
