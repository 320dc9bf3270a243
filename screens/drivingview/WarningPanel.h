// The warning panel of the driving view: while the driver approaches a
// safety camera or a danger zone, a small panel in the quick-menu area
// shows a background picture, the icon of the warning's kind and under it
// the distance to the warning, or a thank-you text after the user reported
// a camera.
//
// CWarningPanelValues is what the view's warning logic and report handling
// fill; CWarningPanel is the long form into which the values are copied
// before each drawing and which draws itself (with the distance texts it
// formats on the way).
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"

class CAnyGadget;
class CCanvas;

class CWarningPanelValues : public CBase {
public:
    // Kinds 0..12 (12 the danger zone); 13 none.
    static constexpr int32_t KKindDangerZone = 12;
    static constexpr int32_t KKindNone = 13;
    // Styles: the warning itself, and the feedback after a report.
    enum : int32_t { KStyleWarning = 0, KStyleReported = 1, KStyleConfirmed = 2, KStyleDenied = 3 };
    // The image set of the icons and backgrounds.
    static constexpr int32_t KImageSet = 440;

    CWarningPanelValues() = default;
    // The six fields take the values of a new record.
    void Reset();
    // The six fields of another record, in order.
    void CopyFrom(const CWarningPanelValues& aOther);
    // The icon frame of a warning kind.
    static int32_t KindFrame(int32_t aKind);

    int32_t iShown = 0;        // nothing is drawn while 0
    int32_t iServiceFlag = 0;  // with feature 229: the alternative background
    int32_t iKind = KKindNone;
    int32_t iDistance = 0;     // metres; 0 none
    TPoint iPosition;          // map position; (0, 0) none
    int32_t iStyle = KStyleWarning;
};

class CWarningPanel : public CWarningPanelValues {
public:
    CWarningPanel();
    // Paints the panel into aRect (its top-left corner; the background
    // picture gives the width) on aCanvas; aScreen gives the pictures, the
    // fonts, the texts and the environment's tests.
    void Draw(const TRect& aRect, CCanvas& aCanvas, CAnyGadget& aScreen);

    char iUnitText[32] = {};  // the unit as the distance formatter wrote it
    Tbuf<64> iValueText;      // the number, then the unit
    Tbuf<32> iUnitBuffer;     // the unit copied for appending
};
