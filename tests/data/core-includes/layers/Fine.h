// Only what layers/ may include: nothing of this file is reported.
#pragma once

#include <cstdint>
#include <string>   // a comment after the header
  #  include <vector>
#include "layers/Text.h"
#include "kova_settings.h"
