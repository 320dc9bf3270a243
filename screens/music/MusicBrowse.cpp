/*
 * Shows one list of the music library, such as artists, albums or songs, and hands the picked row
 * back to whoever opened it. The opener's request says what to list and receives iChosen, which
 * stays null on cancel. BuildEngineList makes the server build the list, the row count follows
 * from ListCount, and drawing fetches rows one at a time through Entry. Typed text narrows the
 * list. While open, the screen is the server's observer, so the count, progress and error
 * callbacks arrive here. Folders inside a playlist are entered in place by means of iStack.
 */
#include <algorithm>
#include <cstring>

#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "music/MusicServer.h"
#include "music/ipod/IPODEngine.h"
#include "screens/music/MusicScreens.h"

using music_screens::IsIpodSource;
using music_screens::Server;
using music_screens::TextOf;

namespace {
constexpr int32_t KBrowseIcons = 460;
constexpr int32_t KNowPlayingIcons = 496;
constexpr int32_t KFlashShort = 1500;
constexpr int32_t KFlashLong = 3000;
// Used by both DrawItem and Update, so that the redraw and the switch to the waiting text happen
// at the same moment.
constexpr int32_t KBusyTextMs = 500;
constexpr int32_t KWordMapAfterStart = 685;

// Playlists are left out because their rows are not songs. Both the mark for the playing song and
// the return to the map depend on this test.
bool IsSongList(int32_t aKind) {
    return aKind == EMusicAllSongs || aKind == EMusicAlbumSongs || aKind == EMusicArtistAlbumSongs ||
           aKind == EMusicGenreArtistAlbumSongs || aKind == EMusicComposerAlbumSongs || aKind == EMusicPlaylistSongs ||
           aKind == EMusicAudioBooks;
}

// Songs, playlists and audio books all fall to the title. The result can be null, which
// GetItemText turns into an empty text.
const char* KindText(const TMusicItem& aItem, int32_t aKind) {
    switch (aKind) {
        case EMusicArtists:
        case EMusicGenreArtists: return aItem.iArtist;
        case EMusicAlbums:
        case EMusicArtistAlbums:
        case EMusicGenreArtistAlbums:
        case EMusicComposerAlbums: return aItem.iAlbum;
        case EMusicGenres: return aItem.iGenre;
        case EMusicComposers: return aItem.iComposer;
        default: return aItem.iTitle;
    }
}

// Two nulls are equal, while a null never equals a string. Only the letters A to Z are folded, so
// accented letters must match exactly. For "Abc" and "abcd" the loop stops at the end of the
// first, and the last comparison, 0 against 'd', gives false.
bool SameCaseless(const char* aA, const char* aB) {
    if (!aA || !aB) return aA == aB;
    for (; *aA && *aB; ++aA, ++aB) {
        char a = *aA, b = *aB;
        if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
        if (a != b) return false;
    }
    return *aA == *aB;
}
}  // namespace

CBrowseMP3::CBrowseMP3(CGameEnvironment* aEnvironment) : CGenericBrowserGadget(aEnvironment) {
    iClassName = "CBrowseMP3";
}

void CBrowseMP3::Start(void* aParameters) {
    // A passed request is used in place, not copied: the choice and the remembered rows are
    // written straight into it, so it must outlive this screen.
    iRequest = aParameters ? static_cast<TMusicBrowseRequest*>(aParameters) : &iOwnRequest;
    iDepth = 0;
    if (CMusicServer* server = Server(*this)) server->SetObserver(this);
    Prepare();
}

// Tells whether row 0 is the "all entries" row. Every conversion between rows and list positions
// asks this, so the answer must match the row count last set. Typing any text removes the row.
int32_t CBrowseMP3::HasAllEntries() const { return iRequest && iRequest->iAllEntries && InputText().Length() == 0; }

// Only the server's list changes here. Callers must set the row count afterwards, or the screen
// keeps the old number of rows.
void CBrowseMP3::BuildEngineList() {
    CMusicServer* server = Server(*this);
    if (!server || !iRequest) return;
    const TMusicBrowseRequest& r = *iRequest;
    switch (r.iKind) {
        case EMusicAllSongs: server->ListAllSongs(); break;
        case EMusicArtists: server->ListArtists(); break;
        case EMusicAlbums: server->ListAlbums(); break;
        case EMusicGenres: server->ListGenres(); break;
        case EMusicComposers: server->ListComposers(); break;
        case EMusicAlbumSongs: server->ListAlbumSongs(r.iAlbum); break;
        case EMusicArtistAlbums: server->ListArtistAlbums(r.iArtist); break;
        case EMusicArtistAlbumSongs: server->ListArtistAlbumSongs(r.iArtist, r.iAlbum); break;
        case EMusicGenreArtists: server->ListGenreArtists(r.iGenre); break;
        case EMusicGenreArtistAlbums: server->ListGenreArtistAlbums(r.iGenre, r.iArtist); break;
        case EMusicGenreArtistAlbumSongs: server->ListGenreArtistAlbumSongs(r.iGenre, r.iArtist, r.iAlbum); break;
        case EMusicComposerAlbums: server->ListComposerAlbums(r.iComposer); break;
        case EMusicComposerAlbumSongs: server->ListComposerAlbumSongs(r.iComposer, r.iAlbum); break;
        case EMusicPlaylists: server->ListPlaylists(); break;
        case EMusicPlaylistSongs:
            // Inside a folder no playlist file applies, and the folder is that of the innermost
            // level: at depth 2 it is iStack[1].iFolder.
            server->ListPlaylistSongs(iDepth > 0 ? nullptr : r.iPlaylistFile,
                                      iDepth > 0 ? iStack[iDepth - 1].iFolder : r.iPlaylistFolder);
            break;
        case EMusicAudioBooks: server->ListAudioBooks(); break;
        default: break;
    }
}

void CBrowseMP3::ShowCount(int32_t aFirst) {
    CMusicServer* server = Server(*this);
    const int32_t count = server ? server->ListCount() : 0;
    SetItemCount(count + (HasAllEntries() ? 1 : 0), aFirst);
}

void CBrowseMP3::InitList() {
    CMusicServer* server = Server(*this);
    if (!server || !iRequest) return;
    const int32_t kind = iRequest->iKind;
    // The <= test relies on the order of the enum: a new kind placed before EMusicComposers would
    // also clear the iPod's selection here.
    if (IsIpodSource(*this) && (kind <= EMusicComposers || kind == EMusicPlaylists || kind == EMusicAudioBooks)) {
        if (auto* ipod = static_cast<CIPODEngine*>(server->GetEngine(CMusicServer::KSourceIpod)))
            ipod->ClearFilterSelection(4);
    }
    // The text must be emptied before the rows are counted, since HasAllEntries is false while any
    // text is present.
    iInputText.SetLength(0);
    iApplied.SetLength(0);
    iRequest->iChosen = nullptr;
    iWaiting = iFilterPending = 0;
    SetFlags(KBrowseList | KBrowseInput);
    // A caption of nothing but spaces shows the "untitled" text, while a truly empty one falls
    // back to the caption number.
    Tbuf<256> caption(iRequest->iCaption);
    caption.Trim();
    if (caption.Length() > 0) SetListCaptionText(-1, -1, caption.PtrZ());
    else if (iRequest->iCaption.Length() > 0) SetListCaption(TextOf("StrUntitled"), -1, -1);
    else SetListCaption(iRequest->iCaptionNumber, -1, -1);
    BuildEngineList();
    int32_t allEntries = HasAllEntries();
    // With a single album that has a name, "all entries" would lead to the same songs, so the row
    // is dropped: 1 row instead of 2. The request itself is changed, so that HasAllEntries agrees
    // from then on.
    if (allEntries && server->ListCount() == 1 &&
        (kind == EMusicArtistAlbums || kind == EMusicGenreArtistAlbums || kind == EMusicComposerAlbums) &&
        server->ListHasUnnamed() == 0) {
        iRequest->iAllEntries = 0;
        allEntries = 0;
    }
    const int32_t depthRow = iDepth > 0 ? 0 : iRequest->iRows[kind];
    SetItemCount(server->ListCount() + allEntries, depthRow);
}

// Turns a screen row into a list position. With the "all entries" row present, row 3 is position
// 2, and row 0 gives -1 and so null.
TMusicItem* CBrowseMP3::Entry(int32_t aRow) {
    CMusicServer* server = Server(*this);
    if (!server) return nullptr;
    const int32_t position = aRow - (HasAllEntries() ? 1 : 0);
    if (position < 0) return nullptr;
    return server->ListItem(position, 1);
}

// Ordinary rows are returned in iRowText, which the next call overwrites, so a caller that needs
// the text longer must copy it.
const char* CBrowseMP3::GetItemText(int32_t aIndex) {
    iRowText.SetLength(0);
    if (HasAllEntries() && aIndex == 0) return GetText(TextOf("StrAllEntries"));
    TMusicItem* item = Entry(aIndex);
    if (!item) return iRowText.PtrZ();
    const char* text = KindText(*item, iRequest ? iRequest->iKind : 0);
    iRowText.CopyZ(text ? text : "");
    // "mix.pla" has 7 characters and becomes "mix". A name of 4 characters or fewer is left whole,
    // so the cut cannot empty it.
    if (iRequest && iRequest->iKind == EMusicPlaylists && !IsIpodSource(*this) && item->iFile &&
        iRowText.Length() > 4)
        iRowText.SetLength(iRowText.Length() - 4);  // a playlist file's ".pla"
    // The trimmed copy serves only to detect a blank name; the row itself keeps its spaces.
    Tbuf<256> trimmed(iRowText);
    trimmed.Trim();
    if (trimmed.Length() == 0) return GetText(TextOf("StrUntitled"));
    return iRowText.PtrZ();
}

void CBrowseMP3::DrawEmptyList(const TRect& aRect) {
    CMusicServer* server = Server(*this);
    if (server && server->IsBusy()) {
        Tbuf<128> text;
        text.CopyZ(GetText(TextOf("StrOneMomentPlease")));
        DrawEmptyText(aRect, text);
        return;
    }
    CGenericBrowserGadget::DrawEmptyList(aRect);
}

void CBrowseMP3::DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) {
    CMusicServer* server = Server(*this);
    // During the first 500 ms of a wait the rows are drawn as usual, which spares short waits a
    // flicker. After that, only the top visible row carries the waiting text.
    if (server && server->IsBusy() && iBusySince >= 0 && HasTimeElapsed(iBusySince, KBusyTextMs)) {
        if (aIndex == FirstShown()) {
            Tbuf<128> text;
            text.CopyZ(GetText(TextOf("StrOneMomentPlease")));
            DrawItemText(aRect, text, aFontSize, 1, 0);
        }
        return;
    }
    const int32_t kind = iRequest ? iRequest->iKind : 0;
    TMusicItem* item = (HasAllEntries() && aIndex == 0) ? nullptr : Entry(aIndex);
    int32_t icon = 13;
    switch (kind) {
        case EMusicArtists: case EMusicGenreArtists: icon = 8; break;
        case EMusicAlbums: case EMusicArtistAlbums: case EMusicGenreArtistAlbums: case EMusicComposerAlbums: icon = 7; break;
        case EMusicGenres: icon = 11; break;
        case EMusicComposers: icon = 9; break;
        case EMusicPlaylists: icon = item && !item->iFile ? 10 : 12; break;
        case EMusicPlaylistSongs: icon = item && !item->iFile ? 10 : 13; break;
        default: break;
    }
    const int32_t w = iCanvas ? iCanvas->Width() : 0, h = iCanvas ? iCanvas->Height() : 0;
    // Both sides must reach 480 for the large icons: 480 by 640 gives 48, but 640 by 320 gives 24.
    const int32_t size = w <= 176 ? 16 : (w >= 480 && h >= 480) ? 48 : 24;
    // The song that plays now is marked in the song lists.
    bool playing = false;
    // Folder and file are compared along with the title, because different songs can share a
    // title.
    if (item && server && IsSongList(kind) && server->IsActive()) {
        const TMusicItem* now = server->QueueItem(server->CurrentIndex());
        playing = now && SameCaseless(now->iTitle, item->iTitle) && SameCaseless(now->iFolder, item->iFolder) &&
                  SameCaseless(now->iFile, item->iFile);
    }
    if (playing) {
        iCanvas->FillRect(aRect, GetThemeColour(82), KFlatFill);
        icon = -1;
    } else {
        DrawRowBackground(aRect, aFocused);
    }
    const CSprite* sprite = playing ? GetImage(KNowPlayingIcons, 91) : GetImage(KBrowseIcons, icon);
    TRect iconRect(aRect.left + 2, aRect.top, aRect.left + 2 + size, aRect.bottom);
    if (sprite) DrawSpriteCentred(iconRect, sprite);
    TRect textRect(iconRect.right + 4, aRect.top, aRect.right, aRect.bottom);
    Tbuf<256> text;
    text.CopyZ(GetItemText(aIndex));
    if (playing) SetTextColourSingle(GetThemeColour(81));
    DrawItemText(textRect, text, aFontSize, 1, 0);
    // Without this the following rows would be drawn in the playing song's colour.
    if (playing) ResetTextStyle();
}

void CBrowseMP3::SelectItem(int32_t aIndex) {
    CMusicServer* server = Server(*this);
    if (!server || !iRequest || server->IsBusy() || iWaiting) return;
    TMusicItem* chosen = nullptr;
    if (HasAllEntries() && aIndex == 0) {
        // A blank item stands for "all entries". Its address is not null, which lets the opener
        // tell this choice from a cancel.
        iAllItem = TMusicItem{};
        chosen = &iAllItem;
    } else {
        chosen = Entry(aIndex);
        if (!chosen) return;
    }
    const int32_t kind = iRequest->iKind;
    if (InputText().Length() == 0 || IsIpodSource(*this)) {
        if (iDepth == 0) iRequest->iRows[kind] = InputText().Length() == 0 ? FirstShown() : aIndex;
    } else {
        // Filtered: the row is remembered where it lies in the whole list.
        iRequest->iRows[kind] = aIndex;
    }
    // The "all entries" item is excluded by address, since it has no file either and would pass
    // for a folder.
    if (kind == EMusicPlaylistSongs && !chosen->iFile && chosen != &iAllItem) {
        // A folder inside a folder playlist is entered in place.
        if (iDepth >= KMaxDepth) return;
        // Each level pairs the row of the list being left with the folder being entered. OnCancel
        // reads the row on the way out, and BuildEngineList reads the folder, so iDepth must be
        // raised before the rebuild.
        iStack[iDepth].iRow = FirstShown();
        iStack[iDepth].iFolder = chosen->iFolder;
        ++iDepth;
        iInputText.SetLength(0);
        BuildEngineList();
        ShowCount(0);
        Layout();
        return;
    }
    iRequest->iChosen = chosen;
    const bool toMap = !iRequest->iPickMode && IsSongList(kind) && SettingsWord(KWordMapAfterStart);
    Close();
    if (toMap && Controller()) Controller()->CloseAll();
}

// Leaves one folder level if there is one. Only at the top does it close the screen, with a null
// choice.
void CBrowseMP3::OnCancel() {
    if (iDepth > 0) {
        --iDepth;
        const int32_t row = iStack[iDepth].iRow;
        iInputText.SetLength(0);
        BuildEngineList();
        ShowCount(row);
        Layout();
        return;
    }
    if (iRequest) iRequest->iChosen = nullptr;
    Close();
}

int32_t CBrowseMP3::OnTextChanged() {
    CMusicServer* server = Server(*this);
    if (!server || !iRequest) return 0;
    // Repeated calls with unchanged text do nothing and return 0. Lengths are compared first, so
    // memcmp reads only bytes that both texts have.
    if (InputText().ByteLength() == iApplied.ByteLength() &&
        std::memcmp(InputText().Ptr(), iApplied.Ptr(), size_t(iApplied.ByteLength())) == 0)
        return 0;
    iApplied.Copy(InputText());
    if (iApplied.Length() == 0) {
        BuildEngineList();
        ShowCount(0);
        return 1;
    }
    server->FilterList(iApplied, iRequest->iKind);
    // For an iPod the count is left alone here; OnListCount and OnSearchDone set it when the
    // server reports.
    if (!IsIpodSource(*this)) ShowCount(0);
    return 1;
}

void CBrowseMP3::Layout() {
    CGenericBrowserGadget::Layout();
    if (CMusicServer* server = Server(*this)) server->SetPageSize(PageSize());
}

// iBusySince is negative while idle and otherwise holds the time the wait began. A wait begun at
// 10000 leaves the screen alone until about 10500, then redraws it on each update, and once more
// when it ends.
void CBrowseMP3::Update() {
    CGenericBrowserGadget::Update();
    CMusicServer* server = Server(*this);
    const int32_t busy = server && server->IsBusy();
    if (busy && iBusySince < 0) {
        iBusySince = TickCountMs();
    } else if (!busy && iBusySince >= 0) {
        iBusySince = -1;
        Invalidate();
    } else if (busy && HasTimeElapsed(iBusySince, KBusyTextMs)) {
        Invalidate();
    }
}

void CBrowseMP3::OnListProgress(int32_t aPosition, int32_t aLastRequested) {
    if (aPosition == aLastRequested) {
        SetBusy(0);
        Invalidate();
    } else {
        SetBusy(1);
    }
}

void CBrowseMP3::OnError(int32_t aCode) {
    CMusicServer* server = Server(*this);
    const int32_t text = MusicErrorText(aCode, server ? server->IsAudioBookMode() : 0);
    if (text >= 0) FlashTextById(text, KFlashLong);
    if (aCode == KErrBadInput) Close();
}

void CBrowseMP3::OnListCount(int32_t aCount) {
    // The remembered row belongs to the top list only, so a folder starts at row 0.
    SetItemCount(aCount + (HasAllEntries() ? 1 : 0), iRequest && iDepth == 0 ? iRequest->iRows[iRequest->iKind] : 0);
    if (iFilterPending) {
        iFilterPending = 0;
        OnTextChanged();
    }
    Invalidate();
}

void CBrowseMP3::OnSearchDone(int32_t aPosition, int32_t aFound) {
    if (!aFound) FlashTextById(TextOf("StrNoMatchesFound"), KFlashShort);
    // SelectItem ignores choices while this is set.
    iWaiting = 0;
    CMusicServer* server = Server(*this);
    SetItemCount((server ? server->ListCount() : 0) + (HasAllEntries() ? 1 : 0), aPosition);
    Invalidate();
}

void CBrowseMP3::Close() {
    // The observer is removed before the base class closes, so that no callback reaches a closed
    // screen.
    if (CMusicServer* server = Server(*this)) server->SetObserver(nullptr);
    CGenericBrowserGadget::Close();
}

void CBrowseMP3::DescribeStateForScript(CInfoForScript& aWriter) {
    CGenericBrowserGadget::DescribeStateForScript(aWriter);
    aWriter.WriteInt("kind", iRequest ? iRequest->iKind : -1);
    aWriter.WriteInt("depth", iDepth);
}
