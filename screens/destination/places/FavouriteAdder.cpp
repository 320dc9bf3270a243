/*
 * Runs the add-favourite dialogue as a chain of steps. Step opens the screen for a step under that
 * step's own code, and ChildResult receives the same code back, reads the answer and picks the
 * next step. The usual path is the capacity check, name entry, overwrite question if needed,
 * Store, then the home question. The question and name records are members because ChildResult
 * reads them after Step has returned. The opener's record carries the location through all steps
 * and takes back the entered title and the outcome flags.
 */
#include "screens/destination/places/FavouriteAdder.h"

#include <cstring>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "foundation/text/TextUtil.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/places/PlaceCommon.h"
#include "search/LocationLists.h"

using destination::Text;

namespace {
constexpr int32_t KWordHomeSet = 933;
constexpr int32_t KConfirmation = 2502;
constexpr uint32_t KNameFlags = 0x5000;
constexpr int32_t KTextCoordinates = 565;  // StrCOORDINATES

// A title that only gives where the place is (the coordinates, or the word
// for them), not what it is called.
bool IsCoordinateTitle(const Tdes& aTitle, const char* aCoordinatesWord) {
    // An empty title says nothing about the place either, so it counts as a coordinate title.
    if (aTitle.Length() == 0) return true;
    Tbuf<256> title(aTitle);
    const char* text = title.PtrZ();
    if (aCoordinatesWord && *aCoordinatesWord && std::strcmp(text, aCoordinatesWord) == 0) return true;
    // Letters such as N and E pass the scan below, so at least one digit is required: "N 52.5 E
    // 13.4" gives true, while "NEWS" passes every character but ends false.
    bool digit = false;
    for (int32_t i = 0; i < aTitle.Length(); ++i) {
        const uint32_t c = aTitle.CharAt(i);
        if (c == 0xB0) return true;  // a degree sign
        if (c >= '0' && c <= '9') {
            digit = true;
            continue;
        }
        // Hemispheres, signs and separators may stand between the numbers.
        if (c == ' ' || c == '.' || c == ',' || c == '-' || c == '+' || c == '\'' || c == '"' || c == 'N' ||
            c == 'S' || c == 'E' || c == 'W')
            continue;
        // The first other character settles it as a real name: "12 Elm" passes "12 E" and stops at
        // the "l".
        return false;
    }
    return digit;
}

}  // namespace

CTask_FavAdder::CTask_FavAdder(CGameEnvironment* aEnvironment) : CAnyGadget(aEnvironment, 1) {
    iClassName = "CTask_FavAdder";
}

void CTask_FavAdder::Start(void* aParameters) {
    iRecord = static_cast<TParamsFavAdder*>(aParameters);
    iEdited = iSameName = -1;
    iShowingNotice = 0;
    if (!iRecord || !GetSettings()) {
        Close();
        return;
    }
    Step(KStepFull);
}

void CTask_FavAdder::Step(int32_t aCode) {
    CGameSettings* settings = GetSettings();
    if (!iRecord || !settings) {
        Close();
        return;
    }
    CFavourites& favourites = settings->iFavourites;
    switch (aCode) {
        case KStepFull:
            iShowingNotice = 0;
            // An edit may go on with a full list, since Store takes the edited entry out before it
            // adds the new one.
            if (favourites.Count() >= CFavourites::KCapacity && !iRecord->iEditExisting) {
                iFullNotice = TParamsQueryGadget();
                iFullNotice.Set(3, Text("StrExplainToomanyFavourites"), Text("StrTooManyFavourites"), nullptr, nullptr);
                iFullNotice.iReserved[0] = iRecord->iQueryKind;
                iShowingNotice = 1;
                OpenGadget(places::KGadgetQuery, &iFullNotice, KStepFull);
                return;
            }
            // Nothing to show, so the answer is handled at once; iShowingNotice is 0 here, which
            // tells ChildResult to go on instead of closing.
            ChildResult(KStepFull);
            return;
        case KStepName:
            iNameEntry.Reset(1);
            iNameEntry.iMessageText = Text("StrEnterNameForFavourite");
            iNameEntry.iBrowserFlags = int32_t(KNameFlags);
            // A place on a street is offered under its address when its
            // title only says where it is.
            if (iRecord->iLocation.HasNode() && IsCoordinateTitle(iRecord->iLocation.iTitle, GetText(KTextCoordinates))) {
                // The address goes into the record's own title, so it is also what a later pass
                // through this step offers. An empty address leaves the title as it was.
                Tbuf<256> address;
                iRecord->iLocation.FormatAddress(address, false, true);
                if (address.Length() > 0) iRecord->iLocation.iTitle.Copy(address);
            }
            iNameEntry.SetInput(1, iRecord->iLocation.iTitle);
            iNameEntry.SetLengths(1, KMaxNameLength);
            OpenGadget(CGenericInputGadget::KNumber, &iNameEntry, KStepName);
            return;
        case KStepOverwrite: {
            // Another favourite of the name is overwritten only when the user agrees.
            const int32_t same = favourites.Find(iRecord->iLocation);
            // Finding the edited favourite itself is no clash. With iEdited 3, a match at 3 gives
            // -1 and is stored without a question, while a match at 5 is asked about.
            iSameName = same != iEdited ? same : -1;
            if (iSameName < 0) {
                Store();
                return;
            }
            iOverwrite = TParamsQueryGadget();
            iOverwrite.SetWithText(0, Text("StrQueryOverwriteExistingFav"), -1, iRecord->iLocation.iTitle);
            OpenGadget(places::KGadgetQuery, &iOverwrite, KStepOverwrite);
            return;
        }
        case KStepHome:
            iHomeQuestion = TParamsQueryGadget();
            iHomeQuestion.SetWithText(0, Text("StrQuerySetAsHome"), -1, iRecord->iLocation.iTitle);
            OpenGadget(places::KGadgetQuery, &iHomeQuestion, KStepHome);
            return;
        default: Close(); return;
    }
}

void CTask_FavAdder::Store() {
    CGameSettings* settings = GetSettings();
    if (!settings || !iRecord) {
        Close();
        return;
    }
    CFavourites& favourites = settings->iFavourites;
    // The higher index first, so that the other stays where it is.
    const int32_t first = iEdited > iSameName ? iEdited : iSameName;
    // With iEdited 2 and iSameName 5, entry 5 goes first and then 2; the other way round, 5 would
    // have moved to 4. An index of -1 means there is nothing to remove.
    const int32_t second = iEdited > iSameName ? iSameName : iEdited;
    if (first >= 0) favourites.Remove(first);
    if (second >= 0) favourites.Remove(second);
    if (favourites.Add(iRecord->iLocation, 1) < 0) {
        Close();
        return;
    }
    Tbuf<300> text;
    FillText(Tptr(GetText(Text("StrFmtAdded"))), iRecord->iLocation.iTitle, text);
    ShowFlashMessage(text.PtrZ(), KConfirmation);
    if (iEnvironment) iEnvironment->ScheduleSettingsSave(0);
    iRecord->iStored = 1;
    // The favourite is already stored at this point, so declining or skipping the home question
    // doesn't undo it.
    if (SettingsWord(KWordHomeSet)) {
        Close();
        return;
    }
    Step(KStepHome);
}

void CTask_FavAdder::ChildResult(int32_t aCode) {
    CGameSettings* settings = GetSettings();
    if (!iRecord || !settings) {
        Close();
        return;
    }
    switch (aCode) {
        case KStepFull:
            // This code arrives both from the closed notice and straight from Step; the flag tells
            // them apart, and after the notice the flow ends.
            if (iShowingNotice) {
                Close();
                return;
            }
            // The lookup must come before the name step, which changes the title it searches by.
            // The index then stays valid until Store, as no step in between alters the list.
            iEdited = iRecord->iEditExisting ? settings->iFavourites.Find(iRecord->iLocation) : -1;
            Step(KStepName);
            return;
        case KStepName: {
            if (iNameEntry.iCancelled) {
                Close();
                return;
            }
            Tbuf<512> name(iNameEntry.iText);
            name.Trim();
            if (name.Length() > KMaxNameLength) name.SetLength(KMaxNameLength);
            // A name of blanks only is empty after trimming, so the entry opens again with the
            // title still in the record.
            if (name.Length() == 0) {
                Step(KStepName);
                return;
            }
            // Written before the overwrite check because that searches by this location; if the
            // user refuses to overwrite, the entry reopens with the name just typed.
            iRecord->iLocation.iTitle.Copy(name);
            Step(KStepOverwrite);
            return;
        }
        case KStepOverwrite:
            if (!iOverwrite.iAnswerAffirmative) {
                Step(KStepName);
                return;
            }
            Store();
            return;
        case KStepHome:
            if (iHomeQuestion.iAnswerAffirmative) {
                settings->SetHome(iRecord->iLocation);
                iRecord->iMadeHome = 1;
                if (iEnvironment) iEnvironment->ScheduleSettingsSave(3);
                Tbuf<300> text;
                FillText(Tptr(GetText(Text("StrFmtHomeChangedTo"))), iRecord->iLocation.iTitle, text);
                ShowFlashMessage(text.PtrZ(), KConfirmation);
            }
            Close();
            return;
        default: Close(); return;
    }
}
