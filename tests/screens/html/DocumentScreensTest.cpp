// The document browser (gadget 158) and the file list (gadget 13) on the
// started navigator, over the unit's own "text" and "helpme" folders: what
// is listed and what is not, the help folders under their own names with
// their index pages in the map's language, a document opened in the HTML
// browser or chosen in pick mode; the file list's first 64 files, sorted,
// narrowed by typing, the file in use marked (PNGs beside the tests).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/GameEnvironment.h"
#include "device/files/FileManager.h"
#include "foundation/text/Tdes.h"
#include "screens/html/HtmlBrowserGadget.h"
#include "screens/html/documents/BrowseFiles.h"
#include "screens/html/documents/DocBrowser.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "ui/framework/GadgetController.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace document_screens_test {

using namespace drivetest;
namespace fs = std::filesystem;

namespace {

constexpr int32_t KOpenCode = 4715;

// A path as the tests write it ("/" between its parts).
std::string Text(const Tdes& aText) {
    std::string text = Tbuf<600>(aText).CStr();
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

std::string FolderOfKind(int32_t aKind) {
    Tbuf<512> folder;
    CFileManager::GetDirectoryPath(aKind, &folder);
    std::string path = Text(folder);
    std::replace(path.begin(), path.end(), '\\', '/');
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

void Write(const std::string& aPath, const std::string& aText) {
    fs::create_directories(fs::path(aPath).parent_path());
    std::ofstream(aPath, std::ios::binary) << aText;
}

template <class T> T* Open(TDrivingView& aRun, int32_t aNumber, TGadgetRecord aRecord) {
    aRun.Ui().Controller().PushGadget(aNumber, aRecord, KOpenCode, 0);
    aRun.Frames(2);
    return static_cast<T*>(aRun.Ui().Controller().GetGadget(aNumber));
}

std::string Name(CDocBrowser& aBrowser, int32_t aIndex) {
    Tbuf<512> name;
    return aBrowser.GetItemName(name, aIndex);
}

int32_t IndexOf(CDocBrowser& aBrowser, const std::string& aName) {
    for (int32_t i = 0; i < aBrowser.ItemCount(); ++i)
        if (Name(aBrowser, i) == aName) return i;
    return -1;
}

TEST(DocumentBrowser, ListsDocumentsAndHelpFoldersAndOpensThem) {
    AddHtmlScreenClasses();
    TRunOptions options;
    options.iMonaco = true;
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    const std::string text = FolderOfKind(CDocBrowser::KKindText), help = FolderOfKind(CDocBrowser::KKindHelp);
    ASSERT_FALSE(text.empty());
    Write(text + "tyres.txt", "Front 2.2 bar, rear 2.4 bar.\n");
    Write(text + "Service.html", "<h1>Service</h1><p>Oil every 15 000 km.");
    Write(text + "old.htt", "<p>a template");
    Write(text + "picture.jpg", "not a document");
    Write(text + "page_files/style.txt", "the resources of a saved page");
    Write(text + "_files/note.txt", "seven characters with the separator: listed");
    Write(text + "trips/monaco.txt", "the harbour");
    Write(help + "tyres.txt", "the same name in the help folder");
    Write(help + "medical/index_en.html", "<p>First aid in English");
    Write(help + "medical/index.html", "<p>First aid");
    Write(help + "other/index.html", "<p>Other help");
    Write(help + "flags/fr.txt", "the flags are pictures");

    TParamsDocBrowser record;
    auto* browser = Open<CDocBrowser>(run, CDocBrowser::KGadgetNumber, &record);
    ASSERT_NE(browser, nullptr);
    run.WritePicture("document-browser");
    // Folders first (sorted by path), then the documents by name ignoring case.
    std::vector<std::string> names;
    for (int32_t i = 0; i < browser->ItemCount(); ++i) names.push_back(Name(*browser, i));
    EXPECT_EQ(browser->DocumentCount(), 4) << "tyres twice, Service, old";
    EXPECT_NE(IndexOf(*browser, "_files"), -1) << "7 characters with the separator: listed";
    EXPECT_EQ(IndexOf(*browser, "page_files"), -1) << "a saved page's resources";
    EXPECT_EQ(IndexOf(*browser, "flags"), -1);
    EXPECT_EQ(IndexOf(*browser, "picture"), -1);
    EXPECT_NE(IndexOf(*browser, "Medical information"), -1);
    EXPECT_NE(IndexOf(*browser, "Other information"), -1);
    EXPECT_NE(IndexOf(*browser, "trips"), -1);
    const int32_t folders = browser->FolderCount();
    EXPECT_EQ(folders, 4) << "_files, trips, medical, other";
    for (int32_t i = 1; i < browser->DocumentCount(); ++i)
        EXPECT_LE(strcasecmp(browser->DocumentName(i - 1), browser->DocumentName(i)), 0);
    EXPECT_EQ(browser->NameWidth() % 4, 3);
    EXPECT_EQ(browser->DocumentType(IndexOf(*browser, "Service") - folders), CDocBrowser::KTypeHtml);
    EXPECT_EQ(browser->DocumentType(IndexOf(*browser, "old") - folders), CDocBrowser::KTypeHtml);
    EXPECT_EQ(browser->DocumentType(IndexOf(*browser, "tyres") - folders), CDocBrowser::KTypeText);

    // A document at the top level opens from the "text" folder first.
    browser->OpenItem(IndexOf(*browser, "tyres"));
    run.Frames(2);
    ASSERT_EQ(run.Current(), TParamsHtmlBrowserGadget::KGadgetNumber);
    const TParamsHtmlBrowserGadget& page = browser->PageRecord();
    EXPECT_EQ(Text(page.iFile), text + "tyres.txt");
    EXPECT_EQ(page.iButtonLayout, 5);
    EXPECT_EQ(page.iAlwaysShowButtons, 1);
    run.WritePicture("document-browser-text");
    run.Ui().Controller().CurrentGadget()->HandleCommand(27);
    run.Frames(2);
    ASSERT_EQ(run.Current(), CDocBrowser::KGadgetNumber) << "back to the list";

    // The medical folder opens its index page in the language of the unit.
    browser->OpenItem(IndexOf(*browser, "Medical information"));
    run.Frames(2);
    ASSERT_EQ(run.Current(), TParamsHtmlBrowserGadget::KGadgetNumber);
    EXPECT_EQ(Text(page.iFile), help + "medical/index_en.html");
    run.Ui().Controller().CurrentGadget()->HandleCommand(27);
    run.Frames(2);

    // Into a folder and up again, to the selection left there.
    const int32_t trips = IndexOf(*browser, "trips");
    browser->SelectIndex(trips);
    browser->OpenItem(trips);
    run.Frames(1);
    EXPECT_EQ(browser->Depth(), 1);
    ASSERT_EQ(browser->ItemCount(), 2) << "\"..\" and monaco";
    EXPECT_EQ(Name(*browser, 1), "monaco");
    run.WritePicture("document-browser-folder");
    browser->OpenItem(0);
    run.Frames(1);
    EXPECT_EQ(browser->Depth(), 0);
    EXPECT_EQ(browser->Selected(), trips);
    browser->HandleCommand(27);
    run.Frames(1);

    // Pick mode: the chosen document's path, no browser.
    record.Reset();
    record.iPickMode = 1;
    browser = Open<CDocBrowser>(run, CDocBrowser::KGadgetNumber, &record);
    ASSERT_NE(browser, nullptr);
    browser->OpenItem(IndexOf(*browser, "Service"));
    run.Frames(1);
    EXPECT_NE(run.Current(), CDocBrowser::KGadgetNumber);
    EXPECT_NE(run.Current(), TParamsHtmlBrowserGadget::KGadgetNumber);
    EXPECT_EQ(Text(record.iChosenPath), text + "Service.html");
}

// The index page of a help folder: the full language code, its language
// part, then the page without a code; a folder without one has none.
TEST(DocumentBrowser, IndexPageByLanguage) {
    const fs::path root = fs::path(NAV_SCREEN_PICTURES) / ("document-index-" + std::to_string(getpid()));
    fs::remove_all(root);
    const std::string folder = root.string() + "/";
    Tbuf<600> page;
    EXPECT_EQ(CDocBrowser::FindIndexPage(Tptr(folder.c_str()), Tptr("en-GB"), page), 0) << "nothing there";
    Write(folder + "index.html", "x");
    ASSERT_EQ(CDocBrowser::FindIndexPage(Tptr(folder.c_str()), Tptr("en-GB"), page), 1);
    EXPECT_EQ(Text(page), folder + "index.html");
    Write(folder + "index_en.html", "x");
    ASSERT_EQ(CDocBrowser::FindIndexPage(Tptr(folder.c_str()), Tptr("en-GB"), page), 1);
    EXPECT_EQ(Text(page), folder + "index_en.html");
    Write(folder + "index_en-GB.html", "x");
    ASSERT_EQ(CDocBrowser::FindIndexPage(Tptr(folder.c_str()), Tptr("en-GB"), page), 1);
    EXPECT_EQ(Text(page), folder + "index_en-GB.html");
    ASSERT_EQ(CDocBrowser::FindIndexPage(Tptr(folder.c_str()), Tptr("fr"), page), 1);
    EXPECT_EQ(Text(page), folder + "index.html");
    fs::remove_all(root);
}

TEST(FileList, FirstSixtyFourSortedNarrowedByTypingWithTheFileInUseMarked) {
    AddHtmlScreenClasses();
    TRunOptions options;
    options.iMonaco = true;
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    const std::string text = FolderOfKind(CDocBrowser::KKindText);
    for (int32_t i = 0; i < 70; ++i) Write(text + "note" + std::to_string(100 + i) + ".txt", "n");
    Write(text + "Harbour.html", "<p>h");
    Write(text + "zebra.txt", "z");

    // Every file: the first 64 found, sorted by path ignoring case, shown
    // without their extension.
    TParamsBrowseFiles record;
    record.iDirectoryKind = CDocBrowser::KKindText;
    auto* list = Open<CBrowseFiles>(run, CBrowseFiles::KGadgetNumber, &record);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->FileCount(), CBrowseFiles::KMaxFiles);
    ASSERT_EQ(list->ItemCount(), CBrowseFiles::KMaxFiles);
    for (int32_t i = 1; i < list->FileCount(); ++i)
        EXPECT_LE(strcasecmp(Tbuf<600>(list->File(i - 1)).CStr(), Tbuf<600>(list->File(i)).CStr()), 0);
    for (int32_t i = 0; i < list->FileCount(); ++i) {
        const std::string row = list->GetItemText(i);
        EXPECT_EQ(row.find('.'), std::string::npos) << row;
        EXPECT_EQ(row.find('/'), std::string::npos) << row;
    }

    // Typing narrows the list; a letter that nothing starts with is taken
    // back.
    list->SetSearchText("har");
    ASSERT_EQ(list->FileCount(), 1);
    EXPECT_STREQ(list->GetItemText(0), "Harbour");
    list->SetSearchText("harq");
    EXPECT_EQ(Text(list->InputText()), "har");
    EXPECT_EQ(list->FileCount(), 1);
    list->SelectItem(0);
    run.Frames(1);
    EXPECT_NE(run.Current(), CBrowseFiles::KGadgetNumber);
    EXPECT_EQ(Text(record.iChosenPath), text + "Harbour.html");

    // One file type, names with their extension, the file in use marked;
    // backing out leaves no path.
    Tbuf<600> current;
    current.CopyZ((text + "note101.txt").c_str());
    record.Reset();
    record.iDirectoryKind = CDocBrowser::KKindText;
    record.iFileType = CFileManager::TypeOfPath(Tptr("x.txt"));
    ASSERT_GT(record.iFileType, 1);
    record.iFlags = 0;
    record.iCurrentFile = &current;
    list = Open<CBrowseFiles>(run, CBrowseFiles::KGadgetNumber, &record);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->FileCount(), CBrowseFiles::KMaxFiles);
    for (int32_t i = 0; i < list->FileCount(); ++i) {
        const std::string row = list->GetItemText(i);
        EXPECT_EQ(row.substr(row.size() - 4), ".txt") << row;
    }
    list->SetSearchText("ze");
    ASSERT_EQ(list->FileCount(), 1);
    list->SetSearchText("");
    run.Frames(40);  // past the flash message of the first list
    run.WritePicture("file-list");
    // The file in use (second row) in the marked colours, the others not.
    const auto pixelAt = [&run](const TPoint& aPoint) { return run.Pixels()[aPoint.y * run.Width() + aPoint.x]; };
    const TRect marked = list->GetHotspot(CGenericBrowserGadget::KFirstRow + 1).Rect();
    const TRect plain = list->GetHotspot(CGenericBrowserGadget::KFirstRow + 2).Rect();
    EXPECT_EQ(pixelAt(TPoint(marked.right - 30, marked.top + 2)), 0xFFE0) << "yellow";
    EXPECT_NE(pixelAt(TPoint(plain.right - 30, plain.top + 2)), 0xFFE0);
    list->OnCancel();
    run.Frames(1);
    EXPECT_NE(run.Current(), CBrowseFiles::KGadgetNumber);
    EXPECT_EQ(record.iChosenPath.ByteLength(), 0);
}

}  // namespace

}  // namespace document_screens_test
