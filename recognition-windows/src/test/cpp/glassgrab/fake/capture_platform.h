// The capture platform of the linux build: the scripted bench.
#pragma once

#include "fake_capture.h"

namespace glassgrab {
using Platform = fakecap::FakePlatform;
}
