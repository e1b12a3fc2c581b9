// The body of the application dialogs' picture programs.
#pragma once

namespace kova::wine {

// Shows the samples on the reader (205 to 208) or the re-insert pair (203,
// 204), each until its picture was taken; 0 when each ended as its sample
// calls for (90 00 on the reader, OK on the re-insert pair).
int ShowApplyDialogsForPictures(int argc, char** argv, bool onTheReader);

}  // namespace kova::wine
