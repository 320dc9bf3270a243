/*
 * Shows a notice as one or two pages of text and closes once it is accepted or touched away. Start
 * resets the page and the fit flag, Layout places the buttons and the body hotspot, and DrawBody
 * measures the text and sets iAllOnOnePage. HandleCommand then reads that flag to choose between
 * turning the page and accepting, so a drawing has to come before the first key for a text that
 * fits. A touch on the button of the standard warning takes the same path as a key.
 */
#include "screens/html/about/LegalWarning.h"

#include <algorithm>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/SpriteFont.h"

namespace {

constexpr int32_t KThemeBodyBox = 5;
constexpr int32_t KThemeText = 80, KThemeTextBackground = 107;
constexpr int32_t KLargestFont = 8;

}  // namespace

CLegalWarning::CLegalWarning(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, KHotspots) {
    iClassName = "CLegalWarning";
}

void CLegalWarning::Start(void* aParameters) {
    // The record is kept by pointer, not copied, so the opener has to keep it alive as long as
    // this screen is open.
    iParams = static_cast<TParamsLegalWarning*>(aParameters);
    iPage = 1;
    // DrawBody only ever raises this flag; Start is the one place that clears it.
    iAllOnOnePage = 0;
    Prepare();
}

void CLegalWarning::Prepare() {
    SetTitleColourScheme(4);
    SetMessageTextId(KTextNotice);
    Layout();
}

void CLegalWarning::Layout() {
    CTitledGadget::Layout();
    if (!iCanvas) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    SetTitle(w <= 160 ? KTextNotice : -1, KTextAccept, 0);
    SetExtraButtons(-1, -1);
    TRect body(0, 0, w, h);
    if (w > 160) LayoutTitleBar(body, 0);
    LayoutBottomButtons(body);
    // Registered after both bar layouts have had the rectangle; DrawBody reads its area back from
    // this hotspot.
    AddHotspot(KBody, body, KHotspotPresent | KHotspotTouchable);
    Invalidate();
}

void CLegalWarning::WholeText(Tdes& aOut) const {
    aOut.SetLength(0);
    auto append = [&](int32_t aId) {
        const char* text = GetText(aId);
        if (!text) return;
        Tptr part(text);
        // Keeps the whole text within KMaxText - 1 bytes by cutting the part that no longer fits.
        // With 1200 bytes and the separator already in, the second text gets at most 1250 - 1 -
        // 1201 = 48 bytes.
        const int32_t room = std::max(0, KMaxText - 1 - aOut.ByteLength());
        aOut.AppendBytes(part.Ptr(), std::min(part.ByteLength(), room));
    };
    if (iParams) {
        append(iParams->iTextId);
        return;
    }
    append(KTextLegal);
    if (aOut.ByteLength() < KMaxText - 1) aOut.AppendChar('|');
    append(KTextLegal2);
}

// The body first, then the title band, the bottom bar and the flash
// message over everything, as on every screen.
void CLegalWarning::Draw() {
    DrawBody();
    CTitledGadget::Draw();
}

void CLegalWarning::DrawBody() {
    if (!iCanvas || !IsHotspotPresent(KBody)) return;
    TRect body = GetHotspot(KBody).Rect();
    DrawThemedBox(body, KThemeBodyBox);
    const int32_t w = iCanvas->Width();
    const int32_t bw = body.right - body.left, bh = body.bottom - body.top;
    if (w <= 176) body.Shrink(2, 1);
    else if (w == 320) body.Shrink(bw / 32, bh / 24);
    else body.Shrink(bw / 16, bh / 16);
    const int32_t width = std::max(1, body.right - body.left), height = std::max(1, body.bottom - body.top);

    Tbuf<KMaxText> whole;
    WholeText(whole);
    TTextExtent extent;
    // A record's text is one page whatever its length; only the standard warning is measured, in
    // font 0, to see whether both texts fit together.
    if (iParams) {
        iAllOnOnePage = 1;
    } else if (const CSpriteFont* smallest = GetFont(0)) {
        iCanvas->MeasureTextInBox(extent, Tbuf<KMaxText>(whole).PtrZ(), width, height, smallest);
        if (!extent.iOverflow && extent.iHeight < height) iAllOnOnePage = 1;
    }
    Tbuf<KMaxText> shown;
    if (iAllOnOnePage) {
        shown.Copy(whole);
    } else {
        const char* text = GetText(iPage == 1 ? KTextLegal : KTextLegal2);
        shown.CopyZ(text ? text : "");
    }
    // The largest font from 8 down in which the text (the first page's in
    // paged mode) is lower than the body.
    Tbuf<KMaxText> sizing;
    // In paged mode the first page sets the size for both, so the letters do not change size when
    // the page turns.
    if (iAllOnOnePage) sizing.Copy(whole);
    else sizing.CopyZ(GetText(KTextLegal) ? GetText(KTextLegal) : "");
    int32_t size = KLargestFont;
    // Size 0 is not tested: when no larger font fits, the loop ends there and font 0 is used.
    for (; size > 0; --size) {
        const CSpriteFont* font = GetFont(size);
        if (!font) continue;
        iCanvas->MeasureTextInBox(extent, sizing.PtrZ(), width, 100000, font);
        if (extent.iHeight < height) break;
    }
    iFontSize = size;
    const CSpriteFont* font = GetFont(size);
    if (!font) return;
    iCanvas->MeasureTextInBox(extent, shown.PtrZ(), width, 100000, font);
    // The block is two wider and two higher than the measured text, but never larger than the body
    // it is centred in.
    const TPoint block(std::min(width, extent.iWidest + 2), std::min(height, extent.iHeight + 2));
    const TRect at = CentreRect(body, block);
    SetTextColours(GetThemeColour(KThemeText), GetThemeColour(KThemeTextBackground));
    TTextExtent drawn;
    iCanvas->DrawText(drawn, KTextWrap | KTextCentre, shown.PtrZ(), at, font);
    ResetTextStyle();
}

void CLegalWarning::Accept() {
    // Only the standard warning leaves a mark in the settings; a notice opened with a record just
    // closes.
    if (!iParams) {
        if (CGameSettings* settings = GetSettings()) (*settings)[KWordAccepted] = 1;
        // Stored at once: the acceptance holds until the unit is switched off.
        if (iEnvironment) iEnvironment->ScheduleSettingsSave(0);
    }
    Close();
}

int32_t CLegalWarning::HandleCommand(int32_t aCode) {
    int32_t code = aCode;
    AdjustKeyForHandedness(code);
    // Tested before the codes for accepting, so that on the second page these two codes lead back
    // to the first.
    if (iPage == 2 && (code == 27 || code == 22)) {
        iPage = 1;
        Layout();
        return 1;
    }
    if (code == 0) return 1;
    // While there is a second page to read, any code other than 0 turns to it, 27 included, so the
    // first page can never accept.
    if (!iAllOnOnePage && iPage == 1) {
        iPage = 2;
        Layout();
        return 1;
    }
    if (code == 27) {
        // The warning cannot be left with Back.
        Layout();
        return 1;
    }
    if (code == 14 || code == 15) {
        Accept();
        return 1;
    }
    return 1;
}

int32_t CLegalWarning::PointerUp(const TPoint& aPoint) {
    CTitledGadget::PointerUp(aPoint);
    const int32_t touched = FindHotspotAt(aPoint, KHotspotTouchable);
    // The button goes through HandleCommand, so on a paged warning the first touch turns the page
    // and only the next one accepts.
    if (!iParams) {
        if (touched == KButton1) HandleCommand(15);
        return touched;
    }
    // A touch that hits no touchable hotspot gives a negative number and leaves the notice open.
    if (touched >= 0 && (iParams->iCloseOnlyByButton == 0 || touched == KButton1)) Close();
    return touched;
}
