/*
 * Pages through a tutorial whose contents and order depend on the device. Start decodes the
 * parameter, picks a page table and sets iIndex; Next, Back and Previous then move that index or
 * close the screen, and Layout and DrawBody show the page it points at. A page number is the
 * chapter times 100 plus a position, with 99 for a chapter's last page and 9999 for the end of the
 * table. PageRule decides which pages Next passes over on this device. A question page opens a
 * query gadget, whose answer returns through ChildResult as an ordinary command.
 */
#include "screens/info/Tutorial.h"

#include <algorithm>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentServices.h"
#include "app/settings/GameSettings.h"
#include "device/HardwareParts.h"
#include "device/ModelRules.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "device/language/StringNames.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"
#include "screens/info/InfoDrawing.h"
#include "screens/info/InfoScreens.h"
#include "ui/framework/GadgetController.h"

namespace {

constexpr int32_t KFeatureTraffic = 21;
constexpr int32_t KFeatureBuddies = 15;
constexpr int32_t KFeatureNewStyleArtwork = 156;
constexpr int32_t KFeatureSimpleMainMenu = 231;
constexpr int32_t KWellKnownFile = 132;
constexpr int32_t KSoundNext = 34;
constexpr int32_t KSoundPrevious = 35;
constexpr int32_t KOverlayHdNotice = 0x4000;
constexpr int32_t KOverlayTutorial = 0x800000;

// A chapter number and its page count; PageTable turns the pair into single numbered pages.
struct TChapter {
    int32_t iChapter;
    int32_t iPages;
};

// The chapters of each table, in order (the record counts include the end).
const std::vector<TChapter>& Chapters(CTutorialGadget::TTable aTable) {
    using T = CTutorialGadget;
    // Indexed by TTable, so the rows must stand in the order of that enum. The assertion below
    // checks the number of rows, not their order. Within a row the order is the paging order and
    // need not be numeric: EModel49 has chapter 21 before 20.
    static const std::vector<TChapter> KTables[] = {
        /* EPhone */ {{0, 1}, {10, 6}, {11, 9}, {13, 8}, {14, 4}, {15, 6}, {18, 5}, {20, 1}, {30, 1}, {40, 1}, {50, 1}},
        /* EModel27 */ {{0, 1}, {10, 10}, {11, 9}, {12, 7}, {13, 8}, {14, 4}, {15, 5}, {16, 14}, {17, 15}, {18, 5},
                        {20, 1}, {30, 1}, {40, 1}, {50, 1}},
        /* EModel39 */ {{0, 1}, {10, 12}, {11, 9}, {12, 7}, {13, 7}, {14, 4}, {15, 5}, {16, 14}, {17, 15}, {18, 5},
                        {20, 1}, {21, 7}, {22, 8}, {30, 1}, {40, 1}, {50, 1}},
        /* EModel43 */ {{0, 1}, {10, 12}, {16, 10}},
        /* EModel49 */ {{0, 1}, {10, 12}, {11, 9}, {12, 7}, {13, 7}, {14, 4}, {16, 10}, {21, 8}, {20, 1}, {30, 1},
                        {40, 1}, {50, 1}},
        /* EModel45 */ {{0, 1}, {10, 12}, {16, 10}},
        /* EModel23 */ {{0, 1}, {10, 10}, {11, 9}, {12, 7}, {13, 8}, {15, 5}, {16, 14}, {18, 5}, {20, 1}, {30, 1},
                        {40, 1}, {50, 1}},
        /* EModel22 */ {{10, 12}, {11, 9}, {12, 7}, {13, 8}, {14, 4}, {15, 6}, {16, 14}, {17, 16}, {18, 5}, {19, 7},
                        {20, 1}, {21, 7}, {22, 7}, {30, 1}, {40, 1}, {50, 1}},
        /* EBluetooth */ {{10, 10}, {11, 9}, {12, 7}, {13, 8}, {14, 4}, {15, 6}, {16, 14}, {18, 5}, {19, 3}, {20, 1},
                          {30, 1}, {40, 1}, {50, 1}},
        /* EOther */ {{10, 10}, {11, 9}, {12, 7}, {13, 8}, {14, 4}, {18, 2}, {20, 1}, {30, 1}, {40, 1}},
        /* ETraffic */ {{10, 10}, {11, 9}, {12, 7}, {13, 8}, {14, 4}, {15, 15}, {18, 5}, {19, 3}, {20, 1}, {30, 1},
                        {40, 1}, {50, 1}},
    };
    static_assert(sizeof KTables / sizeof KTables[0] == T::ETraffic + 1);
    return KTables[aTable];
}

bool IsPhoneModel(int32_t aModel) { return aModel >= 3000 && aModel <= 3999; }
bool InModels(int32_t aModel, std::initializer_list<int32_t> aModels) {
    return std::find(aModels.begin(), aModels.end(), aModel) != aModels.end();
}
// The tables whose chapters 15 to 17 follow the traffic receiver.
bool TrafficTable(CTutorialGadget::TTable aTable) {
    using T = CTutorialGadget;
    return aTable == T::EModel22 || aTable == T::EModel27 || aTable == T::EModel39 || aTable == T::EModel43 ||
           aTable == T::EModel49;
}
bool GroupCModel(int32_t aModel) {
    return InModels(aModel, {22, 25, 29, 12, 13, 30, 39, 40, 41, 42, 44, 68, 45, 49, 69, 70, 50, 51});
}

}  // namespace

CTutorialGadget::CTutorialGadget(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 11) {
    iClassName = "CTutorialGadget";
}

// The order of the tests matters. Models 45, 49, 69 and 70 get EModel39 when file 132 exists;
// without it 49 has its own table and the other three fall through to EModel45. Bluetooth is
// considered only for models that no earlier test has claimed.
CTutorialGadget::TTable CTutorialGadget::ChooseTable(int32_t aModel, int32_t aStartPage, int32_t aFeature21,
                                                     int32_t aBluetooth, int32_t aFile132) {
    TTable table = EOther;
    if (IsPhoneModel(aModel)) table = EPhone;
    else if (aModel == 27) table = EModel27;
    else if (InModels(aModel, {39, 40, 41, 44, 68}) || (InModels(aModel, {45, 49, 69, 70}) && aFile132)) table = EModel39;
    else if (aModel == 43) table = EModel43;
    else if (aModel == 49) table = EModel49;
    else if (InModels(aModel, {45, 69, 70, 50, 51})) table = EModel45;
    else if (InModels(aModel, {23, 26, 37})) table = EModel23;
    else if (InModels(aModel, {22, 29, 30, 42})) table = EModel22;
    else if (aBluetooth) table = EBluetooth;
    // The traffic pages for the tables that do not change their start page.
    const bool adjusts = table == EModel22 || table == EModel39 || table == EModel43 || table == EModel45 || table == EModel49;
    // Replaces the table chosen above, even the phone table, when the tutorial is opened at the
    // traffic pages. Tables for which AdjustStartPage moves pages 1500 and 1501 keep their own
    // chapters instead.
    if ((aStartPage == 1500 || aStartPage == 1501) && aFeature21 && !adjusts) table = ETraffic;
    return table;
}

// Callers name a general page, and the tables in question keep that subject in another chapter.
// Page 1501 becomes 1701 when both the receiver and feature 21 are there, otherwise 1601. Pages
// 2100 and 2101 move to chapter 22 for models outside group C.
int32_t CTutorialGadget::AdjustStartPage(TTable aTable, int32_t aPage, int32_t aModel, int32_t aFeature21,
                                         int32_t aTraffic) {
    const bool adjusts = aTable == EModel22 || aTable == EModel39 || aTable == EModel43 || aTable == EModel45 ||
                         aTable == EModel49;
    if ((aPage == 1500 || aPage == 1501) && adjusts) return aPage + (!aTraffic || !aFeature21 ? 100 : 200);
    if ((aPage == 2100 || aPage == 2101) && (aTable == EModel22 || aTable == EModel39) && !GroupCModel(aModel))
        return aPage + 100;
    return aPage;
}

// Expands the chapters into one flat list. A chapter {10, 6} becomes pages 1000 to 1004 and then
// 1099, while a chapter of one page has just its 99 page, such as 2099.
std::vector<TTutorialPage> CTutorialGadget::PageTable(TTable aTable) {
    // The texts of the pages are the product's help texts in turn; the
    // numbers and kinds are what the navigation relies on.
    static const char* const KTexts[] = {"StrHelpText00", "StrHelpText01", "StrHelpText02", "StrHelpText03",
                                         "StrHelpText04", "StrHelpText05", "StrHelpText06", "StrHelpText07",
                                         "StrHelpText08", "StrHelpText09", "StrHelpText10", "StrHelpText11",
                                         "StrHelpText12", "StrHelpText13", "StrHelpText14"};
    std::vector<TTutorialPage> pages;
    int32_t n = 0;
    for (const TChapter& chapter : Chapters(aTable)) {
        for (int32_t i = 0; i < chapter.iPages; ++i) {
            TTutorialPage page;
            const bool last = i == chapter.iPages - 1;
            page.iPage = chapter.iChapter * 100 + (last ? 99 : i);
            // The counter runs on across chapters and wraps after the 15 texts. It also advances
            // for pages whose text is replaced below, so in the phone table page 1001 gets the
            // third text.
            page.iText = StringNumberOfName(KTexts[n++ % (sizeof KTexts / sizeof KTexts[0])]);
            if (chapter.iChapter == 0) page.iText = StringNumberOfName("StrHowToZoomText");
            if (page.iPage == 1000) {
                page.iKind = TTutorialPage::KQuestion;
                page.iText = StringNumberOfName("StrHelpText20");
            }
            pages.push_back(page);
        }
    }
    // A default page closes the list as its end record. Start relies on it as the place to land
    // when the wanted page is not found.
    pages.push_back(TTutorialPage());
    return pages;
}

void CTutorialGadget::ApplyProductName(Tdes& aText, int32_t aModel, int32_t aSimpleMenu, int32_t aFile132,
                                       const Tdes& aDeviceName) {
    const int32_t at = aText.Find(Tptr("Pelmar Navigator"));
    if (at <= 0) return;
    Tbuf<64> name;
    if (IsPhoneModel(aModel)) name.CopyZ("DORVAN");
    else if (aModel == 9 || aModel == 20) name.CopyZ("MATLOW");
    else if (aSimpleMenu) name.Copy(aDeviceName);
    else if (InModels(aModel, {27, 40, 41, 49}) || (InModels(aModel, {45, 49, 69, 70}) && aFile132)) name.CopyZ("BRELT");
    else if (IsModelGroupD() || IsModelGroupA()) name.CopyZ("SOREL");
    else if (aModel == 44 || aModel == 68) name.CopyZ("BRELTIX");
    else name.CopyZ("VANTA");
    // The matched name has a first word and a space, 7 characters together, which stay. Its second
    // word of 9 characters gives way to the name chosen above: for a match at 4, the characters
    // from 11 to 19 are replaced. Later occurrences in the same text are left alone.
    const int32_t from = at + 7;  // after "Pelmar "
    aText.Delete(from, 9);
    aText.Insert(from, name);
}

// The parameter is a page number with two flag bits mixed in, which must be masked off before the
// number is compared with the table. The table has to be chosen before the start page is adjusted,
// since the adjustment depends on it.
void CTutorialGadget::Start(void* aParameters) {
    const int32_t value = ParameterWord(aParameters);
    iSkipChapter = (value & KSkipChapter) ? 1 : 0;
    iRunOnce = (value & KRunOnce) ? 1 : 0;
    int32_t page = value & ~(KSkipChapter | KRunOnce);
    iClosed = 0;
    const int32_t model = CurrentModelId();
    const int32_t feature21 = IsFeatureEnabled(KFeatureTraffic);
    const int32_t traffic = iEnvironment ? iEnvironment->IsTmcReceiverAttached() : 0;
    if (iTestTable) {
        iTable = iTestKind;
    } else {
        const int32_t bluetooth = CPDDevice::Instance().BluetoothMgr().IsAvailable();
        iTable = ChooseTable(model, page, feature21, bluetooth, WellKnownFileExists(KWellKnownFile));
        iPages = PageTable(iTable);
    }
    page = AdjustStartPage(iTable, page, model, feature21, traffic);
    const std::vector<TTutorialPage>& pages = Pages();
    // Starts from the end record, so an unknown page shows an empty body and the first Next closes
    // the screen.
    iIndex = int32_t(pages.size()) - 1;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].iPage == page) {
            iIndex = int32_t(i);
            break;
        }
    }
    // Previous does not go back beyond this index, so the reader stays within what was opened.
    iStartIndex = iIndex;
    iFrame = 0;
    Prepare();
}

// An index outside the table reads as 9999, the same number as the end record, so callers need no
// range check of their own.
int32_t CTutorialGadget::CurrentPage() const {
    const std::vector<TTutorialPage>& pages = Pages();
    return iIndex >= 0 && iIndex < int32_t(pages.size()) ? pages[size_t(iIndex)].iPage : 9999;
}

int32_t CTutorialGadget::IsEnd(int32_t aIndex) const {
    const std::vector<TTutorialPage>& pages = Pages();
    return aIndex < 0 || aIndex >= int32_t(pages.size()) || pages[size_t(aIndex)].iPage == 9999;
}

void CTutorialGadget::Prepare() { Layout(); }

void CTutorialGadget::Finish() {
    iClosed = 1;
    CloseWithResult(0);
}

// Tells whether a page is shown, passed over or ends the tutorial. It works from the device record
// it is given, though the tables of pages are filtered only while moving forward: Start does not
// ask it.
int32_t CTutorialGadget::PageRule(TTable aTable, int32_t aPage, int32_t aRunOnce, const TDevice& aDevice) {
    const int32_t chapter = aPage / 100;
    if (TrafficTable(aTable)) {
        // In these tables page 1798 is passed over on every model but 42. On model 42 page 1799
        // closes the tutorial, or is passed over in a run-once tour so that the tour can go on to
        // later chapters.
        if (aPage == 1799 && aDevice.iModel == 42) return aRunOnce ? EPassOver : EClose;
        if (chapter == 15 || (chapter == 16 && !aDevice.iTrafficReceiver && aDevice.iTrafficFeature) ||
            (chapter == 17 && !aDevice.iTrafficFeature) || (aPage == 1798 && aDevice.iModel != 42))
            return EPassOver;
    }
    if (chapter == 18 && !aDevice.iBuddies) return EPassOver;
    if (chapter == 19 && !aDevice.iFmTransmitter) return EPassOver;
    // These are the one-page chapters 20, 30, 40 and 50. Paging forward skips them, but they can
    // still be shown when the tutorial is opened directly at one of them.
    if (aPage == 2099 || aPage == 3099 || aPage == 4099 || aPage == 5099) return EPassOver;
    // For these two tables chapters 21 and 22 are alternatives: models of group C see 21, the
    // others 22.
    if ((aTable == EModel22 || aTable == EModel39) &&
        ((chapter == 21 && !GroupCModel(aDevice.iModel)) || (chapter == 22 && GroupCModel(aDevice.iModel))))
        return EPassOver;
    return EKeep;
}

CTutorialGadget::TDevice CTutorialGadget::Device() const {
    TDevice device;
    device.iModel = CurrentModelId();
    device.iTrafficFeature = IsFeatureEnabled(KFeatureTraffic);
    device.iBuddies = IsFeatureEnabled(KFeatureBuddies);
    device.iTrafficReceiver = iEnvironment && iEnvironment->IsTmcReceiverAttached() ? 1 : 0;
    device.iFmTransmitter = CPDDevice::Instance().RadioTransmitter().IsAvailable();
    return device;
}

// Finds the first page from aIndex on that is not passed over. The result may be the end of the
// table, so callers must test it with IsEnd. aClose is set when the search stopped at a page that
// ends the tutorial.
int32_t CTutorialGadget::PassOver(int32_t aIndex, int32_t& aClose) const {
    const std::vector<TTutorialPage>& pages = Pages();
    const TDevice device = Device();
    aClose = 0;
    for (; !IsEnd(aIndex); ++aIndex) {
        const int32_t rule = PageRule(iTable, pages[size_t(aIndex)].iPage, iRunOnce, device);
        if (rule == EClose) aClose = 1;
        if (rule != EPassOver) break;
    }
    return aIndex;
}

void CTutorialGadget::Turned(int32_t aSound) {
    PlaySound(aSound);
    Layout();
}

// In normal use the tutorial covers one chapter: Next on its 99 page closes it. In a run-once tour
// it continues, for example from 1099 to 1100, until no page is left.
void CTutorialGadget::Next() {
    const int32_t page = CurrentPage();
    if (page % 100 == 99 && !iRunOnce) {
        Finish();
        return;
    }
    // The run-once word is cleared only here, when the tour has reached its end. Leaving through
    // Back does not touch it.
    auto end = [this] {
        if (iRunOnce)
            if (CGameSettings* settings = GetSettings()) (*settings)[KWordRunOnce] = 0;
        Finish();
    };
    if (IsEnd(iIndex + 1)) {
        end();
        return;
    }
    int32_t close = 0;
    const int32_t next = PassOver(iIndex + 1, close);
    if (close) {
        Finish();
        return;
    }
    if (IsEnd(next)) {
        end();
        return;
    }
    iIndex = next;
    iFrame = 1;
    Turned(KSoundNext);
}

// Tries its meanings in order: skip the chapter, end an overlay, close the tutorial. Just one of
// them happens per call.
void CTutorialGadget::Back() {
    const std::vector<TTutorialPage>& pages = Pages();
    // On a chapter's first page, with the skip flag given, Back means go past this chapter. In the
    // phone table page 1000 is at index 1 and 1099 at index 6, so the tutorial moves to index 7,
    // page 1100. If nothing follows the chapter, the ordinary ways of leaving below apply.
    if (iSkipChapter && CurrentPage() % 100 == 0) {
        const int32_t chapter = CurrentPage() / 100;
        int32_t i = iIndex;
        while (!IsEnd(i) && pages[size_t(i)].iPage / 100 == chapter && pages[size_t(i)].iPage % 100 != 99) ++i;
        if (!IsEnd(i) && !IsEnd(i + 1)) {
            iIndex = i + 1;
            iFrame = 1;
            Turned(KSoundNext);
            return;
        }
    }
    // While an overlay is up, Back ends just that overlay and returns without Finish. The bit of
    // the HD notice is tested before the tutorial's own, so it goes first when both are set.
    if (iEnvironment && iController && (iController->OverlayMask() & KOverlayHdNotice)) {
        iEnvironment->Services().EndUsbOverlay();
        return;
    }
    if (iController && (iController->OverlayMask() & KOverlayTutorial)) {
        iController->EndOverlay(KOverlayTutorial);
        return;
    }
    Finish();
}

void CTutorialGadget::Previous() {
    if (iIndex <= iStartIndex) return;
    --iIndex;
    iFrame = 1;
    Turned(KSoundPrevious);
}

void CTutorialGadget::Layout() {
    CTitledGadget::Layout();
    if (!iCanvas) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    // The first match wins, so the exact width 216 must come before the range up to 240. The
    // largest sizes need both sides to be big: 480 x 480 gives 9, while 480 x 272 falls through to
    // 6.
    iLargeFont = w <= 160 ? 1 : w <= 176 ? 2 : w == 216 ? 4 : w <= 240 ? 5 : (w >= 480 && h >= 480) ? 9
                 : (w == 320 && h == 320) ? 7 : (w >= 320 && h >= 320) ? 8 : 6;
    const std::vector<TTutorialPage>& pages = Pages();
    const bool question = !IsEnd(iIndex) && pages[size_t(iIndex)].iKind == TTutorialPage::KQuestion;
    TRect body(0, 0, w, h);
    if (IsPhoneModel(CurrentModelId())) {
        SetTitleColourScheme(0);
        if (!question) {
            // The same two conditions make Next close the tutorial, so the buttons say finished
            // exactly on such a page. Both labels change, because on that page there is nothing
            // left to cancel.
            const bool last = (CurrentPage() % 100 == 99 && !iRunOnce) || IsEnd(iIndex + 1);
            SetTitle(-1, last ? StringNumberOfName("StrFinished") : StringNumberOfName("StrCancel"), 0);
            SetExtraButtons(last ? StringNumberOfName("StrFinished") : StringNumberOfName("StrNext"), -1);
            LayoutBottomButtons(body);
        }
    }
    // DrawBody takes its drawing area from this hotspot and draws nothing while it is absent.
    AddHotspot(KBody, body, KHotspotTouchable);
    // The query opens only while the tutorial itself is the current gadget; without this test a
    // new layout under an open query would open another one. iQuestion is a member because its
    // address is handed over and ChildResult reads the answer from it later.
    if (question && iController && iController->CurrentGadget() == this) {
        iQuestion = TParamsQueryGadget();
        iQuestion.Set(0, pages[size_t(iIndex)].iText, -1, nullptr, nullptr);
        OpenGadget(CGenericQueryGadget::KGadgetNumber, &iQuestion, KQuestionCode);
    }
    Invalidate();
}

void CTutorialGadget::Update() {
    CTitledGadget::Update();
    const std::vector<TTutorialPage>& pages = Pages();
    if (IsEnd(iIndex) || pages[size_t(iIndex)].iKind != TTutorialPage::KAnimated) return;
    // Time is cut into half-second phases and the frame advances once when the phase changes,
    // however often Update runs. The four frames thus take two seconds.
    const int32_t phase = int32_t(Now() / 500);
    if (phase == iBlinkPhase) return;
    iBlinkPhase = phase;
    iFrame = (iFrame + 1) % 4;
    HighlightHotspot(KBody);
}

// The body first, then the title band, the bottom bar and the flash
// message over everything, as on every screen.
void CTutorialGadget::Draw() {
    DrawBody();
    CTitledGadget::Draw();
}

void CTutorialGadget::DrawBody() {
    if (!iCanvas || !IsHotspotPresent(KBody)) return;
    const TRect area = GetHotspot(KBody).Rect();
    // A page of its own over the whole body (the theme's box image is a
    // panel, not a page, so the page is plain).
    iCanvas->FillRect(area, KIndexWhite, KFlatFill);
    if (IsEnd(iIndex)) return;
    const TTutorialPage& page = Pages()[size_t(iIndex)];
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    TRect text = area;
    // The picture at the bottom, the text above it.
    const CSprite* picture = nullptr;
    if (page.iKind == TTutorialPage::KPicture) picture = GetImage(page.iImage, 0);
    if (page.iKind == TTutorialPage::KAnimated) {
        // On a fixed display the picture stays at the last of the four frames.
        const int32_t frame = UiState().iFixedDisplay ? 3 : iFrame;
        picture = GetImage(page.iAnimation[frame], 0);
    }
    if (picture) {
        TPoint size(picture->Width(), picture->Height());
        // Pictures of 176 x 232 get fixed sizes by screen height: 117 x 154 below 320, half as
        // large again from 480, double from 640, and their own size in between. Other pictures 232
        // high are scaled against 320 on small screens and doubled when both sides reach 480; a
        // 320 x 232 picture on 240 x 240 becomes 240 x 174.
        if (size.x == 176 && size.y == 232) {
            size = h < 320 ? TPoint(117, 154) : h >= 640 ? TPoint(352, 464) : h >= 480 ? TPoint(264, 348) : size;
        } else if (size.y == 232 && w < 320 && h < 320) {
            size = TPoint(w * size.x / 320, h * 232 / 320);
        } else if (size.y == 232 && w >= 480 && h >= 480) {
            size = TPoint(size.x * 2, size.y * 2);
        }
        TRect at;
        if (IsFeatureEnabled(KFeatureNewStyleArtwork)) {
            const TPoint c = area.Center();
            // The right and bottom edges are built from the left and top plus the full size, so an
            // odd size loses no pixel to the halving.
            at = TRect(c.x - size.x / 2, c.y - 72 - size.y / 2, c.x - size.x / 2 + size.x, c.y - 72 - size.y / 2 + size.y);
        } else {
            const int32_t raise = size.y == 232 && h > 240 && h < 480 ? (h - 320) / 3 : 0;
            at = TRect((area.left + area.right - size.x) / 2, area.bottom - size.y - raise,
                       (area.left + area.right + size.x) / 2, area.bottom - raise);
        }
        iCanvas->DrawSpriteStretched(at, picture, 1, 0);
        // The text may reach 8 pixels into the top of the picture.
        text.bottom = std::min(text.bottom, at.top + 8);
    }
    if (page.iKind == TTutorialPage::KCaptioned) {
        // For this kind iImage holds two numbers: the image set in the upper 16 bits and the
        // picture within it in the lower 16.
        const CSprite* sprite = GetImage(page.iImage >> 16, page.iImage & 0xFFFF);
        const int32_t captionFont = w <= 176 ? 0 : w <= 320 ? 2 : 5;
        const int32_t captionHeight = GetFont(captionFont) ? GetFont(captionFont)->Height() : 0;
        // Room for the sprite, two caption lines, 8 pixels of spacing and a tenth of the body. A
        // sprite 60 high with a 14-pixel font in a body of 240 gives 60 + 28 + 8 + 24 = 120, and
        // the main text starts below that.
        const int32_t band = (sprite ? sprite->Height() : 0) + 2 * captionHeight + 8 + (area.bottom - area.top) / 10;
        const TRect top(area.left, area.top, area.right, area.top + band);
        if (sprite) iCanvas->DrawSprite(TPoint((top.left + top.right - sprite->Width()) / 2, top.top + 4), sprite, 1);
        const char* caption = GetText(page.iSecondText);
        SetTextColourSingle(IsFeatureEnabled(KFeatureNewStyleArtwork) || !HasThemeColour(44) ? KIndexBlack : GetThemeColour(44));
        TTextExtent extent;
        iCanvas->DrawText(extent, KTextCentre, caption ? caption : "",
                          TRect(top.left, top.bottom - 2 * captionHeight - 4, top.right, top.bottom), GetFont(captionFont));
        ResetTextStyle();
        text.top = top.bottom;
    }
    if (page.iKind == TTutorialPage::KButton) {
        // The button is two text lines high, or 24 pixels if the font is missing, and the main
        // text moves down to 4 pixels below it.
        const int32_t height = GetFont(iLargeFont) ? GetFont(iLargeFont)->Height() * 2 : 24;
        TRect button(area.left + w / 8, area.top + 4, area.right - w / 8, area.top + 4 + height);
        DrawButtonFrame(button, KIndexWhite, 0, 0);
        const char* label = GetText(page.iSecondText);
        TTextExtent extent;
        iCanvas->DrawText(extent, KTextCentre | KTextMiddle, label ? label : "", button, GetFont(iLargeFont));
        text.top = button.bottom + 4;
    }
    const char* main = GetText(page.iText);
    // A private copy, since ApplyProductName edits the text in place.
    Tbuf<1024> shown(Tptr(main ? main : ""));
    Tbuf<64> device(CPDDevice::Instance().ProductName());
    ApplyProductName(shown, CurrentModelId(), IsFeatureEnabled(KFeatureSimpleMainMenu),
                     WellKnownFileExists(KWellKnownFile), device);
    text.Shrink(w / 32, w / 32);
    const char* body = shown.CStr();
    int32_t size = iLargeFont;
    TTextExtent extent;
    // Shrinks the font from the layout's size until the wrapped text fits what the picture,
    // caption or button has left. Size 0 is the unmeasured last resort.
    for (; size > 0; --size) {
        if (!GetFont(size)) continue;
        iCanvas->MeasureTextBalanced(extent, body, text.right - text.left, GetFont(size));
        if (extent.iHeight <= text.bottom - text.top && !extent.iOverflow) break;
    }
    SetTextColours(MakeColour(32, 82, 187), KIndexWhite);
    infodraw::DrawWrappedCentred(*iCanvas, body, text, GetFont(size));
    ResetTextStyle();
}

// Reports every code as handled, so unknown commands have no effect here but are not passed on
// either.
int32_t CTutorialGadget::HandleCommand(int32_t aCode) {
    switch (aCode) {
        case KKeySelect: case 14: case KKeyDown: case KKeyRight: case 26:
        case 'C': case 'J': case 'Y': case 'c': case 'j': case 'y':
            Next();
            return 1;
        case 6: case 8: case 15: case KKeyBack: case 'N': case 'n': Back(); return 1;
        case KKeyUp: case KKeyLeft: Previous(); return 1;
        default: return 1;
    }
}

// A tap goes forward wherever it lands, except on the first button of a phone model, which acts as
// Back.
int32_t CTutorialGadget::PointerUp(const TPoint& aPoint) {
    const int32_t index = CTitledGadget::PointerUp(aPoint);
    if (IsPhoneModel(CurrentModelId()) && index == KButton1) HandleCommand(KKeyBack);
    else HandleCommand(KKeySelect);
    return index;
}

// A yes on the question page turns to the next page and anything else goes Back. With the skip
// flag set, a no therefore jumps over the question's chapter instead of closing the tutorial.
void CTutorialGadget::ChildResult(int32_t aCode) {
    if (aCode != KQuestionCode) return;
    HandleCommand(iQuestion.iAnswerAffirmative ? KKeySelect : KKeyBack);
}
