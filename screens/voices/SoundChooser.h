// The sound chooser (gadget 61): the user picks a warning or alert sound,
// one of the 26 built-in sounds or, when the opener allows, a sound file of
// the sounds folder (at most 400 items in all), and can hear it first.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/text/Tdes.h"
#include "ui/generic/ImageScreens.h"

struct TParamsSoundChooser {
    int32_t iSound = 0;       // in/out: the built-in sound id; -1 for a file
    int32_t iHasCurrent = 0;  // the current sound (or file) is shown first
    int32_t iTitle = -1;      // text id
    int32_t iWithFiles = 0;   // the sounds folder's files are offered too
    Tbuf<512> iFile;          // in/out: the chosen file
};

class CBrowseSounds : public CGenericImageChooser {
public:
    static constexpr int32_t KGadgetNumber = 61;
    static constexpr int32_t KSoundPicture = 145;

    explicit CBrowseSounds(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsSoundChooser); }
    void CloseWithResult(int32_t aCode) override;
    int32_t ApplyChoice() override;
    void Preview(int32_t aIndex) override;
    int32_t HasPreview() override { return 1; }
    void DrawItem(const TRect& aCanvasRect, int32_t aIndex, const char* aLabel, const TRect& aLabelRect,
                  int32_t aFontSize) override;

    // The file of an item (null for a built-in sound).
    const Tdes* FileOfItem(int32_t aItem) const;
    int32_t SoundOfItem(int32_t aItem) const;  // the built-in sound id, -1 for a file
    // The font the last drawn label took.
    int32_t DrawnFontSize() const { return iDrawnFont; }

private:
    TParamsSoundChooser* iRecord = nullptr;
    std::vector<Tbuf<512>> iFiles;  // the file items' paths, after the built-in ones
    int32_t iDrawnFont = -1;
};
