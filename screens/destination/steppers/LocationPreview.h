// CLocationPreviewBaseGadget: the base of every screen that shows one place
// beside a small map of its surroundings (the steppers and the route
// stepper). It owns an off-screen canvas of its map area (each side rounded
// up to a multiple of 8), a viewport, view options and a render delegate,
// and runs the shared map renderer one slice per frame, so that the map
// builds up over several frames while the screen stays responsive. It
// offers the map area ("MAP", a tap switches between the small flat map and
// a large perspective one), two zoom buttons ("ZOOM_IN", "ZOOM_OUT") and,
// during a call, a call button that opens the phone menu. What the map
// shows is the subclass's StartPreviewDraw.
//
// Zoom values are in eighths (small map) or sixteenths (large map) of the
// viewport scale: zooming in takes two thirds down to 3, zooming out one
// and a half up to 768.
#pragma once
#include <cstdint>

#include "render/overlays/NostraveMapRenderDelegate.h"
#include "render/renderer/MapViewOptions.h"
#include "screens/destination/steppers/PreviewPhoneServices.h"
#include "ui/framework/TitledGadget.h"
#include "view/MapViewport.h"

class CCanvas;
class CMapRenderer;

// The preview overlay record: the rectangles the screens' own drawing puts
// over a preview (the route stepper's signpost and its tab), and two flags.
struct TPreviewOverlay {
    TRect iRects[3];
    int32_t iFlags[2] = {};
    // Every rectangle empty (left and top 2^31 - 1, right and bottom -2^31),
    // both flags cleared.
    void Clear();
};
TPreviewOverlay& PreviewOverlay();

// The record handed to the phone menu (gadget 95).
struct TParamsPhoneMenu {
    int32_t iCommand = 53;
    int32_t iSelection = -1;
    int32_t iValue = -4;
    int32_t iWords[4] = {};
};

// What the previews draw of the user's places over the map: the
// favourites' flags and home.
class CLocationPreviewBaseGadget;
class TPreviewPlaces : public MMapOverlayPlaces {
public:
    explicit TPreviewPlaces(CLocationPreviewBaseGadget& aScreen) : iScreen(aScreen) {}
    int32_t FavouriteCount() override;
    TPoint Favourite(int32_t aIndex) override;
    bool UserSkin() override;
    CPalette* Palette() override;
    bool Home(TPoint& aOut) override;
    const CSpriteFont* Font(int32_t aIndex) override;
    const CSprite* Sprite(int32_t aGroup, int32_t aItem) override;

private:
    CLocationPreviewBaseGadget& iScreen;
};

class CLocationPreviewBaseGadget : public CTitledGadget {
public:
    enum : int32_t {
        KMap = 10, KZoomInImage = 11, KZoomOutImage = 12, KZoomIn = 13, KZoomOut = 14, KCallButton = 23,
    };
    static constexpr int32_t KHotspots = 48;
    static constexpr int32_t KMinZoom = 3;
    static constexpr int32_t KMaxZoom = 768;
    static constexpr int32_t KPlaneRows = 240;
    static constexpr int32_t KSmallPhase = 74;   // a partial small map is shown from here
    static constexpr int32_t KLargePhase = 110;  // and a large one from here
    static constexpr int32_t KPhoneMenuResult = -916273;

    CLocationPreviewBaseGadget(CGameEnvironment* aEnvironment, int32_t aLayoutKind);
    ~CLocationPreviewBaseGadget() override;

    // ---- overridden gadget operations
    void Prepare() override;
    void Update() override;
    int32_t HandleKey(int32_t) override { return 0; }
    int32_t HandleCommand(int32_t aCode) override;
    void PointerMove(const TPoint& aPoint) override;
    void ChildResult(int32_t aCode) override;
    void Close() override;

    // ---- added, in order
    virtual int32_t PreviewHook() { return 0; }
    // Fills viewport and options for the current place and starts a pass:
    // the start result (0 when there is nothing to show).
    virtual int32_t StartPreviewDraw() = 0;
    // The subclass's markers over the finished image.
    virtual void DrawPreviewOverlay() {}

    // ---- for the subclasses
    // Taps on the preview's hotspots: 1 when handled.
    int32_t TapPreview(int32_t aHotspot);
    void LayoutPreview(const TRect& aRect);
    // The map, the zoom images and the call button when they need drawing:
    // 1 when drawn.
    int32_t DrawControls();
    void RestartPreview();
    void AbortPreview();
    // Clamped into the map's rectangle; the detail layers follow a new scale.
    void SetCentreAndScale(const TPoint& aCentre, int32_t aScale);
    void ResetViewport();
    void ZoomIn();
    void ZoomOut();
    void ToggleSize();
    // The image into the map area (it waits for a usable image only with
    // device feature 215, unless aNoWait).
    void DrawPreview(int32_t aNoWait);
    // One step of the per-frame work (starting and advancing the pass).
    void PreviewUpdate();
    // Begins a pass with the options and viewport as set: its result.
    int32_t BeginPreviewPass();

    int32_t IsLarge() const { return iLarge; }
    int32_t IsDrawing() const { return iDrawing; }
    int32_t IsRedrawPending() const { return iRedrawPending; }
    int32_t Zoom() const { return iZoom; }
    void SetZoom(int32_t aZoom) { iZoom = aZoom; }
    int32_t BaseScale() const { return iBaseScale; }
    int32_t Phase() const { return iPhase; }
    const CCanvas* PreviewCanvas() const { return iPreviewCanvas; }
    TMapViewport& Viewport() { return iViewport; }
    TMapViewOptions& Options() { return iOptions; }
    // The effective scale of the preview (for test scripts).
    int32_t EffectiveScale() const;
    // The canvas size for a map area: each side rounded up to a multiple of 8.
    static TPoint CanvasSizeFor(const TPoint& aArea);
    // The zoom steps on a value.
    static int32_t ZoomInStep(int32_t aZoom);
    static int32_t ZoomOutStep(int32_t aZoom);
    // Whether a call button is due now.
    int32_t CallButtonDue();

    // The paging arrows of the steppers: an image and a touch area at each
    // bottom corner of an area.
    struct TPagingArrows {
        int32_t iLeftImage, iRightImage, iLeft, iRight;
    };
    // Whether the device shows no paging arrows (the phone builds other
    // than the touch one, and product 3902).
    static bool PagingArrowsHidden();
    // The arrows' four hotspots in the area (the right touch area with
    // aRightFlags added); none when hidden: 1 when laid out.
    int32_t LayoutPagingArrows(const TRect& aArea, const TPagingArrows& aIds, int32_t aRightFlags);
    // The arrow images in their hotspots, coloured by theme colour 42 when
    // pressed and 54 otherwise (aColour without the theme's); aBackdrop:
    // a frame under the pressed arrow and a grey tint under the other.
    void DrawPagingArrows(const TPagingArrows& aIds, int32_t aColour, int32_t aBackdrop);

protected:
    void EnsurePreviewCanvas();
    void DrawZoomImages();
    void DrawCallButton();
    void MarkMapForDrawing();
    CMapRenderer* Renderer();
    // The shared perspective sized for the preview while a large pass runs,
    // and given back as the other map screens had it.
    void TakePerspective();
    void GivePerspectiveBack();

    int32_t iLayoutKind;
    void* iPanel = nullptr;             // the panel layout's panel (not built here)
    CCanvas* iPreviewCanvas = nullptr;  // owned
    int32_t iDrawing = 0;
    int32_t iLarge = 0;
    TMapViewOptions iOptions;
    TMapViewport iViewport;
    CNostraveMapRenderDelegate iDelegate;
    TPreviewPlaces iPlaces{*this};
    int32_t iMapStamp = -1;
    int32_t iBaseScale = 0;
    int32_t iZoom = 0;
    int32_t iRedrawPending = 1;
    int32_t iPhase = 0;
    int32_t iProgress = 0;
    int32_t iImageShown = 0;  // the canvas was copied to the screen once
    TParamsPhoneMenu iPhoneMenu;
    // The shared perspective's size before a large pass took it.
    int32_t iPerspectiveTaken = 0;
    int32_t iSavedWidth = 0, iSavedHeight = 0, iSavedShift = 0;
};
