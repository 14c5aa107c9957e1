// The installer's event lines and startup ids, as text: the writing is event_log.h (Windows).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace setup {

struct EventTime {
    uint16_t year, month, day, hour, minute, second, milliseconds;
};

// "%04u-%02u-%02uT%02u:%02u:%02u.%03u" + " " + text + CR LF. `text` starts with "event=".
std::u16string FormatEventLine(const EventTime& time, std::u16string_view text);

// A GUID as StringFromGUID2 writes it (38 units with braces) to the startup id form: the 36 units between
// the braces with A-F lowered. Empty when the text is not of that form.
std::u16string StartupIdFromGuidText(std::u16string_view guid);

// A quoted event value: the text between double quotes, unescaped (event values are written as they are).
std::u16string Quoted(std::u16string_view text);

}  // namespace setup
