// Window ids ("hwnd:" and the handle in upper-case hexadecimal), the title and executable-name rules of
// the window list. Portable: the same answers in both builds, whatever the C runtime.
#pragma once

#include <cstdint>
#include <string>

namespace glassgrab {

std::string FormatWindowId(uint64_t handle);

// The handle value of an id: the prefix test and the C standard's strtoull rules for base 16. Raises
// std::runtime_error (bad prefix), std::invalid_argument (no digits) or std::out_of_range (beyond 64 bits).
uint64_t ParseWindowIdValue(const std::string& id);

// True when the title is empty or every unit is white space as the Windows C runtime's iswspace answers.
bool IsBlankTitle(const std::u16string& title);
bool IsWindowsWhiteSpace(char16_t unit);

// The text with every unpaired surrogate replaced by U+FFFD, as a conversion to UTF-8 would give it; pairs
// stay whole.
std::u16string ReplaceUnpairedSurrogates(std::u16string text);

// The part of an executable path after its last '\' or '/'.
std::u16string ExecutableNameFromPath(const std::u16string& path);

}  // namespace glassgrab
