/*
 * Shows one stored favourite in a box and lets the user rename or delete it. The opener passes a
 * pointer to an index, and the favourite is looked up through that index again whenever it is
 * needed. Keys and button releases become command codes in HandleCommand, which either closes the
 * screen or passes a rename or delete to RunCommand. RunCommand opens a child screen, and
 * ChildResult completes or undoes the change before it closes this one. During a rename the
 * favourite is out of the list, and iSaved holds the copy that can be put back.
 */
#include "screens/destination/places/MaintainFavourite.h"

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/fonts/SpriteFont.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/places/FavouriteAdder.h"
#include "screens/destination/places/FrequentDestinations.h"
#include "screens/destination/places/PlaceCommon.h"
#include "search/LocationLists.h"
#include "ui/generic/ListBrowser.h"

using destination::Text;

namespace {
constexpr int32_t KSymbolSet = 446;
constexpr int32_t KSymbolFrame = 1;
}  // namespace

CMaintainFavGadget::CMaintainFavGadget(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 12) {
    iClassName = "CMaintainFavGadget";
}

// Null when there are no settings or no index was passed, so callers test the result before they
// use it.
const TLocation* CMaintainFavGadget::Favourite() {
    CGameSettings* settings = GetSettings();
    return settings && iIndex ? settings->iFavourites.Get(*iIndex) : nullptr;
}

void CMaintainFavGadget::Start(void* aParameters) {
    // The pointer is kept, not the number: the opener's integer must outlive this screen, since
    // ChildResult still reads it after a child has closed.
    iIndex = static_cast<int32_t*>(aParameters);
    if (!Favourite()) {
        Close();
        return;
    }
    Prepare();
}

void CMaintainFavGadget::Prepare() {
    SetTitleColourScheme(0);
    SetMessageTextId(Text("StrMaintainFavourites"));
    // Phone builds have no Finished button: Delete takes the first place and the third stays
    // empty. PointerUp maps the buttons by the same test, so the two must change together.
    if (places::IsPhoneBuild(places::DeviceModel())) {
        SetTitle(-1, Text("StrDelete"), 0);
        SetExtraButtons(Text("StrRename"), -1);
    } else {
        SetTitle(-1, Text("StrFinished"), 0);
        SetExtraButtons(Text("StrRename"), Text("StrDelete"));
    }
    Layout();
}

void CMaintainFavGadget::Layout() {
    CTitledGadget::Layout();
    const int32_t w = iCanvas ? iCanvas->Width() : 0, h = iCanvas ? iCanvas->Height() : 0;
    TRect body(0, 0, w, h);
    LayoutBottomButtons(body);
    LayoutTitleBar(body, 1);
    // Draw reads its box back from this hotspot, so the picture and the name follow the layout
    // made here.
    AddHotspot(KBody, body, KHotspotPresent);
    Invalidate();
}

void CMaintainFavGadget::Draw() {
    if (!iCanvas) return;
    const TLocation* favourite = Favourite();
    if (IsHotspotPresent(KBody) && favourite) {
        const int32_t colour = MakeColour(102, 153, 204);
        TRect box = GetHotspot(KBody).Rect();
        DrawThemedBox(box, 4);
        box.Shrink(RectWidth(box) / 8, 0);
        const int32_t w = iCanvas->Width(), h = iCanvas->Height();
        // The font follows the canvas: 320 by 240 gives 5, and so does 480 by 272 because both
        // sides must reach 480 before 9 is used.
        const int32_t size = w <= 160 ? 1 : w <= 176 ? 2 : w <= 208 ? 4 : (w <= 240 || w < 480 || h < 480) ? 5 : 9;
        const CSpriteFont* font = GetFont(size);
        Tbuf<320> text;
        FillText(Tptr(GetText(Text("StrFmtSelectedFavouriteX"))), favourite->iTitle, text);
        TTextExtent block;
        iCanvas->MeasureTextBalanced(block, text.PtrZ(), RectWidth(box), font);
        const int32_t centre = (box.top + box.bottom) / 2;
        int32_t textTop = centre - block.iHeight / 2;
        // With a symbol, the text hangs below it instead of being centred on its own. For a box
        // centre of 120 and a symbol 40 high, the symbol starts at 120 - 20 - 12 = 88 and the text
        // at 88 + 40 + 3 = 131.
        if (const CSprite* symbol = GetImage(KSymbolSet, KSymbolFrame)) {
            const int32_t top = centre - symbol->Height() / 2 - 12;
            iCanvas->DrawSprite(TPoint((box.left + box.right - symbol->Width()) / 2, top), symbol, 1);
            textTop = top + symbol->Height() + 3;
        }
        SetTextColours(colour, KIndexBlack);
        TTextExtent drawn;
        DrawTextBox(drawn, KTextCentre | KTextWrap, text, TRect(box.left, textTop, box.right, box.bottom), font);
        ResetTextStyle();
    }
    CTitledGadget::Draw();
    ClearHotspotHighlights();
}

int32_t CMaintainFavGadget::HandleCommand(int32_t aCode) {
    int32_t code = aCode;
    AdjustKeyForHandedness(code);
    switch (code) {
        case 6:
        case 8:
        case KKeySelect:
        case KKeyBack: Close(); return 1;
        case 14:
        case 'R':
        case 'r': RunCommand(KRename); return 1;
        case 15:
        case 26:
        case 'D':
        case 'd': RunCommand(KDelete); return 1;
        default: return 0;
    }
}

int32_t CMaintainFavGadget::PointerUp(const TPoint& aPoint) {
    const int32_t hotspot = FindHotspotAt(aPoint, KHotspotTouchable);
    CTitledGadget::PointerUp(aPoint);
    const bool phone = places::IsPhoneBuild(places::DeviceModel());
    // A release that hits no hotspot keeps this value and so closes the screen, while a hotspot
    // other than the buttons returns below without running a command.
    int32_t command = KKeySelect;
    if (hotspot == KButton1) command = phone ? 'd' : KKeyBack;
    else if (hotspot == KButton2) command = 'r';
    else if (hotspot == KButton3 && !phone) command = 'd';
    else if (hotspot >= 0) return hotspot;
    HandleCommand(command);
    return hotspot;
}

void CMaintainFavGadget::RunCommand(int32_t aCommand) {
    CGameSettings* settings = GetSettings();
    const TLocation* favourite = Favourite();
    if (!settings || !favourite) {
        Close();
        return;
    }
    if (aCommand == KRename) {
        // The favourite goes while the adder asks for its new name; it comes
        // back when the adder stores nothing.
        iSaved = *favourite;
        // The copy above has to come first: after the removal the index no longer stands for this
        // favourite.
        settings->iFavourites.Remove(*iIndex);
        // ChildResult decides by iStored whether to restore the favourite, so a result left from
        // an earlier rename must not remain.
        iAdder.ClearResult();
        iAdder.iLocation = iSaved;
        OpenGadget(CTask_FavAdder::KGadgetNumber, &iAdder, KRename);
        return;
    }
    // Nothing is deleted yet; the removal waits for the answer in ChildResult.
    if (aCommand == KDelete) {
        iQuery = TParamsQueryGadget();
        iQuery.SetWithText(1, Text("StrQueryDelete"), Text("StrCONFIRM"), favourite->iTitle);
        OpenGadget(places::KGadgetQuery, &iQuery, KDelete);
    }
}

// The code is the one given to OpenGadget, which tells the rename from the delete question.
void CMaintainFavGadget::ChildResult(int32_t aCode) {
    CGameSettings* settings = GetSettings();
    switch (aCode) {
        case KRename:
            if (settings && !iAdder.iStored) {
                settings->iFavourites.Add(iSaved, 1);
                if (iEnvironment) iEnvironment->ScheduleSettingsSave(0);
            }
            Close();
            return;
        case KDelete:
            if (settings && iQuery.iAnswerAffirmative) {
                if (const TLocation* favourite = Favourite()) {
                    const Tbuf<256> title(favourite->iTitle);
                    // The frequent destination is found by title, so its slot is freed while the
                    // favourite is still there to supply the name.
                    TFrequentDestinations(*settings).Remove(title);
                    settings->iFavourites.Remove(*iIndex);
                    FlashTextById(Text("StrFavouriteDeleted"), destination::KFlashShort);
                    if (iEnvironment) iEnvironment->ScheduleSettingsSave(0);
                }
            }
            Close();
            return;
        default: Layout(); return;
    }
}
