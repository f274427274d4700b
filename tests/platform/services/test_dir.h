#pragma once
// Scratch directories for the services tests.
#include "../../common/scratch_dir.h"
