/*
 * Fills the browser's record for a text in memory or a file, where each setter clears what the
 * other left behind and then puts the page settings back.
 */
#include "screens/html/HtmlBrowserRecord.h"

TParamsHtmlBrowserGadget::TParamsHtmlBrowserGadget() {
    // SetText must run first: its settings reset leaves iButtonLayout at 5, which the lines below
    // turn into 2, and its text pointer is cleared again.
    SetText(Tptr(""), 0);
    iTitleScheme = 4;
    iButtonLayout = 2;
    iViewerButtons = 1;
    iCancelTextId = 8;
    iBackTextId = 10;
    iDoneTextId = 9;
    iText = nullptr;
    iTextLength = 0;
    iAlwaysShowButtons = iCancelButton = iBackButton = iCancelled = iWentBack = 0;
    iTitleText = nullptr;
    iTitleIcon = nullptr;
    iKeyValueTable = 0;
    iCharset = 0;
}

void TParamsHtmlBrowserGadget::SetText(const Tdes& aText, int32_t aPlainText) {
    iBaseFolder.SetLength(0);
    iFile.SetLength(0);
    iAnchor.SetLength(0);
    iLinkResult.SetLength(0);
    iText = const_cast<char*>(reinterpret_cast<const char*>(aText.Ptr()));
    // An empty text still counts one byte, for its zero.
    iTextLength = aText.ByteLength() + 1;
    iPlainText = aPlainText;
    ResetPageSettings();
}

void TParamsHtmlBrowserGadget::SetFile(const Tdes& aFolder, const Tdes& aName, int32_t aPlainText) {
    iBaseFolder.Copy(aFolder);
    iFile.Copy(aFolder);
    iFile.Append(aName);
    iPlainText = aPlainText;
    iAnchor.SetLength(0);
    iLinkResult.SetLength(0);
    iText = nullptr;
    iTextLength = 0;
    ResetPageSettings();
}

void TParamsHtmlBrowserGadget::ResetPageSettings() {
    iButtonLayout = 5;
    iReturnMissingLinks = 0;
    iKeyValueTable = 0;
    iCharset = 0;
    iZoom = -1;
    iFindButton = 1;
}
