// CImgBrowser (gadget 156): the pictures of a folder (or of every folder of
// a storage kind, up to four) as a grid of thumbnails with their folders, a
// single picture with zoom and pan, and a slide show that decodes the next
// picture ahead. It also picks a picture for its opener (pick mode) and
// shows the one picture an HTML page links to (single file).
//
// Its data side (ImageList.cpp) keeps one record a picture, the file's name
// with a small 16-bit thumbnail, in a cache file "thumbs.dat" in each folder
// (ThumbnailCache.h), renders missing thumbnails one a frame, and deletes
// pictures.
#pragma once
#include <cstdint>

#include "screens/html/ImageBrowserRecord.h"
#include "screens/html/images/ThumbnailCache.h"
#include "ui/generic/ImageScreens.h"
#include "ui/generic/QueryDialog.h"

class CSprite;

class CImgBrowser : public CGenericImgBrowser {
public:
    static constexpr int32_t KGadgetNumber = TParamsImgBrowser::KGadgetNumber;
    enum EImgViewMode : int32_t { EViewGrid = 0, EViewSingle = 1, EViewSlideShow = 2 };
    enum : int32_t { KResultDelete = 800125, KResultSpeed = 800127, KResultLegal = 800128 };
    enum : int32_t { KGadgetQuery = 24, KGadgetLegal = 121, KGadgetSpeed = 157 };
    static constexpr int32_t KMaxRoots = 4;
    static constexpr int32_t KMaxDepth = 8;
    static constexpr int32_t KFullZoom = 1024;
    static constexpr int32_t KMaxPicture = 2040;
    static constexpr int32_t KFreeKbNeeded = 4096;
    static constexpr int32_t KPictureArea = 10;

    explicit CImgBrowser(CGameEnvironment* aEnvironment);
    ~CImgBrowser() override;

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsImgBrowser); }
    void Prepare() override;
    void Layout() override;
    void Update() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    void PointerDown(const TPoint& aPoint) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void PointerMove(const TPoint& aPoint) override;
    void ChildResult(int32_t aCode) override;
    void Close() override;
    void DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot, const int32_t* aIndex) override;
    void OpenItem(int32_t aIndex) override;
    void SelectNext() override;
    void SelectPrevious() override;
    void SelectFirst() override;
    void SelectLast() override;
    const char* GetItemName(Tdes& aOut, int32_t aIndex) override;
    CSprite* GetThumbnail(int32_t aIndex, int32_t& aOwned) override;

    // ---- the image list and its cache (ImageList.cpp)
    // Flags: 1 folders listed too, 2 ".." first (added inside a sub-folder).
    void ScanFolder(int32_t aFlags);
    // Reads a root's cache file into its segment: 0, or -1 / the open error.
    int32_t LoadThumbnailCache(const Tdes& aFolder, uint8_t* aRecords, int32_t aExpectedCount, int32_t& aCount,
                               int32_t& aTime);
    void SaveThumbnailCache();
    // Renders the record's thumbnail: 1 when the picture was decoded.
    int32_t RenderThumbnail(int32_t aRecord);
    // One pending thumbnail, the selected picture's first: 1 when one was done.
    int32_t RenderNextThumbnail();
    // Decodes a picture (name relative to the folder that holds it) into
    // aSprite, reusing aSprite when aLoadedPath is already the picture: 1.
    int32_t LoadImage(const Tdes& aName, CSprite*& aSprite, Tdes& aLoadedPath);
    int32_t HasThumbnail(int32_t aRecord) const;
    const Tdes& GetFolderPath(int32_t aIndex) const;
    int32_t DeleteSelectedImage();
    void ReleaseLists();

    // ---- what a test reads
    int32_t FolderCount() const { return iFolderCount; }
    int32_t ImageCount() const { return iImageCount; }
    int32_t PendingCount() const { return iPending; }
    int32_t ViewMode() const { return iViewMode; }
    int32_t Zoom() const { return iZoom; }
    TPoint Pan() const { return TPoint(iPanX, iPanY); }
    int32_t Depth() const { return iDepth; }
    const Tdes& CurrentFolder() const { return iFolder; }
    const thumbs::TRecordLayout& RecordLayout() const { return iLayoutOfRecords; }
    int32_t RootCount() const { return iRootCount; }
    const Tdes& Root(int32_t aIndex) const { return iRoots[aIndex]; }
    // The record shown as item aIndex (an image item), -1 for a folder.
    int32_t RecordOfItem(int32_t aIndex) const;
    const uint8_t* Record(int32_t aRecord) const { return iRecords + thumbs::KHeaderSize + int64_t(aRecord) * iRecordSize; }
    const CSprite* Picture() const { return iPicture; }
    int32_t CacheWrites() const { return iCacheWrites; }
    int32_t Decodes() const { return iDecodes; }

private:
    // ---- the list
    uint8_t* RecordAt(int32_t aRecord) { return iRecords + thumbs::KHeaderSize + int64_t(aRecord) * iRecordSize; }
    int32_t IsTopLevel() const { return iDepth == 0; }
    void CollectRoots();
    int32_t RootOfRecord(int32_t aRecord) const;
    void SortAndDedupe();
    int32_t PictureFolderOf(const Tdes& aName, Tdes& aFolder) const;
    int32_t FreeSpaceAllows(const Tdes& aFolder, int32_t aRecords) const;
    // ---- the views
    void LayoutViews();
    void EnterFolder(int32_t aIndex);
    void StartSlideShowButton();
    void StartSlideShow();
    void AskDelete();
    void ZoomIn();
    void ZoomOut();
    void MoveSelection(int32_t aStep, int32_t aTransition);
    void DrawPicture();
    void DrawCornerMarks(const TRect& aArea, bool aWithPicture);
    void SelectImageOrFirst();
    int32_t FirstImageItem() const { return iFolderCount; }
    void FreePicture(CSprite*& aSprite, Tdes& aPath);
    void PrefetchNext();
    int32_t DecodeRecord(int32_t aRecord, CSprite*& aSprite, Tdes& aPath);
    TRect PictureArea() const;

    TParamsImgBrowser* iParams = nullptr;
    // The list.
    int32_t iFolderCount = 0;
    int32_t iImageCount = 0;
    Tdes** iFolderPaths = nullptr;  // owned texts
    int32_t iRootCount = 0;
    Tbuf<512> iRoots[KMaxRoots];
    int32_t iRootImages[KMaxRoots] = {};
    uint8_t* iRecords = nullptr;  // header and M + 1 records
    int32_t iRecordSize = 0;
    thumbs::TRecordLayout iLayoutOfRecords;
    int32_t* iOrder = nullptr;  // display order: record numbers
    uint8_t* iTried = nullptr;  // per record: rendered (or tried) in this scan
    int32_t iOrderCount = 0;
    int32_t iPending = 0;
    int32_t iDirty = 0;
    int32_t iCacheWrites = 0;
    int32_t iDecodes = 0;
    // The folder.
    Tbuf<512> iFolder;
    int32_t iDepth = 0;
    int32_t iRemembered[KMaxDepth] = {};
    // The views.
    int32_t iViewMode = EViewGrid;
    int32_t iZoom = KFullZoom;
    int32_t iPanX = 0, iPanY = 0;
    int32_t iFillWidth = 1;
    int32_t iFirstFit = 1;
    int32_t iOpenedInSlideShow = 0;
    CSprite* iPicture = nullptr;
    Tbuf<600> iPicturePath;
    CSprite* iNextPicture = nullptr;
    Tbuf<600> iNextPath;
    int32_t iNextRecord = -1;
    int32_t iPrefetchNeeded = 0;
    int64_t iLastAction = 0;
    TPoint iDownPoint;
    int32_t iDown = 0;
    int32_t iDragging = 0;
    TPoint iDragStartPan;
    int32_t iDrawnOffsetX = 0, iDrawnOffsetY = 0;
    TParamsQueryGadget iQuestion;
};

void AddImageScreenClasses();
