/*
 * Draws a map folder into a 16-bit canvas with no screen behind it. Open creates the data object
 * and, through UseSource, the renderer. SetView then turns a request into canvas, viewport and
 * options, and Render runs the pass and shades a complete perspective view into a second canvas,
 * so Pixels picks between the two. Fonts, shields and colour schemes are optional and share one
 * resource pack. UseFonts may run before or after Open, but UseColourScheme and PlanRoute need the
 * renderer that Open makes.
 */
#include "tools/maprender/MapRenderSession.h"

#include <fstream>
#include <sstream>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "device/HostValues.h"
#include "foundation/active/Active.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/fonts/GlyphLists.h"
#include "graphics/fonts/SpriteFont.h"
#include "graphics/fonts/TrueTypeFont.h"
#include "graphics/horizon/HorizonShader.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "render/renderer/MapRenderer.h"
#include "render/renderer/RouteSources.h"
#include "view/TiltedProjection.h"
#include "search/NameFinder.h"
#include "graphics/canvas/Sprite.h"
#include "foundation/active/Errors.h"
#include "tools/maprender/NodeChainRoute.h"

namespace {
// Upper bound on the slices of one pass, so that a pass that never finishes still lets Render
// return, with a phase other than complete.
constexpr int32_t KMaxDrawCalls = 100000;
constexpr int32_t KPlaneRows = 240;
// Largest width or height SetView accepts; the command line checks --size against the same 2047.
constexpr int32_t KMaxSide = 2047;
// The boxed road numbers are written in the 14-pixel font.
constexpr int32_t KLabelFontSlot = 2;
}  // namespace

// Members are initialised in the order the class declares them, so iPalette is already set when
// iHorizon is built from it. A constructor cannot return an error, so Open tests these four
// pointers before using them.
CMapRenderSession::CMapRenderSession()
    : iPool(new CMemBlockPool), iPalette(new CPalette), iPerspective(new CPerspective),
      iHorizon(iPalette ? new CHorizonShader(*iPalette) : nullptr) {
    if (iPool) iPool->Init();
    if (iPerspective) iPerspective->Init(KPerspectiveShift);
}

// The renderer goes first because it was given pointers to the fonts, the map source, the route
// and the borders. The route, shapes and borders were built on iData and go before it, while the
// palette and the pool outlast the objects made with them. iSource is not deleted: it is either
// iData or an object the caller owns.
CMapRenderSession::~CMapRenderSession() {
    delete iRenderer;
    delete iFontManager;
    delete[] iBuiltInFonts;
    delete iPack;
    delete iRoute;
    delete iShapes;
    delete iBorders;
    if (iData) iData->CloseMap();
    delete iData;
    delete iTarget;
    delete iShaded;
    delete iHorizon;
    delete iPerspective;
    delete iPalette;
    delete iPool;
}

bool CMapRenderSession::Open(const std::string& aFolder, std::string& aError) {
    if (!iPool || !iPalette || !iPerspective || !iHorizon) {
        aError = "out of memory";
        return false;
    }
    // The renderer draws from the old data, so it has to go before that data is closed and
    // deleted.
    delete iRenderer;
    iRenderer = nullptr;
    if (iData) iData->CloseMap();
    delete iData;
    // Road numbers are read as the application reads them.
    InstallRoadNumberParser();
    iData = new CData(nullptr, iPool, nullptr, 0);
    if (!iData) {
        aError = "out of memory";
        return false;
    }
    // A slash is added only where it is missing: "maps/a" becomes "maps/a/". An empty folder stays
    // empty, so file names are then relative to the current directory.
    const std::string path = aFolder + (aFolder.empty() || aFolder.back() == '/' ? "" : "/");
    const int32_t opened = iData->Open(Tbuf<512>(path.c_str()), 300, 1, 1, Tbuf<8>(""));
    if (opened != 0) {
        aError = "cannot open the map in " + aFolder + " (error " + std::to_string(opened) + ")";
        return false;
    }
    // The attribution file is optional. When it does not open, nothing is copied and the text
    // stays empty, without failing the call.
    std::ifstream attribution(path + "attribution.txt");
    std::stringstream text;
    text << attribution.rdbuf();
    iAttribution = text.str();
    while (!iAttribution.empty() && (iAttribution.back() == '\n' || iAttribution.back() == '\r')) iAttribution.pop_back();
    return UseSource(nullptr, aError);
}

// The renderer is made on the first call and reused when the source changes later. A source passed
// in stays the caller's and must live as long as the session draws through it.
bool CMapRenderSession::UseSource(MMapDrawSource* aSource, std::string& aError) {
    iSource = aSource ? aSource : static_cast<MMapDrawSource*>(iData);
    if (!iRenderer) iRenderer = new CMapRenderer(iPalette, iPool);
    if (!iRenderer) {
        aError = "out of memory";
        return false;
    }
    iRenderer->SetDefaultColourScheme(8);
    TMapRenderResources resources;
    resources.iMap = iSource;
    resources.iPerspective = iPerspective;
    // Before UseFonts has run, the font fields keep their defaults; UseFonts later hands the fonts
    // to an existing renderer itself.
    if (iFontManager) {
        resources.iFonts = iMapFonts;
        resources.iFontCount = KMapFonts;
        resources.iLabelFont = iMapFonts[KLabelFontSlot];
    }
    if (iRenderer->AttachResources(resources) != 0) {
        aError = "the renderer cannot read the map";
        return false;
    }
    AttachShields();
    // The map's border lines, drawn when a view shows borders.
    if (!iBorders) iBorders = new CDataBorderSource(*iData);
    // Borders are read from iData even when the roads are drawn through a wrapper.
    CMapRenderer::TMapOverlaySources overlays;
    overlays.iBorders = iBorders;
    iRenderer->SetMapOverlays(overlays);
    return true;
}

bool CMapRenderSession::OpenPack(const std::string& aDataFolder, std::string& aError) {
    // Once a pack is open the folder is no longer looked at, so the first pack that opened serves
    // the fonts, shields and schemes of the whole session.
    if (iPack) return true;
    const std::string folder = aDataFolder + (aDataFolder.empty() || aDataFolder.back() == '/' ? "" : "/");
    Tbuf<512> path;
    path.CopyZ((folder + "data.chk").c_str());
    // NewL reports failure by leaving, which Trap turns into an error code. The pointer is reset
    // so that a later call tries again.
    if (Trap([&] { iPack = CResourceHandler::NewL(path, 0, Tptr(""), nullptr); }) != 0 || !iPack) {
        iPack = nullptr;
        aError = "cannot read the main pack " + folder + "data.chk";
        return false;
    }
    return true;
}

bool CMapRenderSession::UseColourScheme(const std::string& aDataFolder, int32_t aItem, std::string& aError) {
    if (!OpenPack(aDataFolder, aError)) return false;
    constexpr int32_t KSchemeGroup = 1;
    int32_t size = 0;
    const uint8_t* table = nullptr;
    // The item number is checked against the group's count after loading the group; a failed check
    // leaves table null and ends in the message below.
    if (iPack->LoadGroup(KSchemeGroup) == KErrNone && aItem >= 0 && aItem < iPack->ItemCount(KSchemeGroup)) {
        table = iPack->GetRawItem(KSchemeGroup, aItem, size);
    }
    constexpr int32_t KTriplets = 160;
    // A table needs 160 triplets of 3 bytes, 480 bytes in all, and a shorter item is refused
    // before the renderer reads it. Calling this before Open ends here too, as there is no
    // renderer.
    if (!table || size < KTriplets * 3 || !iRenderer ||
        iRenderer->LoadColourScheme(table, KTriplets, KTriplets) != KErrNone) {
        aError = "the main pack in " + aDataFolder + " has no colour-scheme table " + std::to_string(aItem);
        return false;
    }
    return true;
}

bool CMapRenderSession::UseFonts(const std::string& aDataFolder, std::string& aError) {
    if (iFontManager) return true;
    const std::string folder = aDataFolder + (aDataFolder.empty() || aDataFolder.back() == '/' ? "" : "/");
    if (!OpenPack(aDataFolder, aError)) return false;
    iBuiltInFonts = new CResourcebasedFont[fontlists::KFontSlotCount];
    iFontManager = new CTrueTypeManager;
    if (!iBuiltInFonts || !iFontManager) {
        aError = "out of memory";
        return false;
    }
    LoadResourceFonts(*iPack, iBuiltInFonts, fontlists::KFontSlotCount);
    // The outline font is found in the data folder while the fonts are made.
    TFolderHostValues host(folder.c_str());
    // The host values are global and host is a local object, so the previous ones must be put back
    // before returning or the global would point at a dead object.
    MHostValues* previous = &HostValues();
    SetHostValues(&host);
    for (int32_t i = 0; i < KMapFonts; ++i) iMapFonts[i] = iFontManager->FontForSize(i, &iBuiltInFonts[i]);
    SetHostValues(previous);
    if (iRenderer) iRenderer->SetFonts(iMapFonts, KMapFonts, iMapFonts[KLabelFontSlot]);
    AttachShields();
    return true;
}

// Pack and renderer can arrive in either order, so both UseSource and UseFonts call this, and it
// does nothing until both exist.
void CMapRenderSession::AttachShields() {
    if (!iPack || !iRenderer) return;
    constexpr int32_t KShieldGroup = 185;
    const CSprite* shields[CMapRenderer::KShieldSprites] = {};
    if (iPack->LoadGroup(KShieldGroup) == KErrNone) {
        iPack->KeepGroup(KShieldGroup);
        for (int32_t i = 0; i < CMapRenderer::KShieldSprites && i < iPack->ItemCount(KShieldGroup); ++i) {
            const uint8_t* item = iPack->GetItem(KShieldGroup, i);
            // An item that is missing or not a sprite leaves its slot null, so the other shields
            // keep their index.
            if (item && item[0] == EPackItemSprite) shields[i] = CSprite::FromBytes(item);
        }
    }
    iRenderer->SetShieldSprites(shields, CMapRenderer::KShieldSprites);
}

bool CMapRenderSession::SetView(const TMapViewRequest& aRequest) {
    if (!iSource || aRequest.iWidth < 1 || aRequest.iHeight < 1 || aRequest.iWidth > KMaxSide ||
        aRequest.iHeight > KMaxSide)
        return false;
    iRequest = aRequest;
    // The shaded picture belongs to the previous view, so Pixels falls back to the target until
    // Render has shaded again.
    iShadedValid = 0;
    if (!iTarget) iTarget = new CCanvas(iPalette);
    if (!iTarget) return false;
    // The canvas is kept when the size is unchanged; a new size may move the pixels, so pointers
    // from Pixels should not be kept across this call.
    if (iTarget->Width() != aRequest.iWidth || iTarget->Height() != aRequest.iHeight || !iTarget->Pixels()) {
        if (!iTarget->Create(TPoint(aRequest.iWidth, aRequest.iHeight), 16)) return false;
    }
    const TRect bounds = iSource->MapBounds();
    const TPoint centre = aRequest.iCentre == TPoint() ? bounds.Center() : aRequest.iCentre;
    // In perspective the viewport maps the flat plane of the perspective
    // (as wide as the screen, 240 rows) in eighths of a pixel.
    iViewport = TMapViewport();
    iViewport.Setup(bounds, TRect(0, 0, aRequest.iWidth, aRequest.iPerspective ? KPlaneRows : aRequest.iHeight));
    iViewport.SetZoomLevel(KZoomLevel);
    iViewport.SetSubpixelShift(aRequest.iPerspective ? KPerspectiveShift : 0);
    // iScale counts quarters of a world unit per pixel, and the shift by 4 makes that 64ths: 16
    // becomes 256, which is 4 units per pixel.
    iViewport.SetScale(aRequest.iScale << (KZoomLevel - 2), &centre);
    iViewport.SetRotation(aRequest.iRotation);
    iOptions.Reset();
    iOptions.iViewId = 1;
    iOptions.iPerspective = aRequest.iPerspective;
    iOptions.iNight = aRequest.iNight;
    // Labels need fonts, so a request for them is dropped quietly when UseFonts has not run.
    iOptions.iShowPoints = aRequest.iLabels && iFontManager ? 1 : 0;
    iOptions.iDrivingView = aRequest.iDrivingView;
    iOptions.iShowBorders = 0;
    // The layers depend on the scale, so the viewport must be complete by now.
    iOptions.SelectLayersForScale(iViewport, *iSource);
    // The options were reset above, so a route planned before this view has its generation entered
    // again.
    if (iRoute) iOptions.iRouteGeneration = iRoute->Generation();
    return true;
}

bool CMapRenderSession::PlanRoute(const TPoint& aFrom, const TPoint& aTo, std::string& aError) {
    if (!iData || !iRenderer) {
        aError = "no map open";
        return false;
    }
    // Shape reader and route are made once and reused by later plans, so the pointers given to the
    // renderer stay good.
    if (!iShapes) iShapes = new CDataShapeReader(*iData);
    if (!iRoute) iRoute = new CNodeChainRoute(*iData, *iShapes);
    if (!iRoute->PlanBetween(aFrom, aTo)) {
        aError = "no route between the two points";
        return false;
    }
    CMapRenderer::TRouteSources sources;
    sources.iRoute = iRoute;
    sources.iInstructions = iRoute;
    sources.iShapes = iShapes;
    iRenderer->SetRouteSources(sources);
    iOptions.iRouteGeneration = iRoute->Generation();
    return true;
}

int32_t CMapRenderSession::Render(int32_t aRedrawMode, int32_t* aCalls) {
    if (aCalls) *aCalls = 0;
    if (!iRenderer || !iTarget) return CMapRenderer::KPhaseIdle;
    if (iRenderer->BeginDraw(iOptions, iViewport, *iTarget, nullptr, nullptr, aRedrawMode) != 0)
        return iRenderer->Phase();
    int32_t phase = 0, progress = 0, calls = 0;
    while (calls < KMaxDrawCalls && iRenderer->Draw(&phase, &progress, 0)) ++calls;
    // The call that ends the loop is not counted by it: three calls that ask for more and a fourth
    // that finishes leave calls at 3 and report 4.
    if (aCalls) *aCalls = calls + 1;
    iShadedValid = 0;
    // An incomplete pass is not shaded, and Pixels then shows the target as far as it was drawn.
    if (iRenderer->Phase() == CMapRenderer::KPhaseComplete && iOptions.iPerspective) ShadePerspective();
    return iRenderer->Phase();
}

void CMapRenderSession::ShadePerspective() {
    // The fog tables follow the day or night colours; the levels per row
    // and the horizon come from the perspective the pass drew through.
    if (iShaderNight != iRequest.iNight) {
        // iShaderNight starts at -1, so the first perspective view builds the tables whichever
        // flag it has.
        iHorizon->BuildFogTable(*iPalette, iRequest.iNight);
        iShaderNight = iRequest.iNight;
    }
    iPerspective->BuildShadeTable();
    const uint8_t* levels = iPerspective->ShadeTable();
    if (!levels) return;
    if (!iShaded) iShaded = new CCanvas(iPalette);
    if (!iShaded) return;
    if (iShaded->Width() != iTarget->Width() || iShaded->Height() != iTarget->Height() || !iShaded->Pixels()) {
        if (!iShaded->Create(TPoint(iTarget->Width(), iTarget->Height()), 16)) return;
    }
    // The levels cover the perspective's rows, which the target's match.
    const int32_t rows = iPerspective->Height() < iTarget->Height() ? iPerspective->Height() : iTarget->Height();
    iHorizon->SetView(TPoint(0, 0), iPerspective->TopRow(), rows, levels);
    iHorizon->Apply16(*iTarget, *iShaded);
    // Callers step through Pixels with the target's stride, so the shaded picture counts only when
    // its stride is the same. The early returns above leave the flag at 0, and the unshaded
    // picture is used.
    iShadedValid = iShaded->Stride() == iTarget->Stride() ? 1 : 0;
}

MMapDrawSource& CMapRenderSession::MapSource() { return *iData; }

// Null until SetView has made a target.
const uint16_t* CMapRenderSession::Pixels() const {
    CCanvas* picture = iShadedValid ? iShaded : iTarget;
    return picture ? reinterpret_cast<const uint16_t*>(picture->Pixels()) : nullptr;
}
