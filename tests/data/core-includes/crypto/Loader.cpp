// crypto/ is a leaf.
#include "crypto/CRijndael.h"

#  include <dlfcn.h>
#include "layers/Text.h"
#include "kova_settings.h"
