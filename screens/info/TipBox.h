// CTipBox (gadget 110): one tip as a speech bubble floating over the live
// screen that opened it, its arrow pointing at the control the tip is
// about. The opener passes the tip kind (0 to 28) itself as the parameter
// and the result code that makes it lay itself out again. A tip answered
// within 400 ms, or left alone for 20 s, stays unread; one answered later
// counts as read, and the tip about tips may follow it in the same box.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "ui/framework/TitledGadget.h"

class CGameEnvironment;

// Whether a tip of a kind may be shown now (the environment's rule).
int32_t ShouldShowTip(CGameEnvironment* aEnvironment, int32_t aKind, int32_t aIgnoreRoute);

class CTipBox : public CTitledGadget {
public:
    static constexpr int32_t KGadgetNumber = 110;
    static constexpr int32_t KQuickMs = 400;
    static constexpr int32_t KTimeoutMs = 20000;
    static constexpr int32_t KWordLeftHanded = 675;
    enum : int32_t { KBubble = 10 };

    explicit CTipBox(CGameEnvironment* aEnvironment);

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
    int32_t FilterKey(int32_t aKey) override;
    int32_t PointerUp(const TPoint& aPoint) override;

    int32_t Kind() const { return iKind; }
    int32_t TextId() const { return iTextId; }
    const TRect& Bubble() const { return iBubble; }
    const TPoint& Target() const { return iTarget; }
    int32_t Follows() const { return iFollow; }
    const Tdes& TipText() const { return iText; }

    // The bubble and the arrow's target of a kind on a screen of aW x aH
    // with title and bottom bars of aT and aB pixels.
    static void Place(int32_t aKind, int32_t aW, int32_t aH, int32_t aT, int32_t aB, int32_t aLeftHanded,
                      int32_t aModel, TRect& aBubble, TPoint& aTarget);

private:
    void ShowKind(int32_t aKind);
    void Done(int32_t aRead);
    void Answer();
    void ComposeText();
    void DrawArrow(const TRect& aBubble);

    int32_t iKind = 0;
    int32_t iTextId = -1;
    TRect iBubble;
    TPoint iTarget;
    int32_t iFollow = 0;
    CGadget* iBeneath = nullptr;
    int64_t iStart = 0;
    int32_t iBusy = 0;
    Tbuf<512> iText;
};
