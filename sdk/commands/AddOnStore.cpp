#include "sdk/commands/AddOnStore.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>

#include "sdk/commands/CsvArguments.h"

namespace {

constexpr size_t KLineBytes = 1023;
constexpr size_t KKeywordSignificant = 31;
constexpr int32_t KSdkTaskBase = 500, KSdkTaskLast = 50;
constexpr int32_t KPageTaskBase = 1000, KPageTaskLast = 20;
constexpr const char* KMenuFileName = "pelmar.mnu";

struct TKeyword {
    const char* iName;
    int32_t iValue;
};

// The keywords of the menu file and their values; TASK_SDK and TASK_PAGE
// take a number after them.
constexpr TKeyword KKeywords[] = {
    {"TASK_NONE", -1}, {"TASK_EMPTY", 1000000}, {"BTM_GPS_POSITION", 1000003}, {"BTM_DONE", 1000002},
    {"BTM_TRAFFIC_INFO", 1000004}, {"BTM_CAM_INFO", 1000005}, {"TASK_MENU_PREFERENCES", 1000020},
    {"TASK_SWITCH_ASN", 1000021}, {"TASK_SET_VOICE", 1000022}, {"TASK_SET_LANGUAGE", 1000023},
    {"TASK_SET_DIST_UNITS", 1000024}, {"TASK_SET_CLOCK_TYPE", 1000025}, {"TASK_SET_GEO", 1000027},
    {"TASK_SWITCH_TIPS", 1000028}, {"TASK_SET_VOLUME", 1000039}, {"TASK_SWITCH_SOUND", 1000029},
    {"TASK_SWITCH_SHOW_3D_PREVIEW", 1000247}, {"TASK_SHOW_STATUS", 1000030}, {"TASK_SHOW_GPS_STATUS", 1000031},
    {"TASK_SET_BRIGHTNESS", 1000033}, {"TASK_SET_BACKLIGHT", 1000034}, {"TASK_RESET_SETTINGS", 1000036},
    {"TASK_SWITCH_BLUETOOTH", 1000037}, {"TASK_SWITCH_CLOCK", 1000038}, {"TASK_LEFTHANDED", 1000040},
    {"TASK_ROTATE_DISPLAY", 1000041}, {"TASK_SET_KEYBOARD_SIZE", 1000043}, {"TASK_SET_KEYBOARD_TYPE", 1000044},
    {"TASK_SET_PROMPT", 1000045}, {"TASK_SET_COMPASS", 1000046}, {"TASK_SET_STATUS", 1000047},
    {"TASK_SWITCH_NIGHTVIEW", 1000050}, {"TASK_SET_COLOR_SCHEMES", 1000051},
    {"TASK_SET_DAY_COLOR_SCHEME", 1000052}, {"TASK_SET_NIGHT_COLOR_SCHEME", 1000053},
    {"TASK_CHANGE_HOME_LOCATION", 1000060}, {"TASK_MAINTAIN_FAVORITES", 1000061}, {"TASK_ADD_FAVORITE", 1000062},
    {"TASK_SET_SAFETY_SPEED", 1000070}, {"TASK_SWITCH_2D3D", 1000071}, {"TASK_SET_MAP", 1000072},
    {"TASK_DELETE_MAP", 1000073}, {"TASK_SHOW_MAP", 1000074}, {"TASK_SET_HIDEMAP", 1000075},
    {"TASK_SWITCH_POI", 1000080}, {"TASK_CONFIGURE_POI", 1000081}, {"TASK_MAINTAIN_POI", 1000082},
    {"TASK_MENU_RECALC_BLOCK", 1000090}, {"TASK_AVOID_ROUTE_LINE", 1000091}, {"TASK_PLAN_VIA", 1000092},
    {"TASK_MENU_FIND_ALTERNATIVES", 1000093}, {"TASK_ASK_CHANGE_OWNER", 1000100}, {"TASK_MENU_TRAFFIC", 1000110},
    {"TASK_TRAFFIC_SETTINGS", 1000111}, {"TASK_TRAFFIC_ENABLE", 1000112}, {"TASK_TRAFFIC_UPDATE", 1000113},
    {"TASK_TRAFFIC_REPLAN", 1000114}, {"TASK_TRAFFIC_VIEW", 1000115}, {"TASK_TRAFFIC_EXPLAIN", 1000120},
    {"TASK_RDSTMC_SELECT_COUNTRY", 1000121}, {"TASK_NAVIGATE_TO", 1000130}, {"TASK_MENU_PLAN_ATOB", 1000131},
    {"TASK_DELETE_ROUTE", 1000132}, {"TASK_CONFIRM_DELETE_ROUTE", 1000140}, {"TASK_SET_TOLL", 1000133},
    {"TASK_SET_PLANTYPE", 1000134}, {"TASK_SET_CRADLE", 1000137}, {"TASK_SHOW_ROUTE_DEMO", 1000139},
    {"TASK_MENU_ROUTE_INSTRUCTIONS", 1000152}, {"TASK_SHOW_ROUTE_INSTRUCTIONS", 1000153},
    {"TASK_STEP_ROUTE_INSTRUCTIONS", 1000154}, {"TASK_ABOUT", 1000160}, {"TASK_ITINERARY", 1000162},
    {"TASK_TUTORIAL", 1000163}, {"TASK_EXIT_APP", 1000166}, {"TASK_SET_NAME_DISPLAY", 1000250},
    {"TASK_SHOW_WEATHER", 1000168}, {"TASK_MANAGE_MAPS", 1000170}, {"TASK_MENU_DOWNLOAD", 1000171},
    {"TASK_DOWNLOAD_MAP", 1000172}, {"TASK_DOWNLOAD_POI", 1000173}, {"TASK_DOWNLOAD_VOICE", 1000174},
    {"TASK_DOWNLOAD_SCHEME", 1000175}, {"TASK_DOWNLOAD_VERSION_NUMBER", 1000176}, {"TASK_SERVICE_LOGIN", 1000177},
    {"TASK_HELP_GENERAL", 1000180}, {"TASK_HELP_MAINMENU", 1000181}, {"TASK_HELP_MAPBROWSER", 1000182},
    {"TASK_HELP_ZOOMING", 1000183}, {"TASK_HELP_TRAFFIC", 1000184}, {"TASK_HELP_ITINERARY", 1000185},
    {"TASK_HELP_PLANNING", 1000186}, {"TASK_MENU_PHONE", 1000190}, {"TASK_PAIR_WITH_PHONE", 1000191},
    {"TASK_DIAL_POI", 1000192}, {"BLOCK_MAIN", 0}, {"BLOCK_PREF", 1}, {"BLOCK_CURSOR", 2}, {"TASK_SDK", 500},
    {"TASK_PAGE", 1000}, {"TASK_BUDDIES", 1000206}, {"TASK_DOC_BROWSER", 1000207},
    {"TASK_IMAGE_BROWSER", 1000208}, {"TASK_IPOD", 1000209}, {"TASK_JUKEBOX", 1000210},
    {"TASK_MULTIMEDIA", 1000211}, {"TASK_PLAN_TO_MAPLOC", 1000220}, {"TASK_NEARBY_POICAT", 1000221},
    {"TASK_CENTER_ON_MAP", 1000222}, {"TASK_DO_ADD_FAVOURITE", 1000223}, {"TASK_CURSOR_INTO_POI", 1000224},
    {"TASK_TRAVEL_VIA", 1000225},
};
static_assert(sizeof KKeywords / sizeof KKeywords[0] == CAddOnStore::KKeywordCount, "112 menu keywords");

std::string Upper(const std::string& aText) {
    std::string out(aText);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return out;
}

std::string TrimmedBlanks(const std::string& aText) {
    const size_t first = aText.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return aText.substr(first, aText.find_last_not_of(" \t") - first + 1);
}

bool EndsWithCap(const std::string& aName) {
    return aName.size() >= 4 && Upper(aName.substr(aName.size() - 4)) == ".CAP";
}

// The characters between a quoted field's first and last character, at most 63.
std::string Unquoted(const std::string& aField) {
    std::string inner = aField.size() >= 2 ? aField.substr(1, aField.size() - 2) : std::string();
    if (inner.size() > size_t(CAddOnStore::KTextBytes - 1)) inner.resize(size_t(CAddOnStore::KTextBytes - 1));
    return inner;
}

std::vector<std::string> Lines(const std::string& aText) {
    std::vector<std::string> lines;
    std::istringstream in(aText);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > KLineBytes) line.resize(KLineBytes);
        lines.push_back(line);
    }
    return lines;
}

bool ReadFile(const std::string& aPath, std::string& aOut) {
    std::ifstream in(aPath, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    aOut = text.str();
    return true;
}

}  // namespace

std::vector<std::string> RecordFields(const std::string& aLine) {
    CCsvArguments record('|', 1);
    const int32_t size = int32_t(aLine.size()) + 1;
    if (size > record.Capacity() && !record.Reserve(size)) return {};
    std::memcpy(record.Text(), aLine.c_str(), size_t(size));
    record.Parse();
    std::vector<std::string> fields;
    for (int32_t i = 0; i < record.FieldCount(); ++i) fields.emplace_back(record.Field(i));
    return fields;
}

int32_t CAddOnStore::KeywordValue(const std::string& aName) {
    std::string name = Upper(aName);
    if (name.size() > KKeywordSignificant) name.resize(KKeywordSignificant);
    for (const char* prefix : {"TASK_SDK", "TASK_PAGE"}) {
        const size_t length = std::strlen(prefix);
        if (name.size() <= length || name.compare(0, length, prefix) != 0) continue;
        const std::string digits = name.substr(length);
        if (digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const int32_t n = std::stoi(digits);
        const bool sdk = length == 8;
        if (n > (sdk ? KSdkTaskLast : KPageTaskLast)) return -1;
        return (sdk ? KSdkTaskBase : KPageTaskBase) + n;
    }
    for (const TKeyword& keyword : KKeywords)
        if (name == keyword.iName) return keyword.iValue;
    return -1;
}

void CAddOnStore::Release() {
    iDescriptors.clear();
    iCommands.clear();
}

void CAddOnStore::Load(const std::string& aFolder) {
    Release();
    iPages.assign(size_t(KMaxPages), TPage());
    iPageCount = 0;
    for (TBlock& block : iBlocks) block = TBlock();
    iMainBlock = iMapBlock = false;
    iImages.clear();
    iMenuErrorLine = 0;
    DIR* dir = opendir(aFolder.c_str());
    if (!dir) return;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);
    for (const std::string& name : names) {
        std::string text;
        if (EndsWithCap(name)) {
            if (DescriptorCount() >= KMaxDescriptors) continue;
            if (ReadFile(aFolder + name, text)) ReadDescriptor(text);
        } else if (Upper(name) == Upper(KMenuFileName)) {
            if (ReadFile(aFolder + name, text)) iMenuErrorLine = ReadMenu(text);
        }
    }
}

void CAddOnStore::ReadDescriptor(const std::string& aText) {
    if (DescriptorCount() >= KMaxDescriptors) return;
    TDescriptor descriptor;
    const int32_t index = DescriptorCount();
    for (const std::string& line : Lines(aText)) {
        const std::vector<std::string> f = RecordFields(line);
        if (f.size() == 2) {
            const std::string& key = f[0];
            const std::string& value = f[1];
            if (key == "Version") descriptor.iVersion = std::atoi(value.c_str());
            else if (key == "AppName") descriptor.iName = value;
            else if (key == "AppMainTitle") descriptor.iMainTitle = value;
            else if (key == "AppPath") descriptor.iPath = value;
            else if (key == "AppPoiFile") descriptor.iPoiFile = value;
            else if (key == "AppIconFile") descriptor.iIconFile = value;
            else if (key == "AppPort") descriptor.iPort = std::atoi(value.c_str());
        } else if (f.size() > 4 && f[0] == "COMMAND") {
            if (CommandCount() >= KMaxCommands) continue;
            TCommand command;
            command.iDescriptor = index;
            command.iKind = f[1] == "GEO" ? EKindMapBrowse
                            : f[1] == "POI" ? EKindPoi
                            : f[1] == "GEONAME" ? EKindGeoName
                            : f[1] == "CMD" ? EKindMainMenu : EKindOther;
            command.iMessage = f[2];
            command.iIconFile = f[3];
            command.iLabel = f[4];
            iCommands.push_back(command);
        }
    }
    iDescriptors.push_back(descriptor);
}

int32_t CAddOnStore::ReadMenu(const std::string& aText) {
    iPages.assign(size_t(KMaxPages), TPage());
    for (TBlock& block : iBlocks) block = TBlock();
    iImages.clear();
    iMainBlock = iMapBlock = false;
    int32_t page = -1;  // the current page index
    int32_t block = -1;  // the block being read
    int32_t items = 0;
    int32_t number = 0;
    for (const std::string& line : Lines(aText)) {
        ++number;
        const std::vector<std::string> f = RecordFields(line);
        if (f.empty() && TrimmedBlanks(line).empty()) continue;
        std::string kind = f.empty() ? TrimmedBlanks(line) : TrimmedBlanks(f[0]);
        if (kind.size() > KKeywordSignificant) kind.resize(KKeywordSignificant);
        if (kind == "MENUBLOCK") {
            if (f.size() < 3) return iPageCount = page + 1, number;
            const int32_t which = KeywordValue(TrimmedBlanks(f[1]));
            if (which < EBlockMain || which > EBlockMapBrowse || TrimmedBlanks(f[1]).rfind("BLOCK_", 0) != 0)
                return iPageCount = page + 1, number;
            if (block >= 0) iBlocks[block].iLastPage = page;
            block = which;
            iBlocks[block].iValue = KeywordValue(TrimmedBlanks(f[2]));
        } else if (kind == "MENUPAGE") {
            if (f.size() < 2) return iPageCount = page + 1, number;
            const int32_t id = KeywordValue(TrimmedBlanks(f[1]));
            if (id == -1) return iPageCount = page + 1, number;
            // The store holds 20 pages: a 21st ends reading.
            if (page + 1 >= KMaxPages) return iPageCount = page + 1, number;
            ++page;
            if (block >= 0 && iBlocks[block].iFirstPage < 0) iBlocks[block].iFirstPage = page;
            TPage& p = iPages[size_t(page)];
            p = TPage();
            p.iId = id;
            if (f.size() > 2) p.iTitle = f[2].substr(0, size_t(KTextBytes - 1));
            items = 0;
        } else if (kind == "MENUITEM") {
            if (f.size() < 2 || page < 0 || items >= KItemsPerPage) return iPageCount = page + 1, number;
            TItem& item = iPages[size_t(page)].iItems[items++];
            const int32_t command = KeywordValue(TrimmedBlanks(f[1]));
            item.iCommand = item.iLabelId = item.iIconId = command;
            if (f.size() > 2 && !f[2].empty()) {
                if (f[2][0] == '"') {
                    if (ImageCount() >= KMaxImages) return iPageCount = page + 1, number;
                    item.iImage = Unquoted(f[2]);
                    item.iFlags |= EItemImage;
                    item.iImageNumber = ImageCount();
                    iImages.push_back(item.iImage);
                } else {
                    item.iIconId = KeywordValue(TrimmedBlanks(f[2]));
                }
            }
            if (f.size() > 3 && !f[3].empty()) {
                if (f[3][0] == '"') {
                    item.iLabel = Unquoted(f[3]);
                    item.iFlags |= EItemLabelText;
                } else {
                    item.iLabelId = KeywordValue(TrimmedBlanks(f[3]));
                }
            }
            if (f.size() > 4 && std::atoi(f[4].c_str()) != 0) item.iFlags |= EItemMarked;
        } else {
            return iPageCount = page + 1, number;
        }
    }
    if (block >= 0) iBlocks[block].iLastPage = page;
    iPageCount = page + 1;
    iMainBlock = iBlocks[EBlockMain].iFirstPage >= 0 && iBlocks[EBlockMain].iLastPage >= 0;
    iMapBlock = iBlocks[EBlockMapBrowse].iFirstPage >= 0 && iBlocks[EBlockMapBrowse].iLastPage >= 0;
    return 0;
}

const CAddOnStore::TCommand* CAddOnStore::CommandAt(int32_t aIndex) const {
    if (aIndex < 0 || aIndex >= CommandCount()) return nullptr;
    return &iCommands[size_t(aIndex)];
}

int32_t CAddOnStore::BlockFirstPageId(int32_t aBlock) const {
    if (aBlock < 0 || aBlock >= EBlockCount) return -1;
    const int32_t first = iBlocks[aBlock].iFirstPage;
    if (first < 0 || first >= iPageCount) return -1;
    return iPages[size_t(first)].iId;
}
