/*
 * Browses folders of pictures in three views: a grid of thumbnails, a single zoomable picture and
 * a timed slide show. Items share one index space, folders first and then images, so iSelected
 * minus iFolderCount is an image's place in iOrder. Keys and pointer releases mostly end in
 * HandleCommand, which switches views, zooms or passes the code to the base class; Layout then
 * rebuilds the hotspots that drawing and pointer tests measure from. Update drives the slide show
 * by sending itself a command when the interval has run out, and DrawPicture asks it to decode the
 * following picture ahead of time. Screens opened on top report back through ChildResult, where
 * slide shows start and deletions happen.
 */
#include "screens/html/images/ImageBrowser.h"

#include <algorithm>
#include <cstring>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "app/environment/InfoForScript.h"
#include "device/HostValues.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/framework/GadgetController.h"

namespace {

enum : int32_t {
    KTextFinished = 9, KTextDelete = 27, KTextQueryDelete = 390, KTextSlideShow = 2169, KTextErrLoading = 2170,
    KTextNoImages = 2171, KTextSafetyEnabled = 3010
};
enum : int32_t { KWordSlideInterval = 360, KWordSafetyLock = 658 };
constexpr int32_t KCommandSlideShowButton = 115;
constexpr int32_t KFlashMs = 1500;
constexpr int32_t KQuestionIcon = 982;
constexpr int32_t KCornerSet = 484;
// ZoomIn refuses to go on from this value. The bound also keeps the 32-bit products small: 262144
// * 17 is about 4.5 million.
constexpr int32_t KMaxZoom = 256 * 1024;
// Distances in pixels the pointer must exceed, on either axis, before a press counts as a drag.
// Anything smaller is still a click when it is released.
constexpr int32_t KDragX = 16, KDragY = 12;
constexpr int32_t KTransitionForward = 36, KTransitionBack = 37;

template <class T> CGadget* New(CGameEnvironment& aEnvironment) { return new T(&aEnvironment); }

// Counts both kinds of slash. Prepare subtracts two such counts to learn how many levels a file
// lies below the top folder.
int32_t Separators(const Tdes& aPath) {
    int32_t n = 0;
    for (int32_t i = 0; i < aPath.ByteLength(); ++i) n += aPath.Ptr()[i] == '\\' || aPath.Ptr()[i] == '/';
    return n;
}

// The folder part of a path, with its last separator.
void FolderOf(const Tdes& aPath, Tdes& aOut) {
    // The scan runs backwards to just after the last separator. A path without a separator leaves
    // cut at 0 and the result empty, which Prepare takes as no folder given.
    int32_t cut = aPath.ByteLength();
    while (cut > 0 && aPath.Ptr()[cut - 1] != '\\' && aPath.Ptr()[cut - 1] != '/') --cut;
    aOut.SetLength(0);
    aOut.AppendBytes(aPath.Ptr(), cut);
}

// The name without its folder and its extension.
void BaseNameOf(const Tdes& aPath, Tdes& aOut) {
    int32_t start = aPath.ByteLength();
    while (start > 0 && aPath.Ptr()[start - 1] != '\\' && aPath.Ptr()[start - 1] != '/') --start;
    int32_t end = aPath.ByteLength();
    // The loop stops before start, so a name whose only dot is its first character keeps it.
    // "a.b.jpg" becomes "a.b", because the search from the end meets the last dot first.
    for (int32_t i = aPath.ByteLength() - 1; i > start; --i)
        if (aPath.Ptr()[i] == '.') {
            end = i;
            break;
        }
    aOut.SetLength(0);
    aOut.AppendBytes(aPath.Ptr() + start, end - start);
}

// Folds only the letters a to z; all other bytes, those of 128 and above included, must match
// exactly.
bool SameNoCase(const Tdes& aA, const Tdes& aB) {
    if (aA.ByteLength() != aB.ByteLength()) return false;
    for (int32_t i = 0; i < aA.ByteLength(); ++i) {
        uint8_t a = aA.Ptr()[i], b = aB.Ptr()[i];
        if (a >= 'a' && a <= 'z') a = uint8_t(a - 32);
        if (b >= 'a' && b <= 'z') b = uint8_t(b - 32);
        if (a != b) return false;
    }
    return true;
}

}  // namespace

void AddImageScreenClasses() { AddScreenClass(CImgBrowser::KGadgetNumber, &New<CImgBrowser>); }

CImgBrowser::CImgBrowser(CGameEnvironment* aEnvironment) : CGenericImgBrowser(aEnvironment) {
    iClassName = "CImgBrowser";
}

// Releases the same things as Close, which covers a screen destroyed without having been closed.
CImgBrowser::~CImgBrowser() {
    FreePicture(iPicture, iPicturePath);
    FreePicture(iNextPicture, iNextPath);
    ReleaseLists();
}

// ---- starting

void CImgBrowser::Start(void* aParameters) {
    // The parameter block belongs to the opener and is kept by pointer, since the screen writes
    // its results back into it: the last folder and depth, and in pick mode the chosen file.
    iParams = static_cast<TParamsImgBrowser*>(aParameters);
    if (!iParams) {
        Close();
        return;
    }
    iOpenedInSlideShow = iParams->iSlideShow;
    iCacheWrites = iDecodes = 0;
    // Folder and depth are valid only as a pair. If either is missing the depth becomes 0, which
    // Prepare reads as starting from the top folder.
    if (iParams->iLastFolder.ByteLength() == 0 || iParams->iLastDepth <= 0) iParams->iLastDepth = 0;
    for (int32_t& selection : iRemembered) selection = 0;
    CGenericImgBrowser::Start(aParameters);
    // Going straight to the speed result skips both the legal and the speed screens, so the show
    // begins at once, or the screen closes with a message if there are no images.
    if (iParams && iParams->iSlideShow) ChildResult(KResultSpeed);
}

void CImgBrowser::Prepare() {
    iViewMode = EViewGrid;
    iZoom = KFullZoom;
    iPanX = iPanY = 0;
    iFirstFit = 1;
    iDepth = 0;
    iFolder.SetLength(0);
    FreePicture(iPicture, iPicturePath);
    FreePicture(iNextPicture, iNextPath);
    // A record number of -1 goes with a freed prefetched picture. DrawPicture compares it with the
    // wanted record before it takes the picture over.
    iNextRecord = -1;
    if (!iParams) return;
    // The folder: the one the file name lies in, else the one shown last.
    const bool single = iParams->iSingleFile != 0;
    Tbuf<512> top;
    {
        // The roots are collected with the depth at 0, and the first one becomes the top folder
        // that the depths below are measured from.
        const int32_t depth = iDepth;
        iDepth = 0;
        CollectRoots();
        iDepth = depth;
        if (iRootCount > 0) top.Copy(iRoots[0]);
    }
    if (!single && iParams->iFileName.ByteLength() > 0) {
        Tbuf<512> folder;
        FolderOf(iParams->iFileName, folder);
        // With the top folder "C:\P\" (two separators) and the file "C:\P\Trip\a.jpg" (three), the
        // depth is 1. A file lying directly in the top folder gives 0. A negative result or one
        // beyond KMaxDepth is rejected, and the folder shown last gets its turn.
        const int32_t depth = Separators(iParams->iFileName) - Separators(top);
        if (folder.ByteLength() > 0 && DirectoryExists(folder) && depth >= 0 && depth <= KMaxDepth) {
            iFolder.Copy(folder);
            iDepth = depth;
        }
    }
    if (!single && iFolder.ByteLength() == 0 && iParams->iLastDepth > 0 && iParams->iLastDepth <= KMaxDepth &&
        DirectoryExists(iParams->iLastFolder)) {
        iFolder.Copy(iParams->iLastFolder);
        iDepth = iParams->iLastDepth;
    }
    // Depth 0 stands for the top folder whatever was copied before, so folder and depth agree by
    // the time ScanFolder reads the contents.
    if (iDepth == 0) iFolder.Copy(top);
    SetTitleColourScheme(4);
    CGenericImgBrowser::Prepare();
    SetMessageTextId(iParams->iMessageTextId);
    SetTitle(-1, iParams->iButtonTextId, 0);
    ScanFolder(1);
    // The item of the file name's picture.
    if (iParams->iFileName.ByteLength() > 0) {
        Tbuf<512> wanted;
        BaseNameOf(iParams->iFileName, wanted);
        // The search starts behind the folders so that a folder of the same name cannot match.
        // Names are compared without extension or case and the first match wins; without a match
        // iSelected stays as it was.
        for (int32_t i = iFolderCount; i < ItemCount(); ++i) {
            Tbuf<512> name;
            GetItemName(name, i);
            if (SameNoCase(name, wanted)) {
                iSelected = i;
                break;
            }
        }
    }
    Layout();
    SelectIndex(iSelected);
}

// ---- layout

TRect CImgBrowser::PictureArea() const { return GetHotspot(KPictureArea).Rect(); }

// Sets titles, buttons and hotspots for the current view, and must run after each change of
// iViewMode. The grid is left to the image browser base class; the other two views go past it to
// CTitledGadget, because they show one picture area instead of items.
void CImgBrowser::Layout() {
    if (!iParams) {
        CGenericImgBrowser::Layout();
        return;
    }
    const bool pick = iParams->iPickMode != 0;
    if (iViewMode == EViewGrid) {
        if (!IsTopLevel()) {
            // The folder below the photos folder, with a leading separator.
            Tbuf<512> photos;
            CFileManager::GetDirectoryPath(TParamsImgBrowser::KDirectoryPhotos, &photos);
            Tbuf<520> title;
            // The photos path is cut off the front by an exact byte comparison. With photos as
            // "C:\P\" and the folder "C:\P\Trip\", the title is "\Trip\". A folder that lies
            // elsewhere shows only its file name part.
            if (iFolder.ByteLength() > photos.ByteLength() && photos.ByteLength() > 0 &&
                !std::memcmp(iFolder.Ptr(), photos.Ptr(), size_t(photos.ByteLength()))) {
                title.AppendChar('\\');
                title.AppendBytes(iFolder.Ptr() + photos.ByteLength(), iFolder.ByteLength() - photos.ByteLength());
            } else {
                title.CopyZ(FileNameOfPath(Tbuf<520>(iFolder).PtrZ()));
            }
            SetMessageText(title.PtrZ());
        } else {
            SetMessageTextId(iParams->iMessageTextId);
        }
        SetTitle(-1, iParams->iButtonTextId, 0);
        SetExtraButtons(pick ? -1 : KTextSlideShow, -1);
        CGenericImgBrowser::Layout();
        return;
    }
    CTitledGadget::Layout();
    if (!iCanvas) return;
    Tbuf<512> name;
    SetMessageText(GetItemName(name, iSelected));
    SetTitle(-1, KTextFinished, 0);
    SetExtraButtons(pick ? -1 : KTextSlideShow, pick || iViewMode == EViewSlideShow ? -1 : KTextDelete);
    // The slide show keeps the whole canvas. In the single view the title bar and the bottom
    // buttons take their share of the body first, so the hotspot added afterwards covers just what
    // remains. PictureArea returns that hotspot, and drawing, panning and the touch corners all
    // depend on it.
    TRect body(0, 0, iCanvas->Width(), iCanvas->Height());
    if (iViewMode == EViewSingle) {
        LayoutTitleBar(body, 1);
        LayoutBottomButtons(body);
    }
    AddHotspot(KPictureArea, body, KHotspotPresent | KHotspotTouchable);
    Invalidate();
}

// ---- the items

const char* CImgBrowser::GetItemName(Tdes& aOut, int32_t aIndex) {
    // An index with no item behind it yields an empty string. The returned pointer comes from
    // aOut, so it is good only while the caller keeps that buffer unchanged.
    aOut.SetLength(0);
    if (aIndex >= 0 && aIndex < iFolderCount) {
        const Tdes& path = GetFolderPath(aIndex);
        Tbuf<512> folder(path);
        // Folder paths may end in separators; they are trimmed so that the last component is the
        // folder's name.
        while (folder.ByteLength() > 0 && (folder.Ptr()[folder.ByteLength() - 1] == '\\' ||
                                          folder.Ptr()[folder.ByteLength() - 1] == '/'))
            folder.SetLength(folder.ByteLength() - 1);
        aOut.CopyZ(FileNameOfPath(folder.PtrZ()));
        return aOut.PtrZ();
    }
    const int32_t record = RecordOfItem(aIndex);
    if (record < 0) return aOut.PtrZ();
    const char* name = iLayoutOfRecords.Name(Record(record));
    const char* dot = std::strrchr(name, '.');
    aOut.AppendBytes(name, int32_t(dot ? dot - name : int32_t(std::strlen(name))));
    return aOut.PtrZ();
}

CSprite* CImgBrowser::GetThumbnail(int32_t aIndex, int32_t& aOwned) {
    // Stays 0 on all paths: the sprites belong to the image set or to the record data, and the
    // caller must not free them.
    aOwned = 0;
    if (aIndex >= 0 && aIndex < iFolderCount) {
        const Tdes& path = GetFolderPath(aIndex);
        // A folder path beginning with a dot is the entry that leads up. EnterFolder uses the same
        // test, so the two must change together.
        const bool up = path.ByteLength() > 0 && path.Ptr()[0] == '.';
        return const_cast<CSprite*>(GetImage(KCornerSet, up ? 13 : 12));
    }
    const int32_t record = RecordOfItem(aIndex);
    if (record < 0 || !HasThumbnail(record)) return nullptr;
    return iLayoutOfRecords.Sprite(RecordAt(record));
}

// ---- opening items

void CImgBrowser::OpenItem(int32_t aIndex) {
    // Saves the thumbnail cache when iPending lies strictly between 0 and iImageCount. It comes
    // first because entering a folder rescans the list, and Close releases it.
    if (iPending > 0 && iPending < iImageCount) SaveThumbnailCache();
    if (aIndex < 0 || aIndex >= ItemCount()) return;
    if (aIndex < iFolderCount) {
        EnterFolder(aIndex);
        return;
    }
    if (iParams && iParams->iPickMode) {
        Tbuf<512> name;
        if (!iParams->iQuietPick) ShowFlashMessage(GetItemName(name, aIndex), KFlashMs);
        const int32_t record = RecordOfItem(aIndex);
        Tbuf<600> folder;
        PictureFolderOf(Tptr(iLayoutOfRecords.Name(Record(record))), folder);
        // The pick is handed back through the opener's parameters as folder plus full file name,
        // extension included, although the flash message shows the name without it.
        iParams->iFileName.Copy(folder);
        iParams->iFileName.Append(Tptr(iLayoutOfRecords.Name(Record(record))));
        Close();
        return;
    }
    iViewMode = EViewSingle;
    iZoom = KFullZoom;
    iPanX = iPanY = 0;
    iFirstFit = 1;
    Layout();
}

void CImgBrowser::EnterFolder(int32_t aIndex) {
    const Tdes& path = GetFolderPath(aIndex);
    int32_t select = 0;
    if (path.ByteLength() > 0 && path.Ptr()[0] == '.') {
        if (iDepth > 0) --iDepth;
        // iDepth is already the parent's level here, so this fetches the item that was selected
        // when the folder was entered. If item 3 was open at depth 1, iRemembered[1] holds 3 and
        // going up from depth 2 selects it again.
        select = iDepth < KMaxDepth ? iRemembered[iDepth] : 0;
        if (iDepth == 0) {
            CollectRoots();
            iFolder.Copy(iRootCount > 0 ? iRoots[0] : iFolder);
        } else {
            // The current folder loses its last component.
            Tbuf<512> folder(iFolder);
            // Drops the closing separator first, otherwise the scan would stop at once:
            // "C:\P\Trip\" becomes "C:\P\Trip" and is then cut back to "C:\P\".
            if (folder.ByteLength() > 0) folder.SetLength(folder.ByteLength() - 1);
            int32_t cut = folder.ByteLength();
            while (cut > 0 && folder.Ptr()[cut - 1] != '\\' && folder.Ptr()[cut - 1] != '/') --cut;
            folder.SetLength(cut);
            iFolder.Copy(folder);
        }
    } else {
        if (iDepth < KMaxDepth) iRemembered[iDepth] = iSelected;
        iFolder.Copy(path);
        // The folder must end in a separator, since going up again strips exactly one closing
        // character before it looks for the parent.
        if (!(iFolder.ByteLength() > 0 && (iFolder.Ptr()[iFolder.ByteLength() - 1] == '\\' ||
                                           iFolder.Ptr()[iFolder.ByteLength() - 1] == '/')))
            iFolder.AppendChar('\\');
        iDepth = std::min(iDepth + 1, KMaxDepth);
        select = 0;
    }
    if (iParams) {
        iParams->iLastDepth = iDepth;
        if (iDepth == 0) iParams->iLastFolder.SetLength(0);
        else iParams->iLastFolder.Copy(iFolder);
    }
    iFirstShown = 0;
    ScanFolder(1);
    // The old selection belongs to the folder just left, so it is zeroed before Layout;
    // SelectIndex applies the remembered one once the new grid is laid out.
    iSelected = 0;
    Layout();
    SelectIndex(select);
}

// ---- commands

void CImgBrowser::SelectImageOrFirst() {
    // The picture views need an image, so a selected folder gives way to the first image. With no
    // images at all the selection stays on the folder.
    if (iSelected < iFolderCount && iOrderCount > 0) iSelected = FirstImageItem();
}

void CImgBrowser::MoveSelection(int32_t aStep, int32_t aTransition) {
    if (iOrderCount <= 0) return;
    int32_t image = iSelected - iFolderCount;
    if (image < 0) image = 0;
    // Adding the count keeps the left side of the remainder from going negative: with 5 images, a
    // step of -1 from image 0 gives (0 - 1 + 5) % 5 = 4, the last one. This holds for steps down
    // to minus the count. A selected folder counts as image 0.
    image = (image + aStep + iOrderCount) % iOrderCount;
    iSelected = iFolderCount + image;
    const TPoint anchor = PictureArea().Center();
    StartTransition(aTransition, &anchor);
    Layout();
}

void CImgBrowser::SelectNext() {
    if (iViewMode == EViewGrid) {
        CGenericImgBrowser::SelectNext();
        return;
    }
    MoveSelection(1, KTransitionForward);
}

void CImgBrowser::SelectPrevious() {
    if (iViewMode == EViewGrid) {
        CGenericImgBrowser::SelectPrevious();
        return;
    }
    MoveSelection(-1, KTransitionBack);
}

void CImgBrowser::SelectFirst() {
    if (iViewMode == EViewGrid) {
        CGenericImgBrowser::SelectFirst();
        return;
    }
    iSelected = FirstImageItem();
    const TPoint anchor = PictureArea().Center();
    StartTransition(KTransitionBack, &anchor);
    Layout();
}

void CImgBrowser::SelectLast() {
    if (iViewMode == EViewGrid) {
        CGenericImgBrowser::SelectLast();
        return;
    }
    // Going from the first image to the last uses the backward transition, the same as stepping
    // back past the start. From any later image it moves forward.
    const bool forward = iSelected > FirstImageItem();
    iSelected = ItemCount() - 1;
    const TPoint anchor = PictureArea().Center();
    StartTransition(forward ? KTransitionForward : KTransitionBack, &anchor);
    Layout();
}

void CImgBrowser::StartSlideShowButton() {
    if (!iParams || iParams->iPickMode) return;
    if (SettingsWord(KWordSafetyLock)) {
        FlashTextById(KTextSafetyEnabled, KFlashMs);
        return;
    }
    // The driver's attention first where the lock would apply now: the lock
    // is switched on for the test and off again.
    bool locked = false;
    // The lock word was found to be 0 above, so writing 0 afterwards restores it. In between,
    // IsSafetyLocked answers whether the lock would hold at this moment if it were on.
    if (CGameSettings* settings = GetSettings()) {
        (*settings)[KWordSafetyLock] = 1;
        locked = IsSafetyLocked() != 0;
        (*settings)[KWordSafetyLock] = 0;
    }
    if (locked) {
        OpenGadget(KGadgetLegal, nullptr, KResultLegal);
        return;
    }
    // Takes the same path as a return from the legal screen, so the check for images and the
    // choice of speed exist only once, in ChildResult.
    ChildResult(KResultLegal);
}

void CImgBrowser::StartSlideShow() {
    SelectImageOrFirst();
    FreePicture(iNextPicture, iNextPath);
    iNextRecord = -1;
    iViewMode = EViewSlideShow;
    iZoom = KFullZoom;
    iPanX = iPanY = 0;
    // Allows DrawPicture one enlargement of the fitted picture to the area's width.
    iFirstFit = 1;
    iLastAction = Now();
    Layout();
}

void CImgBrowser::AskDelete() {
    if (iSelected < iFolderCount) {
        Layout();
        return;
    }
    Tbuf<512> name;
    GetItemName(name, iSelected);
    iQuestion = TParamsQueryGadget();
    iQuestion.SetWithText(1, KTextQueryDelete, KQuestionIcon, name);
    const int32_t record = RecordOfItem(iSelected);
    // The question shows iPicture itself, not a copy, so the picture must stay loaded while the
    // question is open. ChildResult clears the pointer when the answer arrives.
    if (record >= 0) DecodeRecord(record, iPicture, iPicturePath);
    iQuestion.iSprite = iPicture;
    OpenGadget(KGadgetQuery, &iQuestion, KResultDelete);
}

void CImgBrowser::ZoomIn() {
    if (!iPicture || iZoom >= KMaxZoom) return;
    // The picture's height on the screen: fitted into the area, then zoomed;
    // it stops at a hundred times the picture's own height.
    const TRect area = PictureArea();
    const int64_t w = std::max(1, iPicture->Width()), h = std::max(1, iPicture->Height());
    const int64_t areaW = std::max(1, area.right - area.left), areaH = std::max(1, area.bottom - area.top);
    // The cross product tells whether width or height limits the fit, without dividing. A 400 x
    // 300 picture in a 640 x 480 area gives 192000 on both sides and a fitted height of 480;
    // zooming then stops once the shown height reaches 30000, which is 62.5 times the fitted size.
    const int64_t fitted = areaW * h <= areaH * w ? areaW * h / w : areaH;
    if (fitted * iZoom / KFullZoom >= h * 100) return;
    iZoom = iZoom * 17 / 16;
    // The pan grows by the same factor as the picture, so the spot at the middle of the area stays
    // there.
    iPanX = iPanX * 17 / 16;
    iPanY = iPanY * 17 / 16;
    iFillWidth = 1;
    Invalidate();
}

void CImgBrowser::ZoomOut() {
    if (iZoom <= KFullZoom) return;
    const int32_t old = iZoom;
    iZoom = iZoom * 16 / 17;
    // A step that would fall below the fitted size ends exactly on it. The pan is then scaled by
    // the real ratio of new to old zoom instead of 16/17, in 64 bits because the product can
    // exceed 32.
    if (iZoom < KFullZoom) {
        iZoom = KFullZoom;
        iFillWidth = 0;
        iPanX = int32_t(int64_t(iPanX) * KFullZoom / old);
        iPanY = int32_t(int64_t(iPanY) * KFullZoom / old);
    } else {
        iPanX = iPanX * 16 / 17;
        iPanY = iPanY * 16 / 17;
    }
    Invalidate();
}

int32_t CImgBrowser::HandleCommand(int32_t aCode) {
    int32_t code = aCode;
    AdjustKeyForHandedness(code);
    // Tested before the view is looked at, so these codes start a slide show from the grid as well
    // as from a picture.
    if (code == 14 || code == KCommandSlideShowButton) {
        StartSlideShowButton();
        return 1;
    }
    if (code == 15) code = 27;
    if (code == 6) {
        AskDelete();
        return 1;
    }
    // In the grid the base class handles the rest, and the code it gets has already had 15 turned
    // into 27.
    if (iViewMode == EViewGrid) return CGenericImgBrowser::HandleCommand(code);
    if (code == 26 && iViewMode == EViewSingle) {
        AskDelete();
        return 1;
    }
    if (code == 13 || code == 27) {
        // A screen opened as a slide show has no grid to return to and closes; otherwise the grid
        // comes back with the current picture selected.
        if (iViewMode == EViewSlideShow && iOpenedInSlideShow) {
            Close();
            return 1;
        }
        iViewMode = EViewGrid;
        FreePicture(iNextPicture, iNextPath);
        Layout();
        SelectIndex(iSelected);
        return 1;
    }
    if (code == 20 || code == 105) {
        ZoomIn();
        return 1;
    }
    if (code == 21 || code == 111) {
        ZoomOut();
        return 1;
    }
    // Any remaining code may change the picture, so zoom and pan return to the fitted state and
    // the slide show's timer restarts before the base class acts. Afterwards the selection is
    // moved off a folder if it landed on one.
    iZoom = KFullZoom;
    iPanX = iPanY = 0;
    iFirstFit = 1;
    iLastAction = Now();
    const int32_t handled = CGenericImgBrowser::HandleCommand(code);
    SelectImageOrFirst();
    Invalidate();
    return handled;
}

// ---- the pointer

void CImgBrowser::PointerDown(const TPoint& aPoint) {
    CGenericImgBrowser::PointerDown(aPoint);
    iDown = 1;
    iDownPoint = aPoint;
    iDragging = 0;
    // Dragging is computed from this starting pan and the total distance moved, so rounding does
    // not add up over many small moves.
    iDragStartPan = TPoint(iPanX, iPanY);
}

void CImgBrowser::PointerMove(const TPoint& aPoint) {
    CGenericImgBrowser::PointerMove(aPoint);
    // The drag must have begun inside the picture; a press on a button that slides onto it moves
    // nothing.
    if (iViewMode == EViewGrid || !iDown || !PictureArea().Contains(iDownPoint)) return;
    const int32_t dx = aPoint.x - iDownPoint.x, dy = aPoint.y - iDownPoint.y;
    if (!iDragging && (std::abs(dx) > KDragX || std::abs(dy) > KDragY)) iDragging = 1;
    if (!iDragging) return;
    // The pan is held in units of 1/KFullZoom pixel, so 20 pixels of movement add 20 * KFullZoom.
    // The screen is redrawn only when the offset in whole pixels differs from the one last drawn.
    iPanX = iDragStartPan.x + dx * KFullZoom;
    iPanY = iDragStartPan.y + dy * KFullZoom;
    if (iPanX / KFullZoom != iDrawnOffsetX || iPanY / KFullZoom != iDrawnOffsetY) Invalidate();
}

int32_t CImgBrowser::PointerUp(const TPoint& aPoint) {
    iLastAction = Now();
    const bool wasDragging = iDragging != 0;
    iDown = 0;
    iDragging = 0;
    if (iViewMode == EViewGrid) return CGenericImgBrowser::PointerUp(aPoint);
    const int32_t released = CTitledGadget::PointerUp(aPoint);
    // The release that ends a drag must not count as a click, or panning in the slide show would
    // also end it.
    if (wasDragging) {
        Invalidate();
        return released;
    }
    const int32_t at = FindHotspotAt(aPoint, KHotspotTouchable);
    if (at == KButton1) {
        HandleCommand(27);
        return released;
    }
    if (at == KButton2) {
        HandleCommand(KCommandSlideShowButton);
        return released;
    }
    if (at == KButton3) {
        HandleCommand(6);
        return released;
    }
    const TRect area = PictureArea();
    if (!area.Contains(aPoint)) return released;
    const int32_t w = area.right - area.left, h = area.bottom - area.top;
    const int32_t x = aPoint.x - area.left, y = aPoint.y - area.top;
    // In an 800 x 480 area the corners are 200 wide and 120 high: the bottom ones, from y = 360
    // down, send 22 on the left and 23 on the right. A release in the top ones only redraws,
    // because Update zooms while the pointer is held there; without this branch it would end a
    // running slide show.
    const bool leftQuarter = x < w / 4, rightQuarter = x >= w - w / 4;
    if (y >= h - h / 4 && (leftQuarter || rightQuarter)) {
        HandleCommand(leftQuarter ? 22 : 23);
    } else if (y < h / 4 && (leftQuarter || rightQuarter)) {
        Invalidate();
    } else if (iViewMode == EViewSlideShow) {
        HandleCommand(27);
    }
    return released;
}

// ---- results of the screens it opens

void CImgBrowser::ChildResult(int32_t aCode) {
    switch (aCode) {
    case KResultLegal:
        if (ItemCount() <= 0 || iOrderCount <= 0) {
            FlashTextById(KTextNoImages, KFlashMs);
            if (iOpenedInSlideShow) Close();
            return;
        }
        // A screen opened as a slide show starts without asking for the speed. Otherwise the speed
        // screen comes first and the show starts from its result.
        if (iOpenedInSlideShow) {
            StartSlideShow();
            return;
        }
        // The speed screen reads and writes the interval setting itself.
        OpenGadget(KGadgetSpeed, nullptr, KResultSpeed);
        return;
    case KResultSpeed:
        if (ItemCount() <= 0 || iOrderCount <= 0) {
            FlashTextById(KTextNoImages, KFlashMs);
            if (iOpenedInSlideShow) Close();
            return;
        }
        StartSlideShow();
        return;
    case KResultDelete:
        if (iQuestion.iAnswerAffirmative) {
            // Deleting is forbidden on a unit with the marker "nodelete.dat".
            Tbuf<600> marker(HostValues().BasePath());
            marker.Append(Tptr("nodelete.dat"));
            if (!FileExistsCached(marker)) DeleteSelectedImage();
        }
        // The question only borrowed the sprite, so the pointer is dropped before Layout and later
        // drawing can replace the picture.
        iQuestion.iSprite = nullptr;
        Layout();
        return;
    default: CGenericImgBrowser::ChildResult(aCode); return;
    }
}

// ---- updates and drawing

void CImgBrowser::PrefetchNext() {
    if (iOrderCount < 2) return;
    int32_t image = iSelected - iFolderCount;
    if (image < 0) image = 0;
    // Wraps round, so the last image prefetches the first. If decoding fails iNextRecord becomes
    // -1, and DrawPicture decodes the picture itself when its turn comes.
    const int32_t record = iOrder[(image + 1) % iOrderCount];
    if (record == iNextRecord && iNextPicture) return;
    FreePicture(iNextPicture, iNextPath);
    iNextRecord = DecodeRecord(record, iNextPicture, iNextPath) ? record : -1;
}

int32_t CImgBrowser::DecodeRecord(int32_t aRecord, CSprite*& aSprite, Tdes& aPath) {
    if (aRecord < 0 || aRecord >= iImageCount) return 0;
    return LoadImage(Tptr(iLayoutOfRecords.Name(Record(aRecord))), aSprite, aPath);
}

void CImgBrowser::Update() {
    CGenericImgBrowser::Update();
    // Checked on every update, so a lock that takes hold during a show ends it at once by closing
    // all screens.
    if (iViewMode == EViewSlideShow && IsSafetyLocked()) {
        if (iController) iController->CloseAll();
        FlashTextById(KTextSafetyEnabled, KFlashMs);
        return;
    }
    if (iViewMode != EViewGrid && iPicture && !iDragging) {
        const TRect area = PictureArea();
        // Holding the pointer in the top left sixth by fifth of the area zooms out, in the top
        // right zooms in, one step per update. In a 600 x 400 area these zones are 100 x 80, which
        // lies inside the corners that PointerUp leaves without a command.
        const int32_t cw = (area.right - area.left) / 6, ch = (area.bottom - area.top) / 5;
        if (IsPointerHeldIn(TRect(area.left, area.top, area.left + cw, area.top + ch))) ZoomOut();
        else if (IsPointerHeldIn(TRect(area.right - cw, area.top, area.right, area.top + ch))) ZoomIn();
    }
    if (iViewMode == EViewGrid) {
        RenderNextThumbnail();
        return;
    }
    // An interval of 0 or less stops the automatic advance, as do a drag, a pointer held on the
    // picture and a list of fewer than two images.
    const int32_t interval = SettingsWord(KWordSlideInterval);
    if (iViewMode != EViewSlideShow || iDragging || IsPointerHeldIn(PictureArea()) || iOrderCount < 2 || interval <= 0)
        return;
    // Prefetching waits for the update after a picture was drawn, so the current picture does not
    // have to wait for the next one to decode.
    if (iPrefetchNeeded) {
        iPrefetchNeeded = 0;
        PrefetchNext();
    }
    // A due picture waits for blink phase 1, so the change can come somewhat later than the
    // interval; a running test script lifts that wait. Without an environment the show does not
    // advance.
    const bool blink = iEnvironment && (iEnvironment->FlashMessage().iBlinkPhase == 1 || iEnvironment->IsTestScriptActive());
    if (Now() - iLastAction >= interval && blink) {
        iLastAction = Now();
        HandleCommand(23);
    }
}

void CImgBrowser::DrawCornerMarks(const TRect& aArea, bool aWithPicture) {
    struct TMark {
        int32_t iFrame;
        bool iRight, iBottom, iNeedsPicture;
    };
    // The two top marks belong to the zoom corners and are left out when no picture is shown. The
    // bottom two stay, so one can still step past a picture that failed to load.
    static const TMark KMarks[4] = {{1, false, false, true}, {2, true, false, true}, {3, false, true, false},
                                    {0, true, true, false}};
    for (const TMark& mark : KMarks) {
        if (mark.iNeedsPicture && !aWithPicture) continue;
        // The marks are 16 pixels square and keep 4 pixels from the edges, hence the 20 on the
        // right and bottom.
        const int32_t x = mark.iRight ? aArea.right - 20 : aArea.left + 4;
        const int32_t y = mark.iBottom ? aArea.bottom - 20 : aArea.top + 4;
        DrawSpriteCentred(TRect(x, y, x + 16, y + 16), GetImage(KCornerSet, mark.iFrame));
    }
}

void CImgBrowser::DrawPicture() {
    const TRect area = PictureArea();
    const int32_t record = RecordOfItem(iSelected);
    CSprite* shown = nullptr;
    if (record >= 0) {
        // The prefetched picture serves only the slide show, and only when its record is the
        // selected one; all other cases decode into iPicture.
        if (iViewMode == EViewSingle || iNextRecord != record || !iNextPicture) {
            if (DecodeRecord(record, iPicture, iPicturePath)) shown = iPicture;
        } else {
            // The prefetched picture becomes the current one.
            FreePicture(iPicture, iPicturePath);
            iPicture = iNextPicture;
            iPicturePath.Copy(iNextPath);
            // The sprite has changed owner, so the old pointer must be cleared; otherwise both
            // members would be released for one sprite.
            iNextPicture = nullptr;
            iNextPath.SetLength(0);
            iNextRecord = -1;
            shown = iPicture;
        }
        iPrefetchNeeded = 1;
    }
    if (shown) {
        iCanvas->FillRect(area, 215, KFlatFill);
        const int32_t aw = area.right - area.left, ah = area.bottom - area.top;
        const int32_t pw = shown->Width(), ph = shown->Height();
        // Fits to the width first, then to the height if that comes out too tall. A 600 x 400
        // picture in an 800 x 480 area would be 533 high, so it becomes 720 x 480.
        int32_t fw = aw, fh = ph * aw / std::max(1, pw);
        bool byHeight = false;
        if (fh > ah) {
            fh = ah;
            fw = pw * ah / std::max(1, ph);
            byHeight = true;
        }
        // Side margins are removed if the fitted picture fills at least three quarters of the
        // width. At 720 of 800 the zoom grows by 800/720 and the top and bottom are clipped; at
        // 360 of 800 the margins stay. Clearing iFirstFit keeps redraws from enlarging it again.
        if (iViewMode == EViewSlideShow && byHeight && iFillWidth && iFirstFit && fw * 4 >= aw * 3 && fw > 0) {
            iZoom = aw * iZoom / fw;
            iFirstFit = 0;
        }
        const int32_t zw = int32_t(int64_t(fw) * iZoom / KFullZoom), zh = int32_t(int64_t(fh) * iZoom / KFullZoom);
        // The pan keeps the area's centre inside the picture.
        const int32_t limitX = zw / 2 * KFullZoom, limitY = zh / 2 * KFullZoom;
        iPanX = std::clamp(iPanX, -limitX, limitX);
        iPanY = std::clamp(iPanY, -limitY, limitY);
        iDrawnOffsetX = iPanX / KFullZoom;
        iDrawnOffsetY = iPanY / KFullZoom;
        const TPoint centre = area.Center();
        const TRect at(centre.x - zw / 2 + iDrawnOffsetX, centre.y - zh / 2 + iDrawnOffsetY,
                       centre.x - zw / 2 + iDrawnOffsetX + zw, centre.y - zh / 2 + iDrawnOffsetY + zh);
        // A zoomed or panned picture reaches beyond its area, so the clip protects the title bar
        // and buttons.
        iCanvas->SetClip(TRect(area.left, area.top, area.right, area.bottom));
        const int32_t mapped = iCanvas->ColourMapOn();
        uint8_t map[KPaletteSize] = {};
        // The map is copied out because it is cleared for the 16-bit picture and then has to be
        // put back for the rest of the drawing.
        if (mapped) std::memcpy(map, iCanvas->ColourMap(), sizeof map);
        iCanvas->ClearColourMap();
        iCanvas->DrawSprite16Stretched(at, shown, 0);
        if (mapped) iCanvas->SetColourMap(map);
        iCanvas->ResetClip();
        // The interval counts from the moment the picture is on the canvas, so decoding time does
        // not shorten how long it is shown.
        iLastAction = Now();
    } else {
        Tbuf<512> name, text;
        GetItemName(name, iSelected);
        text.CopyZ(GetText(KTextErrLoading) ? GetText(KTextErrLoading) : "");
        text.AppendChar(' ');
        text.Append(name);
        DrawMessage(area, text.PtrZ());
    }
    if (iViewMode == EViewSingle || SettingsWord(KWordSlideInterval) < 0) DrawCornerMarks(area, shown != nullptr);
    if (iViewMode == EViewSingle && shown) {
        Tbuf<32> size;
        size.Format("%d x %d", int(shown->Width()), int(shown->Height()));
        if (const CSpriteFont* font = GetFont(0)) {
            const int32_t width = iCanvas->MeasureText(size.PtrZ(), font);
            const int32_t x = area.left + (area.right - area.left - width) / 2, y = area.bottom - font->Height() - 2;
            // A light halo so that the dark figures stand out on the dark
            // margin and on the picture alike.
            SetTextColourSingle(MakeColourRgb(0xFFFFFF));
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx)
                    if (dx || dy) iCanvas->DrawTextLine(size, x + dx, y + dy, font, 0);
            SetTextColourSingle(215);
            iCanvas->DrawTextLine(size, x, y, font, 0);
            ResetTextStyle();
        }
    }
}

void CImgBrowser::Draw() {
    if (iViewMode == EViewGrid || !iCanvas) {
        CGenericImgBrowser::Draw();
        return;
    }
    // The picture goes first so that whatever CTitledGadget draws lies on top of it.
    DrawPicture();
    CTitledGadget::Draw();
}

void CImgBrowser::Close() {
    if (iPending > 0 && iPending < iImageCount) SaveThumbnailCache();
    // The parameters can be null, as Start closes the screen in that case. Depth 0 is stored with
    // an empty folder, the pair Start expects for the top folder.
    if (iParams) {
        iParams->iLastDepth = iDepth;
        if (iDepth == 0) iParams->iLastFolder.SetLength(0);
        else iParams->iLastFolder.Copy(iFolder);
    }
    FreePicture(iPicture, iPicturePath);
    FreePicture(iNextPicture, iNextPath);
    iNextRecord = -1;
    ReleaseLists();
    CGenericImgBrowser::Close();
}

void CImgBrowser::DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot, const int32_t* aIndex) {
    CGenericImgBrowser::DescribeHotspotForScript(aWriter, aHotspot, aIndex);
    // Only the picture area of the single view gets the extra fields; with no picture loaded both
    // sizes are written as 0.
    if (!aIndex || *aIndex != KPictureArea || iViewMode != EViewSingle) return;
    aWriter.WriteString("file_name", Tbuf<600>(iPicturePath).PtrZ());
    aWriter.WriteInt("width", iPicture ? iPicture->Width() : 0);
    aWriter.WriteInt("height", iPicture ? iPicture->Height() : 0);
}
