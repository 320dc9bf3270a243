// The menu's picture commands: the image library, the vehicle symbol, the
// start-up picture (with its question that shows the picture in use) and the
// shut-down picture. Each opens the image browser (gadget 156) with the
// menu's image-browser record; the browser leaves the chosen picture's path
// and the folder it showed last in the same record.
#include <cstring>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/files/FileManager.h"
#include "device/language/StringNames.h"
#include "graphics/canvas/Canvas.h"
#include "screens/html/ImageBrowserRecord.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "screens/mainmenu/MenuValues.h"
#include "ui/framework/GadgetController.h"

namespace {

using menuvalues::OneOf;

// KStartupPrefs is only a resume code here: ResumePictures handles it, while DispatchPictures has
// no case for it. The other codes serve both as the command and as the code its screen returns
// with.
enum : int32_t {
    KStartupPrefs = 197791, KStartupQuestion = 197792, KStartupBrowse = 197793, KFrequentAtStart = 197794,
    KStartupImage = 19517, KShutdownImage = 195171, KImageLibrary = 19711, KLibraryEverywhere = 19778,
    KCarSymbol = 19712
};
enum : int32_t { KGadgetQuery = 24, KGadgetFrequentDestinations = 300 };
enum : int32_t { KFeatureFrequentDestinations = 164, KFeatureExitButtonsRedesigned = 246 };
enum : int32_t { KWordStartScreen = 358, KWordLibraryIndex = 38143 };
constexpr int32_t KFrequentAtStartMode = 5;
constexpr int32_t KDirectoryArt = 36;
constexpr int32_t KDirectoryCarSymbols = 4;
constexpr int32_t KTextBack = 10;
constexpr int32_t KWideScreen = 321;  // from this width the wide start-up picture is used
constexpr int32_t KMostPicture = 640;

int32_t Text(const char* aName) { return StringNumberOfName(aName); }

// The folder part of a path (up to and with its last separator).
void FolderOf(const Tdes& aPath, Tdes& aOut) {
    // The index cut ends just behind the last separator seen: "art/cars/x.bmp" gives 9 and leaves
    // "art/cars/". A path without a separator leaves cut at 0, so the folder comes out empty.
    aOut.Copy(aPath);
    int32_t cut = 0;
    for (int32_t i = 0; i < aPath.Length(); ++i)
        if (aPath.CharAt(i) == '/' || aPath.CharAt(i) == '\\') cut = i + 1;
    aOut.SetLength(cut);
}

// The lengths are compared first, so memcmp never reads past the shorter text. The comparison is
// exact: two paths that differ only in case count as different.
bool SameBytes(const Tdes& aA, const Tdes& aB) {
    return aA.ByteLength() == aB.ByteLength() &&
           std::memcmp(aA.Ptr(), aB.Ptr(), size_t(aA.ByteLength())) == 0;
}

}  // namespace

// Starts from a reset record, so a caller that needs further fields has to set them after this
// call. aCode comes back to ResumePictures when the browser closes, and the answer is then read
// from the same iImageBrowser.
void CMainMenuGadget::OpenImageBrowser(int32_t aTitle, int32_t aCode) {
    TParamsImgBrowser& record = iImageBrowser;
    record.Reset();
    record.iPickMode = 1;
    record.iMessageTextId = aTitle;
    // The first button goes back, or cancels where the exit buttons were redesigned.
    record.iButtonTextId = IsFeatureEnabled(KFeatureExitButtonsRedesigned) ? KTextCancel : KTextBack;
    OpenGadget(TParamsImgBrowser::KGadgetNumber, &record, aCode);
}

int32_t CMainMenuGadget::DispatchPictures(int32_t aCommand) {
    CGameSettings* settings = GetSettings();
    switch (aCommand) {
        case KStartupQuestion: {
            // The question shows the picture the unit starts with now.
            Tbuf<16> name;
            // A canvas 320 wide takes splash.bmp and one 321 wide takes splashw.bmp; without a
            // canvas the plain name is used.
            name.CopyZ(iCanvas && iCanvas->Width() >= KWideScreen ? "splashw.bmp" : "splash.bmp");
            Tbuf<512> path;
            CFileManager::ResolveFile(KDirectoryArt, name, &path);
            // The sprite of an earlier question has to go before iQueryPicture is overwritten,
            // since that member holds the pointer it is freed by. This also leaves the member null
            // when there is no environment to load from.
            ReleaseQueryPicture();
            if (iEnvironment) {
                TPoint size;
                int32_t depth = 0;
                iQueryPicture = iEnvironment->Images().LoadImage(path, KMostPicture, KMostPicture, 16, size, depth);
            }
            AskQuery(0, Text("StrSlideToStartup"), -1, aCommand);
            // The question shares the pointer that iQueryPicture holds; ReleaseQueryPicture frees
            // it once and clears both.
            iQuery.iSprite = iQueryPicture;
            return 1;
        }
        // Skips the question and goes straight to the browser. The browser then returns with
        // KStartupBrowse, so both ways to a new picture end in the same resume case.
        case KStartupImage: Dispatch(KStartupBrowse); return 1;
        case KStartupBrowse: OpenImageBrowser(Text("StrSelectNewStartup"), aCommand); return 1;
        case KShutdownImage: OpenImageBrowser(Text("StrSelectNewShutdown"), aCommand); return 1;
        case KFrequentAtStart:
            if (!IsFeatureEnabled(KFeatureFrequentDestinations)) {
                Close();
                return 1;
            }
            iFrequentStart.Reset(0);
            iFrequentStart.iKind = KFrequentAtStartMode;
            OpenGadget(KGadgetFrequentDestinations, &iFrequentStart, aCommand);
            return 1;
        // Both commands open the same library. Only KImageLibrary is limited to the listed device
        // models; on another model it closes the menu and still counts as handled.
        case KImageLibrary:
        case KLibraryEverywhere:
            // The library opens where it was left.
            if (aCommand == KImageLibrary && !OneOf(DeviceModel(), {13, 17, 22, 29, 30, 42})) {
                Close();
                return 1;
            }
            // The record is shared with the other picture commands, so the library's folder and
            // depth are kept outside it and put back after the reset. ResumePictures stores them
            // again when the browser closes.
            iImageBrowser.Reset();
            iImageBrowser.iLastFolder.Copy(iImageLibraryFolder);
            iImageBrowser.iLastDepth = settings ? (*settings)[KWordLibraryIndex] : 0;
            OpenGadget(TParamsImgBrowser::KGadgetNumber, &iImageBrowser, aCommand);
            return 1;
        case KCarSymbol: {
            OpenImageBrowser(Text("StrChangeCarSymbol"), aCommand);
            // These fields follow OpenImageBrowser because it resets the record; set earlier, they
            // would be lost.
            iImageBrowser.iQuietPick = 1;
            iImageBrowser.iDirectoryKind = KDirectoryCarSymbols;
            if (settings) FolderOf(settings->CarSymbolFile(), iImageBrowser.iRootFolder);
            return 1;
        }
        default: return NoStep(aCommand);
    }
}

// Returns 1 for a code it handles and 0 for others. The start-up flow runs through here step by
// step: preferences, perhaps the frequent destinations, the question, then the browser.
int32_t CMainMenuGadget::ResumePictures(int32_t aCode) {
    CGameSettings* settings = GetSettings();
    const TParamsImgBrowser& record = iImageBrowser;
    // An empty file name means that the browser closed without a choice.
    const int32_t chosen = record.iFileName.Length() > 0;
    switch (aCode) {
        case KStartupPrefs:
            // Both branches meet at the question: KFrequentAtStart comes back to its own case
            // below, which dispatches KStartupQuestion.
            if (IsFeatureEnabled(KFeatureFrequentDestinations) && SettingsWord(KWordStartScreen) == 2) {
                Dispatch(KFrequentAtStart);
            } else {
                Dispatch(KStartupQuestion);
            }
            return 1;
        case KFrequentAtStart: Dispatch(KStartupQuestion); return 1;
        case KStartupQuestion:
            // Released before the answer is looked at, so yes and no both free the sprite. Only
            // the sprite pointer in iQuery is cleared; the answer is still there to read.
            ReleaseQueryPicture();
            if (iQuery.iAnswerAffirmative) Dispatch(KStartupBrowse);
            else Close();
            return 1;
        case KStartupBrowse:
            if (chosen && iEnvironment) {
                iEnvironment->CreateSplashImage(record.iFileName, 0, 1);
                SimpleMenuEnd();
            } else {
                CloseUnlessSimpleMenu();
            }
            return 1;
        case KShutdownImage:
            SimpleMenuEnd();
            return 1;
        case KImageLibrary:
        case KLibraryEverywhere:
            // Stored whether or not a file was chosen, because leaving the library is enough to
            // remember the place.
            iImageLibraryFolder.Copy(record.iLastFolder);
            if (settings) (*settings)[KWordLibraryIndex] = record.iLastDepth;
            Close();
            return 1;
        case KCarSymbol:
            // Choosing the symbol already in use changes nothing and skips the save. Otherwise the
            // path is set as pending first, then committed, and only then is the change flagged
            // and the save requested.
            if (chosen && settings && !SameBytes(record.iFileName, settings->CarSymbolFile()) && iEnvironment) {
                // The driving view loads the new symbol.
                settings->SetPendingCarSymbol(record.iFileName);
                settings->CommitCarSymbol();
                iEnvironment->SetCarSymbolChanged(1);
                SaveWithin(0);
            }
            SimpleMenuEnd();
            return 1;
        default: return 0;
    }
}

// Calling this again is harmless, as the first call leaves both pointers null. The question's
// pointer has to be cleared too, or iQuery would keep pointing at a freed sprite.
void CMainMenuGadget::ReleaseQueryPicture() {
    if (iQueryPicture && iEnvironment) iEnvironment->Images().FreeSprite(iQueryPicture);
    iQueryPicture = nullptr;
    iQuery.iSprite = nullptr;
}
