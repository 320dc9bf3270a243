// The map-correction preferences: which corrections the device applies (a
// check-box page by source, and the trust slider whose four levels stand for
// growing sets of sources), whether finished corrections are shared, whether
// the quick report button is offered, and the small dialog of the
// point-of-interest correction that asks which fields are wrong. Every
// change of the trust mask goes to the settings and to the open map's
// correction store at once, so that the map, the renderer and the route
// search see it.
#pragma once
#include <cstdint>

#include "screens/preferences/OptionScreen.h"
#include "screens/preferences/SliderPages.h"

// 215: a row per source, checked from the mask; only the user's own row is
// enabled while the user is not subscribed to the corrections of others.
class CMapCorrectionPrefs : public CSliderPage {
public:
    static constexpr int32_t KGadgetNumber = 215;
    explicit CMapCorrectionPrefs(CGameEnvironment* aEnvironment) : CSliderPage(aEnvironment, "CMapCorrectionPrefs") {}
    void Start(void* aParameters) override;

protected:
    void Confirm(int32_t aButton) override;
};

// 270: one slider of the four trust levels; each change is applied at
// once, Back restores the mask the screen started with.
class CTrustSliderGadget : public CSliderPage {
public:
    static constexpr int32_t KGadgetNumber = 270;
    explicit CTrustSliderGadget(CGameEnvironment* aEnvironment) : CSliderPage(aEnvironment, "CTrustSliderGadget") {}
    void Start(void* aParameters) override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    void OnValueChanged(int32_t aRow, int32_t aValue) override;
    int32_t Level() const { return RowCount() ? Row(0).iValue : 0; }
    int32_t StartMask() const { return iStartMask; }

protected:
    void Confirm(int32_t aButton) override;

private:
    void Apply(int32_t aMask, int32_t aSaveMinutes);
    int32_t iStartMask = 0;
};

// 216: share finished corrections: ask, always, never (word 38935).
class CMapCorrectionShare : public COptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 216;
    explicit CMapCorrectionShare(CGameEnvironment* aEnvironment) : COptionScreen(aEnvironment, "CMapCorrectionShare") {}
    void Start(void* aParameters) override;
    void ApplyOption(int32_t aIndex) override;
};

// 217: the quick report button offered or not (word 38937).
class CMapReportButton : public COptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 217;
    explicit CMapReportButton(CGameEnvironment* aEnvironment) : COptionScreen(aEnvironment, "CMapReportButton") {}
    void Start(void* aParameters) override;
    void ApplyOption(int32_t aIndex) override;
};

// The record of gadget 218: the point of interest's name shown as the
// prompt, and the fields chosen (bits below; -1 cancelled).
struct TParamsFixPoiFields {
    static constexpr int32_t KDelete = 0x01, KRename = 0x02, KPhone = 0x04, KCategory = 0x08, KMove = 0x10;
    Tbuf<256> iName;
    int32_t iFields = 0;
};

// 218: which fields of a point of interest are wrong; delete excludes the others.
class CFixPoiFields : public CSliderPage {
public:
    static constexpr int32_t KGadgetNumber = 218;
    explicit CFixPoiFields(CGameEnvironment* aEnvironment) : CSliderPage(aEnvironment, "CFixPoiFields") {}
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsFixPoiFields); }
    void OnValueChanged(int32_t aRow, int32_t aValue) override;

protected:
    void Confirm(int32_t aButton) override;

private:
    TParamsFixPoiFields* iRecord = nullptr;
};

void AddCorrectionPreferenceClasses();
