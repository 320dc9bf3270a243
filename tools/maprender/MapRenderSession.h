// A map view drawn through the system's renderer, outside any screen: the
// open map, a 16-bit target, the perspective and the renderer, set up the
// way the map screens set them up. maprender, the renderer's tests and its
// benchmarks draw through it.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/geometry/Geometry.h"
#include "render/renderer/MapViewOptions.h"
#include "view/MapViewport.h"

class CCanvas;
class CData;
class CHorizonShader;
class CMapRenderer;
class CMemBlockPool;
class CPalette;
class CPerspective;
class CResourceHandler;
class CResourcebasedFont;
class CSpriteFont;
class CTrueTypeManager;
class MMapDrawSource;
class CDataBorderSource;
class CDataShapeReader;
class CNodeChainRoute;

// One view: the effective scale is world units per pixel x 4 (16 is about
// 4.4 m per pixel north-south); the viewport uses zoom level 6.
struct TMapViewRequest {
    TPoint iCentre;                // world units; (0, 0): the map's centre
    int32_t iScale = 16;
    int32_t iRotation = 0;         // hundredths of a degree
    int32_t iPerspective = 0;
    int32_t iWidth = 800;
    int32_t iHeight = 480;
    int32_t iNight = 0;
    int32_t iLabels = 0;           // street names, road numbers and places (needs UseFonts)
    int32_t iDrivingView = 0;      // the driving view's labels: near roads only, kept from pass to pass
};

class CMapRenderSession {
public:
    static constexpr int32_t KZoomLevel = 6;
    static constexpr int32_t KMapFonts = 9;
    static constexpr int32_t KPerspectiveShift = 3;

    CMapRenderSession();
    ~CMapRenderSession();
    CMapRenderSession(const CMapRenderSession&) = delete;
    CMapRenderSession& operator=(const CMapRenderSession&) = delete;

    // Opens the map folder: false and a message when it cannot be read.
    bool Open(const std::string& aFolder, std::string& aError);
    // Draws through another view of the open map (a wrapper of it), or
    // through the map itself again with null.
    bool UseSource(MMapDrawSource* aSource, std::string& aError);
    // The map fonts for labels: the built-in fonts of the main pack
    // "data.chk" in aDataFolder, with the outline font of that folder for
    // the characters they lack. False and a message when the pack cannot be
    // read.
    bool UseFonts(const std::string& aDataFolder, std::string& aError);
    // The colour scheme of item aItem of the main pack's scheme tables
    // (group 1) in aDataFolder, as the environment applies the user's
    // scheme. False and a message when there is no such table.
    bool UseColourScheme(const std::string& aDataFolder, int32_t aItem, std::string& aError);
    // The scheme item a fresh start shows at night (scheme 10, item 14).
    static constexpr int32_t KNightSchemeItem = 14;
    // Sets the view: target size, viewport and options (the defaults of a
    // map screen for the scale, points and labels only when asked for).
    // False for a bad size.
    bool SetView(const TMapViewRequest& aRequest);
    // A whole pass in one go (or in slices of the current clock): the phase
    // it ended in (242 when complete). aCalls counts the Draw calls. A
    // complete perspective view is then shaded as the map screens shade it:
    // the map fades with distance and the sky becomes a gradient (the
    // picture of Pixels(); Target() keeps what the renderer drew).
    int32_t Render(int32_t aRedrawMode = 0, int32_t* aCalls = nullptr);

    // A route between the map nodes nearest to two points (world), drawn
    // from then on with its turns; false and a message when none is found.
    bool PlanRoute(const TPoint& aFrom, const TPoint& aTo, std::string& aError);
    CNodeChainRoute* Route() { return iRoute; }
    CDataShapeReader* Shapes() { return iShapes; }

    CData& Map() { return *iData; }
    // Map font aIndex (0 to 8) once UseFonts has made them.
    CSpriteFont* Font(int32_t aIndex) const { return aIndex >= 0 && aIndex < KMapFonts ? iMapFonts[aIndex] : nullptr; }
    // The open map as the renderer sees it.
    MMapDrawSource& MapSource();
    CMapRenderer& Renderer() { return *iRenderer; }
    CCanvas& Target() { return *iTarget; }
    TMapViewport& Viewport() { return iViewport; }
    TMapViewOptions& Options() { return iOptions; }
    CPerspective& Perspective() { return *iPerspective; }
    const TMapViewRequest& Request() const { return iRequest; }
    // The RGB565 pixels, row by row (Width() pixels a row): the shaded
    // picture of a perspective view, else the renderer's.
    const uint16_t* Pixels() const;
    // The horizon shading of perspective views.
    CHorizonShader& HorizonShader() { return *iHorizon; }
    int32_t Width() const { return iRequest.iWidth; }
    int32_t Height() const { return iRequest.iHeight; }
    // The text that the map's data asks to be shown with it (empty when none).
    const std::string& Attribution() const { return iAttribution; }

private:
    // The main pack's road-number shields (group 185) to the renderer.
    void AttachShields();
    // The perspective picture faded with distance under a graded sky.
    void ShadePerspective();
    // The main pack of aDataFolder, opened once.
    bool OpenPack(const std::string& aDataFolder, std::string& aError);
    CMemBlockPool* iPool;
    CData* iData = nullptr;
    CPalette* iPalette;
    CCanvas* iTarget = nullptr;
    CPerspective* iPerspective;
    CHorizonShader* iHorizon = nullptr;
    CCanvas* iShaded = nullptr;    // the shaded perspective picture
    int32_t iShadedValid = 0;      // it shows the last complete pass
    int32_t iShaderNight = -1;     // the night flag the fog tables were built for
    CMapRenderer* iRenderer = nullptr;
    MMapDrawSource* iSource = nullptr;
    CDataShapeReader* iShapes = nullptr;
    CDataBorderSource* iBorders = nullptr;
    CNodeChainRoute* iRoute = nullptr;
    TMapViewport iViewport;
    TMapViewOptions iOptions;
    TMapViewRequest iRequest;
    std::string iAttribution;
    CResourceHandler* iPack = nullptr;
    CResourcebasedFont* iBuiltInFonts = nullptr;
    CTrueTypeManager* iFontManager = nullptr;
    CSpriteFont* iMapFonts[KMapFonts] = {};
};

// maprender's command line: 0, or 1 with a message on aErr.
int32_t MapRenderMain(int32_t aArgc, const char* const* aArgv, std::string& aOut, std::string& aErr);
