/*
 * Drives the menu for the user's own POIs and categories and for the warnings of categories and
 * cameras. Dispatch opens the first screen of a task, and each screen that closes comes back
 * through ChildResult, whose code says which step is done and which one follows. Between steps the
 * task lives in members such as iName, iPhone, iCategories, iSelector and iQuery, so a step must
 * fill them before it opens the next screen. Changes go to the POI sets, the category table or the
 * settings, after which the menu, the table or the GPS warner is refreshed as needed.
 */
#include "screens/destination/poi/PoiMenu.h"

#include <algorithm>
#include <vector>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "app/environment/EnvironmentUnits.h"
#include "DataCore/Database/views/ScreenMap.h"
#include "foundation/active/Errors.h"
#include "foundation/text/Collation.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/images/ImageFiles.h"
#include "poi/PoiCategories.h"
#include "poi/PoiSets.h"
#include "poi/PoiText.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/places/PlaceCommon.h"
#include "screens/destination/poi/PoiCategoryList.h"
#include "screens/destination/poi/PoiFinders.h"
#include "tracking/GpsTracker.h"

using destination::Text;

namespace destpoi {

namespace {

constexpr int32_t KGadgetCategoryList = 31;
constexpr int32_t KGadgetWarnerFlags = 62;  // the switch of a category's warning
constexpr int32_t KGadgetIcons = 114;
constexpr int32_t KIconSet = 186;
constexpr int32_t KIconBackground = 215;
constexpr int32_t KWordSchoolWarning = 38152;
constexpr int32_t KWordMetric = 812;
// Category ids for which switching the warning off also clears KWordSchoolWarning; ChildResult
// adds a user category named "school" to them.
constexpr int32_t KSchoolIds[] = {7339, 7377, 7372};
constexpr int32_t KFlashExists = 2500;
constexpr int32_t KFlashNoCategory = 2501;
constexpr int32_t KFlashError = 4500;
constexpr int32_t KDistanceKindMetric = 57, KDistanceKindImperial = 55;
constexpr int32_t KWarnerRefresh = 1, KWarnerOff = 4;
constexpr int32_t KFeatureFewerMenuPrefs = 112;
constexpr int32_t KFeatureDangerZones = 263;
constexpr int32_t KGadgetChoice = 225;
constexpr int32_t KWordFewerMenuPrefs = 686;

int32_t Image(int32_t aSet, int32_t aFrame) { return CAnyGadget::MakeImageId(aSet, aFrame); }

}  // namespace

// The category's name becomes its file's name: characters no file name may
// hold become "_"; blanks inside stay ("My Friends.csv"), those around go.
void CategoryFileName(Tdes& aName) {
    // Trimming comes first, so the check for a leading dot sees the first character that is kept:
    // " .x" becomes "_x".
    aName.Trim();
    // Each replacement is one character for one, so the length read here stays right. "A/B: 50%"
    // becomes "A_B_ 50_".
    for (int32_t i = 0, n = aName.Length(); i < n; ++i) {
        const uint32_t c = aName.CharAt(i);
        if (c < 32 || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
            c == '|' || c == '%' || (c == '.' && i == 0))
            aName.SetCharAt(i, '_');
    }
}

namespace {

}  // namespace

CMenuPoiGadget::CMenuPoiGadget(CGameEnvironment* aEnvironment) : CGenericIconMenuGadget(aEnvironment) {
    iClassName = "CMenuPoiGadget";
}

// Keeps a warning distance in metres between KMinWarning and the limit for the kind of category;
// aCamera selects which limit applies.
int32_t CMenuPoiGadget::ClampWarning(int32_t aMetres, int32_t aCamera) {
    return std::clamp(aMetres, int32_t(KMinWarning), WarningLimit(aCamera));
}

// Settles the reference point, then shows the menu or goes straight to the task named in the
// record. The order matters: counting needs the reference, and ItemState needs the count to decide
// which items are greyed.
void CMenuPoiGadget::Start(void* aParameters) {
    iParams = aParameters ? static_cast<TParamsPoiMenu*>(aParameters) : &iOwnRecord;
    // The reference of the lists and of counting: here, else home, else the
    // first favourite, recent destination or recent address, else the map.
    TLocation here;
    CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
    CGameSettings* settings = GetSettings();
    if (tracker && tracker->HasValidFix() && iEnvironment->GetCurrentLocation(here)) iReference = here.iPoint;
    else if (settings && settings->iHome.iKind != ELocationEmpty && SettingsWord(destination::KWordHomeSet))
        iReference = settings->iHome.iPoint;
    else if (settings && settings->iFavourites.Count() > 0) iReference = settings->iFavourites.Get(0)->iPoint;
    else if (settings && settings->iRecentDestinations.Count() > 0) iReference = settings->iRecentDestinations.Get(0)->iPoint;
    else if (settings && settings->iRecentAddresses.Count() > 0) iReference = settings->iRecentAddresses.Get(0)->iPoint;
    else if (iEnvironment && iEnvironment->GetMapData() && iEnvironment->ScreenMap())
        iReference = iEnvironment->ScreenMap()->MapCentre();
    // Static because the menu keeps a pointer to it beyond this call. It is shared by all
    // instances, hence the reset at each start.
    static TParamsMenuGadget state;
    state.Reset();
    iMenuState = &state;
    // Asks only whether there is any personal POI. The answer is cached for ItemState, so the
    // steps that add or delete points have to update it.
    iHasPersonalPois = CountPois(-1) > 0;
    Prepare();
    if (iParams->iLocationGiven) Dispatch(KAddPoi);
    else if (iParams->iPoiWarnings) Dispatch(KWarning);
    else if (iParams->iCameraWarnings) {
        if (IsFeatureEnabled(KFeatureDangerZones)) {
            // Straight to the randomized zones.
            iCategories.iChosenRow = 13;
            // Acts as if the camera list had just closed with row 13 chosen, so the same code
            // handles both ways in.
            ChildResult(KCameraTypes);
        } else {
            OpenCameraTypes();
        }
    }
}

// Also the place where the task begins again after a cancel or a stored warning.
void CMenuPoiGadget::OpenCameraTypes() {
    iCategories.Reset();
    iCategories.iCameraTypes = 1;
    iCategories.iToggleMode = 0;
    iCategories.iWarnedFirst = 1;
    iCategories.iTitle = iCategories.iPrompt = Text("StrSelectCamTypes");
    iCategories.iBottomText = Text("StrBack");
    // Zero tells LoadCameraRecord that nothing has been entered yet, so it takes both values from
    // the chosen row's record.
    iWarnValue = iDistance = 0;
    OpenGadget(KGadgetCategoryList, &iCategories, KCameraTypes);
}

// Turns a list row into the warning types it stands for. Row 0 means all types, rows 8 and 9 both
// mean types 7 and 8, and any other row is one type lower than its number: row 3 is type 2, row 13
// is type 12. The caller's array must hold KWarningRecords entries.
void CMenuPoiGadget::CameraTypesOfRow(int32_t aRow, int32_t aTypes[13], int32_t& aCount) const {
    aCount = 0;
    if (aRow == 0) {
        for (int32_t type = 0; type < CGameSettings::KWarningRecords; ++type) aTypes[aCount++] = type;
    } else if (aRow == 8 || aRow == 9) {
        aTypes[aCount++] = 7;
        aTypes[aCount++] = 8;
    } else {
        aTypes[aCount++] = aRow - 1;
    }
}

// Copies the stored warning of the chosen row into the members that the next screens edit. A row
// for several types is represented by one of them.
void CMenuPoiGadget::LoadCameraRecord() {
    CGameSettings* settings = GetSettings();
    if (!settings) return;
    // Row 0 reads the miscellaneous type's record; the zone rows share row 8's.
    const int32_t type = iCameraRow == 0 ? 5 : iCameraRow == 9 ? 7 : iCameraRow - 1;
    const int32_t* record = settings->GetWarningCategory(type);
    // A value other than 0 is one the user has entered in this round and is kept. That matters
    // when the choice screen leads back to the time input, because this method then runs a second
    // time.
    if (iWarnValue == 0) iWarnValue = record[0];
    if (iDistance == 0) iDistance = record[1];
    iSoundKind = record[2];
    iSoundId = record[3];
    iSoundName.Copy(settings->WarningCategoryText(type));
    iCameraSpeeding = record[KRecordSpeedingOffered];
}

// Offers the warning modes with the stored one marked. LoadCameraRecord must have run first, since
// iCameraSpeeding decides whether the middle choice exists; without it the values are always and
// never.
void CMenuPoiGadget::OpenCameraChoice() {
    CGameSettings* settings = GetSettings();
    const int32_t type = iCameraRow == 0 ? 5 : iCameraRow == 9 ? 7 : iCameraRow - 1;
    const int32_t mode = settings ? settings->GetWarningCategory(type)[KRecordMode] : ECameraNever;
    iCameraModes.Reset();
    iCameraModes.iMessageText = Text("StrCamPreferences");
    const bool zones = iCameraRow == 8 || iCameraRow == 9 || iCameraRow == 13;
    iCameraModes.iSecondText = IsFeatureEnabled(KFeatureDangerZones) ? Text("StrRenCamWarnApproachingCamera")
                               : zones ? Text("StrCamWarnApproachingZoneStart")
                                       : Text("StrCamWarnApproachingCamera");
    int32_t count = 0;
    auto add = [&](const char* aText, int32_t aMode) {
        AddChoiceItem(iCameraModes, Text(aText), aMode);
        // count has to advance in step with AddChoiceItem: entry i of the screen and
        // iCameraModeValues[i] describe the same choice, and ChildResult reads the mode back by
        // that position.
        iCameraModes.iEntries[count].iSelected = aMode == mode ? 1 : 0;
        iCameraModeValues[count++] = aMode;
    };
    add("StrAlways", ECameraAlways);
    if (iCameraSpeeding) add("StrCamWarnOnlyWhenSpeeding", ECameraSpeeding);
    add("StrNever", ECameraNever);
    OpenGadget(KGadgetChoice, &iCameraModes, KCameraChoice);
}

// Writes one mode to all types of the chosen row. A row may mix types with and without the
// speeding choice, so the mode is settled for each record: speeding becomes always where that
// record does not offer it.
void CMenuPoiGadget::StoreCameraWarning(int32_t aMode) {
    CGameSettings* settings = GetSettings();
    if (!settings) return;
    int32_t types[13] = {}, count = 0;
    CameraTypesOfRow(iCameraRow, types, count);
    for (int32_t i = 0; i < count; ++i) {
        int32_t* record = settings->GetWarningCategory(types[i]);
        // For "never" the time, distance and sound stay as they are, so they are still there when
        // the warning is switched on again. The guard is also needed because the question about
        // all cameras stores "never" before LoadCameraRecord has run, while the time and distance
        // members are still 0.
        if (aMode != ECameraNever) {
            record[0] = iWarnValue;
            record[1] = iDistance;
            record[2] = iSoundKind;
            record[3] = iSoundId;
            settings->WarningCategoryText(types[i]).Copy(iSoundName);
        }
        // A type that cannot warn only when speeding warns always.
        record[KRecordMode] = aMode == ECameraSpeeding && !record[KRecordSpeedingOffered] ? ECameraAlways : aMode;
    }
    if (iEnvironment) {
        iEnvironment->ScheduleSettingsSave(0);
        // The warner is told after the records have been changed, so that it is configured from
        // the new values.
        if (CGpsTracker* tracker = iEnvironment->GetGpsTracker()) tracker->ConfigurePoiWarner(KWarnerRefresh);
    }
}

int32_t CMenuPoiGadget::PersonalCategoryCount() {
    CPoiCategories* table = iEnvironment ? iEnvironment->GetPoiCategories() : nullptr;
    int32_t count = 0;
    for (int32_t i = 0; table && i < table->Count(); ++i) count += table->IsUserCategory(i) ? 1 : 0;
    return count;
}

// Counts the points of one category, or with a negative index finds out whether any personal
// category has one. In the second case the result limit is 1 and the search stops at the first
// hit, so the result is a yes or no and not a total.
int32_t CMenuPoiGadget::CountPois(int32_t aCategoryIndex) {
    CPoiCategories* table = iEnvironment ? iEnvironment->GetPoiCategories() : nullptr;
    CPoiSets* sets = iEnvironment ? iEnvironment->GetPoiSets() : nullptr;
    if (!table || !sets) return 0;
    // The supplier lives on the stack and the source is built on it, so the source must be deleted
    // before this method returns.
    CAllUserPOICatSupplier supplier(*table);
    CPOIDataSource* source = aCategoryIndex < 0 ? CreatePOIDataSourceForSupplier(supplier, *table, *sets, nullptr)
                                                : CreatePOIDataSource(0, aCategoryIndex, *table, *sets, nullptr);
    if (!source) return 0;
    // Every point of the category, wherever it lies.
    source->SetRadius(40000000, 0);
    // For a single category the count cannot exceed KMaxResults, which also caps the number shown
    // in the question before deleting.
    source->SetMaxResults(aCategoryIndex < 0 ? 1 : CPOIDataSource::KMaxResults);
    source->SetCentre(iReference.x, iReference.y);
    int32_t step = 1;
    // The search works in steps: 1 means there is more to do and KRestart asks for another pass,
    // while any other value ends it. The guard stops after 100000 steps if the source never
    // reports an end.
    for (int32_t guard = 0; guard < 100000 && (step == 1 || step == CPOIDataSource::KRestart); ++guard) {
        step = source->Search(0);
        if (aCategoryIndex < 0 && source->ResultCount() > 0) break;
    }
    const int32_t count = source->ResultCount();
    delete source;
    return count;
}

void CMenuPoiGadget::BuildPage() {
    BeginItems(-1, -2, -2);
    SetMessageTextId(Text("StrMaintainPOI"));
    SetTitle(-1, Text("StrFinished"), 0);
    SetTitleColourScheme(6);
    const int32_t model = places::DeviceModel();
    if (places::IsPhoneBuild(model)) SetExtraButtons(Text("StrSelect"), -1);
    auto add = [this](int32_t aCommand, const char* aText, int32_t aSet, int32_t aFrame) {
        const int32_t texts[5] = {Text(aText), -1, -1, -1, -1};
        AddItem(aCommand, Image(aSet, aFrame), texts);
    };
    const bool script = false;
    const int32_t w = iCanvas ? iCanvas->Width() : 0, h = iCanvas ? iCanvas->Height() : 0;
    auto warning = [&] { add(KWarning, "StrPoiWarning", 454, 4); };
    auto addPoi = [&] { add(KAddPoi, "StrAddPoi", 453, 12); };
    auto deletePoi = [&] { add(KDeletePoi, "StrDeletePoi", 453, 15); };
    auto renamePoi = [&] { add(KRenamePoi, "StrRenamePoi", 453, 16); };
    auto addCategory = [&] { add(KAddCategory, "StrAddPoiCat", 453, 13); };
    auto deleteCategory = [&] { add(KDeleteCategory, "StrDeletePoiCat", 454, 3); };
    // The same six items come in three orders. A phone build puts renaming before deleting; a
    // portrait screen at least 320 high, such as 240 by 320, also starts with the warning; other
    // screens, such as 320 by 240, start with adding a POI. The comma operator runs the calls from
    // left to right, so the written order is the order on screen.
    if (places::IsPhoneBuild(model) && !script) {
        warning(), addPoi(), renamePoi(), deletePoi(), addCategory(), deleteCategory();
    } else if (h >= 320 && w < h && !script) {
        warning(), addPoi(), deletePoi(), renamePoi(), addCategory(), deleteCategory();
    } else {
        addPoi(), warning(), deletePoi(), renamePoi(), addCategory(), deleteCategory();
    }
}

// Greys the items whose task has nothing to work on. Categories are counted afresh at each call,
// while the points rely on the cached iHasPersonalPois, as counting them takes a search.
int32_t CMenuPoiGadget::ItemState(int32_t aCommand) {
    CPoiCategories* table = iEnvironment ? iEnvironment->GetPoiCategories() : nullptr;
    switch (aCommand) {
        case KDeleteCategory: return PersonalCategoryCount() == 0 ? KItemDisabled : 0;
        case KOnMap:
        case KWarning: return !table || table->Count() == 0 ? KItemDisabled : 0;
        case KRenamePoi:
        case KDeletePoi: return PersonalCategoryCount() == 0 || !iHasPersonalPois ? KItemDisabled : 0;
        default: return 0;
    }
}

void CMenuPoiGadget::OnItemActivated(int32_t aCommand) { Dispatch(aCommand); }

void CMenuPoiGadget::Flash(const char* aText, const Tdes& aName, int32_t aDisplay) {
    Tbuf<512> text;
    FillText(Tptr(GetText(Text(aText))), aName, text);
    ShowFlashMessage(text.PtrZ(), aDisplay);
}

void CMenuPoiGadget::AskName(int32_t aTitle, const Tdes& aText, int32_t aCode) {
    iInput.Reset(1);
    iInput.iMessageText = aTitle;
    iInput.iTitle.CopyZ(GetText(aTitle));
    // The phone steps ask for input kind 0 and the name steps for kind 1. The code also serves as
    // the result code, so it decides how ChildResult treats the typed text.
    iInput.SetInput(aCode == KPhone || aCode == KRenamePhone ? 0 : 1, aText);
    OpenGadget(destination::KGadgetInput, &iInput, aCode);
}

// Resets the shared category record and then fills it, so options for a single task have to be set
// after this call, as Dispatch does when adding a POI.
void CMenuPoiGadget::OpenCategoryList(int32_t aTitle, int32_t aFilter, int32_t aCode) {
    iCategories.Reset();
    iCategories.iTitle = aTitle;
    iCategories.iPrompt = aTitle;
    iCategories.iToggleMode = 0;
    iCategories.iOpenResults = 0;
    iCategories.iFilterBits = aFilter;
    iCategories.iSearch.iReference.Reset();
    // The reference settled in Start is written to both points of the location, so the chosen and
    // the entered place agree.
    iCategories.iSearch.iReference.iPoint = iCategories.iSearch.iReference.iEntered = iReference;
    OpenGadget(KGadgetCategoryList, &iCategories, aCode);
}

void CMenuPoiGadget::Dispatch(int32_t aCommand) {
    CPoiCategories* table = iEnvironment ? iEnvironment->GetPoiCategories() : nullptr;
    switch (aCommand) {
        case KAddCategory:
            // The limit is checked before a name is asked for, so the user does not type one in
            // vain.
            if (table && table->Count() >= KMaxCategories) {
                iQuery = TParamsQueryGadget();
                iQuery.Set(TParamsQueryGadget::KSingleContinue, Text("StrNoRoomPoiCat"), -1, nullptr, nullptr);
                OpenGadget(places::KGadgetQuery, &iQuery, KNoRoom);
                return;
            }
            iName.CopyZ(GetText(Text("StrDefaultMyPoiCategory")));
            AskName(iForNewPoi ? Text("StrPromptMyPoiCategory") : Text("StrAddPoiCat"), iName, KAddCategory);
            return;
        case KDeleteCategory:
            if (PersonalCategoryCount() == 0) {
                FlashTextById(Text("StrMakePoiCatFirst"), KFlashNoCategory);
                return;
            }
            OpenCategoryList(Text("StrDeletePoiCat"), 1, KDeleteCategory);
            return;
        case KAddPoi:
            if (PersonalCategoryCount() == 0) {
                // A POI needs a category, so without one the task turns into making a category
                // first. The flag makes ChildResult return to adding the POI once the category
                // exists; the steps that give up have to clear it.
                iForNewPoi = 1;
                Dispatch(KAddCategory);
                return;
            }
            OpenCategoryList(Text("StrSelectMyPoiCategory"), 3, KAddPoi);
            iCategories.iOptionWords[2] = 0;
            return;
        case KRenamePoi:
        case KDeletePoi:
            // ItemState greys these items in the same case; the test here covers calls that do not
            // come through the menu's items.
            if (PersonalCategoryCount() == 0) {
                FlashTextById(Text("StrMakePoiCatFirst"), KFlashNoCategory);
                return;
            }
            iSelector.Reset();
            iSelector.iTitleTextId = Text(aCommand == KRenamePoi ? "StrRenamePoi" : "StrDeletePoi");
            iSelector.iPromptKind = EPromptCurrentPosition;
            iSelector.iBackTextId = Text("StrCancel");
            iSelector.iSubPageIsEntry = 1;
            iSelector.iMenu.iPage = 3;
            // The place the points are looked for around, not a point itself.
            iSelector.iOpenPoiList = 0;
            OpenGadget(destination::KGadgetSelector, &iSelector, aCommand);
            return;
        case KOnMap:
            iCategories.Reset();
            iCategories.iToggleMode = 1;
            iCategories.iTitle = Text("StrPoicatMark");
            iCategories.iPrompt = Text("StrPromptPoiCategoryOnMap");
            iCategories.iBottomText = Text("StrFinished");
            OpenGadget(KGadgetCategoryList, &iCategories, KOnMap);
            return;
        case KWarning:
            iCategories.Reset();
            iCategories.iToggleMode = 0;
            iCategories.iWarnedFirst = 1;
            iCategories.iTitle = iCategories.iPrompt = Text("StrSelectPoiCat");
            iCategories.iBottomText = Text("StrCancel");
            OpenGadget(KGadgetCategoryList, &iCategories, KWarning);
            return;
        default: return;
    }
}

// Creates the category first and then its picture. An error from the first step means no category
// was made by this call, while KErrIncompleteWrite means the category is there but its picture
// could not be drawn or saved.
int32_t CMenuPoiGadget::CreateCategory(const Tdes& aName, int32_t aIcon) {
    CPoiCategories* table = iEnvironment ? iEnvironment->GetPoiCategories() : nullptr;
    CPoiSets* sets = iEnvironment ? iEnvironment->GetPoiSets() : nullptr;
    if (!table || !sets) return KErrNotSupported;
    iEnvironment->SaveMapSettings(0);
    const int32_t made = sets->CreateUserCategory(aName, *table, 0);
    if (made != KErrNone) return made;
    // The icon as the category's BMP: drawn over colour 215 into a plain
    // 16-bit image, saved with its depth.
    const CSprite* icon = GetImage(KIconSet, aIcon);
    // Without a picture or a canvas to take the palette from, the category simply has no icon of
    // its own, which counts as success.
    if (!icon || !iCanvas) return KErrNone;
    const TPoint size = icon->Size();
    // One 16-bit value for each pixel. The canvas draws straight into this buffer, which the
    // vector owns and which must exist until the file is written.
    std::vector<uint16_t> pixels(size_t(size.x) * size_t(size.y));
    CCanvas canvas(iCanvas->Palette());
    if (!canvas.CreateWithBuffer(size, pixels.data(), 16)) return KErrIncompleteWrite;
    canvas.FillRect(TRect(0, 0, size.x, size.y), KIconBackground, KFlatFill);
    canvas.DrawSprite(TPoint(0, 0), icon, 1);
    // The canvas has to let go of the buffer, because the memory is the vector's and not its own.
    canvas.ReleaseBuffer();
    Tbuf<512> path;
    sets->IconPath(aName, path);
    return SaveBmpFile(path, pixels.data(), size.x, size.y, 16) == 0 ? KErrNone : KErrIncompleteWrite;
}

// Stores the point from iLocation, iName and iPhone in the chosen category; the earlier steps must
// have filled all three.
void CMenuPoiGadget::AddThePoi() {
    CPoiSets* sets = iEnvironment ? iEnvironment->GetPoiSets() : nullptr;
    CPoiCategories* table = iEnvironment ? iEnvironment->GetPoiCategories() : nullptr;
    const int32_t id = iCategories.iChosenCategory;
    int32_t result = KErrNotFound;
    if (sets && table) result = sets->AddUserPoi(id, iLocation.iPoint, iName, iPhone);
    if (result != KErrNone) {
        FlashSaveError(result);
    } else {
        table->LoadForArea(*sets, Tptr(""));
        // The index is looked up again by id after the reload, as positions in the table may have
        // changed. Table and sets are both present here, since the result starts as KErrNotFound
        // and can change only if they are.
        const int32_t index = table->FindById(id);
        if (index >= 0) table->SetEnabled(index, 1);
        Flash("StrFmtAdded", iName, destination::KFlashShort);
        // Set directly instead of searching again: after a successful add there is at least one
        // point.
        iHasPersonalPois = 1;
    }
    if (iParams->iLocationGiven) Close();
    else Prepare();
}

void CMenuPoiGadget::FlashSaveError(int32_t aError) {
    Tbuf<512> text;
    // An error without a text of its own gives an empty reason, so the message still appears with
    // the name.
    const char* error = iEnvironment ? iEnvironment->Units().GetFileErrorText(aError) : nullptr;
    const Tbuf<256> reason(Tptr(error ? error : ""));
    FillText(Tptr(GetText(Text("StrErrorSave"))), {iName, reason}, text);
    ShowFlashMessage(text.PtrZ(), KFlashError);
}

// A name or number not given: opened for a place, the menu closes; else
// the location is asked again.
void CMenuPoiGadget::CancelPoiInput() {
    if (iParams->iLocationGiven) Close();
    else OpenGadget(destination::KGadgetSelector, &iSelector, KLocation);
}

// Loads the category's stored warning into the members that the following screens edit. If the
// warning is on, the user is first asked whether to switch it off; if not, the distance input
// comes next.
void CMenuPoiGadget::StartWarning() {
    CPoiCategories* table = iEnvironment ? iEnvironment->GetPoiCategories() : nullptr;
    iCategoryIndex = table ? table->FindById(iCategories.iChosenCategory) : -1;
    if (!table || iCategoryIndex < 0) {
        // A menu opened just for warnings has no other use and closes; otherwise its items are
        // shown again.
        if (iParams->iPoiWarnings) Close();
        return;
    }
    const TPoiCategory& entry = table->Entry(iCategoryIndex);
    iDistance = PoiWarningDistance(entry, 0);
    iWarnValue = entry.iWarnValue;
    iSoundKind = entry.iWarnKind;
    iSoundId = entry.iWarnSound;
    iSoundName.Copy(entry.iWarnText);
    if (entry.iWarnOn) {
        iQuery = TParamsQueryGadget();
        iQuery.SetWithText(0, Text("StrQueryWarn"), -1, entry.iName);
        OpenGadget(places::KGadgetQuery, &iQuery, KWarnQuestion);
        return;
    }
    // The raised code stands for "no question was asked". With the plain code ChildResult would
    // read iQuery, which may still hold the answer to an earlier question.
    ChildResult(KWarnQuestion + 1000000);
}

void CMenuPoiGadget::StoreWarning() {
    CPoiCategories* table = iEnvironment ? iEnvironment->GetPoiCategories() : nullptr;
    if (!table || !table->Valid(iCategoryIndex)) return;
    // Yards are used only when settings exist and are not metric, which matches the unit that the
    // distance input was opened with.
    const int32_t yards = SettingsWord(KWordMetric) == 0 && GetSettings() ? 1 : 0;
    table->SetWarning(iCategoryIndex, 1, iDistance, yards, iWarnValue, iSoundId, iWarnerFlag, iSoundKind, iSoundName);
    if (CGpsTracker* tracker = iEnvironment->GetGpsTracker()) tracker->ConfigurePoiWarner(KWarnerRefresh);
    if (!(IsFeatureEnabled(KFeatureFewerMenuPrefs) && SettingsWord(KWordFewerMenuPrefs))) Close();
}

// Holds the sequence of each task. Adding a POI runs from category to place, name and phone
// number; renaming from place to list, new name and new number; a category warning from list to
// question, distance and warner flag. Codes raised by 1000000 are called from this class itself to
// pass over a question that was not asked.
void CMenuPoiGadget::ChildResult(int32_t aCode) {
    Layout();
    CPoiCategories* table = iEnvironment ? iEnvironment->GetPoiCategories() : nullptr;
    CPoiSets* sets = iEnvironment ? iEnvironment->GetPoiSets() : nullptr;
    switch (aCode) {
        case KAddCategory: {
            if (iInput.iCancelled) {
                iForNewPoi = 0;
                return;
            }
            iName.Copy(iInput.iText);
            // Cleaned before the check for duplicates, because it is the file name that has to be
            // unique: "My:Cat" and "My_Cat" would end up as the same file.
            CategoryFileName(iName);
            int32_t id = 0;
            // An empty name, for instance one made of blanks alone, takes the same way as a name
            // already in use: a message, and then the input again with the cleaned text.
            if (iName.Length() == 0 || (sets && (sets->UserSetExists(iName) || sets->FindUserCategoryForFile(iName, id)))) {
                FlashTextById(Text("StrAddPoiCatErrExist"), KFlashExists);
                AskName(Text("StrAddPoiCat"), iName, KAddCategory);
                return;
            }
            // The icon screen gets the address of iIcon; -1 stays there if nothing is chosen, and
            // the next step then returns to the name.
            iIcon = -1;
            OpenGadget(KGadgetIcons, &iIcon, KIcon);
            return;
        }
        case KIcon: {
            if (iIcon < 0) {
                AskName(Text("StrAddPoiCat"), iName, KAddCategory);
                return;
            }
            const int32_t made = CreateCategory(iName, iIcon);
            int32_t existing = 0;
            if (made != KErrNone && sets && (sets->UserSetExists(iName) || sets->FindUserCategoryForFile(iName, existing))) {
                FlashTextById(Text("StrAddPoiCatErrExist"), KFlashExists);
                AskName(Text("StrAddPoiCat"), iName, KAddCategory);
                return;
            }
            if (made != KErrNone) {
                FlashTextById(Text("StrAddPoiCatErrFile"), destination::KFlashShort);
                iForNewPoi = 0;
                return;
            }
            Flash("StrFmtAdded", iName, destination::KFlashShort);
            Prepare();
            if (iForNewPoi) {
                // Cleared before going on, so that a later category made for its own sake does not
                // lead into adding a POI.
                iForNewPoi = 0;
                Dispatch(KAddPoi);
            }
            return;
        }
        case KDeleteCategory: {
            const int32_t index = table ? table->FindById(iCategories.iChosenCategory) : -1;
            if (index < 0) return;
            iCategoryIndex = index;
            // The name is copied now because the question and the final message need it, and by
            // then the category may be gone from the table.
            iOldName.Copy(table->GetName(index));
            const int32_t count = CountPois(index);
            iQuery = TParamsQueryGadget();
            // An empty category gets the plain question; otherwise the number of points about to
            // be lost is part of the text.
            if (count == 0) {
                iQuery.SetWithText(0, Text("StrQueryDelete"), -1, iOldName);
            } else {
                Tbuf<16> number;
                number.Num(count);
                iQuery.InitWithTexts(0, 0, Text("StrQueryDelete2"), -1, iOldName, number);
            }
            OpenGadget(places::KGadgetQuery, &iQuery, KDeleteQuestion);
            return;
        }
        case KDeleteQuestion:
            // The index was stored before the question was shown, so it is checked again before it
            // is used.
            if (!iQuery.iAnswerAffirmative || !table || !sets || !table->Valid(iCategoryIndex)) return;
            iEnvironment->SaveMapSettings(0);
            if (sets->DeleteUserCategory(table->GetId(iCategoryIndex), *table, 0) == KErrNone) {
                Flash("StrFmtDeleted", iOldName, destination::KFlashShort);
                iEnvironment->SoundHooks().SetMapRefreshFlag(1);
            }
            // Deleting a category takes its points along, so the cached answer for ItemState has
            // to be found again before the menu is rebuilt.
            iHasPersonalPois = CountPois(-1) > 0;
            Prepare();
            return;
        case KAddPoi:
            if (iCategories.iChosenCategory < 0) {
                if (iParams->iLocationGiven) Close();
                return;
            }
            // The menu was opened for a certain place, so the step that picks a location is left
            // out and its name and number are the suggestions for the input.
            if (iParams->iLocationGiven) {
                iLocation = iParams->iLocation;
                iName.Copy(iParams->iName);
                iPhone.Copy(iParams->iPhone);
                AskName(Text("StrAddPoiName"), iName, KName);
                return;
            }
            iSelector.Reset();
            iSelector.iTitleTextId = Text("StrAddAsPoi");
            iSelector.iPromptKind = EPromptCurrentPosition;
            iSelector.iBackTextId = Text("StrCancel");
            iSelector.iNeedMapLocation = 0;
            // Emptied first because the selector receives its address as the place for a phone
            // number; a number from an earlier round must not end up with the new point.
            iPhone.SetLength(0);
            iSelector.iResultText = &iPhone;
            OpenGadget(destination::KGadgetSelector, &iSelector, KLocation);
            return;
        case KLocation:
            if (iSelector.iCancelled || iSelector.iLocation.iKind == ELocationEmpty) return;
            iLocation = iSelector.iLocation;
            // The title is preferred and the name is the fallback. The casts give both sides the
            // common type Tdes, so the choice yields a reference and no temporary copy.
            iName.Copy(iLocation.iTitle.Length() > 0 ? static_cast<const Tdes&>(iLocation.iTitle)
                                                      : static_cast<const Tdes&>(iLocation.iName));
            AskName(Text("StrAddPoiName"), iName, KName);
            return;
        case KName:
            if (iInput.iCancelled) return CancelPoiInput();
            iName.Copy(iInput.iText);
            // A single question mark asks for the address of the place as the name. If the point
            // cannot be resolved, the "?" itself stays as the name.
            if (iName.Length() == 1 && iName.CharAt(0) == '?') {
                TLocation resolved;
                if (iEnvironment->ResolveLocation(resolved, iLocation.iPoint, 5, 2, nullptr, 0, 0))
                    resolved.FormatAddress(iName, SettingsWord(destination::KWordAddressOrder) != 0, false);
            }
            AskName(Text("StrEnterPhoneNr"), iPhone, KPhone);
            return;
        case KPhone:
            if (iInput.iCancelled) return CancelPoiInput();
            iPhone.Copy(iInput.iText);
            AddThePoi();
            return;
        case KRenameSelector:
        case KDeleteSelector: {
            if (iSelector.iCancelled || iSelector.iLocation.iKind == ELocationEmpty) return;
            const bool rename = aCode == KRenameSelector;
            iCategories.Reset();
            iCategories.iTitle = Text("StrSelectPoi");
            iCategories.iPrompt = Text("StrSelectPoi");
            iCategories.iSelectText = Text(rename ? "StrEdit" : "StrDelete");
            iCategories.iToggleMode = 0;
            iCategories.iOpenResults = 1;
            // One list serves both tasks; the texts, the action and the phone output tell renaming
            // from deleting. The results open at once here, unlike in OpenCategoryList, because a
            // point is wanted and not a category.
            iCategories.iFilterBits = 3;
            iCategories.iOptionWords[0] = iCategories.iOptionWords[2] = 0;
            iCategories.iSearch.iReference = iSelector.iLocation;
            iCategories.iSearch.iAction = rename ? (iSelector.iPoiCall ? 1 : TParamsPoiSearch::EActionEdit) : 0;
            iOldPhone.SetLength(0);
            // Deleting needs no number, so it passes null. For renaming, the list writes to
            // iOldPhone, which is emptied first so that a point without a number leaves it empty.
            iCategories.iPhoneOutput = rename ? &iOldPhone : nullptr;
            OpenGadget(KGadgetCategoryList, &iCategories, rename ? KRenameList : KDeleteList);
            return;
        }
        case KRenameList: {
            if (iCategories.iSearch.iChosenRow < 0) return;
            iOldName.Copy(iCategories.iSearch.iResult.iTitle);
            // The number as it was typed into the file: "+..." international,
            // else local (what the list handed out is the dialled form).
            TPoiSetPoint point;
            if (sets && sets->PointAtPlace(iCategories.iSearch.iChosenPlace, point)) {
                Tbuf<512> text;
                // The text is built with its byte count and not up to a zero byte, so just this
                // point's own bytes are used.
                PoiFromUtf8(std::string(point.iText, size_t(point.iTextBytes)), text);
                FormatPoiPhoneNumber(iOldPhone, text);
            }
            iName.Copy(iOldName);
            AskName(Text("StrAddPoiNewName"), iName, KRenameName);
            return;
        }
        case KRenameName:
            if (iInput.iCancelled) return;
            iName.Copy(iInput.iText);
            // The old number is only a suggestion in iPhone; iOldPhone itself must stay unchanged
            // for the comparison in the next step.
            iPhone.Copy(iOldPhone);
            AskName(Text("StrEnterPhoneNr"), iPhone, KRenamePhone);
            return;
        case KRenamePhone: {
            if (iInput.iCancelled) {
                // Cancelling the number goes one step back and not out of the task, with the new
                // name still filled in.
                AskName(Text("StrAddPoiNewName"), iName, KRenameName);
                return;
            }
            iPhone.Copy(iInput.iText);
            // With neither name nor number changed, the files are left alone.
            if (CompareCodePoints(iName, iOldName) == 0 && CompareCodePoints(iPhone, iOldPhone) == 0) return;
            const int32_t id = table ? table->GetId(iCategories.iSearch.iChosenCategoryIndex) : -1;
            // A point is changed by deleting it and adding it again at the same position with the
            // new texts. The add is tried only when the delete has succeeded, so a failed delete
            // cannot leave the point twice.
            int32_t result = sets ? sets->DeleteUserPoi(id, iCategories.iSearch.iChosenPlace) : KErrNotFound;
            if (result == KErrNone) result = sets->AddUserPoi(id, iCategories.iSearch.iChosenPoint, iName, iPhone);
            if (result != KErrNone) {
                FlashSaveError(result);
            } else {
                table->LoadForArea(*sets, Tptr(""));
                Flash("StrFmtAdded", iName, destination::KFlashShort);
            }
            Prepare();
            return;
        }
        case KDeleteList:
            if (iCategories.iSearch.iChosenRow < 0) return;
            iOldName.Copy(iCategories.iSearch.iResult.iTitle);
            iQuery = TParamsQueryGadget();
            iQuery.SetWithText(0, Text("StrQueryDelete"), Text("StrCONFIRM"), iOldName);
            OpenGadget(places::KGadgetQuery, &iQuery, KDeletePoiQuestion);
            return;
        case KDeletePoiQuestion: {
            if (!iQuery.iAnswerAffirmative) return;
            const int32_t id = table ? table->GetId(iCategories.iSearch.iChosenCategoryIndex) : -1;
            const int32_t result = sets ? sets->DeleteUserPoi(id, iCategories.iSearch.iChosenPlace) : KErrNotFound;
            if (result != KErrNone) {
                const char* error = iEnvironment->Units().GetFileErrorText(result);
                ShowFlashMessage(error ? error : "", KFlashError);
            } else {
                table->LoadForArea(*sets, Tptr(""));
                Flash("StrFmtDeleted", iOldName, destination::KFlashShort);
            }
            // The deleted point may have been the last one, in which case ItemState has to grey
            // renaming and deleting.
            iHasPersonalPois = CountPois(-1) > 0;
            Prepare();
            return;
        }
        case KWarning:
            if (iCategories.iChosenCategory < 0) {
                if (iParams->iPoiWarnings) Close();
                return;
            }
            StartWarning();
            return;
        case KWarnQuestion:
        case KWarnQuestion + 1000000: {
            // The code is tested along with the answer, so the raised code goes on to the distance
            // whatever iQuery still holds. An answer of no goes there too, which lets the user
            // change a warning that stays on.
            if (aCode == KWarnQuestion && iQuery.iAnswerAffirmative) {
                // Switched off; the school warning goes with a school category.
                table->SwitchWarningOff(iCategoryIndex);
                if (CGpsTracker* tracker = iEnvironment->GetGpsTracker()) tracker->ConfigurePoiWarner(KWarnerOff);
                const int32_t id = table->GetId(iCategoryIndex);
                bool school = std::find(std::begin(KSchoolIds), std::end(KSchoolIds), id) != std::end(KSchoolIds);
                // A category made by the user has no fixed id, so it is recognised by its name,
                // compared without regard to case.
                if (table->IsUserCategory(iCategoryIndex) && EqualsFolded(table->GetName(iCategoryIndex), Tptr("school")))
                    school = true;
                if (school && SettingsWord(KWordSchoolWarning))
                    if (CGameSettings* settings = GetSettings()) (*settings)[KWordSchoolWarning] = 0;
                if (iParams->iPoiWarnings) Close();
                return;
            }
            // The distance in tens of metres, from the category's own, clamped.
            const int32_t camera = iParams->iCameraWarnings || table->GetDisplayFlag(iCategoryIndex);
            iDistance = ClampWarning(iDistance, camera);
            iInput.Reset(1);
            iInput.iMessageText = Text("StrWarnWhen");
            iInput.iTitle.CopyZ(GetText(Text("StrWarnWhen")));
            iInput.iExtraWord = SettingsWord(KWordMetric) || !GetSettings() ? KDistanceKindMetric : KDistanceKindImperial;
            // The screen works in tens of metres: a stored 250 is shown as 25, and the next step
            // multiplies it back to 250. A value such as 257 also shows as 25, so accepting it
            // rounds down to 250.
            iInput.SetNumberInput(KMinWarning / 10, WarningLimit(camera) / 10, iDistance / 10);
            OpenGadget(destination::KGadgetInput, &iInput, KDistance);
            return;
        }
        case KDistance: {
            if (iInput.iCancelled) {
                Dispatch(KWarning);
                return;
            }
            // The same test as in the step before, so the limit applied to the typed number is the
            // one the input was opened with.
            const int32_t camera = iParams->iCameraWarnings || table->GetDisplayFlag(iCategoryIndex);
            iDistance = ClampWarning(iInput.GetNumber() * 10, camera);
            // The sound: a plain sound stays with its id, a chosen file stays,
            // anything else becomes the plain default.
            if (iSoundKind != 2 && iSoundKind != 5) iSoundKind = 2, iSoundId = 0, iSoundName.SetLength(0);
            // The sound is kept as the category has it (the sound browser's
            // record belongs to a screen group built after this one); the
            // warner's flag is asked on its switch screen first.
            iWarnerFlag = table->Entry(iCategoryIndex).iWarnFlag;
            // The switch screen gets the address of the member, loaded just above with the
            // category's own flag, and StoreWarning reads it when that screen has closed.
            iWarnerFlags.iFlag = &iWarnerFlag;
            iWarnerFlags.iReset = 1;
            OpenGadget(KGadgetWarnerFlags, &iWarnerFlags, KWarnerFlags);
            // Without the switch screen the category's own flag is stored.
            if (Controller() && Controller()->CurrentGadgetId() != KGadgetWarnerFlags) StoreWarning();
            return;
        }
        case KWarnerFlags:
            StoreWarning();
            return;
        case KCameraTypes: {
            if (iCategories.iChosenRow < 0) {
                Close();
                return;
            }
            iCameraRow = iCategories.iChosenRow;
            CEngineSafetyCameraTypes types(iEnvironment);
            // Row 0 covers all cameras. If it already warns, the user is first asked whether to
            // switch everything off; the other rows go straight to their settings.
            if (iCameraRow == 0 && types.Warns(0)) {
                Tbuf<128> all;
                types.Name(0, all);
                iQuery = TParamsQueryGadget();
                iQuery.SetWithText(0, Text("StrQueryWarn"), -1, all);
                OpenGadget(places::KGadgetQuery, &iQuery, KAllCamerasQuestion);
                return;
            }
            ChildResult(KAllCamerasQuestion + 1000000);
            return;
        }
        case KAllCamerasQuestion:
            // Yes switches all types off and shows the list again. No falls through to the
            // settings, just as if there had been no question.
            if (iQuery.iAnswerAffirmative) {
                StoreCameraWarning(ECameraNever);
                OpenCameraTypes();
                return;
            }
            [[fallthrough]];
        case KAllCamerasQuestion + 1000000:
            LoadCameraRecord();
            // With this feature there is no warning time to enter, so the choice of mode follows
            // at once.
            if (IsFeatureEnabled(KFeatureDangerZones)) {
                OpenCameraChoice();
                return;
            }
            iInput.Reset(1);
            iInput.iMessageText = Text("StrWarnWhen");
            iInput.iTitle.CopyZ(GetText(Text("StrWarnWhen")));
            // A record without a time suggests 15, and a stored value outside 1 to 60 is brought
            // into that range.
            iInput.SetNumberInput(1, 60, std::clamp(iWarnValue == 0 ? 15 : iWarnValue, 1, 60));
            OpenGadget(destination::KGadgetInput, &iInput, KTimeValue);
            return;
        case KTimeValue:
            if (iInput.iCancelled) {
                OpenCameraTypes();
                return;
            }
            iWarnValue = std::clamp(iInput.GetNumber(), 1, 60);
            OpenCameraChoice();
            return;
        case KCameraChoice: {
            const bool zones = IsFeatureEnabled(KFeatureDangerZones);
            // The second button means going back. With the zones feature there is no screen before
            // this one, so the menu closes; otherwise the time input opens again and shows the
            // time just entered, because LoadCameraRecord keeps values other than 0.
            if (iCameraModes.iClosedWithSecond) {
                if (zones) Close();
                else ChildResult(KAllCamerasQuestion + 1000000);
                return;
            }
            // Stays at "never" if no entry is marked.
            int32_t mode = ECameraNever;
            for (int32_t i = 0; i < iCameraModes.iCount; ++i)
                if (iCameraModes.iEntries[i].iSelected) mode = iCameraModeValues[i];
            StoreCameraWarning(mode);
            // With zones the menu was opened for this one setting and is finished; otherwise the
            // list of camera types returns for the next one, with the entered values cleared.
            if (zones) Close();
            else OpenCameraTypes();
            return;
        }
        case KOnMap:
        default: return;
    }
}

}  // namespace destpoi
