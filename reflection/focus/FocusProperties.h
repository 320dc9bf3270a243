// The properties of Focus controls. Protected ones (layout, style, colours,
// alignment, gauge geometry, control flow) take template values while the
// control is built and refuse everything once frozen. Public ones (caption,
// graphic, enabled, minimum, maximum, value, step size, focus) stage their
// changes until a commit and can go back to their template default.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/active/Base.h"
#include "reflection/focus/FocusValue.h"

namespace reflection::focus {

// Maps an RGB colour to the nearest entry of the screen palette.
class IFocusPalette {
public:
    virtual ~IFocusPalette() = default;
    virtual uint8_t NearestPaletteIndex(uint32_t aRgb) = 0;
};

class IFocusPropertyProtected {
public:
    virtual ~IFocusPropertyProtected() = default;
    virtual int32_t Set(const TFocusValue& aValue) = 0;  // 0, KErrFocusValue or KErrFocusProperty
    virtual void Freeze() = 0;
    virtual bool IsSet() const = 0;
};

class IFocusPropertyPublic {
public:
    virtual ~IFocusPropertyPublic() = default;
    virtual int32_t Set(const TFocusValue& aValue) = 0;
    virtual int32_t Validate() = 0;
    virtual int32_t Commit() = 0;          // 1 when a pending change was applied
    virtual int32_t ResetToDefault() = 0;  // the default kind
    virtual bool IsExplicit() const = 0;
    virtual void Freeze() = 0;
    virtual bool HasValue() const = 0;
};

// One protected property of the given code, with the type, range, order of
// its refusals and conversion that code has; the code names the class
// (128 CLeft, 133 CGradient, 144 CTextClass, ...).
class CFocusPropertyProtected : public CBase, public IFocusPropertyProtected {
public:
    // aPalette maps the colours of codes 132 and 147; may be null (index 0).
    explicit CFocusPropertyProtected(uint8_t aCode, IFocusPalette* aPalette = nullptr);
    int32_t Set(const TFocusValue& aValue) override;
    void Freeze() override { iFrozen = true; }
    bool IsSet() const override { return iSet; }

    uint8_t Code() const { return iCode; }
    int32_t Value() const { return iValue; }
    uint8_t Alpha() const { return iAlpha; }  // colour 132 only

private:
    uint8_t iCode;
    IFocusPalette* iPalette;
    bool iFrozen = false;
    bool iSet = false;
    int32_t iValue = 0;
    uint8_t iAlpha = 0;
};

enum TFocusDefaultKind : int32_t { EFocusNoDefault = 0, EFocusBuiltInDefault = 1, EFocusExplicitDefault = 2 };

// One public property: caption (1), graphic (2), enabled (3), minimum (4),
// maximum (5), value (6), step size (7) or focus (8).
class CFocusPropertyPublic : public CBase, public IFocusPropertyPublic {
public:
    explicit CFocusPropertyPublic(uint8_t aCode);
    // A built-in default that is current at once (the parts of a ranged value).
    CFocusPropertyPublic(uint8_t aCode, int32_t aBuiltIn);

    int32_t Set(const TFocusValue& aValue) override;
    int32_t Validate() override { return 0; }
    int32_t Commit() override;
    int32_t ResetToDefault() override;
    bool IsExplicit() const override { return iCommittedExplicit; }
    void Freeze() override { iFrozen = true; }
    bool HasValue() const override { return iCommittedHasValue; }

    uint8_t Code() const { return iCode; }
    int32_t Current() const { return iCurrent; }
    // The pending value when a change is pending, else the current one.
    int32_t Effective() const { return iPending ? iPendingValue : iCurrent; }
    bool EffectiveHasValue() const { return iPending ? iPendingHasValue : iCommittedHasValue; }
    bool IsPending() const { return iPending; }
    const std::string& Text() const { return iCurrentText; }  // the caption, NUL-free two-byte text
    const char* TextZ() const { return iCurrentText.c_str(); }
    int32_t DefaultKind() const { return iDefaultKind; }
    // Stages aValue without a type check (the ranged value's maximum rule).
    void StageUnchecked(int32_t aValue);
    // Replaces the state by a fresh built-in default that is current at once,
    // not explicit and no longer frozen (a disabled control's enabled flag).
    void ResetToBuiltIn(int32_t aValue);
    // Makes aValue current at once, leaving the explicit flag as it is (a
    // value the navigator itself keeps, such as the focused child).
    void Track(int32_t aValue);

private:
    bool Accepts(const TFocusValue& aValue) const;

    uint8_t iCode;
    int32_t iDefaultKind = EFocusNoDefault;
    bool iFrozen = false;
    bool iPending = false;
    bool iPendingHasValue = false, iPendingExplicit = false;
    bool iCommittedHasValue = false, iCommittedExplicit = false;
    int32_t iDefault = 0, iPendingValue = 0, iCurrent = 0;
    std::string iDefaultText, iPendingText, iCurrentText;
};

// The composite value of sliders, progress bars and gauges: minimum,
// maximum, step size and value, kept on the grid of steps from the minimum.
class CFocusRangedValue : public CBase, public IFocusPropertyPublic {
public:
    CFocusRangedValue();
    int32_t Set(const TFocusValue&) override;  // always refused: the parts take the codes
    int32_t SetPart(uint8_t aCode, const TFocusValue& aValue);
    int32_t Validate() override;
    int32_t Commit() override;
    int32_t ResetToDefault() override;
    bool IsExplicit() const override { return iExplicit; }
    void Freeze() override;
    bool HasValue() const override;

    CFocusPropertyPublic& Min() { return iMin; }
    CFocusPropertyPublic& Max() { return iMax; }
    CFocusPropertyPublic& Step() { return iStep; }
    CFocusPropertyPublic& Value() { return iValue; }

private:
    CFocusPropertyPublic iMin, iMax, iStep, iValue;
    bool iExplicit = false;
};

} // namespace reflection::focus
