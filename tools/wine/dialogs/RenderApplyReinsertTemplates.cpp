// Pictures of the application's re-insert pair, 203 and 204, with their own logic.
#include "tools/wine/dialogs/ApplyDialogPictures.h"

int main(int argc, char** argv) { return kova::wine::ShowApplyDialogsForPictures(argc, argv, false); }
