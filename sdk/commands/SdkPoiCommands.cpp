// The commands that keep the user's favourites and another application's
// own points of interest: favourites removed, set and read; categories
// shown or hidden on the map; a set of the application's own with its icon,
// and points added to it, moved and deleted.
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "foundation/active/Errors.h"
#include "foundation/text/Tdes.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/images/ImageFiles.h"
#include "ui/framework/Gadget.h"
#include "poi/PoiCategories.h"
#include "poi/PoiSets.h"
#include "sdk/commands/SdkRequestHandler.h"
#include "search/LocationLists.h"
#include "search/NameKey.h"
#include "tracking/GpsTracker.h"

namespace {

// ShowCategory sets this word to 1 when it turns a category on, and leaves it alone when it turns
// one off.
constexpr int32_t KWordPoisShown = 667;
// The icon a new set of another application's points gets.
constexpr int32_t KNewSetIconGroup = 186;
constexpr int32_t KNewSetIconItem = 85;
// The colour the icon is drawn over.
constexpr int32_t KIconBackground = 215;

// The category codes of MakePoiVisible and the categories they stand for.
constexpr int32_t KCategoryIds[63] = {
    7367, 9364, 7369, 7313, 7311, 7380, 7395, 7383, 9910, 7341, 9906, 7342, 7379, 9352, 9367, 9363,
    7319, 7385, 7352, 7366, 9911, 7321, 7314, 7376, 9935, 7317, 9365, 7339, 7324, 7312, 9930, 7315,
    9361, 7373, 7374, 7318, 7316, 9927, 7320, 7322, 7365, 7377, 7397, 9357, 9360, 9369, 9371, 9373,
    9374, 9375, 9379, 9902, 9913, 7310, 7326, 7337, 7338, 7349, 7360, 9362, 9377, 9378, 9380};

// An image of the main resource pack; the canvas's fallback image when it
// is missing.
const CSprite* PackImage(CGameEnvironment& aEnvironment, int32_t aGroup, int32_t aItem) {
    // ResourcePackForItem receives the address of this copy and may change it, so the lookups
    // below use the copy and not aGroup.
    int32_t group = aGroup;
    CResourceHandler* pack = aEnvironment.ResourcePackForItem(&group);
    if (pack && aItem < pack->ItemCount(group)) {
        const uint8_t* item = pack->GetItem(group, aItem);
        // The first byte tells what kind of item this is. Anything but a sprite falls through to
        // the placeholder, as does a missing pack or item.
        if (item && item[0] == EPackItemSprite) return CSprite::FromBytes(item);
    }
    return PlaceholderSprite();
}

// Squared distances order points just as true distances do, so no root is needed. The values
// become double before they are subtracted and multiplied: a difference of 100000 squares to
// 10000000000, too much for 32 bits.
double Squared(const TPoint& aA, const TPoint& aB) {
    const double dx = double(aA.x) - aB.x, dy = double(aA.y) - aB.y;
    return dx * dx + dy * dy;
}

}  // namespace

// ---- favourites -----------------------------------------------------------------------------------------------

int32_t CSDKRequestHandler::ClearFavorite() {
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    if (!IsNumberArgument(0)) return ReplyResult(KSdkBadArguments);
    CGameSettings* settings = iEnvironment->GetSettings();
    const int32_t index = NumberArgument(0);
    // Favourites are numbered from 0, so an index equal to the count is already outside. On an
    // empty list every index fails.
    if (!settings || index < 0 || index >= settings->iFavourites.Count()) return ReplyResult(KSdkFailed);
    settings->iFavourites.Remove(index);
    RefreshMapViews();
    return ReplyResult(KSdkDone);
}

int32_t CSDKRequestHandler::SetFavorite() {
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    // Arguments 3 and 4 are the coordinates and argument 2 is the name; arguments 0 and 1 are not
    // read.
    if (!IsNumberArgument(3) || !IsNumberArgument(4)) return ReplyResult(KSdkBadArguments);
    CGameSettings* settings = iEnvironment->GetSettings();
    TLocation location;
    if (!settings || !SnapPoint(location, TPoint(NumberArgument(3), NumberArgument(4)), Argument(2)))
        return ReplyResult(KSdkFailed);
    // Set after SnapPoint, which fills in the location, so that the favourite carries the title
    // the other application gave.
    location.SetTitle(Tptr(Argument(2)));
    // A full list keeps what it holds; the answer is the same.
    settings->iFavourites.Add(location, 1);
    RefreshMapViews();
    return ReplyResult(KSdkDone);
}

int32_t CSDKRequestHandler::GetFavorite() {
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    if (!IsNumberArgument(0)) return ReplyResult(KSdkBadArguments);
    CGameSettings* settings = iEnvironment->GetSettings();
    const int32_t index = NumberArgument(0);
    if (!settings || index < 0 || index >= settings->iFavourites.Count()) return ReplyResult(KSdkFailed);
    // Refers to the stored favourite itself. The index was checked above, and the entry is only
    // read.
    TLocation& favourite = *settings->iFavourites.Get(index);
    SendResult(KSdkDone);
    AppendText(favourite.iName.PtrZ());
    AppendText(favourite.iTitle.PtrZ());
    AppendNumber(favourite.iPoint.x);
    AppendNumber(favourite.iPoint.y);
    return Send();
}

// ---- categories -----------------------------------------------------------------------------------------------

int32_t CSDKRequestHandler::FindCategoryByName(const char* aName) {
    // The result is a position in the category table, not a category id; callers turn it into an
    // id with GetId. It holds only until the table is loaded again. -1 means no table, no name or
    // no match.
    CPoiCategories* table = iEnvironment->GetPoiCategories();
    if (!table || !aName) return -1;
    std::string name(aName);
    // An underscore in the request stands for a space: "My_Places" looks for "My Places".
    for (char& c : name)
        if (c == '_') c = ' ';
    for (int32_t i = 0; i < table->Count(); ++i) {
        // Built-in categories are passed over, so the commands that delete or move points by
        // category name cannot reach them.
        if (!table->IsUserCategory(i)) continue;
        if (SameCommandName(namekey::Utf8Of(table->GetName(i)).c_str(), name.c_str())) return i;
    }
    return -1;
}

void CSDKRequestHandler::ShowCategory(int32_t aIndex, int32_t aOn) {
    // The index must come from a successful search of the table, since it is used here without a
    // range check.
    CPoiCategories* table = iEnvironment->GetPoiCategories();
    if (!table) return;
    if (aOn) SetWord(KWordPoisShown, 1);
    // The category is switched before the views are invalidated, so that they are redrawn from the
    // new state.
    table->SetEnabled(aIndex, aOn ? 1 : 0);
    iEnvironment->InvalidateMapViews();
    // The warner drops what it holds about this category, whether it was shown or hidden.
    if (CGpsTracker* tracker = iEnvironment->GetGpsTracker()) tracker->PoiWarner().ForgetCategory(table->GetId(aIndex));
}

// Looks at every point of the category's set, block by block, and returns the place of the
// nearest, or KNoPoi when there is no set or no readable point. There is no limit on the distance:
// the nearest point counts however far away it is. aName may be null; when nothing is found it is
// left as it was.
uint32_t CSDKRequestHandler::FindNearestPoi(int32_t aIndex, const TPoint& aPoint, std::string* aName) {
    CPoiCategories* table = iEnvironment->GetPoiCategories();
    CPoiSets* sets = iEnvironment->GetPoiSets();
    if (!table || !sets) return KNoPoi;
    const int32_t set = sets->UserSetOfId(table->GetId(aIndex));
    if (set < 0) return KNoPoi;
    uint32_t best = KNoPoi;
    double bestDistance = 0;
    for (int32_t block = 0; block < sets->BlockCount(set, 0); ++block) {
        int32_t first = 0, count = 0;
        sets->BlockPoints(set, 0, block, first, count);
        for (int32_t i = first; i < first + count; ++i) {
            TPoiSetPoint point;
            if (!sets->Point(set, i, point)) continue;
            const double distance = Squared(point.iPosition, aPoint);
            // The first readable point is always taken. After that only a smaller distance wins,
            // so of two equally near points the earlier stays.
            if (best != KNoPoi && distance >= bestDistance) continue;
            best = PoiPlace(set, i);
            bestDistance = distance;
            if (aName) {
                // The text is built from its stated length and does not rely on a terminator. What
                // follows the first '>' is cut off: "Cafe>555" gives "Cafe", and a text without
                // '>' is kept whole.
                const std::string text(point.iText, size_t(point.iTextBytes));
                *aName = text.substr(0, text.find('>'));
            }
        }
    }
    return best;
}

int32_t CSDKRequestHandler::MakePoiVisible() {
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    if (!IsNumberArgument(0) || !IsNumberArgument(1)) return ReplyResult(KSdkBadArguments);
    const int32_t code = NumberArgument(0);
    // The limit follows the size of the table, at present codes 0 to 62. Code 0 stands for
    // category 7367 and code 62 for 7380.
    if (code < 0 || code >= int32_t(sizeof KCategoryIds / sizeof KCategoryIds[0])) return ReplyResult(KSdkFailed);
    CPoiCategories* table = iEnvironment->GetPoiCategories();
    const int32_t index = table ? table->FindById(KCategoryIds[code]) : -1;
    if (index < 0) return ReplyResult(KSdkFailed);
    ShowCategory(index, NumberArgument(1));
    RefreshMapViews();
    return ReplyResult(KSdkDone);
}

int32_t CSDKRequestHandler::MakeUserPoiVisible() {
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    // Argument 0 is the category's name, so only argument 1 has to be a number.
    if (!IsNumberArgument(1)) return ReplyResult(KSdkBadArguments);
    const int32_t index = FindCategoryByName(Argument(0));
    if (index < 0) return ReplyResult(KSdkFailed);
    ShowCategory(index, NumberArgument(1));
    RefreshMapViews();
    return ReplyResult(KSdkDone);
}

// ---- another application's own points --------------------------------------------------------------------------

bool CSDKRequestHandler::CreatePoiSet(const Tdes& aName) {
    CPoiCategories* table = iEnvironment->GetPoiCategories();
    CPoiSets* sets = iEnvironment->GetPoiSets();
    if (!table || !sets) return false;
    // The map settings are saved before the category table changes and loaded again afterwards.
    // The load at the end runs whether or not the set was made; DeleteAllPoi keeps the same pair
    // around its deletion.
    iEnvironment->SaveMapSettings(0);
    const int32_t made = sets->CreateUserCategory(aName, *table, 0);
    if (made == KErrNone) {
        // The set's icon: the main pack's image, else the canvas's fallback,
        // written with its own depth.
        const CSprite* icon = PackImage(*iEnvironment, KNewSetIconGroup, KNewSetIconItem);
        // The icon is an extra: whether it could be drawn or written has no bearing on the result,
        // which tells only if the category was made.
        if (icon) {
            const TPoint size = icon->Size();
            // One 16-bit value for each pixel. The canvas draws straight into this memory, so it
            // must live as long as the canvas uses it.
            std::vector<uint16_t> pixels(size_t(size.x) * size_t(size.y));
            CCanvas canvas(&iEnvironment->Palette());
            if (canvas.CreateWithBuffer(size, pixels.data(), 16)) {
                // The background comes first and the sprite is drawn over it; the other way round
                // the fill would cover the icon.
                canvas.FillRect(TRect(0, 0, size.x, size.y), KIconBackground, KFlatFill);
                canvas.DrawSprite(TPoint(0, 0), icon, 1);
                // The canvas gives up the borrowed buffer once drawing is done; the pixels still
                // belong to the vector and are written to the file from there.
                canvas.ReleaseBuffer();
                Tbuf<512> path;
                sets->IconPath(aName, path);
                SaveBmpFile(path, pixels.data(), size.x, size.y, 16);
            }
        }
    }
    iEnvironment->LoadMapSettings(0);
    return made == KErrNone;
}

int32_t CSDKRequestHandler::AddPoi() {
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    if (!IsNumberArgument(1) || !IsNumberArgument(2)) return ReplyResult(KSdkBadArguments);
    std::string setName(Argument(0));
    // Every byte but an ASCII letter or digit becomes a dot: "My Cafes" turns into "My.Cafes", and
    // a letter of two UTF-8 bytes into two dots. The changed name is used for the set and for both
    // searches below.
    for (char& c : setName) {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit) c = '.';
    }
    CPoiSets* sets = iEnvironment->GetPoiSets();
    CPoiCategories* table = iEnvironment->GetPoiCategories();
    if (!sets || !table || setName.empty()) return ReplyResult(KSdkFailed);
    const Tbuf<256> name(Tptr(setName.c_str()));
    // The outcome is not tested here. If the set could not be made, the search on the next line
    // finds no category and the command fails there.
    if (!sets->UserSetExists(name)) CreatePoiSet(name);
    const int32_t index = FindCategoryByName(setName.c_str());
    if (index < 0) return ReplyResult(KSdkFailed);
    const TPoint point(NumberArgument(1), NumberArgument(2));
    CData* map = iEnvironment->GetMapData();
    TLocation location;
    // The point must lie within the map before it is snapped, and both tests come before anything
    // is added. A set made just above remains even when the point is refused.
    if (!map->MapBounds().Contains(point) || !SnapPoint(location, point, Argument(3))) return ReplyResult(KSdkFailed);
    location.SetTitle(Tptr(Argument(3)));
    if (sets->AddUserPoi(table->GetId(index), location) != KErrNone) return ReplyResult(KSdkFailed);
    table->LoadForArea(*sets, Tptr(""));
    // The table has just been loaded again, so the index found earlier may no longer fit; the
    // category is looked up anew before it is shown.
    const int32_t shown = FindCategoryByName(setName.c_str());
    if (shown >= 0) ShowCategory(shown, 1);
    RefreshMapViews();
    return ReplyResult(KSdkDone);
}

int32_t CSDKRequestHandler::DeleteClosestPoi() {
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    if (!IsNumberArgument(1) || !IsNumberArgument(2)) return ReplyResult(KSdkBadArguments);
    const int32_t index = FindCategoryByName(Argument(0));
    if (index < 0) return ReplyResult(KSdkFailed);
    // Deletes the nearest point of the category at whatever distance. The name is not needed,
    // hence the null.
    const uint32_t place = FindNearestPoi(index, TPoint(NumberArgument(1), NumberArgument(2)), nullptr);
    if (place == KNoPoi) return ReplyResult(KSdkFailed);
    CPoiCategories* table = iEnvironment->GetPoiCategories();
    if (iEnvironment->GetPoiSets()->DeleteUserPoi(table->GetId(index), place) != KErrNone)
        return ReplyResult(KSdkFailed);
    // The category is also switched on, even if it was hidden before; MoveClosestPoi does the
    // same.
    ShowCategory(index, 1);
    RefreshMapViews();
    return ReplyResult(KSdkDone);
}

int32_t CSDKRequestHandler::DeleteAllPoi() {
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    const int32_t index = FindCategoryByName(Argument(0));
    if (index < 0) return ReplyResult(KSdkFailed);
    CPoiCategories* table = iEnvironment->GetPoiCategories();
    iEnvironment->SaveMapSettings(0);
    const int32_t deleted = iEnvironment->GetPoiSets()->DeleteUserCategory(table->GetId(index), *table, 0);
    // Runs before the result is tested, so the settings saved above are loaded again after a
    // failed deletion too.
    iEnvironment->LoadMapSettings(0);
    if (deleted != KErrNone) return ReplyResult(KSdkFailed);
    // ShowCategory cannot be used here, because the category is gone and the index no longer
    // stands for it; the views are invalidated directly.
    iEnvironment->InvalidateMapViews();
    RefreshMapViews();
    return ReplyResult(KSdkDone);
}

int32_t CSDKRequestHandler::MoveClosestPoi() {
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    // Argument 0 is the category, 1 and 2 the place to search from, 3 and 4 the new position.
    for (int32_t i = 1; i <= 4; ++i)
        if (!IsNumberArgument(i)) return ReplyResult(KSdkBadArguments);
    const int32_t index = FindCategoryByName(Argument(0));
    if (index < 0) return ReplyResult(KSdkFailed);
    std::string name;
    // The name is fetched as well, because the moved point is written from a new location that
    // must carry the old title.
    const uint32_t place = FindNearestPoi(index, TPoint(NumberArgument(1), NumberArgument(2)), &name);
    if (place == KNoPoi) return ReplyResult(KSdkFailed);
    const TPoint to(NumberArgument(3), NumberArgument(4));
    Tbuf<256> title;
    namekey::SetFromUtf8(title, name);
    TLocation location;
    // Only the target has to lie within the map. These tests come before MoveUserPoi, so a refused
    // target leaves the point where it was.
    if (!iEnvironment->GetMapData()->MapBounds().Contains(to) || !SnapPoint(location, to, title.PtrZ()))
        return ReplyResult(KSdkFailed);
    location.SetTitle(title);
    CPoiCategories* table = iEnvironment->GetPoiCategories();
    if (iEnvironment->GetPoiSets()->MoveUserPoi(table->GetId(index), place, location) != KErrNone)
        return ReplyResult(KSdkFailed);
    ShowCategory(index, 1);
    RefreshMapViews();
    return ReplyResult(KSdkDone);
}
