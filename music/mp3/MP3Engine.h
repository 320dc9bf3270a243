// The music engine of the device's own music files: the ".mp3" files and
// ".pla" playlists below the "mp3" folder of every storage root.
//
// The library is loaded by a resumable state machine that LoadStep advances
// one time slice at a time (MP3Library.cpp: scan, tags, sorted views); the
// browse lists are cut from its views (MP3Lists.cpp); the play queue is
// played through the platform's MP3 player (MP3Playback.cpp).
#pragma once
#include <cstdint>

#include "device/sound/Mp3Manager.h"
#include "music/MusicEngine.h"
#include "music/mp3/MusicTextPool.h"
#include "music/mp3/TagReader.h"

class CFileScanner;
class CMusicServer;

class TMP3Engine : public CMusicEngine, public MMp3ManagerObserver, public MTagTexts {
public:
    static constexpr int32_t KLoadDone = 100;
    static constexpr int32_t KLoadSliceMs = 200;
    static constexpr int32_t KQuickSliceMs = 50;
    static constexpr int32_t KCountSliceMs = 100;
    static constexpr int32_t KQuickCountMs = 750;
    static constexpr int32_t KHistorySize = 256;
    static constexpr int32_t KUserGuardMs = 750;
    static constexpr int32_t KStartDelayMs = 750;
    static constexpr int32_t KResumeDelayMs = 250;
    static constexpr int32_t KFinishGuardMs = 5000;
    static constexpr int32_t KRestartThresholdMs = 3000;
    static constexpr int32_t KPlaylistLineBytes = 510;

    explicit TMP3Engine(MMusicHost& aHost);
    ~TMP3Engine() override;

    // The server the engine belongs to (null for an engine on its own).
    void SetServer(CMusicServer* aServer) { iServer = aServer; }

    // ---- library (MP3Library.cpp)
    void Reset() override;
    int32_t LoadStep() override;
    int32_t LoadError() override { return iLoadError; }
    int32_t Start() override;
    int32_t SongCount() override { return iSongCount; }
    int32_t ArtistCount() override { return iArtistCount; }
    int32_t AlbumCount() override { return iAlbumCount; }
    int32_t GenreCount() override { return iGenreCount; }
    int32_t ComposerCount() override { return iComposerCount; }
    // The entries ListPlaylists lists: the playlist files and the folders it
    // offers (not every folder item: the music folder without songs of its
    // own, say, is none).
    int32_t PlaylistCount() override;
    int32_t AudioBookCount() override { return iAudioBookCount; }
    TMusicItem* SongAt(int32_t aIndex) override { return &iSongs[aIndex]; }
    int32_t HasLibrary() override;
    // How many songs the main menu may offer: the counted song files once
    // counting is done, or 10 when counting takes longer than 750 ms.
    int32_t QuickSongCount();
    int32_t LoadState() const { return iLoadState; }
    // The track number stored in front of a song's title (0 none).
    static int32_t TrackNumber(const TMusicItem& aSong) { return uint8_t(aSong.iTitle[-1]); }
    static int32_t FileHash(const TMusicItem& aSong) { return uint8_t(aSong.iFile[-1]); }

    // ---- lists (MP3Lists.cpp)
    int32_t ListCount() override { return iListCount; }
    TMusicItem* ListItem(int32_t aPosition, int32_t) override { return iList[aPosition]; }
    void FilterList(const Tdes& aText, int32_t aKind) override;
    void ListAllSongs() override;
    void ListArtists() override;
    void ListAlbums() override;
    void ListGenres() override;
    void ListComposers() override;
    void ListPlaylists() override;
    void ListAudioBooks() override;
    void ListPlaylistSongs(const char* aFile, const char* aFolder) override;
    void ListAlbumSongs(const char* aAlbum) override;
    void ListArtistAlbums(const char* aArtist) override;
    void ListArtistAlbumSongs(const char* aArtist, const char* aAlbum) override;
    void ListGenreArtists(const char* aGenre) override;
    void ListGenreArtistAlbums(const char* aGenre, const char* aArtist) override;
    void ListGenreArtistAlbumSongs(const char* aGenre, const char* aArtist, const char* aAlbum) override;
    void ListComposerAlbums(const char* aComposer) override;
    void ListComposerAlbumSongs(const char* aComposer, const char* aAlbum) override;
    int32_t ListHasUnnamed() override { return iHasUnnamed; }
    void QueueList() override;
    // The full path of a song's file: found in every music folder by its
    // path below the music folder (empty when no music folder holds it).
    void SongPath(const char* aFolder, const char* aFile, Tdes& aOut);
    // A song's folder and file joined in one text, as a path to the file
    // (the text itself when it names a file or no music folder holds it).
    void ResolveSongText(const char* aText, Tdes& aOut);

    // ---- playback (MP3Playback.cpp)
    int32_t QueueCount() override { return iQueueCount; }
    TMusicItem* QueueItem(int32_t aPosition) override;
    int32_t CurrentIndex() override { return iCurrent; }
    void SelectItem(TMusicItem* aItem, int32_t aBack) override;
    void SelectIndex(int32_t aPosition, int32_t aBack) override;
    void RefreshRepeat() override;
    void HoldForInterruption() override;
    void PauseForPrompt(int32_t aCode) override;
    void ReleaseInterruption() override;
    void ScheduleResume(int32_t) override;
    void SuspendPlayback() override;
    void Suspend() override { SuspendPlayback(); }
    void Resume() override {}
    int32_t IsPausedByUser() override { return IsPaused() && iPausedByUser ? 1 : 0; }
    int32_t IsPaused() override;
    int32_t IsActive() override;
    int32_t Play(int32_t aMark) override;
    void TogglePause(int32_t aUser) override;
    void Stop() override;
    void Next(int32_t aAdvance, int32_t aAnnounce) override;
    void Previous(int32_t, int32_t aAnnounce) override;
    int32_t Progress() override;
    int32_t FastForward() override;
    int32_t FastBackward() override;
    int32_t StopFastForBackward() override;
    int32_t SeekState() override { return iSeeking; }
    int32_t TrackLengthMs() override { return -1; }
    int32_t TrackPositionMs() override { return -1; }
    const char* SourceName() override { return "StrJukebox"; }
    int32_t IsConnected() override { return 1; }
    int32_t IsAvailable() override { return 1; }
    int32_t IsBusy() override { return 0; }
    int32_t TakeConnectRequest() override { return 0; }
    int32_t NextChapter() override;
    int32_t PreviousChapter() override;
    int32_t AudioBookSpeed() override { return -1; }
    int32_t SetAudioBookSpeed(int32_t) override { return 0; }
    int32_t IsAudioBookMode() override { return iAudioBookList || iAudioBookPlaying ? 1 : 0; }
    int32_t IsAudioBookPlaying() override { return iAudioBookPlaying; }
    int32_t ChapterMarks(int32_t* aCount, const int32_t** aMarks, int32_t* aLength) override;
    CSprite* GetCoverImage(int32_t aAudioBook, const char* aPath, const char* aAlbum) override;
    void ShufflePick(int32_t aStart);
    void OpenPrepared(int32_t aStart);
    void DropCover();
    CMp3Manager* Player() const { return iPlayer; }
    const Tdes& CurrentPath() const { return iCurrentPath; }
    int32_t PreparedIndex() const { return iPrepared; }

    // ---- MMp3ManagerObserver
    void OnPlayerTick() override;
    void OnPlayerStopped() override;
    void OnResumeRequest(int32_t aFlag) override;
    void CurrentSongPath(Tdes& aOut) override;
    void OnPlayerBusy(int32_t aFlag) override;

    // ---- MTagTexts
    int32_t ConvertCodePage(Tdes& aOut, const uint8_t* aBytes, int32_t aLength) override;
    const char* GenreName(int32_t aNumber) override;

private:
    // ---- library
    int32_t RunLoadStep(int32_t aSliceMs);
    int32_t CountStep();
    int32_t AllocateBlock();
    int32_t ReadStep(int32_t aSliceMs);
    void ReadSong(const Tdes& aPath, int32_t aNameStart, int32_t aRootLength);
    void AddFolder(const Tdes& aPath, int32_t aRootLength);
    void AddPlaylist(const Tdes& aPath, int32_t aNameStart, int32_t aRootLength);
    const char* FolderOf(const Tdes& aPath, int32_t aNameStart, int32_t aRootLength);
    int32_t RelativeStart(const Tdes& aPath, int32_t aRootLength);
    void SortLibrary();
    void BuildView(int32_t aState);
    void ApplyFirstMusicRule();
    void FreeLibrary();

    // ---- lists
    void ClearList(bool aKeepAudioBookFlag);
    void AddToList(TMusicItem* aItem);
    void AddDistinctAlbum(TMusicItem* aSong);
    bool IsMusicFolderName(const char* aFolder, bool aCaseless) const;
    // Whether ListPlaylists offers folder item aFolder, and how many it offers.
    bool IsFolderListed(int32_t aFolder) const;
    int32_t CountListedFolders() const;

    // ---- playback
    void ClearUserPause();
    void StopPlayer(int32_t aKeepPosition);
    void ShowTrackMessage(int32_t aText, int32_t aColon);
    int32_t NextPosition();
    int32_t InterruptionPresent();
    int32_t ActiveEnginePaused();
    bool ResumeHeldBack();
    void ReportPlayerError();
    int32_t PlayCurrentPath(int32_t aStart, int32_t aResumeMs);
    int32_t SettingBit(int32_t aWord);

    CMusicServer* iServer = nullptr;

    // Library state.
    int32_t iLoadState = 0;
    int32_t iLoadError = 0;
    int32_t iQuickCountDone = 0;
    int32_t iCountedSongs = 0, iCountedPlaylists = 0, iCountedFolders = 0, iEstimate = 0;
    CFileScanner* iScanner = nullptr;
    int32_t iScannerStarted = 0;
    int32_t iSongCount = 0, iArtistCount = 0, iAlbumCount = 0, iGenreCount = 0, iComposerCount = 0;
    int32_t iPlaylistFileCount = 0, iFolderCount = 0, iAudioBookCount = 0;
    // The folders ListPlaylists offers, counted once the library is sorted
    // (-1 before: counted at each call while the library grows).
    int32_t iListedFolderCount = -1;
    // The one block of every array (sizes from the counting pass).
    void* iBlock = nullptr;
    TMusicItem* iSongs = nullptr;      // iSongCapacity
    TMusicItem* iPlaylists = nullptr;  // iCountedPlaylists
    TMusicItem* iFolders = nullptr;    // iCountedFolders
    enum { EDistinctAlbums, EAlbumOrder, EDistinctArtists, EArtistOrder, EDistinctGenres, EGenreOrder,
           EDistinctComposers, EComposerOrder, EViewCount };
    int32_t* iViews[EViewCount] = {};
    int32_t iViewCounts[EViewCount] = {};
    TMusicItem** iList = nullptr;   // iListCapacity
    TMusicItem** iQueue = nullptr;  // iSongCapacity
    int32_t iSongCapacity = 0, iListCapacity = 0;
    CMusicTextPool iPool;
    int32_t iFolderLookup = 0;
    Tbuf<512> iMusicFolderName;  // "mp3\"
    Tbuf<512> iMusicDirectory;   // the main music folder's full path
    uint8_t* iTagWork = nullptr;
    TSongTags* iTags = nullptr;

    // Lists.
    int32_t iListCount = 0;
    int32_t iAudioBookList = 0;
    int32_t iHasUnnamed = 0;

    // Queue and playback.
    CMp3Manager* iPlayer = nullptr;
    int32_t iPlayerAdded = 0;
    Tbuf<512> iCurrentPath;
    int32_t iQueueCount = 0;
    int32_t iCurrent = -1;
    int32_t iPrepared = 0;
    TMusicItem* iHistory[KHistorySize] = {};
    int64_t iLastUserAction = 0;
    int64_t iPendingStart = 0;
    int64_t iSongStart = 0;
    int64_t iResumeBase = 0;
    int32_t iResumeDelay = 0;
    int32_t iResumeNow = 0;
    int32_t iPausedByUser = 0;
    int32_t iHeld = 0;
    int32_t iSuspendedWithMusic = 0;
    int32_t iResumePosition = 0;
    int32_t iAdvancedWhilePaused = 0;
    int32_t iSeeking = 0;
    int32_t iRepeat = 0;
    int32_t iAudioBookPlaying = 0;
    int32_t iPleaseWaitShown = 0;
    CSprite* iCover = nullptr;
    Tbuf<512> iCoverPath;
    int32_t iCoverRetries = 0;
    int64_t iCoverRetryTime = 0;
};
