// The music engine of an attached iPod: the music engine interface on top
// of the accessory link's manager. It connects, reads the size of the
// library, offers the iPod's database to the music screens a page at a
// time, plays, pauses, skips and seeks, and follows the playing track.
#pragma once
#include <cstdint>

#include "music/MusicEngine.h"
#include "music/ipod/IPODManager.h"

class CMusicServer;

// Requests go down to the manager and answers come back through the observer methods, so the
// count, position and length queries defined inline here return the last value stored and do not
// wait for the iPod.
class CIPODEngine : public CMusicEngine, public MIPODManagerObserver {
public:
    // Screens the engine backs out of when the iPod goes away.
    static constexpr int32_t KFirstMusicScreen = 147;
    static constexpr int32_t KLastMusicScreen = 151;
    static constexpr int32_t KIncomingCallScreen = 100;
    static constexpr int32_t KMaxItems = 64;
    static constexpr int32_t KAttemptLimit = 15;
    static constexpr int32_t KNameWaitMs = 2000;
    static constexpr int32_t KLibraryWaitMs = 10000;
    static constexpr int32_t KGuardMs = 750;
    // Browse states.
    static constexpr int32_t KIdle = 1000;
    static constexpr int32_t KFetching = 1130;
    static constexpr int32_t KTrackInfo = 1140;

    // The engine the music server makes for a unit with the iPod feature.
    static CMusicEngine* New(MMusicHost& aHost);
    // aManager (owned) replaces the platform back-end: tests hand in one
    // over a buffer or a pseudo-terminal.
    CIPODEngine(MMusicHost& aHost, CIPODManager* aManager = nullptr);
    ~CIPODEngine() override;

    // ---- the music engine interface
    void Reset() override;
    int32_t LoadStep() override;
    int32_t LoadError() override { return 0; }
    int32_t Start() override;
    // The counts are cached members that start at 0, so 0 can mean an empty library or one whose
    // size has not arrived yet.
    int32_t SongCount() override { return iTracks; }
    int32_t ArtistCount() override { return iArtists; }
    int32_t AlbumCount() override { return iAlbums; }
    int32_t GenreCount() override { return iGenres; }
    int32_t ComposerCount() override { return iComposers; }
    int32_t PlaylistCount() override { return iPlaylists; }
    int32_t AudioBookCount() override { return iAudioBooks; }
    // The index plays no part: whatever position is asked for, the answer is the one record kept
    // in iCurrentRecord, or null while iCurrentValid is 0. Callers must check for null and must
    // not use this to walk the library.
    TMusicItem* SongAt(int32_t aIndex) override { return iCurrentValid ? &iCurrent : nullptr; }
    int32_t ListCount() override { return iListCount; }
    TMusicItem* ListItem(int32_t aPosition, int32_t aFlag) override;
    void FilterList(const Tdes& aText, int32_t aKind) override;
    void ListAllSongs() override { TopList(CIPODManager::KCategoryTrack, 1040, iTracks); }
    void ListArtists() override;
    void ListAlbums() override;
    void ListGenres() override;
    void ListComposers() override;
    void ListPlaylists() override;
    void ListAudioBooks() override { TopList(CIPODManager::KCategoryAudioBook, 1060, iAudioBooks); }
    void ListPlaylistSongs(const char* aFile, const char* aFolder) override;
    void ListAlbumSongs(const char* aAlbum) override;
    void ListArtistAlbums(const char* aArtist) override;
    void ListArtistAlbumSongs(const char* aArtist, const char* aAlbum) override;
    void ListGenreArtists(const char* aGenre) override;
    void ListGenreArtistAlbums(const char* aGenre, const char* aArtist) override;
    void ListGenreArtistAlbumSongs(const char* aGenre, const char* aArtist, const char* aAlbum) override;
    void ListComposerAlbums(const char* aComposer) override;
    void ListComposerAlbumSongs(const char* aComposer, const char* aAlbum) override;
    int32_t ListHasUnnamed() override { return 0; }
    void QueueList() override;
    int32_t QueueCount() override { return iQueueCount; }
    TMusicItem* QueueItem(int32_t aPosition) override;
    int32_t CurrentIndex() override { return iCurrentIndex; }
    void SelectItem(TMusicItem* aItem, int32_t aBack) override;
    void SelectIndex(int32_t aPosition, int32_t aBack) override;
    void RefreshRepeat() override;
    void HoldForInterruption() override;
    void PauseForPrompt(int32_t aCode) override;
    void ReleaseInterruption() override;
    void ScheduleResume(int32_t aIgnored) override;
    void SuspendPlayback() override;
    // Both suspend calls of the interface end in the same work, so a change to SuspendPlayback
    // changes this one too.
    void Suspend() override { SuspendPlayback(); }
    void Resume() override;
    // The flag alone is not enough: the manager must also report a pause, so an iPausedByUser left
    // at 1 has no effect once playback runs again.
    int32_t IsPausedByUser() override { return iManager && iManager->IsPaused() && iPausedByUser; }
    // Without a manager the engine counts as neither paused nor active, so these two can be asked
    // at any time.
    int32_t IsPaused() override { return iManager ? iManager->IsPaused() : 0; }
    int32_t IsActive() override { return iManager ? iManager->IsPlaying() : 0; }
    int32_t Play(int32_t aMark) override;
    void TogglePause(int32_t aUser) override;
    void Stop() override;
    // aAdvance is ignored here. Skip takes a direction code rather than a distance: 1 for forward
    // and, in Previous, 255 for back.
    void Next(int32_t aAdvance, int32_t aAnnounce) override { Skip(1, aAnnounce); }
    void Previous(int32_t aIgnored, int32_t aAnnounce) override { Skip(255, aAnnounce); }
    int32_t Progress() override { return iPercent; }
    int32_t FastForward() override;
    int32_t FastBackward() override;
    int32_t StopFastForBackward() override;
    int32_t SeekState() override { return iSeek; }
    int32_t TrackLengthMs() override { return iLength; }
    int32_t TrackPositionMs() override { return iPosition; }
    const char* SourceName() override;
    int32_t IsConnected() override { return iConnected; }
    int32_t IsAvailable() override { return iAvailable; }
    int32_t IsBusy() override { return iBusy; }
    int32_t TakeConnectRequest() override;
    int32_t NextChapter() override;
    int32_t PreviousChapter() override;
    int32_t AudioBookSpeed() override;
    int32_t SetAudioBookSpeed(int32_t aSpeed) override;
    // Either flag is enough, so the mode holds while an audio book list is in use even if no book
    // plays, and while a book plays under some other list.
    int32_t IsAudioBookMode() override { return iAudioBookList || iAudioBookPlaying; }
    int32_t IsAudioBookPlaying() override { return iAudioBookPlaying; }
    int32_t ChapterMarks(int32_t* aCount, const int32_t** aMarks, int32_t* aLength) override;
    // This engine has no cover pictures to offer, so callers have to cope with null whatever track
    // they name.
    CSprite* GetCoverImage(int32_t, const char*, const char*) override { return nullptr; }
    void SetPageSize(int32_t aRows) override;

    // ---- the connection (the iPod connection screen's operations)
    void Connect(int32_t aPort, int32_t aMode, const char* aPortName);
    void Disconnect(int32_t aPort);
    void ClearFilterSelection(int32_t aLevel);
    void RefreshTrackInfo();
    int32_t IsConnecting() const { return iConnecting; }
    // The engine keeps ownership. The pointer can be null, as the inline queries above allow for,
    // and must not be used beyond the engine's life.
    CIPODManager* Manager() const { return iManager; }
    void SetServer(CMusicServer* aServer) { iServer = aServer; }
    int32_t IsBackingOut() const { return iBackOut; }

    // ---- the manager's observer
    void OnTick() override;
    // The data pointer of an event often leads into storage the manager reuses, such as its one
    // text buffer, or to a local variable of the caller. Whatever is needed later must be copied
    // before this returns.
    void OnEvent(const TIPODEvent& aEvent) override;

private:
    struct TItem {
        TMusicItem iItem;
        char iTexts[5][256];
    };
    void TopList(int32_t aCategory, int32_t aState, int32_t aCount);
    void SubList(int32_t aCategory, int32_t aState);
    int32_t FindSelection(int32_t aField, const char* aText);
    void DropWindow();
    void Skip(int32_t aDirection, int32_t aAnnounce);
    void RequestTrackInfo();
    void FinishLoading();
    void Flash(const char* aName, const char* aArgument = nullptr);
    void ClearItem(TItem& aItem);
    void OnRecord(const TIPODEvent& aEvent);
    void OnTrackIndex(int32_t aIndex);
    void ResetPlayingTimes();
    const char* Text(const char* aName);
    void BackOut();
    void StepBackOut();
    int32_t IsActiveSource() const;
    void ResumeAfterPrompt();
    void UploadSplashImage();
    void OnChapterEvent(const TIPODEvent& aEvent);
    void CopyToNowPlaying();

    CIPODManager* iManager = nullptr;
    CMusicServer* iServer = nullptr;
    int32_t iAdded = 0;
    int32_t iBackOut = 0;
    // Chapters of the playing audio book: the lengths asked for one by one.
    int32_t iChapterPollArmed = 0;
    int64_t iChapterPollTime = 0;
    int32_t iChapterPollPending = 0;  // made, its play-status answer not come yet
    int32_t iChapterRetries = 5;
    int32_t iChapter = -1;
    int32_t iChapterCount = 0;
    // Room for 256 chapters, here and in iNowChapterLengths; a chapter number taken from the iPod
    // has to be checked against that before it is used as an index.
    int32_t iChapterLengths[256] = {};
    int32_t iChapterKnown = 0;
    int32_t iNowChapterLengths[256] = {};
    int32_t iNowChapterCount = 0;
    int32_t iNowChaptersComplete = 0;

    int32_t iConnecting = 0;
    int32_t iState = 1;
    int32_t iAttempts = 0;
    int64_t iStepTime = 0;
    int32_t iPort = 1;
    char iPortName[128] = {};
    int32_t iConnected = 0;
    int32_t iAvailable = 0;
    int32_t iConnectRequest = 0;
    int32_t iImageFailed = 0;
    char iName[256] = {};
    // The same 120 by 55 that the manager's Reset falls back to until the iPod has told its
    // display limits.
    int32_t iDisplayWidth = 120;
    int32_t iDisplayHeight = 55;

    int32_t iTracks = 0, iArtists = 0, iAlbums = 0, iGenres = 0, iComposers = 0, iPlaylists = 0, iAudioBooks = 0;
    int32_t iProgress = 0;
    int32_t iLoading = 0;
    int32_t iFallbackUsed = 0;

    int32_t iCategory = 0;
    int32_t iBrowseState = KIdle;
    int32_t iListState = KIdle;  // the list's own state while a page is fetched
    int32_t iListCount = 0;
    int32_t iPage = 0;
    int32_t iPage2 = 0;
    int32_t iFirst = -1, iLast = -1;
    // The end starts below the start, so the initial request range is empty.
    int32_t iReqStart = 0, iReqEnd = -1;
    int32_t iLastStart = -1;
    int32_t iReceived = 0;
    int32_t iBusy = 0;
    TItem* iItems = nullptr;
    // -1 stands for no selection at that level. FindByName in the manager reads its arguments the
    // same way: 0 is a valid first record, a negative number narrows nothing.
    int32_t iAlbum = -1, iArtist = -1, iGenre = -1, iComposer = -1, iPlaylist = -1;

    int32_t iQueueCount = 0;
    int32_t iCurrentIndex = -1;
    int32_t iSkipDirection = 0;
    int32_t iPercent = 0, iPosition = 0, iLength = 0;
    int32_t iSeek = 0;
    int32_t iPausedByUser = 0;
    int32_t iUserToggle = 0;
    int32_t iHolding = 0;
    int64_t iResumeTime = 0;
    int32_t iResumeDelay = 250;
    int32_t iResumeNow = 0;
    int32_t iLastRepeatSent = 0, iLastShuffleSent = 0;
    int32_t iSpeed = 0;
    int32_t iAudioBookList = 0;
    int32_t iAudioBookPlaying = 0;
    // Starts 100 seconds before time zero, so the first command falls far outside a guard time
    // such as KGuardMs even on a clock that begins at 0.
    int64_t iLastUserCommand = -100000;
    int64_t iLastSkip = -100000;
    int32_t iSkipping = 0;
    int32_t iInfoLevel = 0;
    int32_t iInfoRetries = 10;
    int32_t iInfoRequested = 0;

    TItem iCurrentRecord{};
    // Bound to the record inside this same object. Filling iCurrentRecord therefore changes what
    // SongAt hands out, and the reference member rules out assigning one engine to another.
    TMusicItem& iCurrent = iCurrentRecord.iItem;
    int32_t iCurrentValid = 0;
    TItem iNowRecord{};
    int32_t iNowValid = 0;
    TItem iAll{};
    char iMessage[384] = {};
};
