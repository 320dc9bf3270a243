#include "search/SmartIndex.h"

#include <algorithm>
#include <cstring>

#include "search/FileBytes.h"
#include "foundation/text/CharClass.h"
#include "search/NameKey.h"

namespace {

constexpr char KMark[8] = {'N', 'A', 'V', 'S', 'M', 'R', 'T', '1'};
constexpr int32_t KMaxFileBytes = 256 << 20;

uint32_t Word(const uint8_t* aAt) {
    return uint32_t(aAt[0]) | uint32_t(aAt[1]) << 8 | uint32_t(aAt[2]) << 16 | uint32_t(aAt[3]) << 24;
}

// The initials of a key's words ("RUE GRIMALDI": "RG"), as UTF-8.
std::string Initials(std::string_view aKey) {
    std::string out;
    bool start = true;
    const auto* p = reinterpret_cast<const uint8_t*>(aKey.data());
    for (size_t i = 0; i < aKey.size();) {
        const int32_t n = std::max(1, namekey::Utf8SequenceLength(p + i, aKey.size() - i));
        if (aKey[i] == ' ') start = true;
        else if (start) {
            out.append(aKey.substr(i, size_t(n)));
            start = false;
        }
        i += size_t(n);
    }
    return out;
}

void AppendUtf8Chars(CSimpleArray<uint16_t>& aOut, const std::string& aUtf8) {
    const auto* p = reinterpret_cast<const uint8_t*>(aUtf8.data());
    for (size_t i = 0; i < aUtf8.size();) {
        uint32_t code = 0;
        const int32_t n = namekey::Utf8SequenceLength(p + i, aUtf8.size() - i, &code);
        if (n <= 0) break;
        if (code <= 0xFFFF) aOut.Append(uint16_t(code));
        i += size_t(n);
    }
}

}  // namespace

void CSmartIndex::SetFolder(const Tdes& aFolder) {
    iFolder = aFolder;
    iRead = false;
    iBytes.clear();
    iLayers[0].clear();
    iLayers[1].clear();
}

int32_t CSmartIndex::Restart(int32_t aLayer) {
    iMatched = 0;
    iTyped.clear();
    if (aLayer == 0 || aLayer == 1) iLayer = aLayer;
    if (iRead) return 1;
    Tbuf<640> path(iFolder);
    path.Append(Tptr(KFileName));
    std::vector<uint8_t> bytes;
    if (searchfiles::Read(path, KMaxFileBytes, bytes) != 0) return 0;
    return ReadBytes(std::move(bytes));
}

int32_t CSmartIndex::ReadBytes(std::vector<uint8_t>&& aBytes) {
    iBytes = std::move(aBytes);
    if (Check()) return 1;
    iLayers[0].clear();
    iLayers[1].clear();
    iBytes.clear();
    return 0;
}

bool CSmartIndex::Check() {
    iRead = false;
    iLayers[0].clear();
    iLayers[1].clear();
    const size_t size = iBytes.size();
    if (size < 24 || std::memcmp(iBytes.data(), KMark, 8) != 0) return false;
    const uint32_t counts[2] = {Word(&iBytes[8]), Word(&iBytes[12])};
    const uint32_t texts = Word(&iBytes[16]);
    const uint64_t entriesEnd = 24 + (uint64_t(counts[0]) + counts[1]) * 8;
    if (entriesEnd + texts != size) return false;
    const size_t textsAt = size_t(entriesEnd);
    size_t at = 24;
    for (int32_t layer = 0; layer < 2; ++layer) {
        for (uint32_t i = 0; i < counts[layer]; ++i, at += 8) {
            const uint32_t offset = Word(&iBytes[at]);
            const int32_t city = int32_t(Word(&iBytes[at + 4]));
            if (offset >= texts || texts - offset < 1) return false;
            const uint8_t length = iBytes[textsAt + offset];
            if (length > texts - offset - 1) return false;
            const std::string_view key(reinterpret_cast<const char*>(&iBytes[textsAt + offset + 1]), length);
            if (!iLayers[layer].empty() && key < iLayers[layer].back().iKey) return false;
            iLayers[layer].push_back(TEntry{key, city});
        }
    }
    iRead = true;
    return true;
}

int32_t CSmartIndex::LayerSize(int32_t aLayer) const {
    return aLayer == 0 || aLayer == 1 ? int32_t(iLayers[aLayer].size()) : 0;
}

void CSmartIndex::Matching(int32_t aLayer, const std::string& aKey, bool aWhole, std::vector<const TEntry*>& aOut) const {
    aOut.clear();
    if (aLayer != 0 && aLayer != 1) return;
    const std::vector<TEntry>& entries = iLayers[aLayer];
    const bool byCity = aLayer == KStreetLayer && iCity >= 0;
    if (aWhole) {
        auto it = std::lower_bound(entries.begin(), entries.end(), aKey,
                                   [](const TEntry& e, const std::string& k) { return e.iKey < k; });
        for (; it != entries.end() && namekey::StartsWith(std::string(it->iKey), aKey); ++it)
            if (!byCity || it->iCity == iCity) aOut.push_back(&*it);
        return;
    }
    for (const TEntry& e : entries)
        if ((!byCity || e.iCity == iCity) && namekey::StartsWith(Initials(e.iKey), aKey)) aOut.push_back(&e);
}

int32_t CSmartIndex::Match(int32_t aLayer, CSimpleArray<uint16_t>& aTyped, int32_t aWholeCharacter) {
    iLayer = aLayer;
    iWholeCharacter = aWholeCharacter;
    Tbuf<600> text;
    text.FromCodeArray(aTyped.Items(), aTyped.Count());
    const std::string key = namekey::FromText(text);
    std::vector<const TEntry*> found;
    Matching(aLayer, key, aWholeCharacter != 0, found);
    iMatched = found.empty() ? 0 : 1;
    iTyped = key;
    if (found.empty()) return 0;
    // What every matching name shares beyond the typed text.
    std::string shared(found[0]->iKey);
    for (const TEntry* e : found) {
        size_t n = 0;
        while (n < shared.size() && n < e->iKey.size() && shared[n] == e->iKey[n]) ++n;
        shared.resize(n);
    }
    // Whole characters only: a cut in the middle of a sequence goes back to its start.
    while (!shared.empty() && (static_cast<uint8_t>(shared.back()) & 0xC0) == 0x80) shared.pop_back();
    if (!shared.empty() && (static_cast<uint8_t>(shared.back()) & 0xC0) == 0xC0) shared.pop_back();
    if (aWholeCharacter && shared.size() > key.size() && namekey::StartsWith(shared, key)) {
        aTyped.Reset();
        AppendUtf8Chars(aTyped, shared);
        iTyped = shared;
    }
    return 1;
}

int32_t CSmartIndex::NextCharacters(CSimpleArray<uint16_t>& aOut, uint16_t aTyped) {
    aOut.Reset();
    std::string key = iTyped;
    if (aTyped) {
        Tbuf<8> one;
        one.AppendChar(EncodeWideChar(aTyped));
        const std::string more = namekey::FromText(one);
        if (more.empty()) key += ' ';
        else key += more;
    }
    std::vector<const TEntry*> found;
    Matching(iLayer, key, true, found);
    std::vector<uint32_t> next;
    for (const TEntry* e : found) {
        if (e->iKey.size() <= key.size()) continue;
        uint32_t code = 0;
        if (namekey::Utf8SequenceLength(reinterpret_cast<const uint8_t*>(e->iKey.data()) + key.size(),
                                        e->iKey.size() - key.size(), &code) <= 0)
            continue;
        if (next.empty() || next.back() != code) {
            if (std::find(next.begin(), next.end(), code) == next.end()) next.push_back(code);
        }
    }
    std::sort(next.begin(), next.end());
    for (uint32_t code : next)
        if (code <= 0xFFFF) aOut.Append(uint16_t(code));
    return aOut.Count();
}

int32_t CSmartIndex::KeyAccepted(uint32_t aCode) {
    return aCode == '-' || IsLetterOrDigitChar(aCode) || aCode >= 0x3105 ? 1 : 0;
}

int32_t CSmartIndex::CanContinue(uint32_t aCode) {
    CSimpleArray<uint16_t> next(16);
    NextCharacters(next, 0);
    Tbuf<8> one;
    one.AppendChar(EncodeWideChar(aCode));
    const std::string key = namekey::FromText(one);
    uint32_t folded = ' ';
    if (!key.empty()) namekey::Utf8SequenceLength(reinterpret_cast<const uint8_t*>(key.data()), key.size(), &folded);
    for (int32_t i = 0; i < next.Count(); ++i)
        if (next[i] == folded) return 1;
    return 0;
}
