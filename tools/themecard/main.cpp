// themecard: the themes and the screen transitions drawn for a person to
// look at.
//
//   themecard [--out FOLDER] [--pack MAIN_PACK]
//
// Writes into FOLDER (default the working folder, made when missing):
//   themes.png       every built-in theme number (rows 1 to 7) asked for by
//                    day (left) and by night (right): a 480 x 272 panel with
//                    its 167 theme colours (an undefined colour is crossed)
//                    and, below, the sprite each of its 48 sprite lists picks
//                    for a 24 x 18 area. Only theme 5 has a night form (theme
//                    6, its night object, shows night colours both ways).
//   transitions.png  each transition kind 1 to 25 on a 240 x 136 screen, from
//                    an old screen (a blue menu) to a new one (a green map),
//                    at 0, 1/4, 1/2 and 3/4 of its time and after its end.
//   themecard-data.chk  the main pack the themes take their sprites from:
//                    every theme group holds 12 sprites, 20 + 2i by 14 + i
//                    pixels, in a colour of its own with i marks.
//
// With --pack (the demo data's data.chk, or any main pack) the themes take
// their sprites from that pack instead and each panel is 480 x 760: below
// the colours, 4 cells a row, each list's sprite drawn into an area of the
// size a screen asks for (buttons 48 x 40 normal and pressed, bands 116 x 24,
// boxes 80 x 40, marks 24 x 24, the status bar's frame pieces 16 x 16),
// stretched as screens stretch it. A theme whose groups the pack lacks, or
// holds other than sprites, fails the card.
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/active/Active.h"
#include "foundation/active/Errors.h"
#include "foundation/text/Tdes.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/themes/UITheme.h"
#include "graphics/transitions/TransitionManager.h"
#include "platform/Clock.h"
#include "tools/cardkit/CardKit.h"
#include "tools/packwriter/PackWriter.h"
#include "tools/pngwriter/PngWriter.h"

using cardkit::DrawLabel;

namespace {

int32_t Index(uint32_t aRgb) { return NearestColourIndex(int32_t(aRgb >> 16), int32_t(aRgb >> 8) & 0xFF, int32_t(aRgb) & 0xFF); }

// Copies a canvas into another at a position.
void Paste(CCanvas& aTo, CCanvas& aFrom, int32_t aX, int32_t aY) {
    for (int32_t y = 0; y < aFrom.Height(); ++y) {
        const auto* from = reinterpret_cast<const uint16_t*>(aFrom.Pixels() + int64_t(y) * aFrom.Stride());
        for (int32_t x = 0; x < aFrom.Width(); ++x) {
            if (aX + x < aTo.Width() && aY + y < aTo.Height()) {
                reinterpret_cast<uint16_t*>(aTo.Pixels() + int64_t(aY + y) * aTo.Stride())[aX + x] = from[x];
            }
        }
    }
}

bool Save(CCanvas& aCanvas, const std::string& aPath) {
    return WriteRgb565Png(aPath, reinterpret_cast<const uint16_t*>(aCanvas.Pixels()), aCanvas.Stride() / 2,
                          aCanvas.Width(), aCanvas.Height(), 1);
}

// ---- themes --------------------------------------------------------------------

constexpr int32_t KPanelWidth = 480, KPanelHeight = 272;
constexpr int32_t KThemeItems = 12;

// A theme group's sprite: a button in the group's own colour, lighter on
// top, with item marks along its bottom.
packwriter::TBytes ThemeSprite(int32_t aGroup, int32_t aItem, int32_t aWidth, int32_t aHeight) {
    uint8_t r = 0, g = 0, b = 0;
    HslToRgb((aGroup * 47) & 0xFF, 200, 110, r, g, b);
    packwriter::TBytes pixels;
    for (int32_t y = 0; y < aHeight; ++y) {
        for (int32_t x = 0; x < aWidth; ++x) {
            const bool edge = x == 0 || y == 0 || x == aWidth - 1 || y == aHeight - 1;
            const bool corner = (x == 0 || x == aWidth - 1) && (y == 0 || y == aHeight - 1);
            const bool mark = y == aHeight - 3 && x >= 2 && x < 2 + 2 * aItem && x % 2 == 0;
            uint16_t p = PackRgb565(r, g, b);
            if (y < aHeight / 2) p = PackRgb565((r + 255) / 2, (g + 255) / 2, (b + 255) / 2);
            if (edge) p = PackRgb565(r / 2, g / 2, b / 2);
            if (mark) p = 0xFFFF;
            if (corner) p = KKey565;
            pixels.push_back(uint8_t(p));
            pixels.push_back(uint8_t(p >> 8));
        }
    }
    return pixels;
}

bool WriteMainPack(const std::string& aPath) {
    packwriter::TPackBuilder pack;
    for (int32_t group = 0; group <= 422; ++group) {
        pack.AddGroup(4);
        if (group != 223 && group < 356) continue;
        for (int32_t i = 0; i < KThemeItems; ++i) {
            const int32_t width = 20 + 2 * i, height = 14 + i;
            pack.AddSprite(KSpriteExactSize | KSprite16Bit, width, height, ThemeSprite(group, i, width, height));
        }
    }
    try {
        pack.WriteFile(aPath);
    } catch (...) {
        return false;
    }
    return true;
}

class TCardThemeEnvironment : public MThemeEnvironment {
public:
    CResourceHandler* MainPack() override { return iPack; }
    CPalette* Palette() override { return &iPalette; }
    TPoint ScreenSize() override { return TPoint(KPanelWidth, KPanelHeight); }
    int32_t ModelId() override { return 29; }
    int32_t FileOpenMode() override { return 0; }
    COpenFileRegistry* FileServer() override { return nullptr; }
    CResourceHandler* iPack = nullptr;
    CPalette iPalette;
};

const char* const KThemeNames[] = {"", "DEFAULT", "OSTEV", "MORVINTAL", "PASHET", "DUNVEK", "DUNVEK NIGHT", "LORVIT"};

// What a screen asks a list for, on the card drawn from a real pack: the
// area's size and how many variants (normal, pressed) are drawn side by side.
struct TCardAsk {
    int32_t iFirst, iLast;
    int32_t iWidth, iHeight;
    int32_t iVariants;
};

constexpr TCardAsk KCardAsks[] = {
    {0, 7, 48, 40, 2},     // button frames
    {8, 9, 116, 24, 1},    // title and bottom bands
    {10, 13, 80, 40, 1},   // themed boxes
    {14, 14, 116, 24, 1},  // band
    {15, 16, 80, 40, 1},   // box titles, screen background
    {17, 17, 116, 32, 1},  // list row background
    {18, 18, 48, 40, 1},   // idle button
    {19, 25, 24, 24, 1},   // check and option marks, page link icon
    {26, 34, 16, 16, 1},   // the status bar's frame pieces
    {35, 35, 116, 24, 1},  // band
    {36, 36, 48, 40, 2},   // button frames
    {37, 42, 48, 40, 1},
    {43, 43, 80, 40, 1},   // box
    {44, 47, 48, 40, 1},
};

const TCardAsk& AskOf(int32_t aList) {
    for (const TCardAsk& ask : KCardAsks) {
        if (aList >= ask.iFirst && aList <= ask.iLast) return ask;
    }
    return KCardAsks[0];
}

constexpr int32_t KColoursHeight = 136;
constexpr int32_t KPackCellWidth = 120, KPackCellHeight = 52, KPackCellsARow = 4;
constexpr int32_t KPackPanelHeight = KColoursHeight + (KThemeSpriteListCount / KPackCellsARow) * KPackCellHeight;

// The made-up pack's sprite lists: 12 a row, each list's pick for 24 x 18.
void DrawMadeUpLists(CCanvas& aPanel, CUITheme& aTheme, int32_t aInk) {
    for (int32_t list = 0; list < KThemeSpriteListCount; ++list) {
        const int32_t x = (list % 12) * 40, y = KColoursHeight + (list / 12) * 34;
        char label[16];
        std::snprintf(label, sizeof label, "L%d", list);
        DrawLabel(aPanel, x + 2, y + 2, label, aInk);
        CThemeSprite sprite;
        if (aTheme.GetSprite(list, TPoint(24, 18), sprite)) {
            aPanel.SetClip(TRect(x + 1, y + 8, x + 39, y + 33));
            aPanel.DrawSprite(TPoint(x + 2, y + 9), sprite.iSprite, 1);
            aPanel.ResetClip();
        } else {
            DrawLabel(aPanel, x + 2, y + 14, "NONE", Index(0x444444));
        }
    }
}

// A real pack's sprite lists: 4 a row, each list's pick for the size a
// screen asks for, stretched into that area.
void DrawPackLists(CCanvas& aPanel, CUITheme& aTheme, int32_t aInk) {
    for (int32_t list = 0; list < KThemeSpriteListCount; ++list) {
        const int32_t x = (list % KPackCellsARow) * KPackCellWidth;
        const int32_t y = KColoursHeight + (list / KPackCellsARow) * KPackCellHeight;
        const TCardAsk& ask = AskOf(list);
        char label[32];
        std::snprintf(label, sizeof label, "L%d %dX%d", list, ask.iWidth, ask.iHeight);
        DrawLabel(aPanel, x + 2, y + 2, label, aInk);
        for (int32_t variant = 0; variant < ask.iVariants; ++variant) {
            CThemeSprite sprite;
            const TPoint size(ask.iWidth, ask.iHeight);
            if (!aTheme.GetSprite(list, size, variant, sprite)) {
                if (variant == 0) DrawLabel(aPanel, x + 2, y + 14, "NONE", Index(0x444444));
                break;
            }
            const int32_t left = x + 2 + variant * (ask.iWidth + 4);
            aPanel.DrawSpriteInRect(TRect(left, y + 9, left + ask.iWidth, y + 9 + ask.iHeight), sprite.iSprite, 0, 0);
        }
    }
}

void DrawThemePanel(CCanvas& aPanel, CUITheme& aTheme, int32_t aNumber, int32_t aNight, bool aRealPack) {
    const int32_t background = Index(0x999999), ink = Index(0x000000);
    aPanel.FillRect(TRect(0, 0, aPanel.Width(), aPanel.Height()), background, KFlatFill);
    char title[64];
    std::snprintf(title, sizeof title, "THEME %d %s %s", aNumber, KThemeNames[aNumber], aNight ? "NIGHT" : "DAY");
    DrawLabel(aPanel, 3, 3, title, ink);
    // The colours: 21 a row, the id above each swatch.
    for (int32_t id = 0; id < KThemeColourCount; ++id) {
        const int32_t x = 2 + (id % 21) * 22, y = 12 + (id / 21) * 15;
        char label[16];
        std::snprintf(label, sizeof label, "%d", id);
        DrawLabel(aPanel, x, y, label, ink);
        const TRect swatch(x, y + 6, x + 20, y + 14);
        aPanel.FillRect(swatch, aTheme.GetColour(id), KFlatFill);
        aPanel.DrawRect(swatch, ink, 0);
        if (!aTheme.HasColour(id)) {
            aPanel.DrawLine(TPoint(swatch.left, swatch.top), TPoint(swatch.right - 1, swatch.bottom - 1), ink, 1);
            aPanel.DrawLine(TPoint(swatch.left, swatch.bottom - 1), TPoint(swatch.right - 1, swatch.top), ink, 1);
        }
    }
    if (aRealPack) DrawPackLists(aPanel, aTheme, ink);
    else DrawMadeUpLists(aPanel, aTheme, ink);
}

// The themes from the pack at aPackPath, or, when it is empty, from a pack of
// made-up sprites written beside the card.
bool DrawThemes(const std::string& aOut, const std::string& aPackPath) {
    const bool realPack = !aPackPath.empty();
    const std::string packPath = realPack ? aPackPath : aOut + "/themecard-data.chk";
    if (!realPack && !WriteMainPack(packPath)) return false;
    TCardThemeEnvironment environment;
    const Tbuf<4> noKey;
    if (Trap([&] { environment.iPack = CResourceHandler::NewL(Tptr(packPath.c_str()), 0, noKey, nullptr); }) !=
        KErrNone) {
        std::fprintf(stderr, "themecard: cannot open the pack %s\n", packPath.c_str());
        return false;
    }
    const int32_t panelHeight = realPack ? KPackPanelHeight : KPanelHeight;
    CCanvas sheet(&environment.iPalette), panel(&environment.iPalette);
    const int32_t gap = 4;
    // Taller than a canvas's own buffer may be: the sheet's pixels are here.
    const TPoint sheetSize(2 * KPanelWidth + gap, 7 * panelHeight + 6 * gap);
    std::vector<uint16_t> sheetPixels(size_t(sheetSize.x) * size_t(sheetSize.y));
    if (!sheet.CreateWithBuffer(sheetSize, sheetPixels.data(), 16) ||
        !panel.Create(TPoint(KPanelWidth, panelHeight), 16)) {
        delete environment.iPack;
        return false;
    }
    sheet.FillRect(TRect(0, 0, sheet.Width(), sheet.Height()), Index(0xFFFFFF), KFlatFill);
    bool loaded = true;
    {
        CUITheme theme(&environment);
        for (int32_t number = 1; number <= 7; ++number) {
            for (int32_t night = 0; night < 2; ++night) {
                theme.Unload();
                if (theme.SetTheme(number, night) != 1) {
                    std::fprintf(stderr, "themecard: theme %d (%s) did not load its sprites from %s\n", number,
                                 night ? "night" : "day", packPath.c_str());
                    loaded = false;
                }
                DrawThemePanel(panel, theme, number, night, realPack);
                Paste(sheet, panel, night * (KPanelWidth + gap), (number - 1) * (panelHeight + gap));
            }
        }
    }
    delete environment.iPack;
    return loaded && Save(sheet, aOut + "/themes.png");
}

// ---- transitions ---------------------------------------------------------------

constexpr int32_t KScreenWidth = 240, KScreenHeight = 136;

class TCardTransitionHost : public MTransitionHost {
public:
    explicit TCardTransitionHost(CCanvas& aScreen) : iScreen(aScreen) {}
    CCanvas* ScreenCanvas() override { return &iScreen; }
    int32_t IsTestScriptRunning() override { return 0; }
    int32_t IsUIManagerActive() override { return 0; }
    void SetTransitionFlag(int32_t) override {}
    CCanvas& iScreen;
};

// The old screen: a menu of six icons on blue.
void DrawOldScreen(CCanvas& aScreen) {
    aScreen.FillRect(TRect(0, 0, KScreenWidth, KScreenHeight), Index(0x003399), 0);
    DrawLabel(aScreen, 4, 4, "OLD MENU", Index(0xFFFFFF));
    const uint32_t colours[] = {0xFFCC00, 0xFF6633, 0x66CCFF, 0x99FF66, 0xFF99CC, 0xCCCCCC};
    for (int32_t i = 0; i < 6; ++i) {
        const int32_t x = 14 + (i % 3) * 76, y = 18 + (i / 3) * 58;
        aScreen.FillRect(TRect(x, y, x + 60, y + 50), Index(0xE0E0E0), 3);
        aScreen.FillCircle(TPoint(x + 30, y + 22), 14, Index(colours[i]));
        aScreen.DrawRect(TRect(x, y, x + 60, y + 50), Index(0x000000), 3);
    }
}

// The new screen: a map with roads, a river and the vehicle.
void DrawNewScreen(CCanvas& aScreen) {
    aScreen.FillRect(TRect(0, 0, KScreenWidth, KScreenHeight), Index(0x99CC66), KFlatFill);
    aScreen.DrawLine(TPoint(0, 100), TPoint(240, 60), Index(0x3399FF), 7);
    aScreen.DrawLine(TPoint(30, 0), TPoint(120, 136), Index(0xFFFFFF), 5);
    aScreen.DrawLine(TPoint(0, 30), TPoint(240, 40), Index(0xFFCC00), 6);
    aScreen.DrawLine(TPoint(170, 0), TPoint(200, 136), Index(0xFFFFFF), 4);
    aScreen.FillCircle(TPoint(118, 68), 6, Index(0xFF0000));
    aScreen.FillRect(TRect(0, 120, KScreenWidth, KScreenHeight), Index(0x333333), KFlatFill);
    DrawLabel(aScreen, 4, 126, "NEW MAP", Index(0xFFFFFF));
}

const char* const KKindNames[] = {"",        "SLIDE L", "SLIDE R", "SQUEEZE L", "SQUEEZE R", "DROP",
                                  "FADE OUT", "FADE IN", "CROSS",  "BLACK",     "SMEAR",     "ZOOM RECT",
                                  "SHRINK",  "CARD",    "BAND OUT", "BAND IN",  "GROW R",    "GROW L",
                                  "ZOOM PT", "TO PT",   "TILES",   "WIPE R",    "WIPE L",    "PUSH R",
                                  "RISE",    "PUSH DN"};

bool DrawTransitions(const std::string& aOut) {
    CPalette palette;
    CCanvas screen(&palette), strip(&palette), oldScreen(&palette), newScreen(&palette);
    constexpr int32_t KLabel = 48, KGap = 4, KColumns = 5, KTop = 10;
    const int32_t cellWidth = KScreenWidth + KGap, cellHeight = KScreenHeight + KGap;
    // Taller than a canvas's own buffer may be: the strip's pixels are here.
    const TPoint stripSize(KLabel + KColumns * cellWidth, KTop + 25 * cellHeight);
    std::vector<uint16_t> stripPixels(size_t(stripSize.x) * size_t(stripSize.y));
    if (!screen.Create(TPoint(KScreenWidth, KScreenHeight), 16) ||
        !oldScreen.Create(TPoint(KScreenWidth, KScreenHeight), 16) ||
        !newScreen.Create(TPoint(KScreenWidth, KScreenHeight), 16) ||
        !strip.CreateWithBuffer(stripSize, stripPixels.data(), 16)) {
        return false;
    }
    DrawOldScreen(oldScreen);
    DrawNewScreen(newScreen);
    strip.FillRect(TRect(0, 0, strip.Width(), strip.Height()), Index(0xFFFFFF), KFlatFill);
    const char* const captions[KColumns] = {"0", "0.25", "0.50", "0.75", "END"};
    for (int32_t c = 0; c < KColumns; ++c) DrawLabel(strip, KLabel + c * cellWidth, 2, captions[c], Index(0));

    platform::TVirtualClock clock(1000);
    platform::SetClock(&clock);
    CreateActiveScheduler();
    TCardTransitionHost host(screen);
    CTransitionManager2D manager(&host);
    for (int32_t kind = 1; kind <= 25; ++kind) {
        const int32_t top = KTop + (kind - 1) * cellHeight;
        char label[16];
        std::snprintf(label, sizeof label, "K%d", kind);
        DrawLabel(strip, 2, top + 2, label, Index(0));
        DrawLabel(strip, 2, top + 10, KKindNames[kind], Index(0));
        // Anchors as screens leave them: zooms from a panel or a button, a
        // band as high as a keyboard, wipes across a list's area; the other
        // kinds cover the whole screen.
        if (kind == 11 || kind == 12) manager.SetAnchorRect(kind, TRect(40, 20, 200, 116));
        if (kind == 21 || kind == 22) manager.SetAnchorRect(kind, TRect(0, 20, KScreenWidth, 116));
        if (kind == 18 || kind == 19) manager.SetAnchorPoint(kind, 196, 30);
        if (kind == 14 || kind == 15) manager.SetAnchorPoint(kind, 50, 0);
        const int32_t duration = manager.Anchor(kind).iDuration;
        Paste(screen, oldScreen, 0, 0);
        manager.Start(kind);
        Paste(screen, newScreen, 0, 0);
        manager.CaptureNewScreen();
        const int64_t start = clock.NowMs();
        for (int32_t c = 0; c < KColumns; ++c) {
            clock.Set(start + (c < 4 ? duration * c / 4 : duration + 1));
            manager.Step();
            Paste(strip, screen, KLabel + c * cellWidth, top);
        }
        clock.Advance(1000);
    }
    DestroyActiveScheduler();
    platform::SetClock(nullptr);
    return Save(strip, aOut + "/transitions.png");
}

} // namespace

int main(int aArgc, char** aArgv) {
    std::string out = ".", pack;
    for (int i = 1; i < aArgc; ++i) {
        const std::string option = aArgv[i];
        if (option == "--out" && i + 1 < aArgc) {
            out = aArgv[++i];
        } else if (option == "--pack" && i + 1 < aArgc) {
            pack = aArgv[++i];
        } else {
            std::fprintf(stderr, "usage: themecard [--out FOLDER] [--pack MAIN_PACK]\n");
            return 2;
        }
    }
    if (!cardkit::EnsureFolder(out)) {
        std::fprintf(stderr, "themecard: cannot make %s\n", out.c_str());
        return 1;
    }
    if (!DrawThemes(out, pack) || !DrawTransitions(out)) {
        std::fprintf(stderr, "themecard: cannot draw or write the cards in %s\n", out.c_str());
        return 1;
    }
    std::printf("%s/themes.png\n%s/transitions.png\n", out.c_str(), out.c_str());
    return 0;
}
