/*
 * Runs the music menu and chains the browse lists into paths such as artist, album, song, play. An
 * activated item goes to OnItemActivated, which fills the shared iBrowse request and opens a list.
 * When that list closes, ChildResult reads iChosen and either goes one step deeper, one step back
 * or on to PlayChosen. Update meanwhile drives the loading of the library and rebuilds the page
 * when its state changes. The small helpers at the top are shared with the other music screens.
 */
#include <cstdio>
#include <cstring>

#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "device/language/StringNames.h"
#include "music/MusicServer.h"
#include "music/ipod/IPODEngine.h"
#include "screens/music/MusicScreens.h"
#include "ui/factory/GadgetFactory.h"

namespace music_screens {

// BuildPage relies on a negative number coming back for a name that is no language text.
int32_t TextOf(const char* aName) { return StringNumberOfName(aName); }

// The result is null without an environment or a server, so callers test it before use.
CMusicServer* Server(const CAnyGadget& aGadget) {
    return aGadget.Environment() ? aGadget.Environment()->MusicServer() : nullptr;
}

// The feature must be enabled and the iPod must also be the current source. Code that casts the
// engine to CIPODEngine asks this first.
int32_t IsIpodSource(const CAnyGadget& aGadget) {
    CMusicServer* server = Server(aGadget);
    return server && aGadget.IsFeatureEnabled(CMusicServer::KFeatureIpod) && server->Source() == CMusicServer::KSourceIpod
               ? 1
               : 0;
}

// Fills %d from aNumbers in order and puts the same aText at each %s. "%d%% of %d" with 40 and 12
// gives "40% of 12". Missing numbers print as 0, a null text as nothing, and any other % sequence
// is copied as it stands.
void FillText(Tdes& aOut, const char* aFormat, const int32_t* aNumbers, int32_t aCount, const char* aText) {
    aOut.SetLength(0);
    char buffer[512];
    int32_t used = 0, next = 0;
    // Stopping 16 bytes early leaves room for the longest int, 11 characters and the terminator.
    // snprintf therefore never cuts a number short, and its return value can be added to used.
    for (const char* p = aFormat ? aFormat : ""; *p && used < int32_t(sizeof buffer) - 16; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            buffer[used++] = '%';
            ++p;
        } else if (p[0] == '%' && p[1] == 'd') {
            const int32_t value = next < aCount ? aNumbers[next] : 0;
            ++next;
            used += std::snprintf(buffer + used, sizeof buffer - size_t(used), "%d", int(value));
            ++p;
        } else if (p[0] == '%' && p[1] == 's') {
            // A long text may fill the buffer up to its last byte, which stays free for the
            // terminator. The outer loop then ends, and the rest of the format is dropped.
            const char* text = aText ? aText : "";
            while (*text && used < int32_t(sizeof buffer) - 1) buffer[used++] = *text++;
            ++p;
        } else {
            buffer[used++] = *p;
        }
    }
    buffer[used] = 0;
    aOut.CopyZ(buffer);
}

}  // namespace music_screens

using music_screens::IsIpodSource;
using music_screens::Server;
using music_screens::TextOf;

namespace {
// Gives each screen class a plain function with the same signature, whose address can be
// registered as its maker.
template <class T> CGadget* New(CGameEnvironment& aEnvironment) { return new T(&aEnvironment); }
}  // namespace

// Screens are opened by number alone, so a class must be registered here before OpenGadget is
// called with its number.
void AddMusicScreenClasses() {
    AddScreenClass(CMenuMP3::KGadgetNumber, &New<CMenuMP3>);
    AddScreenClass(CBrowseMP3::KGadgetNumber, &New<CBrowseMP3>);
    AddScreenClass(CMp3Slider::KGadgetNumber, &New<CMp3Slider>);
    AddScreenClass(CIPODConnectGadget::KGadgetNumber, &New<CIPODConnectGadget>);
}

namespace {
constexpr int32_t KMusicIcons = 0x1CC;
constexpr int32_t KFlashShort = 1500;
constexpr int32_t KFlashLong = 3000;
constexpr int32_t KOverlayNoLayout = 0x400;
}  // namespace

CMenuMP3::CMenuMP3(CGameEnvironment* aEnvironment) : CGenericIconMenuGadget(aEnvironment) { iClassName = "CMenuMP3"; }

void CMenuMP3::Start(void* aParameters) {
    iParams = aParameters ? static_cast<TParamsMusicMenu*>(aParameters) : &iOwnParams;
    // The own parameters may still hold values from an earlier use, whereas passed ones are the
    // caller's and are kept.
    if (!aParameters) iOwnParams.Reset();
    // The menu's state lives inside the parameters, so a caller that keeps them also keeps the
    // state.
    iMenuState = &iParams->iMenu;
    iBrowse.iPickMode = iParams->iWords[2];
    CMusicServer* server = Server(*this);
    if (server) {
        server->SetObserver(this);
        // The change is taken once, so a later start does not see it again. The remembered rows
        // belong to the old source's lists and would point at unrelated entries.
        if (server->ActiveEngine() && server->SourceChanged()) {
            server->TakeSourceChanged();
            iProgress = server->LoadStep();
            iBrowse.ForgetRows();
        }
    }
    Prepare();
    // Opens the playing screen at once if asked to. Music that the user paused does not count, but
    // music paused for another reason does.
    if (server && (iParams->iWords[0] & TParamsMusicMenu::KNowPlayingAtOnce) && server->IsActive() &&
        !(server->IsPaused() && server->IsPausedByUser()))
        HandleCommand(KPlayCommand);
}

// Returns -1 for no button. The pause is tested before IsActive, so that music which is paused but
// still active offers to resume. Update compares this result with iShownButton to notice a change.
int32_t CMenuMP3::TitleButtonText() {
    CMusicServer* server = Server(*this);
    if (!server || (server->SongCount() == 0 && server->AudioBookCount() == 0)) return -1;
    if (server->IsPausedByUser()) return TextOf("StrResume");
    if (server->IsActive()) return TextOf("StrNowPlaying");
    return -1;
}

void CMenuMP3::BuildPage() {
    CMusicServer* server = Server(*this);
    const int32_t finished = (Controller() && (Controller()->OverlayMask() & KOverlayNoLayout)) ? -1 : TextOf("StrFinished");
    SetTitle(-1, finished, 0);
    // The heading is chosen in order: the caller's text, then the source's name. An empty library
    // replaces either of them further down.
    if (iParams && iParams->iWords[1] >= 0) {
        SetMessageText(GetText(iParams->iWords[1]));
    } else if (server) {
        // A source names itself by a language text's name or by its own name.
        const char* name = server->SourceName();
        const int32_t number = TextOf(name);
        SetMessageText(number >= 0 ? GetText(number) : name);
    }
    iShownButton = TitleButtonText();
    SetExtraButtons(iShownButton, -1);
    iBuiltEmpty = server && server->SongCount() == 0 && server->AudioBookCount() == 0;
    if (iBuiltEmpty) {
        SetMessageTextId(TextOf("StrNoSongsFound"));
        iProgress = server->LoadStep();
        // An empty library is announced only once loading has finished without an error; before
        // that, songs may still turn up.
        if (iProgress >= 100 && server->LoadError() == 0 && !server->IsBusy())
            FlashTextById(TextOf("StrNoSongsFound"), KFlashShort);
    }
    auto add = [this](int32_t aCommand, const char* aText, int32_t aIcon) {
        const int32_t texts[5] = {TextOf(aText), -1, -1, -1, -1};
        AddItem(aCommand, MakeImageId(KMusicIcons, aIcon), texts);
    };
    if (iCurrentPage == 0) {
        BeginItems(-1, -2, 1);
        add(KPlaylists, "StrPlaylist", 19);
        add(KArtists, "StrArtist", 1);
        add(KAlbums, "StrAlbum", 0);
        add(KAllSongs, "StrTitle", 21);
        add(KGenres, "StrGenre", 4);
        add(KAudioBooks, "StrAudioBookIconTitle", 2);
        return;
    }
    BeginItems(0, 0, -2);
    add(KNowPlaying, "StrNowPlaying", 21);
    const int32_t none[5] = {-1, -1, -1, -1, -1};
    AddItem(-2, -1, none);
}

// Items that depend on a count need both entries and a finished load: 12 artists at 60 percent are
// still dimmed, and at 100 they are available.
int32_t CMenuMP3::ItemState(int32_t aCommand) {
    CMusicServer* server = Server(*this);
    if (!server) return KStateDimmed;
    const int32_t loaded = iProgress >= 100;
    auto counted = [loaded](int32_t aCount) { return aCount != 0 && loaded ? KStateAvailable : KStateDimmed; };
    switch (aCommand) {
        case KPlaylists: return counted(server->PlaylistCount());
        case KAllSongs: return counted(server->SongCount());
        case KAlbums: return counted(server->AlbumCount());
        case KArtists: return counted(server->ArtistCount());
        case KGenres: return counted(server->GenreCount());
        case KComposers: return counted(server->ComposerCount());
        case KAudioBooks:
        case KAudioBooks2: {
            // Audio books cannot be picked when the menu only serves to choose a song for its
            // caller.
            if (iBrowse.iPickMode) return KStateDimmed;
            if (server->AudioBookCount() != 0 && loaded) return KStateAvailable;
            // An iPod that supports audio books keeps the item available even with a count of 0.
            if (IsIpodSource(*this) && loaded) {
                auto* ipod = static_cast<CIPODEngine*>(server->GetEngine(CMusicServer::KSourceIpod));
                if (ipod && ipod->Manager() && ipod->Manager()->SupportsFeature(CIPODManager::KFeatureAudioBooks))
                    return KStateAvailable;
            }
            return KStateDimmed;
        }
        default: return KStateAvailable;
    }
}

void CMenuMP3::Update() {
    CGenericIconMenuGadget::Update();
    CMusicServer* server = Server(*this);
    if (!server) return;
    // Values up to 100 mean that loading is still being followed; 101 means it is done, and
    // LoadStep is no longer called from here.
    if (iProgress <= 100) {
        const int32_t progress = server->LoadStep();
        if (progress <= 100 && server->LoadError() == 0) {
            const int32_t numbers[3] = {progress, server->SongCount(), server->AudioBookCount()};
            music_screens::FillText(iProgressText, GetText(TextOf("StrConstructLib3")), numbers, 3);
            ShowFlashMessage(iProgressText.PtrZ(), KFlashShort);
        }
        if (progress >= 100) {
            // Loaded: the items become available without reopening the menu.
            iProgress = 100;
            SetPage(iCurrentPage);
            iProgress = 101;
            ClearFlashMessage();
        } else {
            iProgress = progress;
        }
    }
    // The heading tells of no songs only while there are none: songs found
    // while the library loads give the source's name back.
    const int32_t empty = server->SongCount() == 0 && server->AudioBookCount() == 0;
    // BuildPage renews both iShownButton and iBuiltEmpty, so one change causes one rebuild and not
    // one at each update.
    if (TitleButtonText() != iShownButton || (iBuiltEmpty && !empty)) SetPage(iCurrentPage);
}

// Only the fields of this one list are set. The filters and remembered rows in iBrowse stay, which
// is how going back finds the earlier list and position. The command is passed along because
// ChildResult uses it to know which list has closed.
void CMenuMP3::OpenBrowse(int32_t aCommand, int32_t aKind, int32_t aCaption, const char* aCaptionText,
                          int32_t aAllEntries) {
    iBrowse.iKind = aKind;
    iBrowse.iCaptionNumber = aCaption;
    iBrowse.iCaption.SetLength(0);
    // The caption is copied because the text may belong to an item of the list that the browse
    // screen is about to replace.
    if (aCaptionText) iBrowse.iCaption.CopyZ(aCaptionText);
    iBrowse.iAllEntries = aAllEntries;
    iBrowse.iAudioBook = aKind == EMusicAudioBooks;
    iBrowse.iChosen = nullptr;
    OpenGadget(CBrowseMP3::KGadgetNumber, &iBrowse, aCommand);
}

// Serves both the user's taps and ChildResult, which calls it with the commands for the deeper
// lists. Lists that lead to a narrower one get an "all entries" row; song lists and playlists do
// not.
void CMenuMP3::OnItemActivated(int32_t aCommand) {
    CMusicServer* server = Server(*this);
    if (!server) return;
    const TMusicItem* chosen = iBrowse.iChosen;
    switch (aCommand) {
        case KPlaylists: OpenBrowse(aCommand, EMusicPlaylists, TextOf("StrPlaylist"), nullptr, 0); return;
        case KPlaylistSongs:
            OpenBrowse(aCommand, EMusicPlaylistSongs, TextOf("StrTitle"), chosen ? chosen->iTitle : nullptr, 0);
            return;
        case KAllSongs: OpenBrowse(aCommand, EMusicAllSongs, TextOf("StrTitle"), nullptr, 0); return;
        case KAlbums: OpenBrowse(aCommand, EMusicAlbums, TextOf("StrAlbum"), nullptr, 1); return;
        case KAlbumSongs: OpenBrowse(aCommand, EMusicAlbumSongs, TextOf("StrTitle"), iBrowse.iAlbum, 0); return;
        case KArtists: OpenBrowse(aCommand, EMusicArtists, TextOf("StrArtist"), nullptr, 1); return;
        case KArtistAlbums: OpenBrowse(aCommand, EMusicArtistAlbums, TextOf("StrAlbum"), iBrowse.iArtist, 1); return;
        case KArtistAlbumSongs:
            OpenBrowse(aCommand, EMusicArtistAlbumSongs, TextOf("StrTitle"), iBrowse.iAlbum, 0);
            return;
        case KGenres: OpenBrowse(aCommand, EMusicGenres, TextOf("StrGenre"), nullptr, 1); return;
        case KGenreArtists: OpenBrowse(aCommand, EMusicGenreArtists, TextOf("StrArtist"), iBrowse.iGenre, 1); return;
        case KGenreArtistAlbums:
            OpenBrowse(aCommand, EMusicGenreArtistAlbums, TextOf("StrAlbum"), iBrowse.iArtist, 1);
            return;
        case KGenreArtistAlbumSongs:
            OpenBrowse(aCommand, EMusicGenreArtistAlbumSongs, TextOf("StrTitle"), iBrowse.iAlbum, 0);
            return;
        case KComposers: OpenBrowse(aCommand, EMusicComposers, TextOf("StrComposer"), nullptr, 1); return;
        case KComposerAlbums:
            OpenBrowse(aCommand, EMusicComposerAlbums, TextOf("StrAlbum"), iBrowse.iComposer, 1);
            return;
        case KComposerAlbumSongs:
            OpenBrowse(aCommand, EMusicComposerAlbumSongs, TextOf("StrTitle"), iBrowse.iAlbum, 0);
            return;
        case KAudioBooks:
        case KAudioBooks2:
            // An audio book item can be activated while dimmed; for an iPod this is answered with
            // a message instead of an empty list.
            if (IsIpodSource(*this) && ItemState(aCommand) != KStateAvailable) {
                FlashTextById(TextOf("StriPodFeatureNotSupported"), KFlashShort);
                return;
            }
            OpenBrowse(aCommand, EMusicAudioBooks, TextOf("StrAudioBookIconTitle"), nullptr, 0);
            return;
        case KPlayChosen: PlayChosen(); return;
        case KNowPlaying:
            // Mode 0 shows what already plays, whereas PlayChosen passes 1 or 2 when it starts
            // something.
            iPlay.iMode = 0;
            iPlay.iAudioBook = server->IsAudioBookPlaying();
            OpenGadget(CMp3Slider::KGadgetNumber, &iPlay, KNowPlaying);
            return;
        default: return;
    }
}

void CMenuMP3::PlayChosen() {
    CMusicServer* server = Server(*this);
    if (!server) return;
    server->QueueList();
    if (iBrowse.iPickMode) {
        // In pick mode the choice goes back as folder and file joined without a separator:
        // "/music/" and "a.mp3" give "/music/a.mp3". Without a choice the caller's text stays as
        // it was.
        if (iBrowse.iChosen && iParams) {
            iParams->iText.SetLength(0);
            if (iBrowse.iChosen->iFolder) iParams->iText.CopyZ(iBrowse.iChosen->iFolder);
            if (iBrowse.iChosen->iFile) iParams->iText.Append(Tptr(iBrowse.iChosen->iFile));
        }
        Close();
        return;
    }
    // The choice is made in the queue, so QueueList has to run first. A null choice arrives here
    // when HandleCommand plays the whole library.
    server->SelectItem(iBrowse.iChosen, 0);
    iPlay.iMode = server->InterruptionState() == 1 ? 2 : 1;
    iPlay.iAudioBook = iBrowse.iAudioBook;
    OpenGadget(CMp3Slider::KGadgetNumber, &iPlay, KNowPlaying);
}

// A choice leads one step deeper and a cancel one step back. From the songs of an artist's album,
// a choice plays, while a cancel reopens that artist's albums. A cancel in a first list falls out
// of the switch and rebuilds the menu page.
void CMenuMP3::ChildResult(int32_t aCode) {
    TMusicItem* chosen = iBrowse.iChosen;
    // Stores the chosen value as the filter for the next list. If it differs, the rows remembered
    // for the deeper lists are reset, since they belong to another artist or album. Addresses are
    // compared, not letters, so an equal text stored elsewhere counts as new and the list merely
    // starts at the top.
    auto next = [&](int32_t aNext, const char*& aFilter, const char* aValue, std::initializer_list<int32_t> aDeeper) {
        if (aFilter != aValue) {
            aFilter = aValue;
            for (int32_t kind : aDeeper) iBrowse.iRows[kind] = 0;
        }
        OnItemActivated(aNext);
    };
    switch (aCode) {
        case KPlaylists:
            if (!chosen) break;
            // A playlist is identified by file and folder together, so it needs its own comparison
            // in place of next.
            if (iBrowse.iPlaylistFile != chosen->iFile || iBrowse.iPlaylistFolder != chosen->iFolder) {
                iBrowse.iPlaylistFile = chosen->iFile;
                iBrowse.iPlaylistFolder = chosen->iFolder;
                iBrowse.iRows[EMusicPlaylistSongs] = 0;
            }
            OnItemActivated(KPlaylistSongs);
            return;
        case KAlbums:
            if (chosen) return next(KAlbumSongs, iBrowse.iAlbum, chosen->iAlbum, {EMusicAlbumSongs});
            break;
        case KArtists:
            if (chosen) return next(KArtistAlbums, iBrowse.iArtist, chosen->iArtist, {EMusicArtistAlbums, EMusicArtistAlbumSongs});
            break;
        case KArtistAlbums:
            if (chosen) return next(KArtistAlbumSongs, iBrowse.iAlbum, chosen->iAlbum, {EMusicArtistAlbumSongs});
            return OnItemActivated(KArtists);
        case KGenres:
            if (chosen) return next(KGenreArtists, iBrowse.iGenre, chosen->iGenre, {EMusicGenreArtists, EMusicGenreArtistAlbums, EMusicGenreArtistAlbumSongs});
            break;
        case KGenreArtists:
            if (chosen) return next(KGenreArtistAlbums, iBrowse.iArtist, chosen->iArtist, {EMusicGenreArtistAlbums, EMusicGenreArtistAlbumSongs});
            return OnItemActivated(KGenres);
        case KGenreArtistAlbums:
            if (chosen) return next(KGenreArtistAlbumSongs, iBrowse.iAlbum, chosen->iAlbum, {EMusicGenreArtistAlbumSongs});
            return OnItemActivated(KGenreArtists);
        case KComposers:
            if (chosen) return next(KComposerAlbums, iBrowse.iComposer, chosen->iComposer, {EMusicComposerAlbums, EMusicComposerAlbumSongs});
            break;
        case KComposerAlbums:
            if (chosen) return next(KComposerAlbumSongs, iBrowse.iAlbum, chosen->iAlbum, {EMusicComposerAlbumSongs});
            return OnItemActivated(KComposers);
        case KAllSongs:
            if (chosen) return OnItemActivated(KPlayChosen);
            break;
        case KPlaylistSongs:
            if (chosen) return OnItemActivated(KPlayChosen);
            return OnItemActivated(KPlaylists);
        case KAlbumSongs:
            if (chosen) return OnItemActivated(KPlayChosen);
            return OnItemActivated(KAlbums);
        case KArtistAlbumSongs:
            if (chosen) return OnItemActivated(KPlayChosen);
            return OnItemActivated(KArtistAlbums);
        case KGenreArtistAlbumSongs:
            if (chosen) return OnItemActivated(KPlayChosen);
            return OnItemActivated(KGenreArtistAlbums);
        case KComposerAlbumSongs:
            if (chosen) return OnItemActivated(KPlayChosen);
            return OnItemActivated(KComposerAlbums);
        case KAudioBooks:
        case KAudioBooks2:
            if (chosen) return OnItemActivated(KPlayChosen);
            break;
        case KNowPlaying:
            // A caller can ask for the whole menu to close along with the playing screen;
            // otherwise the menu returns to its first page.
            if (iParams && (iParams->iWords[0] & TParamsMusicMenu::KCloseAfterNowPlaying)) {
                Close();
                return;
            }
            iCurrentPage = 0;
            break;
        default: break;
    }
    SetPage(iCurrentPage);
}

int32_t CMenuMP3::HandleCommand(int32_t aCode) {
    // The title bar's button (released, it sends 14) plays or shows what plays.
    if (aCode == KTitleButtonCommand && iShownButton >= 0) aCode = KPlayCommand;
    if (aCode != KPlayCommand) return CGenericIconMenuGadget::HandleCommand(aCode);
    CMusicServer* server = Server(*this);
    if (!server) return 1;
    // With a button shown and a filled queue, the playing screen opens. Otherwise all songs are
    // listed and played with no particular one chosen, and iAudioBook is cleared so that an
    // earlier audio book choice does not carry over.
    if (iShownButton >= 0 && server->QueueCount() != 0) {
        OnItemActivated(KNowPlaying);
    } else {
        server->ListAllSongs();
        iBrowse.iChosen = nullptr;
        iBrowse.iAudioBook = 0;
        OnItemActivated(KPlayChosen);
    }
    return 1;
}

void CMenuMP3::OnError(int32_t aCode) {
    CMusicServer* server = Server(*this);
    const int32_t text = MusicErrorText(aCode, server ? server->IsAudioBookMode() : 0);
    if (text >= 0) FlashTextById(text, KFlashLong);
}

void CMenuMP3::DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot, const int32_t* aIndex) {
    CGenericIconMenuGadget::DescribeHotspotForScript(aWriter, aHotspot, aIndex);
    // The picture of an item, as image set and frame.
    if (aIndex && *aIndex >= KFirstCell && *aIndex < KFirstCell + ItemCount()) {
        const int32_t image = Item(*aIndex - KFirstCell).iImage;
        char icon[24];
        std::snprintf(icon, sizeof icon, "%d/%d", int(image >> 16), int(image & 0xFFFF));
        aWriter.WriteString("icon", image > 0 ? icon : "-");
    }
}

void CMenuMP3::Close() {
    // The server must let go of this menu before it closes, or later callbacks would go to a
    // closed screen.
    if (CMusicServer* server = Server(*this)) server->SetObserver(nullptr);
    CGenericIconMenuGadget::Close();
}
