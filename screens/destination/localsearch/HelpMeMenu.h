// The help-me menu (gadget 220): its pages (start, phone for help in two
// parts, useful guides, drive to help, walk to help), the states of their
// items by the map's points of interest and by what lies within reach, the
// national emergency number, and the nearest help of a kind looked for in
// the point-of-interest result list.
#pragma once
#include <cstdint>

#include "screens/html/HtmlBrowserRecord.h"
#include "screens/html/manual/ManualRecords.h"
#include "screens/destination/poi/PoiRecords.h"
#include "ui/generic/IconMenu.h"

namespace helpme {

class CMenuHelpme : public CGenericIconMenuGadget {
public:
    static constexpr int32_t KGadgetNumber = 220;
    static constexpr int32_t KPoiList = 32;
    static constexpr int32_t KResultHelpPage = -916273;  // the screen resumes under the help page
    enum : int32_t { KPageStart = 50, KPagePhone1 = 51, KPagePhone2 = 52, KPageGuides = 53, KPageDrive = 55,
                     KPageWalk = 60 };
    enum : int32_t {
        KWhereAmI = 200001, KPhoneHelp = 200002, KDriveHelp = 200003, KWalkHelp = 200004, KMedicalInfo = 200005,
        KOtherInfo = 200006, KUsefulGuides = 200008, KUserManual = 200009, KCallEmergency = 200100,
        KCallHome = 200110, KNationalAlarm = 200112, KRoadside = 200114, KPhonePage2 = 200115, KPhonePage1 = 200116,
        KCountryGuide = 200012, KTrafficGuide = 200013, KRepairGuide = 200014, KNearestPhone = 200300,
        KWalkHome = 200305
    };

    explicit CMenuHelpme(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsMenuGadget); }
    void ChildResult(int32_t aCode) override;
    void BuildPage() override;
    void OnBack() override;
    void OnItemActivated(int32_t aCommand) override;
    int32_t ItemState(int32_t aCommand) override;

    // The kind (1 to 12) a command looks for, and its mode (1 phone, 2 car,
    // 3 walking); 0 for other commands.
    static int32_t KindOfCommand(int32_t aCommand, int32_t& aMode);
    // The emergency number where the vehicle is.
    void EmergencyNumberHere(Tdes& aOut);
    // Runs the reach check of a mode (2 car, 3 walking) from the position.
    void CheckReach(int32_t aMode);
    int32_t Reachable(int32_t aKind, int32_t aMode) const;
    // In the United States with the map's fire stations, else with a user
    // file of fire stations.
    int32_t FireStationsOffered();
    int32_t CommandsOnPage(int32_t* aOut, int32_t aMax) const;
    // The picture of an item (set << 16 | frame), -1 none: a help kind's is
    // its page's when the map has no icon for its category.
    static int32_t ImageOfCommand(int32_t aCommand);
    // The icon of a help kind's category in the open map, null none.
    const CSprite* KindIcon(int32_t aKind);
    const destpoi::TParamsPoiSearch& Search() const { return iSearch; }

private:
    int32_t CategoryOf(int32_t aKind);
    bool Position(TPoint& aOut);
    void FindNearest(int32_t aCommand, int32_t aKind, int32_t aMode);
    // The help page of a folder kind in the HTML browser, or "no help data".
    void ShowHelpPage(int32_t aKind);
    // The user manual of the language searched for the user's words.
    void LanguageTag(Tdes& aOut) const;
    void ShowManual();

    TParamsMenuGadget iState;
    TParamsHtmlBrowserGadget iHelpPage;
    TManualSearch iManual;
    int32_t iStartMode = 0;
    int32_t iReach[12][2];
    destpoi::TParamsPoiSearch iSearch;
    int32_t iCommands[13] = {};
    int32_t iCommandCount = 0;
};

}  // namespace helpme
