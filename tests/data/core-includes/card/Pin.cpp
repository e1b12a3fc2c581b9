#include "dialogs/TwoReaderShow.h"
#include "pcsc/Transmit.h"
#include "tac/InputText.h"
