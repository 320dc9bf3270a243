// TParamsDocBrowser: the record with which a screen opens the document
// browser (gadget 158). In pick mode the browser leaves the chosen
// document's full path in it and closes instead of showing the document.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

struct TParamsDocBrowser {
    static constexpr int32_t KGadgetNumber = 158;
    static constexpr int32_t KTextSelectDocument = 2590;  // StrSelectDocument

    TParamsDocBrowser() { Reset(); }
    void Reset() {
        iMessageTextId = KTextSelectDocument;
        iPickMode = 0;
        iChosenPath.SetLength(0);
    }

    int32_t iMessageTextId;
    int32_t iPickMode;       // choosing a document returns its path and closes
    Tbuf<512> iChosenPath;   // out (pick mode)
};
