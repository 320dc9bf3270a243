#include "tools/spritegen/Catalogue.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <tuple>

namespace spritegen {

namespace {

struct TPackSpelling {
    const char* iName;
    EPack iPack;
};
constexpr TPackSpelling KPacks[] = {{"main", EPack::EMain}, {"icons", EPack::EIcons}, {"li", EPack::ELi}};

int32_t Number(const std::string& aText, int32_t aMin, int32_t aMax, const char* aWhat) {
    if (aText.empty() || aText.size() > 9 || aText.find_first_not_of("0123456789") != std::string::npos) {
        throw std::runtime_error(std::string("bad ") + aWhat + " \"" + aText + "\"");
    }
    const int32_t value = std::stoi(aText);
    if (value < aMin || value > aMax) throw std::runtime_error(std::string(aWhat) + " out of range: " + aText);
    return value;
}

// "0-29,31,33-35"
std::vector<int32_t> ItemNumbers(const std::string& aText) {
    std::vector<int32_t> items;
    std::istringstream parts(aText);
    std::string part;
    while (std::getline(parts, part, ',')) {
        const size_t dash = part.find('-');
        const int32_t first = Number(part.substr(0, dash), 0, 65535, "item");
        const int32_t last = dash == std::string::npos ? first : Number(part.substr(dash + 1), 0, 65535, "item");
        if (last < first) throw std::runtime_error("item range runs backwards: " + part);
        for (int32_t i = first; i <= last; ++i) items.push_back(i);
    }
    if (items.empty()) throw std::runtime_error("no items");
    return items;
}

void ParseLine(const std::string& aLine, int32_t aLineNumber, std::vector<TCatalogueItem>& aItems) {
    std::istringstream words(aLine);
    std::string pack, group, items, kind, size, depth, look, motif;
    if (!(words >> pack >> group >> items >> kind >> size >> depth >> look >> motif)) {
        throw std::runtime_error("an entry needs pack, group, items, kind, size, depth, look, motif and purpose");
    }
    std::string purpose;
    std::getline(words >> std::ws, purpose);
    if (purpose.empty()) throw std::runtime_error("an entry needs a purpose");

    TCatalogueItem entry{};
    entry.iLine = aLineNumber;
    entry.iPurpose = purpose;
    const auto spelling = std::find_if(std::begin(KPacks), std::end(KPacks),
                                       [&](const TPackSpelling& aPack) { return pack == aPack.iName; });
    if (spelling == std::end(KPacks)) throw std::runtime_error("unknown pack " + pack);
    entry.iPack = spelling->iPack;
    entry.iGroup = Number(group, 0, 10000, "group");
    if (entry.iPack == EPack::EIcons && (entry.iGroup < KFirstIconGroup || entry.iGroup > KLastIconGroup)) {
        throw std::runtime_error("icon groups are 446 to 503");
    }
    if (entry.iPack == EPack::EMain && entry.iGroup >= KMainPackGroups) {
        throw std::runtime_error("main-pack groups end before 446");
    }
    if (kind == "sprite") {
        entry.iKind = EKind::ESprite;
        const size_t x = size.find('x');
        if (x == std::string::npos) throw std::runtime_error("a sprite's size is WxH");
        entry.iWidth = Number(size.substr(0, x), 1, 2047, "width");
        entry.iHeight = Number(size.substr(x + 1), 1, 2047, "height");
        entry.iDepth = Number(depth, 8, 16, "depth");
        if (entry.iDepth != 8 && entry.iDepth != 16) throw std::runtime_error("depth is 8 or 16");
        if (look == "opaque") entry.iLook = ELook::EOpaque;
        else if (look == "key") entry.iLook = ELook::EKey;
        else if (look == "rle") entry.iLook = ELook::ERle;
        else throw std::runtime_error("look is opaque, key or rle");
        if (entry.iLook == ELook::ERle && (entry.iWidth > 255 || entry.iHeight > 255)) {
            throw std::runtime_error("a run-length sprite's box has sides up to 255");
        }
    } else if (kind == "raw") {
        entry.iKind = EKind::ERaw;
        entry.iWidth = Number(size, 0, 1 << 23, "size");
        if (depth != "-" || look != "-") throw std::runtime_error("a raw item has depth - and look -");
        entry.iLook = ELook::ENone;
    } else if (kind == "sound") {
        entry.iKind = EKind::ESound;
        entry.iWidth = Number(size, 1, 10000, "duration");
        if (depth != "-" || look != "-") throw std::runtime_error("a sound has depth - and look -");
        entry.iLook = ELook::ENone;
    } else {
        throw std::runtime_error("kind is sprite, raw or sound");
    }
    const size_t at = motif.find('@');
    if (at != std::string::npos) {
        entry.iScheme = motif.substr(at + 1);
        motif.resize(at);
    }
    const size_t colon = motif.find(':');
    if (colon != std::string::npos) {
        entry.iArgument = motif.substr(colon + 1);
        motif.resize(colon);
    }
    entry.iMotif = motif;
    for (int32_t item : ItemNumbers(items)) {
        entry.iItem = item;
        aItems.push_back(entry);
    }
}

} // namespace

const char* PackName(EPack aPack) {
    for (const TPackSpelling& pack : KPacks) {
        if (pack.iPack == aPack) return pack.iName;
    }
    return "?";
}

int32_t ScaleIconSide(int32_t aSide, int32_t aSizeClass, int32_t aVariant) {
    // Small screens take three quarters, large ones one and a half; the
    // large-icon variant a quarter more.
    int32_t num = aSizeClass == 1 ? 3 : aSizeClass == 3 ? 6 : 4;
    int32_t den = 4;
    if (aVariant == 2) {
        num *= 5;
        den *= 4;
    }
    return std::max(1, (aSide * num + den / 2) / den);
}

TCatalogue TCatalogue::Parse(const std::string& aText) {
    TCatalogue catalogue;
    std::istringstream lines(aText);
    std::string line;
    int32_t number = 0;
    std::map<std::tuple<int, int32_t, int32_t>, int32_t> seen;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        const size_t before = catalogue.iItems.size();
        try {
            if (line.compare(first, 10, "elsewhere ") == 0) {
                std::istringstream words(line.substr(first + 10));
                std::string pack, range, purpose;
                words >> pack >> range;
                std::getline(words >> std::ws, purpose);
                const auto spelling = std::find_if(std::begin(KPacks), std::end(KPacks),
                                                   [&](const TPackSpelling& aPack) { return pack == aPack.iName; });
                const size_t dash = range.find('-');
                if (spelling == std::end(KPacks) || dash == std::string::npos || purpose.empty()) {
                    throw std::runtime_error("elsewhere needs a pack, a group range and a purpose");
                }
                const int32_t from = Number(range.substr(0, dash), 0, 10000, "group");
                const int32_t to = Number(range.substr(dash + 1), from, 10000, "group");
                catalogue.iElsewhere.push_back({spelling->iPack, from, to});
                continue;
            }
            ParseLine(line, number, catalogue.iItems);
        } catch (const std::exception& aError) {
            throw std::runtime_error("catalogue line " + std::to_string(number) + ": " + aError.what());
        }
        for (size_t i = before; i < catalogue.iItems.size(); ++i) {
            const TCatalogueItem& item = catalogue.iItems[i];
            auto [where, fresh] = seen.emplace(std::make_tuple(int(item.iPack), item.iGroup, item.iItem), number);
            if (!fresh) {
                throw std::runtime_error("catalogue line " + std::to_string(number) + ": " + PackName(item.iPack) +
                                         " group " + std::to_string(item.iGroup) + " item " +
                                         std::to_string(item.iItem) + " is listed on line " +
                                         std::to_string(where->second) + " too");
            }
        }
    }
    std::stable_sort(catalogue.iItems.begin(), catalogue.iItems.end(),
                     [](const TCatalogueItem& aA, const TCatalogueItem& aB) {
                         return std::make_tuple(int(aA.iPack), aA.iGroup, aA.iItem) <
                                std::make_tuple(int(aB.iPack), aB.iGroup, aB.iItem);
                     });
    // Items are numbered by their place in the group: a group lists 0 to n - 1.
    for (size_t i = 0; i < catalogue.iItems.size(); ++i) {
        const TCatalogueItem& item = catalogue.iItems[i];
        const bool first = i == 0 || catalogue.iItems[i - 1].iPack != item.iPack ||
                           catalogue.iItems[i - 1].iGroup != item.iGroup;
        const int32_t expected = first ? 0 : catalogue.iItems[i - 1].iItem + 1;
        if (item.iItem != expected) {
            throw std::runtime_error(std::string("catalogue: ") + PackName(item.iPack) + " group " +
                                     std::to_string(item.iGroup) + " lacks item " + std::to_string(expected));
        }
    }
    return catalogue;
}

TCatalogue TCatalogue::Read(const std::string& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + aPath);
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str());
}

const TCatalogueItem* TCatalogue::Find(EPack aPack, int32_t aGroup, int32_t aItem) const {
    const auto key = std::make_tuple(int(aPack), aGroup, aItem);
    auto it = std::lower_bound(iItems.begin(), iItems.end(), key, [](const TCatalogueItem& aEntry, const auto& aKey) {
        return std::make_tuple(int(aEntry.iPack), aEntry.iGroup, aEntry.iItem) < aKey;
    });
    return it != iItems.end() && std::make_tuple(int(it->iPack), it->iGroup, it->iItem) == key ? &*it : nullptr;
}

std::vector<int32_t> TCatalogue::Groups(EPack aPack) const {
    std::vector<int32_t> groups;
    for (const TCatalogueItem& item : iItems) {
        if (item.iPack == aPack && (groups.empty() || groups.back() != item.iGroup)) groups.push_back(item.iGroup);
    }
    return groups;
}

bool TCatalogue::IsElsewhere(EPack aPack, int32_t aGroup) const {
    return std::any_of(iElsewhere.begin(), iElsewhere.end(), [&](const TElsewhere& aRun) {
        return aRun.iPack == aPack && aGroup >= aRun.iFirst && aGroup <= aRun.iLast;
    });
}

std::vector<const TCatalogueItem*> TCatalogue::GroupItems(EPack aPack, int32_t aGroup) const {
    std::vector<const TCatalogueItem*> items;
    for (const TCatalogueItem& item : iItems) {
        if (item.iPack == aPack && item.iGroup == aGroup) items.push_back(&item);
    }
    return items;
}

} // namespace spritegen
