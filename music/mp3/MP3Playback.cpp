// Playing the MP3 engine's queue through the platform's MP3 player: the
// delayed start that lets the user skip several songs before one plays,
// next and previous with repeat and shuffle, pauses around voice prompts,
// calls, recordings and a suspended unit, the end of a song, the player's
// errors, audio books from the player's own list and cover images.
#include <algorithm>
#include <cstring>
#include <string>

#include "device/language/StringNames.h"
#include "foundation/active/Active.h"
#include "foundation/active/Errors.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/OsPath.h"
#include "foundation/time/Random.h"
#include "music/MusicHost.h"
#include "music/MusicServer.h"
#include "music/mp3/MP3Engine.h"
#include "music/mp3/MusicText.h"
#include "platform/FileSystem.h"

namespace {

constexpr int32_t KWordShuffle = 678;
constexpr int32_t KWordRepeat = 681;
constexpr int32_t KFeatureVoiceRecording = 34;
constexpr int32_t KFeaturePhoneFeatures = 67;
constexpr int32_t KGadgetIncomingCall = 100;
constexpr int32_t KGadgetBrowse = 148;
constexpr int32_t KGadgetNowPlaying = 149;
constexpr int32_t KTrackMessageCode = 1500;
constexpr int32_t KBusyMessageCode = 10002;
constexpr int32_t KFlashImage = 496;
constexpr int32_t KFlashKind = 25;
constexpr int32_t KCoverSide = 320;
constexpr int32_t KCoverRetries = 10;
constexpr int32_t KCoverRetryMs = 1000;
constexpr int32_t KManoeuvreGuardSeconds = 2;
constexpr int32_t KProgressEnd = 100;
constexpr const char* KAudioBookImage = "./audiobook_image.jpg";
// The order is the preference: a .jpg wins over a .jpeg or .bmp of the same name.
constexpr const char* KCoverExtensions[] = {".jpg", ".jpeg", ".bmp"};

int32_t Text(const char* aName) { return StringNumberOfName(aName); }

// The first of aPath with each cover extension in place of its own that
// exists, into aOut.
bool FindCover(const Tdes& aPath, Tdes& aOut) {
    // The search for the dot stops at the last separator, so a dot in a folder name isn't taken
    // for an extension: "C:\a.b\song" stays whole, "C:\a.b\song.mp3" is cut to "C:\a.b\song". When
    // no candidate exists, aOut is left as it was.
    int32_t end = aPath.Length();
    for (int32_t i = aPath.Length() - 1; i >= 0 && aPath.CharAt(i) != '\\' && aPath.CharAt(i) != '/'; --i)
        if (aPath.CharAt(i) == '.') {
            end = i;
            break;
        }
    Tptr stem;
    aPath.Left(stem, end);
    for (const char* extension : KCoverExtensions) {
        Tbuf<600> candidate(stem);
        candidate.Append(Tptr(extension));
        if (PathExists(candidate)) {
            aOut.Copy(candidate);
            return true;
        }
    }
    return false;
}

} // namespace

int32_t TMP3Engine::SettingBit(int32_t aWord) { return iHost->SettingsWord(aWord) & 1; }

// Besides the user's pause this drops a hold and a scheduled resume, so a caller that still wants
// a delayed resume has to set it up again afterwards. A pending start and iResumeNow are not
// touched.
void TMP3Engine::ClearUserPause() {
    iPausedByUser = 0;
    iHeld = 0;
    iResumeBase = 0;
    iResumeDelay = 0;
    iPleaseWaitShown = 0;
}

void TMP3Engine::StopPlayer(int32_t aKeepPosition) {
    if (iPlayer) iPlayer->Stop(aKeepPosition);
}

int32_t TMP3Engine::InterruptionPresent() { return iServer && iServer->Interruption() != 0 ? 1 : 0; }

// The engine asked is the server's active one, which may be another than this; without a server it
// is this engine.
int32_t TMP3Engine::ActiveEnginePaused() {
    CMusicEngine* active = iServer ? iServer->ActiveEngine() : this;
    return active && active->IsPaused() ? 1 : 0;
}

// Needs a player. The error is cleared before the observer is told, so it is reported once; a
// caller that wants the code afterwards must read it first, as OnPlayerStopped does.
void TMP3Engine::ReportPlayerError() {
    const int32_t error = iPlayer->iError;
    iPlayer->iError = 0;
    if (iObserver) iObserver->OnError(error == KErrPlayerUnplayable ? KErrMusicUnplayable : KErrMusicPlayback);
}

void TMP3Engine::ShowTrackMessage(int32_t aText, int32_t aColon) {
    Tbuf<512> message(Tptr(iHost->Text(Text("StrMsgPrefixJukeBox"))));
    if (aColon) message.Append(Tptr(":"));
    message.Append(Tptr(" "));
    message.Append(Tptr(iHost->Text(aText)));
    iHost->ShowFlashMessage(message, KTrackMessageCode, KFlashImage, KFlashKind);
}

// ---- queue and selection

TMusicItem* TMP3Engine::QueueItem(int32_t aPosition) {
    // No song is current (-1) before the first plays or after the queue ended.
    if (!iQueue || aPosition < 0 || aPosition >= iQueueCount) return nullptr;
    TMusicItem* item = iQueue[aPosition];
    // For audio books the chapter is refreshed from the player on each request. A count of 0 or
    // 0xFFFF gives chapter 0; otherwise the chapter is capped, so chapter 15 of a book with 12
    // becomes 12.
    if (iAudioBookPlaying && iPlayer) {
        if (item->iChapterCount == 0 || item->iChapterCount == 0xFFFF) item->iChapter = 0;
        else item->iChapter = std::min<uint16_t>(iPlayer->CurrentChapter(), item->iChapterCount);
    }
    return item;
}

// Slot 0 of the history is the current song and older ones follow. From C, B, A a new song D gives
// D, C, B, A, while going back to B first shifts to B, A and then writes B again. A position
// outside the queue puts null in slot 0.
void TMP3Engine::SelectIndex(int32_t aPosition, int32_t aBack) {
    iCurrent = aPosition;
    iAudioBookPlaying = iAudioBookList;
    if (aBack) {
        std::copy(iHistory + 1, iHistory + KHistorySize, iHistory);
        iHistory[KHistorySize - 1] = nullptr;
    } else {
        // The ranges overlap and move to the right, so the copy must run from the back; a forward
        // copy would spread the first entry over all slots.
        std::copy_backward(iHistory, iHistory + KHistorySize - 1, iHistory + KHistorySize);
    }
    iHistory[0] = aPosition >= 0 && aPosition < iQueueCount ? iQueue[aPosition] : nullptr;
}

// Takes the first place in the queue that holds the item. If the song is no longer queued,
// selection and history stay as they are.
void TMP3Engine::SelectItem(TMusicItem* aItem, int32_t aBack) {
    for (int32_t i = 0; i < iQueueCount; ++i)
        if (iQueue[i] == aItem) {
            SelectIndex(i, aBack);
            return;
        }
}

// Tries the songs from aStart onwards, round the queue once, and selects the first one missing
// from the recent history. With fewer than two songs the selection doesn't change.
void TMP3Engine::ShufflePick(int32_t aStart) {
    if (iQueueCount < 2) return;
    const int32_t known = std::min(iQueueCount, int32_t(KHistorySize));
    auto inHistory = [&](const TMusicItem* aSong) { return std::find(iHistory, iHistory + known, aSong) != iHistory + known; };
    // Brings any start into the queue, negative ones too: -1 with 5 songs gives (-1 + 5) % 5 = 4.
    int32_t position = ((aStart % iQueueCount) + iQueueCount) % iQueueCount;
    for (int32_t tried = 0; tried < iQueueCount; ++tried) {
        if (!inHistory(iQueue[position])) {
            SelectIndex(position, 0);
            return;
        }
        position = (position + 1) % iQueueCount;
    }
    // Every queued song played lately: the one half the queue ago again.
    TMusicItem* again = iHistory[iQueueCount / 2 < KHistorySize ? iQueueCount / 2 : KHistorySize - 1];
    int32_t at = -1;
    for (int32_t i = 0; i < iQueueCount && at < 0; ++i)
        if (iQueue[i] == again) at = i;
    SelectIndex(at, 0);
}

// Wraps from the last song to the first; with no current song (-1) it gives 0.
int32_t TMP3Engine::NextPosition() { return iQueueCount > 0 ? (iCurrent + 1) % iQueueCount : 0; }

void TMP3Engine::RefreshRepeat() { iRepeat = SettingBit(KWordRepeat); }

// ---- states

int32_t TMP3Engine::IsActive() { return (iPlayer && iPlayer->iPlaying) || iSuspendedWithMusic ? 1 : 0; }

// A unit suspended with music counts as active and as paused, although its player has been
// stopped.
int32_t TMP3Engine::IsPaused() { return (iPlayer && iPlayer->iPlaying && iPlayer->iPaused) || iSuspendedWithMusic ? 1 : 0; }

// ---- transport

int32_t TMP3Engine::PlayCurrentPath(int32_t aStart, int32_t aResumeMs) {
    const TMusicItem* song = iCurrent >= 0 && iCurrent < iQueueCount ? iQueue[iCurrent] : nullptr;
    // Plays whatever iCurrentPath holds, so the path must be resolved before the call. A nonzero
    // result is a failure: the player is stopped and the observer told here, and the caller only
    // has to leave out its own follow-up.
    const int32_t failed = iPlayer->Play(iCurrentPath, aStart, song ? song->iAudioBook : nullptr, aResumeMs);
    if (failed) {
        StopPlayer(1);
        if (iObserver) iObserver->OnError(KErrMusicStart);
    }
    return failed;
}

// Starts the current song, or only prepares it when a delayed start is pending. In that case the
// path is resolved here and OnPlayerTick does the rest. An empty queue still ends a suspension and
// stops the other engines.
int32_t TMP3Engine::Play(int32_t aMark) {
    RefreshRepeat();
    if (iSuspendedWithMusic) {
        ClearUserPause();
        iSuspendedWithMusic = 0;
    }
    if (iServer) iServer->StopOtherEngines(CMusicServer::KSourceMp3);
    if (iQueueCount == 0) return iQueueCount;
    if (iCurrent < 0 || iCurrent >= iQueueCount) SelectIndex(0, 0);
    if (aMark) iPrepared = iCurrent;
    if (!iPlayer) return KErrNone;
    const TMusicItem* song = iQueue[iCurrent];
    SongPath(song->iFolder, song->iFile, iCurrentPath);
    // Taken from the song itself, which replaces the value SelectIndex took from the browse list.
    iAudioBookPlaying = song->iAudioBook ? 1 : 0;
    // With a delayed start the old song plays on until OnPlayerTick stops it. Audio books are
    // never delayed and are stopped here even if the player isn't playing.
    if (!iPendingStart || iAudioBookPlaying) {
        if (iPlayer->iPlaying || iAudioBookPlaying) StopPlayer(0);
    }
    if (iPendingStart && !iAudioBookPlaying) {
        iSongStart = TickCountMs();  // OnPlayerTick starts the song
        return KErrNone;
    }
    iPendingStart = 0;
    if (iCurrentPath.Length() > 0) {
        ClearUserPause();
        // While an interruption is present and the active engine is paused, the song is opened
        // without starting.
        const int32_t start = !(InterruptionPresent() && ActiveEnginePaused());
        if (PlayCurrentPath(start, iResumePosition) == 0) iSongStart = TickCountMs();
    }
    // The position serves one start only; left in place, it would also apply to the next song.
    iResumePosition = 0;
    return KErrNone;
}

// Opens the song at iPrepared and leaves iCurrent and iCurrentPath alone, so the selection shown
// doesn't move.
void TMP3Engine::OpenPrepared(int32_t aStart) {
    iCoverRetries = 0;
    if (iQueueCount == 0 || !iPlayer || iPrepared < 0 || iPrepared >= iQueueCount) return;
    const TMusicItem* song = iQueue[iPrepared];
    Tbuf<512> path;
    SongPath(song->iFolder, song->iFile, path);
    if (iPlayer->Play(path, aStart, song->iAudioBook, 0) != 0) {
        StopPlayer(1);
        if (iObserver) iObserver->OnError(KErrMusicStart);
    }
}

void TMP3Engine::TogglePause(int32_t aUser) {
    const int64_t now = TickCountMs();
    if (aUser) {
        // A second press within KUserGuardMs is ignored. Calls that don't come from the user skip
        // this test and leave the time alone.
        if (iLastUserAction && now - iLastUserAction <= KUserGuardMs) return;
        iLastUserAction = now;
    }
    // Both states are read before anything below changes the pause, since the decision further
    // down depends on how things stood at the press.
    const int32_t interruption = InterruptionPresent();
    const int32_t paused = ActiveEnginePaused();
    // Play ends the suspension and goes on from iResumePosition. The start time is then set to 0
    // so that Progress doesn't treat the resumed song as one that has just begun.
    if (iSuspendedWithMusic) {
        Play(0);
        iSongStart = 0;
        return;
    }
    if (iPausedByUser && aUser && iAdvancedWhilePaused) {
        iAdvancedWhilePaused = 0;
        // A repeated audio book only goes back to the start of its chapter and then falls through
        // to the normal toggle, which lets it run again.
        if (iRepeat && iAudioBookPlaying) {
            iSongStart = now;
            if (iPlayer) iPlayer->RestartChapter(0);
        } else {
            // The selection moved while paused: the newly selected song starts.
            Stop();
            Play(0);
            return;
        }
    }
    ClearUserPause();
    // The player is left paused as long as an interruption is present and the music is paused;
    // only the pause marks have been cleared.
    if (!(interruption && paused)) {
        if (iResumePosition) Play(0);
        else if (iPlayer && iPlayer->TogglePause() != 0 && iObserver) iObserver->OnError(KErrMusicPause);
    }
    iResumePosition = 0;
    // Read back from the player after the toggle, so the mark is set only when the user's press
    // really ended in a pause.
    iPausedByUser = aUser && iPlayer && iPlayer->iPaused ? 1 : 0;
}

// Does nothing while suspended, so the resume position and the mark of playing music survive. The
// queue and iCurrent are kept in any case, and a later Play starts the selected song again.
void TMP3Engine::Stop() {
    if (iSuspendedWithMusic) return;
    iAudioBookPlaying = 0;
    iResumeNow = 0;
    iPendingStart = 0;
    DropCover();
    ClearUserPause();
    StopPlayer(0);
}

// With aAdvance the selection moves on and plays; without it the song that would follow is only
// opened through OpenPrepared. Repeat keeps the current song, and for an audio book it restarts
// the chapter.
void TMP3Engine::Next(int32_t aAdvance, int32_t aAnnounce) {
    const int32_t repeat = SettingBit(KWordRepeat), shuffle = SettingBit(KWordShuffle);
    const int64_t now = TickCountMs();
    iPendingStart = 0;
    if (aAnnounce) ShowTrackMessage(Text(repeat ? "StrRepeatTrackEnabled" : "StrMsgNextTrack"), !repeat);
    if (iQueueCount == 0) return;
    auto selectNext = [&] {
        DropCover();
        if (shuffle) ShufflePick(int32_t(RandomBelow(uint32_t(iQueueCount))));
        else SelectIndex(NextPosition(), 0);
    };
    if (!aAdvance) {
        if (!repeat || !iAudioBookPlaying) {
            if (repeat) {
                iPrepared = iCurrent;
            } else if (shuffle) {
                // Picked as a selection and undone: the current song stays.
                const int32_t current = iCurrent;
                TMusicItem* history[KHistorySize];
                std::copy(iHistory, iHistory + KHistorySize, history);
                // SelectIndex, called by ShufflePick, overwrites this flag along with iCurrent and
                // the history, so all three must be saved and put back.
                const int32_t listFlag = iAudioBookPlaying;
                ShufflePick(int32_t(RandomBelow(uint32_t(iQueueCount))));
                iPrepared = iCurrent;
                iCurrent = current;
                iAudioBookPlaying = listFlag;
                std::copy(history, history + KHistorySize, iHistory);
            } else {
                iPrepared = NextPosition();
            }
            if (!repeat) DropCover();
            OpenPrepared(0);
            return;
        }
        iSongStart = now;
        if (iPlayer) iPlayer->RestartChapter(0);
        return;
    }
    iResumePosition = 0;
    if (iPlayer) iPlayer->iEndMarker = 0;
    // While the user has paused, only the selection moves. iAdvancedWhilePaused makes the next
    // user press in TogglePause start the new song instead of continuing the old one.
    if (IsPausedByUser()) {
        if (!repeat) selectNext();
        iAdvancedWhilePaused = 1;
        return;
    }
    if (!repeat || !iAudioBookPlaying) {
        if (!repeat) {
            selectNext();
            // Must be set before Play, which reads it to choose the delayed start. Every further
            // skip sets it anew: after skips at 0 and 400 ms only the second song starts, once
            // more than KStartDelayMs has passed since 400.
            if (!IsAudioBookMode()) iPendingStart = now;
        }
        Play(0);
        return;
    }
    iSongStart = now;
    if (iPlayer) iPlayer->RestartChapter(0);
}

// Early in a song this goes back one song; once more than KRestartThresholdMs has passed since its
// start, it begins the same song again. With repeat on it stays on the current song in either
// case.
void TMP3Engine::Previous(int32_t, int32_t aAnnounce) {
    const int32_t repeat = SettingBit(KWordRepeat), shuffle = SettingBit(KWordShuffle);
    const int64_t now = TickCountMs();
    iResumePosition = 0;
    iPendingStart = 0;
    const int32_t repeatText = Text("StrRepeatTrackEnabled"), beginText = Text("StrMsgBeginTrack");
    // The text chosen also carries the decision: below, beginText means that the current song is
    // kept.
    const int32_t text = repeat ? repeatText : (now - iSongStart > KRestartThresholdMs ? beginText : Text("StrMsgPrevTrack"));
    if (aAnnounce) ShowTrackMessage(text, text != repeatText);
    if (iPlayer) iPlayer->iEndMarker = 0;
    if (IsPausedByUser()) iAdvancedWhilePaused = 1;
    if (iAudioBookPlaying && repeat) {
        iSongStart = now;
        if (iPlayer) iPlayer->RestartChapter(0);
        return;
    }
    if (iQueueCount == 0) return;
    if (!repeat && !shuffle) {
        if (text != beginText) {
            if (iQueueCount > 1 || !iAudioBookPlaying) DropCover();
            // Adding the count before the remainder wraps the first song to the last: from 0 in a
            // queue of 5 it gives 4.
            SelectIndex((iCurrent - 1 + iQueueCount) % iQueueCount, 0);
        } else if (iAudioBookPlaying) {
            iSongStart = now;
            if (iPlayer) iPlayer->RestartChapter(0);
            return;
        }
    }
    if (!repeat && shuffle) {
        DropCover();
        // Slot 1 is the song played before the current one. The back flag removes the current song
        // from the history, so repeated presses walk further back until the slot is null.
        if (text != beginText && iHistory[1]) SelectItem(iHistory[1], 1);
    }
    if (!repeat && !IsAudioBookMode()) iPendingStart = now;
    if (repeat) iPrepared = iCurrent;
    Play(0);
}

int32_t TMP3Engine::Progress() {
    // Right after a start the player may still show the end of the song before. Reporting 0 and
    // clearing the end marker keeps OnPlayerTick from skipping the new song. A start time of 0
    // turns this guard off.
    if (iSongStart && TickCountMs() - iSongStart < KFinishGuardMs) {
        if (iPlayer) iPlayer->iEndMarker = 0;
        return 0;
    }
    return iPlayer ? iPlayer->ProgressPercent() : 0;
}

int32_t TMP3Engine::FastForward() {
    iSeeking = 1;
    return iPlayer ? iPlayer->FastForward() : 0;
}

int32_t TMP3Engine::FastBackward() {
    if (iPlayer) iPlayer->FastBackward();
    iSeeking = 1;
    return 1;
}

int32_t TMP3Engine::StopFastForBackward() {
    iSeeking = 0;
    return iPlayer ? iPlayer->StopSeek() : 0;
}

// Shares its time stamp with TogglePause and PreviousChapter, so a press shortly after any of
// these is ignored and returns 0.
int32_t TMP3Engine::NextChapter() {
    const int64_t now = TickCountMs();
    if (iLastUserAction && now - iLastUserAction <= KUserGuardMs) return 0;
    iLastUserAction = now;
    if (iPlayer) iPlayer->NextChapter();
    return 1;
}

int32_t TMP3Engine::PreviousChapter() {
    const int64_t now = TickCountMs();
    if (iLastUserAction && now - iLastUserAction <= KUserGuardMs) return 0;
    iLastUserAction = now;
    if (iPlayer) iPlayer->PreviousChapter();
    return 1;
}

// A return of 0 from the check here leaves the three outputs untouched, so callers must test the
// result before using them.
int32_t TMP3Engine::ChapterMarks(int32_t* aCount, const int32_t** aMarks, int32_t* aLength) {
    if (iQueueCount == 0 || !iPlayer || iCurrent < 0 || iCurrent >= iQueueCount) return 0;
    return iPlayer->ChapterMarks(iQueue[iCurrent]->iIndex, aCount, aMarks, aLength);
}

// ---- interruptions

void TMP3Engine::HoldForInterruption() {
    // The hold is set only when this call itself pauses running music, so music that was already
    // paused isn't marked for a later release. While iHeld is set, OnPlayerTick doesn't resume.
    if (iPausedByUser || iHeld || !iPlayer) return;
    if (iPlayer->iPlaying && !iPlayer->iPaused) {
        iPlayer->TogglePause();
        iHeld = 1;
    }
}

// Unlike a hold, this needs no release: the time stamp lets OnPlayerTick resume by itself after
// KResumeDelayMs, and the tick moves the stamp on while a prompt is still playing.
void TMP3Engine::PauseForPrompt(int32_t) {
    if (iPausedByUser || iHeld || !iPlayer || !iPlayer->iPlaying) return;
    iResumeDelay = KResumeDelayMs;
    if (!iPlayer->iPaused) iPlayer->TogglePause();
    iResumeBase = TickCountMs();  // the pause time
}

// Doesn't start the music itself. iResumeNow lets the next tick resume without waiting for the
// delay, provided that nothing in ResumeHeldBack still stands against it. A pause made by the user
// is left alone.
void TMP3Engine::ReleaseInterruption() {
    if (iPausedByUser || !iPlayer) return;
    if (iPlayer->iPlaying && iPlayer->iPaused) {
        iResumeBase = TickCountMs();
        iResumeDelay = KResumeDelayMs;
        iHeld = 0;
        iResumeNow = 1;
    }
}

void TMP3Engine::ScheduleResume(int32_t) {
    iResumeBase = TickCountMs();
    iResumeDelay = KResumeDelayMs;
    iResumeNow = 1;
}

void TMP3Engine::SuspendPlayback() {
    // Must be read before the player is stopped, as a stopped player no longer counts as active.
    const int32_t music = IsActive() || IsPaused();
    iSuspendedWithMusic = music;
    StopPlayer(1);
    if (music) {
        // Marked as a user pause so that no tick resumes the music; TogglePause or Play ends the
        // suspension. The position is asked for after a stop that was told to keep it.
        iPausedByUser = 1;
        if (iPlayer) iResumePosition = iPlayer->ResumePosition();
    } else {
        iResumePosition = 0;
        ClearUserPause();
    }
}

// ---- the player's calls

bool TMP3Engine::ResumeHeldBack() {
    if (iPausedByUser || iHeld) return true;
    if (iHost->IsPromptPlaying() || iHost->IsPromptPlayerBusy()) return true;
    if (iHost->IsFeatureEnabled(KFeaturePhoneFeatures) && iHost->IsCallActive()) return true;
    if (iHost->CurrentScreenId() == KGadgetIncomingCall) return true;
    // On a route the music waits while there is no valid fix or the next manoeuvre is less than 2
    // seconds away: 1 second holds it back, 2 seconds don't.
    if (iHost->IsFollowingRoute() &&
        (!iHost->HasValidFix() || iHost->SecondsToNextManoeuvre() < KManoeuvreGuardSeconds))
        return true;
    return false;
}

// Carries out what the other methods only schedule: reporting errors, resuming after a pause, the
// delayed start, and moving on at the end of a song. It does nothing until the library has
// finished loading.
void TMP3Engine::OnPlayerTick() {
    if (iLoadState < KLoadDone || !iPlayer) return;
    if (iPlayer->iError) ReportPlayerError();
    // A start still pending goes on even when the player stopped by itself
    // (a song skipped after an error), or it would never come.
    if (!iPlayer->iPlaying && !iPendingStart) return;
    const int64_t now = TickCountMs();
    if (!ResumeHeldBack()) {
        if (iResumeBase && (iResumeNow || now - iResumeBase > iResumeDelay)) {
            iResumeBase = 0;
            iResumeDelay = 0;
            iResumeNow = 0;
            // The wait for a delayed start begins again after the interruption, so the song
            // doesn't start at the very moment of resuming.
            if (iPendingStart) iPendingStart = now;
            const int32_t recording = iHost->IsFeatureEnabled(KFeatureVoiceRecording) && iHost->IsRecording();
            if (!recording && iPlayer->iPaused) iPlayer->TogglePause();
        }
        // Plays the path that Play resolved earlier. The pending mark and the resume state are
        // cleared before the old song is stopped, and the new one starts from its beginning.
        if (iCurrentPath.Length() > 0 && iPendingStart && now - iPendingStart > KStartDelayMs) {
            iPendingStart = 0;
            iResumeBase = 0;
            iResumeDelay = 0;
            iResumePosition = 0;
            StopPlayer(0);
            if (iCurrent >= 0 && iCurrent < iQueueCount && PlayCurrentPath(1, 0) != 0) return;
            iSongStart = now;
            iPlayer->iEndMarker = 0;
        }
    } else if (iResumeBase && !iPausedByUser && !iHeld) {
        // The short delay counts from the end of the prompt or the call.
        iResumeBase = now;
    }
    // After a skip during a pause the player still holds the old song while iCurrent names the new
    // one. Going on would write the old chapter into the new item and could advance a second time.
    if (iAdvancedWhilePaused || iCurrent < 0 || iCurrent >= iQueueCount || !iPlayer->iPlaying) return;
    iQueue[iCurrent]->iChapter = iPlayer->CurrentChapter();
    if (Progress() == KProgressEnd) {
        // The advance isn't a press by the user, so the time is cleared and the user's next press
        // isn't swallowed by the guard.
        iLastUserAction = 0;
        Next(1, 0);
        if (iHost->CurrentScreenId() == KGadgetBrowse) iHost->InvalidateCurrentScreen();
    }
}

void TMP3Engine::OnPlayerStopped() {
    // Cleared before the error handling, because Next may set a new pending start that has to
    // survive this call.
    iResumeNow = 0;
    iPendingStart = 0;
    ClearUserPause();
    if (!iPlayer || !iPlayer->iError) return;
    // Kept in a local because ReportPlayerError resets the player's error.
    const int32_t error = iPlayer->iError;
    ReportPlayerError();
    const bool skip = error == KErrPlayerFailed || error == KErrPlayerUnplayable ||
                      (error == KErrPlayerBadChapter && IsAudioBookMode());
    // With repeat on nothing is skipped, since Next would choose the same failed song again. A bad
    // chapter leads to a skip only in audio book mode.
    if (!SettingBit(KWordRepeat) && skip) {
        iLastUserAction = 0;
        Next(1, 0);
    }
}

// A nonzero flag resumes after the delay, zero cancels a scheduled resume. Both end the user's
// pause and a hold.
void TMP3Engine::OnResumeRequest(int32_t aFlag) {
    iPausedByUser = 0;
    if (aFlag) {
        iResumeBase = TickCountMs();
        iResumeDelay = KResumeDelayMs;
    } else {
        iResumeBase = 0;
        iResumeDelay = 0;
        iPleaseWaitShown = 0;
    }
    iHeld = 0;
}

void TMP3Engine::CurrentSongPath(Tdes& aOut) {
    aOut.SetLength(0);
    if (iQueueCount == 0 || !iPlayer || iCurrent < 0 || iCurrent >= iQueueCount) return;
    SongPath(iQueue[iCurrent]->iFolder, iQueue[iCurrent]->iFile, aOut);
}

void TMP3Engine::OnPlayerBusy(int32_t aFlag) {
    if (iHost->CurrentScreenId() != KGadgetNowPlaying) return;
    if (aFlag) {
        if (!iPleaseWaitShown) {
            iHost->ShowFlashMessage(Tptr(iHost->Text(Text("StrPleaseWait"))), KBusyMessageCode, KFlashImage, KFlashKind);
            iPleaseWaitShown = 1;
        }
        return;
    }
    // Dropping the cover also empties iCoverPath, so the next GetCoverImage call looks for the
    // picture again.
    DropCover();
    if (iPleaseWaitShown) {
        iHost->ClearFlashMessage();
        iPleaseWaitShown = 0;
    }
}

// ---- cover images

void TMP3Engine::DropCover() {
    // Without a loaded image nothing is reset, neither the retry count nor the path.
    if (!iCover) return;
    iCoverRetries = 0;
    // The audio book picture has one fixed name for all books, so it is deleted here; otherwise
    // the next book could show the picture of the last one.
    if (PathExists(Tptr(KAudioBookImage))) platform::DeleteFileAt(KAudioBookImage);
    iHost->FreeImage(iCover);
    iCover = nullptr;
    iCoverPath.SetLength(0);
}

// A text that exists as a path is used as it is. Otherwise it is split at its last separator of
// either kind and searched for by SongPath: "Rock\a.mp3" becomes the folder "Rock\" and the file
// "a.mp3". If nothing is found the text itself is returned, so aOut isn't left empty for a text
// that has characters.
void TMP3Engine::ResolveSongText(const char* aText, Tdes& aOut) {
    aOut.CopyZ(aText);
    if (PathExists(aOut)) return;
    const char* slash = std::strrchr(aText, '\\');
    if (const char* other = std::strrchr(aText, '/'); other && (!slash || other > slash)) slash = other;
    if (!slash) {
        SongPath(nullptr, aText, aOut);
    } else {
        std::string folder(aText, size_t(slash - aText));
        // A folder that is the music folder's own name: the file is looked
        // for in every music folder; any other keeps its separator.
        if (!IsMusicFolderName(folder.c_str(), true)) folder += *slash;
        SongPath(folder.c_str(), slash + 1, aOut);
    }
    if (aOut.Length() == 0) aOut.CopyZ(aText);
}

// The engine keeps the returned sprite and frees it when the path changes or DropCover runs, so a
// caller must ask again instead of storing the pointer. Calls with an unchanged path return the
// loaded image without searching, apart from the audio book retries.
CSprite* TMP3Engine::GetCoverImage(int32_t aAudioBook, const char* aPath, const char* aAlbum) {
    if (!aPath || !aPath[0]) return nullptr;
    const Tptr path(aPath);
    const bool changed = !SameText(path, iCoverPath);
    if (changed) DropCover();
    const int64_t now = TickCountMs();
    const bool retry = aAudioBook && iCoverRetries && now - iCoverRetryTime > KCoverRetryMs;
    if (changed || retry) {
        Tbuf<600> found;
        bool exists = false;
        if (aAudioBook) {
            iCoverPath.Copy(path);
            exists = FindCover(Tptr(KAudioBookImage), found);
            // From a count of 0 the first call only sets it to 10 and returns null, even if the
            // file exists. Later calls, more than a second apart, load the picture once it is
            // there or count down 10, 9 and so on to 0, where the retries end.
            if (!(exists && iCoverRetries)) {
                iCoverRetries = iCoverRetries == 0 ? KCoverRetries : iCoverRetries - 1;
                iCoverRetryTime = now;
                return nullptr;
            }
            iCoverRetries = 0;
        } else {
            iCoverRetries = 0;
            // A song's folder and file, joined, lie in one of the music
            // folders: its cover is looked for beside the song's file.
            Tbuf<1024> song;
            ResolveSongText(aPath, song);
            const Tptr path(song);
            // A picture named after the album is tried first, then one named after the song file.
            if (aAlbum && aAlbum[0]) {
                Tbuf<512> album{Tptr(aAlbum)};
                for (int32_t i = 0; i < album.Length(); ++i) {
                    const uint32_t c = album.CharAt(i);
                    // Characters that don't belong in a file name become spaces, one for one:
                    // "AC/DC: Live" turns into "AC DC  Live". Control characters are caught first,
                    // so strchr never gets a 0, which it would find at the end of its string.
                    if (c < 32 || c == '"' || (c < 128 && std::strchr("%&*,./:;<=>?\\^", int(c)))) album.SetCharAt(i, ' ');
                }
                const int32_t slash = path.LocateReverse('\\');
                Tptr folder;
                path.Left(folder, slash + 1);
                Tbuf<600> base(folder);
                base.Append(album);
                // FindCover cuts this ending off again and puts its own extensions in its place.
                base.Append(Tptr(".xxx"));
                exists = FindCover(base, found);
            }
            if (!exists) exists = FindCover(path, found);
        }
        if (iCover) iHost->FreeImage(iCover);
        iCover = exists ? iHost->LoadImage(found, KCoverSide, KCoverSide) : nullptr;
        // Stores the caller's text, not the resolved path, because the next call compares against
        // that. It is stored even when no picture was found, so a song without a cover isn't
        // searched for on every call.
        iCoverPath.Copy(path);
    }
    // An image that loaded without pixels is freed and counts as no cover. The path stays stored,
    // so it isn't loaded again until the path changes or an audio book retry is due.
    if (iCover && !iHost->SpriteHasPixels(iCover)) {
        iHost->FreeImage(iCover);
        iCover = nullptr;
    }
    return iCover;
}
