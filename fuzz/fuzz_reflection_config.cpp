// The reflection configuration file as the navigator reads it: the
// tag-length-value tree walked by a parser that checks what it is told
// (offsets and ends inside the data), and the identity
// store filled from the same bytes, asked for its own attributes and for
// the key of every identity's own attributes.
// fuzz-runs: 20000
#include <cstdint>
#include <cstdlib>

#include "reflection/auth/IdentityStore.h"
#include "reflection/auth/Tlv.h"

namespace {

using namespace reflection;

class TCheckingParser : public TLV::parser {
public:
    TCheckingParser(TLV::buffer& aBuffer, uint32_t aSize)
        : TLV::parser(aBuffer, TLV::Schema(), TLV::SchemaSize()), iSize(aSize) {}
    void ContainerStart(uint32_t aOffset, const TLV::TSchemaEntry&) override { Inside(aOffset); }
    void ContainerEnd(uint32_t aOffset, uint32_t aEnd, const TLV::TSchemaEntry&) override {
        Inside(aOffset);
        if (aEnd > iSize || aEnd < aOffset) std::abort();
    }
    void String(uint32_t aOffset, const TLV::TSchemaEntry&, const std::string& aText) override {
        Inside(aOffset);
        if (aText.size() > iSize) std::abort();
    }
    void Unsigned(uint32_t aOffset, const TLV::TSchemaEntry&, uint32_t) override { Inside(aOffset); }
    void Unknown(uint32_t aOffset) override { Inside(aOffset); }

private:
    void Inside(uint32_t aOffset) const {
        if (aOffset >= iSize && iSize != 0) std::abort();
    }
    uint32_t iSize;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    if (aSize > TLV::CFileBuffer::KMaxFileSize) return 0;
    TLV::buffer bytes(aData, uint32_t(aSize));
    TCheckingParser parser(bytes, uint32_t(aSize));
    parser.Parse();
    if (bytes.Cursor() > bytes.Size()) std::abort();

    int32_t error = -1;
    CIdentityStore* store = CIdentityStore::Parse(aData, uint32_t(aSize), &error);
    if ((store != nullptr) != (error == CIdentityStore::ENone)) std::abort();
    if (!store) return 0;
    TIdentityAttributes own;
    if (store->OwnAttributes(own) && own.size() != store->Default().iPairIds.size()) std::abort();
    for (const CIdentity& identity : store->Identities()) {
        TIdentityAttributes attributes;
        for (uint32_t id : identity.iPairIds) {
            const CIdentityPair& pair = store->Pairs().at(id);
            attributes.push_back({pair.iName, pair.iValue});
        }
        std::string key;
        // An identity's own attributes always name an identity (perhaps one
        // with more matching pairs) when they hold "root" and it has a key.
        if (store->FindPeerKey(attributes, key) && key.empty()) std::abort();
        if (identity.iKey.size() > CIdentityStore::KMaxString) std::abort();
    }
    delete store;
    return 0;
}
