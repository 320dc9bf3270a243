/*
 * Turns a folder of HTML pages into the bytes of one manual. ReadFolder collects and sorts the
 * page names and gives each file's text to PageOfHtml, which cuts out the four strings of a page.
 * PackPages lays the pages out one after another behind a 16-byte header, and PackAsResourceItem
 * can wrap the result once more. Numbers in the manual are stored low byte first, the wrapper's
 * unit count high byte first.
 */
#include "tools/mnltool/ManualPacker.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/FileSystem.h"

namespace mnl {

namespace {

std::string Lower(std::string aText) {
    for (char& c : aText) c = char(std::tolower(static_cast<unsigned char>(c)));
    return aText;
}

std::string Trim(const std::string& aText) {
    size_t a = 0, b = aText.size();
    while (a < b && std::isspace(static_cast<unsigned char>(aText[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(aText[b - 1]))) --b;
    return aText.substr(a, b - a);
}

// The value of attribute aName in the tag text aTag (quoted or not).
std::string Attribute(const std::string& aTag, const std::string& aName) {
    // Lower changes bytes one for one, so positions found in the copy also fit aTag, and the value
    // keeps its case. aName must be given in lower case.
    const std::string lower = Lower(aTag);
    for (size_t at = lower.find(aName); at != std::string::npos; at = lower.find(aName, at + 1)) {
        // A match inside a longer name is passed over: for "name" in "<meta data-name=x" the byte
        // before is '-', so the search goes on.
        if (at > 0 && !std::isspace(static_cast<unsigned char>(lower[at - 1]))) continue;
        size_t p = at + aName.size();
        while (p < lower.size() && lower[p] == ' ') ++p;
        if (p >= lower.size() || lower[p] != '=') continue;
        ++p;
        while (p < lower.size() && lower[p] == ' ') ++p;
        if (p < lower.size() && (aTag[p] == '"' || aTag[p] == '\'')) {
            const char quote = aTag[p];
            const size_t end = aTag.find(quote, p + 1);
            return aTag.substr(p + 1, end == std::string::npos ? std::string::npos : end - p - 1);
        }
        size_t end = p;
        while (end < aTag.size() && !std::isspace(static_cast<unsigned char>(aTag[end])) && aTag[end] != '>') ++end;
        return aTag.substr(p, end - p);
    }
    return std::string();
}

// Overwrites four bytes that must already exist in aOut; the vector is not grown here.
void Put32(std::vector<uint8_t>& aOut, size_t aAt, uint32_t aValue) {
    for (int32_t k = 0; k < 4; ++k) aOut[aAt + size_t(k)] = uint8_t(aValue >> (8 * k));
}

}  // namespace

TPage PageOfHtml(const std::string& aHtml, const std::string& aName) {
    TPage page;
    page.iName = aName;
    const std::string lower = Lower(aHtml);
    const size_t title = lower.find("<title>");
    if (title != std::string::npos) {
        const size_t end = lower.find("</title>", title);
        page.iTitle = Trim(aHtml.substr(title + 7, end == std::string::npos ? std::string::npos : end - title - 7));
    }
    if (page.iTitle.empty()) page.iTitle = aName;
    for (size_t at = lower.find("<meta"); at != std::string::npos; at = lower.find("<meta", at + 1)) {
        const size_t end = lower.find('>', at);
        const std::string tag = aHtml.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // With several keywords tags the last one wins, even when its content is empty.
        if (Lower(Attribute(tag, "name")) == "keywords") page.iKeywords = Trim(Attribute(tag, "content"));
    }
    size_t from = 0, to = aHtml.size();
    const size_t body = lower.find("<body");
    if (body != std::string::npos) {
        const size_t open = lower.find('>', body);
        // A body tag without its '>' gives an empty body.
        from = open == std::string::npos ? aHtml.size() : open + 1;
        const size_t close = lower.find("</body>", from);
        if (close != std::string::npos) to = close;
    } else if (const size_t head = lower.find("</head>"); head != std::string::npos) {
        // Without a body tag the text after the head is taken, or the whole page when no head ends
        // either.
        from = head + 7;
    }
    page.iBody = Trim(aHtml.substr(from, to - from));
    // A zero byte would end the entry's text early.
    for (std::string* part : {&page.iTitle, &page.iKeywords, &page.iBody, &page.iName})
        part->erase(std::remove(part->begin(), part->end(), '\0'), part->end());
    return page;
}

std::vector<uint8_t> PackPages(const std::vector<TPage>& aPages) {
    std::vector<uint8_t> out(16, 0);
    out[0] = 'M', out[1] = 'N', out[2] = 'L', out[3] = '2';
    for (const TPage& page : aPages) {
        std::string text = page.iTitle + '\0';
        // Offsets count from the start of the text, not of the entry. Title "A", keywords "b",
        // body "c" and name "d.html" give offsets 2, 4 and 6 and length 13; the entry takes 16 +
        // 13 = 29 bytes, padded to 32.
        const size_t keywords = text.size();
        text += page.iKeywords + '\0';
        const size_t body = text.size();
        text += page.iBody + '\0';
        const size_t searched = text.size();
        text += page.iName + '\0';
        const size_t at = out.size();
        out.resize(at + 16, 0);
        Put32(out, at, uint32_t(text.size()));
        Put32(out, at + 4, uint32_t(keywords));
        Put32(out, at + 8, uint32_t(body));
        Put32(out, at + 12, uint32_t(searched));
        out.insert(out.end(), text.begin(), text.end());
        while (out.size() % 4) out.push_back(0);
    }
    // The total size is known only after the last entry, so these fill header space reserved at
    // the start.
    Put32(out, 4, uint32_t(aPages.size()));
    Put32(out, 8, uint32_t(out.size()));
    return out;
}

std::vector<uint8_t> PackAsResourceItem(const std::vector<uint8_t>& aManual) {
    // A stored item (no back references) whose length is counted in units
    // of 4 bytes (kind 1), or of 16 (kind 2) for a manual above 256 KB.
    std::vector<uint8_t> data = aManual;
    // The unit count has 16 bits, so 4-byte units reach 0xFFFF * 4 = 262140 bytes. A manual of
    // 262144 bytes takes 16384 units of 16, stored as 0x40, 0x00.
    const bool large = data.size() > 0xFFFF * 4;
    const size_t unit = large ? 16 : 4;
    while (data.size() % unit) data.push_back(0);
    std::vector<uint8_t> out(16, 0);
    out[3] = 1;
    out[7] = 12;
    out[12] = large ? 2 : 1;
    out[13] = 0;
    const size_t units = data.size() / unit;
    out[14] = uint8_t(units >> 8);
    out[15] = uint8_t(units);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

bool ReadFolder(const std::string& aFolder, std::vector<TPage>& aPages, std::string& aError) {
    aPages.clear();
    platform::TFolderListing* listing = platform::OpenFolderListing(aFolder.c_str());
    if (!listing) {
        aError = "cannot read the folder " + aFolder;
        return false;
    }
    std::vector<std::string> names;
    char entry[512];
    bool folder = false;
    while (platform::NextFolderEntry(listing, entry, int32_t(sizeof entry), &folder)) {
        const std::string name = entry;
        const std::string lower = Lower(name);
        const bool html = lower.size() > 5 && (lower.compare(lower.size() - 5, 5, ".html") == 0 ||
                                               lower.compare(lower.size() - 4, 4, ".htm") == 0);
        if (html && !folder) names.push_back(name);
    }
    platform::CloseFolderListing(listing);
    // This sort fixes the entry order whatever the listing gave. It compares byte values, so
    // "B.html" comes before "a.html".
    std::sort(names.begin(), names.end());
    if (names.empty()) {
        aError = "no .html page in " + aFolder;
        return false;
    }
    if (names.size() > 4095) {
        aError = "more than 4095 pages in " + aFolder;
        return false;
    }
    for (const std::string& name : names) {
        std::ifstream in(aFolder + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // An empty file passes: inserting no characters fails text, not in, and the page gets its
        // file name as title.
        if (!in) {
            aError = "cannot read " + aFolder + "/" + name;
            return false;
        }
        aPages.push_back(PageOfHtml(text.str(), name));
    }
    return true;
}

}  // namespace mnl
