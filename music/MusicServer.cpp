/*
 * Presents the MP3 and iPod engines as one music engine. Start creates the engines whose features
 * are enabled, each in a fixed slot whose index is also its source number, and iSource says which
 * slot receives the forwarded calls. Most operations go through one macro to that engine and
 * answer 0 or null when there is none; the playback commands switch the sound on first.
 * Suspending, resuming, the observer and the page size go to both engines instead. The server owns
 * the engines and deletes them in ReleaseEngines, which the destructor also runs.
 */
#include "music/MusicServer.h"

#include <new>
#include <type_traits>

#include "foundation/active/Errors.h"
#include "music/MusicHost.h"
#include "music/ipod/IPODEngine.h"
#include "music/mp3/MP3Engine.h"

namespace {
CMusicServer::TEngineFactory gIpodFactory = &CIPODEngine::New;
constexpr int32_t KWordAudio = 52;
// Bit 2 of the audio settings word, mask value 4; when set, it decides SharesOutputWithVoice
// alone.
constexpr int32_t KAudioMusicGivesWay = 1 << 2;

// What a forwarded operation answers without an engine: 0, null or nothing.
template <class R> R Nothing() {
    // R{} gives 0 for numbers and null for pointers. The void case needs its own path because a
    // void function has no value to return.
    if constexpr (!std::is_void_v<R>) return R{};
}
} // namespace

// The factory is shared by all servers and read in Start, so set it before Start; an engine that
// already exists is not replaced. Null brings the default back, which keeps the pointer non-null.
void CMusicServer::SetIpodEngineFactory(TEngineFactory aFactory) {
    gIpodFactory = aFactory ? aFactory : &CIPODEngine::New;
}

// With both features enabled the MP3 source wins. iSource is set directly and not through
// SetSource, so the first choice is not reported as a change.
CMusicServer::CMusicServer(MMusicHost& aHost) : CMusicEngine(aHost) {
    if (aHost.IsFeatureEnabled(KFeatureMp3)) iSource = KSourceMp3;
    else if (aHost.IsFeatureEnabled(KFeatureIpod)) iSource = KSourceIpod;
    else iSource = KSourceNone;
}

CMusicServer::~CMusicServer() { ReleaseEngines(); }

// Clearing each slot after its delete lets this run again from the destructor without a double
// delete, and lets a later Start create the engines anew.
void CMusicServer::ReleaseEngines() {
    delete iEngines[0];
    iEngines[0] = nullptr;
    delete iEngines[1];
    iEngines[1] = nullptr;
}

// Can be called again: a filled slot is left as it is. The results of the engines' own Start calls
// are not passed on, so KErrNone does not tell that an engine started well.
int32_t CMusicServer::Start() {
    if (iHost->IsFeatureEnabled(KFeatureMp3) && !iEngines[0]) {
        auto* engine = new TMP3Engine(*iHost);
        if (engine) {
            // The engine gets its server and its slot before it starts, so calls back into the
            // server during Start already find it.
            engine->SetServer(this);
            iEngines[0] = engine;
            engine->Start();
        }
    }
    if (iHost->IsFeatureEnabled(KFeatureIpod) && !iEngines[1] && gIpodFactory) {
        // The factory may return null, which leaves the slot empty, or an engine of another class,
        // which is started without being given the server.
        if ((iEngines[1] = gIpodFactory(*iHost))) {
            // The iPod engine switches the source and backs out of the music
            // screens when the iPod goes away.
            if (auto* ipod = dynamic_cast<CIPODEngine*>(iEngines[1])) ipod->SetServer(this);
            iEngines[1]->Start();
        }
    }
    return KErrNone;
}

// The plain cast holds because Start puts nothing but a TMP3Engine into slot 0. Null stays null.
TMP3Engine* CMusicServer::Mp3Engine() const { return static_cast<TMP3Engine*>(iEngines[0]); }

// The test comes before the indexing, so KSourceNone or an unknown number gives null and does not
// read outside the array.
CMusicEngine* CMusicServer::ActiveEngine() const {
    return iSource == KSourceMp3 || iSource == KSourceIpod ? iEngines[iSource] : nullptr;
}

void CMusicServer::SetSource(int32_t aSource) {
    // Compared before the assignment, since afterwards the two would be equal. The mark stays up
    // until it is taken: going from MP3 to iPod and back still counts as changed.
    if (aSource != iSource) iSourceChanged = 1;
    iSource = aSource;
}

// Reading clears the mark, so one caller consumes the change and a second call answers 0.
int32_t CMusicServer::TakeSourceChanged() {
    const int32_t changed = iSourceChanged;
    iSourceChanged = 0;
    return changed;
}

// Picks a source without setting it. The MP3 engine comes first if it is active and its player
// does not block the selection; a missing player blocks nothing. Otherwise an active iPod is
// taken.
int32_t CMusicServer::SelectSource() {
    if (TMP3Engine* mp3 = Mp3Engine()) {
        CMp3Manager* player = mp3->Player();
        if (!(player && player->BlocksSourceSelection()) && mp3->IsActive()) return KSourceMp3;
    }
    if (iEngines[1] && iEngines[1]->IsActive()) return KSourceIpod;
    return KSourceNone;
}

// Asks whether a source could be used, not whether it is active. The tests run left to right, so a
// missing engine is never called; an unknown source number counts as blocked.
bool CMusicServer::IsEngineBlocked(int32_t aSource) {
    if (aSource == KSourceMp3) {
        TMP3Engine* mp3 = Mp3Engine();
        CMp3Manager* player = mp3 ? mp3->Player() : nullptr;
        return !mp3 || (player && player->BlocksSourceSelection());
    }
    if (aSource == KSourceIpod) {
        CMusicEngine* ipod = iEngines[1];
        return !ipod || !ipod->IsConnected() || !ipod->IsAvailable();
    }
    return true;
}

// When neither engine qualifies, the current source stays but the answer is KSourceNone, so the
// result can differ from iSource.
int32_t CMusicServer::UpdateSource() {
    const int32_t source = SelectSource();
    if (source != KSourceNone) SetSource(source);
    return source;
}

// The first match wins: a playing prompt gives 1 even during a call. The call state is asked only
// when the phone feature is enabled.
int32_t CMusicServer::Interruption() {
    if (iHost->IsPromptPlaying()) return 1;
    if (iHost->IsPromptPlayerBusy()) return 2;
    if (iHost->IsFeatureEnabled(KFeaturePhone) && iHost->IsCallActive()) return 3;
    return 0;
}

// Bit 0 tells of an interruption of whatever kind, bit 1 of a paused engine. With a call active (3
// from Interruption) and the engine paused, the result is 1 | 2 = 3.
int32_t CMusicServer::InterruptionState() {
    int32_t bits = Interruption() != 0 ? 1 : 0;
    if (CMusicEngine* engine = Active(); engine && engine->IsPaused()) bits |= 2;
    return bits;
}

// Calls the engines directly and so does not switch the sound on as the server's own Stop does. A
// number other than 0 and 1 spares neither engine.
void CMusicServer::StopOtherEngines(int32_t aExcept) {
    for (int32_t i = 0; i < 2; ++i)
        if (i != aExcept && iEngines[i] && iEngines[i]->IsActive()) iEngines[i]->Stop();
}

// Music's output is in bits 3 and 4, the voice's in bits 5 and 6, and only zero against non-zero
// counts. Word 8 gives music 1 and voice 0, so 0; word 72 gives 1 and 2, so 1. Word 0, also the
// answer without a settings store, gives 1.
int32_t CMusicServer::SharesOutputWithVoice() {
    const int32_t word = iHost->SettingsWord(KWordAudio);
    if (word & KAudioMusicGivesWay) return 1;
    const int32_t music = (word >> 3) & 3, voice = (word >> 5) & 3;
    return (music == 0) == (voice == 0) ? 1 : 0;
}

// Addresses an engine by its number, whichever source is current; HoldForInterruption goes to the
// current one. The range test protects the array from other numbers.
void CMusicServer::HoldSource(int32_t aSource) {
    if ((aSource == 0 || aSource == 1) && iEngines[aSource]) iEngines[aSource]->HoldForInterruption();
}

void CMusicServer::PauseSourceForPrompt(int32_t aSource, int32_t aCode) {
    if ((aSource == 0 || aSource == 1) && iEngines[aSource]) iEngines[aSource]->PauseForPrompt(aCode);
}

// 0 also covers a source without an engine.
int32_t CMusicServer::IsSourcePausedByUser(int32_t aSource) {
    if ((aSource == 0 || aSource == 1) && iEngines[aSource]) return iEngines[aSource]->IsPausedByUser();
    return 0;
}

// ---- forwarded to the engine of the current source; 0 without one

#define NAV_FORWARD(call)                      \
    do {                                       \
        if (CMusicEngine* engine = Active())   \
            return engine->call;               \
        return Nothing<decltype(Active()->call)>(); \
    } while (0)

// The macro asks Active() once and uses that same engine for the call. The decltype takes only the
// type of the call and does not run it, so a missing engine is not touched. Its return also works
// in void functions, where the returned expression is void.
void CMusicServer::Reset() { NAV_FORWARD(Reset()); }
int32_t CMusicServer::LoadStep() { NAV_FORWARD(LoadStep()); }
int32_t CMusicServer::LoadError() { NAV_FORWARD(LoadError()); }
int32_t CMusicServer::SongCount() { NAV_FORWARD(SongCount()); }
int32_t CMusicServer::ArtistCount() { NAV_FORWARD(ArtistCount()); }
int32_t CMusicServer::AlbumCount() { NAV_FORWARD(AlbumCount()); }
int32_t CMusicServer::GenreCount() { NAV_FORWARD(GenreCount()); }
int32_t CMusicServer::ComposerCount() { NAV_FORWARD(ComposerCount()); }
int32_t CMusicServer::PlaylistCount() { NAV_FORWARD(PlaylistCount()); }
int32_t CMusicServer::AudioBookCount() { NAV_FORWARD(AudioBookCount()); }
TMusicItem* CMusicServer::SongAt(int32_t aIndex) { NAV_FORWARD(SongAt(aIndex)); }
int32_t CMusicServer::ListCount() { NAV_FORWARD(ListCount()); }
TMusicItem* CMusicServer::ListItem(int32_t aPosition, int32_t aFlag) { NAV_FORWARD(ListItem(aPosition, aFlag)); }
void CMusicServer::FilterList(const Tdes& aText, int32_t aKind) { NAV_FORWARD(FilterList(aText, aKind)); }
void CMusicServer::ListAllSongs() { NAV_FORWARD(ListAllSongs()); }
void CMusicServer::ListArtists() { NAV_FORWARD(ListArtists()); }
void CMusicServer::ListAlbums() { NAV_FORWARD(ListAlbums()); }
void CMusicServer::ListGenres() { NAV_FORWARD(ListGenres()); }
void CMusicServer::ListComposers() { NAV_FORWARD(ListComposers()); }
void CMusicServer::ListPlaylists() { NAV_FORWARD(ListPlaylists()); }
void CMusicServer::ListAudioBooks() { NAV_FORWARD(ListAudioBooks()); }
// The texts go on as the same pointers. The engines compare them by pointer, so a copy made here
// would match nothing.
void CMusicServer::ListPlaylistSongs(const char* aFile, const char* aFolder) { NAV_FORWARD(ListPlaylistSongs(aFile, aFolder)); }
void CMusicServer::ListAlbumSongs(const char* aAlbum) { NAV_FORWARD(ListAlbumSongs(aAlbum)); }
void CMusicServer::ListArtistAlbums(const char* aArtist) { NAV_FORWARD(ListArtistAlbums(aArtist)); }
void CMusicServer::ListArtistAlbumSongs(const char* aArtist, const char* aAlbum) {
    NAV_FORWARD(ListArtistAlbumSongs(aArtist, aAlbum));
}
void CMusicServer::ListGenreArtists(const char* aGenre) { NAV_FORWARD(ListGenreArtists(aGenre)); }
void CMusicServer::ListGenreArtistAlbums(const char* aGenre, const char* aArtist) {
    NAV_FORWARD(ListGenreArtistAlbums(aGenre, aArtist));
}
void CMusicServer::ListGenreArtistAlbumSongs(const char* aGenre, const char* aArtist, const char* aAlbum) {
    NAV_FORWARD(ListGenreArtistAlbumSongs(aGenre, aArtist, aAlbum));
}
void CMusicServer::ListComposerAlbums(const char* aComposer) { NAV_FORWARD(ListComposerAlbums(aComposer)); }
void CMusicServer::ListComposerAlbumSongs(const char* aComposer, const char* aAlbum) {
    NAV_FORWARD(ListComposerAlbumSongs(aComposer, aAlbum));
}
int32_t CMusicServer::ListHasUnnamed() { NAV_FORWARD(ListHasUnnamed()); }
void CMusicServer::QueueList() { NAV_FORWARD(QueueList()); }
int32_t CMusicServer::QueueCount() { NAV_FORWARD(QueueCount()); }
TMusicItem* CMusicServer::QueueItem(int32_t aPosition) { NAV_FORWARD(QueueItem(aPosition)); }
int32_t CMusicServer::CurrentIndex() { NAV_FORWARD(CurrentIndex()); }
// The item goes to the engine of the current source, so it must have been taken from that engine's
// list or queue.
void CMusicServer::SelectItem(TMusicItem* aItem, int32_t aBack) { NAV_FORWARD(SelectItem(aItem, aBack)); }
void CMusicServer::SelectIndex(int32_t aPosition, int32_t aBack) { NAV_FORWARD(SelectIndex(aPosition, aBack)); }
void CMusicServer::RefreshRepeat() { NAV_FORWARD(RefreshRepeat()); }
void CMusicServer::HoldForInterruption() { NAV_FORWARD(HoldForInterruption()); }
void CMusicServer::PauseForPrompt(int32_t aCode) { NAV_FORWARD(PauseForPrompt(aCode)); }
void CMusicServer::ReleaseInterruption() { NAV_FORWARD(ReleaseInterruption()); }
void CMusicServer::ScheduleResume(int32_t aIgnored) { NAV_FORWARD(ScheduleResume(aIgnored)); }
int32_t CMusicServer::IsPausedByUser() { NAV_FORWARD(IsPausedByUser()); }
int32_t CMusicServer::IsPaused() { NAV_FORWARD(IsPaused()); }
int32_t CMusicServer::IsActive() { NAV_FORWARD(IsActive()); }
int32_t CMusicServer::Progress() { NAV_FORWARD(Progress()); }
int32_t CMusicServer::FastForward() { NAV_FORWARD(FastForward()); }
int32_t CMusicServer::FastBackward() { NAV_FORWARD(FastBackward()); }
int32_t CMusicServer::StopFastForBackward() { NAV_FORWARD(StopFastForBackward()); }
int32_t CMusicServer::SeekState() { NAV_FORWARD(SeekState()); }
int32_t CMusicServer::TrackLengthMs() { NAV_FORWARD(TrackLengthMs()); }
int32_t CMusicServer::TrackPositionMs() { NAV_FORWARD(TrackPositionMs()); }
const char* CMusicServer::SourceName() { NAV_FORWARD(SourceName()); }
int32_t CMusicServer::IsConnected() { NAV_FORWARD(IsConnected()); }
int32_t CMusicServer::IsAvailable() { NAV_FORWARD(IsAvailable()); }
int32_t CMusicServer::IsBusy() { NAV_FORWARD(IsBusy()); }
int32_t CMusicServer::TakeConnectRequest() { NAV_FORWARD(TakeConnectRequest()); }
int32_t CMusicServer::NextChapter() { NAV_FORWARD(NextChapter()); }
int32_t CMusicServer::PreviousChapter() { NAV_FORWARD(PreviousChapter()); }
int32_t CMusicServer::AudioBookSpeed() { NAV_FORWARD(AudioBookSpeed()); }
int32_t CMusicServer::SetAudioBookSpeed(int32_t aSpeed) { NAV_FORWARD(SetAudioBookSpeed(aSpeed)); }
int32_t CMusicServer::IsAudioBookMode() { NAV_FORWARD(IsAudioBookMode()); }
int32_t CMusicServer::IsAudioBookPlaying() { NAV_FORWARD(IsAudioBookPlaying()); }
// Without an engine the answer is 0 and the three outputs keep what the caller had in them.
int32_t CMusicServer::ChapterMarks(int32_t* aCount, const int32_t** aMarks, int32_t* aLength) {
    NAV_FORWARD(ChapterMarks(aCount, aMarks, aLength));
}
CSprite* CMusicServer::GetCoverImage(int32_t aAudioBook, const char* aPath, const char* aAlbum) {
    NAV_FORWARD(GetCoverImage(aAudioBook, aPath, aAlbum));
}

// ---- playback commands: the sound comes on first

int32_t CMusicServer::Play(int32_t aMark) {
    // Happens before the engine is looked up, so the sound comes on even when there is nothing to
    // play.
    iHost->SwitchSoundOn();
    NAV_FORWARD(Play(aMark));
}

void CMusicServer::TogglePause(int32_t aUser) {
    iHost->SwitchSoundOn();
    // Cleared before the engine acts, so the mark is already down if the engine looks at the
    // server during the toggle. The other playback commands leave it alone.
    iPausedBySoundOff = 0;
    NAV_FORWARD(TogglePause(aUser));
}

void CMusicServer::Stop() {
    iHost->SwitchSoundOn();
    NAV_FORWARD(Stop());
}

void CMusicServer::Next(int32_t aAdvance, int32_t aAnnounce) {
    iHost->SwitchSoundOn();
    NAV_FORWARD(Next(aAdvance, aAnnounce));
}

void CMusicServer::Previous(int32_t aIgnored, int32_t aAnnounce) {
    iHost->SwitchSoundOn();
    NAV_FORWARD(Previous(aIgnored, aAnnounce));
}

#undef NAV_FORWARD

// ---- both engines

void CMusicServer::SuspendPlayback() {
    if (iEngines[0]) iEngines[0]->SuspendPlayback();
    if (iEngines[1]) iEngines[1]->SuspendPlayback();
}

void CMusicServer::Suspend() {
    // Suspends are not counted: a second call does nothing, and one Resume ends them however many
    // came before.
    if (iSuspended) return;
    iSuspended = 1;
    iPausedBySoundOff = 0;
    if (iEngines[1]) iEngines[1]->Suspend();
    if (iEngines[0]) iEngines[0]->Suspend();
}

void CMusicServer::Resume() {
    // There is no test of the flag here, so the engines get Resume even without a Suspend before
    // it and must accept that.
    iSuspended = 0;
    if (iEngines[1]) iEngines[1]->Resume();
    if (iEngines[0]) iEngines[0]->Resume();
}

// The engines that exist at the time of the call receive the pointer, null included. The server
// keeps its own copy for Observer().
void CMusicServer::SetObserver(MMusicEngineObserver* aObserver) {
    iObserver = aObserver;
    if (iEngines[0]) iEngines[0]->SetObserver(aObserver);
    if (iEngines[1]) iEngines[1]->SetObserver(aObserver);
}

void CMusicServer::SetPageSize(int32_t aRows) {
    // Kept here as well, so PageSize() on the server agrees with the engines whichever source is
    // current.
    iPageSize = aRows;
    if (iEngines[0]) iEngines[0]->SetPageSize(aRows);
    if (iEngines[1]) iEngines[1]->SetPageSize(aRows);
}
