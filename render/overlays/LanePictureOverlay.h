// Over the driving view: a junction picture for the next manoeuvre (layers
// of the map's junction-view images shown one after another) or, where no
// picture applies, a sign box of up to three rows (a name and a distance
// each) for the road ahead.
//
// The junction-view files, the instructions that carry pictures and the
// position on the route belong to the guidance and tracking subsystems; the
// overlay reaches them through the small views below.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/containers/Array.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"

class CCanvas;
class CSprite;
class CSpriteFont;

// One picture layer of an image instruction (28 bytes as stored).
struct TImageLayer {
    uint8_t iImageId = 0;
    uint8_t iUnused[3] = {};
    uint32_t iReference[2] = {};  // the image's references in the junction-view files
    int32_t iX = 0, iY = 0;       // offset on the base picture
    int32_t iWords[2] = {};       // passed to the reader with the references
};
static_assert(sizeof(TImageLayer) == 28, "a layer record is 28 bytes");

// The sign of a node: where it stands on its line and which way it counts.
struct TJunctionSign {
    int32_t iLine = -1;       // line reference
    int32_t iValue = 0;
    int32_t iDirection = 0;   // 1: the distance along the line is added
    int32_t iDistance = 0;    // tens of metres
};

struct TJunctionSignEntry {
    int32_t iDistance = 0;  // metres
    Tbuf<64> iName;
};

// The reader of the map's junction-view files.
class MJunctionViewReader {
public:
    virtual ~MJunctionViewReader() = default;
    virtual int32_t HasPictures() = 0;
    virtual int32_t HasSignData() = 0;
    // The image bytes of a layer, or null; the bytes stay the reader's.
    virtual const uint8_t* LayerImage(const TImageLayer& aLayer, int32_t& aLength) = 0;
    virtual bool SignForNode(int32_t aNode, TJunctionSign& aOut) = 0;
    // Bits 0 to 2: the rows the sign shows at aDistance; 0 none.
    virtual int32_t RowMask(const TJunctionSign& aSign, int32_t aDistance) = 0;
    virtual void SignEntries(TJunctionSignEntry (&aOut)[3]) = 0;
    virtual uint16_t Version() = 0;
    virtual int32_t Query(int32_t aNumber) = 0;
};

// What the map identifies its junction-view files by.
struct TJunctionViewArgs {
    Tbuf<512> iFolder;
    int32_t iMapId = 0;
    int32_t iMapValue = 0;
};

// One instruction of the route that may carry a junction picture.
struct TImageInstruction {
    int32_t iInstruction = -1;    // the route instruction it belongs to
    int32_t iHasPicture = 0;
    int32_t iLayerCount = 0;      // n: n day layers, then n night layers
    int32_t iTriggerDistance = 0; // metres; 0 none
    int32_t iFirstLayer = 0;      // in the builder's layer table
};

// The image instructions of the current route, filled by the guidance
// subsystem as it builds the route's instructions; the overlay reads them.
class CImageInstructionBuilder : public CBase {
public:
    void SetReader(MJunctionViewReader* aReader) { iReader = aReader; }
    MJunctionViewReader* Reader() const { return iReader; }
    // Set when a new set of instructions is complete, until cleared.
    int32_t IsBuilt() const { return iBuilt; }
    void ClearBuilt() { iBuilt = 0; }

    int32_t Count() const { return iInstructions.Count(); }
    const TImageInstruction& Instruction(int32_t aIndex) const { return iInstructions[aIndex]; }
    // Layer aLayer (0 to 2n - 1) of instruction aIndex.
    const TImageLayer& Layer(int32_t aIndex, int32_t aLayer) const {
        return iLayers[iInstructions[aIndex].iFirstLayer + aLayer];
    }

    // Filling: Reset, Add per instruction (2 x aLayerCount layers, day then
    // night; none when aLayerCount is 0), then MarkBuilt. 0, -4 when memory
    // is short, -2 for a negative count.
    void Reset();
    int32_t Add(int32_t aInstruction, int32_t aHasPicture, int32_t aTriggerDistance, const TImageLayer* aLayers,
                int32_t aLayerCount);
    void MarkBuilt() { iBuilt = 1; }

private:
    MJunctionViewReader* iReader = nullptr;  // borrowed
    int32_t iBuilt = 0;
    CArrayFix<TImageInstruction> iInstructions{16};
    CArrayFix<TImageLayer> iLayers{32};
};

// The tracker's view of the drive along the route.
class MJunctionTracker {
public:
    virtual ~MJunctionTracker() = default;
    virtual bool HasRoute() = 0;
    virtual int32_t FollowingState() = 0;  // 2: following the route
    virtual bool HasGuidanceData() = 0;
    virtual int32_t SecondState() = 0;
    virtual int32_t CurrentInstructionIndex() = 0;
    virtual int32_t DistanceToNextManoeuvre() = 0;  // metres
    virtual TPoint DisplayPosition() = 0;
    virtual int32_t RouteIndex() = 0;  // the route node the vehicle left last
};

// The map line from a route node to the next.
struct TLaneLine {
    int32_t iLine = -1;      // line reference
    int32_t iFromNode = -1;  // map node at its start
    int32_t iNextNode = -1;  // map node at its end
    bool iPlain = false;     // an ordinary road line (not a link or a ferry)
};

// What the overlay reads of the environment.
class MLanePictureHost {
public:
    virtual ~MLanePictureHost() = default;
    virtual bool IsMapOpen() = 0;
    virtual bool IsNight() = 0;
    // Null without a tracker.
    virtual MJunctionTracker* Tracker() = 0;
    // A reader of the map's junction-view files, or null when there is none.
    virtual MJunctionViewReader* CreateReader(const TJunctionViewArgs& aArgs) = 0;
    virtual bool RouteLineToNext(int32_t aRouteIndex, TLaneLine& aOut) = 0;
    // Metres from the line's start to where aPoint lies on its shape; negative
    // when it cannot be found.
    virtual int32_t DistanceAlongLine(const TLaneLine& aLine, const TPoint& aPoint) = 0;
    // Font by size index (0 to 9).
    virtual const CSpriteFont* Font(int32_t aSize) = 0;
    virtual void FormatDistance(Tdes& aOut, int32_t aMetres) = 0;
};

class CLanePictureOverlay : public CBase {
public:
    static constexpr int32_t KMaxPictureSide = 480;
    static constexpr int32_t KHoldDistance = 300;     // a following picture is held within this
    static constexpr int32_t KDefaultTrigger = 170;   // without a trigger distance
    static constexpr int32_t KTriggerMargin = 20;

    explicit CLanePictureOverlay(MLanePictureHost& aHost);
    ~CLanePictureOverlay() override;

    // A map was loaded: state reset, a new reader for its files.
    void Open(const TJunctionViewArgs& aArgs);
    void Reset();

    int32_t IsEnabled() const;
    int32_t HasContent() const { return iHasPictures || iHasSignData; }
    int32_t IsPictureShown() const { return iHasPictures && iPictureShown; }
    int32_t IsSignShown() const { return iHasSignData && iSignRowCount > 0; }

    void Update();
    void DrawPicture(CCanvas& aCanvas, const TRect& aRect);
    void DrawSignBox(CCanvas& aCanvas, const TRect& aRect);

    uint16_t ReaderVersion() const;
    int32_t ReaderQuery(int32_t aNumber) const;

    CImageInstructionBuilder& Builder() { return *iBuilder; }
    int32_t ShownIndex() const { return iShownIndex; }
    int32_t HeldIndex() const { return iHeldIndex; }
    int32_t LastDistance() const { return iLastDistance; }
    int32_t FrameCount() const { return iPictures.Count(); }
    int32_t SignRowMask() const { return iSignRowMask; }
    int32_t SignDistance() const { return iSignDistance; }

protected:
    // One layer's image; null when it does not decode.
    virtual CSprite* DecodeLayer(const uint8_t* aBytes, int32_t aLength);

private:
    void FreePictures();
    void Rebuild(const TImageInstruction& aInstruction);
    void UpdateSign(MJunctionTracker& aTracker);

    MLanePictureHost& iHost;
    int32_t iHasPictures = 0;
    int32_t iHasSignData = 0;
    bool iPictureShown = false;
    int32_t iLastDistance = -1;
    int32_t iShownIndex = -1;
    int32_t iHeldIndex = -1;
    MJunctionViewReader* iReader = nullptr;  // owned
    int32_t iRebuild = 0;
    int32_t iFrame = 0;
    bool iNightAtBuild = false;
    CImageInstructionBuilder* iBuilder = nullptr;  // owned
    TJunctionSignEntry iSignEntries[3];
    int32_t iSignRowCount = 0;
    bool iRowShown[3] = {};
    int32_t iSignDistance = -1;
    int32_t iSignRowMask = 0;
    CSimpleArray<CSprite*> iPictures{16};  // owned frames
};
