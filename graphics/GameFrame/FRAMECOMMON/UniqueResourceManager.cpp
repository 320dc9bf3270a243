/*
 * Maps numeric ids to items and strings held in resource packs. RegisterPack turns the records in
 * a pack's information item into list entries, and the list keeps the order of registration, on
 * which both lookups rest. FindItem turns an id into an address inside its pack, while GetString
 * takes the entry's item number to one of the language tables, chosen by the pack the entry came
 * from. ExpandText builds on GetString to fill escapes into a fixed-size copy of a text, with a
 * separate path for two-byte text. Entries hold bare pack pointers, so a pack has to be
 * unregistered before it is destroyed.
 */
#include "graphics/GameFrame/FRAMECOMMON/UniqueResourceManager.h"

#include <cstring>

#include "device/language/LanguageHandler.h"
#include "foundation/active/Memory.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceEnvironment.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"

namespace {

uint32_t Be32(const uint8_t* aBytes) {
    return uint32_t(aBytes[0]) << 24 | uint32_t(aBytes[1]) << 16 | uint32_t(aBytes[2]) << 8 | aBytes[3];
}

const char KNotFound[] = "STRING_NOT_FOUND";

} // namespace

void CUniqueResourceManager::SetEnvironment(MResourceEnvironment* aEnvironment) {
    // Packs registered under the previous environment have to be registered again after this call.
    iEntries.Reset();
    iEnvironment = aEnvironment;
}

void CUniqueResourceManager::RegisterPack(CResourceHandler* aPack) {
    if (!aPack || aPack->GroupCount() == 0 || aPack->ItemCount(0) < 1) return;
    const uint8_t* info = aPack->GetItem(0, 0);
    if (!info || info[0] != EPackItemInfo) return;
    // The entry list is read only as far as the item reaches.
    const int64_t span = aPack->ItemSpan(0, 0);
    // The count sits in bytes 8 to 11 and the records start at byte 12, so a shorter item cannot
    // even be asked for its count.
    if (span < 12) return;
    const uint32_t count = Be32(info + 8);
    // The product is taken in 64 bits: a count of 0x10000000 times 16 would wrap to 0 in 32 bits
    // and pass the test.
    if (12 + 16 * int64_t(count) > span) return;
    for (uint32_t k = 0; k < count; ++k) {
        // Records are 16 bytes apart and their first 12 are used, so record 2 starts at byte 44.
        const uint8_t* record = info + 12 + 16 * k;
        _TResourceEntry entry{int32_t(Be32(record)), aPack, int32_t(Be32(record + 4)), int32_t(Be32(record + 8))};
        if (iEntries.Append(entry) != KErrNone) return;
    }
}

void CUniqueResourceManager::UnregisterPack(CResourceHandler* aPack) {
    if (!aPack) return;
    // Compacts the list in place. The remaining entries keep their order, which decides the winner
    // among equal ids.
    int32_t kept = 0;
    for (int32_t i = 0; i < iEntries.Count(); ++i) {
        if (iEntries[i].iPack != aPack) iEntries[kept++] = iEntries[i];
    }
    if (kept < iEntries.Count()) iEntries.DeleteRange(kept, iEntries.Count() - kept);
}

const uint8_t* CUniqueResourceManager::FindItem(int32_t aId) {
    // The newest match settles the search: if its item is missing the result is null, and older
    // entries with the same id are not tried.
    for (int32_t i = iEntries.Count() - 1; i >= 0; --i) {
        const _TResourceEntry& entry = iEntries[i];
        if (entry.iId != aId) continue;
        if (!entry.iPack) return nullptr;
        // Checked first, so that a missing item gives no diagnostic.
        if (entry.iItem >= entry.iPack->ItemCount(entry.iGroup)) return nullptr;
        return entry.iPack->GetItem(entry.iGroup, entry.iItem);
    }
    return nullptr;
}

const char* CUniqueResourceManager::GetString(int32_t aId) {
    if (!iEnvironment) return nullptr;
    TLanguageHandler* language = iEnvironment->LanguageHandler();
    if (!language) return nullptr;
    const char* found = nullptr;
    // Walks forward and overwrites, so the last match in a known pack wins, even when its table
    // gives null. An entry from a pack that fits none of the branches leaves the earlier result
    // standing.
    for (const _TResourceEntry& entry : iEntries) {
        if (entry.iId != aId || !entry.iPack) continue;
        if (entry.iPack == iEnvironment->ResourcePack(KFileMainPack)) found = language->String(entry.iItem);
        else if (entry.iPack == iEnvironment->ResourcePack(KFileTrafficPack)) found = language->ExtraString0(entry.iItem);
        else if (entry.iPack == iEnvironment->ResourcePack(KFileSearchPack)) found = language->ExtraString1(entry.iItem);
        else if (entry.iPack == iEnvironment->ResourcePack(KFileFurtherPack)) found = language->ExtraString3(entry.iItem);
        else if (entry.iPack == language->ExtraSource(2)) found = language->ExtraString2(entry.iItem);
    }
    return found;
}

char* CUniqueResourceManager::ExpandText(const char* aText) {
    char* out = static_cast<char*>(SysAlloc(KExpandCapacity));
    if (!out) return nullptr;
    const char* in = aText ? aText : "";
    if (in[0] == '>' && in[1] == '>') {
        ExpandTwoByte(reinterpret_cast<const uint8_t*>(in) + 2, reinterpret_cast<uint8_t*>(out));
        return out;
    }
    int32_t used = 0;
    const int32_t limit = KExpandCapacity - 1;
    auto put = [&](const char* aBytes, size_t aCount) {
        size_t room = size_t(limit - used);
        if (aCount > room) aCount = room;
        std::memcpy(out + used, aBytes, aCount);
        used += int32_t(aCount);
    };
    for (const char* p = in; *p && used < limit;) {
        if (p[0] != '\\' || p[1] != 'x') {
            put(p++, 1);
            continue;
        }
        p += 2;
        int64_t id = 0;
        bool tooLong = false;
        for (; *p >= '0' && *p <= '9'; ++p) {
            id = id * 10 + (*p - '0');
            // The id drops back to 0 so that further digits cannot overflow it, while tooLong
            // remembers the failure. 2147483648 is the first number refused; its digits are still
            // consumed. An escape without digits asks for id 0.
            if (id > INT32_MAX) {
                tooLong = true;
                id = 0;
            }
        }
        const char* text = tooLong ? nullptr : GetString(int32_t(id));
        if (!text) text = KNotFound;
        put(text, std::strlen(text));
    }
    out[used] = 0;
    return out;
}

void CUniqueResourceManager::ExpandTwoByte(const uint8_t* aPairs, uint8_t* aOut) {
    // An 8-bit character in two-byte text is the byte with this high byte.
    constexpr uint8_t KNarrow = '!';
    auto is = [](const uint8_t* aPair, char aChar) { return aPair[0] == uint8_t(aChar) && aPair[1] == KNarrow; };
    // A NUL in either half ends the text, and the second byte is not read when the first is NUL.
    auto whole = [](const uint8_t* aPair) { return aPair[0] != 0 && aPair[1] != 0; };
    aOut[0] = aOut[1] = '>';
    int32_t used = 2;
    const int32_t limit = KExpandCapacity - 1;  // the NUL's byte stays free
    auto pair = [&](uint8_t aLow, uint8_t aHigh) {
        // With a limit of 1023 the last pair fits at 1020, so at most 1022 bytes are used, the
        // marker included, and no pair is split.
        if (used + 2 > limit) return false;
        aOut[used++] = aLow;
        aOut[used++] = aHigh;
        return true;
    };
    for (const uint8_t* p = aPairs; whole(p);) {
        if (!is(p, '\\') || !whole(p + 2) || !is(p + 2, 'x')) {
            if (!pair(p[0], p[1])) break;
            p += 2;
            continue;
        }
        p += 4;
        int64_t id = 0;
        bool tooLong = false;
        for (; whole(p) && p[1] == KNarrow && p[0] >= '0' && p[0] <= '9'; p += 2) {
            id = id * 10 + (p[0] - '0');
            if (id > INT32_MAX) {
                tooLong = true;
                id = 0;
            }
        }
        const char* text = tooLong ? nullptr : GetString(int32_t(id));
        if (!text) text = KNotFound;
        const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
        bool fits = true;
        if (t[0] == '>' && t[1] == '>') {
            for (t += 2; fits && whole(t); t += 2) fits = pair(t[0], t[1]);
        } else {
            // A one-byte string is widened on the way in: "A" goes out as the pair "A!".
            for (; fits && *t; ++t) fits = pair(*t, KNarrow);
        }
        if (!fits) break;
    }
    aOut[used] = 0;
}
