// The music player's screens: the music menu (gadget 147), the browse
// screen of one music list (148), the now-playing screen (149) and the
// wait while the accessory link to an iPod comes up (152). They work with
// the music server, which forwards to the engine of the active source.
#pragma once
#include <cstdint>

#include "music/MusicEngine.h"
#include "screens/html/ImageBrowserRecord.h"
#include "screens/music/MusicRecords.h"
#include "ui/generic/IconMenu.h"
#include "ui/generic/ListBrowser.h"
#include "ui/generic/QueryDialog.h"
#include "ui/generic/SliderGadget.h"

class CMusicServer;
class CIPODEngine;

void AddMusicScreenClasses();

// Shared by the screens.
namespace music_screens {
int32_t TextOf(const char* aName);
CMusicServer* Server(const CAnyGadget& aGadget);
// The iPod is the source on a unit with the iPod feature.
int32_t IsIpodSource(const CAnyGadget& aGadget);
// A language text with %d and %s filled from aNumbers and aText.
void FillText(Tdes& aOut, const char* aFormat, const int32_t* aNumbers, int32_t aCount, const char* aText = nullptr);
}  // namespace music_screens

class CMenuMP3 : public CGenericIconMenuGadget, public MMusicEngineObserver {
public:
    static constexpr int32_t KGadgetNumber = 147;
    enum : int32_t {
        KPlaylists = 123080, KPlaylistSongs = 123081, KAllSongs = 123082, KAlbums = 123083, KAlbumSongs = 123084,
        KArtists = 123085, KArtistAlbums = 123086, KArtistAlbumSongs = 123087, KGenres = 123090,
        KGenreArtists = 123091, KGenreArtistAlbums = 123092, KGenreArtistAlbumSongs = 123093, KComposers = 123095,
        KComposerAlbums = 123096, KComposerAlbumSongs = 123097, KPlayChosen = 124001, KNowPlaying = 124002,
        KAudioBooks = 124020, KAudioBooks2 = 124021, KPlayCommand = 80, KTitleButtonCommand = 14,
    };
    static constexpr int32_t KStateAvailable = 0;
    static constexpr int32_t KStateDimmed = 2;

    explicit CMenuMP3(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsMusicMenu); }
    void BuildPage() override;
    void OnBack() override { Close(); }
    void OnItemActivated(int32_t aCommand) override;
    int32_t ItemState(int32_t aCommand) override;
    void ChildResult(int32_t aCode) override;
    void Update() override;
    int32_t HandleCommand(int32_t aCode) override;
    void Close() override;
    void OnError(int32_t aCode) override;
    void DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot, const int32_t* aIndex) override;

    int32_t LoadProgress() const { return iProgress; }
    const TMusicBrowseRequest& BrowseRequest() const { return iBrowse; }

private:
    void OpenBrowse(int32_t aCommand, int32_t aKind, int32_t aCaption, const char* aCaptionText, int32_t aAllEntries);
    void PlayChosen();
    int32_t TitleButtonText();

    TParamsMusicMenu* iParams = nullptr;
    TParamsMusicMenu iOwnParams;
    int32_t iProgress = 0;
    int32_t iShownButton = -2;
    int32_t iBuiltEmpty = 0;  // laid out while the library had no songs
    TMusicBrowseRequest iBrowse;
    TMusicPlayRequest iPlay;
    Tbuf<400> iProgressText;
};

class CBrowseMP3 : public CGenericBrowserGadget, public MMusicEngineObserver {
public:
    static constexpr int32_t KGadgetNumber = 148;
    static constexpr int32_t KMaxDepth = 16;

    explicit CBrowseMP3(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TMusicBrowseRequest); }
    void Layout() override;
    void Update() override;
    void Close() override;
    int32_t OnTextChanged() override;
    void InitList() override;
    void OnCancel() override;
    void SelectItem(int32_t aIndex) override;
    const char* GetItemText(int32_t aIndex) override;
    void DrawEmptyList(const TRect& aRect) override;
    void DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) override;

    void OnListProgress(int32_t aPosition, int32_t aLastRequested) override;
    void OnError(int32_t aCode) override;
    void OnListCount(int32_t aCount) override;
    void OnSearchDone(int32_t aPosition, int32_t aFound) override;
    void OnSearchStarted() override { iWaiting = 1; }
    void DescribeStateForScript(CInfoForScript& aWriter) override;

    int32_t Depth() const { return iDepth; }

private:
    void BuildEngineList();
    int32_t HasAllEntries() const;
    TMusicItem* Entry(int32_t aRow);
    void ShowCount(int32_t aFirst);

    TMusicBrowseRequest* iRequest = nullptr;
    TMusicBrowseRequest iOwnRequest;
    TMusicItem iAllItem{};
    // The engine compares its list arguments by pointer: a level keeps the
    // folder text of the engine's own item.
    struct TLevel {
        int32_t iRow;
        const char* iFolder;
    };
    TLevel iStack[KMaxDepth];
    int32_t iDepth = 0;
    Tbuf<128> iApplied;
    int32_t iWaiting = 0;
    int32_t iFilterPending = 0;
    int64_t iBusySince = -1;
    Tbuf<256> iRowText;
};

class CMp3Slider : public CGenericSliderGadget, public MMusicEngineObserver {
public:
    static constexpr int32_t KGadgetNumber = 149;
    // The playback buttons take the hotspots between the slider's header and its first row.
    enum : int32_t { KPrevious = 12, KPause = 13, KNext = 14, KNextChapter = 16, KPreviousChapter = 17 };
    enum : int32_t { KCommandNextChapter = 110, KCommandPreviousChapter = 112, KCommandOptions = 111 };
    // Result codes of the screens it opens.
    enum : int32_t { KOptionsClosed = 982334211, KSpeedChosen = 982334212, KNoticeClosed = 982334213,
                     KPicturesClosed = 982334214 };
    static constexpr int32_t KOptionsScreen = 150, KSpeedScreen = 151, KNoticeScreen = 24;
    static constexpr int32_t KFirstHideMs = 4500, KHideMs = 7000;
    static constexpr int32_t KLongPressMs = 1500;

    explicit CMp3Slider(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TMusicPlayRequest); }
    void Layout() override;
    void Update() override;
    void Draw() override;
    void PointerDown(const TPoint& aPoint) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    int32_t HandleCommand(int32_t aCode) override;
    void OnSliderButton(int32_t aHotspot) override;
    void OnValueChanged(int32_t aRow, int32_t aValue) override;
    void Close() override;
    void DescribeStateForScript(CInfoForScript& aWriter) override;

    void OnError(int32_t aCode) override;
    void OnTrackChanged() override { Invalidate(); }
    void OnQueueEnded() override { Close(); }
    void OnAudioBookMode(int32_t aFlag) override;
    void ChildResult(int32_t aCode) override;
    int64_t HideDeadline() const { return iHideDeadline; }

private:
    CMusicEngine* Engine() const;
    void Skip(int32_t aNext);
    void TogglePause();
    void StepChapter(int32_t aNext);
    void DrawChapterMarks(const TRect& aBar, int32_t aIpod);
    int32_t ShowsChapterButtons() const;
    int32_t SourceBit() const;
    void OpenOptions();
    // The slider stays at 100 and takes no moves while the music goes to
    // a speaker whose own knob sets the volume.
    int32_t FixedSpeaker();
    void ShowVolumeSetting();
    void ApplyMusicVolume(int32_t aValue);
    // The backlight levels (day, night, docked) dim while the screen shows
    // when the source's dimming bit is set; restored as they were.
    void SaveOtherLevels();
    void LowerOtherLevels();
    void RestoreOtherLevels();
    int32_t DrawCover(const TMusicItem& aSong, const TRect& aArea);

    TMusicPlayRequest* iRequest = nullptr;
    int32_t iSavedLevels[3] = {-1, -1, -1};
    int32_t iDimmed = 0, iLevelBefore = -1;  // the unit's backlight before dimming
    int32_t iCoverShown = 0;
    TMusicPlayRequest iOwnRequest;
    int64_t iPressTime[2] = {-1, -1};  // previous, next
    int32_t iSeeking = 0;
    int32_t iSeekHappened = 0;
    int64_t iHideDeadline = 0;  // the pictures show once it has passed
    int32_t iMusicButtonWasOff = 0;
    int32_t iSpeedChoice = 1;  // the speed dialog's value: 0 slower, 1 normal, 2 faster
    TParamsImgBrowser iPictures;
    TParamsQueryGadget iNotice;
    Tbuf<256> iText;
};

class CIPODConnectGadget : public CGenericQueryGadget {
public:
    static constexpr int32_t KGadgetNumber = 152;

    explicit CIPODConnectGadget(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(int32_t); }
    void Prepare() override;
    void Update() override;
    void Draw() override;
    void Close() override;

private:
    CIPODEngine* Engine() const;

    Tbuf<384> iMessage;
    int32_t* iResult = nullptr;
    TParamsQueryGadget iQuery;
};
