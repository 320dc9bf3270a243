// CTutorialGadget (gadget 10): illustrated help pages, grouped in chapters,
// from the page table of the device model. A page number is chapter x 100
// + page (xx00 a chapter's first page, xx99 its last, 9999 the end); a
// chapter about a feature the device lacks is passed over. Opened with a
// start page and two mode bits: 0x8000 skip-chapter (back on a chapter's
// first page goes to the next chapter) and 0x4000 run-once (the tutorial
// shown at first start; finishing it clears settings word 5).
#pragma once
#include <cstdint>
#include <vector>

#include "ui/generic/QueryDialog.h"

struct TTutorialPage {
    enum : int32_t { KText = 0, KPicture = 1, KQuestion = 2, KCaptioned = 3, KAnimated = 4, KButton = 5 };
    int32_t iPage = 9999;
    int32_t iKind = KText;
    int32_t iText = -1;
    int32_t iImage = -1;
    int32_t iSecondText = -1;
    int32_t iAnimation[4] = {-1, -1, -1, -1};
};

class CTutorialGadget : public CTitledGadget {
public:
    static constexpr int32_t KGadgetNumber = 10;
    static constexpr int32_t KSkipChapter = 0x8000;
    static constexpr int32_t KRunOnce = 0x4000;
    static constexpr int32_t KQuestionCode = 10000230;
    static constexpr int32_t KWordRunOnce = 5;
    enum : int32_t { KBody = 10 };
    // The page tables, by the device they are chosen for.
    enum TTable : int32_t {
        EPhone, EModel27, EModel39, EModel43, EModel49, EModel45, EModel23, EModel22, EBluetooth, EOther, ETraffic,
    };

    explicit CTutorialGadget(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    // A number (TGadgetValue) or a record of one word.
    const std::type_info& RecordType() const override { return typeid(TGadgetValue); }
    int32_t TakesRecord(const TGadgetRecord& aRecord) const override {
        return aRecord.Is<TGadgetValue>() || aRecord.Is<int32_t>();
    }
    void Prepare() override;
    void Layout() override;
    void Update() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void ChildResult(int32_t aCode) override;
    int32_t IsUsableInLockMode() override { return 1; }

    // The table a device model and start page choose, and the start page
    // after the traffic and model-group adjustments.
    static TTable ChooseTable(int32_t aModel, int32_t aStartPage, int32_t aFeature21, int32_t aBluetooth,
                              int32_t aFile132);
    static int32_t AdjustStartPage(TTable aTable, int32_t aPage, int32_t aModel, int32_t aFeature21,
                                   int32_t aTraffic);
    // The records of a table: the chapters' pages, then 9999.
    static std::vector<TTutorialPage> PageTable(TTable aTable);
    // What the pages passed over depend on.
    struct TDevice {
        int32_t iModel = 0;
        int32_t iTrafficFeature = 0;  // feature 21
        int32_t iBuddies = 0;         // feature 15
        int32_t iTrafficReceiver = 0;
        int32_t iFmTransmitter = 0;
    };
    enum : int32_t { EKeep = 0, EPassOver = 1, EClose = 2 };
    // Whether the next command passes over a page, stops on it, or closes.
    static int32_t PageRule(TTable aTable, int32_t aPage, int32_t aRunOnce, const TDevice& aDevice);
    // "Pelmar Navigator" in a text becomes the variant's name.
    static void ApplyProductName(Tdes& aText, int32_t aModel, int32_t aSimpleMenu, int32_t aFile132,
                                 const Tdes& aDeviceName);

    // A test's own table instead of the device's (kept; not owned).
    void SetPageTable(const std::vector<TTutorialPage>* aTable, TTable aKind) {
        iTestTable = aTable;
        iTestKind = aKind;
    }

    TTable Table() const { return iTable; }
    int32_t CurrentPage() const;
    int32_t CurrentIndex() const { return iIndex; }
    int32_t StartIndex() const { return iStartIndex; }
    int32_t Frame() const { return iFrame; }
    int32_t IsClosed() const { return iClosed; }

private:
    void DrawBody();
    const std::vector<TTutorialPage>& Pages() const { return iTestTable ? *iTestTable : iPages; }
    int32_t IsEnd(int32_t aIndex) const;
    int32_t PassOver(int32_t aIndex, int32_t& aClose) const;
    TDevice Device() const;
    void Next();
    void Back();
    void Previous();
    void Finish();
    void Turned(int32_t aSound);

    std::vector<TTutorialPage> iPages;
    const std::vector<TTutorialPage>* iTestTable = nullptr;
    TTable iTestKind = EOther;
    TTable iTable = EOther;
    int32_t iIndex = 0;
    int32_t iStartIndex = 0;
    int32_t iFrame = 0;
    int32_t iSkipChapter = 0;
    int32_t iRunOnce = 0;
    int32_t iLargeFont = 6;
    int32_t iBlinkPhase = -1;
    int32_t iClosed = 0;
    TParamsQueryGadget iQuestion;
};
