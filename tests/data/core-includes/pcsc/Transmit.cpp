#include "pcsc/Transmit.h"
#include "card/wire/CardResponse.h"
#include "dialogs/ReaderDialog.h"
