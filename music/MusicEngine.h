// The music engine interface: every part of the system talks to a music
// source through CMusicEngine, and the engines report back through
// MMusicEngineObserver. The operations keep their fixed order (the comments
// number them); the music server forwards almost all of them to the engine
// of the active source.
//
// An engine owns its items: a TMusicItem pointer is valid until the engine's
// library or list is rebuilt. Text arguments of the list operations are
// pointers taken from the engine's own items (null: any), compared by
// pointer.
#pragma once
#include <cstdint>

#include "device/sound/MusicItem.h"
#include "foundation/active/Base.h"
#include "foundation/text/Tdes.h"

// Only pointers and references to these two appear below, so declaring them is enough and the
// header need not include their own.
class CSprite;
class MMusicHost;

// The lists a browse screen asks for; FilterList takes the same numbers.
enum TMusicListKind : int32_t {
    // The values travel as plain int32_t, for example in FilterList's aKind, so the compiler
    // cannot catch a mismatch if one of them is renumbered.
    EMusicAllSongs = 0,
    EMusicArtists = 1,
    EMusicAlbums = 2,
    EMusicGenres = 3,
    EMusicComposers = 4,
    // Kinds such as this one belong to a list narrowed by a parent name: ListAlbumSongs takes the
    // album, while the plain kinds above have list operations without arguments.
    EMusicAlbumSongs = 5,
    EMusicArtistAlbums = 6,
    EMusicArtistAlbumSongs = 7,
    EMusicGenreArtists = 8,
    EMusicGenreArtistAlbums = 9,
    // The deepest level: its list operation takes a genre, an artist and an album, so three texts
    // narrow the songs.
    EMusicGenreArtistAlbumSongs = 10,
    EMusicComposerAlbums = 11,
    EMusicComposerAlbumSongs = 12,
    EMusicPlaylists = 13,
    EMusicPlaylistSongs = 14,
    EMusicAudioBooks = 15,
};

// Each callback has an empty body, so an observer overrides just the ones it needs. Engines keep
// the observer as a plain pointer without owning it, so it must be replaced or cleared through
// SetObserver before it is destroyed.
class MMusicEngineObserver {
public:
    virtual ~MMusicEngineObserver() = default;
    virtual void OnListProgress(int32_t aPosition, int32_t aLastRequested) {}  // 0
    // MusicErrorText turns such a code into a string number, but answers -1 for codes it does not
    // know, so test the result before showing a text.
    virtual void OnError(int32_t aCode) {}                                     // 1
    virtual void OnListCount(int32_t aCount) {}                                // 2
    virtual void OnTrackChanged() {}                                           // 3
    virtual void OnAudioBookMode(int32_t aFlag) {}                             // 4
    virtual void OnSearchDone(int32_t aPosition, int32_t aFound) {}            // 5
    virtual void OnSearchStarted() {}                                          // 6
    virtual void OnQueueEnded() {}                                             // 7
};

// What an engine must answer itself is pure virtual; the operations with bodies are optional and
// do nothing, answer 0 or store a value. CMusicServer implements the same interface, so a caller
// can treat the server as if it were a single engine. For the operations it forwards, 0 or null is
// then also the answer when the current source has no engine.
class CMusicEngine : public CBase {
public:
    // The host comes as a reference, so iHost is never null here. It is kept without ownership and
    // must outlive the engine.
    explicit CMusicEngine(MMusicHost& aHost) : iHost(&aHost) {}
    ~CMusicEngine() override = default;                                          // 0

    virtual void Reset() {}                                                      // 1
    // A no-op for an engine that holds no others; the server overrides it to delete its two
    // engines.
    virtual void ReleaseEngines() {}                                             // 2
    virtual int32_t LoadStep() = 0;                                              // 3
    // Through the server a missing engine answers 0 here too, so 0 alone does not prove that a
    // library was loaded.
    virtual int32_t LoadError() = 0;                                             // 4
    virtual int32_t Start() = 0;                                                 // 5
    virtual int32_t SongCount() = 0;                                             // 6
    virtual int32_t ArtistCount() = 0;                                           // 7
    virtual int32_t AlbumCount() = 0;                                            // 8
    virtual int32_t GenreCount() = 0;                                            // 9
    virtual int32_t ComposerCount() = 0;                                         // 10
    virtual int32_t PlaylistCount() = 0;                                         // 11
    virtual int32_t AudioBookCount() = 0;                                        // 12
    virtual TMusicItem* SongAt(int32_t aIndex) = 0;                              // 13
    virtual int32_t ListCount() = 0;                                             // 14
    // Test the result for null: the server returns null when there is no engine to ask.
    virtual TMusicItem* ListItem(int32_t aPosition, int32_t aFlag) = 0;          // 15
    virtual void FilterList(const Tdes& aText, int32_t aKind) = 0;               // 16
    virtual void ListAllSongs() = 0;                                             // 17
    virtual void ListArtists() = 0;                                              // 18
    virtual void ListAlbums() = 0;                                               // 19
    virtual void ListGenres() = 0;                                               // 20
    virtual void ListComposers() = 0;                                            // 21
    virtual void ListPlaylists() = 0;                                            // 22
    virtual void ListAudioBooks() = 0;                                           // 23
    virtual void ListPlaylistSongs(const char* aFile, const char* aFolder) = 0;  // 24
    virtual void ListAlbumSongs(const char* aAlbum) = 0;                         // 25
    virtual void ListArtistAlbums(const char* aArtist) = 0;                      // 26
    virtual void ListArtistAlbumSongs(const char* aArtist, const char* aAlbum) = 0;  // 27
    virtual void ListGenreArtists(const char* aGenre) = 0;                       // 28
    virtual void ListGenreArtistAlbums(const char* aGenre, const char* aArtist) = 0;  // 29
    virtual void ListGenreArtistAlbumSongs(const char* aGenre, const char* aArtist, const char* aAlbum) = 0;  // 30
    virtual void ListComposerAlbums(const char* aComposer) = 0;                  // 31
    virtual void ListComposerAlbumSongs(const char* aComposer, const char* aAlbum) = 0;  // 32
    virtual int32_t ListHasUnnamed() = 0;                                        // 33
    virtual void QueueList() = 0;                                                // 34
    virtual int32_t QueueCount() = 0;                                            // 35
    virtual TMusicItem* QueueItem(int32_t aPosition) = 0;                        // 36
    // Through the server, 0 is also the answer without an engine, so check QueueCount before
    // taking it as a position.
    virtual int32_t CurrentIndex() = 0;                                          // 37
    // The item must come from the engine that receives the call. After a change of source, a
    // pointer kept from the other engine's list no longer fits.
    virtual void SelectItem(TMusicItem* aItem, int32_t aBack) = 0;               // 38
    virtual void SelectIndex(int32_t aPosition, int32_t aBack) = 0;              // 39
    virtual void RefreshRepeat() = 0;                                            // 40
    // Reaches an engine as the current source or, through the server's HoldSource, by source
    // number, so it can arrive while the engine is not the current one.
    virtual void HoldForInterruption() = 0;                                      // 41
    virtual void PauseForPrompt(int32_t aCode) = 0;                              // 42
    virtual void ReleaseInterruption() = 0;                                      // 43
    virtual void ScheduleResume(int32_t aIgnored) = 0;                           // 44
    // The server passes this to both engines whatever the source is, so an engine must accept it
    // while it is not playing. The same holds for Suspend and Resume.
    virtual void SuspendPlayback() = 0;                                          // 45
    virtual void Suspend() = 0;                                                  // 46
    virtual void Resume() = 0;                                                   // 47
    virtual int32_t IsPausedByUser() = 0;                                        // 48
    virtual int32_t IsPaused() = 0;                                              // 49
    // The server's source selection rests on this answer: an engine that answers 0 is not picked,
    // and StopOtherEngines leaves it alone.
    virtual int32_t IsActive() = 0;                                              // 50
    virtual int32_t Play(int32_t aMark) = 0;                                     // 51
    virtual void TogglePause(int32_t aUser) = 0;                                 // 52
    virtual void Stop() = 0;                                                     // 53
    virtual void Next(int32_t aAdvance, int32_t aAnnounce) = 0;                  // 54
    virtual void Previous(int32_t aIgnored, int32_t aAnnounce) = 0;              // 55
    virtual int32_t Progress() = 0;                                              // 56
    // Seeking is optional: an engine without it inherits this and the next three answers of 0.
    virtual int32_t FastForward() { return 0; }                                  // 57
    virtual int32_t FastBackward() { return 0; }                                 // 58
    virtual int32_t StopFastForBackward() { return 0; }                          // 59
    virtual int32_t SeekState() { return 0; }                                    // 60
    virtual int32_t TrackLengthMs() = 0;                                         // 61
    virtual int32_t TrackPositionMs() = 0;                                       // 62
    // Can be null through the server when no engine is there, so test it before using it as text.
    virtual const char* SourceName() = 0;                                        // 63
    // The server counts the iPod as blocked unless both this and IsAvailable answer non-zero. For
    // the MP3 engine that check asks neither.
    virtual int32_t IsConnected() = 0;                                           // 64
    virtual int32_t IsAvailable() = 0;                                           // 65
    virtual int32_t IsBusy() = 0;                                                // 66
    virtual int32_t TakeConnectRequest() = 0;                                    // 67
    virtual int32_t NextChapter() = 0;                                           // 68
    virtual int32_t PreviousChapter() = 0;                                       // 69
    virtual int32_t AudioBookSpeed() = 0;                                        // 70
    virtual int32_t SetAudioBookSpeed(int32_t aSpeed) = 0;                       // 71
    virtual int32_t IsAudioBookMode() = 0;                                       // 72
    virtual int32_t IsAudioBookPlaying() = 0;                                    // 73
    // The results come back through the three pointers. The server leaves them untouched when it
    // has no engine, so set the variables before the call.
    virtual int32_t ChapterMarks(int32_t* aCount, const int32_t** aMarks, int32_t* aLength) = 0;  // 74
    virtual CSprite* GetCoverImage(int32_t aAudioBook, const char* aPath, const char* aAlbum) = 0;  // 75
    virtual int32_t HasLibrary() { return 0; }                                   // 76
    // An override must still set iObserver, because Observer() reads the field. The server does so
    // and then hands the pointer on to its engines.
    virtual void SetObserver(MMusicEngineObserver* aObserver) { iObserver = aObserver; }  // 77
    virtual void SetPageSize(int32_t aRows) { iPageSize = aRows; }               // 78

    // Null until SetObserver is called and again after it is given null, so test it before
    // reporting.
    MMusicEngineObserver* Observer() const { return iObserver; }
    int32_t PageSize() const { return iPageSize; }
    MMusicHost& Host() const { return *iHost; }

protected:
    MMusicHost* iHost;  // stands for the environment the engine was made with
    MMusicEngineObserver* iObserver = nullptr;
    // Stays 0 until SetPageSize is called, so code that divides by it must test it first.
    int32_t iPageSize = 0;
};

// The texts every music screen flashes for an engine's error code: the
// language string number, or -1 for a code without one.
int32_t MusicErrorText(int32_t aCode, int32_t aAudioBookMode);
