#include "layers/Fine.h"

#include <unistd.h>
