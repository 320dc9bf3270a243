// TParamsBrowseFiles: the record with which a screen opens the file list
// (gadget 13) to choose a file of one storage kind and file type; the list
// leaves the chosen file's full path in it (empty when the user backed out).
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

class TParamsBrowseFiles {
public:
    static constexpr int32_t KGadgetNumber = 13;
    TParamsBrowseFiles() { Reset(); }
    void Reset() {
        iCaption = 217;            // StrMainMenu1
        iBrowseMode = 8;
        iNoMatchText = 80;         // StrNoMatchesFound
        iFlags = 3;                // bit 0 names without extension, bit 2 the browser's option 2
        iIcon = 0x1f00015;         // image set << 16 | image
        iDirectoryKind = 0;
        iFileType = 1;             // every file
        iCurrentFile = nullptr;
        iChosenPath.SetLength(0);
    }

    int32_t iCaption;
    int32_t iBrowseMode;
    int32_t iNoMatchText;
    int32_t iFlags;
    int32_t iIcon;
    int32_t iDirectoryKind;
    int32_t iFileType;
    const Tdes* iCurrentFile;  // marked in the list, may be null
    Tbuf<512> iChosenPath;     // out
};
