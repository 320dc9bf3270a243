// The colour-scheme choosers: the day schemes (gadget 15) and the night
// schemes (gadget 16), one picture at a time; the user's own scheme is
// offered when a colour file lies in the schemes folder. Applying stores
// the scheme's number and has the environment apply it.
#pragma once
#include <cstdint>

#include "ui/generic/ImageScreens.h"

class CImgChoiceColours : public CGenericImageChooser {
public:
    static constexpr int32_t KFirstValue = 165;  // the item value of scheme 0
    static constexpr int32_t KCustomScheme = 14;
    // The opener's flags word (passed as the parameter itself).
    static constexpr int32_t KFlagFinished = 1;  // the first button says Finished
    static constexpr int32_t KFlagBack = 2;      // a Back button as well

    CImgChoiceColours(CGameEnvironment* aEnvironment, int32_t aNight);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TGadgetValue); }
    void Prepare() override;
    void DescribeStateForScript(CInfoForScript& aWriter) override;
    int32_t ApplyChoice() override;
    void DrawItem(const TRect& aCanvasRect, int32_t aIndex, const char* aLabel, const TRect& aLabelRect,
                  int32_t aFontSize) override;

    // The scheme number of an item.
    int32_t SchemeOfItem(int32_t aItem) const;
    int32_t SettingsWordNumber() const { return iNight ? 396 : 395; }

private:
    int32_t iNight;
    int32_t iFlags = 0;
    int32_t iPictures[15] = {};
};

class CImgChoiceDayColours : public CImgChoiceColours {
public:
    static constexpr int32_t KGadgetNumber = 15;
    explicit CImgChoiceDayColours(CGameEnvironment* aEnvironment) : CImgChoiceColours(aEnvironment, 0) {
        iClassName = "CImgChoiceDayColours";
    }
};

class CImgChoiceNightColours : public CImgChoiceColours {
public:
    static constexpr int32_t KGadgetNumber = 16;
    explicit CImgChoiceNightColours(CGameEnvironment* aEnvironment) : CImgChoiceColours(aEnvironment, 1) {
        iClassName = "CImgChoiceNightColours";
    }
};
