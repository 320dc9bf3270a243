// CLegalWarning (gadget 121): the notice the driver must accept. Without a
// record it is the standard legal warning (its two texts on one page when
// they fit, else on two), which Back never closes and whose acceptance sets
// settings word 8; the start-up stacks it while that word is clear. With a
// TParamsLegalWarning it shows that one text and only closes.
#pragma once
#include <cstdint>

#include "screens/html/about/LegalWarningRecord.h"
#include "ui/framework/TitledGadget.h"

class CLegalWarning : public CTitledGadget {
public:
    static constexpr int32_t KGadgetNumber = TParamsLegalWarning::KGadgetNumber;
    static constexpr int32_t KWordAccepted = 8;
    enum : int32_t { KTextNotice = 720, KTextLegal = 721, KTextLegal2 = 722, KTextAccept = 723 };
    enum : int32_t { KBody = 10, KHotspots = 11 };
    static constexpr int32_t KMaxText = 1250;

    explicit CLegalWarning(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsLegalWarning); }
    void Prepare() override;
    void Layout() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t IsUsableInLockMode() override { return 1; }
    int32_t PointerUp(const TPoint& aPoint) override;

    int32_t Page() const { return iPage; }
    int32_t AllOnOnePage() const { return iAllOnOnePage; }
    // The font size of the last drawing.
    int32_t FontSize() const { return iFontSize; }

private:
    void DrawBody();
    // The text shown: the record's, or the two standard texts joined.
    void WholeText(Tdes& aOut) const;
    void Accept();

    TParamsLegalWarning* iParams = nullptr;
    int32_t iPage = 1;
    int32_t iAllOnOnePage = 0;
    int32_t iFontSize = 0;
};
