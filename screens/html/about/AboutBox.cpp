#include "screens/html/about/AboutBox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/spatial/Regions.h"
#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentServices.h"
#include "app/settings/GameSettings.h"
#include "device/HardwareMonitor.h"
#include "device/ModelRules.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/GameFile.h"
#include "foundation/text/TextUtil.h"
#include "foundation/time/DateText.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"
#include "poi/corrections/MapCorrections.h"
#include "screens/html/about/LegalWarning.h"
#include "screens/preferences/StartScreen.h"
#include "tracking/GpsTracker.h"
#include "ui/framework/GadgetController.h"

namespace {

enum : int32_t {
    KTextFinished = 9, KTextNotFound = 626, KTextOs = 627, KTextAboutFrame = 629, KTextAboutMobile = 630,
    KTextCopyright = 1078, KTextRouteDemo = 1351, KTextBuild = 2039, KTextLanguage0 = 2041, KTextGsmStatus = 3931
};
enum : int32_t { KWordLanguage = 2 };
enum : int32_t { KFeatureMp3 = 42, KFeaturePlimsey = 24, KFeatureSimplePlanRoute = 233 };
enum : int32_t { KFileDemoScript = 45, KFileServiceDiscovery = 48, KFileCensor = 128 };
constexpr int32_t KDirectoryArt = 36, KDirectoryRaster = 23;
constexpr int32_t KThemeBodyBox = 5;
constexpr int32_t KQuestionIcon = 982;
constexpr int32_t KBackgroundPicture = 444;
constexpr int32_t KDemoMovingSpeed = 9;
constexpr const char* KMakerAddress = "navigator.example.org";
constexpr const char* KTestServer = "Pelmar RUZEVU test-server";

bool Within(int32_t aValue, int32_t aLow, int32_t aHigh) { return aValue >= aLow && aValue <= aHigh; }

// Appends only as much as fits: with a maximum of 10 bytes and 7 in use, a text of 5 gives its
// first 3 bytes. A full buffer takes nothing, and the caller is not told that text was cut.
void AppendZ(Tdes& aOut, const char* aText) {
    const int32_t room = aOut.MaxLength() - aOut.ByteLength();
    const int32_t length = int32_t(std::strlen(aText));
    aOut.AppendBytes(aText, std::min(length, std::max(0, room)));
}

// The credits of the copyright page. Their wording is this system's own;
// which of them a page carries follows the unit, its map and its features.
constexpr const char* KCreditOpenStreetMap =
    "<B>Map data</B><BR>&copy; OpenStreetMap contributors. The map data is available under the Open Database "
    "Licence (ODbL); see www.openstreetmap.org/copyright.<BR><BR>";
constexpr const char* KCreditNorthAmerica =
    "<B>Map data</B><BR>&copy; the map data's suppliers. The full legal notices of the map data are on the "
    "maker's web site.<BR><BR>";
constexpr const char* KCreditSouthAmerica =
    "<B>Map data</B><BR>&copy; the map data's two suppliers of South America.<BR><BR>";
constexpr const char* KCreditSupplier[4] = {
    "<B>Map data</B><BR>&copy; the supplier of this map (2).<BR><BR>",
    "<B>Map data</B><BR>&copy; the supplier of this map (3).<BR><BR>",
    "<B>Map data</B><BR>&copy; the supplier of this map (4).<BR><BR>",
    "<B>Map data</B><BR>&copy; the supplier of this map (10).<BR><BR>",
};
constexpr const char* KCreditChinaMaps = "<B>Taiwan and China</B><BR>&copy; the map data's suppliers of Taiwan and China.<BR><BR>";
constexpr const char* KCreditFonts =
    "Portions of this software are copyright &copy; The FreeType Project (www.freetype.org). All rights "
    "reserved.<BR>The Chinese font: Droid Sans Fallback, under the Apache License 2.0.<BR>The handwriting "
    "recogniser, where one is installed, is its maker's.<BR><BR>";
constexpr const char* KCreditNoise = "The noise reduction of the microphone is licensed software.<BR><BR>";
constexpr const char* KCreditEcho = "The echo cancellation of the hands-free calls is licensed software.<BR><BR>";
constexpr const char* KCreditJpeg = "This software is based in part on the work of the Independent JPEG Group.<BR><BR>";
constexpr const char* KCreditMp3 =
    "MPEG Layer-3 audio decoding by libmpg123, under the GNU Lesser General Public License.<BR>The sample "
    "music files are their authors'.<BR>The names of audio-book services are their owners' trademarks.<BR><BR>";
constexpr const char* KCreditSatellite = "Satellite pictures &copy; their providers.<BR><BR>";
constexpr const char* KCreditFuel = "Fuel prices &copy; the fuel-price service's providers.<BR><BR>";
constexpr const char* KCreditDirectories =
    "<BR><BR>Business directories &copy; their publishers in eight countries.<BR>";

// The China map's credits when "censor.pxd" is missing: 114 characters in
// the two-byte form, 228 bytes.
constexpr const char* KChinaCredits =
    "The map data of China is published with the approval of the national surveying and mapping authority.";

}  // namespace

CAboutBox::CAboutBox(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, KHotspots) {
    iClassName = "CAboutBox";
}

void CAboutBox::VersionText(Tdes& aOut) {
    aOut.SetLength(0);
    aOut.Format("%d.%03d.%d.%s", 9, 510, 1234792, "103");
}

// The box is prepared and laid out before a tip may open over it, and the corner taps are counted
// from zero again.
void CAboutBox::Start(void*) {
    iCornerTaps = 0;
    Prepare();
    if (iEnvironment && iEnvironment->Services().CanShowTip(1, 0))
        OpenGadget(KGadgetTip, TGadgetRecord::Value(1), KResultTip);
}

// The status line depends on a marker file in the art directory, looked up here and not again at
// each draw. Setting iLastStatus to -1, which StatusValue never returns, makes the first Update
// with the line switched on redraw the body.
void CAboutBox::Prepare() {
    Tbuf<64> marker(Tptr("CacheBuilder.txt"));
    iStatusLine = ResolvedFileExists(KDirectoryArt, marker) ? 1 : 0;
    iLastStatus = -1;
    SetTitleColourScheme(4);
    Layout();
}

int32_t CAboutBox::HasModem() const {
    CHardwareMonitor* monitor = iEnvironment ? iEnvironment->GetHardwareMonitor() : nullptr;
    return monitor && monitor->IsGprsAvailable() ? 1 : 0;
}

void CAboutBox::Layout() {
    CTitledGadget::Layout();
    if (!iCanvas) return;
    Tbuf<64> name;
    GetDeviceName(name);
    SetMessageText(name.PtrZ());
    SetTitle(-1, KTextFinished, 0);
    SetExtraButtons(KTextCopyright, HasModem() ? KTextGsmStatus : -1);
    TRect body(0, 0, iCanvas->Width(), iCanvas->Height());
    LayoutTitleBar(body, 1);
    LayoutBottomButtons(body);
    AddHotspot(KBody, body, KHotspotPresent | KHotspotTouchable);
    // Under lock mode 1 a button is chosen from the start, so that command 13 has one to act on;
    // with the first button pressed it closes the box.
    if (LockMode() == 1) PressHotspot(KButton1);
    Invalidate();
}

int32_t CAboutBox::ChinaMap() const {
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    return map && map->IsChinaMap() ? 1 : 0;
}

// ---- the status line

int32_t CAboutBox::StatusValue() {
    // The map is loaded and its correction index built in one step here:
    // an open map stands at loading state 10 with no index state.
    const bool mapOpen = iEnvironment && iEnvironment->GetMapData();
    const int32_t loading = mapOpen ? 10 : 0;
    // An open map gives 10 * 256 * 256 = 655360 and no map gives 0, so Update sees a change only
    // when a map appears or goes.
    return mapOpen ? (loading * 256 + 0) * 256 : loading;
}

void CAboutBox::BuildStatusLine(Tdes& aOut) {
    // The text stays empty without the marker file, an environment or a map. With a map but no
    // corrections object the zeroed figures are printed: "server 0 0L0N0P user 0 0L0N0P".
    aOut.SetLength(0);
    if (!iStatusLine || !iEnvironment) return;
    if (!iEnvironment->GetMapData()) return;
    CMapCorrections* corrections = iEnvironment->MapCorrections();
    int32_t figures[2][4] = {};
    if (corrections) {
        CMapPatchStore* stores[2] = {&corrections->ServerStore(), &corrections->UserStore()};
        for (int32_t s = 0; s < 2; ++s) {
            const CMapPatchStore& store = *stores[s];
            // Each store gives its record total first, then L for the four types summed below, N
            // for street names and P for the EPatchPoi records. The total is taken straight from
            // the records, so it need not equal L + N + P if a store holds other types.
            figures[s][0] = int32_t(store.Records().size());
            figures[s][1] = store.CountOfType(EPatchLine) + store.CountOfType(EPatchSpeed) +
                            store.CountOfType(EPatchTurnRestriction) + store.CountOfType(EPatchRoundabout);
            figures[s][2] = store.CountOfType(EPatchStreetName);
            figures[s][3] = store.CountOfType(EPatchPoi);
        }
    }
    aOut.Format("server %d %dL%dN%dP user %d %dL%dN%dP", int(figures[0][0]), int(figures[0][1]), int(figures[0][2]),
                int(figures[0][3]), int(figures[1][0]), int(figures[1][1]), int(figures[1][2]), int(figures[1][3]));
}

void CAboutBox::Update() {
    CTitledGadget::Update();
    if (!iStatusLine) return;
    const int32_t value = StatusValue();
    if (value != iLastStatus) {
        iLastStatus = value;
        HighlightHotspot(KBody);
        Invalidate();
    }
}

// ---- the body

void CAboutBox::BuildMainText(Tdes& aOut) {
    aOut.SetLength(0);
    Tbuf<130> identity;
    if (iEnvironment) identity.Copy(iEnvironment->GetGameUtils()->IdentityText(0));
    if (identity.ByteLength() > 128) identity.SetLength(128);
    Tbuf<32> version;
    VersionText(version);
    Tbuf<64> language;
    // Language names are texts numbered in a row from KTextLanguage0, so a settings word of 3
    // picks text 2044. A null text becomes an empty string.
    language.CopyZ(GetText(KTextLanguage0 + SettingsWord(KWordLanguage)) ? GetText(KTextLanguage0 + SettingsWord(KWordLanguage)) : "");
    Tbuf<128> mapName;
    int32_t version1 = 0, version2 = 0;
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    if (map) {
        mapName.Copy(iEnvironment->CurrentMapName());
        if (mapName.ByteLength() == 0) {
            // A map without a companion file: its folder's name.
            const Tdes& folder = CFileManager::MapFolder();
            // Separators at the end are stepped over first, then the name is taken back to the one
            // before it: "maps\Europe\" gives "Europe". Both slash kinds count, and an empty
            // folder or one made only of separators gives an empty name.
            int32_t end = folder.ByteLength();
            while (end > 0 && (folder.Ptr()[end - 1] == '\\' || folder.Ptr()[end - 1] == '/')) --end;
            int32_t start = end;
            while (start > 0 && folder.Ptr()[start - 1] != '\\' && folder.Ptr()[start - 1] != '/') --start;
            mapName.AppendBytes(folder.Ptr() + start, end - start);
        }
        // The map version holds two numbers in one: 845 is shown as 8 and 45.
        version1 = map->MapVersion() / 100;
        version2 = map->MapVersion() % 100;
    }
    Tbuf<64> notFound;
    notFound.CopyZ(GetText(KTextNotFound) ? GetText(KTextNotFound) : "");
    const int32_t model = CurrentModelId();
    const bool mobile = Within(model, 3000, 3999) || Within(model, 4001, 4005) || ProductIdInGroup(0);
    Tbuf<KMainTextSize> format;
    format.CopyZ(GetText(mobile ? KTextAboutMobile : KTextAboutFrame) ? GetText(mobile ? KTextAboutMobile : KTextAboutFrame) : "");
    if (mobile) {
        FillText(format, {version, 1, 20, notFound, mapName, version1, version2, language, identity}, aOut);
        return;
    }
    CPDDevice& device = CPDDevice::Instance();
    Tbuf<64> build;
    build.Format("%d, ", 2039);
    const int32_t date = device.RamDiskVersion();
    TDateTime when;
    // The date is read as decimal digits, year first: 20110305 gives 2011, 3 and 5. A month or day
    // out of range is replaced by 1, so 20110005 becomes 5 January 2011, and if Set still refuses
    // the date, the build text goes without it.
    const int32_t year = date / 10000, month = (date / 100) % 100, day = date % 100;
    if (when.Set(year, Within(month, 1, 12) ? month : 1, Within(day, 1, 31) ? day : 1, 0, 0, 0) == 0) {
        Tbuf<48> text;
        CDateTimeFormatter().FormatDateStyleA(when, text);
        build.Append(text);
    }
    Tbuf<48> os;
    os.CopyZ(GetText(KTextOs) ? GetText(KTextOs) : "");
    const int32_t memory = int32_t(device.TotalMemory() >> 20);
    const int32_t hardware = device.BootLoaderVersion();
    FillText(format,
             {identity, version, os, device.LinuxVersion(), build, memory, memory, 0, 1, 20, hardware / 10000,
              hardware % 10000, notFound, mapName, version1, version2, language},
             aOut);
}

// The first matching line wins, so the order matters: the size 240 by 240 and the width 216 have
// to be tested before the general w < 320, which would take them too. A canvas of 480 by 272
// matches none of the tests and gets the last line.
CAboutBox::TFit CAboutBox::FitOfCanvas(int32_t aWidth, int32_t aHeight, int32_t aChinaMap) {
    // A negative x is no position: DrawBody then puts the picture at the upper left of the body
    // area.
    const TPoint corner(-1, -1);
    const int32_t w = aWidth, h = aHeight;
    if (w == 320 && h == 320) return {16, 6, 5, 2, corner, 1};
    if (w == 240 && h == 240) return {2, 4, 1, 1, corner, 1};
    if (w >= 440 && h == 320) return {16, 6, 5, 4, corner, 1};
    if (w >= 480 && h >= 480) return {32, 40, 8, 6, TPoint(172, 207), 1};
    if (w == 320 && h >= 440) return {16, 40, 5, 3, corner, 1};
    if (w <= 160 || h <= 160) return {2, 4, 0, 0, corner, 1};
    if (w <= 176) return {2, 16, 0, 0, corner, 1};
    if (w == 216) return {4, 3, 1, 0, corner, 1};
    if (w <= 208) return {2, 44, 1, 0, corner, 1};
    if (w < 320) return {8, 4, 3, 1, corner, 1};
    if (w == 320 && h == 208) return {12, 1, 2, 1, corner, 1};
    if (w == 640 && h == 200) return {16, 4, 2, 1, corner, 1};
    if (w == 320 && h == 240) return {8, 1, aChinaMap ? 1 : 2, 0, TPoint(34, 95), 2};
    return {16, 2, aChinaMap ? 3 : 4, 0, TPoint(91, 104), 1};
}

// aTop goes in as the height where the credits begin and comes back moved down by each block
// drawn, so that the caller can go on beneath them. Without the font nothing is drawn and aTop
// stays as it was.
void CAboutBox::DrawChinaCredits(const TRect& aArea, int32_t aFont, int32_t& aTop) {
    const CSpriteFont* font = GetFont(aFont);
    if (!font) return;
    auto block = [&](const Tdes& aText) {
        TTextExtent extent;
        const TRect rect(aArea.left, aTop, aArea.right, aArea.bottom);
        iCanvas->DrawTextInRect(extent, KTextWrap, aText, rect, font);
        aTop += extent.iHeight;
    };
    RGameFile file;
    if (file.Open(CFileManager::GetFilePath(KFileCensor)) == 0) {
        // Two-byte little-endian text, a byte-order mark skipped, shown in
        // blocks of 128 characters.
        uint8_t chunk[256];
        bool first = true;
        for (int32_t n = file.Read(chunk, 256); n > 0; n = file.Read(chunk, 256)) {
            int32_t at = 0;
            // Only the file's first chunk can begin with the mark; when it does, a full chunk
            // yields 127 characters and not 128.
            if (first && n >= 2 && chunk[0] == 0xFF && chunk[1] == 0xFE) at = 2;
            first = false;
            Tbuf<520> text;
            // The low byte comes first, so 0x2D followed by 0x4E gives the character 0x4E2D. The
            // test at + 1 < n keeps the second byte inside what was read, and a single byte left
            // over at the end is dropped.
            for (; at + 1 < n; at += 2) text.AppendChar(uint32_t(chunk[at] | chunk[at + 1] << 8));
            block(text);
            if (aTop >= aArea.bottom) break;
        }
        // An opened file replaces the built-in credits even when it yields no text.
        return;
    }
    Tbuf<240> text;
    for (const char* c = KChinaCredits; *c; ++c) text.AppendChar(uint32_t(uint8_t(*c)));
    block(text);
}

// The body first, then the title band, the bottom bar and the flash
// message over everything, as on every screen.
void CAboutBox::Draw() {
    DrawBody();
    CTitledGadget::Draw();
}

// Draws downwards with top as the running position: main text, China credits, web address. A
// missing font skips its part and leaves top where it was. The status line stands apart from this,
// measured from the lower edge.
void CAboutBox::DrawBody() {
    if (!iCanvas || !IsHotspotPresent(KBody)) return;
    const TRect whole = GetHotspot(KBody).Rect();
    DrawThemedBox(whole, KThemeBodyBox);
    const int32_t china = ChinaMap();
    const TFit fit = FitOfCanvas(iCanvas->Width(), iCanvas->Height(), china);
    TRect body = whole;
    body.Shrink(fit.iMarginX, fit.iMarginY);
    // The background picture, where the theme has one (not the stand-in of
    // a missing image over the text).
    const CSprite* picture = GetImage(KBackgroundPicture, 0);
    if (picture && picture != PlaceholderSprite()) {
        const TPoint at = fit.iPicture.x < 0 ? TPoint(whole.left, whole.top) : fit.iPicture;
        iCanvas->DrawSprite(at, picture, 1);
    }
    Tbuf<KMainTextSize> text;
    BuildMainText(text);
    SetTextColours(GetThemeColour(66), GetThemeColour(65));
    TTextExtent extent;
    int32_t top = body.top;
    if (const CSpriteFont* font = GetFont(fit.iMainFont)) {
        iCanvas->DrawTextInRect(extent, KTextWrap, text, body, font);
        top += extent.iHeight;
    }
    if (china) DrawChinaCredits(TRect(body.left, top, body.right, body.bottom), fit.iSecondFont, top);
    // The maker's web address, or the test server when the service
    // directory names one.
    SetTextColours(GetThemeColour(66), GetThemeColour(67));
    Tbuf<64> address;
    address.CopyZ(WellKnownFileExists(KFileServiceDiscovery) ? KTestServer : KMakerAddress);
    if (const CSpriteFont* font = GetFont(fit.iMainFont + fit.iWebFontStep)) {
        TTextExtent web;
        iCanvas->DrawTextInRect(web, KTextWrap, address, TRect(body.left, top + 2, body.right, body.bottom), font);
    }
    if (iStatusLine) {
        Tbuf<130> line;
        BuildStatusLine(line);
        if (const CSpriteFont* font = GetFont(0)) {
            SetTextColours(GetThemeColour(66), GetThemeColour(69));
            SetTextStyle(5, 100);
            TTextExtent status;
            const TRect last(whole.left + 2, whole.bottom - font->Height() - 2, whole.right - 2, whole.bottom);
            iCanvas->DrawTextInRect(status, 0, line, last, font);
        }
    }
    // The status line's style must not carry over into the title band and buttons, which Draw lets
    // the base class paint next.
    ResetTextStyle();
}

// ---- the copyright page

void CAboutBox::BuildCopyrightPage(Tdes& aOut) {
    aOut.SetLength(0);
    AppendZ(aOut, "<BODY BGCOLOR=");
    Tbuf<16> colour;
    AppendHtmlColour(GetThemeColourRgb(), colour);
    aOut.Append(colour);
    AppendZ(aOut, "><FONT COLOR=");
    colour.SetLength(0);
    // This -1 goes to AppendHtmlColour when the theme has no colour 70 or there is no palette to
    // look it up in.
    int32_t text = -1;
    if (HasThemeColour(70) && iCanvas && iCanvas->Palette()) {
        int32_t r = 0, g = 0, b = 0;
        iCanvas->Palette()->GetRgb(GetThemeColour(70), r, g, b);
        // Red takes the top byte: 255, 128, 0 gives 0xFF8000.
        text = r << 16 | g << 8 | b;
    }
    AppendHtmlColour(text, colour);
    aOut.Append(colour);
    AppendZ(aOut, "><CENTER><font size=");
    // Either limit is enough: 480 by 160 counts as small, 320 by 240 does not. Without a canvas
    // the size 3 is used.
    const bool small = iCanvas && (iCanvas->Width() < 320 || iCanvas->Height() <= 160);
    AppendZ(aOut, small ? "0>" : "3>");
    // The map data's credit, by the supplier the map names, else by the
    // part of the world it covers. The maps compiled here name none: they
    // carry OpenStreetMap's data.
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    const int32_t supplier = 0;
    if (supplier == 2 || supplier == 3 || supplier == 4 || supplier == 10) {
        AppendZ(aOut, KCreditSupplier[supplier == 10 ? 3 : supplier - 2]);
    } else {
        // Without a map both region tests are skipped and the OpenStreetMap credit is used, the
        // same as for a centre outside both Americas.
        const TPoint centre = map ? map->RegionContext().Centre() : TPoint();
        if (map && IsInNorthAmerica(centre)) AppendZ(aOut, KCreditNorthAmerica);
        else if (map && IsInSouthAmerica(centre)) AppendZ(aOut, KCreditSouthAmerica);
        else AppendZ(aOut, KCreditOpenStreetMap);
    }
    if (supplier == 6 || supplier == 7) AppendZ(aOut, KCreditChinaMaps);
    AppendZ(aOut, KCreditFonts);
    const int32_t model = CurrentModelId();
    auto oneOf = [model](std::initializer_list<int32_t> aModels) {
        return std::find(aModels.begin(), aModels.end(), model) != aModels.end();
    };
    if (oneOf({20, 9})) AppendZ(aOut, KCreditNoise);
    else if (oneOf({2, 3, 12, 13, 16, 17, 22, 29, 30, 42})) AppendZ(aOut, KCreditEcho);
    AppendZ(aOut, KCreditJpeg);
    if (IsFeatureEnabled(KFeatureMp3)) AppendZ(aOut, KCreditMp3);
    bool satellite = oneOf({12, 13, 22, 29, 30, 42});
    // The models listed above carry the credit in any case. For others the raster directory is
    // searched, and one file ending in ".sat" is enough.
    if (!satellite) {
        Tbuf<512> pattern;
        CFileManager::GetDirectoryPath(KDirectoryRaster, &pattern);
        pattern.Append(Tptr("*"));
        Tbuf<64> found;
        satellite = CFileManager::FindFileWithSuffix(found, pattern, Tptr(".sat")) != 0;
    }
    if (satellite) AppendZ(aOut, KCreditSatellite);
    if (iEnvironment && iEnvironment->FuelPriceCategory() >= 0) AppendZ(aOut, KCreditFuel);
    if (IsFeatureEnabled(KFeaturePlimsey)) AppendZ(aOut, KCreditDirectories);
}

void CAboutBox::OpenCopyright() {
    // iPageText has to outlive this call because the record keeps a pointer to it and no copy.
    // SetText comes before the settings below, as it resets the button layout to 5, which would
    // undo the 3.
    BuildCopyrightPage(iPageText);
    iPage.SetText(iPageText, 0);
    iPage.iViewerButtons = 1;
    iPage.iButtonLayout = 3;
    Tbuf<64> name;
    GetDeviceName(name);
    // The record holds only the title's address, so the name is copied out of the local buffer
    // into static storage, cut to 63 characters. One buffer serves all boxes, and each call
    // overwrites it.
    static char title[64];
    std::snprintf(title, sizeof title, "%s", name.PtrZ());
    iPage.iTitleText = title;
    OpenGadget(TParamsHtmlBrowserGadget::KGadgetNumber, &iPage, KResultCopyright);
}

void CAboutBox::OpenGsmStatus() {
    // The modem is checked again because the commands 26 and 100 get here even when Layout offered
    // no third button.
    if (HasModem()) OpenGadget(KGadgetGsmStatus, nullptr, KResultGsmStatus);
}

// ---- commands and taps

int32_t CAboutBox::HandleCommand(int32_t aCode) {
    int32_t code = aCode;
    AdjustKeyForHandedness(code);
    // Under lock mode 1 the keys work the title buttons and all others are swallowed with 1. The
    // default case further down, which closes the box on an unknown key, is therefore not reached.
    if (LockMode() == 1) {
        switch (code) {
        case 13:
            if (PressedHotspot() == KButton2) OpenCopyright();
            else if (PressedHotspot() == KButton3) OpenGsmStatus();
            else Close();
            return 1;
        case 22:
        case 23:
            MoveTitleFocus(code == 22 ? 1 : 0, 0);
            // If the move left the focus outside the three title buttons, it is brought back: code
            // 23 to the first button, code 22 to the second.
            if (PressedHotspot() < KButton1 || PressedHotspot() > KButton3)
                PressHotspot(code == 23 ? KButton1 : KButton2);
            Invalidate();
            return 1;
        default: return 1;
        }
    }
    switch (code) {
    case 0: return 1;
    case 14:
    case 97:
    case 99:
    case 118: OpenCopyright(); return 1;
    case 26:
    case 100: OpenGsmStatus(); return 1;
    case 108: OpenGadget(CLegalWarning::KGadgetNumber, nullptr, KResultTip); return 1;
    default: Close(); return 1;
    }
}

int32_t CAboutBox::PointerUp(const TPoint& aPoint) {
    const int32_t index = CTitledGadget::PointerUp(aPoint);
    if (!iCanvas) return index;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    // The corner is where the top quarter meets the rightmost quarter: on 320 by 240, y under 60
    // and x over 240. Taps there return before the button switch, and a tap anywhere else sets the
    // count back, so the two must follow each other.
    if (aPoint.y < h / 4 && aPoint.x > 3 * w / 4) {
        if (++iCornerTaps >= 2) {
            iCornerTaps = 0;
            ClearFlashMessage();
            CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
            const bool docked = CPDDevice::Instance().Dock().Type() > 0;
            // All the conditions must hold to refuse: docked, a tracker, a valid fix and a speed
            // above 9. The count is already back at 0, so a refusal costs two new taps.
            if (docked && tracker && tracker->HasValidFix() && tracker->GetSpeed() > KDemoMovingSpeed) return index;
            iQuestion = TParamsQueryGadget();
            iQuestion.Set(1, KTextRouteDemo, KQuestionIcon, nullptr, nullptr);
            OpenGadget(CGenericQueryGadget::KGadgetNumber, &iQuestion, KResultDemoQuestion);
        }
        return index;
    }
    iCornerTaps = 0;
    switch (index) {
    case KButton1: Close(); break;
    case KButton2: HandleCommand(97); break;
    case KButton3: HandleCommand(100); break;
    case KBody: Close(); break;
    default: break;
    }
    return index;
}

void CAboutBox::OnDemoAnswer() {
    if (!iQuestion.iAnswerAffirmative) return;
    const bool routed = iEnvironment && iEnvironment->HasRouteWithInstructions();
    // The speed screen needs the feature, a route with instructions and no demonstration script
    // file. A script file that exists thus wins over a planned route.
    if (IsFeatureEnabled(KFeatureSimplePlanRoute) && routed && !WellKnownFileExists(KFileDemoScript)) {
        // ChildResult tests for 0, and the value set here stands unless the speed screen writes
        // another through the pointer.
        iDemoSpeed = 0;
        OpenGadget(KGadgetDemoSpeed, &iDemoSpeed, KResultDemoSpeed);
        return;
    }
    // The demonstration script, run by the test-script engine.
    if (iEnvironment) StartTestScript(*iEnvironment, CFileManager::GetFilePath(KFileDemoScript));
}

void CAboutBox::ChildResult(int32_t aCode) {
    switch (aCode) {
    case KResultDemoQuestion:
        OnDemoAnswer();
        Layout();
        return;
    case KResultDemoSpeed: {
        // The speed screen keeps its step in settings word 808, from which
        // the tracker's demonstration takes its pace.
        if (iDemoSpeed == 0 && iEnvironment) {
            if (CGpsTracker* tracker = iEnvironment->GetGpsTracker()) tracker->DemoCommand(3);
        }
        Close();
        return;
    }
    case KResultGsmStatus: Close(); return;
    case KResultCopyright: Layout(); return;
    default: CTitledGadget::ChildResult(aCode); return;
    }
}
