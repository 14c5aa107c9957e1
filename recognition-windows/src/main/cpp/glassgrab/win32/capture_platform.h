// The capture platform of the shipped build: Windows Graphics Capture.
#pragma once

#include "wgc_platform.h"

namespace glassgrab {
using Platform = wgc::WgcPlatform;
}
