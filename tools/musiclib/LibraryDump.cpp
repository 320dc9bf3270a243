/*
 * Runs an MP3 engine's load to its end while timing the steps, then writes the library to a stream
 * as plain text. The printing rests on the engine's one current list: a List call fills it, and
 * the helpers print whatever it holds at that moment. So each list is printed before the next List
 * call, and entries needed later are copied out first. Those saved entries supply the names that
 * cut the deeper lists, from artist to albums to songs.
 */
#include "tools/musiclib/LibraryDump.h"

#include <cstring>

#include "foundation/active/Active.h"
#include "foundation/text/Tdes.h"
#include "music/mp3/MP3Engine.h"

// Null and a text that ToUtf8 refuses both come back empty, so a dump shows them just like an
// empty text. The buffer has three bytes for each unit of length and four spare: length 10 gives
// 34 bytes.
std::string MusicTextUtf8(const char* aText) {
    if (!aText) return "";
    const Tptr text(aText);
    std::string out(size_t(text.Length()) * 3 + 4, '\0');
    if (!text.ToUtf8(out.data(), int32_t(out.size()))) return "";
    // The buffer was sized for the longest result and filled with zeros, so it is cut at the first
    // zero; otherwise the padding would be printed too.
    out.resize(std::strlen(out.c_str()));
    return out;
}

// The loop has no other way out than an answer above KLoadDone; an answer equal to it still leads
// to another step. The final step is counted and timed as well: steps of 3, 12 and 5 ms give
// iSteps 3, a longest step of 12 and a total of about 20.
TLoadFigures LoadWholeLibrary(TMP3Engine& aEngine) {
    TLoadFigures figures;
    const int64_t start = TickCountMs();
    for (;;) {
        const int64_t before = TickCountMs();
        const int32_t progress = aEngine.LoadStep();
        const int64_t took = TickCountMs() - before;
        if (took > figures.iLongestStepMs) figures.iLongestStepMs = took;
        ++figures.iSteps;
        if (progress > TMP3Engine::KLoadDone) break;
    }
    figures.iTotalMs = TickCountMs() - start;
    return figures;
}

namespace {

std::string Q(const char* aText) { return "\"" + MusicTextUtf8(aText) + "\""; }

void Song(std::ostream& aOut, const TMusicItem& aSong) {
    aOut << "    " << TMP3Engine::TrackNumber(aSong) << ". " << Q(aSong.iTitle) << " artist " << Q(aSong.iArtist)
         << " album " << Q(aSong.iAlbum) << " genre " << Q(aSong.iGenre) << " composer " << Q(aSong.iComposer)
         << " file " << Q(aSong.iFolder) << " " << Q(aSong.iFile) << "\n";
}

// aField picks the one text printed for each item; null prints the whole song line instead.
void Items(std::ostream& aOut, TMP3Engine& aEngine, const char* TMusicItem::*aField) {
    for (int32_t i = 0; i < aEngine.ListCount(); ++i) {
        const TMusicItem& item = *aEngine.ListItem(i, 0);
        if (aField) aOut << "    " << Q(item.*aField) << "\n";
        else Song(aOut, item);
    }
}

// aKind is just printed as the list's number, while the count comes from the current list, so the
// List call must come first.
void Header(std::ostream& aOut, int32_t aKind, const std::string& aWhat, TMP3Engine& aEngine) {
    aOut << "list " << aKind << " " << aWhat << ": " << aEngine.ListCount() << "\n";
}

// The entries of a list, kept (the engine's list changes as lists are cut).
std::vector<TMusicItem*> Entries(TMP3Engine& aEngine) {
    // Copies pointers, not items: the texts stay in the engine's items and must remain readable
    // while later lists are built.
    std::vector<TMusicItem*> items;
    for (int32_t i = 0; i < aEngine.ListCount(); ++i) items.push_back(aEngine.ListItem(i, 0));
    return items;
}

} // namespace

void DumpLibrary(TMP3Engine& aEngine, std::ostream& aOut, const std::vector<TListFilter>& aFilters) {
    aOut << "songs " << aEngine.SongCount() << " artists " << aEngine.ArtistCount() << " albums "
         << aEngine.AlbumCount() << " genres " << aEngine.GenreCount() << " composers " << aEngine.ComposerCount()
         << " playlists " << aEngine.PlaylistCount() << " audio books " << aEngine.AudioBookCount() << " load error "
         << aEngine.LoadError() << "\n";

    aEngine.ListAllSongs();
    Header(aOut, 0, "all songs", aEngine);
    Items(aOut, aEngine, nullptr);

    aEngine.ListArtists();
    // Saved for the loops further down, which run after other lists have replaced this one.
    const auto artists = Entries(aEngine);
    Header(aOut, 1, "artists", aEngine);
    Items(aOut, aEngine, &TMusicItem::iArtist);
    aEngine.ListAlbums();
    const auto albums = Entries(aEngine);
    Header(aOut, 2, "albums", aEngine);
    Items(aOut, aEngine, &TMusicItem::iAlbum);
    aEngine.ListGenres();
    const auto genres = Entries(aEngine);
    Header(aOut, 3, "genres", aEngine);
    Items(aOut, aEngine, &TMusicItem::iGenre);
    aEngine.ListComposers();
    const auto composers = Entries(aEngine);
    Header(aOut, 4, "composers", aEngine);
    Items(aOut, aEngine, &TMusicItem::iComposer);

    for (const TMusicItem* album : albums) {
        aEngine.ListAlbumSongs(album->iAlbum);
        Header(aOut, 5, "songs of album " + Q(album->iAlbum), aEngine);
        Items(aOut, aEngine, nullptr);
    }
    for (const TMusicItem* artist : artists) {
        aEngine.ListArtistAlbums(artist->iArtist);
        // Must be taken before the inner loop, whose first call replaces the list of albums.
        const auto artistAlbums = Entries(aEngine);
        // ListHasUnnamed is asked here, while this artist's albums are still the current list.
        Header(aOut, 6, "albums of artist " + Q(artist->iArtist) + " unnamed " + std::to_string(aEngine.ListHasUnnamed()),
               aEngine);
        Items(aOut, aEngine, &TMusicItem::iAlbum);
        for (const TMusicItem* album : artistAlbums) {
            aEngine.ListArtistAlbumSongs(artist->iArtist, album->iAlbum);
            Header(aOut, 7, "songs of " + Q(artist->iArtist) + " " + Q(album->iAlbum), aEngine);
            Items(aOut, aEngine, nullptr);
        }
    }
    // Three levels deep: a genre with 2 artists of 3 albums each prints one list 8, two lists 9
    // and six lists 10.
    for (const TMusicItem* genre : genres) {
        aEngine.ListGenreArtists(genre->iGenre);
        const auto genreArtists = Entries(aEngine);
        Header(aOut, 8, "artists of genre " + Q(genre->iGenre), aEngine);
        Items(aOut, aEngine, &TMusicItem::iArtist);
        for (const TMusicItem* artist : genreArtists) {
            aEngine.ListGenreArtistAlbums(genre->iGenre, artist->iArtist);
            const auto genreAlbums = Entries(aEngine);
            Header(aOut, 9, "albums of " + Q(genre->iGenre) + " " + Q(artist->iArtist), aEngine);
            Items(aOut, aEngine, &TMusicItem::iAlbum);
            for (const TMusicItem* album : genreAlbums) {
                aEngine.ListGenreArtistAlbumSongs(genre->iGenre, artist->iArtist, album->iAlbum);
                Header(aOut, 10, "songs of " + Q(genre->iGenre) + " " + Q(artist->iArtist) + " " + Q(album->iAlbum),
                       aEngine);
                Items(aOut, aEngine, nullptr);
            }
        }
    }
    for (const TMusicItem* composer : composers) {
        aEngine.ListComposerAlbums(composer->iComposer);
        const auto composerAlbums = Entries(aEngine);
        Header(aOut, 11, "albums of composer " + Q(composer->iComposer), aEngine);
        Items(aOut, aEngine, &TMusicItem::iAlbum);
        for (const TMusicItem* album : composerAlbums) {
            aEngine.ListComposerAlbumSongs(composer->iComposer, album->iAlbum);
            Header(aOut, 12, "songs of " + Q(composer->iComposer) + " " + Q(album->iAlbum), aEngine);
            Items(aOut, aEngine, nullptr);
        }
    }

    aEngine.ListPlaylists();
    const auto playlists = Entries(aEngine);
    Header(aOut, 13, "playlists", aEngine);
    for (const TMusicItem* entry : playlists)
        aOut << "    " << (entry->iFile ? "playlist " : "folder ") << Q(entry->iTitle) << " in " << Q(entry->iFolder) << "\n";
    for (const TMusicItem* entry : playlists) {
        // For a folder entry iFile is null, so the folder alone says what to list.
        aEngine.ListPlaylistSongs(entry->iFile, entry->iFolder);
        Header(aOut, 14, "songs of " + Q(entry->iTitle), aEngine);
        for (int32_t i = 0; i < aEngine.ListCount(); ++i) {
            const TMusicItem& item = *aEngine.ListItem(i, 0);
            // A folder inside the list gets one line and is not opened from here.
            if (item.iFile) Song(aOut, item);
            else aOut << "    folder " << Q(item.iTitle) << " " << Q(item.iFolder) << "\n";
        }
    }
    aEngine.ListAudioBooks();
    Header(aOut, 15, "audio books", aEngine);
    Items(aOut, aEngine, nullptr);

    for (const TListFilter& filter : aFilters) {
        // The full list is built anew for each filter, so filters don't add up: a second filter on
        // artists starts from all artists again.
        switch (filter.iKind) {
        case 1: aEngine.ListArtists(); break;
        case 2: aEngine.ListAlbums(); break;
        case 3: aEngine.ListGenres(); break;
        case 4: aEngine.ListComposers(); break;
        default: aEngine.ListAllSongs(); break;
        }
        Tbuf<256> text;
        Tptr view;
        text.CopyFromUtf8(view, filter.iText.c_str(), int32_t(filter.iText.size()));
        aEngine.FilterList(text, filter.iKind);
        // The filter text is UTF-8 already, so it is quoted here directly and not through Q, which
        // converts a stored text.
        Header(aOut, filter.iKind, "filtered by \"" + filter.iText + "\"", aEngine);
        // Stays null for kind 0, which makes Items print whole songs, matching the default case
        // above.
        const char* TMusicItem::*field = nullptr;
        if (filter.iKind == 1) field = &TMusicItem::iArtist;
        if (filter.iKind == 2) field = &TMusicItem::iAlbum;
        if (filter.iKind == 3) field = &TMusicItem::iGenre;
        if (filter.iKind == 4) field = &TMusicItem::iComposer;
        Items(aOut, aEngine, field);
    }
}
