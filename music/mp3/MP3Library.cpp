// Loading the MP3 library: counting the files, reading every song's tag into
// the string pool, and sorting the songs into the views the browse lists
// are cut from. Each LoadStep runs the step of the current state:
//   0 -> 3 (counting, repeated while slices end) -> 4 -> 5 (the player's own
//   list) -> 8 (the array block) -> 10..90 (reading, repeated) -> 91 (title
//   order) -> 93..97 (the views) -> 98 (back to library order) -> 100.
#include <algorithm>
#include <cstring>
#include <new>

#include "device/HostValues.h"
#include "device/files/FileManager.h"
#include "foundation/active/Active.h"
#include "foundation/active/Memory.h"
#include "foundation/containers/Sort.h"
#include "foundation/files/FileScanner.h"
#include "foundation/files/GameFile.h"
#include "music/MusicHost.h"
#include "music/MusicServer.h"
#include "music/mp3/MP3Engine.h"
#include "music/mp3/MusicText.h"

namespace {

// Builds the song library in memory in short time slices, so a caller repeats LoadStep until it
// answers 100 or more. The counting pass fixes the size of the one array block; the reading pass
// scans the same folders again and fills it, leaving out whatever no longer fits. Song records
// point to texts in the string pool, while the views hold library indices, because sorting moves
// the records themselves. Those indices are given out in title order, so the last state has to
// sort by index again before iSongs[i] is song i. Scanner, tag buffers and state stay in the
// engine between calls.
constexpr int32_t KMusicFolderKind = 19;
constexpr int32_t KScanFlags = 0x70005;  // files and folders below the added folders, added folders first
constexpr int32_t KStrGenre0 = 2452;
// Genre numbers 0 to 125 map to consecutive host texts: 0 is text 2452, 17 is 2469 and 125 is
// 2577.
constexpr int32_t KLastGenre = 125;
// Settings words of the first-music rule and the main-menu item it adds.
constexpr int32_t KWordMusicButton = 683;
constexpr int32_t KWordFirstMusicDone = 684;
constexpr int32_t KWordMapAfterMusic = 685;
constexpr int32_t KMainMenuMusicItem = 10;
constexpr int32_t KFirstMusicSaveMinutes = 5;
// The values double as load progress. 10 to 90 all mean reading, with the share of songs read as
// the offset, so no other state may take a number in that range.
constexpr int32_t KStateCount = 3, KStateOwnList = 4, KStateOwnListWait = 5, KStateBlock = 8, KStateRead = 10,
                  KStateReadEnd = 90, KStateSort = 91, KStateAlbums = 93, KStateAlbumOrder = 94,
                  KStateArtists = 95, KStateGenres = 96, KStateComposers = 97, KStateLibraryOrder = 98;

// Only aText is folded to lower case, so aSuffix must be lower-case ASCII: ".mp3" matches "A.MP3",
// but ".MP3" would match nothing with letters in it.
bool EndsWithCaseless(const Tdes& aText, const char* aSuffix) {
    const int32_t n = aText.Length(), m = int32_t(std::strlen(aSuffix));
    if (n < m) return false;
    for (int32_t i = 0; i < m; ++i) {
        uint32_t c = aText.CharAt(n - m + i);
        if (c >= 'A' && c <= 'Z') c += 32;
        if (c != uint32_t(aSuffix[i])) return false;
    }
    return true;
}

// The sort of each state: stored texts byte by byte ignoring ASCII case in
// the given order, then the track number, then the library index.
enum class EOrder { ETitle, EIndex, EAlbum, EArtist, EGenre, EComposer };

// aOrder points to an EOrder. The title and index orders return directly; the others fall through
// to track number and then index, so two songs with different indices never compare equal there
// and the result does not depend on the sort being stable.
int32_t CompareSongs(const void* aA, const void* aB, void* aOrder) {
    const auto& a = *static_cast<const TMusicItem*>(aA);
    const auto& b = *static_cast<const TMusicItem*>(aB);
    int32_t r = 0;
    switch (*static_cast<EOrder*>(aOrder)) {
    case EOrder::ETitle:
        // Equal titles keep a fixed order: by folder, then by file.
        if ((r = CompareStoredCaseless(a.iTitle, b.iTitle)) || (r = CompareStoredCaseless(a.iFolder, b.iFolder)) ||
            (r = CompareStoredCaseless(a.iFile, b.iFile)))
            return r;
        // Reached when the names differ at most in ASCII case; the exact comparison then decides
        // between "a.mp3" and "A.mp3".
        return std::strcmp(a.iFile, b.iFile);
    case EOrder::EIndex:
        return a.iIndex < b.iIndex ? -1 : a.iIndex > b.iIndex;
    case EOrder::EAlbum:
        r = CompareStoredCaseless(a.iAlbum, b.iAlbum);
        break;
    case EOrder::EArtist:
        // The album is the second key, so an artist's songs stay grouped by album before track
        // numbers are compared.
        if (!(r = CompareStoredCaseless(a.iArtist, b.iArtist))) r = CompareStoredCaseless(a.iAlbum, b.iAlbum);
        break;
    case EOrder::EGenre:
        if (!(r = CompareStoredCaseless(a.iGenre, b.iGenre)) && !(r = CompareStoredCaseless(a.iArtist, b.iArtist)))
            r = CompareStoredCaseless(a.iAlbum, b.iAlbum);
        break;
    case EOrder::EComposer:
        if (!(r = CompareStoredCaseless(a.iComposer, b.iComposer))) r = CompareStoredCaseless(a.iAlbum, b.iAlbum);
        break;
    }
    if (r) return r;
    const int32_t ta = TMP3Engine::TrackNumber(a), tb = TMP3Engine::TrackNumber(b);
    if (ta != tb) return ta < tb ? -1 : 1;
    return a.iIndex < b.iIndex ? -1 : a.iIndex > b.iIndex;
}

// Orders folders and playlists. Equal titles, such as two playlists of the same name in different
// folders, are separated by folder, and a null folder counts as empty.
int32_t CompareItemTitles(const void* aA, const void* aB) {
    const auto& a = *static_cast<const TMusicItem*>(aA);
    const auto& b = *static_cast<const TMusicItem*>(aB);
    if (int32_t r = CompareStoredCaseless(a.iTitle, b.iTitle)) return r;
    return std::strcmp(a.iFolder ? a.iFolder : "", b.iFolder ? b.iFolder : "");
}

// Returns an owned copy, or the pool's shared empty text when memory runs out, so the result is
// never null. Release it through FreeHeapCopy, which knows that shared text. Unlike a song's title
// or file name, the copy has no prefix byte in front, so TrackNumber and FileHash must not be used
// on it.
const char* HeapCopy(const Tdes& aText) {
    const int32_t n = aText.ByteLength();
    auto* copy = static_cast<char*>(SysAlloc(size_t(n) + 1));
    if (!copy) return CMusicTextPool::Empty();
    std::memcpy(copy, aText.Ptr(), size_t(n));
    copy[n] = 0;
    return copy;
}

void FreeHeapCopy(const char* aText) {
    if (aText && aText != CMusicTextPool::Empty()) SysFree(const_cast<char*>(aText));
}

} // namespace

TMP3Engine::TMP3Engine(MMusicHost& aHost) : CMusicEngine(aHost) {}

TMP3Engine::~TMP3Engine() {
    if (iPlayer) {
        // The observer is detached before Stop and Cancel so that neither can call back into an
        // engine that is being destroyed. The player must also leave the scheduler before it is
        // deleted, or the scheduler would keep a dangling pointer.
        iPlayer->SetObserver(nullptr);
        iPlayer->Stop(0);
        iPlayer->Cancel();
        if (iPlayerAdded && iPlayer->iScheduler) iPlayer->iScheduler->Remove(iPlayer);
        delete iPlayer;
        iPlayer = nullptr;
    }
    DropCover();
    FreeLibrary();
}

// A missing player is not an error: the library still loads, because state 4 skips the player's
// own list when iPlayer is null.
int32_t TMP3Engine::Start() {
    iPlayer = NewMp3Manager();
    if (!iPlayer) return KErrNone;
    iPlayer->SetObserver(this);
    if (COSALActiveScheduler* scheduler = ActiveScheduler()) {
        iPlayerAdded = scheduler->Add(iPlayer);
        if (iPlayerAdded) iPlayer->After(0);
    }
    return KErrNone;
}

// Releases everything the load allocated but leaves most item counts alone. Reset must therefore
// clear them afterwards, not before: the loop here needs iPlaylistFileCount to find the playlist
// texts.
void TMP3Engine::FreeLibrary() {
    delete iScanner;
    iScanner = nullptr;
    iScannerStarted = 0;
    if (iPlaylists) {
        for (int32_t i = 0; i < iPlaylistFileCount; ++i) {
            // Playlist titles and file names are heap copies outside the pool, so they have to be
            // freed while the block holding their pointers still exists. The folder text belongs
            // to the pool and is not freed here.
            FreeHeapCopy(iPlaylists[i].iTitle);
            if (iPlaylists[i].iFile != iPlaylists[i].iTitle) FreeHeapCopy(iPlaylists[i].iFile);
        }
    }
    SysFree(iBlock);
    iBlock = nullptr;
    iSongs = iPlaylists = iFolders = nullptr;
    for (int32_t v = 0; v < EViewCount; ++v) {
        iViews[v] = nullptr;
        iViewCounts[v] = 0;
    }
    iList = iQueue = nullptr;
    iSongCapacity = iListCapacity = 0;
    iPool.Reset();
    SysFree(iTagWork);
    iTagWork = nullptr;
    delete iTags;
    iTags = nullptr;
}

// Queue, history and lists hold pointers into the block that FreeLibrary has just released, so
// they are emptied in the same call. The player object itself is kept.
void TMP3Engine::Reset() {
    FreeLibrary();
    iLoadState = iLoadError = iQuickCountDone = 0;
    iCountedSongs = iCountedPlaylists = iCountedFolders = iEstimate = 0;
    iSongCount = iArtistCount = iAlbumCount = iGenreCount = iComposerCount = 0;
    iPlaylistFileCount = iFolderCount = iAudioBookCount = 0;
    iListedFolderCount = -1;
    iFolderLookup = 0;
    iListCount = iAudioBookList = iHasUnnamed = 0;
    iQueueCount = 0;
    iCurrent = -1;
    iPrepared = 0;
    std::fill(std::begin(iHistory), std::end(iHistory), nullptr);
    iLastUserAction = iPendingStart = iSongStart = iResumeBase = 0;
    iResumeDelay = iResumeNow = iPausedByUser = iHeld = iSuspendedWithMusic = iResumePosition = 0;
    iAdvancedWhilePaused = iSeeking = iAudioBookPlaying = iPleaseWaitShown = 0;
    DropCover();
    RefreshRepeat();
}

int32_t TMP3Engine::HasLibrary() {
    return iLoadState > KStateOwnList || iSongCount > 0 || iAudioBookCount > 0 ? 1 : 0;
}

int32_t TMP3Engine::LoadStep() {
    // The step that finishes the load returns 100 and later calls return 101, which lets a caller
    // tell "just finished" from "finished before".
    if (iLoadState >= KLoadDone) return KLoadDone + 1;
    return RunLoadStep(KLoadSliceMs);
}

int32_t TMP3Engine::QuickSongCount() {
    // Despite its name, the flag means that counting ran out of time. The answer then stays 10
    // until Reset or state 0 clears it, even if counting has finished meanwhile.
    if (iQuickCountDone) return 10;
    const int64_t start = TickCountMs();
    while (iLoadState <= KStateCount) {
        // This runs the real load steps, so the work is not lost: a later LoadStep carries on from
        // the state reached here. CountStep keeps its own 100 ms limit, so a long count gives up
        // after roughly eight slices.
        RunLoadStep(KQuickSliceMs);
        if (iLoadState > KStateCount) break;
        if (TickCountMs() - start >= KQuickCountMs) {
            iQuickCountDone = 1;
            return 10;
        }
    }
    return iCountedSongs;
}

// Runs one step and returns the new state. aSliceMs reaches only ReadStep; the sorting states run
// to their end however long they take.
int32_t TMP3Engine::RunLoadStep(int32_t aSliceMs) {
    switch (iLoadState) {
    case 0:
        iQuickCountDone = 0;
        iLoadError = 0;
        delete iScanner;
        iScanner = nullptr;
        iScannerStarted = 0;
        CFileManager::GetDirectory(KMusicFolderKind, &iMusicFolderName);
        CFileManager::GetDirectoryPath(KMusicFolderKind, &iMusicDirectory);
        iLoadState = KStateCount;
        break;
    case KStateCount:
        iLoadState = CountStep();
        break;
    case KStateOwnList:
        iAudioBookCount = 0;
        // Without songs and without the player's own list there is nothing to store, so the load
        // ends here and no block is allocated.
        if (!iPlayer || iPlayer->SkipsOwnList()) iLoadState = iCountedSongs > 0 ? KStateBlock : KLoadDone;
        else iLoadState = KStateOwnListWait;
        break;
    case KStateOwnListWait:
        // State 5 is entered only with a player, so iPlayer needs no test. While the player is
        // busy the state stays the same and the next step asks again.
        if (iPlayer->IsOwnListBusy() == 1) break;
        iPlayer->LoadOwnList();
        iAudioBookCount = iPlayer->OwnItemCount();
        iLoadState = iCountedSongs > 0 || iAudioBookCount > 0 ? KStateBlock : KLoadDone;
        break;
    case KStateBlock:
        if (AllocateBlock() != KErrNone) {
            iLoadError = KErrNoMemory;
            if (iObserver) iObserver->OnError(KErrNoMemory);
            // Running out of memory ends the load instead of leaving it in state 8, where every
            // further step would retry and report the error again.
            iLoadState = KLoadDone;
            break;
        }
        iLoadState = KStateRead;
        break;
    case KStateSort:
        SortLibrary();
        iLoadState = KStateAlbums;
        break;
    case KStateAlbums:
    case KStateAlbumOrder:
    case KStateArtists:
    case KStateGenres:
    case KStateComposers:
    case KStateLibraryOrder:
        BuildView(iLoadState);
        // States 93 to 98 are consecutive, so adding one moves on to the next view.
        iLoadState = iLoadState == KStateLibraryOrder ? KLoadDone : iLoadState + 1;
        break;
    default:
        if (iLoadState >= KStateRead && iLoadState <= KStateReadEnd) iLoadState = ReadStep(aSliceMs);
        else iLoadState = KLoadDone;
        break;
    }
    return iLoadState;
}

// Returns state 3 while entries remain and state 4 at the end. The scanner survives between
// slices, and iScannerStarted decides between First and Next, so no entry is counted twice.
int32_t TMP3Engine::CountStep() {
    if (!iScannerStarted) {
        iCountedFolders = 1;  // the music folder itself
        iCountedSongs = iCountedPlaylists = 0;
        iEstimate = 0;
        CFileManager::CDirectoryAdder adder(KMusicFolderKind);
        iScanner = new CFileScanner(adder, KScanFlags);
    }
    const int64_t start = TickCountMs();
    for (;;) {
        CFileScanner::TEntry* entry = nullptr;
        if (iScanner) entry = iScannerStarted ? iScanner->Next() : iScanner->First();
        iScannerStarted = 1;
        if (!entry) break;
        const Tdes& path = *entry->iPath;
        if (entry->iIsFolder) {
            // The main music folder was already counted by the initial 1, so meeting it again
            // during the scan must not add another.
            if (!SamePath(path, iMusicDirectory)) ++iCountedFolders;
        } else {
            Tptr name;
            path.Mid(name, entry->iNameStart);
            iEstimate += name.ByteLength();
            if (path.IsWide() && !name.IsWide()) iEstimate += 2;
            // The name must be longer than its four-character suffix. Every other file that is not
            // a playlist counts as a song here, while ReadStep accepts only ".mp3", so
            // iCountedSongs is an upper limit that iSongCount may not reach.
            if (name.Length() > 4) {
                if (EndsWithCaseless(name, ".pla")) ++iCountedPlaylists;
                else ++iCountedSongs;
            }
        }
        // The clock is checked after an entry has been handled, so even a slow slice makes
        // progress.
        if (TickCountMs() - start > KCountSliceMs) return KStateCount;
    }
    delete iScanner;
    iScanner = nullptr;
    iScannerStarted = 0;
    // Reserves the file name bytes plus 40 bytes per song for tag texts: 100 songs with 1200 bytes
    // of names ask for 1200 + 4000 + 512 = 5712 bytes. A failure does not stop the load.
    if (iPool.Reserve(iEstimate + 40 * iCountedSongs + 512) != KErrNone) {
        // Texts then come in 4 KB blocks as they are needed.
    }
    ApplyFirstMusicRule();
    return KStateOwnList;
}

void TMP3Engine::ApplyFirstMusicRule() {
    // Applies once, at the first count of four or more songs. With three or fewer the done word
    // stays 0, so a later load can still trigger it.
    if (iHost->SettingsWord(KWordFirstMusicDone) != 0 || iCountedSongs <= 3) return;
    iHost->SetSettingsWord(KWordMusicButton, 1);
    iHost->SetSettingsWord(KWordFirstMusicDone, 1);
    iHost->SetSettingsWord(KWordMapAfterMusic, 1);
    iHost->AddMainMenuItem(KMainMenuMusicItem);
    iHost->RequestSettingsSave(KFirstMusicSaveMinutes);
}

// Lays all arrays out in one allocation. Item records come first, then pointers, then 32-bit
// indices, so alignment needs only fall and no padding is required between sections. The size sum
// and the pointer steps below must be changed together.
int32_t TMP3Engine::AllocateBlock() {
    const int32_t songs = std::max(iCountedSongs, iAudioBookCount);
    // The list must hold the longest list of either sort: with 20 songs, 30 playlists and 5
    // folders it gets max(20, 36) = 36 places.
    const int32_t list = std::max(songs, iCountedPlaylists + iCountedFolders + 1);
    const size_t bytes = size_t(songs) * sizeof(TMusicItem) + size_t(iCountedPlaylists) * sizeof(TMusicItem) +
                         size_t(iCountedFolders) * sizeof(TMusicItem) + size_t(EViewCount) * size_t(songs) * sizeof(int32_t) +
                         size_t(list) * sizeof(TMusicItem*) + size_t(songs) * sizeof(TMusicItem*) + 16;
    iBlock = SysAllocZ(bytes);
    if (!iBlock) return KErrNoMemory;
    auto* at = static_cast<uint8_t*>(iBlock);
    iSongs = reinterpret_cast<TMusicItem*>(at);
    at += size_t(songs) * sizeof(TMusicItem);
    iPlaylists = reinterpret_cast<TMusicItem*>(at);
    at += size_t(iCountedPlaylists) * sizeof(TMusicItem);
    iFolders = reinterpret_cast<TMusicItem*>(at);
    at += size_t(iCountedFolders) * sizeof(TMusicItem);
    iList = reinterpret_cast<TMusicItem**>(at);
    at += size_t(list) * sizeof(TMusicItem*);
    iQueue = reinterpret_cast<TMusicItem**>(at);
    at += size_t(songs) * sizeof(TMusicItem*);
    for (int32_t v = 0; v < EViewCount; ++v) {
        iViews[v] = reinterpret_cast<int32_t*>(at);
        at += size_t(songs) * sizeof(int32_t);
    }
    iSongCapacity = songs;
    iListCapacity = list;
    if (iCountedFolders > 0) {
        // The music folder takes place 0 before any scanning, and FolderOf relies on it there as
        // its fallback. Its title is a literal, not a pool text, so it must never be freed.
        TMusicItem& root = iFolders[0];
        root.iTitle = "Mp3";
        root.iFolder = iPool.Store(iMusicFolderName, CMusicTextPool::KNoPrefix, true);
        root.iIndex = 0;
        iFolderCount = 1;
    }
    return KErrNone;
}

int32_t TMP3Engine::ReadStep(int32_t aSliceMs) {
    // With only the player's own items there are no files to read, and the progress formula below
    // would divide by zero.
    if (iCountedSongs == 0) return KStateSort;
    if (!iScannerStarted && !iScanner) {
        CFileManager::CDirectoryAdder adder(KMusicFolderKind);
        iScanner = new CFileScanner(adder, KScanFlags);
        if (!iTagWork) iTagWork = static_cast<uint8_t*>(SysAlloc(KTagWorkBytes));
        if (!iTags) iTags = new (std::nothrow) TSongTags;
        if (!iScanner || !iTagWork || !iTags) {
            iLoadError = KErrNoMemory;
            if (iObserver) iObserver->OnError(KErrNoMemory);
            delete iScanner;
            iScanner = nullptr;
            // This can only happen before the first song is read, so the load goes on to the
            // sorting states with no songs, and they do nothing.
            return KStateSort;
        }
    }
    const int64_t start = TickCountMs();
    bool ended = false;
    for (;;) {
        CFileScanner::TEntry* entry = iScanner ? (iScannerStarted ? iScanner->Next() : iScanner->First()) : nullptr;
        iScannerStarted = 1;
        if (!entry) {
            ended = true;
            break;
        }
        const Tdes& path = *entry->iPath;
        const int32_t root = RelativeStart(path, entry->iRootLength);
        if (entry->iIsFolder) {
            if (!SamePath(path, iMusicDirectory)) AddFolder(path, root);
        } else {
            Tptr name;
            path.Mid(name, entry->iNameStart);
            if (name.Length() > 4) {
                if (EndsWithCaseless(name, ".pla")) AddPlaylist(path, entry->iNameStart, root);
                else if (EndsWithCaseless(name, ".mp3")) ReadSong(path, entry->iNameStart, root);
            }
        }
        // At least one entry is handled per call, and a single slow file can overrun the slice.
        if (TickCountMs() - start >= aSliceMs) break;
    }
    if (ended) {
        delete iScanner;
        iScanner = nullptr;
        iScannerStarted = 0;
        SysFree(iTagWork);
        iTagWork = nullptr;
        delete iTags;
        iTags = nullptr;
        return KStateSort;
    }
    // Half of 200 songs read gives 10 + 100 * 80 / 200 = 50. ReadSong keeps iSongCount within
    // iCountedSongs, so the result never passes 90. Reaching 90 does not end the pass; only the
    // scanner running out of entries does.
    return KStateRead + int32_t(int64_t(iSongCount) * 80 / iCountedSongs);
}

// Returns the position in aPath where the part below the music folder starts. With base path "D:\"
// and folder "mp3\" that is 7, leaving "rock\a.mp3" of "D:\mp3\rock\a.mp3". If neither storage
// path fits, the scanner's own root length is used.
int32_t TMP3Engine::RelativeStart(const Tdes& aPath, int32_t aRootLength) {
    // The folders of kind 19 under every storage root; the longest that
    // holds the path is its root.
    Tbuf<512> folder;
    for (int32_t which = 0; which < 2; ++which) {
        const Tdes& base = which == 0 ? HostValues().BasePath() : HostValues().SecondPath();
        if (base.ByteLength() == 0) continue;
        folder.Copy(base);
        folder.Append(iMusicFolderName);
        if (StartsWithPath(aPath, folder)) return folder.Length();
    }
    return aRootLength;
}

void TMP3Engine::AddFolder(const Tdes& aPath, int32_t aRootLength) {
    if (!iFolders || iFolderCount >= iCountedFolders) return;  // made after counting
    Tbuf<512> below;
    below.Copy(iMusicFolderName);
    Tptr rest;
    aPath.Mid(rest, aRootLength);
    below.Append(rest);
    // The buffer holds a limited length, so a shorter result than the two parts together means the
    // path was cut. Such a folder is left out instead of being stored under a wrong path.
    if (below.Length() != iMusicFolderName.Length() + rest.Length()) return;  // too long
    // The folder's name: its last part, first letter upper-cased.
    int32_t end = aPath.Length();
    while (end > 0 && IsPathSeparator(aPath.CharAt(end - 1))) --end;
    int32_t start = end;
    while (start > 0 && !IsPathSeparator(aPath.CharAt(start - 1))) --start;
    Tptr part;
    aPath.MidLen(part, start, end - start);
    // For "D:\mp3\rock\live\" the title becomes "Live", while the folder text keeps its spelling
    // as "mp3\rock\live\".
    Tbuf<512> title(part);
    if (title.Length() > 0) title.SetCharAt(0, ToUpperAscii(title.CharAt(0)));
    TMusicItem& item = iFolders[iFolderCount];
    item = TMusicItem{};
    item.iTitle = iPool.Store(title, CMusicTextPool::KNoPrefix, false);
    item.iFolder = iPool.Store(below, CMusicTextPool::KNoPrefix, true);
    item.iIndex = iFolderCount;
    ++iFolderCount;
}

void TMP3Engine::AddPlaylist(const Tdes& aPath, int32_t aNameStart, int32_t aRootLength) {
    if (!iPlaylists || iPlaylistFileCount >= iCountedPlaylists) return;
    Tptr name;
    aPath.Mid(name, aNameStart);
    TMusicItem& item = iPlaylists[iPlaylistFileCount];
    item = TMusicItem{};
    // Title and file name are separate copies because FreeLibrary releases each of them.
    item.iTitle = HeapCopy(name);
    item.iFile = HeapCopy(name);
    item.iFolder = FolderOf(aPath, aNameStart, aRootLength);
    item.iIndex = iPlaylistFileCount;
    ++iPlaylistFileCount;
}

// Returns the text of the matching folder item, not a new one, so songs of one folder share it.
// The text lives in the pool and stays valid when the folder items are sorted later.
const char* TMP3Engine::FolderOf(const Tdes& aPath, int32_t aNameStart, int32_t aRootLength) {
    if (iFolderCount == 0) return CMusicTextPool::Empty();
    Tbuf<512> folder;
    folder.Copy(iMusicFolderName);
    Tptr rest;
    aPath.MidLen(rest, aRootLength, aNameStart - aRootLength);
    folder.Append(rest);
    for (int32_t tried = 0; tried < iFolderCount; ++tried) {
        // The search starts at the last hit, since neighbouring files mostly share a folder, and
        // wraps round: with 5 folders and the last hit at 3 it tries 3, 4, 0, 1, 2.
        const int32_t i = (iFolderLookup + tried) % iFolderCount;
        if (SameText(Tptr(iFolders[i].iFolder), folder)) {
            iFolderLookup = i;
            return iFolders[i].iFolder;
        }
    }
    return iFolders[0].iFolder;
}

void TMP3Engine::ReadSong(const Tdes& aPath, int32_t aNameStart, int32_t aRootLength) {
    // The capacity can exceed the song count when the player's own list is longer, so both limits
    // matter: the first protects the array, the second the progress range.
    if (iSongCount >= iSongCapacity || iSongCount >= iCountedSongs) return;  // added after counting
    RGameFile file;
    if (file.Open(aPath) != 0) return;
    const int32_t stored = ReadSongTags(file, *this, *iTags, iTagWork);
    file.Close();
    // A file that cannot be opened or yields no tags leaves iSongCount unchanged, so the records
    // stay without gaps.
    if (!stored) return;
    Tptr name;
    aPath.Mid(name, aNameStart);
    CompleteSongTags(*iTags, name);
    TMusicItem& song = iSongs[iSongCount];
    song = TMusicItem{};
    // The track number goes into the byte in front of the title, where TrackNumber reads it.
    // BuildView may overwrite that byte, so a non-empty title must not share its storage with
    // another song.
    song.iTitle = iPool.Store(iTags->iTitle, iTags->iTrack, false);
    song.iArtist = iPool.Store(iTags->iArtist, CMusicTextPool::KNoPrefix, true);
    song.iAlbum = iPool.Store(iTags->iAlbum, CMusicTextPool::KNoPrefix, true);
    song.iGenre = iPool.Store(iTags->iGenre, CMusicTextPool::KNoPrefix, true);
    song.iComposer = iPool.Store(iTags->iComposer, CMusicTextPool::KNoPrefix, true);
    song.iFile = iPool.Store(name, FileNameHash(name), false);
    song.iFolder = FolderOf(aPath, aNameStart, aRootLength);
    song.iIndex = iSongCount;
    ++iSongCount;
}

void TMP3Engine::SortLibrary() {
    if (iSongCount == 0) {
        iFolderCount = 0;
        return;
    }
    // This moves the music folder away from place 0, so FolderOf's fallback holds only during
    // reading.
    if (iFolderCount > 1) SortItems(iFolders, iFolderCount, int32_t(sizeof(TMusicItem)), CompareItemTitles);
    // The scan finds playlists in the file system's order, which has no
    // meaning to a user: they are offered by name.
    if (iPlaylistFileCount > 1) SortItems(iPlaylists, iPlaylistFileCount, int32_t(sizeof(TMusicItem)), CompareItemTitles);
    EOrder order = EOrder::ETitle;
    SortItemsWithContext(iSongs, iSongCount, int32_t(sizeof(TMusicItem)), CompareSongs, &order);
    // From here on iIndex is the song's place in title order. It must be set before the first view
    // is built, because the views store it and state 98 sorts by it.
    for (int32_t i = 0; i < iSongCount; ++i) iSongs[i].iIndex = i;
    for (int32_t i = 0; i < iFolderCount; ++i) iFolders[i].iIndex = i;
    for (int32_t i = 0; i < iPlaylistFileCount; ++i) iPlaylists[i].iIndex = i;
    // The folders and songs stay as they are until the next load.
    iListedFolderCount = CountListedFolders();
}

// Sorts the songs for one view and records up to two index lists: "ordered" names every song,
// "distinct" the first song of each run of equal texts. The records move in place, so a TMusicItem
// pointer held across these states would end up at a different song.
void TMP3Engine::BuildView(int32_t aState) {
    if (iSongCount == 0) return;
    EOrder order = EOrder::EIndex;
    int32_t distinct = -1, ordered = -1;
    const char* TMusicItem::*field = nullptr;
    int32_t* count = nullptr;
    switch (aState) {
    case KStateAlbums:
        order = EOrder::EAlbum, distinct = EDistinctAlbums, field = &TMusicItem::iAlbum, count = &iAlbumCount;
        break;
    // Albums take two states because the first may clear track numbers, which changes the order
    // inside an album. Only this second sort sees the final numbers, so only it records the album
    // order.
    case KStateAlbumOrder:
        order = EOrder::EAlbum, ordered = EAlbumOrder;
        break;
    case KStateArtists:
        order = EOrder::EArtist, distinct = EDistinctArtists, ordered = EArtistOrder, field = &TMusicItem::iArtist,
        count = &iArtistCount;
        break;
    case KStateGenres:
        order = EOrder::EGenre, distinct = EDistinctGenres, ordered = EGenreOrder, field = &TMusicItem::iGenre,
        count = &iGenreCount;
        break;
    case KStateComposers:
        order = EOrder::EComposer, distinct = EDistinctComposers, ordered = EComposerOrder,
        field = &TMusicItem::iComposer, count = &iComposerCount;
        break;
    default:
        break;
    }
    SortItemsWithContext(iSongs, iSongCount, int32_t(sizeof(TMusicItem)), CompareSongs, &order);
    // State 98 only puts the records back so that iSongs[i].iIndex is i again, which makes the
    // indices in the views usable as positions.
    if (aState == KStateLibraryOrder) return;
    if (ordered >= 0) {
        for (int32_t i = 0; i < iSongCount; ++i) iViews[ordered][i] = iSongs[i].iIndex;
        iViewCounts[ordered] = iSongCount;
    }
    if (distinct < 0) return;
    int32_t runs = 0, named = 0;
    for (int32_t i = 0; i < iSongCount; ++i) {
        TMusicItem& song = iSongs[i];
        if (i > 0 && CompareStoredCaseless(song.*field, iSongs[i - 1].*field) == 0) {
            // The run shares its first song's text.
            song.*field = iSongs[i - 1].*field;
            // Track 0 sorts first, so one unnumbered song clears the numbers of those after it:
            // tracks 0, 3, 7 become 0, 0, 0 and the album falls back to title order. The pool's
            // empty text is shared and must not be written to.
            if (aState == KStateAlbums && TrackNumber(iSongs[i - 1]) == 0 && song.iTitle != CMusicTextPool::Empty())
                const_cast<char*>(song.iTitle)[-1] = 0;
            continue;
        }
        // The view keeps a run of songs with an empty text, but the public count leaves it out:
        // albums "", "A", "A", "B" give three view entries and an album count of 2.
        iViews[distinct][runs++] = song.iIndex;
        if ((song.*field)[0]) ++named;
    }
    iViewCounts[distinct] = runs;
    *count = named;
}

// ReadSongTags gets the engine as its source of texts, and this and GenreName pass its questions
// on to the host.
int32_t TMP3Engine::ConvertCodePage(Tdes& aOut, const uint8_t* aBytes, int32_t aLength) {
    return iHost->ConvertCodePage(aOut, aBytes, aLength);
}

const char* TMP3Engine::GenreName(int32_t aNumber) {
    // Genre numbers come from file tags and can be anything, so one outside the table gives an
    // empty name instead of an unrelated host text.
    if (aNumber < 0 || aNumber > KLastGenre) return "";
    return iHost->Text(KStrGenre0 + aNumber);
}
