#pragma once
#include "card/wire/ApduText.h"
#include "layers/HexText.h"
#include "crypto/SecureWipe.h"
#include "engine/CardEngine.h"
