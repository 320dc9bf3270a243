// The POI maintenance menu (CMenuPoiGadget, gadget 113): the user's own
// categories (a file each in the user's POI folder, with its icon as a BMP
// beside it) made and deleted, personal POIs added, renamed and deleted,
// the categories shown on the map switched, and the warning of a category
// set up (on or off, distance, sound, when). Each item runs a short flow of
// screens, each opened with a result code by which the menu resumes.
#pragma once
#include <cstdint>

#include "screens/destination/poi/PoiRecords.h"
#include "screens/destination/selector/LocationSelectorRecord.h"
#include "ui/generic/IconMenu.h"
#include "ui/generic/InputScreen.h"
#include "ui/generic/OptionsGadget.h"
#include "ui/generic/QueryDialog.h"
#include "ui/generic/SliderGadget.h"

namespace destpoi {

// A personal category's name made fit to name its file: characters no file
// name may hold become "_", blanks inside are kept, those around dropped.
void CategoryFileName(Tdes& aName);

class CMenuPoiGadget : public CGenericIconMenuGadget {
public:
    static constexpr int32_t KGadgetNumber = 113;
    enum : int32_t {
        KWarning = 19785, KAddPoi = 197771, KDeletePoi = 197820, KRenamePoi = 197800, KAddCategory = 19771,
        KDeleteCategory = 19775, KOnMap = 19784,
        // The flows' own steps.
        KNoRoom = 19772, KIcon = 19773, KDeleteQuestion = 19776, KLocation = 19778, KPhone = 19779,
        KRenameList = 19780, KRenamePhone = 19781, KDeleteList = 19782, KDeletePoiQuestion = 19783,
        KSound = 19786, KDistance = 19787, KWarnQuestion = 19788, KWarnerFlags = 19789, KSoundQuestion = 19795,
        KName = 197782, KRenameName = 197812, KRenameSelector = 197800, KDeleteSelector = 197820,
        // The camera warnings.
        KTimeValue = 19792, KCameraTypes = 19793, KAllCamerasQuestion = 19794, KCameraChoice = 19800,
    };
    // A camera type's warning record in the settings: time value, distance,
    // sound kind, sound id (words 0 to 3), its sound name, whether it can
    // warn only when speeding (word 134) and when it warns (word 135: 0
    // never, 1 always, 2 only when speeding).
    static constexpr int32_t KRecordSpeedingOffered = 134;
    static constexpr int32_t KRecordMode = 135;
    enum : int32_t { ECameraNever = 0, ECameraAlways = 1, ECameraSpeeding = 2 };
    // The warning distance is entered in tens of metres, within these limits.
    static constexpr int32_t KMinWarning = 1000;
    static constexpr int32_t KMaxCameraWarning = 30000;
    static constexpr int32_t KMaxWarning = 99990;
    static constexpr int32_t KMaxCategories = 338;

    explicit CMenuPoiGadget(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsPoiMenu); }
    void ChildResult(int32_t aCode) override;
    void BuildPage() override;
    void OnBack() override { Close(); }
    void OnItemActivated(int32_t aCommand) override;
    int32_t ItemState(int32_t aCommand) override;

    // The limit of a category's warning distance (metres), and the distance
    // the input starts from: the category's own, clamped to 1,000..limit.
    static int32_t WarningLimit(int32_t aCamera) { return aCamera ? KMaxCameraWarning : KMaxWarning; }
    static int32_t ClampWarning(int32_t aMetres, int32_t aCamera);
    // The POIs of a category (-1: of every personal category, at most one)
    // around the reference point.
    int32_t CountPois(int32_t aCategoryIndex);
    int32_t PersonalCategoryCount();
    // Makes the personal category aName with icon aIcon (image set 186):
    // 0, or the point sets' code when the category or its file fails.
    int32_t CreateCategory(const Tdes& aName, int32_t aIcon);

    const TParamsBrowsePoi& CategoryList() const { return iCategories; }
    const TPoint& Reference() const { return iReference; }

private:
    void Dispatch(int32_t aCommand);
    void AskName(int32_t aTitle, const Tdes& aText, int32_t aCode);
    void OpenCategoryList(int32_t aTitle, int32_t aFilter, int32_t aCode);
    void AddThePoi();
    void FlashSaveError(int32_t aError);
    void OpenCameraTypes();
    void LoadCameraRecord();
    void OpenCameraChoice();
    void StoreCameraWarning(int32_t aMode);
    // The camera types a chosen row stands for: every type for row 0,
    // the zone types 7 and 8 together, else the row's type.
    void CameraTypesOfRow(int32_t aRow, int32_t aTypes[13], int32_t& aCount) const;
    void CancelPoiInput();
    void StartWarning();
    void StoreWarning();
    void Flash(const char* aText, const Tdes& aName, int32_t aDisplay);

    TParamsPoiMenu* iParams = nullptr;
    TParamsPoiMenu iOwnRecord;
    TParamsBrowsePoi iCategories;
    TParamsLocationSelector iSelector;
    TParamsGenericInputGadget iInput;
    TParamsQueryGadget iQuery;
    TPoint iReference;
    int32_t iIcon = -1;
    int32_t iForNewPoi = 0;
    int32_t iHasPersonalPois = 0;
    Tbuf<256> iName;
    Tbuf<64> iPhone;
    Tbuf<64> iOldPhone;
    Tbuf<256> iOldName;
    TLocation iLocation;
    int32_t iCategoryIndex = -1;
    // The warning being edited.
    int32_t iDistance = 0;
    int32_t iWarnValue = 15;
    int32_t iSoundKind = 2;
    int32_t iSoundId = 0;
    Tbuf<132> iSoundName;
    // The warner flag the switch screen (62) edits before the warning is stored.
    int32_t iWarnerFlag = 1;
    TParamsPoiWarnerFlags iWarnerFlags;
    int32_t iCameraRow = -1;
    int32_t iCameraSpeeding = 0;  // the record offers "only when speeding"
    TParamsChoiceGadget iCameraModes;
    int32_t iCameraModeValues[3] = {};
};

}  // namespace destpoi
