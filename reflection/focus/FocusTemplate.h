// The Focus screen template "Template%d.fba" and the model its reader fills:
// layouts, each a list of control records, each with its properties (code,
// length, value). The layout is byte for byte in docs/formats/focus-template.md.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/active/Base.h"
#include "foundation/containers/Array.h"
#include "reflection/focus/FocusValue.h"

namespace reflection::focus {

struct TFocusRect {
    int32_t iLeft = 0, iTop = 0, iRight = 0, iBottom = 0;
    bool IsEmpty() const { return iRight <= iLeft || iBottom <= iTop; }
    int32_t Width() const { return iRight - iLeft; }
    int32_t Height() const { return iBottom - iTop; }
    bool Contains(int32_t aX, int32_t aY) const { return aX >= iLeft && aX < iRight && aY >= iTop && aY < iBottom; }
    bool operator==(const TFocusRect&) const = default;
};

// Property codes the template and the controls share.
enum TFocusPropertyCode : uint8_t {
    KFocusCaption = 1, KFocusGraphic = 2, KFocusEnabled = 3, KFocusMin = 4, KFocusMax = 5,
    KFocusValueCode = 6, KFocusStepSize = 7, KFocusFocus = 8,
    KFocusLeft = 128, KFocusTop = 129, KFocusWidth = 130, KFocusHeight = 131, KFocusColor = 132,
    KFocusGradient = 133, KFocusCornerRadius = 134, KFocusTextClass = 144, KFocusContentHAlign = 145,
    KFocusContentVAlign = 146, KFocusTextColor = 147, KFocusMultiline = 148, KFocusContentAutoscale = 149,
    KFocusGaugeType = 150, KFocusReverseDirection = 151, KFocusStyleClass = 153, KFocusStartAngle = 154,
    KFocusEndAngle = 155, KFocusGaugeThickness = 156, KFocusTextOverflow = 157, KFocusLevel = 160,
    KFocusInitialDelay = 161, KFocusRepeatDelay = 162, KFocusFlowUp = 163, KFocusFlowDown = 164,
    KFocusFlowLeft = 165, KFocusFlowRight = 166, KFocusFlowLockRight = 167, KFocusFlowLockLeft = 168,
    KFocusForceVisible = 175,
};

// Control types of a control record.
enum TFocusControlType : uint8_t {
    KFocusContainer = 1, KFocusLabel = 2, KFocusGraphicControl = 3, KFocusButton = 4, KFocusSlider = 5,
    KFocusProgressBar = 6, KFocusCheckBox = 7, KFocusInput = 8, KFocusNextButton = 9, KFocusGauge = 10,
    KFocusRadioGroup = 64, KFocusList = 80, KFocusFlashMessage = 128,
};

constexpr int32_t KFocusMaxLayouts = 16;

class CFocusProperty : public CBase {
public:
    CFocusProperty(uint8_t aCode, uint8_t aLength) : iCode(aCode), iLength(aLength) {}
    // Copies the value, text included.
    CFocusProperty(const CFocusProperty& aOther)
        : CBase(), iCode(aOther.iCode), iLength(aOther.iLength), iHasValue(aOther.iHasValue), iValue(aOther.iValue) {
        for (int32_t i = 0; i < 6; ++i) iKept[i] = aOther.iKept[i];
    }

    // 1 when a value was made, 0 when the length is 0 or there are no bytes;
    // any earlier value is dropped first. The code alone decides the type.
    int32_t Decode(uint8_t aCode, uint8_t aLength, const uint8_t* aBytes);
    // The type a code's value decodes to (0: the code is not settable).
    static uint32_t TypeOfCode(uint8_t aCode);

    uint8_t iCode;
    uint8_t iLength;
    uint8_t iKept[6] = {};
    bool iHasValue = false;
    TFocusValue iValue;
};

class CFocusControl : public CBase {
public:
    CFocusControl() = default;
    CFocusControl(const CFocusControl& aOther);
    ~CFocusControl() override { iProperties.Reset(); }

    uint8_t Identifier() const { return iRecord[0]; }
    uint8_t Owner() const { return iRecord[4]; }
    uint8_t Byte2() const { return iRecord[2]; }
    uint8_t Type() const { return iRecord[3]; }
    uint8_t Byte1() const { return iRecord[1]; }
    uint8_t PropertyCount() const { return iRecord[5]; }
    void SetIdentifier(uint8_t aValue) { iRecord[0] = aValue; }
    void SetOwner(uint8_t aValue) { iRecord[4] = aValue; }
    void SetByte2(uint8_t aValue) { iRecord[2] = aValue; }
    void SetType(uint8_t aValue) { iRecord[3] = aValue; }
    void SetByte1(uint8_t aValue) { iRecord[1] = aValue; }
    const uint8_t* Record() const { return iRecord; }
    uint32_t RecordWord() const { return iWord; }
    PXCPtrArray<CFocusProperty>& Properties() { return iProperties; }
    const PXCPtrArray<CFocusProperty>& Properties() const { return iProperties; }
    // KErrNone or KErrNoMemory.
    int32_t AddProperty(const CFocusProperty& aProperty);

    // Left, top, left + width, top + height from the control's own layout
    // properties; computed once.
    const TFocusRect& BoundingRect();
    static bool IsSelectableType(uint8_t aType);
    bool OverlapsHorizontally(CFocusControl& aOther);
    bool OverlapsVertically(CFocusControl& aOther);
    // Codes 163 to 168: appended as a one-byte property when absent; a
    // present value of 0 is overwritten; a non-zero value stays.
    void SetControlFlow(uint8_t aCode, uint8_t aTarget);
    uint8_t ControlFlow(uint8_t aCode);
    bool HasTabLinks();
    bool HasDirectionLinks();

    uint8_t iRecord[8] = {};
    uint32_t iWord = 0;

private:
    void BuildFlowIndexes();
    PXCPtrArray<CFocusProperty> iProperties;
    bool iRectDone = false;
    TFocusRect iRect;
    bool iFlowDone = false;
    int32_t iFlow[6] = {-1, -1, -1, -1, -1, -1};
};

class CFocusLayout : public CBase {
public:
    CFocusLayout(uint32_t aWord0, uint32_t aWord1) : iWord0(aWord0), iWord1(aWord1) {}
    CFocusLayout(const CFocusLayout& aOther);
    ~CFocusLayout() override { iControls.Reset(); }
    uint8_t ControlCount() const { return uint8_t(iWord0 >> 8); }
    uint32_t ControlOffset() const { return iWord1; }
    PXCPtrArray<CFocusControl>& Controls() { return iControls; }

    uint32_t iWord0, iWord1;

private:
    PXCPtrArray<CFocusControl> iControls;
};

class CFocusBinaryAPI : public CBase {
public:
    ~CFocusBinaryAPI() override { iLayouts.Reset(); }
    // 1 when the template file at aPath (an operating-system path) was read,
    // else 0. Replaces the layout list.
    int32_t Read(const char* aPath);
    // The same over bytes in memory.
    int32_t ReadBytes(const uint8_t* aBytes, size_t aLength);
    PXCPtrArray<CFocusLayout>& Layouts() { return iLayouts; }

    uint8_t iHeader[12] = {};
    uint8_t iTableHeader[8] = {};

private:
    int32_t DoRead(const uint8_t* aBytes, size_t aLength);
    PXCPtrArray<CFocusLayout> iLayouts;
};

// The operating-system path of "Template<aNumber>.fba" in the Focus folder.
std::vector<char> FocusTemplatePath(uint16_t aNumber);

} // namespace reflection::focus
