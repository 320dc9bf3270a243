// The image browser's data side: the folders and pictures of the current
// folder (or of the storage kind's folders at the top level), one record a
// picture with its thumbnail, the cache files those records are kept in,
// the thumbnails rendered one a frame, and deleting a picture.
#include <algorithm>
#include <cstring>
#include <new>

#include "app/GameEnvironment.h"
#include "device/HostValues.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/FileScanner.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/images/ImageFiles.h"
#include "screens/html/engine/HtmlDocument.h"
#include "screens/html/images/ImageBrowser.h"

#include "screens/html/FolderListing.h"

namespace {

using namespace folders;

constexpr int32_t KTextGenericError = 1613;
constexpr int32_t KFlashMs = 1500;
constexpr int32_t KThemeThumbnail = 49;

// Goes by the file extension alone. Both passes of ScanFolder use this same test, so the count
// that sizes the arrays and the pass that fills them pick the same files.
bool IsPictureName(const Tdes& aName) {
    return html::NameEndsWith(aName, ".jpg") || html::NameEndsWith(aName, ".jpeg") ||
           html::NameEndsWith(aName, ".gif") || html::NameEndsWith(aName, ".bmp");
}


}  // namespace

void CImgBrowser::ReleaseLists() {
    // The folder texts go first because freeing them takes iFolderCount, which is zeroed further
    // down.
    FreeFolderList(iFolderPaths, iFolderCount);
    delete[] iRecords;
    iRecords = nullptr;
    delete[] iOrder;
    iOrder = nullptr;
    delete[] iTried;
    iTried = nullptr;
    iFolderCount = iImageCount = iOrderCount = 0;
    iPending = 0;
    iDirty = 0;
    iRecordSize = 0;
    // ScanFolder counts by incrementing these entries, so they must start at zero for each scan.
    for (int32_t& count : iRootImages) count = 0;
    SetItemCount(0);
}

// Fills iRoots with the folders whose pictures form the current list. A sub-folder is a single
// root; at the top level a root folder given by the opener wins over the storage kind's folders.
// Names are appended straight to a root elsewhere, so a root has to end in its separator.
void CImgBrowser::CollectRoots() {
    iRootCount = 0;
    if (!IsTopLevel()) {
        iRoots[iRootCount++].Copy(iFolder);
        return;
    }
    if (iParams && iParams->iRootFolder.ByteLength() > 0) {
        iRoots[0].Copy(iParams->iRootFolder);
        WithSeparator(iRoots[0]);
        iRootCount = 1;
        return;
    }
    // The folders of the storage kind, as the file manager lists them.
    Tbuf<512> below;
    CFileManager::GetDirectory(iParams ? iParams->iDirectoryKind : TParamsImgBrowser::KDirectoryPhotos, &below);
    for (const Tdes* base : {&HostValues().BasePath(), &HostValues().SecondPath()}) {
        if (iRootCount >= KMaxRoots || base->ByteLength() == 0) continue;
        Tbuf<512> folder(*base);
        folder.Append(below);
        // A base path without this folder adds no root, so iRootCount can end at zero and callers
        // must cope with that.
        if (DirectoryExists(folder)) iRoots[iRootCount++].Copy(folder);
    }
}

// Records lie root by root, so the running sum of the root counts finds the owner. With counts 3
// and 2, record 3 is not below 3 but is below 5, which gives root 1. A number past the end falls
// to the last root.
int32_t CImgBrowser::RootOfRecord(int32_t aRecord) const {
    int32_t end = 0;
    for (int32_t root = 0; root < iRootCount; ++root) {
        end += iRootImages[root];
        if (aRecord < end) return root;
    }
    return iRootCount > 0 ? iRootCount - 1 : 0;
}

// Items number the folders first and then the pictures in display order. With 2 folders, item 4 is
// iOrder[2]. Items and records are therefore different numbers and must not be mixed.
int32_t CImgBrowser::RecordOfItem(int32_t aIndex) const {
    const int32_t image = aIndex - iFolderCount;
    return image >= 0 && image < iOrderCount ? iOrder[image] : -1;
}

const Tdes& CImgBrowser::GetFolderPath(int32_t aIndex) const {
    static const Tbuf<4> KNone;
    if (aIndex >= 0 && aIndex < iFolderCount && iFolderPaths) return *iFolderPaths[aIndex];
    return KNone;
}

int32_t CImgBrowser::HasThumbnail(int32_t aRecord) const {
    return iRecords && aRecord >= 0 && aRecord < iImageCount && iLayoutOfRecords.IsDone(Record(aRecord));
}

// Works in two passes over the roots: the first counts pictures and folders and finds the longest
// name, which fixes the record size and the allocations; the second fills them, reusing cached
// records that are still current. Thumbnails are not rendered here, only counted in iPending for
// RenderNextThumbnail.
void CImgBrowser::ScanFolder(int32_t aFlags) {
    ReleaseLists();
    CollectRoots();
    const bool single = iParams && iParams->iSingleFile;
    const bool folders = (aFlags & 1) && !single;
    const bool up = folders && (!IsTopLevel() || (aFlags & 2));
    // Count: the pictures of every root (the longest name kept) and the
    // sub-folders.
    int32_t longest = 0, folderCount = up ? 1 : 0, images = 0;
    Tbuf<512> singleName;
    if (single && iParams) {
        // The one picture the record names, by its name inside the root.
        singleName.Copy(iParams->iFileName);
        const int32_t root = iRoots[0].ByteLength();
        // Strips the root only when the name starts with it and has something left after it: with
        // root "a/b/", "a/b/c.jpg" becomes "c.jpg". LoadImage puts the root back in front.
        if (iRootCount > 0 && singleName.ByteLength() > root &&
            !std::memcmp(singleName.Ptr(), iRoots[0].Ptr(), size_t(root)))
            singleName.Delete(0, root);
        images = 1;
        longest = singleName.ByteLength();
        iRootImages[0] = 1;
    } else {
        for (int32_t root = 0; root < iRootCount; ++root) {
            ListFolder(iRoots[root], [&](const Tdes& aName, bool aIsFolder, const Tdes&) {
                if (aIsFolder) {
                    if (folders) ++folderCount;
                } else if (IsPictureName(aName)) {
                    ++iRootImages[root];
                    longest = std::max(longest, aName.ByteLength());
                }
            });
            images += iRootImages[root];
        }
    }
    const TPoint thumbnail = thumbs::ThumbnailSize(ThumbnailSize());
    // The longest name of all roots sets the field width, so every record has the same size and
    // RecordAt can find one by multiplication. Layout and size must be set before any record is
    // addressed.
    iLayoutOfRecords = thumbs::TRecordLayout(thumbs::NameFieldWidth(longest), thumbnail);
    iRecordSize = iLayoutOfRecords.Size();
    // One record more than counted is allocated, as the second pass may write one picture beyond
    // the count if a file appeared in between.
    iRecords = new (std::nothrow) uint8_t[size_t(thumbs::KHeaderSize) + size_t(images + 1) * size_t(iRecordSize)]();
    iOrder = new (std::nothrow) int32_t[size_t(images) + 1];
    iFolderPaths = new (std::nothrow) Tdes*[size_t(folderCount) + 1]();
    iTried = new (std::nothrow) uint8_t[size_t(images) + 1]();
    if (!iRecords || !iOrder || !iFolderPaths || !iTried) {
        ReleaseLists();
        return;
    }
    // The folders: ".." first, then each root's sub-folders as listed.
    auto addFolder = [this](const Tdes& aPath) {
        Tdes* copy = NewHeapDes(aPath.ByteLength() + 2);
        if (!copy) return;
        copy->Copy(aPath);
        iFolderPaths[iFolderCount++] = copy;
    };
    if (up) addFolder(Tptr(".."));
    if (folders) {
        for (int32_t root = 0; root < iRootCount; ++root)
            ListFolder(iRoots[root], [&](const Tdes&, bool aIsFolder, const Tdes& aPath) {
                // The array was sized by the first pass, so a folder that has appeared since is
                // left out rather than written past the end.
                if (aIsFolder && iFolderCount < folderCount) addFolder(aPath);
            });
    }
    // The pictures, root by root, each root's records a segment of the block.
    if (single) {
        iLayoutOfRecords.Init(RecordAt(0), singleName);
        iImageCount = 1;
        iPending = 1;
    } else {
        int32_t start = 0;
        for (int32_t root = 0; root < iRootCount; ++root) {
            uint8_t* segment = RecordAt(start);
            int32_t loaded = 0, cacheTime = 0;
            // Without a usable cache nothing counts as loaded, so each picture of this root
            // becomes a new record and the cache is due to be written.
            if (LoadThumbnailCache(iRoots[root], segment, iRootImages[root], loaded, cacheTime) != 0) {
                loaded = 0;
                iDirty = 1;
            }
            int32_t used = loaded;
            ListFolder(iRoots[root], [&](const Tdes& aName, bool aIsFolder, const Tdes& aPath) {
                // The test lets used run one past the root's count. That extra record lies where
                // the next root's segment will start and is overwritten there, or in the spare
                // record at the end of the block.
                if (aIsFolder || !IsPictureName(aName) || used > iRootImages[root]) return;
                Tbuf<512> name(aName);
                int32_t found = -1;
                for (int32_t i = 0; i < loaded && found < 0; ++i)
                    if (!std::strcmp(iLayoutOfRecords.Name(segment + int64_t(i) * iRecordSize), name.PtrZ())) found = i;
                int32_t seconds = 0;
                // A cached record is kept only if the file's time can be read and is not later
                // than the cache's. Otherwise a known name is reset in its own slot and a new one
                // is appended: with 3 loaded, a changed second picture reuses slot 1, a new one
                // takes slot 3, and iPending grows by 2.
                const bool timed = FileModifiedTime(aPath, &seconds) == 0;
                if (found >= 0 && timed && seconds <= cacheTime) return;  // kept as loaded
                // Changed since the cache was written, or new: made again.
                uint8_t* record = segment + int64_t(found >= 0 ? found : used++) * iRecordSize;
                iLayoutOfRecords.Init(record, name);
                ++iPending;
                iDirty = 1;
            });
            // A listing that changed between the passes leaves the counts as found.
            iRootImages[root] = std::min(used, iRootImages[root]);
            // Advancing by the records really used leaves no gap between segments, which
            // RootOfRecord and SaveThumbnailCache rely on.
            start += iRootImages[root];
        }
        iImageCount = start;
    }
    SortAndDedupe();
    SetItemCount(iFolderCount + iOrderCount);
    // Covers a list that changed without needing a thumbnail. When some are pending,
    // RenderNextThumbnail saves after the last one instead.
    if (iDirty && iPending == 0) SaveThumbnailCache();
}

// Builds iOrder, the display order, without moving records, so each root's segment stays whole for
// its cache file. Roots holding a.jpg, b.jpg and b.jpg give records 0, 1, 2 and the order 0, 1:
// iImageCount stays 3 while iOrderCount is 2.
void CImgBrowser::SortAndDedupe() {
    for (int32_t i = 0; i < iImageCount; ++i) iOrder[i] = i;
    // Equal names fall back to the record number, so the picture of the earlier root comes first
    // and is the one kept below.
    std::sort(iOrder, iOrder + iImageCount, [this](int32_t aA, int32_t aB) {
        const int32_t c = std::strcmp(iLayoutOfRecords.Name(Record(aA)), iLayoutOfRecords.Name(Record(aB)));
        return c < 0 || (c == 0 && aA < aB);
    });
    // The same picture in two roots: listed once.
    int32_t kept = 0;
    for (int32_t i = 0; i < iImageCount; ++i) {
        if (kept > 0 && thumbs::SameNameNoCase(iLayoutOfRecords.Name(Record(iOrder[kept - 1])),
                                               iLayoutOfRecords.Name(Record(iOrder[i]))))
            continue;
        iOrder[kept++] = iOrder[i];
    }
    iOrderCount = kept;
}

int32_t CImgBrowser::LoadThumbnailCache(const Tdes& aFolder, uint8_t* aRecords, int32_t aExpectedCount, int32_t& aCount,
                                        int32_t& aTime) {
    aCount = 0;
    aTime = 0;
    if (iParams && iParams->iSingleFile) return -1;
    int32_t changed = 0;
    const int32_t result =
        thumbs::ReadCacheFile(aFolder, iLayoutOfRecords, aExpectedCount, aRecords, aCount, aTime, changed, &FileThere);
    if (changed) iDirty = 1;
    return result;
}

// Compares in KB and in 64 bits. Ten records of 2000 bytes give 21040 / 1024 = 20 KB, so more than
// 4116 KB must be free for the write to go ahead.
int32_t CImgBrowser::FreeSpaceAllows(const Tdes& aFolder, int32_t aRecords) const {
    const int64_t free = DiskFreeKb(aFolder);
    const int64_t size = (int64_t(iRecordSize) * aRecords + 1040) / 1024;
    return free - size > KFreeKbNeeded ? 1 : 0;
}

// Writes one cache file per root from that root's segment. In single-file mode it returns early,
// since the one-record list would otherwise replace the folder's full cache.
void CImgBrowser::SaveThumbnailCache() {
    if (!iRecords || (iParams && iParams->iSingleFile)) return;
    COpenFileRegistry* registry = iEnvironment ? iEnvironment->GetOpenFileRegistry() : nullptr;
    int32_t start = 0;
    for (int32_t root = 0; root < iRootCount; ++root) {
        const int32_t count = iRootImages[root];
        if (FreeSpaceAllows(iRoots[root], count) &&
            thumbs::WriteCacheFile(iRoots[root], iLayoutOfRecords, RecordAt(start), count, registry) == 0)
            ++iCacheWrites;
        // Advances even when the root was not written, or the next root would be saved from the
        // wrong records.
        start += count;
    }
    iDirty = 0;
}

// Finds the first root that holds the file. The last root is taken without the file being there,
// so a result of 1 does not prove that the picture exists; 0 means there are no roots.
int32_t CImgBrowser::PictureFolderOf(const Tdes& aName, Tdes& aFolder) const {
    aFolder.SetLength(0);
    for (int32_t root = 0; root < iRootCount; ++root) {
        Tbuf<1100> path(iRoots[root]);
        path.Append(aName);
        if (FileThere(path) || root == iRootCount - 1) {
            aFolder.Copy(iRoots[root]);
            return 1;
        }
    }
    return 0;
}

// Sprite and path are cleared together because LoadImage takes the path as naming the picture in
// the sprite.
void CImgBrowser::FreePicture(CSprite*& aSprite, Tdes& aPath) {
    if (aSprite) CSprite::Free(aSprite);
    aSprite = nullptr;
    aPath.SetLength(0);
}

int32_t CImgBrowser::LoadImage(const Tdes& aName, CSprite*& aSprite, Tdes& aLoadedPath) {
    Tbuf<600> folder;
    if (!PictureFolderOf(aName, folder)) return 0;
    Tbuf<600> path(folder);
    path.Append(aName);
    if (aSprite && path.ByteLength() == aLoadedPath.ByteLength() &&
        !std::memcmp(path.Ptr(), aLoadedPath.Ptr(), size_t(path.ByteLength())))
        return 1;
    // The old picture goes before the new one is decoded, so the two are not held at once. The
    // price is that after a failed load the caller has a null sprite and an empty path, not its
    // earlier picture.
    FreePicture(aSprite, aLoadedPath);
    ++iDecodes;
    CPalette* palette = iCanvas ? iCanvas->Palette() : nullptr;
    CSprite* sprite = LoadImageFile(path, TPoint(KMaxPicture, KMaxPicture), palette, 16, nullptr);
    if (sprite && (sprite->Width() <= 0 || sprite->Height() <= 0)) {
        CSprite::Free(sprite);
        sprite = nullptr;
    }
    if (!sprite) return 0;
    aSprite = sprite;
    aLoadedPath.Copy(path);
    return 1;
}

// Decodes the picture into a local sprite, leaving the one on view alone, and draws it scaled into
// the thumbnail held in the record. The result tells whether decoding worked, not whether the
// drawing did.
int32_t CImgBrowser::RenderThumbnail(int32_t aRecord) {
    if (!iRecords || aRecord < 0 || aRecord >= iImageCount || !iCanvas) return 0;
    uint8_t* record = RecordAt(aRecord);
    CSprite* picture = nullptr;
    Tbuf<600> path;
    const int32_t decoded = LoadImage(Tptr(iLayoutOfRecords.Name(record)), picture, path);
    CSprite* thumb = iLayoutOfRecords.Sprite(record);
    const TPoint size = iLayoutOfRecords.Thumbnail();
    // The text colours' map is lifted: the picture keeps its colours.
    const int32_t mapped = iCanvas->ColourMapOn();
    uint8_t map[KPaletteSize] = {};
    if (mapped) std::memcpy(map, iCanvas->ColourMap(), sizeof map);
    iCanvas->ClearColourMap();
    if (iCanvas->BeginDrawToSprite(thumb)) {
        const TRect whole(0, 0, size.x, size.y);
        if (decoded) {
            iCanvas->FillRect(whole, GetThemeColour(KThemeThumbnail), KFlatFill);
            TRect at = whole;
            const int32_t pw = picture->Width(), ph = picture->Height();
            // Width the picture gets at full thumbnail height. For a 64 x 48 thumbnail, 600 x 800
            // gives 36, centred from 14 to 50. A 1600 x 400 picture gives 192, which does not fit,
            // so it is stretched over the whole thumbnail, as are pictures up to 16 pixels high.
            const int32_t fitted = ph > 0 ? pw * size.y / ph : size.x + 1;
            if (ph > 16 && fitted <= size.x) {
                at.left = (size.x - fitted) / 2;
                at.right = at.left + fitted;
            }
            iCanvas->DrawSprite16Stretched(at, picture, 0);
            iLayoutOfRecords.SetDone(record, 1);
        } else {
            // An undecodable picture gets a plain grey thumbnail and is not marked done, so
            // HasThumbnail still says no.
            const int32_t grey = iCanvas->Palette() ? iCanvas->Palette()->NearestColour(240, 240, 240) : 0;
            iCanvas->FillRect(whole, grey, KFlatFill);
        }
        iCanvas->EndDrawToSprite();
    }
    if (mapped) iCanvas->SetColourMap(map);
    FreePicture(picture, path);
    return decoded;
}

int32_t CImgBrowser::RenderNextThumbnail() {
    if (iPending <= 0 || iOrderCount <= 0) return 0;
    int32_t start = Selected() - iFolderCount;
    // Starts at the selected picture; if that is a folder or already done, at the first picture on
    // screen, so what the user sees is filled first. The loop wraps round: with 5 pictures and
    // start 3 it visits 3, 4, 0, 1, 2.
    if (start < 0 || start >= iOrderCount || HasThumbnail(iOrder[start])) start = std::max(0, FirstShown() - iFolderCount);
    for (int32_t step = 0; step < iOrderCount; ++step) {
        const int32_t image = (start + step) % iOrderCount;
        const int32_t record = iOrder[image];
        // A picture that cannot be decoded stays pending for the next scan;
        // this one does not try it again.
        if (HasThumbnail(record) || iTried[record]) continue;
        RenderThumbnail(record);
        iTried[record] = 1;
        --iPending;
        // The cache is written once, after the last pending thumbnail, rather than after each one.
        if (iPending <= 0) SaveThumbnailCache();
        Invalidate();
        return 1;
    }
    // A full round found nothing to do. iPending can still be above zero, as it also counts
    // duplicates that iOrder leaves out, so it is cleared to end the search on later frames.
    iPending = 0;
    return 0;
}

// Deletes the file first and changes the list only once the file is gone, so a failure leaves the
// records as they were. A selected folder is refused.
int32_t CImgBrowser::DeleteSelectedImage() {
    const int32_t item = Selected();
    const int32_t image = item - iFolderCount;
    if (image < 0 || image >= iOrderCount) return 0;
    const int32_t record = iOrder[image];
    // The name is copied because the records are moved further down, which would change the text
    // under a pointer into the block.
    Tbuf<512> name(Tptr(iLayoutOfRecords.Name(Record(record))));
    Tbuf<600> folder;
    if (!IsTopLevel()) folder.Copy(iFolder);
    else folder.Copy(iRoots[RootOfRecord(record)]);
    Tbuf<1100> path(folder);
    path.Append(name);
    if (!FileThere(path)) {
        FlashTextById(KTextGenericError, KFlashMs);
        return 0;
    }
    // Either decoded picture may be the one being deleted, and iNextRecord is a record number that
    // the removal can shift, so all of them are dropped.
    FreePicture(iPicture, iPicturePath);
    FreePicture(iNextPicture, iNextPath);
    iNextRecord = -1;
    // A file that is still there after the call counts as a failure too.
    if (DeleteFileUncached(path) != 0 || FileThere(path)) {
        FlashTextById(KTextGenericError, KFlashMs);
        return 0;
    }
    // The same name in another root keeps the entry (now that root's).
    int32_t other = -1;
    if (IsTopLevel())
        for (int32_t r = 0; r < iImageCount && other < 0; ++r)
            if (r != record && thumbs::SameNameNoCase(iLayoutOfRecords.Name(Record(r)), name.PtrZ())) other = r;
    // The record leaves the block; later records move up.
    const int32_t root = RootOfRecord(record);
    // Closes the gap in the block: with 5 records, removing record 1 moves three of them, 2 to 4,
    // down by one. The owning root is looked up before this, while the counts still match the
    // records. iTried is indexed by record and has to move in step.
    std::memmove(RecordAt(record), RecordAt(record + 1), size_t(iImageCount - record - 1) * size_t(iRecordSize));
    std::memmove(iTried + record, iTried + record + 1, size_t(iImageCount - record - 1));
    --iImageCount;
    --iRootImages[root];
    if (other > record) --other;
    if (other >= 0) {
        iOrder[image] = other;
    } else {
        std::memmove(iOrder + image, iOrder + image + 1, size_t(iOrderCount - image - 1) * sizeof(int32_t));
        --iOrderCount;
    }
    for (int32_t i = 0; i < iOrderCount; ++i)
        if (iOrder[i] > record) --iOrder[i];
    SetItemCount(iFolderCount + iOrderCount);
    SaveThumbnailCache();
    if (iFirstShown >= ItemCount()) iFirstShown = 0;
    // The same index now holds the item that followed. Deleting the last of 5 items gives min(4,
    // 3) = 3, the one before it, and an empty list gives -1.
    SelectIndex(std::min(item, ItemCount() - 1));
    iZoom = KFullZoom;
    // With no picture left, the single view and the slide show have nothing to display.
    if (iOrderCount == 0) iViewMode = EViewGrid;
    return 1;
}
