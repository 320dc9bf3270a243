// The manual packer: a folder of HTML pages becomes the manual file
// ("MNL2", docs/formats/manual-file.md), one entry a page in the order of
// their file names: the page's <TITLE> its title, the CONTENT of its
// <META NAME="keywords"> its keywords, what its <BODY> holds its body, and
// the page's file name the entry's name (other pages link to it so).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mnl {

struct TPage {
    std::string iTitle, iKeywords, iBody, iName;
};

// The parts of one page's HTML.
TPage PageOfHtml(const std::string& aHtml, const std::string& aName);
// The manual file of the pages, in their order.
std::vector<uint8_t> PackPages(const std::vector<TPage>& aPages);
// The same file as the one stored item of a resource pack (the packed form).
std::vector<uint8_t> PackAsResourceItem(const std::vector<uint8_t>& aManual);
// The ".html" and ".htm" pages of a folder, by file name; false with a
// message when the folder cannot be read or holds no page (or more than
// the 4,095 entries a manual holds).
bool ReadFolder(const std::string& aFolder, std::vector<TPage>& aPages, std::string& aError);

}  // namespace mnl
