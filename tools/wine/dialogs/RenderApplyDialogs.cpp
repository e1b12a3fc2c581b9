// Pictures of the application's second-generation reader dialogs, 205 to 208.
#include "tools/wine/dialogs/ApplyDialogPictures.h"

int main(int argc, char** argv) { return kova::wine::ShowApplyDialogsForPictures(argc, argv, true); }
