#include "reflection/focus/FocusProperties.h"

#include "foundation/active/Errors.h"
#include "foundation/text/Tdes.h"
#include "reflection/focus/FocusTemplate.h"

namespace reflection::focus {

namespace {

// The caption is kept in at most 255 bytes of the two-byte text form.
constexpr int32_t KCaptionBytes = 256;

struct TProtectedRule {
    uint8_t iCode;
    uint32_t iType;
    enum { EFrozenOnly, ERangeFirst, ECorner, ETextClass } iOrder;
    int32_t iMin, iMax;
    int32_t iDefault;
};

constexpr TProtectedRule KRules[] = {
    {KFocusLeft, EFocusInt16, TProtectedRule::EFrozenOnly, 0, 0, 0},
    {KFocusTop, EFocusInt16, TProtectedRule::EFrozenOnly, 0, 0, 0},
    {KFocusWidth, EFocusUint16, TProtectedRule::EFrozenOnly, 0, 0, 0},
    {KFocusHeight, EFocusUint16, TProtectedRule::EFrozenOnly, 0, 0, 0},
    {KFocusColor, EFocusUint32, TProtectedRule::EFrozenOnly, 0, 0, 0},
    {KFocusGradient, EFocusUint8, TProtectedRule::ERangeFirst, 0, 5, 0},
    {KFocusCornerRadius, EFocusUint8, TProtectedRule::ECorner, 0, 4, 0},
    {KFocusTextClass, EFocusUint8, TProtectedRule::ETextClass, 0, 15, 4},
    {KFocusContentHAlign, EFocusUint8, TProtectedRule::ERangeFirst, 0, 2, 0},
    {KFocusContentVAlign, EFocusUint8, TProtectedRule::ERangeFirst, 0, 2, 1},
    {KFocusTextColor, EFocusUint32, TProtectedRule::EFrozenOnly, 0, 0, 0},
    {KFocusMultiline, EFocusBool, TProtectedRule::EFrozenOnly, 0, 0, 0},
    {KFocusContentAutoscale, EFocusUint8, TProtectedRule::ERangeFirst, 0, 4, 0},
    {KFocusGaugeType, EFocusUint8, TProtectedRule::ERangeFirst, 0, 2, 0},
    {KFocusReverseDirection, EFocusBool, TProtectedRule::EFrozenOnly, 0, 0, 0},
    {KFocusStyleClass, EFocusUint8, TProtectedRule::EFrozenOnly, 0, 0, 0},
    {KFocusStartAngle, EFocusUint16, TProtectedRule::ERangeFirst, 0, 359, 0},
    {KFocusEndAngle, EFocusUint16, TProtectedRule::EFrozenOnly, 0, 0, 0},
    {KFocusGaugeThickness, EFocusUint8, TProtectedRule::EFrozenOnly, 0, 0, 1},
    {KFocusTextOverflow, EFocusUint8, TProtectedRule::ERangeFirst, 0, 1, 1},
    {KFocusLevel, EFocusUint8, TProtectedRule::EFrozenOnly, 0, 0, 0},
    {KFocusInitialDelay, EFocusUint16, TProtectedRule::EFrozenOnly, 0, 0, 0},
    {KFocusRepeatDelay, EFocusUint16, TProtectedRule::EFrozenOnly, 0, 0, 0},
    {KFocusFlowUp, EFocusUint8, TProtectedRule::EFrozenOnly, 0, 0, 0},
    {KFocusFlowDown, EFocusUint8, TProtectedRule::EFrozenOnly, 0, 0, 0},
    {KFocusFlowLeft, EFocusUint8, TProtectedRule::EFrozenOnly, 0, 0, 0},
    {KFocusFlowRight, EFocusUint8, TProtectedRule::EFrozenOnly, 0, 0, 0},
    {KFocusFlowLockRight, EFocusUint8, TProtectedRule::EFrozenOnly, 0, 0, 0},
    {KFocusFlowLockLeft, EFocusUint8, TProtectedRule::EFrozenOnly, 0, 0, 0},
    {KFocusForceVisible, EFocusBool, TProtectedRule::EFrozenOnly, 0, 0, 0},
};

const TProtectedRule* RuleOf(uint8_t aCode) {
    for (const TProtectedRule& rule : KRules)
        if (rule.iCode == aCode) return &rule;
    return nullptr;
}

uint32_t PublicType(uint8_t aCode) {
    switch (aCode) {
        case KFocusCaption: return EFocusText;
        case KFocusGraphic: case KFocusStepSize: return EFocusUint16;
        case KFocusEnabled: return EFocusBool;
        case KFocusMin: case KFocusMax: case KFocusValueCode: return EFocusInt16;
        case KFocusFocus: return EFocusUint8;
        default: return EFocusNone;
    }
}

} // namespace

CFocusPropertyProtected::CFocusPropertyProtected(uint8_t aCode, IFocusPalette* aPalette)
    : iCode(aCode), iPalette(aPalette) {
    if (const TProtectedRule* rule = RuleOf(aCode)) iValue = rule->iDefault;
}

int32_t CFocusPropertyProtected::Set(const TFocusValue& aValue) {
    const TProtectedRule* rule = RuleOf(iCode);
    if (!rule || aValue.iType != rule->iType) return KErrFocusValue;
    int32_t value = rule->iType == EFocusInt16 ? aValue.Signed() : int32_t(aValue.Unsigned());
    switch (rule->iOrder) {
        case TProtectedRule::ERangeFirst:
            if (value < rule->iMin || value > rule->iMax) return KErrFocusValue;
            if (iFrozen) return KErrFocusProperty;
            break;
        case TProtectedRule::ECorner:
            if (value > rule->iMax || iFrozen) return KErrFocusProperty;
            break;
        case TProtectedRule::ETextClass:
            if (iFrozen) return KErrFocusProperty;
            if (value > rule->iMax) return KErrFocusValue;
            if (value >= 13) ++value;  // 13, 14, 15 name the classes 14, 15, 16
            break;
        case TProtectedRule::EFrozenOnly:
            if (iFrozen) return KErrFocusProperty;
            break;
    }
    if ((iCode == KFocusWidth || iCode == KFocusHeight) && value == 0) value = 1;
    if (iCode == KFocusColor || iCode == KFocusTextColor) {
        const uint32_t rgb = aValue.iDatum & 0xFFFFFF;
        if (iCode == KFocusColor) iAlpha = uint8_t(aValue.iDatum >> 24);
        value = iPalette ? iPalette->NearestPaletteIndex(rgb) : 0;
    }
    iValue = value;
    iSet = true;
    return KErrNone;
}

CFocusPropertyPublic::CFocusPropertyPublic(uint8_t aCode) : iCode(aCode) {
    switch (aCode) {
        case KFocusEnabled: ResetToBuiltIn(1); break;
        case KFocusStepSize: ResetToBuiltIn(1); break;
        case KFocusFocus: ResetToBuiltIn(0); break;
        default: break;
    }
}

CFocusPropertyPublic::CFocusPropertyPublic(uint8_t aCode, int32_t aBuiltIn) : iCode(aCode) { ResetToBuiltIn(aBuiltIn); }

void CFocusPropertyPublic::ResetToBuiltIn(int32_t aValue) {
    iDefaultKind = EFocusBuiltInDefault;
    iDefault = iCurrent = iPendingValue = aValue;
    iCommittedHasValue = true;
    iCommittedExplicit = false;
    iPending = false;
    iFrozen = false;
}

void CFocusPropertyPublic::Track(int32_t aValue) {
    iCurrent = aValue;
    iCommittedHasValue = true;
}

bool CFocusPropertyPublic::Accepts(const TFocusValue& aValue) const {
    if (aValue.iType != PublicType(iCode)) return false;
    if (iCode == KFocusStepSize && aValue.Unsigned() == 0) return false;
    return true;
}

int32_t CFocusPropertyPublic::Set(const TFocusValue& aValue) {
    if (!Accepts(aValue)) return KErrFocusValue;
    if (iCode == KFocusCaption) {
        char buffer[KCaptionBytes];
        Utf8ToTwoByteZ(buffer, sizeof buffer, aValue.iText.c_str(), int32_t(aValue.iText.size()));
        iPendingText = buffer;
        if (!iFrozen) iDefaultText = iPendingText;
    } else {
        int32_t value = 0;
        switch (PublicType(iCode)) {
            case EFocusBool: value = aValue.iDatum == 1 ? 1 : 0; break;
            case EFocusInt16: value = aValue.Signed(); break;
            default: value = int32_t(aValue.Unsigned()); break;
        }
        iPendingValue = value;
        if (!iFrozen) iDefault = value;
    }
    iPending = true;
    iPendingHasValue = iPendingExplicit = true;
    if (!iFrozen) iDefaultKind = EFocusExplicitDefault;
    return KErrNone;
}

void CFocusPropertyPublic::StageUnchecked(int32_t aValue) {
    iPendingValue = aValue;
    iPending = true;
    iPendingHasValue = iPendingExplicit = true;
    if (!iFrozen) {
        iDefault = aValue;
        iDefaultKind = EFocusExplicitDefault;
    }
}

int32_t CFocusPropertyPublic::Commit() {
    if (!iPending) return 0;
    iCurrent = iPendingValue;
    iCurrentText = iPendingText;
    iCommittedHasValue = iPendingHasValue;
    iCommittedExplicit = iPendingExplicit;
    iPending = false;
    return 1;
}

int32_t CFocusPropertyPublic::ResetToDefault() {
    iPendingValue = iDefault;
    iPendingText = iDefaultText.empty() ? std::string() : iDefaultText;
    iPending = true;
    iPendingHasValue = iDefaultKind != EFocusNoDefault;
    iPendingExplicit = iDefaultKind == EFocusExplicitDefault;
    return iDefaultKind;
}

CFocusRangedValue::CFocusRangedValue()
    : iMin(KFocusMin, 0), iMax(KFocusMax, 100), iStep(KFocusStepSize, 1), iValue(KFocusValueCode, 0) {}

int32_t CFocusRangedValue::Set(const TFocusValue&) { return KErrFocusProperty; }

int32_t CFocusRangedValue::SetPart(uint8_t aCode, const TFocusValue& aValue) {
    switch (aCode) {
        case KFocusMin: {
            const int32_t result = iMin.Set(aValue);
            if (result != KErrNone) return result;
            const int32_t value = iValue.Set(aValue);
            iStep.ResetToDefault();
            return value;
        }
        case KFocusMax: {
            const int32_t result = iMax.Set(aValue);
            if (result != KErrNone) return result;
            iValue.StageUnchecked(iMin.Effective());
            iStep.ResetToDefault();
            return KErrNone;
        }
        case KFocusValueCode: return iValue.Set(aValue);
        case KFocusStepSize: return iStep.Set(aValue);
        default: return KErrFocusProperty;
    }
}

int32_t CFocusRangedValue::Validate() {
    const int32_t min = iMin.Effective(), max = iMax.Effective(), step = iStep.Effective(), value = iValue.Effective();
    if (max < min || step == 0 || (max - min) % step != 0 || value < min || value > max) return KErrFocusValue;
    return KErrNone;
}

int32_t CFocusRangedValue::Commit() {
    int32_t changed = 0;
    changed |= iMin.Commit();
    changed |= iMax.Commit();
    changed |= iValue.Commit();
    changed |= iStep.Commit();
    iExplicit = iMin.IsExplicit() || iMax.IsExplicit() || iValue.IsExplicit() || iStep.IsExplicit();
    if (changed) {
        const int32_t step = iStep.Current(), min = iMin.Current();
        int32_t value = iValue.Current();
        const int32_t r = step ? (value - min) % step : 0;
        if (r != 0) {
            const int32_t half = int32_t(step * 0.5);
            value = r > half ? value - r + step : value - r;
            iValue.StageUnchecked(value);
            iValue.Commit();
        }
    }
    return changed;
}

int32_t CFocusRangedValue::ResetToDefault() {
    iMin.ResetToDefault();
    iMax.ResetToDefault();
    iStep.ResetToDefault();
    return iValue.ResetToDefault();
}

void CFocusRangedValue::Freeze() {
    iMin.Freeze();
    iMax.Freeze();
    iStep.Freeze();
    iValue.Freeze();
}

bool CFocusRangedValue::HasValue() const {
    return iMin.HasValue() && iMax.HasValue() && iStep.HasValue() && iValue.HasValue();
}

} // namespace reflection::focus
