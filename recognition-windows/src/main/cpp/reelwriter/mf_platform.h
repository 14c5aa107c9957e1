// The COM and Media Foundation declarations the recorder uses. The windows build takes them from the SDK
// headers; the linux test builds find a header of the same name with small stand-ins on their include path.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <codecapi.h>
#include <mfapi.h>
#include <mfidl.h>
#include <mfreadwrite.h>
#else
#include "mf_standins.h"
#endif
