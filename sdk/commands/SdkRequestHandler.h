// CSDKRequestHandler: the dispatcher of the external command interface. It
// takes one parsed request at a time from a channel (message files, the
// host's commands, the local runner of scripts), finds the command by name
// in the command table (sdk/commands/data/commands.txt; names compared
// without regard to case, each also under its name with "V01"), checks the
// number of arguments and runs the command's handler. Every request gets
// exactly one reply whose first field is a result code (KSdk... in
// foundation/active/Errors.h): the handler's, or -3 for a name that is not
// in the table or a handler that declines, or -4 for a name known with
// another number of arguments.
//
// The channel and ticket of the last request stay stored after it returns;
// a later answer (a confirmation dialog's) goes out through them.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/environment/GadgetRecord.h"
#include "foundation/text/Tdes.h"
#include "sdk/commands/SdkInterfaces.h"
#include "ui/generic/QueryDialog.h"

class CGameEnvironment;
class CMusicServer;
namespace bluetooth_interface {
class CPhoneHandler;
}
class TLocation;
class TParamsMapBrowseGadget;
struct TPoint;
struct TSdkUiRunRecord;

// The look-up flags of the address and postcode resolutions.
constexpr int32_t KLookUpNotOnStreet = 1;    // a place or postcode area: no house number applied
constexpr int32_t KLookUpAmbiguous = 2;      // another street matched as far, or the postcode not exactly
constexpr int32_t KLookUpSeveralCities = 4;  // several cities matched; the first was taken
constexpr int32_t KLookUpNothing = 8;        // nothing found
inline bool LookUpFailed(int32_t aFlags) { return aFlags < 0 || (aFlags & KLookUpNothing); }

class CSDKRequestHandler : public MCommandHandlerInterface, public IQueryGadgetEventHandler {
public:
    static constexpr int32_t KTableEntries = 218;
    static constexpr int32_t KNameBytes = 40;

    // A handler: 1 when it has replied, 0 when it declines the command.
    using THandler = int32_t (CSDKRequestHandler::*)();
    struct TEntry {
        char iName[KNameBytes];
        int32_t iArgumentCount;
        THandler iHandler;
    };
    // The table, built once at program start.
    static const TEntry* Table();

    explicit CSDKRequestHandler(CGameEnvironment* aEnvironment);
    ~CSDKRequestHandler() override;

    int32_t HandleCommand(MPelmarCommunicationLayerInterface& aChannel, MPelmarSession* aTicket) override;
    // The answer of a confirmation dialog, sent as field 0 through the
    // stored channel (its Flush).
    void OnQueryAnswered(int32_t aAnswer);
    // The confirmation dialog's keys: its answer, 1 yes or 0 no, once given.
    int32_t OnQueryCommand(int32_t aCode) override;
    // The stored channel is going away: nothing is delivered through it after.
    void ForgetChannel(MPelmarCommunicationLayerInterface* aChannel);

    CGameEnvironment* Environment() const { return iEnvironment; }
    int32_t TableCount() const { return iTableCount; }

    // The custom-screen record the custom screen (gadget 174) is opened
    // with; one for the program, shared by every dispatcher.
    static TSdkUiRunRecord& CustomUiRecord();

    // ---- the handlers the command table names
    int32_t GetSdkVersionInfo();
    int32_t GetNavigatorVersionInfo();
    int32_t GetVersion();
    int32_t GetDataSetInfo();
    int32_t GetUniqueDeviceId();
    int32_t GetCurrentPosition();
    int32_t GetCurrentCountry();
    int32_t StopApplication();
    int32_t DumpNavigatorState();
    int32_t ExternalGps();
    int32_t InternetConnection();
    int32_t StartCustomUI();
    int32_t SendCallToCustomUI();
    int32_t GetResultFromCustomUI();
    int32_t StopCustomUI();
    int32_t SDKExtension();
    // routes and the itinerary
    int32_t NavigateToCoordinates();
    int32_t NavigateToFavorite();
    int32_t NavigateToAddress();
    int32_t NavigateToAddressEx();
    int32_t NavigateToPostalCode();
    int32_t ClearRoute();
    int32_t GetRouteInfo();
    int32_t GetRouteCoordinates();
    int32_t SaveItinerary();
    int32_t LoadItinerary();
    int32_t ClearItinerary();
    int32_t NavigateToNextStopover();
    int32_t AbortItineraryLeg();
    int32_t GetCurrentStopover();
    // addresses, postcodes and points
    int32_t Geocode();
    int32_t GeocodeExtended();
    int32_t GeocodeEx();
    int32_t GeocodeExtendedEx();
    int32_t GeocodeByPostalCode();
    int32_t GetLocationInfo();
    int32_t GetLocationInfoEx();
    // the map, the screens and settings
    int32_t ShowCoordinatesOnMap();
    int32_t ShowRectangleOnMap();
    int32_t ShowAddressOnMap();
    int32_t ShowAddressOnMapEx();
    int32_t ShowPostalCodeOnMap();
    int32_t SwitchToNavigatorView();
    int32_t BringNavigatorToForeground();
    int32_t FlashMessage();
    int32_t ShowConfirmDialog();
    int32_t ChangeSetting();
    int32_t SetNavigatorProperty();
    int32_t SwitchMap();
    int32_t ShowExactDestination();
    int32_t SetRouteSummaryVisible();
    int32_t UseGFFile();
    int32_t EnableGFRecord();
    // favourites and points of interest
    int32_t ClearFavorite();
    int32_t SetFavorite();
    int32_t GetFavorite();
    int32_t MakePoiVisible();
    int32_t MakeUserPoiVisible();
    int32_t AddPoi();
    int32_t DeleteClosestPoi();
    int32_t DeleteAllPoi();
    int32_t MoveClosestPoi();
    // sound and music
    int32_t PlaySoundFile();
    int32_t PlaySoundChunk();
    int32_t TTSSpeak();
    int32_t GetCurrentSoundVolume();
    int32_t SetLinkVolumeToNoise();
    int32_t GetLinkVolumeToNoise();
    int32_t SetDockingPreferences();
    int32_t GetDockingPreferences();
    int32_t RepeatLastInstruction();
    int32_t GetAudioTypeState();
    int32_t Mp3Supported();
    int32_t MP3Engine();
    int32_t Mp3PlayState();
    int32_t CallingState();
    int32_t AnswerIncomingCall();
    int32_t HangUpCall();
    int32_t MP3GetSongInfo();
    int32_t MP3GoToNextSong();
    int32_t MP3GoToPreviousSong();
    int32_t MP3Pause();
    int32_t MP3Resume();
    int32_t GetMP3Settings();
    int32_t SetMP3Settings();
    int32_t IsAudioBookMode();
    int32_t IsAudioBookPlaying();
    int32_t NextAudioBookChapter();
    int32_t PreviousAudioBookChapter();
    int32_t PlayAllMP3lists();
    int32_t PlayMP3listByIndex();
    int32_t PlayListCount();
    int32_t Mp3FastForward();
    int32_t Mp3FastBackward();
    int32_t Mp3StopFastForBackward();
    int32_t MP3ServerIsBusy();
    int32_t LoadMP3list();
    int32_t LoadMP3Status();
    // Commands this navigator does not offer: "not supported" (-5).
    int32_t Unavailable();

    // ---- reply operations, on the stored channel and ticket
    void SendResult(int32_t aCode);   // starts the reply: the code as field 0
    int32_t ReplyResult(int32_t aCode);  // a reply of the code alone, sent: 1
    void AppendNumber(int32_t aValue);
    // Two-byte text becomes UTF-8; 8-bit text goes as it is.
    void AppendText(const char* aText);
    int32_t Send();  // sends the reply begun by SendResult: 1
    // 1 when argument aIndex (0 the first after the name) exists, is not
    // empty and is a decimal number (digits, at most one leading "-").
    int32_t IsNumberArgument(int32_t aIndex);
    int32_t NumberArgument(int32_t aIndex);  // its leading decimal number
    const char* Argument(int32_t aIndex);    // "" when missing

    // The position commands report: with a valid fix the displayed position
    // (aFix 1), otherwise the last known one (aFix 0).
    TPoint CurrentPosition(int32_t& aFix);
    // The screen a command opens: the current one of that number is closed
    // first; pushed replaceable with the record and result code.
    void OpenSdkScreen(int32_t aGadget, TGadgetRecord aRecord, int32_t aResultCode);
    // After a command changed what the map shows.
    void RefreshMapViews();

    // ---- what the command families share
    bool HasMapLoaded();
    int32_t Word(int32_t aWord);  // a settings word, 0 without settings
    void SetWord(int32_t aWord, int32_t aValue);  // a settings word; nothing without settings
    // An empty house number, or a decimal number.
    int32_t HouseNumberArgumentValid(int32_t aIndex);
    // The map's country named aName (its name or code): 0, -1 none such.
    int32_t SelectMapCountry(const char* aName);
    // 1 when the loaded map covers the postcode country and its file is
    // there (the file is remembered for ResolvePostcode), else 0.
    int32_t CheckPostcodeCountry(const char* aCode);
    // The look-up flags (KLookUp...); aOut the place found.
    int32_t ResolveAddress(const char* aCity, const char* aStreet, const char* aHouseNumber, const char* aPostcode,
                           TLocation& aOut);
    int32_t ResolvePostcode(const char* aPostcode, const char* aHouseNumber, TLocation& aOut);
    // The place of a request's address (city, street, house number,
    // postcode, and the country at argument aCountry when that is 0 or
    // more) or postcode (country code, postcode, house number): KSdkDone,
    // or the result code to reply; aFlags the look-up flags.
    int32_t AddressRequest(int32_t aCountry, TLocation& aOut, int32_t& aFlags);
    int32_t PostcodeRequest(TLocation& aOut, int32_t& aFlags);
    // A location at the point on the nearest road, named aName (at most 127
    // characters): false when there is no road.
    bool SnapPoint(TLocation& aOut, const TPoint& aPoint, const char* aName);
    // Planning towards the location starts; the reply says so.
    int32_t PlanToLocation(const TLocation& aLocation);
    // A file named by a request in folder kind aKind: false for a name that
    // holds a folder, "..", or starts with a dot.
    static bool FolderFilePath(int32_t aKind, const char* aName, Tdes& aOut);
    void ShowFlashText(const char* aStringName);
    void ShowPoint(const TPoint& aPoint, int32_t aZoom, int32_t aMarker);
    void ShowLocation(const TLocation& aLocation);

private:
    bool MusicPresent();
    CMusicServer* Music();  // null when music is not present
    bluetooth_interface::CPhoneHandler* CommandPhone();  // null without a phone audio path or phone object
    int32_t ReplyNumbers(std::initializer_list<int32_t> aNumbers);
    int32_t GeocodeReply(const TLocation& aLocation, int32_t aFlags, bool aWithCountry);
    int32_t GeocodeInCountry(const char* aPostcode, const char* aCountry);
    bool DescribePoint(const TPoint& aPoint, int32_t aFlags, TLocation& aOut, int32_t& aKind, int32_t aNumbers[2]);
    int32_t LocationInfo(int32_t aFlags, bool aWithCity);
    bool ItineraryFilePath(Tdes& aOut);
    void MarkNextStopVisited();
    TParamsMapBrowseGadget& MapBrowseRecord();
    void OpenMapBrowser();
    int32_t ShowResolvedLocation(TLocation& aLocation);
    void SaveSettingsSoon();
    void ApplySoundWanted(int32_t aOn);
    void SetNightColours(int32_t aOn);
    int32_t FindCategoryByName(const char* aName);
    void ShowCategory(int32_t aIndex, int32_t aOn);
    static constexpr uint32_t KNoPoi = 0xFFFFFFFFu;
    uint32_t FindNearestPoi(int32_t aIndex, const TPoint& aPoint, std::string* aName);
    bool CreatePoiSet(const Tdes& aName);

    CGameEnvironment* iEnvironment;
    std::string iPostcodePath;  // the file of the last postcode country accepted
    std::unique_ptr<TParamsMapBrowseGadget> iMapBrowse;
    std::unique_ptr<TParamsQueryGadget> iQuery;
    Tbuf<256> iQuestion;
    int32_t iMusicLoad = -1;  // the music-list loader's status; -1 not started
    MPelmarCommunicationLayerInterface* iChannel = nullptr;
    MPelmarSession* iTicket = nullptr;
    int32_t iTableCount = KTableEntries;
};

// Two names equal without regard to case (ASCII letters).
bool SameCommandName(const char* aEntry, const char* aName);

// A call text "name(argument, ...)": the name before the first "(" (not
// empty), the arguments between it and the closing ")" split at "," and
// trimmed of spaces and tabs; "name()" has none. False when it is no call.
bool ParseCallText(std::string_view aText, std::string_view& aName, std::vector<std::string_view>& aArguments);

// The leading decimal number of a text: spaces and tabs skipped, an
// optional sign, the digits (held to the 32-bit range); text after it is
// ignored; 0 when there is none.
int32_t LeadingDecimal(const char* aText);

// A map image being drawn, a route being built, or the user-interface
// manager at work: the message files and the test scripts wait while it
// holds, so that they never hold up a drawing or a route search.
bool IsBusyDrawingOrPlanning(CGameEnvironment& aEnvironment);
