// CJunctionViewFile: the junction-view files of a map. "JV.DAT" says which
// pictures belong to which junction (by the map nodes of the way through
// it) and which road signs stand along which roads; "JV.IMG" holds the
// pictures (compressed images, day and night, a background and an arrow
// drawn on it). The reader is made for each map that is loaded; the image
// instructions of a route (ImageInstructions.h) and the junction picture
// overlay of the driving view read through it. The layout of both files is
// docs/formats/junction-views.md.
//
// Every integer of both files is little-endian and unsigned. Whatever a
// file holds, no read goes past its end or past a buffer: a count or an
// offset that does not fit makes the answer "none".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/files/GameFile.h"
#include "foundation/text/Tdes.h"

// One image of a picture: the background (slot 0 of a set) or the arrow
// drawn on it at (x, y) (slot 1).
struct TJunctionViewImage {
    uint8_t iKind = 0;  // the record's kind byte, in its first image only
    uint32_t iOffset = 0;
    uint32_t iLength = 0;
    int32_t iX = 0, iY = 0, iP = 0, iQ = 0;
};

// One junction view listed at a node: its picture and the way through the
// junction as map node ids (entry 0 the node before the junction, 1 the
// junction, 2 the node after it, then the nodes that follow).
struct TJunctionView {
    uint16_t iPicture = 0;
    uint8_t iKind = 0;
    int32_t iDistance = 0;  // metres before the junction (format 2), else 0
    std::vector<uint32_t> iPath;
};

// A road sign ahead: metres to it and its text.
struct TRoadSign {
    static constexpr int32_t KMaxText = 32;
    int32_t iDistance = 0;
    std::u16string iText;
};

// The sign-table entry of a node.
struct TRoadSignEntry {
    uint32_t iKey = 0;      // the node's position along its signed road, in 10 m
    uint32_t iValue = 0;    // the number of the road's sign list
    int32_t iForward = 0;   // the node's direction flag (the value's highest bit)
};

class CJunctionViewFile {
public:
    // The accepted versions: format 1 below 0x20000, format 2 from it.
    static constexpr uint32_t KFirstVersion = 0x10003;
    static constexpr uint32_t KLastVersion = 0x20000;
    static constexpr uint8_t KNodeHasViews = 0x01;
    static constexpr uint8_t KNodeHasSign = 0x02;
    // Answers of ReadJunctionViews besides a count.
    static constexpr int32_t KNoViews = 255;
    static constexpr int32_t KNoFile = 254;

    CJunctionViewFile() = default;
    ~CJunctionViewFile();
    CJunctionViewFile(const CJunctionViewFile&) = delete;
    CJunctionViewFile& operator=(const CJunctionViewFile&) = delete;

    // The reader of a map folder ("jvdat.pxd" and "jvimg.pxd" of the map,
    // files 123 and 124, else "JV.DAT" and "JV.IMG" in aMapFolder): the
    // headers and the index are loaded. Null only when memory runs out.
    static CJunctionViewFile* Open(const Tdes& aMapFolder);
    // Loads from the two files: whether the map has junction views or road
    // signs (false for missing files, a version outside 0x10003 to 0x20000,
    // more than two images per picture, or tables that do not fit).
    bool Load(const std::string& aDatPath, const std::string& aImgPath);

    int32_t HasJunctionViews() const { return iHasViews; }
    int32_t HasRoadSigns() const { return iHasSigns; }
    uint32_t Version() const { return iVersion; }
    int32_t Format() const { return iVersion >= 0x20000 ? 2 : 1; }
    int32_t ImagesPerPicture() const { return iImagesPerPicture; }
    int32_t IndexCount() const { return int32_t(iIndex.size()); }

    // The views listed for a node: their number, KNoViews when the node has
    // none (or the list cannot be read), KNoFile when "JV.DAT" cannot be
    // opened.
    int32_t ReadJunctionViews(uint32_t aNode, std::vector<TJunctionView>& aOut);
    // The picture's images: the day set from slot 0, the night set from
    // slot H (format 1: slots 2 and 3); false when "JV.IMG" cannot be
    // opened or the record lies outside it.
    bool ReadPictureRecord(int32_t aPicture, TJunctionViewImage aOut[4]);
    // The bytes of an image, held until the next call for other bytes (a
    // terminating 0 after them); false when they cannot be read whole.
    bool ReadImageBytes(uint32_t aOffset, uint32_t aLength, const uint8_t*& aBytes);
    // The sign-table entry of a node; the last answer is held.
    bool LookupRoadSign(uint32_t aNode, TRoadSignEntry& aOut);
    // Which of the file's languages the signs show: the first whose code is
    // aCode (three letters); 0 when none is, or the file has none.
    int32_t SelectLanguage(const char* aCode);
    // The nearest sign of each kind (slot 1: kinds 0 and 1, slot 2: 2,
    // slot 3: 3) at least 300 m ahead: bits 1, 2 and 4 for the slots that
    // hold a sign, or -1 when the sign list cannot be read. aPosition is the
    // vehicle's position along the signed road in metres, aForward the
    // node's direction flag (signs at lower positions lie ahead).
    int32_t UpdateSigns(uint32_t aKey, uint32_t aValue, int32_t aForward, int32_t aPosition);
    const TRoadSign& Sign(int32_t aSlot) const { return iSigns[aSlot]; }

private:
    struct TIndexEntry {
        uint32_t iNode;
        uint8_t iFlags;
        uint16_t iList;
        uint16_t iSign;
    };
    struct TSign {
        uint32_t iPosition;  // in 10 m
        uint8_t iKind;
        uint8_t iDirections;  // bit 0 valid towards increasing positions, bit 1 towards decreasing
        std::vector<std::u16string> iTexts;  // one per language
    };

    const TIndexEntry* FindIndexEntry(uint32_t aNode) const;
    bool ReadSignList(uint32_t aNumber);
    void Close();

    std::string iDatPath, iImgPath;
    RGameFile iFile;
    int32_t iFileSize = 0;
    uint32_t iVersion = 0;
    uint32_t iViewSection = 0, iSignTable = 0, iSignLists = 0;
    uint32_t iLargestNode = 0;
    std::vector<TIndexEntry> iIndex;
    std::vector<std::string> iLanguages;
    uint32_t iViewListCount = 0;
    uint32_t iSignCount = 0;
    int32_t iKeySize = 0, iValueSize = 0, iSignHeight = 0;
    uint32_t iSignEntriesAt = 0;
    int32_t iListOffsetSize = 0;
    int32_t iImagesPerPicture = 0;
    int32_t iTableCount = 0;
    int32_t iHasViews = 0, iHasSigns = 0;
    // The loaded sign list, the language shown and the slots.
    int64_t iLoadedList = -1;
    std::vector<TSign> iList;
    int32_t iLanguage = 0;
    int64_t iLastLookup = -1;
    bool iLastFound = false;
    TRoadSignEntry iLastEntry;
    TRoadSign iSigns[4];  // slots 1 to 3
    int32_t iLastPosition = 0;
    int32_t iSmallest = -1;
    uint32_t iBytesOffset = 0, iBytesLength = 0;
    std::vector<uint8_t> iBytes;
};
