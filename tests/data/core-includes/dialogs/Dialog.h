#pragma once
#include "card/wire/ApduText.h"
#include "engine/ResultCodes.h"
#include "card/Pin.h"
#include "tac/Reinsert.h"
#include "pcsc/Transmit.h"
