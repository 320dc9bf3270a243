/*
 * Serves junction pictures and road signs from two map files: the data file holds the node index,
 * view lists and sign lists, the image file the picture records and image bytes. Load comes first,
 * since it reads the section offsets, field widths and flags that the later lookups rely on. A
 * node goes through FindIndexEntry to its view list or sign entry; a picture number goes through
 * ReadPictureRecord to the offsets and lengths for ReadImageBytes; UpdateSigns turns a list number
 * and a position into the nearest signs. One iFile serves both files, so a method opens, reads and
 * closes it before returning, and calls must not overlap.
 */
#include "guidance/JunctionViewFile.h"

#include <algorithm>
#include <new>

#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"

namespace {

constexpr int32_t KDatFileNumber = 123;
constexpr int32_t KImgFileNumber = 124;
// The fields Load reads ahead of the index: 4 + 4 + 1 + 5 * 4 = 29 bytes.
constexpr int32_t KHeaderBytes = 29;
// Node 3 bytes, flags 1, list number 2, sign number 2.
constexpr int32_t KIndexEntryBytes = 8;
// Signs within this many metres are no longer announced ahead.
constexpr int32_t KSignReach = 300;

// Reads little-endian fields of an open file within its size.
class TFieldReader {
public:
    TFieldReader(RGameFile& aFile, int32_t aSize) : iFile(aFile), iSize(aSize) {}
    // Failure is sticky: a later good seek still returns false, because iOk is not set back to
    // true. Callers can therefore chain seeks and reads and test Ok() once at the end.
    bool Seek(int64_t aPosition) {
        if (aPosition < 0 || aPosition > iSize) return iOk = false;
        if (iFile.Seek(int32_t(aPosition)) != 0) return iOk = false;
        iAt = aPosition;
        return iOk;
    }
    bool Bytes(void* aOut, int32_t aCount) {
        // The size is tested before the file is touched, and a short read counts as a failure. iAt
        // is 64 bits wide, so the sum cannot wrap.
        if (!iOk || aCount < 0 || iAt + aCount > iSize || iFile.Read(aOut, aCount) != aCount) return iOk = false;
        iAt += aCount;
        return true;
    }
    // Gives 0 when the read fails. A width outside 1 to 4 also gives 0 but leaves Ok() true, so
    // widths taken from the file must be checked by the caller, as Load does. The bytes 34 12
    // (hex) give 0x12, then 0x12 << 8 | 0x34 = 0x1234.
    uint32_t Le(int32_t aBytes) {
        uint8_t b[4] = {};
        if (aBytes < 1 || aBytes > 4 || !Bytes(b, aBytes)) return 0;
        uint32_t v = 0;
        for (int32_t i = aBytes - 1; i >= 0; --i) v = v << 8 | b[i];
        return v;
    }
    uint32_t U8() { return Le(1); }
    uint32_t U16() { return Le(2); }
    uint32_t U24() { return Le(3); }
    uint32_t U32() { return Le(4); }
    std::u16string Text(int32_t aChars, int32_t aKeep) {
        std::u16string out;
        // Characters beyond aKeep are still read, so that the position ends at the field after the
        // text.
        for (int32_t i = 0; i < aChars && iOk; ++i) {
            const char16_t c = char16_t(U16());
            if (int32_t(out.size()) < aKeep) out.push_back(c);
        }
        return out;
    }
    bool Ok() const { return iOk; }
    int64_t At() const { return iAt; }

private:
    RGameFile& iFile;
    int64_t iSize;
    int64_t iAt = 0;
    bool iOk = true;
};

bool Exists(const std::string& aPath) {
    Tbuf<512> path;
    path.CopyZ(aPath.c_str());
    return PathExists(path) != 0;
}

std::string Utf8Path(const Tdes& aPath) {
    char buffer[2048] = {};
    aPath.ToUtf8(buffer, int32_t(sizeof buffer));
    return buffer;
}

// A well-known file of the map when it exists, else aName in the folder.
std::string ResolvePath(int32_t aFileNumber, const std::string& aFolder, const char* aName) {
    const std::string known = CFileManager::HasMapFolder() ? Utf8Path(CFileManager::GetFilePath(aFileNumber)) : "";
    // The known path wins only when the file is there; the fallback below is returned untested,
    // and Load checks it.
    if (!known.empty() && Exists(known)) return known;
    std::string folder = aFolder;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder + aName;
}

// Gives the size, or -1 when the file cannot be opened; an empty file gives 0 and stays open.
int32_t OpenFile(RGameFile& aFile, const std::string& aPath) {
    Tbuf<512> path;
    path.CopyZ(aPath.c_str());
    if (aFile.Open(path) != 0) return -1;
    return aFile.Size();
}

} // namespace

CJunctionViewFile::~CJunctionViewFile() { Close(); }

void CJunctionViewFile::Close() {
    if (iFile.IsOpen()) iFile.Close();
}

CJunctionViewFile* CJunctionViewFile::Open(const Tdes& aMapFolder) {
    auto* file = new (std::nothrow) CJunctionViewFile;
    if (!file) return nullptr;
    const std::string folder = Utf8Path(aMapFolder);
    // Load's result is not passed on: the caller gets, and owns, an object even when the map has
    // no usable files, and its lookups then find nothing. Null means that memory ran out.
    file->Load(ResolvePath(KDatFileNumber, folder, "JV.DAT"), ResolvePath(KImgFileNumber, folder, "JV.IMG"));
    return file;
}

bool CJunctionViewFile::Load(const std::string& aDatPath, const std::string& aImgPath) {
    iHasViews = iHasSigns = 0;
    iVersion = 0;
    iIndex.clear();
    iLanguages.clear();
    iViewListCount = iSignCount = 0;
    iLoadedList = iLastLookup = -1;
    iList.clear();
    iDatPath = aDatPath;
    iImgPath = aImgPath;
    if (!Exists(aDatPath)) return false;
    iFileSize = OpenFile(iFile, aDatPath);
    // Catches a failed open (-1) as well as a file too short for the header.
    if (iFileSize < KHeaderBytes) {
        Close();
        return false;
    }
    TFieldReader r(iFile, iFileSize);
    r.Seek(0);
    iVersion = r.U32();
    if (!r.Ok() || iVersion < KFirstVersion || iVersion > KLastVersion) {
        iVersion = 0;
        Close();
        return false;
    }
    r.U32();
    r.U8();
    iViewSection = r.U32();
    iSignTable = r.U32();
    iSignLists = r.U32();
    iLargestNode = r.U32();
    const uint32_t entries = r.U32();
    // The index must lie in the file whole.
    if (!r.Ok() || uint64_t(entries) * KIndexEntryBytes > uint64_t(iFileSize - KHeaderBytes)) {
        Close();
        return false;
    }
    // The count was checked against the file size in 64 bits before this reserve. In 32 bits,
    // 0x20000000 entries of 8 bytes would wrap to 0 and pass.
    iIndex.reserve(entries);
    for (uint32_t i = 0; i < entries && r.Ok(); ++i) {
        TIndexEntry e;
        e.iNode = r.U24();
        e.iFlags = uint8_t(r.U8());
        e.iList = uint16_t(r.U16());
        e.iSign = uint16_t(r.U16());
        iIndex.push_back(e);
    }
    // A failed index read makes this seek return false, which leaves the view count at 0. The sign
    // sections get readers of their own, so a bad view section does not disable the signs.
    if (r.Seek(iViewSection)) iViewListCount = r.U32();
    if (!r.Ok()) iViewListCount = 0;
    TFieldReader s(iFile, iFileSize);
    if (s.Seek(iSignTable)) {
        if (Format() == 2) {
            const int32_t codeSize = int32_t(s.U8()), count = int32_t(s.U8());
            for (int32_t c = 0; c < count && s.Ok(); ++c) {
                std::string code(size_t(codeSize), '\0');
                if (codeSize > 0) s.Bytes(code.data(), codeSize);
                iLanguages.push_back(code);
            }
        }
        iSignCount = s.U24();
        iKeySize = int32_t(s.U8());
        iValueSize = int32_t(s.U8());
        iSignHeight = Format() == 2 ? int32_t(s.U16()) : 75;
        // The fields before the entries differ in length between formats, so the start of the
        // entries is taken from the reader's position.
        iSignEntriesAt = uint32_t(s.At());
        // Keys and values of more than four bytes, or none, name nothing.
        if (!s.Ok() || iKeySize < 1 || iKeySize > 4 || iValueSize < 1 || iValueSize > 4) iSignCount = 0;
    }
    if (!s.Ok()) iSignCount = 0, iLanguages.clear();
    TFieldReader l(iFile, iFileSize);
    if (l.Seek(iSignLists)) {
        l.U16();
        iListOffsetSize = int32_t(l.U8());
    }
    // A width of 0 marks the sign lists as unusable and keeps iHasSigns at 0 below.
    if (!l.Ok() || iListOffsetSize < 1 || iListOffsetSize > 4) iListOffsetSize = 0;
    Close();

    // Both flags are still 0 here, so without the image file the signs are off too.
    if (!Exists(aImgPath)) return false;
    const int32_t imgSize = OpenFile(iFile, aImgPath);
    // A failed open becomes size 0; the seek to 8 is then refused before it reaches the file, and
    // the m.Ok() test below ends the load.
    TFieldReader m(iFile, std::max(imgSize, 0));
    m.Seek(8);
    iImagesPerPicture = int32_t(m.U16());
    m.U32();
    iTableCount = int32_t(m.U8());
    // Format 2's records follow the table; format 1's start within the
    // header and take no table.
    if (Format() == 2)
        for (int32_t t = 0; t < iTableCount && m.Ok(); ++t) m.U32();
    Close();
    // More than two images per picture and lighting: the map has none.
    if (!m.Ok() || iImagesPerPicture > 2) {
        iImagesPerPicture = 0;
        iViewListCount = iSignCount = 0;
        return false;
    }
    iHasViews = iViewListCount != 0 ? 1 : 0;
    iHasSigns = iSignCount != 0 && iListOffsetSize != 0 ? 1 : 0;
    return iHasViews || iHasSigns;
}

// Binary search, which relies on the file storing the index in ascending node order; nothing here
// sorts it. The bounds are signed because high drops to -1 when the node is smaller than the first
// one. The pointer leads into iIndex and is valid until the next Load.
const CJunctionViewFile::TIndexEntry* CJunctionViewFile::FindIndexEntry(uint32_t aNode) const {
    if (!iHasViews && !iHasSigns) return nullptr;
    if (iIndex.empty() || aNode > iLargestNode) return nullptr;
    int64_t low = 0, high = int64_t(iIndex.size()) - 1;
    while (low <= high) {
        const int64_t middle = (low + high) / 2;
        const uint32_t node = iIndex[size_t(middle)].iNode;
        if (node == aNode) return &iIndex[size_t(middle)];
        if (node < aNode) low = middle + 1;
        else high = middle - 1;
    }
    return nullptr;
}

// Gives the number of views, KNoViews when the node has none or the list cannot be read whole, or
// KNoFile when the file does not open. A read error discards the views already gathered.
int32_t CJunctionViewFile::ReadJunctionViews(uint32_t aNode, std::vector<TJunctionView>& aOut) {
    aOut.clear();
    const TIndexEntry* entry = iHasViews ? FindIndexEntry(aNode) : nullptr;
    if (!entry || !(entry->iFlags & KNodeHasViews) || entry->iList >= iViewListCount) return KNoViews;
    const int32_t size = OpenFile(iFile, iDatPath);
    if (size < 0) return KNoFile;
    TFieldReader r(iFile, size);
    // The section starts with its 4-byte count, then a 3-byte offset for each list: list 2 has its
    // offset at 4 + 3 * 2 = 10. The offsets count from the start of the section.
    r.Seek(int64_t(iViewSection) + 4 + 3 * int64_t(entry->iList));
    const uint32_t listOffset = r.U24();
    r.Seek(int64_t(iViewSection) + listOffset);
    const int32_t count = int32_t(r.U8());
    for (int32_t v = 0; v < count && r.Ok(); ++v) {
        TJunctionView view;
        view.iPicture = uint16_t(r.U16());
        int32_t length = 0;
        if (Format() == 2) {
            const uint32_t packed = r.U8();
            // The low four bits hold the path length less one, so the path has at least the one
            // element written below. A byte of 0x23 means kind 2 and four nodes, of which three
            // are stored, the first being aNode itself.
            length = int32_t(packed & 0x0F) + 1;
            view.iKind = uint8_t(packed >> 4);
            const uint32_t code = r.U8();
            // Steps of 10 up to code 100, then steps of 25 that carry on from there: 100 gives
            // 1000, 101 gives 2525 - 1500 = 1025, 255 gives 4875.
            view.iDistance = code <= 100 ? int32_t(code) * 10 : int32_t(code) * 25 - 1500;
            view.iPath.assign(size_t(length), 0);
            view.iPath[0] = aNode;
            for (int32_t k = 1; k < length; ++k) view.iPath[size_t(k)] = r.U24();
        } else {
            length = int32_t(r.U8());
            view.iPath.assign(size_t(length), 0);
            // Here aNode is the second node of the path and is left out of the file: a length of 3
            // reads two nodes, for places 0 and 2.
            for (int32_t k = 0; k < length; ++k) view.iPath[size_t(k)] = k == 1 ? aNode : r.U24();
        }
        if (r.Ok()) aOut.push_back(std::move(view));
    }
    Close();
    if (!r.Ok()) {
        aOut.clear();
        return KNoViews;
    }
    return int32_t(aOut.size());
}

bool CJunctionViewFile::ReadPictureRecord(int32_t aPicture, TJunctionViewImage aOut[4]) {
    // Cleared before any test, so that a failure leaves no old values in the caller's array.
    for (int32_t k = 0; k < 4; ++k) aOut[k] = TJunctionViewImage();
    if (aPicture < 0 || iImagesPerPicture < 1) return false;
    const int32_t size = OpenFile(iFile, iImgPath);
    if (size < 0) return false;
    TFieldReader r(iFile, size);
    const int32_t h = iImagesPerPicture;
    if (Format() == 2) {
        // The fixed header is 15 bytes, then come the table and records of 1 + 2 * 16 = 33 bytes.
        // With three table entries, picture 2 starts at 15 + 12 + 66 = 93.
        r.Seek(15 + 4 * int64_t(iTableCount) + 33 * int64_t(aPicture));
        const uint8_t kind = uint8_t(r.U8());
        // With two images per lighting the sets fill slots 0 and 1, then 2 and 3. With one, the
        // second background goes to slot 1, so the order of the passes matters.
        for (int32_t s : {0, h}) {
            const uint32_t xy = r.U24(), pq = r.U24();
            TJunctionViewImage& background = aOut[s];
            TJunctionViewImage& arrow = aOut[s + 1];
            // Two 12-bit numbers share three bytes: 0x12C0F0 gives 300 and 240.
            arrow.iX = int32_t(xy >> 12), arrow.iY = int32_t(xy & 0xFFF);
            arrow.iP = int32_t(pq >> 12), arrow.iQ = int32_t(pq & 0xFFF);
            background.iOffset = r.U32();
            background.iLength = r.U24();
            arrow.iLength = r.U24();
            // The arrow's offset is not stored: its bytes follow the background's directly.
            arrow.iOffset = background.iOffset + background.iLength;
        }
        aOut[0].iKind = kind;
    } else {
        // Records of 2 * 14 = 28 bytes, starting right after the image count.
        r.Seek(10 + 28 * int64_t(aPicture));
        for (int32_t s : {0, 2}) {
            TJunctionViewImage& background = aOut[s];
            TJunctionViewImage& arrow = aOut[s + 1];
            arrow.iX = int32_t(r.U8()), arrow.iY = int32_t(r.U8());
            arrow.iP = int32_t(r.U8()), arrow.iQ = int32_t(r.U8());
            background.iOffset = r.U32();
            background.iLength = r.U24();
            arrow.iLength = r.U24();
            arrow.iOffset = background.iOffset + background.iLength;
        }
    }
    Close();
    if (!r.Ok()) {
        for (int32_t k = 0; k < 4; ++k) aOut[k] = TJunctionViewImage();
        return false;
    }
    return true;
}

// Keeps the last image read. aBytes points into iBytes, so it is valid until a call for a
// different image clears or replaces that buffer.
bool CJunctionViewFile::ReadImageBytes(uint32_t aOffset, uint32_t aLength, const uint8_t*& aBytes) {
    aBytes = nullptr;
    if (!iBytes.empty() && aOffset == iBytesOffset && aLength == iBytesLength) {
        aBytes = iBytes.data();
        return true;
    }
    // An empty buffer marks the cache as void, so the old offset and length cannot match after a
    // failure.
    iBytes.clear();
    const int32_t size = OpenFile(iFile, iImgPath);
    if (size < 0) return false;
    // Tested in 64 bits and before the allocation, so a bad length cannot ask for more memory than
    // the file's size, and the cast to int32_t below fits.
    if (uint64_t(aOffset) + aLength > uint64_t(size)) {
        Close();
        return false;
    }
    TFieldReader r(iFile, size);
    r.Seek(aOffset);
    // The extra zero byte also keeps the buffer non-empty for an image of length 0, which the
    // cache test needs.
    std::vector<uint8_t> bytes(size_t(aLength) + 1, 0);
    r.Bytes(bytes.data(), int32_t(aLength));
    Close();
    if (!r.Ok()) return false;
    iBytes.swap(bytes);
    iBytesOffset = aOffset;
    iBytesLength = aLength;
    aBytes = iBytes.data();
    return true;
}

// Remembers the last node and its answer, so repeated calls for one node do not open the file
// again. Use aOut only when the result is true, since some failures leave it unwritten.
bool CJunctionViewFile::LookupRoadSign(uint32_t aNode, TRoadSignEntry& aOut) {
    if (iLastLookup == int64_t(aNode)) {
        aOut = iLastEntry;
        return iLastFound;
    }
    // Set before the tests so that "no sign" is remembered too; a failed open takes it back below,
    // so the next call tries again.
    iLastLookup = aNode;
    iLastFound = false;
    iLastEntry = TRoadSignEntry();
    const TIndexEntry* entry = iHasSigns ? FindIndexEntry(aNode) : nullptr;
    if (!entry || !(entry->iFlags & KNodeHasSign) || entry->iSign >= iSignCount) {
        aOut = iLastEntry;
        return false;
    }
    const int32_t size = OpenFile(iFile, iDatPath);
    if (size < 0) {
        iLastLookup = -1;
        return false;
    }
    TFieldReader r(iFile, size);
    r.Seek(int64_t(iSignEntriesAt) + int64_t(entry->iSign) * (iKeySize + iValueSize));
    TRoadSignEntry found;
    found.iKey = r.Le(iKeySize);
    // The value's highest bit is the node's direction flag.
    found.iValue = r.Le(iValueSize);
    // With a 2-byte value the flag is 1 << 15 = 0x8000: a stored 0x8012 gives iForward 1 and
    // iValue 0x12. Load admits widths of 1 to 4 only, so the shift stays within 31.
    const uint32_t flag = 1u << (8 * iValueSize - 1);
    found.iForward = (found.iValue & flag) ? 1 : 0;
    found.iValue &= ~flag;
    Close();
    if (!r.Ok()) return false;
    iLastEntry = found;
    iLastFound = true;
    aOut = found;
    return true;
}

// Compares the first three characters, with case. A null, shorter or unknown code selects language
// 0, so the result does not tell a match with the first language from no match.
int32_t CJunctionViewFile::SelectLanguage(const char* aCode) {
    iLanguage = 0;
    if (!aCode) return 0;
    for (size_t k = 0; k < iLanguages.size(); ++k)
        if (iLanguages[k].compare(0, 3, aCode, std::min<size_t>(3, std::char_traits<char>::length(aCode))) == 0 &&
            iLanguages[k].size() >= 3) {
            iLanguage = int32_t(k);
            break;
        }
    return iLanguage;
}

bool CJunctionViewFile::ReadSignList(uint32_t aNumber) {
    if (iLoadedList == int64_t(aNumber)) return true;
    // Forgotten before reading, so that a failure cannot leave the old number standing for an
    // empty list.
    iLoadedList = -1;
    iList.clear();
    if (!iHasSigns || iListOffsetSize == 0) return false;
    const int32_t size = OpenFile(iFile, iDatPath);
    if (size < 0) return false;
    TFieldReader r(iFile, size);
    // Skips the section's 3 leading bytes, which Load reads, to the offset table. An offset of 0
    // means that the number has no list.
    r.Seek(int64_t(iSignLists) + 3 + int64_t(iListOffsetSize) * aNumber);
    const uint32_t offset = r.Le(iListOffsetSize);
    if (!r.Ok() || offset == 0) {
        Close();
        return false;
    }
    r.Seek(int64_t(iSignLists) + offset);
    const uint32_t count = iVersion < 0x10004 ? r.U8() : r.U16();
    // A format 2 file without a language table still has one text per sign.
    const int32_t languages = Format() == 2 ? std::max<int32_t>(1, int32_t(iLanguages.size())) : 1;
    for (uint32_t k = 0; k < count && r.Ok(); ++k) {
        TSign sign;
        sign.iPosition = r.Le(iKeySize);
        // Kind in the top two bits, directions in the next two, and in the older format the text
        // length in the low four: 0x65 gives kind 1, directions 2 and 5 characters.
        const uint32_t packed = r.U8();
        sign.iKind = uint8_t(packed >> 6);
        sign.iDirections = uint8_t((packed >> 4) & 3);
        if (Format() == 2) {
            // The texts of all languages must be read to reach the next sign; UpdateSigns picks
            // one.
            for (int32_t l = 0; l < languages && r.Ok(); ++l) sign.iTexts.push_back(r.Text(int32_t(r.U8()), TRoadSign::KMaxText));
        } else {
            sign.iTexts.push_back(r.Text(int32_t(packed & 0x0F), TRoadSign::KMaxText));
        }
        if (r.Ok()) iList.push_back(std::move(sign));
    }
    Close();
    if (!r.Ok()) {
        iList.clear();
        return false;
    }
    iLoadedList = aNumber;
    return true;
}

// Fills slots 1 to 3 with the nearest sign of each kind that lies ahead beyond the reach. The
// result has bit 0 for slot 1 up to bit 2 for slot 3, or is -1 when the list cannot be read. With
// aForward the position falls along the way, otherwise it rises.
int32_t CJunctionViewFile::UpdateSigns(uint32_t aKey, uint32_t aValue, int32_t aForward, int32_t aPosition) {
    (void)aKey;
    auto bits = [&]() {
        int32_t out = 0;
        for (int32_t slot = 1; slot <= 3; ++slot)
            if (iSigns[slot].iDistance > 0) out |= 1 << (slot - 1);
        return out;
    };
    // Far from every sign: only the distances shrink.
    if (iLastPosition != 0 && iSmallest > KSignReach) {
        const int32_t travelled = aForward ? iLastPosition - aPosition : aPosition - iLastPosition;
        iLastPosition = aPosition;
        // A step backwards, or one that reaches the nearest sign, needs a full scan. The reach is
        // tested before the step, so 350 less 100 is still returned as 250, and the next call
        // scans again.
        if (travelled > 0 && travelled < iSmallest && iLoadedList >= 0) {
            for (int32_t slot = 1; slot <= 3; ++slot)
                if (iSigns[slot].iDistance > 0) iSigns[slot].iDistance -= travelled;
            iSmallest -= travelled;
            return bits();
        }
    }
    if (!ReadSignList(aValue)) {
        Close();
        return -1;
    }
    for (TRoadSign& sign : iSigns) sign = TRoadSign();
    // The scans rely on ascending positions. With aForward the farthest sign ahead comes first, so
    // it can start at once; otherwise the signs behind or within reach come first and are skipped.
    bool started = aForward != 0;
    for (const TSign& sign : iList) {
        const int64_t m = int64_t(sign.iPosition) * 10;
        if (aForward) {
            // At position 2000, signs at 500 and 1500 pass, and one at 1800 ends the scan because
            // 2100 is more than 2000.
            if (m + KSignReach > aPosition) break;
        } else {
            if (m > KSignReach && m - KSignReach > aPosition) started = true;
            if (iSigns[1].iDistance > 0 && iSigns[2].iDistance > 0 && iSigns[3].iDistance > 0) break;
        }
        if (!started) continue;
        if (!(sign.iDirections & (aForward ? 2 : 1))) continue;
        // Kinds 0 and 1 share slot 1. A kind has two bits, so the slot is at most 3, and slot 0
        // stays empty.
        const int32_t slot = sign.iKind <= 1 ? 1 : sign.iKind;
        TRoadSign& target = iSigns[slot];
        // Without aForward the first sign found for a slot is the nearest and is kept. With it,
        // later signs are nearer and overwrite: 1500 away, then 500.
        if (!aForward && target.iDistance > 0) continue;
        target.iDistance = int32_t(aForward ? aPosition - m : m - aPosition);
        // Falls back to the first text when the sign has none for the chosen language, as in the
        // older format with its single text.
        const size_t language = size_t(iLanguage) < sign.iTexts.size() ? size_t(iLanguage) : 0;
        target.iText = sign.iTexts.empty() ? std::u16string() : sign.iTexts[language];
    }
    iLastPosition = aPosition;
    // Stays -1 when no slot is filled, which keeps the shortcut above off, so the next call scans
    // the list again.
    iSmallest = -1;
    for (int32_t slot = 1; slot <= 3; ++slot)
        if (iSigns[slot].iDistance > 0 && (iSmallest < 0 || iSigns[slot].iDistance < iSmallest))
            iSmallest = iSigns[slot].iDistance;
    return bits();
}
