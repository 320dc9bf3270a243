// TParamsHtmlBrowserGadget: the record through which any screen or task
// shows an HTML page or a text file in the HTML browser (gadget 178) and
// reads back how the browser was left: the opener keeps one record, fills
// it, opens gadget 178 with a pointer to it and reads the results when its
// child result arrives. The record owns none of the texts it points to.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

class CSprite;

class TParamsHtmlBrowserGadget {
public:
    static constexpr int32_t KGadgetNumber = 178;

    TParamsHtmlBrowserGadget();
    // Shows aText (its zero-terminated data, which must stay writable while
    // the page is parsed); empties the folders, the anchor and the result.
    void SetText(const Tdes& aText, int32_t aPlainText);
    // Shows the file aFolder + aName (joined as they are: no separator is
    // added); aFolder becomes the base folder of links and images.
    void SetFile(const Tdes& aFolder, const Tdes& aName, int32_t aPlainText);

    int32_t iTitleScheme = 4;
    char* iText = nullptr;    // the page text; null: iFile is loaded
    int32_t iTextLength = 0;  // bytes of iText with its terminating zero
    Tbuf<512> iBaseFolder;
    Tbuf<512> iFile;
    Tbuf<512> iAnchor;         // the anchor to show first, without "#"
    int32_t iPlainText = 0;
    int32_t iButtonLayout = 2;  // 0..5, 0 no paging buttons
    int32_t iAlwaysShowButtons = 0;
    int32_t iViewerButtons = 1;  // the second and third buttons are the viewer's own
    int32_t iCancelButton = 0;
    int32_t iBackButton = 0;
    int32_t iCancelTextId = 8;  // StrCancel
    int32_t iBackTextId = 10;   // StrBack
    int32_t iDoneTextId = 9;    // StrFinished
    int32_t iReturnMissingLinks = 0;
    int32_t iKeyValueTable = 0;
    int32_t iZoom = -1;
    int32_t iFindButton = 1;
    int32_t iCancelled = 0;  // result: left through the cancel button
    int32_t iWentBack = 0;   // result: left through the back button
    const char* iTitleText = nullptr;
    const CSprite* iTitleIcon = nullptr;
    int32_t iCharset = 0;  // 0 the code page, 1 UTF-8, 12 UTF-16 little-endian
    Tbuf<128> iLinkResult;  // result: the link that closed the browser

private:
    // What both setters start a page with: page buttons, no returned links,
    // no table, the code page, the browser's zoom, the find button.
    void ResetPageSettings();
};
