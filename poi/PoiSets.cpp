/*
 * Keeps the map's point database and the user's CSV files side by side as numbered sets: set 0 is
 * the map's, each later one a user file that counts as a single category. Load builds the list,
 * and the lookup methods hide which kind a set is behind the same set, category, block and point
 * numbers. ReadStep walks one category's blocks and feeds a visitor, and the render scan calls it
 * for one category after another. The editing methods change the file on disk first and the set in
 * memory only when that worked. Set numbers hold only until the next Load or deletion, while ids
 * stay with the name.
 */
#include "poi/PoiSets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "DataCore/Database/streets/Location.h"
#include "foundation/active/Errors.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/GameFile.h"
#include "foundation/files/OsPath.h"
#include "foundation/files/SafeFile.h"
#include "foundation/text/Hash.h"
#include "platform/FileSystem.h"
#include "poi/PoiCategories.h"
#include "poi/PoiText.h"
#include "foundation/active/Active.h"

namespace {

constexpr int32_t KUserBlockPoints = 64;
constexpr int32_t KErrExists = -11;

// Changes only the ASCII letters, whatever the locale; the bytes of other UTF-8 characters pass
// unchanged. Ids and name comparisons both go through here, so they agree on which names are
// equal.
std::string Lower(const std::string& aText) {
    std::string out = aText;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

bool EndsWithCsv(const std::string& aName) {
    // The size must exceed 4, so a file called just ".csv" is passed over: no name would be left
    // for its category.
    return aName.size() > 4 && Lower(aName.substr(aName.size() - 4)) == ".csv";
}

// A name a file may carry: not empty, no separators or characters the
// file systems refuse, not only dots.
bool FileNameOk(const std::string& aName) {
    // The limit is in UTF-8 bytes, so a name with accented letters reaches it with fewer than 120
    // characters.
    if (aName.empty() || aName.size() > 120) return false;
    if (aName.find_first_not_of('.') == std::string::npos) return false;
    // The unsigned type matters: as signed chars, UTF-8 bytes from 0x80 up would be negative and
    // fail the test for control characters.
    for (unsigned char c : aName)
        if (c < 0x20 || std::strchr("\\/:*?\"<>|", c)) return false;
    return true;
}

} // namespace

// File names are later appended directly to both folders, so each must end with its separator.
CPoiSets::CPoiSets(const Tdes& aMapFolder, const Tdes& aUserFolder) {
    iMapFolder.Copy(aMapFolder);
    iUserFolder.Copy(aUserFolder);
}

CPoiSets::~CPoiSets() { delete iRenderState; }

// A missing or refused poi.dat does not fail the load: the reason stays in iDatabaseError, set 0
// offers no categories, and the user's files are still read. Only a shortage of memory is returned
// as an error.
int32_t CPoiSets::Load() {
    iSets.clear();
    iReport.clear();
    iDatabase.Close();
    try {
        // Added before the database is opened, so that user sets start at 1 whether or not the map
        // has one.
        iSets.emplace_back();  // set 0: the map's
        Tbuf<512> path;
        path.Copy(iMapFolder);
        path.AppendZ(Tptr("poi.dat"));
        Tbuf<128> why;
        iDatabaseError = iDatabase.Open(path, &why);
        if (iDatabaseError == KErrCorrupt) {
            iReport += "poi.dat: refused: ";
            iReport += PoiUtf8(why);
            iReport += "\n";
        } else if (iDatabaseError == KErrNoMemory) {
            return KErrNoMemory;
        }
        // A rectangle with right below left means that no area is known yet. An area already set
        // is kept, and this has to be settled before the user files, whose reader is given it.
        if (iDatabase.IsOpen() && iMapArea.right < iMapArea.left) iMapArea = iDatabase.Area();

        // The user's files, in the order of their names.
        std::vector<std::string> files;
        if (platform::TFolderListing* listing = platform::OpenFolderListing(TOsPath(iUserFolder).Get())) {
            char name[1024];
            bool folder = false;
            while (platform::NextFolderEntry(listing, name, sizeof name, &folder))
                if (!folder && EndsWithCsv(name)) files.emplace_back(name);
            platform::CloseFolderListing(listing);
        }
        // A folder listing promises no order. Sorting fixes the set numbers and also which of two
        // files with clashing ids gets the first one, so both come out the same at each start. The
        // order is by bytes: "B.csv" comes before "a.csv".
        std::sort(files.begin(), files.end());
        for (const std::string& file : files) {
            if (int32_t(iSets.size()) >= KMaxSets) {
                iReport += file + ": left out: no more than 250 user files are read\n";
                continue;
            }
            // The name passed on has lost its four-character ending: "Fuel.csv" becomes "Fuel". A
            // file that cannot be read leaves a line in the report and the loop goes on.
            if (LoadUserSet(file, file.substr(0, file.size() - 4)) == KErrNoMemory) return KErrNoMemory;
        }
    } catch (const std::bad_alloc&) {
        return KErrNoMemory;
    }
    return KErrNone;
}

int32_t CPoiSets::NewUserId(const std::string& aName) const {
    // The same name gives the same id at every start, so that what the
    // settings keep by id finds its category again.
    Tbuf<256> name;
    PoiFromUtf8(Lower(aName), name);
    // The hash is taken of the lower-case name, so changing only the case of a file's ASCII
    // letters keeps its id. The remainder keeps the offset from the first user id below
    // 1,000,000,000.
    uint32_t id = KPoiFirstUserCategory + (Hash32(name) % 1000000000u);
    for (;;) {
        bool taken = false;
        // Only the sets loaded so far are compared. On a clash the next number is tried: if
        // offsets 7 and 8 are taken, the name gets 9.
        for (const TSet& set : iSets) taken = taken || (set.iUser && set.iId == int32_t(id));
        if (!taken) return int32_t(id);
        ++id;
    }
}

int32_t CPoiSets::LoadUserSet(const std::string& aFile, const std::string& aName) {
    TSet set;
    set.iUser = true;
    set.iName = aName;
    set.iId = NewUserId(aName);
    Tbuf<512> path;
    path.Copy(iUserFolder);
    Tbuf<256> file;
    PoiFromUtf8(aFile, file);
    path.Append(file);
    TUserPoiFileReport report;
    if (ReadUserPoiFile(path, iMapArea, set.iPoints, report) != KErrNone) {
        iReport += aFile + ": cannot be read\n";
        return KErrNotFound;
    }
    // Refused lines do not cost the file its set: the points that could be read are kept and the
    // report tells of the rest.
    if (report.iRefused > 0) {
        iReport += aFile + ": " + std::to_string(report.iRefused) + " of " + std::to_string(report.iLines) +
                   " lines refused, " + std::to_string(set.iPoints.size()) + " points read\n" + report.iFirstErrors;
    }
    BuildBlocks(set);
    iSets.push_back(std::move(set));
    return KErrNone;
}

// Cuts the points, in the order they are held, into runs of 64: 130 points give blocks starting at
// 0, 64 and 128 with 64, 64 and 2 points. Call it after every change to iPoints, since the blocks
// hold indices into that vector and rectangles worked out from it. A set without points gets no
// blocks.
void CPoiSets::BuildBlocks(TSet& aSet) {
    aSet.iBlocks.clear();
    for (size_t start = 0; start < aSet.iPoints.size(); start += KUserBlockPoints) {
        TUserBlock block;
        block.iFirst = int32_t(start);
        block.iCount = int32_t(std::min(aSet.iPoints.size() - start, size_t(KUserBlockPoints)));
        // The rectangle grows from the first point, not from an empty one at 0, 0, which would
        // stretch it to the origin.
        const TPoint& p0 = aSet.iPoints[start].iPosition;
        block.iArea = TRect(p0.x, p0.y, p0.x, p0.y);
        for (int32_t i = 0; i < block.iCount; ++i) {
            const TPoint& p = aSet.iPoints[start + size_t(i)].iPosition;
            block.iArea.left = std::min(block.iArea.left, p.x);
            block.iArea.right = std::max(block.iArea.right, p.x);
            block.iArea.top = std::min(block.iArea.top, p.y);
            block.iArea.bottom = std::max(block.iArea.bottom, p.y);
        }
        aSet.iBlocks.push_back(block);
    }
}

int32_t CPoiSets::SetCategoryCount(int32_t aSet) const {
    if (aSet < 0 || aSet >= SetCount()) return 0;
    return iSets[size_t(aSet)].iUser ? 1 : iDatabase.CategoryCount();
}

// For a user set aCategory is ignored and only the id and the block count are filled in; the rest
// keeps the record's defaults. The name is not among them and has to come from SetCategoryName.
TPoiCategoryRecord CPoiSets::SetCategory(int32_t aSet, int32_t aCategory) const {
    TPoiCategoryRecord record;
    if (aSet < 0 || aSet >= SetCount()) return record;
    const TSet& set = iSets[size_t(aSet)];
    if (!set.iUser) return aCategory >= 0 && aCategory < iDatabase.CategoryCount() ? iDatabase.Category(aCategory) : record;
    record.iId = set.iId;
    record.iBlockCount = int32_t(set.iBlocks.size());
    return record;
}

std::string CPoiSets::SetCategoryName(int32_t aSet, int32_t aCategory) const {
    if (aSet < 0 || aSet >= SetCount()) return std::string();
    const TSet& set = iSets[size_t(aSet)];
    if (set.iUser) return set.iName;
    if (aCategory < 0 || aCategory >= iDatabase.CategoryCount()) return std::string();
    return iDatabase.Text(iDatabase.Category(aCategory).iName);
}

// Map categories are not searched, so an id of the map's gives -1 as an unknown one does.
int32_t CPoiSets::UserSetOfId(int32_t aId) const {
    for (size_t s = 0; s < iSets.size(); ++s)
        if (iSets[s].iUser && iSets[s].iId == aId) return int32_t(s);
    return -1;
}

// For a set that is not the user's, aOut is left holding the folder alone.
void CPoiSets::UserSetPath(int32_t aSet, Tdes& aOut) const {
    aOut.Copy(iUserFolder);
    if (!IsUserSet(aSet)) return;
    Tbuf<256> name;
    PoiFromUtf8(iSets[size_t(aSet)].iName + ".csv", name);
    aOut.Append(name);
}

// Bad set or category numbers give 0 here. BlockArea and BlockPoints lean on that: no block number
// passes their check then, so their unchecked indexing stays in range.
int32_t CPoiSets::BlockCount(int32_t aSet, int32_t aCategory) const {
    if (aSet < 0 || aSet >= SetCount()) return 0;
    const TSet& set = iSets[size_t(aSet)];
    if (set.iUser) return int32_t(set.iBlocks.size());
    return aCategory >= 0 && aCategory < iDatabase.CategoryCount() ? iDatabase.Category(aCategory).iBlockCount : 0;
}

TRect CPoiSets::BlockArea(int32_t aSet, int32_t aCategory, int32_t aBlock) const {
    if (aBlock < 0 || aBlock >= BlockCount(aSet, aCategory)) return TRect();
    const TSet& set = iSets[size_t(aSet)];
    if (set.iUser) return set.iBlocks[size_t(aBlock)].iArea;
    // aBlock counts within the category: block 2 of a category whose first block is 40 is block 42
    // of the database.
    return iDatabase.Block(iDatabase.Category(aCategory).iFirstBlock + aBlock).iArea;
}

// aFirst is an index into the points of the whole set, as Point expects. In set 0 it therefore
// counts across all categories and not from the start of this one.
void CPoiSets::BlockPoints(int32_t aSet, int32_t aCategory, int32_t aBlock, int32_t& aFirst, int32_t& aCount) const {
    aFirst = aCount = 0;
    if (aBlock < 0 || aBlock >= BlockCount(aSet, aCategory)) return;
    const TSet& set = iSets[size_t(aSet)];
    if (set.iUser) {
        aFirst = set.iBlocks[size_t(aBlock)].iFirst;
        aCount = set.iBlocks[size_t(aBlock)].iCount;
        return;
    }
    const TPoiBlock& block = iDatabase.Block(iDatabase.Category(aCategory).iFirstBlock + aBlock);
    aFirst = block.iFirst;
    aCount = block.iCount;
}

// The text is lent, not copied: it points into the set's own string or the database buffer, so it
// must be used before the set is changed or reloaded.
bool CPoiSets::Point(int32_t aSet, int32_t aIndex, TPoiSetPoint& aOut) const {
    if (aSet < 0 || aSet >= SetCount() || aIndex < 0) return false;
    const TSet& set = iSets[size_t(aSet)];
    if (set.iUser) {
        if (aIndex >= int32_t(set.iPoints.size())) return false;
        const TUserPoi& p = set.iPoints[size_t(aIndex)];
        aOut.iPosition = p.iPosition;
        aOut.iText = p.iText.c_str();
        aOut.iTextBytes = int32_t(p.iText.size());
        // Gives 0x7FFFFF00: the top bit is clear, so no fuel price, and PoiInfoRecord returns the
        // value that stands for no record.
        aOut.iInfo = KPoiInfoNoRecord << 8;
        return true;
    }
    if (aIndex >= iDatabase.PointCount()) return false;
    const TPoiPoint p = iDatabase.Point(aIndex);
    aOut.iPosition = TPoint(p.iX, p.iY);
    aOut.iText = iDatabase.Text(p.iText, &aOut.iTextBytes);
    aOut.iInfo = p.iInfo;
    return true;
}

// Reads at most one block a call and keeps its place in aState: 1 means call again with the same
// index, 0 that the category is finished or the visitor stopped, negative an error. Every way out
// except the 1 clears the state.
int32_t CPoiSets::ReadStep(TPoiScanState& aState, CPoiCategories& aCategories, int32_t aIndex) {
    if (!aCategories.Valid(aIndex)) {
        aState.Clear();
        return 0;
    }
    const TPoiCategory& category = aCategories.Entry(aIndex);
    // A different category from last time starts again at its first block; the same one goes on
    // where it stopped.
    if (aState.iCategory != aIndex) {
        aState.iCategory = aIndex;
        aState.iBlock = 0;
    }
    const int32_t set = category.iSet, setCategory = category.iSetCategory;
    const int32_t blocks = BlockCount(set, setCategory);
    CPOICallback& visitor = aState.Visitor();
    while (aState.iBlock < blocks) {
        // Moved on before the block is read, so the next step starts behind it.
        const int32_t block = aState.iBlock++;
        const TRect area = BlockArea(set, setCategory, block);
        // Skipped blocks do not use up the step. With 5 blocks of which 0 and 1 are skipped, the
        // first call reads block 2 and returns 1 with iBlock at 3.
        if (visitor.SkipArea(area.left, area.top, area.right, area.bottom)) continue;
        int32_t first = 0, count = 0;
        BlockPoints(set, setCategory, block, first, count);
        Tbuf<256> text;
        for (int32_t i = first; i < first + count; ++i) {
            TPoiSetPoint point;
            if (!Point(set, i, point)) {
                aState.Clear();
                return KErrCorrupt;
            }
            Tptr view;
            text.CopyFromUtf8(view, point.iText, point.iTextBytes);
            ++aState.iRead;
            // A 0 from the visitor ends the whole category and not just this block; the caller
            // sees the same 0 as at the normal end.
            if (visitor.OnPoi(aIndex, point.iPosition.x, point.iPosition.y, text, int32_t(PoiPlace(set, i)),
                              int32_t(point.iInfo)) == 0) {
                aState.Clear();
                return 0;
            }
        }
        // One block a step.
        if (aState.iBlock < blocks) return 1;
    }
    aState.Clear();
    return 0;
}

// Takes the name with or without ".csv" and ignores ASCII case. aId is written only when 1 is
// returned.
int32_t CPoiSets::FindUserCategoryForFile(const Tdes& aName, int32_t& aId) const {
    std::string name = Lower(PoiUtf8(aName));
    if (EndsWithCsv(name)) name.resize(name.size() - 4);
    for (const TSet& set : iSets) {
        if (set.iUser && Lower(set.iName) == name) {
            aId = set.iId;
            return 1;
        }
    }
    return 0;
}

// Asks the disk and not the loaded sets, so it also finds a file that Load left out or that
// arrived since.
bool CPoiSets::UserSetExists(const Tdes& aName) const {
    Tbuf<512> path;
    path.Copy(iUserFolder);
    path.Append(aName);
    path.AppendZ(Tptr(".csv"));
    return platform::FileSizeAt(TOsPath(path).Get()) >= 0;
}

void CPoiSets::IconPath(const Tdes& aName, Tdes& aOut) const {
    aOut.Copy(iUserFolder);
    aOut.Append(aName);
    aOut.AppendZ(Tptr(".bmp"));
}

int32_t CPoiSets::CreateUserCategory(const Tdes& aName, CPoiCategories& aCategories, int32_t /*aFlag*/) {
    const std::string name = PoiUtf8(aName);
    if (!FileNameOk(name)) return KErrBadInput;
    int32_t id = 0;
    // Both tests are needed: the first sees files that are not loaded, the second sees loaded
    // names that differ only in case.
    if (UserSetExists(aName) || FindUserCategoryForFile(aName, id)) return KErrExists;
    if (SetCount() >= KMaxSets || aCategories.Count() >= CPoiCategories::KMaxCategories) return KErrNotSupported;
    platform::CreateFolder(TOsPath(iUserFolder).Get());
    Tbuf<512> path;
    path.Copy(iUserFolder);
    path.Append(aName);
    path.AppendZ(Tptr(".csv"));
    RGameFile file;
    if (file.OpenWrite(path) != 0) return KErrIncompleteWrite;
    // 32 is the length of the heading line with its line end. Change the text and the count
    // together.
    const bool failed = file.Write("# longitude,latitude,name,phone\n", 32) != 0;
    // Close stands first so that it runs even after a failed write.
    if (file.Close() != 0 || failed) return KErrIncompleteWrite;
    TSet set;
    set.iUser = true;
    set.iName = name;
    set.iId = NewUserId(name);
    // The new set goes to the end whatever its name; the next Load sorts it into place. It has no
    // points yet and so needs no blocks.
    iSets.push_back(std::move(set));
    // Must follow the change to iSets, from which the categories are built anew.
    aCategories.LoadForArea(*this, iMapFolder);
    return KErrNone;
}

int32_t CPoiSets::DeleteUserCategory(int32_t aId, CPoiCategories& aCategories, int32_t /*aFlag*/) {
    const int32_t set = UserSetOfId(aId);
    if (set < 0) return KErrNotFound;
    Tbuf<512> path;
    UserSetPath(set, path);
    // The CSV goes first: if it cannot be deleted, the companions and the set in memory stay as
    // they were.
    if (platform::DeleteFileAt(TOsPath(path).Get()) != 0) return KErrNotFound;
    // Its icon and the companion files beside it.
    Tbuf<256> name;
    PoiFromUtf8(iSets[size_t(set)].iName, name);
    for (const char* extension : {".bmp", ".txt", ".ogg"}) {
        path.Copy(iUserFolder);
        path.Append(name);
        path.AppendZ(Tptr(extension));
        // The result is not looked at, since a category need not have any of these files.
        platform::DeleteFileAt(TOsPath(path).Get());
    }
    // Later sets move down by one: with set 2 gone, the old set 3 is set 2. Category entries and
    // places made before carry the old numbers, so the categories are reloaded at once and places
    // must be fetched again.
    iSets.erase(iSets.begin() + set);
    aCategories.LoadForArea(*this, iMapFolder);
    return KErrNone;
}

int32_t CPoiSets::AddUserPoi(int32_t aId, const TPoint& aPosition, const Tdes& aName, const Tdes& aPhone) {
    const int32_t set = UserSetOfId(aId);
    if (set < 0) return KErrNotFound;
    std::string name = PoiUtf8(aName), phone = PoiUtf8(aPhone);
    const std::string line = UserPoiLine(aPosition, name, phone);
    // The point as a reading of the file will see it.
    std::vector<TUserPoi> parsed;
    TUserPoiFileReport report;
    // Parsing the finished line first refuses a bad point before the file is touched. The
    // rectangle is inverted, the form that Load takes for no area.
    ParseUserPoiBytes(reinterpret_cast<const uint8_t*>(line.data()), int64_t(line.size()), TRect(1, 1, 0, 0), parsed,
                      report);
    if (parsed.empty()) return KErrBadInput;
    Tbuf<512> path;
    UserSetPath(set, path);
    // The number of the new line: the lines the file has.
    int32_t lines = 0;
    // Starts true so that a missing or empty file gets no blank line in front of the first point.
    bool endsInLine = true;
    {
        RGameFile in;
        if (in.Open(path) == 0) {
            char buffer[4096];
            int32_t got = 0;
            while ((got = in.Read(buffer, sizeof buffer)) > 0) {
                for (int32_t i = 0; i < got; ++i) lines += buffer[i] == '\n' ? 1 : 0;
                // Overwritten with each piece read, so the last byte of the file decides.
                endsInLine = buffer[got - 1] == '\n';
            }
        }
    }
    if (!endsInLine) ++lines;
    RGameFile out;
    if (out.OpenWrite(path, nullptr, platform::FileSizeAt(TOsPath(path).Get()) >= 0) != 0) return KErrIncompleteWrite;
    bool failed = false;
    if (!endsInLine) failed = out.Write("\n", 1) != 0;
    const std::string text = line + "\n";
    failed = failed || out.Write(text.data(), int32_t(text.size())) != 0;
    if (out.Close() != 0 || failed) return KErrIncompleteWrite;
    TUserPoi poi = parsed.front();
    // Line numbers start at 1, as RewriteWithout counts them; deleting this point later relies on
    // the number being right.
    poi.iLine = lines + 1;
    // Added at the end, as in the file, so the places of the points already there stay valid.
    iSets[size_t(set)].iPoints.push_back(poi);
    BuildBlocks(iSets[size_t(set)]);
    return KErrNone;
}

int32_t CPoiSets::AddUserPoi(int32_t aId, const TLocation& aLocation) {
    // The title is preferred, and the name serves when the title is empty.
    const Tdes& name = aLocation.iTitle.Length() > 0 ? static_cast<const Tdes&>(aLocation.iTitle)
                                                     : static_cast<const Tdes&>(aLocation.iName);
    return AddUserPoi(aId, aLocation.iPoint, name, Tbuf<4>());
}

// Copies the file byte by byte except for line aLine, so comments, refused lines and line endings
// elsewhere survive unchanged. Nothing is written until the whole file has been read.
int32_t CPoiSets::RewriteWithout(int32_t aSet, int32_t aLine) {
    Tbuf<512> path;
    UserSetPath(aSet, path);
    std::vector<uint8_t> bytes;
    {
        RGameFile in;
        if (in.Open(path) != 0) return KErrNotFound;
        const int32_t size = in.Size();
        if (size < 0) return KErrNotFound;
        bytes.resize(size_t(size));
        if (size > 0 && in.Read(bytes.data(), size) != size) return KErrNotFound;
    }
    std::vector<uint8_t> kept;
    int32_t line = 1;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (line != aLine) kept.push_back(bytes[i]);
        if (bytes[i] == '\n') ++line;
    }
    // Set up before the file is opened for writing, and told the outcome only after the file is
    // closed, when a late write error is known too.
    CSafeFile safe(path);
    RGameFile out;
    bool failed = out.OpenWrite(path) != 0;
    if (!failed && !kept.empty()) failed = out.Write(kept.data(), int32_t(kept.size())) != 0;
    if (out.IsOpen() && out.Close() != 0) failed = true;
    safe.Finish(failed);
    return failed ? KErrIncompleteWrite : KErrNone;
}

int32_t CPoiSets::DeleteUserPoi(int32_t aId, uint32_t aPlace) {
    const int32_t set = UserSetOfId(aId);
    // A place carries its set number, so a place from another category is refused even if its
    // index would fit here.
    if (set < 0 || PoiPlaceSet(aPlace) != set) return KErrNotFound;
    TSet& s = iSets[size_t(set)];
    const int32_t index = PoiPlaceIndex(aPlace);
    if (index >= int32_t(s.iPoints.size())) return KErrNotFound;
    const int32_t line = s.iPoints[size_t(index)].iLine;
    if (const int32_t error = RewriteWithout(set, line); error != KErrNone) return error;
    s.iPoints.erase(s.iPoints.begin() + index);
    for (TUserPoi& p : s.iPoints)
        if (p.iLine > line) --p.iLine;
    BuildBlocks(s);
    return KErrNone;
}

// The point is deleted and added anew at the end of its file, so it gets a new place and aPlace no
// longer stands for it.
int32_t CPoiSets::MoveUserPoi(int32_t aId, uint32_t aPlace, const TLocation& aLocation) {
    if (const int32_t error = DeleteUserPoi(aId, aPlace); error != KErrNone) return error;
    return AddUserPoi(aId, aLocation);
}

int32_t CPoiSets::GetDescriptionHtml(uint32_t aPlace, Tdes& aOut, int32_t /*aCategoryIndex*/, int32_t /*aExtra*/) const {
    aOut.SetLength(0);
    TPoiSetPoint point;
    if (!PointAtPlace(aPlace, point)) return KErrNotFound;
    const std::string text(point.iText, size_t(point.iTextBytes));
    const size_t cut = text.find('>');
    // The name is what stands before the first '>'; without one the whole text is the name.
    std::string html = text.substr(0, cut);
    if (cut != std::string::npos) {
        const std::string phone = text.substr(text.rfind('>') + 1);
        html += "<BR>" + (phone[0] == '+' ? phone.substr(1) : "+" + phone);
    }
    char position[64];
    // Latitude comes first, so y is printed before x. Positions are in hundred-thousandths of a
    // degree: y 5212345 and x 490000 print as 52.12345, 4.90000.
    std::snprintf(position, sizeof position, "<BR>%.5f, %.5f", point.iPosition.y / 100000.0,
                  point.iPosition.x / 100000.0);
    html += position;
    PoiFromUtf8(html, aOut);
    return KErrNone;
}

// Drops any scan under way and starts again at the first category. The callback and the categories
// are kept by address and must outlive the scan. If the state cannot be allocated,
// ContinueRenderScan finds none and reports the scan as done.
void CPoiSets::StartRenderScan(CPOICallback& aCallback, int32_t aScale, CPoiCategories& aCategories) {
    delete iRenderState;
    iRenderState = new (std::nothrow) TPoiScanState(aCallback);
    iRenderCallback = &aCallback;
    iRenderCategories = &aCategories;
    iRenderScale = aScale;
    iRenderCategory = 0;
}

int32_t CPoiSets::ContinueRenderScan(int32_t aBudgetMs, int32_t /*aFlag*/) {
    // During a reload the answer is "more to come", and neither the state nor the sets are
    // touched.
    if (iReloading) return 1;
    if (!iRenderState || !iRenderCategories) return 0;
    const int64_t until = TickCountMs() + (aBudgetMs > 0 ? aBudgetMs : 1);
    CPoiCategories& categories = *iRenderCategories;
    while (iRenderCategory < categories.Count()) {
        const TPoiCategory& c = categories.Entry(iRenderCategory);
        // A category is drawn only when switched on and when its display level is at least the
        // scale: level 3 is left out at scale 4.
        if (!c.iEnabled || c.iDisplayLevel < iRenderScale) {
            ++iRenderCategory;
            continue;
        }
        const int32_t result = ReadStep(*iRenderState, categories, iRenderCategory);
        if (result < 0) return result;
        // On a 1 the category stays the same and the next round reads its next block.
        if (result == 0) ++iRenderCategory;
        // The clock is checked after a step, so even the smallest budget makes progress. When time
        // runs out just as the last category ends, the result is already 0.
        if (TickCountMs() >= until) return iRenderCategory < categories.Count() ? 1 : 0;
    }
    return 0;
}
