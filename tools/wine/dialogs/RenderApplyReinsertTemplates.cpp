// Pictures of the application's re-insert templates, 203 and 204.
#include "tools/wine/dialogs/ApplyDialogPictures.h"

int main(int argc, char** argv) { return kova::wine::ShowApplyDialogsForPictures(argc, argv, false); }
