// Media Foundation's start-up calls and buffer type for the linux test builds of the recorder: the stand-ins.
#pragma once

#include "../mf_standins.h"
