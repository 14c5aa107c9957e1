// The Lua C API as this library uses it: Debian's headers on linux, the same release's source tree on Windows.
#pragma once

#include <lua.hpp>
