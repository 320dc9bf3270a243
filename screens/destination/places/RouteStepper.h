// CRouteStepper (gadget 127): the planned route's instructions one at a
// time: the road with a counter in the title, a map preview of the
// manoeuvre (flat or, with settings word 659, in perspective), the
// manoeuvre's arrow with the distance from the previous instruction in the
// title band, the junction's signpost over the map, and arrows to page
// through the instructions with wrap-around (first and last without).
// Closing writes the index back, so that the instruction browser reopens on
// the page of the instruction shown last.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "screens/destination/steppers/LocationPreview.h"

class CInstructionBase;

class CRouteStepper : public CLocationPreviewBaseGadget {
public:
    static constexpr int32_t KGadgetNumber = 127;
    static constexpr int32_t KLayoutKind = 29;
    enum : int32_t { KRightImage = 24, KLeftImage = 25, KRight = 26, KLeft = 27, KPanel = 28 };
    static constexpr TPagingArrows KArrows{KLeftImage, KRightImage, KLeft, KRight};
    static constexpr int32_t KTransitionNext = 36;
    static constexpr int32_t KTransitionPrevious = 37;
    static constexpr int32_t KRouteLayers = 716524;

    explicit CRouteStepper(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(int32_t); }
    void Prepare() override;
    void Layout() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void Close() override;
    void DrawTitleBar(const TRect& aRect) override;
    int32_t StartPreviewDraw() override;
    void DescribeStateForScript(CInfoForScript& aWriter) override;

    // The instruction count of the planned route (0 without one); an index
    // at or beyond it becomes 0.
    void LoadCount();
    int32_t Index() const { return iIndex; }
    int32_t Count() const { return iCount; }
    void ShowIndex(int32_t aIndex, int32_t aTransition);
    // The title: the road of the instruction and " (n/count)", the road cut
    // so that the counter fits 255 characters.
    static void FormatTitle(const std::string& aRoad, int32_t aIndex, int32_t aCount, Tdes& aOut);
    // The signpost items over the map: the direction line (items of kind 2
    // joined with "/") and the other items, each taken once.
    static void SignpostItems(const char* aSignpost, std::string& aDirection, std::vector<std::string>& aItems);
    // The distance shown in the panel: from the previous instruction, from
    // the second instruction on and when above 3 m; else -1.
    int32_t PanelDistance();
    int32_t IsPerspective() const { return iPerspectiveView; }
    const TRect& SignRect() const { return iSign; }

private:
    CInstructionBase* Instructions();
    void DrawInstructionPanel(const TRect& aRect);
    void DrawArrows();
    void DrawSignpost();
    int32_t ArrowsDue();
    void Finish();

    int32_t* iParam = nullptr;  // the opener's index, or none
    int32_t iIndex = 0;
    int32_t iCount = 0;
    int32_t iPerspectiveView = 0;
    TRect iSign;
};
