/*
 * Runs a manual search as a chain of gadgets opened on the caller's behalf: the reader loads the
 * manual, the input gadget asks for words, and the results gadget lists the matches. The opener
 * passes its child results to ChildResult, which knows the input by iCode and the results by iCode
 * + 1, and returns 0 for codes that belong to others. The reader stays loaded while iActive is
 * set.
 */
#include "app/GameEnvironment.h"
#include "screens/html/manual/ManualRecords.h"
#include "ui/framework/Gadget.h"

namespace {
constexpr int32_t KFlashMs = 1500;
constexpr int32_t KMaxWords = 64;
}  // namespace

int32_t TManualSearch::Begin(CAnyGadget& aOpener, const Tdes& aPath, int32_t aNorthAmerica, int32_t aCode) {
    iCode = aCode;
    CGameEnvironment* environment = aOpener.Environment();
    const int32_t loaded = iReader.Load(aPath, environment ? environment->GetMainResourceHandler() : nullptr,
                                        &aOpener.GetFeatures(), aNorthAmerica);
    if (loaded != TManualReader::KOk) {
        aOpener.FlashTextById(loaded == TManualReader::KNoMemory ? KTextNoMemory : KTextNoManual, KFlashMs);
        return 0;
    }
    iActive = 1;
    AskForWords(aOpener);
    return 1;
}

void TManualSearch::AskForWords(CAnyGadget& aOpener) {
    iInput.Reset(1);
    iInput.iMessageText = KTextFindInManual;
    iInput.SetLengths(1, KMaxWords);
    aOpener.OpenGadget(KGadgetInput, &iInput, iCode);
}

int32_t TManualSearch::ChildResult(CAnyGadget& aOpener, int32_t aCode) {
    if (!iActive) return 0;
    if (aCode == iCode) {
        if (iInput.iCancelled || iInput.iText.ByteLength() == 0) {
            iReader.Close();
            iActive = 0;
            return 1;
        }
        iReader.StartSearch(iInput.iText);
        // Set before the results open, so a new-search outcome left from the previous round cannot
        // start another one.
        iReader.iOutcome = TManualReader::KOutcomeClosed;
        aOpener.OpenGadget(KGadgetResults, &iReader, iCode + 1);
        return 1;
    }
    if (aCode == iCode + 1) {
        if (iReader.iOutcome == TManualReader::KOutcomeNewSearch) {
            AskForWords(aOpener);
        } else {
            iReader.Close();
            iActive = 0;
        }
        return 1;
    }
    return 0;
}
