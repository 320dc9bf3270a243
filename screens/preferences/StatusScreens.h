// Two screens of the preferences: the base of the status screens that show
// a connection's state (a caption with a status sentence, an icon, a
// five-bar signal gauge and a table of labelled values, the contents asked
// of the subclass), and the colour-scheme screen that picks the map's day
// or night scheme from four preview tiles.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "screens/destination/places/BrowseFilesRecord.h"
#include "ui/framework/TitledGadget.h"
#include "ui/generic/QueryDialog.h"

// The blink phase the screens share (it changes every 500 ms); 0 without
// an environment.
int32_t EnvironmentBlinkPhase(CGameEnvironment* aEnvironment);

class CBaseStatusGadget : public CTitledGadget {
public:
    static constexpr int32_t KMaxLines = 7;
    static constexpr int32_t KValueLength = 64;
    enum : int32_t { KBody = 10, KCaption = 11, KStatus = 13, KIcon = 14, KGauge = 15, KLabels = 19, KValues = 20 };

    explicit CBaseStatusGadget(CGameEnvironment* aEnvironment);

    void Prepare() override;
    void Layout() override;
    void Draw() override;
    void Update() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;

    // ---- what the subclass tells
    virtual int32_t SignalLevel() = 0;  // bars to fill, 0 to 5
    virtual void GetStatusText(Tdes& aOut) = 0;
    virtual void FillLabels() = 0;  // sets the line count and the label text ids
    virtual void FillValues() = 0;  // formats the value texts
    virtual int32_t GetMessageTextId() = 0;
    virtual int32_t GetSecondButtonTextId() { return -1; }
    virtual void OnSecondButton() {}
    virtual int32_t IsIconOff() = 0;  // frame 0 (off) or 1 of image set 139

    // The gauge: bars rising to the right, the first min(level, 5) filled.
    void DrawSignalBars(int32_t aLevel, const TRect& aRect);
    // The rectangle of bar aIndex (0 to 4) in a gauge drawn into aRect.
    static TRect SignalBarRect(const TRect& aRect, int32_t aIndex);
    int32_t LineCount() const { return iLineCount; }
    int32_t LabelColumnWidth() const { return iLabelWidth; }

protected:
    uint8_t iLineCount = 0;
    int32_t iLabels[KMaxLines] = {};
    Tbuf<KValueLength> iValues[KMaxLines];
    int32_t iLabelWidth = 0;
    int32_t iSecondButton = -1;
    TParamsQueryGadget iQuery;

private:
    int32_t LineFont() const;
    int32_t iBlink = -1;
};

// 17: the colour scheme. The opener's flags word: bit 0 the night scheme
// (word 396; else the day scheme, word 395), bit 1 the "advanced" way on to
// all schemes, bit 2 a back button, bit 3 the first button reads
// StrFinished, bit 4 the back button reads StrBack.
class CColorSchemeGadget : public CTitledGadget {
public:
    static constexpr int32_t KGadgetNumber = 17;
    static constexpr int32_t KCustomScheme = 14;
    static constexpr int32_t KCodeAdvanced = 234984397;
    static constexpr int32_t KCodeBrowse = 234984398;
    enum : int32_t { KBody = 10, KFirstTile = 11 };

    explicit CColorSchemeGadget(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(int32_t); }
    void Prepare() override;
    void Layout() override;
    void Draw() override;
    void Update() override;
    int32_t HandleCommand(int32_t aCode) override;
    void PointerMove(const TPoint& aPoint) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void ChildResult(int32_t aCode) override;
    void DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot, const int32_t* aIndex) override;

    int32_t TileScheme(int32_t aTile) const { return iTiles[aTile]; }
    int32_t Current() const;
    int32_t StartValue() const { return iStartValue; }
    const TParamsBrowseFiles& Browse() const { return iBrowse; }
    // The preview image of a scheme (an image of the main pack).
    static int32_t PreviewImage(int32_t aScheme);

private:
    void Pick(int32_t aTile);
    void Choose(int32_t aTile);
    void OpenBrowser();
    void OpenAdvanced();
    void Restore();
    int32_t TileOfCurrent() const;
    int32_t& Edited();

    int32_t iFlags = 0;
    int32_t iNight = 0;
    int32_t iStartValue = 0;
    int32_t iTiles[4] = {};
    int32_t iAdvancedButton = -1;
    int32_t iBackButton = -1;
    int32_t iBlink = -1;
    int32_t iScratch = 0;
    TParamsBrowseFiles iBrowse;
};
