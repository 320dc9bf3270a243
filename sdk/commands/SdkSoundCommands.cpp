// The commands that play a sound file or a spoken text, read and set the
// audio settings, repeat the last instruction, say what the navigator is
// playing and drive the music player (the music server, which forwards to
// the engine of the active source). None needs a map.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentPhone.h"
#include "app/settings/GameSettings.h"
#include "app/voices/VoiceManager.h"
#include "device/PDDevice.h"
#include "device/sound/MusicItem.h"
#include "device/sound/SoundManager.h"
#include "foundation/active/Errors.h"
#include "foundation/text/Tdes.h"
#include "guidance/InstructionVoice.h"
#include "music/MusicServer.h"
#include "phone/handler/PhoneHandler.h"
#include "sdk/commands/SdkRequestHandler.h"
#include "tracking/GpsTracker.h"

namespace {

// Numbers of settings words, read through Word and written through SetWord.
constexpr int32_t KWordSoundOn = 371;
constexpr int32_t KWordDockD = 373;
constexpr int32_t KWordLinkVolumeToNoise = 376;
constexpr int32_t KWordDockC = 378;
constexpr int32_t KWordDockB = 379;
constexpr int32_t KWordDockA = 381;
constexpr int32_t KWordMusicRepeat = 678;
constexpr int32_t KWordMusicShuffle = 679;
constexpr int32_t KWordMusicSecond = 681;
constexpr int32_t KWordMusicSourceBits = 682;
constexpr int32_t KWordMusicFifth = 683;
constexpr int32_t KWordMusicSixth = 685;
constexpr int32_t KWordVolume = 800;
// Longer sound file names are cut to this length before they are checked.
constexpr int32_t KSoundPathCharacters = 128;
constexpr int32_t KSecondsCap = 10;
// Values of the music server's Source(). MP3Engine reports them one higher, and the settings use
// bit 1 for source 0 and bit 2 for source 1.
constexpr int32_t KSourceMp3 = 0;
constexpr int32_t KSourceIpod = 1;
// The sounds folder, where a sound file another application names is played from.
constexpr int32_t KSoundsFolder = 35;

}  // namespace

// Music counts as present when the server exists and at least one of its two sources is enabled as
// a feature.
bool CSDKRequestHandler::MusicPresent() {
    if (!iEnvironment || !iEnvironment->MusicServer()) return false;
    CPNDFeatures& features = iEnvironment->Features();
    return features.IsEnabled(CMusicServer::KFeatureMp3) || features.IsEnabled(CMusicServer::KFeatureIpod);
}

// The commands fetch the server through this and must expect null. A result that is not null also
// proves that iEnvironment is set, which is why the play commands use iEnvironment without testing
// it again.
CMusicServer* CSDKRequestHandler::Music() { return MusicPresent() ? iEnvironment->MusicServer() : nullptr; }

// ---- sound and settings --------------------------------------------------------------------------------

int32_t CSDKRequestHandler::PlaySoundFile() {
    if (!IsNumberArgument(1)) return ReplyResult(KSdkBadArguments);
    std::string name(Argument(0));
    // The cut comes before FolderFilePath, so the name that is checked is the very name that is
    // played.
    if (int32_t(name.size()) > KSoundPathCharacters) name.resize(size_t(KSoundPathCharacters));
    Tbuf<512> path;
    Audio::ISoundPromptPlayer* player = iEnvironment ? iEnvironment->GetSoundPlayer() : nullptr;
    if (!player || !FolderFilePath(KSoundsFolder, name.c_str(), path)) return ReplyResult(KSdkFailed);
    const int32_t force = NumberArgument(1);
    // Without force the file plays only when nothing plays or waits.
    if (!force && (player->IsPlaying() || player->IsBusy())) return ReplyResult(KSdkFailed);
    // PlayFile reports success with a value above 0; 0 and negative values are answered as failed.
    return ReplyResult(player->PlayFile(path, 0, force, 0, 0) > 0 ? KSdkDone : KSdkFailed);
}

int32_t CSDKRequestHandler::PlaySoundChunk() {
    if (!IsNumberArgument(0)) return ReplyResult(KSdkBadArguments);
    return ReplyResult(KSdkFailed);
}

// Answers done even when there is no voice manager, so the reply does not tell whether anything
// was spoken.
int32_t CSDKRequestHandler::TTSSpeak() {
    if (!IsNumberArgument(0)) return ReplyResult(KSdkBadArguments);
    CVoiceManager* voices = iEnvironment ? iEnvironment->GetVoiceManager() : nullptr;
    // Whatever is being spoken is stopped first, so the new text takes its place.
    if (voices) voices->StopSpeaking();
    std::fputs("stop!\n", stdout);
    std::fflush(stdout);
    if (voices) voices->SpeakText(NumberArgument(0), Tptr(Argument(1)), 0);
    return ReplyResult(KSdkDone);
}

// Sends a complete success reply: the result, then the numbers in the order given. The caller must
// not have started a reply of its own.
int32_t CSDKRequestHandler::ReplyNumbers(std::initializer_list<int32_t> aNumbers) {
    SendResult(KSdkDone);
    for (int32_t n : aNumbers) AppendNumber(n);
    return Send();
}

int32_t CSDKRequestHandler::GetCurrentSoundVolume() { return ReplyNumbers({Word(KWordVolume)}); }

int32_t CSDKRequestHandler::SetLinkVolumeToNoise() {
    // A setting of two states: anything but 0 is on.
    SetWord(KWordLinkVolumeToNoise, NumberArgument(0) != 0 ? 1 : 0);
    return ReplyResult(KSdkDone);
}

int32_t CSDKRequestHandler::GetLinkVolumeToNoise() { return ReplyNumbers({Word(KWordLinkVolumeToNoise)}); }

int32_t CSDKRequestHandler::SetDockingPreferences() {
    // All four arguments are tested before the first is stored, so a bad request changes none of
    // the settings.
    for (int32_t i = 0; i < 4; ++i)
        if (!IsNumberArgument(i)) return ReplyResult(KSdkBadArguments);
    SetWord(KWordDockA, NumberArgument(0));
    SetWord(KWordDockB, NumberArgument(1));
    SetWord(KWordDockC, NumberArgument(2));
    SetWord(KWordDockD, NumberArgument(3));
    return ReplyResult(KSdkDone);
}

// Returns the four words in the order SetDockingPreferences takes them, followed by a fixed 0 as
// fifth number.
int32_t CSDKRequestHandler::GetDockingPreferences() {
    return ReplyNumbers({Word(KWordDockA), Word(KWordDockB), Word(KWordDockC), Word(KWordDockD), 0});
}

// Answers done whether or not there was something to repeat; without voices, an instruction voice
// or a tracker nothing is said.
int32_t CSDKRequestHandler::RepeatLastInstruction() {
    CVoiceManager* voices = iEnvironment ? iEnvironment->GetVoiceManager() : nullptr;
    CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
    if (voices && voices->InstructionVoice() && tracker) {
        // In route state 2 the tracker's instruction index is not used and -1 is passed instead.
        const int32_t index = tracker->GetRouteState() == 2 ? -1 : tracker->GetCurrentInstructionIndex();
        voices->InstructionVoice()->RepeatLast(index, tracker->GetDistanceToNextManoeuvre());
    }
    return ReplyResult(KSdkDone);
}

// Replies with two numbers: what is heard (0 nothing, 1 music, 2 a prompt) and the seconds to the
// next manoeuvre.
int32_t CSDKRequestHandler::GetAudioTypeState() {
    int32_t type = 0;
    Audio::IAudioPreferences* audio = iEnvironment ? iEnvironment->GetAudioPreferences() : nullptr;
    Audio::ISoundPromptPlayer* player = iEnvironment ? iEnvironment->GetSoundPlayer() : nullptr;
    // With sound switched off in either place the type stays 0, even if a player is running.
    // Missing audio preferences do not count as switched off.
    if (Word(KWordSoundOn) != 0 && !(audio && !audio->IsSoundEnabled())) {
        CMusicServer* music = Music();
        // Prompts are tested before music, so when both are active the answer is 2. A prompt that
        // is only waiting counts as well.
        if (player && (player->IsBusy() || player->IsPlaying())) type = 2;
        else if (music && music->IsActive() && !music->IsPausedByUser() && !music->IsPaused()) type = 1;
    }
    int32_t seconds = -1;
    if (CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr) {
        // Capped at 10: 45 seconds are sent as 10, 7 as 7. The value is -1 when no route is
        // followed or there is no tracker.
        seconds = tracker->IsFollowingRoute() ? std::min(tracker->GetSecondsToManoeuvre(), KSecondsCap) : -1;
    }
    return ReplyNumbers({type, seconds});
}

// ---- music -----------------------------------------------------------------------------------------------

int32_t CSDKRequestHandler::Mp3Supported() { return ReplyNumbers({1}); }

// 0 stands for no music, so the sources are shifted by one: source 0 is reported as 1 and source 1
// as 2.
int32_t CSDKRequestHandler::MP3Engine() {
    CMusicServer* music = Music();
    int32_t source = 0;
    if (music && music->Source() == KSourceMp3) source = 1;
    if (music && music->Source() == KSourceIpod) source = 2;
    return ReplyNumbers({source});
}

// Replies 0 for stopped or no music, 1 for playing and 2 for paused.
int32_t CSDKRequestHandler::Mp3PlayState() {
    CMusicServer* music = Music();
    int32_t state = 0;
    if (music && music->IsActive() && !music->IsPaused()) state = 1;
    else if (music && music->IsPaused()) state = 2;
    return ReplyNumbers({state});
}

// Describes the current song of the queue. Both checks come before SendResult, so a missing song
// gives a plain failure and never a half-filled reply.
int32_t CSDKRequestHandler::MP3GetSongInfo() {
    CMusicServer* music = Music();
    if (!music || !music->IsActive()) return ReplyResult(KSdkFailed);
    const int32_t position = music->CurrentIndex();
    const TMusicItem* song = music->QueueItem(position);
    if (!song) return ReplyResult(KSdkFailed);
    SendResult(KSdkDone);
    // The client reads the fields by position, so this order must stay, and a text that is not set
    // is sent as an empty one to keep its place.
    for (const char* text : {song->iTitle, song->iArtist, song->iAlbum, song->iGenre, song->iComposer, song->iFile,
                             song->iFolder})
        AppendText(text ? text : "");
    AppendNumber(song->iIndex);
    AppendNumber(song->iChapter);
    AppendNumber(song->iChapterCount);
    // Here a missing text is sent as the word NONE and not as an empty text.
    AppendText(song->iAudioBook ? song->iAudioBook : "NONE");
    AppendNumber(music->TrackPositionMs());
    // The queue position is sent counting from 1: the song at index 0 is number 1.
    AppendNumber(position + 1);
    return Send();
}

int32_t CSDKRequestHandler::MP3GoToNextSong() {
    CMusicServer* music = Music();
    // An empty queue has no song to move to, so it fails just as missing music does.
    if (!music || music->QueueCount() <= 0) return ReplyResult(KSdkFailed);
    music->Next(1, 0);
    return ReplyResult(KSdkDone);
}

int32_t CSDKRequestHandler::MP3GoToPreviousSong() {
    CMusicServer* music = Music();
    if (!music || music->QueueCount() <= 0) return ReplyResult(KSdkFailed);
    music->Previous(1, 0);
    return ReplyResult(KSdkDone);
}

int32_t CSDKRequestHandler::MP3Pause() {
    CMusicServer* music = Music();
    // The toggle is called only for a player that is active and not yet paused. A second pause
    // request therefore changes nothing, and is still answered with done.
    if (music && music->IsActive() && !music->IsPaused()) music->TogglePause(1);
    return ReplyResult(KSdkDone);
}

int32_t CSDKRequestHandler::MP3Resume() {
    CMusicServer* music = Music();
    // The mirror of MP3Pause: only a paused player is toggled, so resuming a playing one does not
    // disturb it.
    if (music && music->IsActive() && music->IsPaused()) music->TogglePause(0);
    return ReplyResult(KSdkDone);
}

// Reports the settings of the active source only. Without music the reply is done with no numbers,
// so a client has to allow for the shorter form.
int32_t CSDKRequestHandler::GetMP3Settings() {
    if (!MusicPresent()) return ReplyResult(KSdkDone);
    // The bit of the active source. Music() cannot be null here, because MusicPresent has just
    // returned true.
    const int32_t s = Music()->Source() == KSourceIpod ? 2 : 1;
    // The first three are reduced to 0 or 1: a repeat word of 2 gives 1 while source 1 is active
    // and 0 while source 0 is. The last keeps its bit, so it is 0 or the value of s.
    return ReplyNumbers({(Word(KWordMusicRepeat) & s) != 0 ? 1 : 0, (Word(KWordMusicSecond) & s) != 0 ? 1 : 0,
                         (Word(KWordMusicShuffle) & s) != 0 ? 1 : 0, Word(KWordMusicFifth), Word(KWordMusicSixth),
                         Word(KWordMusicSourceBits) & s});
}

// Takes six numbers in the order in which GetMP3Settings sends them, but with a different meaning
// for the bit words: here a value carries the bits of both sources. Sending 1 sets the bit of
// source 0 and clears that of source 1.
int32_t CSDKRequestHandler::SetMP3Settings() {
    // All six are tested first, so a bad argument leaves every setting as it was.
    for (int32_t i = 0; i < 6; ++i)
        if (!IsNumberArgument(i)) return ReplyResult(KSdkBadArguments);
    // The first three and the last hold a bit for each source.
    const int32_t words[6] = {KWordMusicRepeat, KWordMusicSecond, KWordMusicShuffle, KWordMusicFifth, KWordMusicSixth,
                              KWordMusicSourceBits};
    for (int32_t i = 0; i < 6; ++i) {
        int32_t value = NumberArgument(i);
        // Only the two source bits are kept in these words: 6 is stored as 2. The fourth and fifth
        // values are stored as they come.
        if (i < 3 || i == 5) value &= 3;
        SetWord(words[i], value);
    }
    return ReplyResult(KSdkDone);
}

int32_t CSDKRequestHandler::IsAudioBookMode() {
    CMusicServer* music = Music();
    return ReplyNumbers({music ? music->IsAudioBookMode() : 0});
}

int32_t CSDKRequestHandler::IsAudioBookPlaying() {
    CMusicServer* music = Music();
    return ReplyNumbers({music ? music->IsAudioBookPlaying() : 0});
}

int32_t CSDKRequestHandler::NextAudioBookChapter() {
    CMusicServer* music = Music();
    // Chapters can be changed only while an audio book is playing; audio book mode alone is not
    // enough.
    if (!music || !music->IsAudioBookMode() || !music->IsAudioBookPlaying()) return ReplyResult(KSdkFailed);
    music->NextChapter();
    return ReplyResult(KSdkDone);
}

int32_t CSDKRequestHandler::PreviousAudioBookChapter() {
    CMusicServer* music = Music();
    if (!music || !music->IsAudioBookMode() || !music->IsAudioBookPlaying()) return ReplyResult(KSdkFailed);
    music->PreviousChapter();
    return ReplyResult(KSdkDone);
}

// Lists all songs, makes that list the queue, selects its first entry and plays. The order
// matters: QueueList works on the list just made, and Play starts from the selection.
int32_t CSDKRequestHandler::PlayAllMP3lists() {
    CMusicServer* music = Music();
    if (!music || music->SongCount() <= 0) return ReplyResult(KSdkFailed);
    music->ListAllSongs();
    music->QueueList();
    if (TMusicItem* first = music->ListItem(0, 0)) music->SelectItem(first, 0);
    // Sound is requested before playback starts.
    iEnvironment->SoundHooks().SoundOn(0, 1);
    music->Play(0);
    return ReplyResult(KSdkDone);
}

// Plays one playlist from its first song. The music list is used twice, first for the playlists,
// to find the one asked for, and then for the songs of that playlist, which become the queue.
int32_t CSDKRequestHandler::PlayMP3listByIndex() {
    CMusicServer* music = Music();
    if (!IsNumberArgument(0)) return ReplyResult(KSdkBadArguments);
    const int32_t index = NumberArgument(0);
    // The index counts from 0 and is checked against the playlist count before the current list is
    // replaced, so a wrong index leaves the list alone.
    if (!music || index < 0 || index >= music->PlaylistCount()) return ReplyResult(KSdkFailed);
    music->ListPlaylists();
    const TMusicItem* playlist = music->ListItem(index, 0);
    if (!playlist) return ReplyResult(KSdkFailed);
    // File and folder are copied out of the list item, since ListPlaylistSongs fills the list anew
    // and the item must not be relied on after that.
    const std::string file = playlist->iFile ? playlist->iFile : "";
    const std::string folder = playlist->iFolder ? playlist->iFolder : "";
    music->ListPlaylistSongs(file.c_str(), folder.c_str());
    music->QueueList();
    // Starts at the first entry of the new queue.
    music->SelectIndex(0, 0);
    iEnvironment->SoundHooks().SoundOn(0, 1);
    music->Play(0);
    return ReplyResult(KSdkDone);
}

// Without music the reply is done with no number, which differs from a count of 0.
int32_t CSDKRequestHandler::PlayListCount() {
    CMusicServer* music = Music();
    if (!music) return ReplyResult(KSdkDone);
    return ReplyNumbers({music->PlaylistCount()});
}

int32_t CSDKRequestHandler::Mp3FastForward() {
    if (CMusicServer* music = Music()) music->FastForward();
    return ReplyResult(KSdkDone);
}

int32_t CSDKRequestHandler::Mp3FastBackward() {
    if (CMusicServer* music = Music()) music->FastBackward();
    return ReplyResult(KSdkDone);
}

int32_t CSDKRequestHandler::Mp3StopFastForBackward() {
    if (CMusicServer* music = Music()) music->StopFastForBackward();
    return ReplyResult(KSdkDone);
}

// Unlike the fast-forward commands, which answer done without music, this one fails, as there is
// no state to report.
int32_t CSDKRequestHandler::MP3ServerIsBusy() {
    CMusicServer* music = Music();
    if (!music) return ReplyResult(KSdkFailed);
    return ReplyNumbers({music->IsBusy()});
}

// The music-list loader: the library is read in slices; each request of
// either command reads one more slice. The status is the loading progress
// in percent (100 when the library is read).
int32_t CSDKRequestHandler::LoadMP3list() {
    CMusicServer* music = Music();
    if (!music) return ReplyResult(KSdkFailed);
    // Kept in the handler between requests, so that LoadMP3Status knows whether there is more to
    // read.
    iMusicLoad = music->LoadStep();
    return ReplyResult(KSdkDone);
}

int32_t CSDKRequestHandler::LoadMP3Status() {
    CMusicServer* music = Music();
    if (!music) return ReplyResult(KSdkFailed);
    // Only a load in progress, 0 to 99, is carried on. At 100, or with a negative value, the
    // stored status is sent again and no slice is read.
    if (iMusicLoad >= 0 && iMusicLoad < 100) iMusicLoad = music->LoadStep();
    return ReplyNumbers({iMusicLoad});
}

// ---- phone ----------------------------------------------------------------------------------------------

// The phone commands act only on a unit with a phone audio path, on the
// phone object the application core made at start-up.
bluetooth_interface::CPhoneHandler* CSDKRequestHandler::CommandPhone() {
    if (!iEnvironment || !CPDDevice::Instance().AudioMgr().SupportsHandsfree()) return nullptr;
    CEnvironmentPhone* phone = iEnvironment->Phone();
    return phone ? phone->Phone() : nullptr;
}

// 0, then the call state: 0 with no call, the number of calls while one is
// in progress.
int32_t CSDKRequestHandler::CallingState() {
    // Without a usable phone the reply is done with no number after it, not a count of 0.
    bluetooth_interface::CPhoneHandler* phone = CommandPhone();
    return phone ? ReplyNumbers({phone->CallCount()}) : ReplyResult(KSdkDone);
}

// Both answer 0 whether or not the phone could act: the client learns the
// outcome from the call state.
int32_t CSDKRequestHandler::AnswerIncomingCall() {
    if (bluetooth_interface::CPhoneHandler* phone = CommandPhone()) (void)phone->Answer();
    return ReplyResult(KSdkDone);
}

int32_t CSDKRequestHandler::HangUpCall() {
    if (bluetooth_interface::CPhoneHandler* phone = CommandPhone()) (void)phone->HangUp(0);
    return ReplyResult(KSdkDone);
}

// Reads a settings word, or 0 without an environment, so the get commands can answer even then.
int32_t CSDKRequestHandler::Word(int32_t aWord) { return iEnvironment ? iEnvironment->SettingsWord(aWord) : 0; }
