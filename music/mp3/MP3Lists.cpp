// The browse lists of the MP3 engine, cut from the library's views; the
// playlist files and folders as playlists; where a song's file lies.
#include <cstring>
#include <vector>

#include "device/files/FileManager.h"
#include "foundation/active/Memory.h"
#include "foundation/containers/TextCompare.h"
#include "foundation/files/FileScanner.h"
#include "foundation/files/GameFile.h"
#include "music/MusicHost.h"
#include "music/mp3/MP3Engine.h"
#include "music/mp3/MusicText.h"

namespace {

constexpr int32_t KMusicFolderKind = 19;
// IsFolderListed counts backslashes against this limit: "Rock\Live\" has two and can still be
// listed, while "Rock\Live\1999\" has three and can't.
constexpr int32_t KMaxPlaylistFolderSeparators = 2;

int32_t SeparatorCount(const char* aText) {
    int32_t n = 0;
    for (; *aText; ++aText)
        if (*aText == '\\') ++n;
    return n;
}

bool StartsWithBytes(const char* aText, const char* aPrefix) {
    return std::strncmp(aText, aPrefix, std::strlen(aPrefix)) == 0;
}

// Compares the pointers, not the characters, so a wanted text must be the very pointer held by a
// library item; a copy with the same letters matches nothing. A null wanted text accepts every
// value.
bool Matches(const char* aValue, const char* aWanted) { return !aWanted || aValue == aWanted; }

} // namespace

// A null folder is not the music folder. The caseless form needs a terminated text, and the
// const_cast is there because PtrZ can't be called on the const member.
bool TMP3Engine::IsMusicFolderName(const char* aFolder, bool aCaseless) const {
    if (!aFolder) return false;
    const Tptr folder(aFolder);
    if (!aCaseless) return SameText(folder, iMusicFolderName);
    return CompareStoredCaseless(aFolder, reinterpret_cast<const char*>(const_cast<Tbuf<512>&>(iMusicFolderName).PtrZ())) == 0;
}

// The flag outlives the list: QueueList takes its limit from it, SelectIndex copies it to
// iAudioBookPlaying, and SongPath uses it to take a file name as a whole path. The genre sublists
// and ListPlaylistSongs keep it as it was.
void TMP3Engine::ClearList(bool aKeepAudioBookFlag) {
    iListCount = 0;
    if (!aKeepAudioBookFlag) iAudioBookList = 0;
}

void TMP3Engine::AddToList(TMusicItem* aItem) {
    // A folder can hold more entries than the counting pass sized the list
    // for (subfolders made since, empty subfolders): the rest is left out.
    if (iListCount < iListCapacity) iList[iListCount++] = aItem;
}

void TMP3Engine::ListAllSongs() {
    ClearList(false);
    for (int32_t i = 0; i < iSongCount; ++i) AddToList(&iSongs[i]);
}

// The entries are songs that stand for their artist. The view holds indexes into iSongs, so it has
// to be rebuilt whenever iSongs is reordered. Songs with an empty artist get no row.
void TMP3Engine::ListArtists() {
    ClearList(false);
    for (int32_t i = 0; i < iViewCounts[EDistinctArtists]; ++i) {
        TMusicItem& song = iSongs[iViews[EDistinctArtists][i]];
        if (song.iArtist[0]) AddToList(&song);
    }
}

void TMP3Engine::ListAlbums() {
    ClearList(false);
    for (int32_t i = 0; i < iViewCounts[EDistinctAlbums]; ++i) {
        TMusicItem& song = iSongs[iViews[EDistinctAlbums][i]];
        if (song.iAlbum[0]) AddToList(&song);
    }
}

void TMP3Engine::ListGenres() {
    ClearList(false);
    for (int32_t i = 0; i < iViewCounts[EDistinctGenres]; ++i) {
        TMusicItem& song = iSongs[iViews[EDistinctGenres][i]];
        if (song.iGenre[0]) AddToList(&song);
    }
}

void TMP3Engine::ListComposers() {
    ClearList(false);
    for (int32_t i = 0; i < iViewCounts[EDistinctComposers]; ++i) {
        TMusicItem& song = iSongs[iViews[EDistinctComposers][i]];
        if (song.iComposer[0]) AddToList(&song);
    }
}

// A folder without a name is listed at once. Any other must pass the separator limit and then
// either hold a song itself or be the beginning of a longer folder's name. So "Rock\" without
// songs is listed when "Rock\Live\" exists. The music folder itself is listed only for songs of
// its own, since the second test is skipped for it.
bool TMP3Engine::IsFolderListed(int32_t aFolder) const {
    const TMusicItem& folder = iFolders[aFolder];
    bool listed = !folder.iFolder || !folder.iFolder[0];
    if (!listed && SeparatorCount(folder.iFolder) <= KMaxPlaylistFolderSeparators) {
        // Songs and folder entries must share one folder text for this to work, as the pointers
        // are compared.
        for (int32_t s = 0; s < iSongCount && !listed; ++s) listed = iSongs[s].iFolder == folder.iFolder;
        if (!listed && !IsMusicFolderName(folder.iFolder, false)) {
            const size_t length = std::strlen(folder.iFolder);
            for (int32_t o = 0; o < iFolderCount && !listed; ++o)
                listed = o != aFolder && std::strlen(iFolders[o].iFolder) > length &&
                         StartsWithBytes(iFolders[o].iFolder, folder.iFolder);
        }
    }
    return listed;
}

int32_t TMP3Engine::CountListedFolders() const {
    int32_t count = 0;
    for (int32_t f = 0; f < iFolderCount; ++f) count += IsFolderListed(f);
    return count;
}

// A negative iListedFolderCount means that no count is stored. The folders are then counted on
// each call, which walks songs and folders for every folder, and the result isn't stored here.
int32_t TMP3Engine::PlaylistCount() {
    return iPlaylistFileCount + (iListedFolderCount >= 0 ? iListedFolderCount : CountListedFolders());
}

// Playlist files come before folders. The folder test is the one CountListedFolders uses, so the
// rows and the count stay in step only while both go through IsFolderListed.
void TMP3Engine::ListPlaylists() {
    ClearList(false);
    for (int32_t i = 0; i < iPlaylistFileCount; ++i) AddToList(&iPlaylists[i]);
    for (int32_t f = 0; f < iFolderCount; ++f)
        if (IsFolderListed(f)) AddToList(&iFolders[f]);
}

// The entries point to items handed out by the player, not to iSongs. The flag is set last because
// ClearList(false) resets it.
void TMP3Engine::ListAudioBooks() {
    ClearList(false);
    const int32_t count = iPlayer ? iPlayer->OwnItemCount() : 0;
    for (int32_t i = 0; i < count; ++i)
        if (TMusicItem* item = iPlayer->OwnItem(i)) AddToList(item);
    iAudioBookList = 1;
}

void TMP3Engine::ListAlbumSongs(const char* aAlbum) {
    ClearList(false);
    for (int32_t i = 0; i < iViewCounts[EAlbumOrder]; ++i) {
        TMusicItem& song = iSongs[iViews[EAlbumOrder][i]];
        if (Matches(song.iAlbum, aAlbum)) AddToList(&song);
    }
}

// An empty album gets no row but sets iHasUnnamed, which the calling list methods reset to 0
// before their loop.
void TMP3Engine::AddDistinctAlbum(TMusicItem* aSong) {
    if (!aSong->iAlbum[0]) {
        iHasUnnamed = 1;
        return;
    }
    // Only the last entry is compared, so songs of one album must follow each other in the view:
    // albums A, A, B give A, B, but A, B, A would give three rows.
    if (iListCount == 0 || iList[iListCount - 1]->iAlbum != aSong->iAlbum) AddToList(aSong);
}

void TMP3Engine::ListArtistAlbums(const char* aArtist) {
    ClearList(false);
    iHasUnnamed = 0;
    for (int32_t i = 0; i < iViewCounts[EDistinctAlbums]; ++i) {
        TMusicItem& song = iSongs[iViews[EDistinctAlbums][i]];
        if (Matches(song.iArtist, aArtist)) AddDistinctAlbum(&song);
    }
}

void TMP3Engine::ListArtistAlbumSongs(const char* aArtist, const char* aAlbum) {
    ClearList(false);
    for (int32_t i = 0; i < iViewCounts[EArtistOrder]; ++i) {
        TMusicItem& song = iSongs[iViews[EArtistOrder][i]];
        if (Matches(song.iArtist, aArtist) && Matches(song.iAlbum, aAlbum)) AddToList(&song);
    }
}

// Unlike ListArtists, this keeps the audio book flag, as do the two narrower genre lists below it.
void TMP3Engine::ListGenreArtists(const char* aGenre) {
    ClearList(true);
    for (int32_t i = 0; i < iViewCounts[EDistinctArtists]; ++i) {
        TMusicItem& song = iSongs[iViews[EDistinctArtists][i]];
        if (song.iArtist[0] && Matches(song.iGenre, aGenre)) AddToList(&song);
    }
}

void TMP3Engine::ListGenreArtistAlbums(const char* aGenre, const char* aArtist) {
    ClearList(true);
    iHasUnnamed = 0;
    for (int32_t i = 0; i < iViewCounts[EDistinctAlbums]; ++i) {
        TMusicItem& song = iSongs[iViews[EDistinctAlbums][i]];
        if (Matches(song.iGenre, aGenre) && Matches(song.iArtist, aArtist)) AddDistinctAlbum(&song);
    }
}

void TMP3Engine::ListGenreArtistAlbumSongs(const char* aGenre, const char* aArtist, const char* aAlbum) {
    ClearList(true);
    for (int32_t i = 0; i < iViewCounts[EGenreOrder]; ++i) {
        TMusicItem& song = iSongs[iViews[EGenreOrder][i]];
        if (Matches(song.iGenre, aGenre) && Matches(song.iArtist, aArtist) && Matches(song.iAlbum, aAlbum))
            AddToList(&song);
    }
}

// Walks every song in composer order instead of a view of distinct albums, so AddDistinctAlbum is
// what reduces the songs of an album to one row.
void TMP3Engine::ListComposerAlbums(const char* aComposer) {
    ClearList(false);
    iHasUnnamed = 0;
    for (int32_t i = 0; i < iViewCounts[EComposerOrder]; ++i) {
        TMusicItem& song = iSongs[iViews[EComposerOrder][i]];
        if (Matches(song.iComposer, aComposer)) AddDistinctAlbum(&song);
    }
}

void TMP3Engine::ListComposerAlbumSongs(const char* aComposer, const char* aAlbum) {
    ClearList(false);
    for (int32_t i = 0; i < iViewCounts[EComposerOrder]; ++i) {
        TMusicItem& song = iSongs[iViews[EComposerOrder][i]];
        if (Matches(song.iComposer, aComposer) && Matches(song.iAlbum, aAlbum)) AddToList(&song);
    }
}

// Without a file the folder's contents are listed; with one, the playlist file is read and its
// lines are matched to library songs. If the library is empty or the file can't be found or
// opened, the list stays empty.
void TMP3Engine::ListPlaylistSongs(const char* aFile, const char* aFolder) {
    ClearList(true);
    if (!aFile) {
        // A folder: the folders below it (at any depth), then its own songs.
        if (aFolder && !IsMusicFolderName(aFolder, false)) {
            // Only longer names can lie below the folder, which also keeps the folder out of its
            // own list. For the music folder this step is skipped and just its own songs follow.
            const size_t length = std::strlen(aFolder);
            for (int32_t f = 0; f < iFolderCount; ++f)
                if (std::strlen(iFolders[f].iFolder) > length && StartsWithBytes(iFolders[f].iFolder, aFolder))
                    AddToList(&iFolders[f]);
        }
        for (int32_t i = 0; i < iSongCount; ++i)
            if (iSongs[i].iFolder == aFolder) AddToList(&iSongs[i]);
        return;
    }
    if (iSongCount == 0) return;
    Tbuf<512> path;
    SongPath(aFolder, aFile, path);
    RGameFile file;
    if (path.Length() == 0 || file.Open(path) != 0) return;
    // What every line is compared against: the playlist's folder up to the
    // music folder's name, then that name.
    const int32_t slash = path.LocateReverse('\\') >= 0 ? path.LocateReverse('\\') : path.LocateReverse('/');
    Tptr directory;
    path.Left(directory, slash + 1);
    Tbuf<512> base;
    // If the music folder's name were "Music", a playlist in "D:\Music\Lists\" would give the head
    // "D:\" and the base "D:\Music"; a line "\Rock\a.mp3" would then become "D:\Music\Rock\a.mp3".
    // When the name isn't in the directory, it is added behind the whole directory.
    const int32_t musicAt = directory.Find(iMusicFolderName);
    if (musicAt >= 0) {
        Tptr head;
        directory.Left(head, musicAt);
        base.Copy(head);
    } else {
        base.Copy(directory);
    }
    base.Append(iMusicFolderName);
    // The songs by the hash of their file name, in library order.
    std::vector<std::vector<int32_t>> byHash(256);
    for (int32_t i = 0; i < iSongCount; ++i) byHash[size_t(FileHash(iSongs[i]))].push_back(i);

    char line[KPlaylistLineBytes + 1];
    Tbuf<1024> wanted, songPath;
    // Stops at the end of the file or when the list has as many entries as the library has songs.
    // A song named on two lines is added twice.
    while (iListCount < iSongCount && file.ReadWholeLine(line, int32_t(sizeof line)) >= 0) {
        const int32_t length = int32_t(std::strlen(line));
        int32_t last = -1;
        for (int32_t i = length - 1; i >= 0; --i)
            if (line[i] == '\\') {
                last = i;
                break;
            }
        // A lone backslash at the start doesn't count as a folder either: "\a.mp3" gives 0 and is
        // skipped, "a\b.mp3" gives 1 and goes on.
        if (last < 1) continue;  // no folder before the name
        Tbuf<512> name;
        name.CopyBytes(line + last + 1, length - last - 1);
        // The cleaned name is what gets hashed and compared, so the cleaning must come before
        // both.
        CleanTagText(name, true);
        if (name.Length() == 0) continue;
        const uint8_t hash = FileNameHash(name);
        wanted.Copy(base);
        Tptr folderPart(line, last + 1);
        wanted.Append(folderPart);
        wanted.Append(name);
        // The hash only narrows the search; the name is still compared. A song with a folder must
        // also match by full path, while one without a folder is accepted by name alone. The first
        // match in library order wins.
        for (int32_t index : byHash[hash]) {
            TMusicItem& song = iSongs[index];
            if (!EqualsTdesFolded(Tptr(song.iFile), name)) continue;
            if (song.iFolder && song.iFolder[0]) {
                SongPath(song.iFolder, song.iFile, songPath);
                if (!SameText(songPath, wanted)) continue;
            }
            AddToList(&song);
            break;
        }
    }
}

// Keeps the entries whose field begins with the text, then those that contain it further on, each
// group in its old order. Filtering Rock, Metro, Roxy by "ro" gives Rock, Roxy, Metro. Kinds not
// named in the switch are filtered by title.
void TMP3Engine::FilterList(const Tdes& aText, int32_t aKind) {
    const char* TMusicItem::*field = &TMusicItem::iTitle;
    switch (aKind) {
    case EMusicArtists:
    case EMusicGenreArtists:
        field = &TMusicItem::iArtist;
        break;
    case EMusicAlbums:
    case EMusicArtistAlbums:
    case EMusicGenreArtistAlbums:
    case EMusicComposerAlbums:
        field = &TMusicItem::iAlbum;
        break;
    case EMusicGenres:
        field = &TMusicItem::iGenre;
        break;
    case EMusicComposers:
        field = &TMusicItem::iComposer;
        break;
    default:
        break;
    }
    // Room for at least one pointer is asked for, so an empty list doesn't request zero bytes. If
    // memory runs out the list is emptied and the observer told.
    auto** later = static_cast<TMusicItem**>(SysAlloc(size_t(iListCount > 0 ? iListCount : 1) * sizeof(TMusicItem*)));
    if (!later) {
        iListCount = 0;
        if (iObserver) iObserver->OnError(KErrNoMemory);
        return;
    }
    const int32_t length = aText.Length();
    int32_t first = 0, second = 0;
    for (int32_t i = 0; i < iListCount; ++i) {
        TMusicItem* item = iList[i];
        const char* value = item->*field;
        const Tptr text(value ? value : "");
        Tptr head;
        text.Left(head, length);
        // A value shorter than the text gives a shorter head and fails here. Writing into iList
        // while reading it works because first never gets ahead of i.
        if (head.Length() == length && EqualsTdesFolded(head, aText)) iList[first++] = item;
        else if (FindFolded(text, aText) > 0) later[second++] = item;
    }
    for (int32_t i = 0; i < second; ++i) iList[first + i] = later[i];
    iListCount = first + second;
    SysFree(later);
}

// Copies the list into the queue, leaving out entries without a file, which can't be played.
// iCurrent isn't touched, so the caller has to select a song afterwards or leave it to Play to
// correct a position out of range.
void TMP3Engine::QueueList() {
    iQueueCount = 0;
    const int32_t limit = iAudioBookList ? iAudioBookCount : iSongCount;
    for (int32_t i = 0; i < iListCount && iQueueCount < limit && iQueueCount < iSongCapacity; ++i)
        if (iList[i]->iFile) iQueue[iQueueCount++] = iList[i];
    // The stored position belongs to the song that was playing before; without this the new
    // queue's song would start in its middle.
    if (iSuspendedWithMusic) iResumePosition = 0;
}

// Leaves aOut empty when there is no file name, so callers test its length. The music folder's own
// name is checked first, even for audio books: there the file name alone is searched for. After
// that an audio book's file is taken as the complete path.
void TMP3Engine::SongPath(const char* aFolder, const char* aFile, Tdes& aOut) {
    aOut.SetLength(0);
    if (!aFile) return;
    const Tptr file(aFile);
    CFileManager::CDirectoryAdder adder(KMusicFolderKind);
    if (IsMusicFolderName(aFolder, true)) {
        FindFileInDirectories(aOut, adder, file, 0);
        return;
    }
    if (iAudioBookList) {
        aOut.Copy(file);
        return;
    }
    Tbuf<1024> relative;
    if (aFolder) {
        const Tptr folder(aFolder);
        const int32_t n = iMusicFolderName.Length();
        Tptr head;
        folder.Left(head, n);
        // The music folder's name is cut from the front of the folder: with "Music\" as the name,
        // "Music\Rock\" and "a.mp3" give "Rock\a.mp3". A folder that begins otherwise is used
        // whole.
        if (n > 0 && head.Length() == n && CompareStoredCaseless(Tbuf<512>(head).PtrZ(), Tbuf<512>(iMusicFolderName).PtrZ()) == 0) {
            Tptr rest;
            folder.Mid(rest, n);
            relative.Copy(rest);
        } else {
            relative.Copy(folder);
        }
    }
    // No separator is put in between, so the folder text must end with one.
    relative.Append(file);
    FindFileInDirectories(aOut, adder, relative, 0);
}
