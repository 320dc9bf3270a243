// CWhereAmIPanel: the where-am-I screen's panel: a description of the
// current location, a dotted line under it and the latitude and longitude,
// each row split into its hemisphere letter on the left and the number on
// the right. The coordinates are left out on a map of China.
#pragma once
#include <cstdint>

#include "screens/panels/Panel.h"

class CWhereAmIPanelSettings : public CTitledPanelSettings {};

class CWhereAmIPanelValues : public CTitledPanelValues {
public:
    CWhereAmIPanelValues() { CWhereAmIPanelValues::Reset(); }
    void Reset() override {
        iText.SetLength(0);
        iLatitude.SetLength(0);
        iLongitude.SetLength(0);
    }
    Tbuf<512> iText;
    Tbuf<64> iLatitude;   // the hemisphere letter first ("N 43.73450")
    Tbuf<64> iLongitude;
};

class CWhereAmIPanel : public CTitledPanel {
public:
    using CTitledPanel::CTitledPanel;
    const char* SkinName() const override { return "Brasket_CWhereAmIPanel"; }
    void Draw(CSprite* aTarget) override;
    int32_t DescribeForScript(CInfoForScript& aWriter) override;
    void Layout() override;

    const TRect& LocationRect() const { return iTextRect; }
    const TRect& LatitudeRow() const { return iLatitudeRow; }
    const TRect& LongitudeRow() const { return iLongitudeRow; }
    const Tdes& LatitudeNumber() const { return iLatitudeNumber; }
    const Tdes& LongitudeNumber() const { return iLongitudeNumber; }
    const TPoint& TextOffset() const { return iTextOffset; }
    const TPoint& CoordinateOffset() const { return iCoordinateOffset; }
    // The centre of the open map lies in China: no coordinates.
    int32_t IsChinaMapOpen() const;

private:
    CWhereAmIPanelValues* Values() const;

    int32_t iTextColour = 0, iCoordinateColour = 0;
    int32_t iTextFont = 0;
    TRect iTextRect;
    TPoint iTextOffset, iDottedOffset;
    int32_t iCoordinateFont = 0;
    Tbuf<16> iLatitudeNumber, iLongitudeNumber;
    TPoint iCoordinateOffset;
    TRect iLatitudeRow, iLongitudeRow;
};
