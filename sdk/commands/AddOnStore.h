// CAddOnStore: what the add-on applications installed beside the navigator
// registered in the registry folder ("SDKRegistry" in the data folder):
// their descriptors (any file ending in ".cap", at most 10), the commands
// they put in the main menu and the map-browse menu (at most 100), and the
// menu file "pelmar.mnu" with its blocks, pages (at most 20, six items
// each) and image names (docs/formats/addon-applications.md).
//
// Both files are read line by line (at most 1023 bytes a line), each line a
// record of "|"-ended fields. Reading the menu file stops at its first
// broken line, keeping what was read before it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CAddOnStore {
public:
    static constexpr int32_t KMaxDescriptors = 10;
    static constexpr int32_t KMaxCommands = 100;
    static constexpr int32_t KMaxPages = 20;
    static constexpr int32_t KItemsPerPage = 6;
    static constexpr int32_t KMaxImages = 120;
    static constexpr int32_t KTextBytes = 64;  // menu titles, labels and image names: 63 characters
    static constexpr int32_t KKeywordCount = 112;

    // Command kinds.
    enum : int32_t { EKindOther = 1, EKindMapBrowse = 2, EKindPoi = 4, EKindGeoName = 8, EKindMainMenu = 16 };
    // Item flags.
    enum : int32_t { EItemMarked = 1, EItemLabelText = 2, EItemImage = 4 };
    // Blocks.
    enum : int32_t { EBlockMain = 0, EBlockPreferences = 1, EBlockMapBrowse = 2, EBlockCount = 3 };

    struct TDescriptor {
        int32_t iVersion = 0;
        std::string iName, iMainTitle, iPath, iPoiFile, iIconFile;
        int32_t iPort = 0;
    };
    struct TCommand {
        int32_t iDescriptor = -1;  // index of the declaring application
        std::string iIconFile;
        int32_t iKind = EKindOther;
        std::string iMessage;
        std::string iLabel;
    };
    struct TItem {
        int32_t iFlags = 0;
        int32_t iCommand = -1;
        int32_t iLabelId = -1;
        int32_t iIconId = -1;
        std::string iLabel;
        std::string iImage;
        int32_t iImageNumber = -1;
    };
    struct TPage {
        int32_t iId = 0;
        std::string iTitle;
        TItem iItems[KItemsPerPage];
    };
    struct TBlock {
        int32_t iFirstPage = -1;
        int32_t iLastPage = -1;
        int32_t iValue = 0;
    };

    // Empties the store and reads the registry folder aFolder (ending in a
    // path separator): the descriptors and the menu file.
    void Load(const std::string& aFolder);
    void Release();

    int32_t DescriptorCount() const { return int32_t(iDescriptors.size()); }
    const TDescriptor& Descriptor(int32_t aIndex) const { return iDescriptors[size_t(aIndex)]; }
    int32_t CommandCount() const { return int32_t(iCommands.size()); }
    const TCommand* CommandAt(int32_t aIndex) const;
    int32_t PageCount() const { return iPageCount; }
    const TPage& PageAt(int32_t aIndex) const { return iPages[size_t(aIndex)]; }
    const TBlock& BlockAt(int32_t aBlock) const { return iBlocks[aBlock]; }
    int32_t BlockFirstPageId(int32_t aBlock) const;
    int32_t BlockLastPage(int32_t aBlock) const { return iBlocks[aBlock].iLastPage; }
    bool HasMainBlock() const { return iMainBlock; }
    bool HasMapBlock() const { return iMapBlock; }
    int32_t ImageCount() const { return int32_t(iImages.size()); }
    const std::string& ImageName(int32_t aNumber) const { return iImages[size_t(aNumber)]; }
    // The line where reading the menu file stopped, 0 when it was read whole.
    int32_t MenuErrorLine() const { return iMenuErrorLine; }

    // The descriptor and the menu file from text (for the files and for the
    // tests): the menu file's result is 0, or the number of the line that
    // ended reading.
    void ReadDescriptor(const std::string& aText);
    int32_t ReadMenu(const std::string& aText);

    // The value of a menu keyword (ignoring case; "TASK_SDK" 0..50 and
    // "TASK_PAGE" 0..20 followed by their number), -1 for any other name.
    static int32_t KeywordValue(const std::string& aName);

private:
    std::vector<TDescriptor> iDescriptors;
    std::vector<TCommand> iCommands;
    std::vector<TPage> iPages = std::vector<TPage>(KMaxPages);
    int32_t iPageCount = 0;
    TBlock iBlocks[EBlockCount];
    bool iMainBlock = false, iMapBlock = false;
    std::vector<std::string> iImages;
    int32_t iMenuErrorLine = 0;
};

// The fields of one record: every field ends with "|" (text after the last
// one is no field), a leading UTF-8 byte order mark is skipped, each field
// is cut to 255 bytes and a field with multi-byte UTF-8 becomes two-byte text.
std::vector<std::string> RecordFields(const std::string& aLine);
