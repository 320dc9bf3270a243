// TParamsImgBrowser: the record with which a screen opens the image browser
// (gadget 156) and reads back what was chosen: in pick mode the chosen
// picture's full path comes back in the file name; the folder shown last
// and its depth come back whenever the browser closes, so that an opener
// can open it there again.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

struct TParamsImgBrowser {
    static constexpr int32_t KGadgetNumber = 156;
    static constexpr int32_t KTextImages = 2591;    // StrImages
    static constexpr int32_t KTextFinished = 9;     // StrFinished
    static constexpr int32_t KDirectoryPhotos = 20;

    void Reset() { *this = TParamsImgBrowser(); }

    int32_t iSlideShow = 0;      // open in the slide-show view
    int32_t iPickMode = 0;       // choosing an image returns its path and closes
    int32_t iQuietPick = 0;      // in pick mode, the chosen name is not flashed
    int32_t iSingleFile = 0;     // only the file named in iFileName
    int32_t iMessageTextId = KTextImages;
    int32_t iButtonTextId = KTextFinished;
    Tbuf<512> iFileName;         // in: the image to select; out (pick mode): the chosen path
    Tbuf<512> iRootFolder;       // the top folder; empty: the folders of iDirectoryKind
    int32_t iDirectoryKind = KDirectoryPhotos;
    Tbuf<512> iLastFolder;       // in and out: the folder shown when the browser last closed
    int32_t iLastDepth = 0;      // its depth (0 to 8)
};
