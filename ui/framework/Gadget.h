// The base classes of every screen. CGadget: the screen as the controller
// drives it (start, layout, update, draw, keys, pointer, results);
// CAnyGadget: a screen with hotspots, the touch and focus areas through
// which it receives touches, presses and keyboard selection, with
// auto-repeat of held hotspots, the key filter of the lock modes, flash
// messages, test-script descriptions and the small services every screen
// uses. The virtual operations keep their slot order; a screen class adds
// its own after the last base slot.
#pragma once
#include <cstdint>

#include "app/environment/EnvironmentInterfaces.h"
#include "app/environment/GadgetRecord.h"
#include "foundation/geometry/Geometry.h"
#include "ui/framework/MouseGestures.h"

class CCanvas;
class CGadgetController;
class CGameEnvironment;
class CGameSettings;
class CInfoForScript;
class CPNDFeatures;
class CSprite;
class CSpriteFont;
class CWendrakeData;
class MGadgetTheme;
class Tdes;
class Tptr;
struct TGadgetUiState;
struct TTextExtent;

// Hotspot flag bits; further bits belong to the screen.
constexpr int32_t KHotspotPresent = 1;
constexpr int32_t KHotspotTouchable = 2;
constexpr int32_t KHotspotRedraw = 4;      // highlighted: drawn again
constexpr int32_t KHotspotRepeatSlow = 8;  // held: repeats every 200 ms after a second
constexpr int32_t KHotspotRepeatFast = 16; // held: repeats every 125 ms after a second
constexpr int32_t KHotspotNoCommand = -2;

// Internal key codes.
constexpr int32_t KKeyDelete = 6;
constexpr int32_t KKeyEnd = 11;
constexpr int32_t KKeyHome = 12;
constexpr int32_t KKeySelect = 13;
constexpr int32_t KKeyInsert = 19;
constexpr int32_t KKeyUp = 20;
constexpr int32_t KKeyDown = 21;
constexpr int32_t KKeyLeft = 22;
constexpr int32_t KKeyRight = 23;
constexpr int32_t KKeyPageUp = 24;
constexpr int32_t KKeyPageDown = 25;
constexpr int32_t KKeyBack = 27;

// One touch and focus area of a screen.
struct THotspot {
    int32_t iLeft;
    int32_t iTop;
    int32_t iRight;   // exclusive
    int32_t iBottom;  // exclusive
    int32_t iFlags;
    int32_t iScriptName;      // registered name, -1 none (test-script mode only)
    int32_t iScriptType;      // -1 not described
    const char* iStringId;    // name of the language string drawn in it, null none
    int32_t iScriptText;      // registered text drawn in it, -1 none
    int32_t iCommand;         // sent by command 13 while pressed; -2 none

    TRect Rect() const { return TRect(iLeft, iTop, iRight, iBottom); }
    void SetRect(const TRect& aRect);
    TPoint Centre() const { return TPoint((iLeft + iRight) / 2, (iTop + iBottom) / 2); }
};

class CGadget : public CBase, public IUIObserver {
public:
    explicit CGadget(CGameEnvironment* aEnvironment);
    ~CGadget() override;

    virtual void PostDraw() = 0;
    virtual int32_t Invalidate() = 0;
    virtual void Start(void* aParameters) = 0;
    virtual void Prepare() = 0;
    virtual void Layout() = 0;
    virtual void Update();  // the blink phase
    virtual void Draw() = 0;
    virtual int32_t HandleCommand(int32_t aCode);
    virtual int32_t HandleKey(int32_t aKey);   // handled
    virtual int32_t FilterKey(int32_t aKey);   // consumed
    virtual int32_t IsUsableInLockMode();
    virtual void TapHotspot(int32_t aIndex);
    virtual void PointerDown(const TPoint& aPoint);
    virtual int32_t PointerUp(const TPoint& aPoint);
    virtual void PointerMove(const TPoint& aPoint);
    virtual void AdjustPointerPoint(TPoint& aPoint);
    virtual void ChildResult(int32_t aCode);
    virtual void ReservedHook(int32_t aValue);  // no screen overrides it
    virtual const CSprite* GetImage(int32_t aSet, int32_t aFrame);
    virtual void CloseWithResult(int32_t aCode);
    virtual void Close();
    virtual const char* GetSubStateName();
    virtual void DescribeForScript(CInfoForScript& aWriter) = 0;
    // For a test script: the names of the icons the screen draws go to a
    // hook while one is set (the driving view's traffic bar), and how many
    // map images the screen completed in its last measuring period; screens
    // without either ignore the hook and answer 0.
    using TIconHook = void (*)(void* aData, const char* aName);
    virtual void SetIconHook(TIconHook /*aHook*/, void* /*aData*/) {}
    virtual int32_t MapRenderRate() { return 0; }
    virtual void PublishWidgetData();
    // The type of the parameter record Start reads (void: the screen reads
    // none). The controller opens the screen only with no record or with a
    // record it takes (TakesRecord), and refuses any other.
    virtual const std::type_info& RecordType() const { return typeid(void); }
    // The page the screen shows, for those that have pages (an icon menu's
    // page; the keypad's 1 while its keys send tones); -1 otherwise.
    virtual int32_t ScreenPage() const { return -1; }
    // Whether the screen may be opened with aRecord (a non-empty one): a
    // record of its type or of one derived from it.
    virtual int32_t TakesRecord(const TGadgetRecord& aRecord) const;

    // IUIObserver: nothing in the base classes.
    void OnDeviceEvent(int32_t, int32_t) override {}
    void SetLockMode(int32_t) override {}

    // Takes one key from the environment's queue and offers it to the
    // screen: 1 when a key was processed, 0 when the queue was empty.
    int32_t ProcessQueuedKey();

    const char* ClassName() const { return iClassName; }
    int32_t IsDirty() const { return iDirty; }
    CMouseGestures& Gestures() { return iGestures; }
    CWendrakeData* WidgetBridge() const { return iWidgetBridge; }
    void SetWidgetBridge(CWendrakeData* aBridge) { iWidgetBridge = aBridge; }
    CGameEnvironment* Environment() const { return iEnvironment; }
    CCanvas* Canvas() const { return iCanvas; }
    // The controller that registered this screen (null before).
    CGadgetController* Controller() const { return iController; }

protected:
    friend class CGadgetController;

    // The environment's state the screens share (lock and display modes,
    // script names, the theme); a default one before registration.
    TGadgetUiState& UiState() const;
    int32_t LockMode() const;
    int64_t Now() const;

    const char* iClassName = "";
    CMouseGestures iGestures;
    CCanvas* iCanvas;                   // not owned
    CGameEnvironment* iEnvironment;     // not owned
    int32_t iDirty = 1;
    CWendrakeData* iWidgetBridge = nullptr;  // not owned
    CGadgetController* iController = nullptr;
};

class CAnyGadget : public CGadget {
public:
    CAnyGadget(CGameEnvironment* aEnvironment, int32_t aHotspotCapacity);
    ~CAnyGadget() override;

    void PostDraw() override {}
    int32_t Invalidate() override;
    void Layout() override;
    void Update() override;
    void Draw() override;  // flash message box and screen corners
    int32_t HandleCommand(int32_t aCode) override;
    int32_t FilterKey(int32_t aKey) override;
    void TapHotspot(int32_t aIndex) override;
    void PointerDown(const TPoint& aPoint) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void PointerMove(const TPoint& aPoint) override;
    void DescribeForScript(CInfoForScript& aWriter) override;
    void PublishWidgetData() override;

    virtual int32_t IsNightMode();
    virtual void DescribeStateForScript(CInfoForScript& aWriter);
    virtual void DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot, const int32_t* aIndex);
    virtual void DescribePanelsForScript(CInfoForScript& aWriter);
    virtual int32_t IsHotspotTouchable(const int32_t* aIndex);
    virtual int32_t OnHotspotCommand(int32_t aIndex, int32_t aCommand);

    // ---- hotspots (indexes at or above the capacity are ignored)
    int32_t AddHotspot(int32_t aIndex, const TRect& aRect, int32_t aFlags, const char* aScriptName = nullptr,
                       int32_t aScriptType = -1, int32_t aCommand = KHotspotNoCommand);
    void SetOrAddHotspot(int32_t aIndex, const TRect& aRect, int32_t aFlags, const char* aScriptName = nullptr,
                         int32_t aScriptType = -1);
    void AddHotspotGrid(int32_t aFirst, const TRect& aRect, int32_t aColumns, int32_t aRows, int32_t aFlags,
                        int32_t aScriptType);
    void SetHotspotRect(int32_t aIndex, const TRect& aRect);
    void MoveHotspot(int32_t aIndex, int32_t aDx, int32_t aDy);
    void RemoveHotspot(int32_t aIndex);
    void SetHotspotCommand(int32_t aIndex, int32_t aCommand);
    void ClearHotspots();
    // A zeroed, absent record for an index outside the capacity.
    const THotspot& GetHotspot(int32_t aIndex) const;
    int32_t HotspotHasFlags(int32_t aIndex, int32_t aBits) const;
    int32_t IsHotspotPresent(int32_t aIndex) const { return HotspotHasFlags(aIndex, KHotspotPresent); }
    void AddHotspotFlags(int32_t aIndex, int32_t aBits);
    void ClearHotspotFlags(int32_t aIndex, int32_t aBits);
    void HighlightHotspot(int32_t aIndex);
    void UnhighlightHotspot(int32_t aIndex);
    void ClearHotspotHighlights();
    void HighlightHotspotsInRect(const TRect& aRect);
    void UnhighlightHotspotsInRect(const TRect& aRect);
    int32_t IsRectOverHighlightedHotspot(const TRect& aRect) const;
    int32_t FindHotspotAt(const TPoint& aPoint, int32_t aFlags, int32_t* aDx = nullptr, int32_t* aDy = nullptr) const;
    void PressHotspot(int32_t aIndex);
    int32_t ReleasePressedHotspot();
    int32_t SelectHotspot(int32_t aIndex);
    void SetHotspotScriptType(const int32_t* aIndex, const int32_t* aType);
    void RegisterHotspotName(const int32_t* aIndex, const char* aName);
    void RegisterTextForScript(const TRect& aRect, const char* aText);
    int32_t HotspotHasScriptText(const int32_t* aIndex) const;
    const char* GetHotspotScriptText(const int32_t* aIndex) const;
    int32_t IsPointerHeldIn(const TRect& aRect) const;

    int32_t HotspotCapacity() const { return iHotspotCapacity; }
    int32_t HotspotCount() const { return iHotspotCount; }
    int32_t PressedHotspot() const { return iPressedHotspot; }
    int64_t PressTime() const { return iPressTime; }
    int32_t CommandHandled() const { return iCommandHandled; }

    // ---- services
    // Opens screen aNumber with its record (nullptr: none); the record's
    // type must be the one the screen reads, or the screen is not opened.
    void OpenGadget(int32_t aNumber, TGadgetRecord aRecord, int32_t aResultCode);
    int32_t GetLastResult() const;
    const char* GetText(int32_t aTextNumber) const;
    Tptr& GetTextString(Tptr& aOut, int32_t aTextNumber) const;
    void FlashTextById(int32_t aTextNumber, int32_t aDurationCode);
    // A screen transition of a kind for a change this screen makes itself
    // (14 keyboard hidden, 15 shown, 27 and 28 page turns, 29 back, 30 from
    // a point), with its anchor point first when given; nothing on a device
    // without animated transitions.
    void StartTransition(int32_t aKind, const TPoint* aAnchor = nullptr);
    void ShowFlashMessage(const char* aText, int32_t aDurationCode);
    void ShowFlashMessageById(int32_t aTextNumber, int32_t aArgument, int32_t aDurationCode);
    void ClearFlashMessage();
    static int32_t MakeImageId(int32_t aSet, int32_t aFrame) { return aFrame + aSet * 65536; }
    CSpriteFont* GetFont(int32_t aSizeIndex) const;
    void FormatClockTime(Tdes& aOut, int32_t aSecondsOfDay, int32_t aFormat, Tdes* aSuffix) const;
    int32_t GetTimeOfDay(int32_t& aSeconds) const;  // the clock state
    int32_t FormatClockTimeNow(Tdes& aOut, int32_t aFormat, int32_t aMinutesOffset, Tdes* aSuffix) const;
    // 16-bit 32 x 32 icon of a well-known file (feature 153 only); owned
    // by the caller (CSprite::Free).
    CSprite* LoadFileIcon(const int32_t* aFileNumber) const;
    int32_t PlaySoundSequence(const int32_t* aSounds, int32_t aCount);
    int32_t PlaySounds(const int32_t* aSounds, int32_t aCount);
    int32_t PlaySound(int32_t aSound);
    void StopSounds();
    void SetVolume(int32_t aLevel);
    CGameSettings* GetSettings() const;
    CPNDFeatures& GetFeatures() const;
    int32_t SettingsWord(int32_t aWord) const;
    int32_t IsFeatureEnabled(int32_t aFeature) const;
    void GetDeviceName(Tdes& aOut) const;
    Tdes& FormatClientIdentity(Tdes& aOut, int32_t aVersion) const;
    int32_t IsSafetyLocked() const;
    int32_t IsDeletionLocked() const;

    // ---- drawing operations (GadgetDrawing.cpp)
    void SetTextColours(int32_t aForeground, int32_t aBackground);
    void SetTextStyle(int32_t aStyle, int32_t aScale);
    void SetTextColourSingle(int32_t aColour);
    void SetTextColourTriple(int32_t aA, int32_t aB, int32_t aC);
    void ResetTextStyle();
    int32_t MakeColour(int32_t aR, int32_t aG, int32_t aB) const;
    int32_t MakeColourRgb(uint32_t aRgb) const;
    MGadgetTheme* Theme() const;
    int32_t GetThemeColour(int32_t aNumber) const;  // palette index; 0 without a theme
    int32_t HasThemeColour(int32_t aNumber) const;
    int32_t GetThemeColourRgb() const;  // theme colour 71 as RGB, -1 without it
    void GetThemeColourPair(int32_t& aFirst, int32_t& aSecond) const;
    CSpriteFont* GetThemeFont() const;
    void GetButtonColours(int32_t aOut[5], int32_t aKind) const;
    static void AppendHtmlColour(int32_t aColour, Tdes& aText);
    void PickTextColourAt(const TPoint& aPoint, int32_t& aColour) const;
    void PickTitleColours(const TRect& aRect, int32_t& aText, int32_t& aSecond, int32_t& aBackground) const;
    void PickColoursInRect(const TRect& aRect, int32_t& aA, int32_t& aB, int32_t& aBackground) const;
    static TPoint AlignInRect(const TRect& aContainer, const TPoint& aSize, int32_t aFlags);
    static TRect AlignRect(const TRect& aContainer, const TPoint& aSize, int32_t aFlags);
    static TRect CentreRect(const TRect& aOuter, const TPoint& aSize);
    static TRect SplitRect(TRect& aRect, TRect& aRest, int32_t aSide, int32_t aSize);
    static void InsetRect(TRect& aRect) { aRect.Shrink(1, 1); }
    void RotateHotspotRects(int32_t aA, int32_t aB, int32_t aC);
    void SwapHotspotRects(int32_t aA, int32_t aB);
    void DrawSpriteCentred(const TRect& aRect, const CSprite* aSprite);
    void DrawThemedBox(const TRect& aRect, int32_t aKind);
    int32_t DrawButtonFrame(const TRect& aRect, int32_t aColour, int32_t aState, int32_t aKind);
    void DrawButtonFrameByType(const TRect& aRect, int32_t aType);
    struct TRoundButton {
        int32_t iKind;  // 0 to 5
        TRect iRect;
        int32_t iState;
        int32_t iPressed;
    };
    int32_t DrawRoundButton(const TRoundButton& aButton);
    void DrawFramedBox(const TRect& aRect, const CSprite* aSprite, int32_t aWithFrame, int32_t aSquare,
                       int32_t aScaled, int32_t aExtraWidth);
    int32_t DrawTitleBackground(const TRect& aRect, int32_t aStyle);
    int32_t DrawBottomBackground(const TRect& aRect, int32_t aStyle);
    struct TToggleImage {
        TRect iRect;
        int32_t iFlags;
        int32_t iState;
    };
    void DrawToggleImage(const TToggleImage& aToggle);
    void DrawOptionMark(const TRect& aRect, int32_t aOn);
    void DrawListRowBackground(const TRect& aRect, int32_t aSelected);
    void DrawThemeImageInRect(const TRect& aRect, int32_t aImage);
    struct TIconMenuBackground {
        TRect iRect;
        int32_t iColour;  // out: the colour at the centre
    };
    void DrawIconMenuBackground(TIconMenuBackground& aBackground);
    void DrawThemeBoxOfColour(const TRect& aRect);
    // A panel skin; the panel style (top offset and inset of the kind) comes
    // from the panel that is drawn.
    struct TPanelStyle {
        int32_t iTopOffset;
        int32_t iInset;
    };
    void DrawPanelFrame(const TRect& aRect, int32_t aKind, int32_t aShift, const TPanelStyle& aStyle);
    void DrawDottedHLine16(int32_t aY, int32_t aFrom, int32_t aTo, int32_t aColour565);
    void DrawRectOutline16(const TRect& aRect, int32_t aValue565);
    // The two halves of the status band by the panel screen's two states.
    void DrawStatusHalves(int32_t aFirstState, int32_t aSecondState);
    void SmoothScaledSprite(const TPoint& aPoint, const CSprite* aSprite, int32_t aFactor);
    CSprite* CopyCanvasRegion(const TRect& aRect);  // 16-bit; null when it cannot be made
    void DrawBodyCorners(const TRect& aRect, int32_t aColour);
    void DrawTextBox(TTextExtent& aExtent, int32_t aFlags, const Tdes& aText, const TRect& aRect, const CSpriteFont* aFont);
    void DrawTextLine(TTextExtent& aExtent, int32_t aFlags, const Tdes& aText, const TRect& aRect, const CSpriteFont* aFont);
    void DrawTextFitted(const TRect& aRect, const Tdes& aText, int32_t aFontSize, int32_t aColour);
    void DrawTextInWidth(const TRect& aRect, const Tdes& aText, int32_t aFontSize, int32_t aColour);
    // The brightness of an RGB565 pixel, with its low eight bits cleared.
    static int32_t PixelBrightness(uint32_t aPixel);
    int32_t LastTextColour() const { return iLastTextColour; }
    int32_t LastBackgroundColour() const { return iLastBackgroundColour; }

protected:
    // The flash message box and the screen corners (the end of every frame).
    void DrawFlashMessage();
    void DrawScreenCorners();
    void UpdateAutoRepeat();
    void UpdateFlashMessage();
    int32_t ValidIndex(int32_t aIndex) const { return aIndex >= 0 && aIndex < iHotspotCapacity; }
    THotspot* Hotspot(int32_t aIndex) { return ValidIndex(aIndex) ? &iHotspots[aIndex] : nullptr; }
    const CSprite* ThemeImage(int32_t aImage, const TPoint& aSize, int32_t aState) const;

    int32_t iHotspotCapacity;
    int32_t iHotspotCount = 0;
    THotspot* iHotspots = nullptr;  // owned
    int32_t iPressedHotspot = -1;
    int64_t iPressTime = 0;
    int32_t iCommandHandled = 0;
    int32_t iTextStyle = 0;
    int32_t iTextScale = 100;
    int32_t iLastTextColour = 215;
    int32_t iLastBackgroundColour = 0;
};

// Whether the model or the product belongs to the handset family (phones
// and pocket computers) or to the phone builds.
int32_t IsHandsetDeviceFamily();
int32_t IsPhoneBuildFamily();
// A sprite every screen may draw where an image is missing.
const CSprite* PlaceholderSprite();
