/*
 * Drives an iPod over a serial manager and presents it as a music engine. OnTick steps the
 * connection along, while the manager's answers come back through OnEvent, which chains the
 * library counts, fills lists and follows the playing track. Requests return before their answers
 * exist, so iBusy and iBrowseState record what is awaited and who gets the next record. Lists are
 * read through a sliding window of rows, and choosing one means selecting a record on the iPod
 * before asking for a count. Playback goes from QueueList and SelectIndex to Play; prompts and
 * calls pause it through flags that a later tick resolves.
 */
#include "music/ipod/IPODEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "device/language/StringNames.h"
#include "foundation/active/Errors.h"
#include "foundation/text/Collation.h"
#include "music/MusicHost.h"
#include "music/MusicServer.h"
#include "music/ipod/WindowsIPODManager.h"

namespace {

constexpr int32_t KPort = 1;
constexpr int32_t KBaud = 57600;
constexpr int32_t KFlashCode = 1500;
constexpr int32_t KFlashImage = 496;
constexpr int32_t KFlashKind = 25;
constexpr int32_t KRepeatWord = 681;
constexpr int32_t KShuffleWord = 678;
constexpr int32_t KBeginTrackMs = 3000;
constexpr int32_t KWordSourceToMp3 = 683;
constexpr int32_t KBack = 27;
constexpr int32_t KNowPlayingScreen = 149;
constexpr int32_t KChapterPollMs = 1500;
constexpr int32_t KPlayStatusCommand = 0x1C;
constexpr int32_t KChapterRetries = 5;
// Upper bound for the chapter count taken from the iPod, and so for the indexes written into
// iChapterLengths.
constexpr int32_t KMaxChapters = 256;
// The splash pictures for the iPod's display: the narrow one for displays
// below 150 pixels.
constexpr int32_t KSplashNarrow = 0xD7;
constexpr int32_t KSplashWide = 0xD6;
constexpr int32_t KSplashWidthLimit = 150;
// A voice instruction this close keeps the music paused.
constexpr int32_t KManoeuvreHoldSeconds = 2;

// Which text of an item a list shows.
enum TField { ETitle = 0, EArtist = 1, EAlbum = 2, EGenre = 3, EComposer = 4 };

// Turns the kind of a record event into the text slot it fills. Kinds not listed go to the title,
// so a track, audio book or playlist name is found in iTitle.
int32_t FieldOfKind(int32_t aKind) {
    switch (aKind) {
        case 12: return EArtist;
        case 13: return EAlbum;
        case 14: return EGenre;
        case 16: return EComposer;
        default: return ETitle;  // tracks, audio books, playlists
    }
}

const char* FieldText(const TMusicItem& aItem, int32_t aField) {
    switch (aField) {
        case EArtist: return aItem.iArtist;
        case EAlbum: return aItem.iAlbum;
        case EGenre: return aItem.iGenre;
        case EComposer: return aItem.iComposer;
        default: return aItem.iTitle;
    }
}

}  // namespace

// Has the signature CMusicServer::TEngineFactory asks for. The engine starts without a manager
// here, and Start creates one.
CMusicEngine* CIPODEngine::New(MMusicHost& aHost) { return new CIPODEngine(aHost); }

// The engine takes ownership of aManager, which may be null. The three records are cleared at once
// because ClearItem also sets their text pointers, which are followed without a null check.
CIPODEngine::CIPODEngine(MMusicHost& aHost, CIPODManager* aManager) : CMusicEngine(aHost), iManager(aManager) {
    ClearItem(iCurrentRecord);
    ClearItem(iNowRecord);
    ClearItem(iAll);
}

// Cancel and Remove come before the delete, so the scheduler is not left holding a manager that is
// gone. Remove is tried for a manager that Start really added and that still has a scheduler.
CIPODEngine::~CIPODEngine() {
    Reset();
    if (iManager) {
        iManager->Cancel();
        if (iAdded && iManager->iScheduler) iManager->iScheduler->Remove(iManager);
        iManager->Stop();
        delete iManager;
    }
}

// Empties the texts and points the item's fields at the buffers of this same TItem. A plain struct
// copy would leave the copy pointing into the source's buffers, so code that copies a record moves
// iTexts and the numbers separately, or calls ClearItem on the copy first.
void CIPODEngine::ClearItem(TItem& aItem) {
    std::memset(aItem.iTexts, 0, sizeof aItem.iTexts);
    aItem.iItem = TMusicItem{aItem.iTexts[ETitle], aItem.iTexts[EArtist], aItem.iTexts[EAlbum], aItem.iTexts[EGenre],
                             aItem.iTexts[EComposer], "", "", -1, 0, 0, nullptr};
}

const char* CIPODEngine::Text(const char* aName) { return iHost->Text(StringNumberOfName(aName)); }

// Shows a text by name, with aArgument put in place of its first %s. The language text is not used
// as a format string: "A %s B" with "x" is joined from "A ", "x" and " B", and any other percent
// sign in it stays as it is. A text without the mark is shown without the argument, and one too
// long for iMessage is cut.
void CIPODEngine::Flash(const char* aName, const char* aArgument) {
    const char* text = Text(aName);
    if (aArgument) {
        // The language texts with one argument take it as their %s.
        const char* mark = std::strstr(text, "%s");
        if (mark) std::snprintf(iMessage, sizeof iMessage, "%.*s%s%s", int(mark - text), text, aArgument, mark + 2);
        else std::snprintf(iMessage, sizeof iMessage, "%s", text);
    } else {
        std::snprintf(iMessage, sizeof iMessage, "%s", text);
    }
    iHost->ShowFlashMessage(Tptr(iMessage), KFlashCode, KFlashImage, KFlashKind);
}

// ---- lifecycle

void CIPODEngine::Reset() {
    // The row buffer goes here and ListItem allocates it again when a list is next read. Reset
    // leaves the connection flags, iState and iProgress alone, so callers that drop the link set
    // those themselves.
    delete[] iItems;
    iItems = nullptr;
    ClearItem(iCurrentRecord);
    ClearItem(iNowRecord);
    iCurrentValid = iNowValid = 0;
    iTracks = iArtists = iAlbums = iGenres = iComposers = iPlaylists = iAudioBooks = 0;
    iAlbum = iArtist = iGenre = iComposer = iPlaylist = -1;
    DropWindow();
    iListCount = 0;
    iBusy = 0;
    iCurrentIndex = -1;
    iQueueCount = 0;
    iDisplayWidth = 120;
    iDisplayHeight = 55;
    iBrowseState = iListState = KIdle;
    iFallbackUsed = 0;
    iAudioBookList = iAudioBookPlaying = 0;
    ResetPlayingTimes();
}

// Creates the manager if the constructor got none and hooks it up. The observer and scheduler
// steps are taken even when Configure fails, and its result is what the caller gets. iAdded keeps
// a repeated Start from adding the manager twice, and lets a Start made before a scheduler existed
// be made good by a later one.
int32_t CIPODEngine::Start() {
    if (!iManager) {
        CWindowsIPODManager* manager = new CWindowsIPODManager;
        if (!manager) return KErrNoMemory;
        iManager = manager;
    }
    const int32_t result = iManager->Configure(KPort, KBaud);
    iManager->SetObserver(this);
    if (!iAdded && ActiveScheduler()) iAdded = ActiveScheduler()->Add(iManager);
    return result;
}

// Begins the connection that OnTick then carries on from state 1. A mode other than 1, a disabled
// iPod feature or no manager leaves all but the display size untouched. A null aPortName keeps the
// name from the previous call, which the retry in OnTick relies on.
void CIPODEngine::Connect(int32_t aPort, int32_t aMode, const char* aPortName) {
    iDisplayWidth = 120;
    iDisplayHeight = 55;
    if (!iManager || !iHost->IsFeatureEnabled(CMusicServer::KFeatureIpod) || aMode != 1) return;
    iPort = aPort;
    if (aPortName) StrNCopyZ(iPortName, aPortName, sizeof iPortName);
    iConnecting = 1;
    iState = 1;
    iAttempts = 0;
    if (iManager->SetPortName(iPortName) != KErrNone) return;
    iManager->MarkRunning();
    iManager->After(0);
}

// Takes the engine back to its unconnected state; port -1 stands for whichever port is in use. A
// link that never got as far as a name is closed without a message and without touching the
// screens or the source.
void CIPODEngine::Disconnect(int32_t aPort) {
    if (aPort != -1 && aPort != iPort) return;
    // Both values are read before anything changes: iConnected is cleared below, and SetSource may
    // move the server to the other source, after which IsActiveSource would answer 0 and the music
    // screens would stay up.
    const int32_t wasConnected = iConnected;
    const int32_t wasActive = IsActiveSource();
    iProgress = 0;
    Reset();
    iConnecting = iConnected = iAvailable = iLoading = 0;
    if (!iManager) return;
    iManager->Cancel();
    if (wasConnected) {
        if (iServer && iHost->SettingsWord(KWordSourceToMp3)) iServer->SetSource(CMusicServer::KSourceMp3);
        iManager->Stop();
        Flash("StriPodDisconnected");
        if (wasActive) BackOut();
    } else {
        iManager->CloseLink();
    }
}

int32_t CIPODEngine::IsActiveSource() const { return iServer && iServer->Source() == CMusicServer::KSourceIpod ? 1 : 0; }

// The music screens show what is no longer there: each gets Back until a
// screen that is not one of them is current.
void CIPODEngine::BackOut() {
    // The first round of Back commands is sent now. If a music screen is still current after its
    // 64 passes, iBackOut stays set and OnTick carries on with another round.
    iBackOut = 1;
    StepBackOut();
}

void CIPODEngine::StepBackOut() {
    // A screen that answers Back by opening another music screen (a list
    // going up a level) is passed Back again; the bound keeps a screen that
    // never leaves from holding the loop.
    for (int32_t pass = 0; pass < 64 && iBackOut; ++pass) {
        const int32_t screen = iHost->CurrentScreenId();
        if (screen < KFirstMusicScreen || screen > KLastMusicScreen) {
            iBackOut = 0;
            return;
        }
        iHost->PassCommandToCurrentScreen(KBack);
    }
}

// Drops the link and what was learnt over it. With iConnected at 0, no list can be opened until a
// new Connect and name event. Resume does not reconnect by itself but leaves a request for
// TakeConnectRequest.
void CIPODEngine::SuspendPlayback() {
    if (iManager) iManager->Stop();
    Reset();
    iState = 1;
    iConnected = iLoading = iAvailable = 0;
}

void CIPODEngine::Resume() {
    if (!IsActiveSource()) return;
    BackOut();
    iConnectRequest = 1;
}

// Reading the request clears it, so one Resume leads to one reconnection.
int32_t CIPODEngine::TakeConnectRequest() {
    const int32_t request = iConnectRequest;
    iConnectRequest = 0;
    return request;
}

const char* CIPODEngine::SourceName() {
    // iName outlives a disconnect, so the link is checked as well; otherwise the name of the
    // previous iPod would still be shown.
    if (iManager && iManager->IsLinkUp() && iName[0]) return iName;
    return Text("StriPodConnected");
}

// ---- the connection and loading

void CIPODEngine::OnTick() {
    // While connecting, iState goes 1 (start the manager), 2 (wait for the name event to set
    // iConnected), 3 (wait for the splash picture), and then iConnecting drops. After that a tick
    // serves the delayed resume and the audio book's chapter poll.
    if (iBackOut) StepBackOut();
    if (!iConnecting) {
        if (!iConnected) return;
        ResumeAfterPrompt();
        // The playing audio book's chapters, asked for while its screens show.
        const int32_t screen = iHost->CurrentScreenId();
        const int32_t musicScreen = screen >= KNowPlayingScreen && screen <= KLastMusicScreen;
        // The poll is armed again by its play-position answer. A poll whose
        // answer was lost (timed out, or silenced by a record out of step)
        // is made again once its request has left the queue: left disarmed,
        // the chapters would stay unknown, or as they were, for as long as
        // the book plays.
        const int32_t lost = iChapterPollPending && !iManager->IsQueued(IPODCommandKind(KPlayStatusCommand));
        if (IsAudioBookMode() && (iChapterPollArmed || lost) && HasTimeElapsed(iChapterPollTime, KChapterPollMs) &&
            (musicScreen || iBackOut)) {
            // The poll is disarmed until the play position answer arms it again in OnEvent. The
            // retry count is refilled for each poll, letting OnChapterEvent repeat the chapter
            // question while the answer is a count of 0.
            iChapterPollArmed = 0;
            iChapterPollPending = 1;
            iChapterPollTime = TickCountMs();
            iManager->RequestPlayStatus();
            iChapterRetries = KChapterRetries;
            iManager->RequestChapterInfo();
        }
        return;
    }
    switch (iState) {
        case 1:
            // iAttempts grows by one for each wait that ends without a name, so the failure
            // message comes after KAttemptLimit + 1 of them. Disconnect and Connect then start
            // over on the same port with the attempts back at 0, and the engine goes on trying.
            if (iAttempts > KAttemptLimit) {
                Flash("StriPodConnectFailed");
                const int32_t port = iPort;
                Disconnect(-1);
                Connect(port, 1, nullptr);
            }
            iManager->Start();
            iStepTime = TickCountMs();
            iState = 2;
            break;
        case 2:
            if (iConnected) {
                if (iName[0]) Flash("StriPodConnectedFmt", iName);
                else Flash("StriPodConnected");
                UploadSplashImage();
                iStepTime = TickCountMs();
                iState = 3;
            } else if (HasTimeElapsed(iStepTime, KNameWaitMs)) {
                ++iAttempts;
                iState = 1;
            }
            break;
        case 3:
            // The library loads once the image is on the iPod's display, or
            // could not be put there, or after a while in any case.
            if (iAvailable || iImageFailed || HasTimeElapsed(iStepTime, KLibraryWaitMs)) {
                // Setting iAvailable here covers the two exits without a finished picture. The
                // playlist count is the first link of the chain in OnEvent, whose answers request
                // the remaining counts.
                iAvailable = 1;
                iConnecting = 0;
                iSeek = 0;
                iManager->ResetSelection();
                iManager->RequestCount(CIPODManager::KCategoryPlaylist);
                RefreshRepeat();
            }
            break;
        default:
            break;
    }
}

// Sends the splash picture that fits the reported display width: the default of 120 takes the
// narrow one, 150 and above the wide one. Without pixels, or when the upload is refused,
// iImageFailed lets state 3 move on at the next tick instead of waiting out its time.
void CIPODEngine::UploadSplashImage() {
    iImageFailed = 0;
    int32_t width = 0, height = 0;
    const uint8_t* pixels =
        iHost->PackSpritePixels(iDisplayWidth < KSplashWidthLimit ? KSplashNarrow : KSplashWide, width, height);
    if (!pixels || iManager->UploadImage(pixels, width, height) != KErrNone) iImageFailed = 1;
}

// A resume after a prompt waits while the prompt player or the phone is
// busy, and while the next instruction is about to be spoken.
void CIPODEngine::ResumeAfterPrompt() {
    // iResumeNow stays set through these early returns, so the next tick asks again until the way
    // is clear. A user's pause or a held interruption blocks the resume without cancelling it.
    if (!iResumeNow || !iManager->IsPlaying() || iPausedByUser || iHolding) return;
    if (iHost->IsPromptPlayerBusy() || iHost->IsPromptPlaying() || iHost->IsCallActive()) return;
    if (iHost->CurrentScreenId() != KIncomingCallScreen && iHost->IsFollowingRoute()) {
        const int32_t seconds = iHost->SecondsToNextManoeuvre();
        // Seconds of 0 and 1 keep the music paused, while 2 or more lets it go on. A negative
        // value does not hold it either.
        if (seconds >= 0 && seconds < KManoeuvreHoldSeconds) return;
    }
    if (!HasTimeElapsed(iResumeTime, iResumeDelay)) return;
    iResumeNow = 0;
    // PlayPause is a toggle: sent to a track that is already running, it would pause the music
    // instead of resuming it.
    if (!iManager->IsPaused()) {
        std::snprintf(iMessage, sizeof iMessage, "NOT PAUSED");
        iHost->ShowFlashMessage(Tptr(iMessage), KFlashCode, KFlashImage, KFlashKind);
        return;
    }
    iManager->PlayPause();
    // A seek that was under way when the prompt came is started again in the same direction,
    // because iSeek keeps its value until StopFastForBackward.
    if (iSeek == 1) iManager->FastForward();
    else if (iSeek == 2) iManager->Rewind();
}

// Reports 100 once and 101 from then on, so a caller polling for the end of loading can tell the
// moment it finished from the time after.
int32_t CIPODEngine::LoadStep() {
    if (iProgress == 100) {
        iProgress = 101;
        return 100;
    }
    return iProgress;
}

// Ends the count chain, or runs part of it a second time. With 3 playlists but no artists and no
// tracks, playlist 0 is selected and the counts start again from the artists; iLoading stays set,
// so the answers take the same path and the progress goes back to 20. iFallbackUsed limits this to
// one extra round, after which empty counts are accepted.
void CIPODEngine::FinishLoading() {
    if (iPlaylists > 1 && iArtists == 0 && iTracks == 0 && !iFallbackUsed) {
        iFallbackUsed = 1;
        iManager->SelectRecord(CIPODManager::KCategoryPlaylist, 0);
        iManager->RequestCount(CIPODManager::KCategoryArtist);
        return;
    }
    iProgress = 100;
    iLoading = 0;
    RefreshRepeat();
}

// Sends repeat and shuffle when they differ from what was last sent. Bit 2 of the settings word
// gives 2 and anything else 1, so a stored 0 matches neither and forces a send; Stop uses that.
void CIPODEngine::RefreshRepeat() {
    if (!iManager) return;
    const int32_t repeat = (iHost->SettingsWord(KRepeatWord) & 2) ? 2 : 1;
    if (repeat != iLastRepeatSent) {
        iManager->SetRepeat(repeat == 2 ? 1 : 0, 1);
        iLastRepeatSent = repeat;
    }
    const int32_t shuffle = (iHost->SettingsWord(KShuffleWord) & 2) ? 2 : 1;
    if (shuffle != iLastShuffleSent) {
        iManager->SetShuffle(shuffle == 2 ? 1 : 0, 1);
        iLastShuffleSent = shuffle;
    }
}

void CIPODEngine::OnEvent(const TIPODEvent& aEvent) {
    const int32_t kind = aEvent.iKind;
    // The payload is read as a number for the kinds listed here, since others carry text. A kind
    // missing from the list gives 0, as does a null payload, so a new case below that uses number
    // has to be entered here too.
    const int32_t number = aEvent.iData && ((kind >= 3 && kind <= 9) || kind == 21 || kind == 32 || kind == 36 ||
                                            kind == 56 || kind == 59 || kind == 61)
                               ? *static_cast<const int32_t*>(aEvent.iData)
                               : 0;
    if (kind == EIpodDisplayLimits) {
        iDisplayWidth = aEvent.iValue;
        iDisplayHeight = number;
        return;
    }
    // The first name with value 0 completes the connection: it moves OnTick out of state 2 and
    // opens the gate below, which drops all other events until then. Later name events are treated
    // as list records.
    if (kind == EIpodName && aEvent.iValue == 0 && !iConnected) {
        if (iManager->IsPlaying()) iManager->StopPlayback(1);
        StrNCopyZ(iName, aEvent.iData ? static_cast<const char*>(aEvent.iData) : "", sizeof iName);
        iConnected = 1;
        iLoading = 1;
        return;
    }
    if (!iConnected) return;
    // While loading, each count's answer stores its number, raises the progress and asks for the
    // next: playlists, artists, albums, tracks, genres, composers and, if supported, audio books.
    // These cases return, so a loading count does not reach the list code below.
    if (iLoading) {
        switch (kind) {
            case EIpodCountPlaylists:
                iPlaylists = number;
                iProgress = 10;
                // When the names are being loaded, the artist count waits for the
                // EIpodPlaylistStored events. With no playlists, or if loading cannot start, it is
                // requested here, or the chain would stop.
                if (iManager->LoadPlaylistNames() != KErrNone || number == 0)
                    iManager->RequestCount(CIPODManager::KCategoryArtist);
                return;
            case EIpodPlaylistStored:
                // A negative number gives up the playlists and continues with the artists.
                // Otherwise the chain waits for the event whose iValue is 0.
                if (number < 0) {
                    iPlaylists = 0;
                    iManager->RequestCount(CIPODManager::KCategoryArtist);
                } else if (aEvent.iValue == 0) {
                    iManager->RequestCount(CIPODManager::KCategoryArtist);
                }
                return;
            case EIpodCountArtists:
                iArtists = number;
                iProgress = 20;
                iManager->RequestCount(CIPODManager::KCategoryAlbum);
                return;
            case EIpodCountAlbums:
                iAlbums = number;
                iProgress = 40;
                iManager->RequestCount(CIPODManager::KCategoryTrack);
                return;
            case EIpodCountTracks:
                iTracks = number;
                iProgress = 60;
                iManager->RequestCount(CIPODManager::KCategoryGenre);
                return;
            case EIpodCountGenres:
                iGenres = number;
                iProgress = 80;
                iManager->RequestCount(CIPODManager::KCategoryComposer);
                return;
            case EIpodCountComposers:
                iComposers = number;
                if (iManager->SupportsFeature(CIPODManager::KFeatureAudioBooks)) {
                    iProgress = 85;
                    iManager->RequestCount(CIPODManager::KCategoryAudioBook);
                } else {
                    FinishLoading();
                }
                return;
            case EIpodCountAudioBooks:
                iAudioBooks = number;
                FinishLoading();
                return;
            default:
                break;
        }
    }
    switch (kind) {
        case 3: case 4: case 5: case 6: case 7: case 8: case 9:
            // A count is taken as the list's length while no rows or track texts are being
            // fetched. During a fetch iBrowseState differs from iListState, and the count is
            // ignored.
            if (iListState != KIdle && iBrowseState == iListState) {
                iListCount = number;
                iBusy = 0;
                if (iObserver) iObserver->OnListCount(number);
            }
            break;
        case EIpodTitle: case EIpodArtist: case EIpodAlbum: case EIpodGenre: case EIpodComposer:
        case EIpodAudioBook: case EIpodPlaylistName:
            OnRecord(aEvent);
            break;
        case EIpodName:
            if (iBrowseState == KFetching) OnRecord(aEvent);
            break;
        // The three numbers are percent, position and length. For 120, 5000 and 0 the percent is
        // capped to 100, the position becomes 5000 and the missing length causes a play status
        // request. The answer also ends the pending chapter poll and, for an audio book list, arms
        // the next one.
        case EIpodPlayPosition: {
            const int32_t* info = static_cast<const int32_t*>(aEvent.iData);
            if (info) {
                iPercent = std::min(info[0], 100);
                iPosition = info[1];
                iLength = info[2];
                if (iLength == 0) iManager->RequestPlayStatus();
            }
            iChapterPollPending = 0;
            if (iAudioBookList && !iChapterPollArmed) {
                iChapterPollArmed = 1;
                iChapterPollTime = TickCountMs();
            }
            break;
        }
        case EIpodAckSelect:
            // Play starts an audio book with SelectRecord, so the acknowledgement of a select is
            // the point at which its texts are asked for.
            if (IsAudioBookMode()) RefreshTrackInfo();
            break;
        case EIpodChapterInfo: case EIpodChapterStatus: case EIpodChapterChanged: case EIpodChapterName:
            OnChapterEvent(aEvent);
            break;
        case EIpodImageDone:
            iAvailable = 1;
            break;
        case EIpodStopped:
            Skip(1, 0);
            break;
        case EIpodTrackChanged:
        case EIpodTrackIndex:
            OnTrackIndex(number);
            break;
        case EIpodError:
            // Value 3 means the link is given up. Any other error frees iBusy, as ListItem would
            // otherwise go on returning null, and the combination of value 2 and number 58
            // releases the wait for the splash picture in OnTick.
            if (aEvent.iValue == 3) {
                Disconnect(iPort);
            } else {
                iBusy = 0;
                if (aEvent.iValue == 2 && aEvent.iData && number == 58) iImageFailed = 1;
            }
            break;
        case EIpodStrayRecord:
            iBusy = 0;
            if (iObserver) iObserver->OnSearchDone(0, 1);
            break;
        case EIpodSearchDone:
            iBusy = 0;
            if (iObserver) iObserver->OnSearchDone(number, aEvent.iValue);
            break;
        case 40: case 41: case EIpodPauseToggled:
            // The flag is set when the iPod reports the toggle and not when the command is sent.
            // While it is set, prompts neither pause nor resume the music.
            if (kind == EIpodPauseToggled) iPausedByUser = iManager->IsPaused() && iUserToggle;
            iManager->RequestTrackIndex();
            break;
        default:
            break;
    }
}

// The playing item's chapters: their count and the current one, then the
// length of each, one request after the other, then the current one's name.
void CIPODEngine::OnChapterEvent(const TIPODEvent& aEvent) {
    const int32_t number = aEvent.iData && aEvent.iKind != EIpodChapterName ? *static_cast<const int32_t*>(aEvent.iData) : 0;
    TMusicItem& item = iCurrentRecord.iItem;
    switch (aEvent.iKind) {
        case EIpodChapterInfo: {
            const int32_t count = std::clamp(number, 0, KMaxChapters);
            iChapterCount = count;
            // iChapter counts from 0 and the item's iChapter from 1. Value 3 of 12 chapters is
            // shown as 4; without chapters the minimum keeps the shown number at 0.
            iChapter = std::clamp(aEvent.iValue, 0, count);
            item.iChapter = uint16_t(std::min(iChapter + 1, count));
            item.iChapterCount = uint16_t(count);
            // iInfoLevel tells how much is known of the playing item: 0 just asked, 30 its texts,
            // 40 its chapter count, 50 the chapter's name, 60 a reported chapter change. The
            // maximum keeps a repeated answer from lowering it, and the chapter commands need at
            // least 40.
            iInfoLevel = std::max(iInfoLevel, 40);
            if (count > 0) {
                iChapterKnown = 0;
                iManager->RequestChapterPlayStatus(0);
            } else if (iChapterRetries-- > 0) {
                iManager->RequestChapterInfo();
                return;
            }
            break;
        }
        case EIpodChapterStatus:
            // Lengths are stored in order of arrival, and each one requests the next. With 3
            // chapters, EIpodChapterInfo asks for 0, and the answers ask for 1 and 2. A length
            // beyond the count is dropped, which keeps the index inside the array.
            if (iChapterKnown >= iChapterCount) return;
            iChapterLengths[iChapterKnown++] = number;
            if (iChapterKnown < iChapterCount) {
                iManager->RequestChapterPlayStatus(iChapterKnown);
                return;
            }
            // ChapterMarks hands out this second array, which is written in one go once all
            // lengths are there, so a list still being collected is not seen. The observer is told
            // when the chapter name requested below arrives.
            std::memcpy(iNowChapterLengths, iChapterLengths, sizeof iChapterLengths);
            iNowChapterCount = iChapterCount;
            iNowChaptersComplete = 1;
            iManager->RequestChapterName(std::max(iChapter, 0));
            return;
        case EIpodChapterChanged:
            if (number < 0 || number >= iChapterCount) return;
            iChapter = number;
            item.iChapter = uint16_t(number + 1);
            iInfoLevel = 60;
            break;
        case EIpodChapterName:
            // The current chapter's name is kept in the genre text of the playing item, and
            // readers find it in iGenre.
            StrNCopyZ(iCurrentRecord.iTexts[EGenre], aEvent.iData ? static_cast<const char*>(aEvent.iData) : "", 256);
            iInfoLevel = std::max(iInfoLevel, 50);
            break;
        default:
            return;
    }
    CopyToNowPlaying();
    if (iObserver) iObserver->OnTrackChanged();
}

// The playing item has its own record because browsing clears and refills iCurrentRecord. After
// TopList has cleared iCurrentValid, a chapter event leaves the playing record as it was. Texts
// and numbers are copied one by one so that its pointers keep to its own buffers.
void CIPODEngine::CopyToNowPlaying() {
    if (!iCurrentValid) return;
    std::memcpy(iNowRecord.iTexts, iCurrentRecord.iTexts, sizeof iNowRecord.iTexts);
    iNowRecord.iItem.iIndex = iCurrentRecord.iItem.iIndex;
    iNowRecord.iItem.iChapter = iCurrentRecord.iItem.iChapter;
    iNowRecord.iItem.iChapterCount = iCurrentRecord.iItem.iChapterCount;
    iNowValid = 1;
}

// Follows the track the iPod reports. A new index drops the chapters and asks for the texts; a
// negative one ends the queue, unless a skip is under way, for which iSkipping excuses one report.
void CIPODEngine::OnTrackIndex(int32_t aIndex) {
    iChapter = -1;
    if (aIndex >= 0 && aIndex != iCurrentIndex) {
        iCurrentIndex = aIndex;
        iChapterCount = iChapterKnown = iNowChapterCount = iNowChaptersComplete = 0;
        ResetPlayingTimes();
        // SelectIndex(7) sets iCurrentIndex before playback, so the report of track 7 brings no
        // change of index. The branch below notices that iNowRecord still belongs to another track
        // and asks for the texts then.
        if (!iInfoRequested) RequestTrackInfo();
    } else if (aIndex >= 0 && (!iNowValid || iNowRecord.iItem.iIndex != aIndex) && !iInfoRequested) {
        // The track chosen before it started: its texts are not known yet.
        RequestTrackInfo();
    } else if (aIndex < 0 && iQueueCount > 0 && !iSkipping) {
        if (iObserver) iObserver->OnQueueEnded();
        iQueueCount = 0;
    }
    iSkipping = 0;
}

void CIPODEngine::ResetPlayingTimes() { iInfoRequested = 0; }

// ---- browsing

void CIPODEngine::DropWindow() {
    iFirst = iLast = -1;
    iReqStart = 0;
    iReqEnd = -1;
    iLastStart = -1;
    iReceived = 0;
}

void CIPODEngine::SetPageSize(int32_t aRows) {
    CMusicEngine::SetPageSize(aRows);
    const int32_t page2 = 2 * aRows;
    // A larger page makes the loaded window too small for its purpose, so it is fetched anew. A
    // smaller page keeps it.
    if (page2 > iPage2) DropWindow();
    iPage = aRows;
    iPage2 = page2;
}

// Opens a list of the whole library. Its length is known from loading, so rows can be fetched at
// once without a count request. Clearing iBusy is right because SilenceQueue has just given up the
// answers it stood for.
void CIPODEngine::TopList(int32_t aCategory, int32_t aState, int32_t aCount) {
    if (!iConnected || !iManager) return;
    iManager->SilenceQueue();
    iBusy = 0;
    iAudioBookList = aCategory == CIPODManager::KCategoryAudioBook;
    iCategory = aCategory;
    iBrowseState = iListState = aState;
    iListCount = aCount;
    ClearItem(iCurrentRecord);
    iCurrentValid = 0;
    DropWindow();
    iManager->ResetSelection();
    // Tracks are listed through playlist record 0, the same record FinishLoading falls back on.
    if (aCategory == CIPODManager::KCategoryTrack) iManager->SelectSortRecord(CIPODManager::KCategoryPlaylist, 0, 4);
}

void CIPODEngine::ListArtists() {
    iArtist = -1;
    TopList(CIPODManager::KCategoryArtist, 1070, iArtists);
}
void CIPODEngine::ListAlbums() {
    iAlbum = -1;
    TopList(CIPODManager::KCategoryAlbum, 1010, iAlbums);
}
void CIPODEngine::ListGenres() {
    // The artist is dropped along with the genre because ListGenreArtistAlbums prefers a
    // remembered iArtist to the text it is given.
    iGenre = iArtist = -1;
    TopList(CIPODManager::KCategoryGenre, 1020, iGenres);
}
void CIPODEngine::ListComposers() {
    iComposer = -1;
    TopList(CIPODManager::KCategoryComposer, 1050, iComposers);
}
void CIPODEngine::ListPlaylists() {
    iPlaylist = -1;
    TopList(CIPODManager::KCategoryPlaylist, 1030, iPlaylists);
}

// Finds the record index behind a text the caller got from a list, or -1. It has to run before
// SubList, which drops the window it searches.
int32_t CIPODEngine::FindSelection(int32_t aField, const char* aText) {
    if (!aText) return -1;
    if (iItems && iFirst >= 0) {
        for (int32_t i = 0; i <= iLast - iFirst && i < KMaxItems; ++i) {
            // The pointers are compared, not the letters: a text taken from a row points into that
            // row's buffer, so two rows with equal names are still told apart. Texts from
            // elsewhere are matched, ignoring case, against the current item below.
            if (FieldText(iItems[i].iItem, aField) == aText) return iItems[i].iItem.iIndex;
        }
    }
    if (iCurrentValid && CompareCaseless(Tptr(FieldText(iCurrent, aField)), Tptr(aText)) == 0) return iCurrent.iIndex;
    return -1;
}

// Opens a list whose length is not known yet. The count stays 0, and ListItem returns null, until
// the answer reaches OnEvent, which stores it, clears iBusy and tells the observer. Callers send
// SelectRecord first, so that the count is made within that selection.
void CIPODEngine::SubList(int32_t aCategory, int32_t aState) {
    DropWindow();
    iListCount = 0;
    iCategory = aCategory;
    iBrowseState = iListState = aState;
    iAudioBookList = 0;
    iManager->RequestCount(aCategory);
}

void CIPODEngine::ListArtistAlbums(const char* aArtist) {
    if (!iConnected) return;
    iAlbum = -1;
    const int32_t artist = FindSelection(EArtist, aArtist);
    if (aArtist && artist >= 0) {
        iArtist = artist;
        iBusy = 1;
        iManager->SelectRecord(CIPODManager::KCategoryArtist, artist);
        SubList(CIPODManager::KCategoryAlbum, 1080);
    } else {
        SubList(CIPODManager::KCategoryAlbum, 1010);
    }
}

void CIPODEngine::ListGenreArtists(const char* aGenre) {
    if (!iConnected) return;
    iArtist = -1;
    // A genre remembered from an earlier visit wins over the text, so coming back to this level
    // works although the window with the genres is gone. ListGenres and ClearFilterSelection set
    // it back to -1.
    const int32_t genre = iGenre >= 0 ? iGenre : FindSelection(EGenre, aGenre);
    if (aGenre && genre >= 0) {
        iGenre = genre;
        iBusy = 1;
        iManager->SelectRecord(CIPODManager::KCategoryGenre, genre);
        SubList(CIPODManager::KCategoryArtist, 1100);
    } else {
        SubList(CIPODManager::KCategoryArtist, 1070);
    }
}

void CIPODEngine::ListGenreArtistAlbums(const char* aGenre, const char* aArtist) {
    if (!iConnected) return;
    const int32_t artist = iArtist >= 0 ? iArtist : FindSelection(EArtist, aArtist);
    if (aArtist && artist >= 0) {
        iArtist = artist;
        iBusy = 1;
        // An album left selected from a deeper level is taken back before the artist is selected,
        // so that the artist's albums are not counted within it.
        iManager->SelectRecord(CIPODManager::KCategoryAlbum, -1);
        iManager->SelectRecord(CIPODManager::KCategoryArtist, artist);
        SubList(CIPODManager::KCategoryAlbum, 1080);
    } else {
        SubList(CIPODManager::KCategoryAlbum, 1010);
    }
}

void CIPODEngine::ListComposerAlbums(const char* aComposer) {
    if (!iConnected) return;
    const int32_t composer = iComposer >= 0 ? iComposer : FindSelection(EComposer, aComposer);
    if (aComposer && composer >= 0) {
        iComposer = composer;
        iBusy = 1;
        iManager->SelectRecord(CIPODManager::KCategoryComposer, composer);
    }
    SubList(CIPODManager::KCategoryAlbum, 1082);
}

void CIPODEngine::ListAlbumSongs(const char* aAlbum) {
    if (!iConnected) return;
    const int32_t album = FindSelection(EAlbum, aAlbum);
    // The result is kept even when it is -1, so a following FilterList is not narrowed by an album
    // from an earlier list.
    iAlbum = album;
    if (album >= 0) {
        iBusy = 1;
        iManager->SelectRecord(CIPODManager::KCategoryAlbum, album);
    }
    SubList(CIPODManager::KCategoryTrack, 1110);
}

void CIPODEngine::ListArtistAlbumSongs(const char* aArtist, const char* aAlbum) {
    if (!iConnected) return;
    const int32_t album = FindSelection(EAlbum, aAlbum);
    iAlbum = album;
    iBusy = 1;
    if (album >= 0) iManager->SelectRecord(CIPODManager::KCategoryAlbum, album);
    else if (iArtist >= 0) iManager->SelectRecord(CIPODManager::KCategoryArtist, iArtist);
    SubList(CIPODManager::KCategoryTrack, 1090);
}

// The genre plays no part here: this level counts on the selection ListGenreArtists made.
void CIPODEngine::ListGenreArtistAlbumSongs(const char* aGenre, const char* aArtist, const char* aAlbum) {
    ListArtistAlbumSongs(aArtist, aAlbum);
}

void CIPODEngine::ListComposerAlbumSongs(const char* aComposer, const char* aAlbum) {
    if (!iConnected) return;
    const int32_t album = FindSelection(EAlbum, aAlbum);
    iAlbum = album;
    iBusy = 1;
    if (album >= 0) {
        iManager->SelectRecord(CIPODManager::KCategoryAlbum, album);
        SubList(CIPODManager::KCategoryTrack, 1095);
    } else {
        if (iArtist >= 0) iManager->SelectRecord(CIPODManager::KCategoryArtist, iArtist);
        SubList(CIPODManager::KCategoryTrack, 1110);
    }
}

void CIPODEngine::ListPlaylistSongs(const char* aFile, const char* aFolder) {
    if (!iConnected) return;
    if (iPlaylist < 0) {
        // Playlist rows have iFile pointing at their title buffer, so the file a caller passes
        // back matches the title by its pointer.
        const int32_t found = FindSelection(ETitle, aFile);
        // Playlist items carry their position in the sorted table.
        if (found >= 0) iPlaylist = found;
    }
    iBusy = 1;
    if (iPlaylist >= 0) iManager->SelectRecord(CIPODManager::KCategoryPlaylist, iPlaylist);
    SubList(CIPODManager::KCategoryTrack, 1120);
}

// Forgets remembered selections when the user goes back up. Clearing a genre also clears the
// artist and album beneath it, and clearing an artist also clears the album.
void CIPODEngine::ClearFilterSelection(int32_t aLevel) {
    switch (aLevel) {
        case 1: iPlaylist = -1; break;
        case 2: iAlbum = iArtist = -1; break;
        case 3: iAlbum = -1; break;
        case 4: iAlbum = iArtist = iGenre = -1; break;
        default: break;
    }
}

// Returns a row if the window has it; otherwise it requests a new window and returns null, and the
// observer learns of the rows through OnListProgress. Null therefore means out of range, busy or
// not loaded yet. With aFlag set the result points into the window and holds until the next fetch.
TMusicItem* CIPODEngine::ListItem(int32_t aPosition, int32_t aFlag) {
    if (!iListCount || iBusy || iPage <= 0 || aPosition < 0 || aPosition >= iListCount) return nullptr;
    if (!iItems) {
        iItems = new (std::nothrow) TItem[KMaxItems];
        if (!iItems) {
            if (iObserver) iObserver->OnError(KErrNoMemory);
            return nullptr;
        }
    }
    if (iFirst >= 0 && aPosition >= iFirst && aPosition <= iLast) {
        TItem& item = iItems[aPosition - iFirst];
        if (aFlag) return &item.iItem;
        iCurrentRecord = item;
        // The assignment above also copied pointers into the window's row. ClearItem points them
        // back at this record's own buffers, and the texts and index are then copied again, so the
        // chosen item survives a change of window.
        ClearItem(iCurrentRecord);
        std::memcpy(iCurrentRecord.iTexts, item.iTexts, sizeof item.iTexts);
        iCurrentRecord.iItem.iIndex = item.iItem.iIndex;
        iCurrentValid = 1;
        return &iCurrent;
    }
    const int32_t n = iPage;
    int32_t start, end;
    // With a page of 5 and no earlier window, position 20 requests 16 to 29. Going back to 15 then
    // requests 6 to 20, two pages before the last start and one after it. Position 2 would start
    // at -2, so the request becomes 2 to 11.
    if (iLastStart >= 0 && aPosition < iLastStart) {
        start = iLastStart - 2 * n;
        end = iLastStart + n - 1;
    } else {
        start = aPosition - n + 1;
        end = aPosition + 2 * n - 1;
    }
    if (start < 0) {
        start = aPosition;
        end = aPosition + 2 * n - 1;
    }
    // The end is limited by the list and by the KMaxItems rows allocated above, which OnRecord
    // fills without checking the size again.
    end = std::min({end, iListCount - 1, start + KMaxItems - 1});
    iLastStart = start;
    iReqStart = start;
    iReqEnd = end;
    iReceived = 0;
    iBusy = 1;
    iBrowseState = KFetching;
    iInfoLevel = 0;
    if (iManager->RequestRecords(iCategory, start, end - start + 1) != KErrNone) {
        // No answer will come for a refused request, so both states are put back here; otherwise
        // iBusy would block the list.
        iBusy = 0;
        iBrowseState = iListState;
        if (iObserver) iObserver->OnError(KErrBadInput);
    }
    return nullptr;
}

// Serves two kinds of fetch, told apart by iBrowseState: the texts of the playing track, and the
// rows of a list window.
void CIPODEngine::OnRecord(const TIPODEvent& aEvent) {
    if (iBrowseState == KTrackInfo) {
        const char* text = aEvent.iData ? static_cast<const char*>(aEvent.iData) : "";
        const int32_t field = aEvent.iKind == EIpodTitle ? ETitle : aEvent.iKind == EIpodArtist ? EArtist : EAlbum;
        // RequestTrackInfo asks for title, artist and album in that order. The title therefore
        // clears the record, and the album, coming last, completes it, publishes it as the playing
        // item and gives iBrowseState and iBusy back to the list.
        if (field == ETitle) {
            ClearItem(iCurrentRecord);
            iCurrent.iIndex = iCurrentIndex;
        }
        StrNCopyZ(iCurrentRecord.iTexts[field], text, 256);
        if (field == EAlbum) {
            iInfoLevel = 30;
            iCurrentValid = 1;
            std::memcpy(iNowRecord.iTexts, iCurrentRecord.iTexts, sizeof iNowRecord.iTexts);
            iNowRecord.iItem.iIndex = iCurrentIndex;
            iNowValid = 1;
            iBrowseState = iListState;
            iBusy = 0;
            if (iObserver) iObserver->OnTrackChanged();
        }
        return;
    }
    if (iBrowseState != KFetching || !iItems || iReceived > iReqEnd - iReqStart) return;
    TItem& item = iItems[iReceived];
    ClearItem(item);
    const char* text = aEvent.iData ? static_cast<const char*>(aEvent.iData) : "";
    const int32_t field = FieldOfKind(aEvent.iKind);
    StrNCopyZ(item.iTexts[field], text, 256);
    if (aEvent.iKind == EIpodPlaylistName) {
        StrNCopyZ(item.iTexts[ETitle], text, 256);
        item.iItem.iFile = item.iTexts[ETitle];
    }
    // The row's place follows the order of arrival, while iIndex holds the iPod's own record
    // number, which is what selecting and playing need.
    item.iItem.iIndex = aEvent.iValue;
    const int32_t position = iReqStart + iReceived;
    ++iReceived;
    if (iReceived > iReqEnd - iReqStart) {
        // The window becomes visible when its final row is in, so ListItem does not serve a
        // half-filled one. This comes before the notification because an observer may call
        // ListItem from it; for a request of 16 to 29, the fourteenth row reports position 29.
        iFirst = iReqStart;
        iLast = iReqEnd;
        iBusy = 0;
        iBrowseState = iListState;
    }
    if (iObserver) iObserver->OnListProgress(position, iReqEnd);
}

void CIPODEngine::FilterList(const Tdes& aText, int32_t aKind) {
    if (!iConnected || !iManager) return;
    // Gives the category to search for each list kind from 0 to 15, and the flags below say which
    // remembered selections narrow it. Kind 7 searches category 5 within iAlbum and iArtist and
    // passes -1 for the rest. iBusy blocks the list until the search is answered.
    static const int8_t categories[16] = {5, 2, 3, 4, 6, 5, 3, 5, 2, 3, 5, 3, 5, 1, 5, 7};
    if (aKind < 0 || aKind > 15) return;
    if (iObserver) iObserver->OnSearchStarted();
    Tbuf<128> text(aText);
    const bool album = aKind == 5 || aKind == 7 || aKind == 10 || aKind == 12;
    const bool artist = aKind == 6 || aKind == 7 || aKind == 9 || aKind == 10;
    const bool genre = aKind == 8 || aKind == 9 || aKind == 10;
    const bool composer = aKind == 11 || aKind == 12;
    iBusy = 1;
    iManager->FindByName(text.PtrZ(), categories[aKind], album ? iAlbum : -1, artist ? iArtist : -1,
                         composer ? iComposer : -1, genre ? iGenre : -1, aKind == 14 ? iPlaylist : -1);
}

// ---- playback

void CIPODEngine::QueueList() {
    iQueueCount = iListCount;
    iResumeNow = 0;
    iHolding = 0;
}

// Answers with the playing item whatever the position, or with the item last chosen while the
// playing one is not known yet.
TMusicItem* CIPODEngine::QueueItem(int32_t aPosition) {
    if (iNowValid) return &iNowRecord.iItem;
    return iCurrentValid ? &iCurrent : nullptr;
}

void CIPODEngine::SelectItem(TMusicItem* aItem, int32_t aBack) {
    if (aItem) SelectIndex(aItem->iIndex, aBack);
}

// Notes the choice without starting it; Play does that. The audio book state is copied because
// iAudioBookList changes again as the user browses.
void CIPODEngine::SelectIndex(int32_t aPosition, int32_t aBack) {
    iCurrentIndex = aPosition;
    iAudioBookPlaying = iAudioBookList;
}

// Starts the chosen track or, while Skip has set a direction, moves by one: 1 is forward, 255
// back. An empty queue sends nothing. The audio book speed is sent before the select that starts
// the book, and an index of -1 plays track 0.
int32_t CIPODEngine::Play(int32_t aMark) {
    iPercent = iPosition = iLength = 0;
    if (!iQueueCount || !iManager) return 0;
    int32_t result;
    if (iSkipDirection == 1) {
        result = iManager->NextTrack();
    } else if (iSkipDirection == 255) {
        result = iManager->PreviousTrack();
    } else if (iAudioBookList) {
        iManager->RequestCount(CIPODManager::KCategoryAudioBook);
        iManager->SetAudiobookSpeed(iSpeed, 0);
        result = iManager->SelectRecord(CIPODManager::KCategoryAudioBook, iCurrentIndex);
    } else {
        result = iManager->PlayTrack(iCurrentIndex < 0 ? 0 : iCurrentIndex);
    }
    if (result != KErrNone && iObserver) iObserver->OnError(result);
    return result;
}

void CIPODEngine::TogglePause(int32_t aUser) {
    if (!iManager) return;
    if (aUser) {
        // A second press within KGuardMs is dropped, while toggles made by the program are not
        // held up.
        if (!HasTimeElapsed(iLastUserCommand, KGuardMs)) return;
        iLastUserCommand = TickCountMs();
    }
    if (iManager->IsPlaying() || iManager->IsPaused()) {
        // Cancelling the pending resume and the hold keeps ResumeAfterPrompt from toggling again
        // and undoing this command.
        iResumeNow = 0;
        iHolding = 0;
        if (iManager->PlayPause() != KErrNone && iObserver) iObserver->OnError(KErrBadInput);
        iUserToggle = aUser;
    } else {
        Play(0);
    }
}

void CIPODEngine::Stop() {
    iResumeNow = 0;
    // The value 0 matches no setting, so the next RefreshRepeat sends both repeat and shuffle
    // again.
    iLastRepeatSent = iLastShuffleSent = 0;
    ResetPlayingTimes();
    if (iManager) iManager->StopPlayback(0);
}

void CIPODEngine::Skip(int32_t aDirection, int32_t aAnnounce) {
    if (!HasTimeElapsed(iLastSkip, KGuardMs)) return;
    iLastSkip = TickCountMs();
    if (aAnnounce) {
        // The message is chosen before Play sets iPosition to 0. Going back at 4500 ms announces
        // the beginning of the track, at 1200 ms the previous one; with track repeat on, that text
        // takes precedence.
        const char* name = (iHost->SettingsWord(KRepeatWord) & 2) ? "StrRepeatTrackEnabled"
                           : aDirection == 1                        ? "StrMsgNextTrack"
                           : iPosition >= KBeginTrackMs             ? "StrMsgBeginTrack"
                                                                    : "StrMsgPrevTrack";
        const bool repeat = std::strcmp(name, "StrRepeatTrackEnabled") == 0;
        std::snprintf(iMessage, sizeof iMessage, "%s%s%s", Text("StrMsgPrefixiPod"), repeat ? " " : ": ", Text(name));
        iHost->ShowFlashMessage(Tptr(iMessage), KFlashCode, KFlashImage, KFlashKind);
    }
    // The direction holds just for this call of Play. iSkipping is set first, so that a negative
    // track index reported between the tracks is not taken for the end of the queue.
    iSkipDirection = aDirection;
    RefreshRepeat();
    iSkipping = 1;
    Play(0);
    iSkipDirection = 0;
}

int32_t CIPODEngine::FastForward() {
    iSeek = 1;
    return iManager ? iManager->FastForward() : 0;
}

int32_t CIPODEngine::FastBackward() {
    iSeek = 2;
    return iManager ? iManager->Rewind() : 0;
}

int32_t CIPODEngine::StopFastForBackward() {
    iSeek = 0;
    return iManager ? iManager->EndSeek() : 0;
}

// Pauses for a longer interruption. iHolding marks the pause as this engine's own and blocks
// prompts and the delayed resume until ReleaseInterruption clears it.
void CIPODEngine::HoldForInterruption() {
    if (IsActive() && !IsPaused() && !iPausedByUser && !iHolding) {
        iManager->PlayPause();
        iHolding = 1;
    }
}

void CIPODEngine::PauseForPrompt(int32_t aCode) {
    if (!IsActive() || iPausedByUser || iHolding) return;
    // The resume is scheduled at once, before the prompt has ended; ResumeAfterPrompt waits as
    // long as the prompt player reports that it is busy or playing.
    ScheduleResume(0);
    if (!IsPaused()) iManager->PlayPause();
}

void CIPODEngine::ReleaseInterruption() {
    if (IsActive() && IsPaused() && !iPausedByUser) {
        // The hold has to go before the resume can work, because ResumeAfterPrompt returns early
        // while it is set.
        iHolding = 0;
        ScheduleResume(0);
    }
}

// Arms the resume for 250 ms from now. Calling it again restarts the wait, so prompts in quick
// succession do not let the music in between them.
void CIPODEngine::ScheduleResume(int32_t aIgnored) {
    iResumeTime = TickCountMs();
    iResumeDelay = 250;
    iResumeNow = 1;
}

int32_t CIPODEngine::NextChapter() {
    if (!HasTimeElapsed(iLastUserCommand, KGuardMs)) return 0;
    iLastUserCommand = TickCountMs();
    if (!iQueueCount) return 0;
    // Below level 40 the chapters are not known, and the command counts as handled without being
    // sent. The result is 0 for a press too soon after the last one or an empty queue.
    if (iInfoLevel < 40) return 1;
    if (IsActive()) iManager->NextChapter();
    else Play(0);
    return 1;
}

int32_t CIPODEngine::PreviousChapter() {
    if (!HasTimeElapsed(iLastUserCommand, KGuardMs)) return 0;
    iLastUserCommand = TickCountMs();
    if (!iQueueCount) return 0;
    if (iInfoLevel < 40) return 1;
    if (IsActive()) iManager->PreviousChapter();
    else Play(0);
    return 1;
}

// Callers use 0, 1 and 2, while iSpeed holds 0, 1 and 255 as the manager takes them;
// SetAudioBookSpeed maps the other way. Without a queue the answer is -1.
int32_t CIPODEngine::AudioBookSpeed() {
    if (!iQueueCount) return -1;
    return iSpeed == 1 ? 1 : iSpeed == 255 ? 2 : 0;
}

int32_t CIPODEngine::SetAudioBookSpeed(int32_t aSpeed) {
    iSpeed = aSpeed == 1 ? 1 : aSpeed == 2 ? 255 : 0;
    // The speed is sent at once if the current list is of audio books. Otherwise it is kept, and
    // Play sends it with the next book.
    if (iAudioBookList && iManager) return iManager->SetAudiobookSpeed(iSpeed, 0);
    return 0;
}

// Hands out a pointer to the engine's own array, which the caller must not free and which changes
// with later chapter answers. Each output may be null. Until all lengths have arrived the result
// is 0 and the outputs are left untouched.
int32_t CIPODEngine::ChapterMarks(int32_t* aCount, const int32_t** aMarks, int32_t* aLength) {
    if (!iNowChaptersComplete) return 0;
    if (aCount) *aCount = iNowChapterCount;
    if (aMarks) *aMarks = iNowChapterLengths;
    if (aLength) *aLength = iLength;
    return iNowChapterCount > 0 ? 1 : 0;
}

void CIPODEngine::RequestTrackInfo() {
    // A list fetch uses the same iBusy and iBrowseState, so the request is not made while one is
    // running. iInfoRequested then stays 0, and a later track report can try again.
    if (iBusy || iCurrentIndex < 0 || !iManager) return;
    iInfoRetries = 10;
    iInfoLevel = 0;
    iBusy = 1;
    iBrowseState = KTrackInfo;
    iManager->SilenceQueue();
    iManager->RequestTrackTitle(iCurrentIndex);
    iManager->RequestTrackArtist(iCurrentIndex);
    iManager->RequestTrackAlbum(iCurrentIndex);
    iInfoRequested = 1;
    // Arming the poll here gives a newly started audio book its first chapter request,
    // KChapterPollMs after its texts were asked for.
    iChapterPollArmed = 1;
    iChapterPollTime = TickCountMs();
}

// Clears iBusy first, since RequestTrackInfo would refuse otherwise. A list fetch still under way
// is given up for the track's texts.
void CIPODEngine::RefreshTrackInfo() {
    iBusy = 0;
    RequestTrackInfo();
}
