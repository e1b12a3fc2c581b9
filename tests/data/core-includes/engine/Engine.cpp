#include "engine/CardEngine.h"
#include "kova_settings.h"
#ifdef _WIN32
#include <winbase.h>
#endif
#include <stdio.h>
#include "card/CardReading.h"
