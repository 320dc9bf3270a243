// CWhereAmIGadget (gadget 219): where the vehicle is, in a form that can be
// read out to somebody on the phone: a small map round the vehicle, the
// sentence naming the street and its nearest crossings with their
// distances (in the past tense once the fix is half a minute old), the
// latitude and longitude, and for a help place its name, distance and phone
// number. The help menu opens it with a TParamsWhereAmI and reads the
// result back from the record. It follows the vehicle while it is open.
#pragma once
#include <cstdint>

#include "render/renderer/MapViewOptions.h"
#include "screens/info/WhereAmIRecord.h"
#include "screens/panels/PhoneForHelpPanel.h"
#include "screens/panels/WhereAmIPanel.h"
#include "screens/panels/WhereAmIText.h"
#include "ui/generic/IconMenu.h"
#include "ui/framework/TitledGadget.h"
#include "view/MapViewport.h"

class CCanvas;
class CMapRenderer;

class CWhereAmIGadget : public CTitledGadget {
public:
    static constexpr int32_t KGadgetNumber = 219;
    static constexpr int32_t KViewId = 219219;
    enum : int32_t {
        KBody = 10, KMapArea = 11, KTextBlock = 12, KDescription = 14, KCoordinates = 15, KPhoneArea = 17,
        KColumn = 18, KPhoneButton = 19, KZoomIn = 22, KZoomOut = 23, KPhonePanel = 32, KWhereAmIPanel = 33,
    };
    static constexpr int32_t KPhoneMenu = 95;
    static constexpr int32_t KPhoneMenuCode = 15000;
    static constexpr int32_t KTipGoOutside = 19;
    static constexpr int32_t KFeaturePhone = 67;
    static constexpr int32_t KFeaturePanels = 212;
    static constexpr int32_t KWordPerspective = 664;
    static constexpr int32_t KWordCoordinateFormat = 810;
    static constexpr int32_t KFeatureSimpleHelp = 244;
    static constexpr int32_t KFeatureHideGpsInformation = 177;

    explicit CWhereAmIGadget(CGameEnvironment* aEnvironment);
    ~CWhereAmIGadget() override;

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsWhereAmI); }
    void Prepare() override;
    void Layout() override;
    void Update() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    // The sentence and the coordinates, for a test script.
    void DescribeStateForScript(CInfoForScript& aWriter) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void Close() override;

    // The position, the place on the map and its crossings, again.
    void UpdateLocation();
    void ZoomIn();
    void ZoomOut();
    int32_t ZoomValue() const { return iZoom; }
    void SetZoomValue(int32_t aValue) { iZoom = aValue; }

    // The help number on two lines ("|" breaks): 7 or 8 digits as
    // "123-|4567"; 9 or more outside North America split before the last
    // six; dashes kept only in North America.
    static void FormatHelpPhone(const Tdes& aPhone, int32_t aNorthAmerica, Tdes& aOut);

    const Tdes& Description() const { return iDescription; }
    const Tdes& LatitudeText() const { return iLatitude; }
    const Tdes& LongitudeText() const { return iLongitude; }
    const CWhereAmIDescription& Place() const { return iPlace; }
    int32_t IsLive() const { return iLive; }
    int32_t SecondsWithoutFix() const { return iSecondsWithoutFix; }
    const TPoint& Position() const { return iPosition; }
    int32_t MapDrawn() const { return iImageReady; }
    int32_t HasPhoneButton() const { return IsHotspotPresent(KPhoneButton); }
    int32_t IsPanelLayout() const { return IsFeatureEnabled(KFeaturePanels); }
    const TParamsMenuGadget& PhoneMenuRecord() const { return iPhoneMenu; }
    const CWhereAmIPanelValues& PanelValues() const { return iPanelValues; }
    const CPhoneForHelpPanelValues& PhonePanelValues() const { return iPhoneValues; }

protected:
    // The phone as the screen needs it: usable for a call (phone features
    // on, hands-free audio or a ready phone, and connected), and the calls
    // it holds. Without a phone on the device neither holds.
    virtual int32_t PhoneUsable();
    virtual int32_t PhoneCallCount();

private:
    CMapRenderer* Renderer();
    void BuildTexts();
    void StartMapDrawing();
    void StepMapDrawing();
    void AbortMapDrawing();
    void CloseWithRecordResult(int32_t aResult);
    void DrawMap();
    void DrawZoomButton(int32_t aHotspot, int32_t aIn);
    void DrawDescription();
    void DrawCoordinates();
    void DrawPhone();
    void DrawPhoneButton();
    void OpenPhoneMenu();
    void PreparePanels();
    void LayoutPanels(const TRect& aBody, TRect& aMap);
    void FillPhoneForHelpPanel();
    void DrawPanels();
    int32_t WantsPhoneButton();
    void FormattedPhone(Tdes& aOut) const;

    TParamsWhereAmI* iParams = nullptr;
    TParamsWhereAmI iOwnParams;
    CWhereAmIDescription iPlace;
    TPoint iPosition;
    TPoint iDescribedAt = TPoint(-1, -1);
    int32_t iDescribedSeconds = -1;
    int32_t iLive = 0;
    int32_t iSecondsWithoutFix = 0;
    Tbuf<512> iDescription;
    Tbuf<48> iLatitude;
    Tbuf<48> iLongitude;
    // The small map.
    TMapViewport iViewport;
    TMapViewOptions iOptions;
    CCanvas* iMapCanvas = nullptr;
    int32_t iDrawing = 0;
    int32_t iPhase = 0;
    int32_t iProgress = 0;
    int32_t iImageReady = 0;
    int32_t iRelayout = 0;
    int32_t iZoom = 0;
    int32_t iScale = 96;
    int32_t iGeneration = -1;
    int32_t iSmallFont = 2;
    int32_t iLargeFont = 6;
    int32_t iCoordinateFont = 3;
    // The phone and the panels.
    TParamsMenuGadget iPhoneMenu;
    CWhereAmIPanel* iPanel = nullptr;
    CWhereAmIPanelSettings iPanelSettings;
    CWhereAmIPanelValues iPanelValues;
    CPhoneForHelpPanel* iPhonePanel = nullptr;
    CPanelSettings iPhoneSettings;
    CPhoneForHelpPanelValues iPhoneValues;
};
