// The kernel handle owner endwarden uses, and its view of a UTF-16 text as a wide Windows string.
#pragma once

#include <windows.h>

#include <string>

#include "win32/owners.h"

namespace endwarden {

using win32::ScopedHandle;

inline const wchar_t* wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

}  // namespace endwarden
