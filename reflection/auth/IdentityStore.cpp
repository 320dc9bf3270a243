/*
 * Reads the reflection configuration into an identity store and answers from it which attributes
 * this side presents and which key belongs to a peer. Load and Parse both end in ParseBuffer,
 * which drives a TLV parser whose callbacks fill the store, then checks the pair ids and deletes
 * the store on an error. GetIdentityStore keeps one store for the process, loaded from the path
 * given to SetIdentityStorePath. ReleaseIdentityStore frees it, so pointers obtained earlier end
 * with it.
 */
#include "reflection/auth/IdentityStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <sys/stat.h>

#include "foundation/active/DeviceIdentity.h"
#include "platform/DeviceKey.h"

namespace reflection {

// Fills a store from the configuration's tree: identities (12) with their
// id (13), key (23) and pair ids (22), identity pairs (15) with id, name
// (20) and value (21), and the version limits (18, 19).
class CTlvReflectionConfigParser : public TLV::parser {
public:
    CTlvReflectionConfigParser(TLV::buffer& aBuffer, CIdentityStore& aStore)
        : TLV::parser(aBuffer, TLV::Schema(), TLV::SchemaSize()), iStore(aStore) {}

    int32_t Error() const { return iError; }
    // The first error stays: when a text is too long and the parse then fails as well,
    // ParseBuffer's EStructure does not replace ETooLong.
    void SetError(int32_t aError) { if (iError == CIdentityStore::ENone) iError = aError; }

    void ContainerStart(uint32_t aOffset, const TLV::TSchemaEntry& aEntry) override {
        iOpen.push_back({aEntry.iTag, aOffset});
    }
    // The reader reports a container it could not read (cut off, past its
    // parent, too deep) at the container's own offset, and never ends it:
    // what follows would be taken for its content. Such a file gives no
    // identities.
    void Unknown(uint32_t aOffset) override {
        // Only the offset of the innermost open container means that this container failed; any
        // other offset leaves the stack and the error as they are.
        if (!iOpen.empty() && iOpen.back().iOffset == aOffset) {
            iOpen.pop_back();
            SetError(CIdentityStore::EStructure);
        }
    }
    void ContainerEnd(uint32_t, uint32_t, const TLV::TSchemaEntry& aEntry) override {
        if (aEntry.iTag == 12) {
            // The key is held back until the identity closes, because it may come before the id
            // that selects iCurrent. The pointer still holds here: the array grows only in
            // Unsigned, which refreshes it straight after.
            if (iHaveKey && iCurrent) iCurrent->iKey = iKey;
            iHaveKey = false;
            iKey.clear();
        } else if (aEntry.iTag == 15) {
            // Presence is kept in flags and not read from the texts, so an empty name or value
            // still counts as given.
            if (iHaveName && iHaveValue) {
                // The first pair of an id stays.
                if (iStore.iPairs.find(iId) == iStore.iPairs.end()) iStore.iPairs[iId] = {iId, iName, iValue};
            } else {
                SetError(CIdentityStore::EPairIncomplete);
            }
            iHaveName = iHaveValue = false;
            iName.clear();
            iValue.clear();
        }
        if (!iOpen.empty()) iOpen.pop_back();
    }

    void String(uint32_t, const TLV::TSchemaEntry& aEntry, const std::string& aText) override {
        // ParseBuffer discards the store once an error is set, so later values need no handling.
        if (iError) return;
        if (aEntry.iTag != 20 && aEntry.iTag != 21 && aEntry.iTag != 23) return;
        // A text of 256 bytes passes, one of 257 gives ETooLong.
        if (aText.size() > CIdentityStore::KMaxString) {
            SetError(CIdentityStore::ETooLong);
            return;
        }
        if (aEntry.iTag == 20) { iName = aText; iHaveName = true; }
        else if (aEntry.iTag == 21) { iValue = aText; iHaveValue = true; }
        else { iKey = aText; iHaveKey = true; }
    }

    void Unsigned(uint32_t, const TLV::TSchemaEntry& aEntry, uint32_t aValue) override {
        if (iError) return;
        // Tag 13 is the id of an identity as well as of a pair; the innermost open container
        // decides which is meant.
        const uint32_t top = iOpen.empty() ? 0 : iOpen.back().iTag;
        switch (aEntry.iTag) {
        case 13:
            if (top == 12) {
                // Id 0 selects the default identity, which lives outside the array. Any other id
                // appends a new entry and is not itself stored, so two identities with the same id
                // stay separate.
                if (aValue != 0) {
                    iStore.iIdentities.emplace_back();
                    iCurrentIndex = int32_t(iStore.iIdentities.size()) - 1;
                    iCurrent = nullptr;
                } else {
                    // With -1, Refresh leaves iCurrent on the default when pair ids follow.
                    iCurrentIndex = -1;
                    iCurrent = &iStore.iDefault;
                }
                Refresh();
            } else if (top == 15) {
                iId = aValue;
            }
            break;
        // The two limits must enclose version 1: 18 may be at most 1 and 19 at least 1. Limits 1
        // and 3 pass, while 2 in tag 18 or 0 in tag 19 gives EVersion.
        case 18:
            if (aValue > 1) SetError(CIdentityStore::EVersion);
            break;
        case 19:
            if (aValue == 0) SetError(CIdentityStore::EVersion);
            break;
        case 22:
            Refresh();
            if (iCurrent) iCurrent->iPairIds.push_back(aValue);
            break;
        default:
            break;
        }
    }

private:
    // The current identity lives in a growing array: found again by index.
    void Refresh() {
        if (iCurrentIndex >= 0) iCurrent = &iStore.iIdentities[size_t(iCurrentIndex)];
    }

    CIdentityStore& iStore;
    int32_t iError = CIdentityStore::ENone;
    std::string iKey;
    bool iHaveKey = false;
    uint32_t iId = 0;
    std::string iName;
    std::string iValue;
    bool iHaveName = false;
    bool iHaveValue = false;
    struct TOpen {
        uint32_t iTag;
        uint32_t iOffset;
    };
    std::vector<TOpen> iOpen;
    CIdentity* iCurrent = nullptr;
    int32_t iCurrentIndex = -1;
};

namespace {

CIdentityStore* ParseBuffer(TLV::buffer& aBytes, int32_t* aError);

} // namespace

CIdentityStore* CIdentityStore::Parse(const uint8_t* aBytes, uint32_t aLength, int32_t* aError) {
    TLV::buffer bytes(aBytes, aLength);
    return ParseBuffer(bytes, aError);
}

CIdentityStore* CIdentityStore::Load(const char* aOsPath, int32_t* aError) {
    TLV::CFileBuffer file;
    switch (file.Load(aOsPath, true)) {
    case TLV::CFileBuffer::ELoaded: return ParseBuffer(file, aError);
    case TLV::CFileBuffer::ETooLarge:
        if (aError) *aError = ETooLarge;
        return nullptr;
    case TLV::CFileBuffer::EWritableByOthers:
        if (aError) *aError = EWritableByOthers;
        return nullptr;
    // Whatever else went wrong is reported as ENoFile; ReportRefusedFile later tells a missing
    // file from an unreadable one.
    default:
        if (aError) *aError = ENoFile;
        return nullptr;
    }
}

namespace {

// The caller owns the store returned. aError, when given, is written on success too, with ENone.
CIdentityStore* ParseBuffer(TLV::buffer& aBytes, int32_t* aError) {
    CIdentityStore* store = new CIdentityStore();
    int32_t error = CIdentityStore::ENone;
    if (aBytes.Size() > 0) {  // an empty file is an empty store
        CTlvReflectionConfigParser parser(aBytes, *store);
        if (!parser.Parse()) parser.SetError(CIdentityStore::EStructure);
        error = parser.Error();
    }
    // Every pair an identity names must be defined: the attributes and the
    // key choice would otherwise rest on a pair that is not there.
    if (error == CIdentityStore::ENone) {
        auto defined = [&](const CIdentity& aIdentity) {
            return std::all_of(aIdentity.iPairIds.begin(), aIdentity.iPairIds.end(),
                               [&](uint32_t aId) { return store->Pairs().count(aId) != 0; });
        };
        if (!defined(store->Default()) ||
            !std::all_of(store->Identities().begin(), store->Identities().end(), defined))
            error = CIdentityStore::EUndefinedPair;
    }
    if (aError) *aError = error;
    if (error != CIdentityStore::ENone) {
        delete store;
        return nullptr;
    }
    return store;
}

} // namespace

bool CIdentityStore::OwnAttributes(TIdentityAttributes& aOut) const {
    if (iDefault.iPairIds.empty()) return false;
    aOut.clear();
    for (uint32_t id : iDefault.iPairIds) {
        // at() throws for an unknown id; the check in ParseBuffer rules that out for a store it
        // returned.
        const CIdentityPair& pair = iPairs.at(id);
        aOut.push_back({pair.iName, pair.iValue});
    }
    return true;
}

bool CIdentityStore::FindPeerKey(const TIdentityAttributes& aPeer, std::string& aKey) const {
    aKey.clear();
    if (std::none_of(aPeer.begin(), aPeer.end(), [](const TIdentityAttribute& a) { return a.iName == "root"; }))
        return false;
    std::vector<uint32_t> matched;
    // The order of the attributes matters, since the first one without a pair ends the search.
    // With root, uuid, name and no pair for uuid, name is never looked at; BuildOwnAttributes puts
    // uuid last, so there nothing after it is lost.
    for (const TIdentityAttribute& attribute : aPeer) {
        bool any = false;
        // Several ids may carry the same name and value; all of them count as matched.
        for (const auto& [id, pair] : iPairs)
            if (pair.iName == attribute.iName && pair.iValue == attribute.iValue) {
                matched.push_back(id);
                any = true;
            }
        if (!any) break;
    }
    const CIdentity* chosen = nullptr;
    for (const CIdentity& identity : iIdentities) {
        // all_of is true for an empty list, so without this an identity with no pairs would fit
        // every peer that presents a root attribute.
        if (identity.iPairIds.empty()) continue;
        const bool all = std::all_of(identity.iPairIds.begin(), identity.iPairIds.end(), [&](uint32_t aId) {
            return std::find(matched.begin(), matched.end(), aId) != matched.end();
        });
        // If pairs 1 and 2 matched, an identity with {1, 2} wins over one with {1}, and one with
        // {1, 3} does not qualify. Should the winner have no key, the answer is false; a smaller
        // identity that has one is not tried.
        if (all && (!chosen || identity.iPairIds.size() > chosen->iPairIds.size())) chosen = &identity;
    }
    // No qualifying identity is no key: a peer is never handed another's.
    if (!chosen || chosen->iKey.empty()) return false;
    aKey = chosen->iKey;
    return true;
}

namespace {

std::string gPath;
CIdentityStore* gStore = nullptr;
// Kept apart from gStore because a failed load is a result too, and leaves gStore null.
bool gLoaded = false;

// Why the file gives no identities, for the one who set it up: without it
// every peer is refused, and nothing else tells why.
void ReportRefusedFile(const std::string& aOsPath, int32_t aError) {
    const char* path = aOsPath.c_str();
    struct stat info {};
    // errno is read only after stat has failed, as it means nothing otherwise.
    const bool missing = stat(path, &info) != 0 && errno == ENOENT;
    switch (aError) {
    // The mask drops the file type bits: a regular file's 0100664 is shown as 0664.
    case CIdentityStore::EWritableByOthers:
        std::fprintf(stderr,
                     "reflection: the identity file %s is refused: its mode %04o lets its group or other users "
                     "write it; every peer is refused until it is the owner's alone (chmod 600)\n",
                     path, unsigned(info.st_mode & 07777));
        return;
    case CIdentityStore::ETooLarge:
        std::fprintf(stderr, "reflection: the identity file %s is refused: it is larger than %u bytes\n", path,
                     unsigned(TLV::CFileBuffer::KMaxFileSize));
        return;
    case CIdentityStore::ENoFile:
        if (missing)
            std::fprintf(stderr, "reflection: there is no identity file %s: every peer is refused\n", path);
        else
            std::fprintf(stderr, "reflection: the identity file %s cannot be read: every peer is refused\n", path);
        return;
    default: break;
    }
    const char* why = aError == CIdentityStore::EVersion          ? "its format version is not 1"
                      : aError == CIdentityStore::EPairIncomplete ? "an identity pair lacks its name or its value"
                      : aError == CIdentityStore::ETooLong        ? "a text in it is longer than 256 bytes"
                      : aError == CIdentityStore::EUndefinedPair  ? "an identity names a pair the file does not define"
                                                                  : "it does not read whole";
    std::fprintf(stderr, "reflection: the identity file %s is refused: %s; every peer is refused\n", path, why);
}

} // namespace

// Only stores the path: once a load has been tried, a new path takes effect after
// ReleaseIdentityStore.
void SetIdentityStorePath(const std::string& aOsPath) { gPath = aOsPath; }

CIdentityStore* GetIdentityStore() {
    if (!gLoaded) {
        // Set before loading, so a refused file is neither read nor reported again on each call. A
        // corrected file is picked up after ReleaseIdentityStore.
        gLoaded = true;
        int32_t error = CIdentityStore::ENone;
        gStore = gPath.empty() ? nullptr : CIdentityStore::Load(gPath.c_str(), &error);
        // An unset path gives no store either, but without a message.
        if (!gStore && !gPath.empty()) ReportRefusedFile(gPath, error);
    }
    return gStore;
}

void ReleaseIdentityStore() {
    // Clearing gLoaded as well lets the next GetIdentityStore read the file afresh.
    delete gStore;
    gStore = nullptr;
    gLoaded = false;
}

std::string DeviceUuidText() {
    TDeviceIdHolder holder;
    GetDeviceIdText(holder, EDeviceIdShown);
    // The text is taken by its length, not up to a terminating zero.
    return std::string(holder.iText, size_t(holder.iLength)) + "_t";
}

// OwnAttributes clears aOut before filling it, so earlier content does not mix in; on false aOut
// is left as it was.
bool BuildOwnAttributes(TIdentityAttributes& aOut) {
    const CIdentityStore* store = GetIdentityStore();
    if (!store || !store->OwnAttributes(aOut)) return false;
    aOut.push_back({"uuid", DeviceUuidText()});
    return true;
}

// Anything but 1 counts as failure, and aChallenge must not be used then.
bool MakeChallenge(uint8_t aChallenge[8]) { return platform::SecureRandomBytes(aChallenge, 8) == 1; }

} // namespace reflection
