// The one music object of the system: it owns an engine per kind of source
// (index 0 the engine of the device's own music files, index 1 the iPod
// engine), forwards almost every operation to the engine of the active
// source, stops the other engine when one starts, switches the sound on
// before every playback command, and gives the environment the operations
// through which voice prompts, recordings and calls pause the music.
#pragma once
#include <cstdint>

#include "music/MusicEngine.h"

class TMP3Engine;

class CMusicServer : public CMusicEngine {
public:
    static constexpr int32_t KSourceMp3 = 0;
    static constexpr int32_t KSourceIpod = 1;
    static constexpr int32_t KSourceNone = 3;
    static constexpr int32_t KFeatureMp3 = 42;
    static constexpr int32_t KFeatureIpod = 43;
    static constexpr int32_t KFeaturePhone = 67;

    // The iPod engine comes from the factory installed here (null puts back
    // the default, the engine over the accessory link's serial back-end).
    using TEngineFactory = CMusicEngine* (*)(MMusicHost&);
    static void SetIpodEngineFactory(TEngineFactory aFactory);

    explicit CMusicServer(MMusicHost& aHost);
    ~CMusicServer() override;

    void Reset() override;
    void ReleaseEngines() override;
    int32_t LoadStep() override;
    int32_t LoadError() override;
    int32_t Start() override;
    int32_t SongCount() override;
    int32_t ArtistCount() override;
    int32_t AlbumCount() override;
    int32_t GenreCount() override;
    int32_t ComposerCount() override;
    int32_t PlaylistCount() override;
    int32_t AudioBookCount() override;
    TMusicItem* SongAt(int32_t aIndex) override;
    int32_t ListCount() override;
    TMusicItem* ListItem(int32_t aPosition, int32_t aFlag) override;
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
    int32_t ListHasUnnamed() override;
    void QueueList() override;
    int32_t QueueCount() override;
    TMusicItem* QueueItem(int32_t aPosition) override;
    int32_t CurrentIndex() override;
    void SelectItem(TMusicItem* aItem, int32_t aBack) override;
    void SelectIndex(int32_t aPosition, int32_t aBack) override;
    void RefreshRepeat() override;
    void HoldForInterruption() override;
    void PauseForPrompt(int32_t aCode) override;
    void ReleaseInterruption() override;
    void ScheduleResume(int32_t aIgnored) override;
    void SuspendPlayback() override;
    void Suspend() override;
    void Resume() override;
    int32_t IsPausedByUser() override;
    int32_t IsPaused() override;
    int32_t IsActive() override;
    int32_t Play(int32_t aMark) override;
    void TogglePause(int32_t aUser) override;
    void Stop() override;
    void Next(int32_t aAdvance, int32_t aAnnounce) override;
    void Previous(int32_t aIgnored, int32_t aAnnounce) override;
    int32_t Progress() override;
    int32_t FastForward() override;
    int32_t FastBackward() override;
    int32_t StopFastForBackward() override;
    int32_t SeekState() override;
    int32_t TrackLengthMs() override;
    int32_t TrackPositionMs() override;
    const char* SourceName() override;
    int32_t IsConnected() override;
    int32_t IsAvailable() override;
    int32_t IsBusy() override;
    int32_t TakeConnectRequest() override;
    int32_t NextChapter() override;
    int32_t PreviousChapter() override;
    int32_t AudioBookSpeed() override;
    int32_t SetAudioBookSpeed(int32_t aSpeed) override;
    int32_t IsAudioBookMode() override;
    int32_t IsAudioBookPlaying() override;
    int32_t ChapterMarks(int32_t* aCount, const int32_t** aMarks, int32_t* aLength) override;
    CSprite* GetCoverImage(int32_t aAudioBook, const char* aPath, const char* aAlbum) override;
    int32_t HasLibrary() override { return 0; }  // callers ask engine 0 itself
    void SetObserver(MMusicEngineObserver* aObserver) override;
    void SetPageSize(int32_t aRows) override;

    CMusicEngine* GetEngine(int32_t aIndex) const { return aIndex == 0 || aIndex == 1 ? iEngines[aIndex] : nullptr; }
    TMP3Engine* Mp3Engine() const;
    CMusicEngine* ActiveEngine() const;
    int32_t Source() const { return iSource; }
    void SetSource(int32_t aSource);
    int32_t SelectSource();
    int32_t UpdateSource();
    // Whether the music of a source cannot be shown now although its engine
    // may report music: the engine is missing, the device's player holds
    // the source selection, or the iPod's link is down or its library not
    // there yet. Any other source is blocked.
    bool IsEngineBlocked(int32_t aSource);
    // Read and cleared by the music menu.
    int32_t TakeSourceChanged();
    int32_t SourceChanged() const { return iSourceChanged; }
    // 0 none, 1 a voice prompt plays, 2 the prompt player is busy, 3 a call.
    int32_t Interruption();
    int32_t InterruptionState();  // bit 0 an interruption, bit 1 the active engine is paused
    void StopOtherEngines(int32_t aExcept);
    int32_t SharesOutputWithVoice();
    void SetPausedBySoundOff(int32_t aFlag) { iPausedBySoundOff = aFlag; }
    int32_t IsPausedBySoundOff() const { return iPausedBySoundOff; }
    void HoldSource(int32_t aSource);
    void PauseSourceForPrompt(int32_t aSource, int32_t aCode);
    int32_t IsSourcePausedByUser(int32_t aSource);
    int32_t IsSuspended() const { return iSuspended; }

private:
    CMusicEngine* Active() const { return ActiveEngine(); }

    int32_t iSource = KSourceNone;
    CMusicEngine* iEngines[2] = {};
    int32_t iSuspended = 0;
    int32_t iSourceChanged = 0;
    int32_t iPausedBySoundOff = 0;
};
