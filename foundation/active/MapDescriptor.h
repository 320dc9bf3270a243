// What the map lister knows of one map folder, and the list of them sorted by
// display name.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/containers/Array.h"
#include "foundation/text/Tdes.h"

class CMapDescriptor : public CBase {
public:
    static constexpr int32_t KIdentitySize = 32;

    ~CMapDescriptor() override;

    // Copies every text and the 32-byte identity block into blocks of its
    // own (freeing the old ones): 1, or 0 when a copy cannot be allocated
    // (the fields copied before it stay).
    int32_t Set(const Tdes& aFolderName, const Tdes& aDisplayName, const uint8_t* aIdentity,
                int32_t aValue1, int32_t aValue2, int32_t aValue3, const Tdes& aText1, const Tdes& aText2);

    Tptr FolderName() const { return View(iFolderName); }
    Tptr DisplayName() const { return View(iDisplayName); }
    const char* DisplayNameZ() const { return iDisplayName ? iDisplayName : ""; }
    const uint8_t* Identity() const { return iIdentity; }  // 32 bytes, or null
    int32_t Value(int32_t aIndex) const { return iValues[aIndex]; }  // 0..2
    Tptr Text1() const { return View(iText1); }
    Tptr Text2() const { return View(iText2); }

private:
    static Tptr View(const char* aText);

    char* iFolderName = nullptr;
    char* iDisplayName = nullptr;
    uint8_t* iIdentity = nullptr;
    int32_t iValues[3] = {};
    char* iText1 = nullptr;
    char* iText2 = nullptr;
};

// Owns its descriptors and deletes them with itself.
class CMapDescriptorArray : public PXCPtrArray<CMapDescriptor> {
public:
    explicit CMapDescriptorArray(int32_t aGranularity = 8) : PXCPtrArray<CMapDescriptor>(aGranularity) {}

    // Inserts in display-name order, compared byte by byte in upper case; a
    // new descriptor goes after those with an equal name. 0, or -4 when the
    // array cannot grow (the descriptor then stays the caller's).
    int32_t InsertSorted(CMapDescriptor* aDescriptor);
};
