/*
 * Offers the built-in sounds first and, when the record asks for them, the sound files after them,
 * so that an item's index alone tells which kind it is. Start fills the items and picks the one
 * shown first. FileOfItem and SoundOfItem turn an index back into a path or a sound id, and both
 * Preview and ApplyChoice go through them. The paths stay in iFiles from Start until the screen
 * has closed, and the choice goes back into the opener's record.
 */
#include "screens/voices/SoundChooser.h"

#include <algorithm>

#include "app/GameEnvironment.h"
#include "device/sound/SoundManager.h"
#include "foundation/text/Collation.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/SpriteFont.h"
#include "screens/voices/SoundItems.h"
#include "ui/framework/GadgetController.h"

CBrowseSounds::CBrowseSounds(CGameEnvironment* aEnvironment) : CGenericImageChooser(aEnvironment) {
    iClassName = "CBrowseSounds";
}

void CBrowseSounds::Start(void* aParameters) {
    static TParamsSoundChooser none;
    iRecord = aParameters ? static_cast<TParamsSoundChooser*>(aParameters) : &none;
    iItemCount = 0;
    iFiles.clear();
    SetTitleTextId(iRecord->iTitle);
    int32_t start = 0;
    for (int32_t i = 0; i < KBuiltInSoundCount; ++i) {
        AddItem(-1, KSoundPicture, iEnvironment ? iEnvironment->Units().GetSoundName(i) : "");
        if (iRecord->iHasCurrent && iRecord->iSound >= 0 && SoundOfItem(i) == iRecord->iSound) start = i;
    }
    if (iRecord->iWithFiles) {
        // Files get only the room left after the 26 built-in sounds, so each path kept has an item
        // and item 26 + f stays paired with iFiles[f].
        iFiles = ListFolderEntries(KSoundsFolder, nullptr, true, KMaxItems - KBuiltInSoundCount);
        for (size_t f = 0; f < iFiles.size(); ++f) {
            Tbuf<512> shown;
            ShownFileName(iFiles[f], shown);
            AddItem(-1, KSoundPicture, shown.PtrZ());
            // Sound id -1 in the record means that iFile names the current sound. If the third
            // file matches, the start item is 26 + 2 = 28; with no match the chooser starts at
            // item 0.
            if (iRecord->iHasCurrent && iRecord->iSound == -1 && IsSamePath(iFiles[f], iRecord->iFile))
                start = KBuiltInSoundCount + int32_t(f);
        }
    }
    SetStartItem(start);
    Prepare();
}

const Tdes* CBrowseSounds::FileOfItem(int32_t aItem) const {
    const int32_t f = aItem - KBuiltInSoundCount;
    return f >= 0 && f < int32_t(iFiles.size()) ? &iFiles[size_t(f)] : nullptr;
}

int32_t CBrowseSounds::SoundOfItem(int32_t aItem) const {
    if (aItem < 0 || aItem >= KBuiltInSoundCount) return -1;
    return iEnvironment ? iEnvironment->GetSoundId(aItem) : 0;
}

int32_t CBrowseSounds::ApplyChoice() {
    if (!iRecord) return 1;
    if (const Tdes* file = FileOfItem(iCurrent)) {
        // The opener reads iFile only when iSound is -1, so both are set together. For a built-in
        // sound iFile keeps its former text.
        iRecord->iSound = -1;
        iRecord->iFile.Copy(*file);
    } else {
        iRecord->iSound = SoundOfItem(iCurrent);
    }
    return 1;
}

void CBrowseSounds::Preview(int32_t aIndex) {
    if (const Tdes* file = FileOfItem(aIndex)) {
        if (Audio::ISoundPromptPlayer* player = iEnvironment ? iEnvironment->GetSoundPlayer() : nullptr)
            player->PlayFile(*file, 0, 0, 1, 0);
    } else {
        PlaySound(SoundOfItem(aIndex));
    }
}

void CBrowseSounds::CloseWithResult(int32_t aCode) {
    CGenericImageChooser::CloseWithResult(aCode);
    // The file names go with the screen once it has closed.
    if (!iController || iController->CurrentGadgetId() != KGadgetNumber) iFiles.clear();
}

void CBrowseSounds::DrawItem(const TRect&, int32_t aIndex, const char* aLabel, const TRect& aLabelRect, int32_t) {
    if (!iCanvas) return;
    const TRect image = GetHotspot(KImage).Rect();
    if (const CSprite* picture = GetImage(KSoundPicture, 0)) iCanvas->DrawSpriteInRect(image, picture, -1, 1);
    // The largest font whose line fits the label's height and in which a
    // word of eight letters fits its width.
    const int32_t height = aLabelRect.bottom - aLabelRect.top, width = aLabelRect.right - aLabelRect.left;
    int32_t size = 9;
    // If none of the sizes 9 to 1 fits, the loop ends at 0 and the label is drawn in font 0
    // without being measured.
    for (; size > 0; --size) {
        const CSpriteFont* font = GetFont(size);
        if (font && font->Height() <= height && font->TextWidth("Elephant") <= width) break;
    }
    iDrawnFont = size;
    (void)aIndex;
    DrawTextInWidth(aLabelRect, Tptr(aLabel ? aLabel : ""), size, iLastTextColour);
}
