/*
 * Keeps one map folder's texts, identity bytes and values in heap blocks of its own, and places
 * such records in a list ordered by display name. Set fills a descriptor through CopyText, and the
 * destructor frees what it holds. InsertSorted compares stored display names, so Set has to come
 * before it for the order to hold.
 */
#include "foundation/active/MapDescriptor.h"

#include <cstring>

#include "foundation/active/Memory.h"
#include "foundation/text/CharClass.h"

namespace {

// Replaces *aField with a NUL-terminated copy of aText; false when out of memory.
bool CopyText(char*& aField, const Tdes& aText) {
    // The old block goes first, so aText must not view it. On failure the field stays null, which
    // the destructor and the accessors accept.
    SysFree(aField);
    aField = static_cast<char*>(SysAlloc(size_t(aText.ByteLength()) + 1));
    if (!aField) return false;
    std::memcpy(aField, aText.Ptr(), size_t(aText.ByteLength()));
    aField[aText.ByteLength()] = 0;
    return true;
}

// True when aNew sorts before aOld: at the first difference its upper-cased
// byte is smaller, or it ends first.
bool SortsBefore(const char* aNew, const char* aOld) {
    const uint8_t* a = reinterpret_cast<const uint8_t*>(aNew);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(aOld);
    for (;; ++a, ++b) {
        const uint8_t x = UpperByte(*a);
        const uint8_t y = UpperByte(*b);
        // The end tests precede the byte comparison: "Ab" sorts before "abc", and equal names give
        // false, which puts a newcomer after its equals.
        if (*a == 0) return *b != 0;
        if (*b == 0) return false;
        if (x != y) return x < y;
    }
}

} // namespace

CMapDescriptor::~CMapDescriptor() {
    SysFree(iFolderName);
    SysFree(iDisplayName);
    SysFree(iIdentity);
    SysFree(iText1);
    SysFree(iText2);
}

Tptr CMapDescriptor::View(const char* aText) { return aText ? Tptr(aText) : Tptr(); }

int32_t CMapDescriptor::Set(const Tdes& aFolderName, const Tdes& aDisplayName, const uint8_t* aIdentity,
                            int32_t aValue1, int32_t aValue2, int32_t aValue3, const Tdes& aText1,
                            const Tdes& aText2) {
    if (!CopyText(iFolderName, aFolderName) || !CopyText(iDisplayName, aDisplayName)) return 0;
    SysFree(iIdentity);
    // Zero-filled, so a null aIdentity leaves 32 zero bytes.
    iIdentity = static_cast<uint8_t*>(SysAllocZ(KIdentitySize));
    if (!iIdentity) return 0;
    if (aIdentity) std::memcpy(iIdentity, aIdentity, KIdentitySize);
    iValues[0] = aValue1;
    iValues[1] = aValue2;
    iValues[2] = aValue3;
    if (!CopyText(iText1, aText1) || !CopyText(iText2, aText2)) return 0;
    return 1;
}

int32_t CMapDescriptorArray::InsertSorted(CMapDescriptor* aDescriptor) {
    int32_t position = -1;
    for (int32_t i = 0; i < Count(); ++i) {
        if (SortsBefore(aDescriptor->DisplayNameZ(), At(i)->DisplayNameZ())) {
            position = i;
            break;
        }
    }
    const int32_t result = Append(aDescriptor);
    if (result != KErrNone) return result;
    if (position >= 0) {
        // Move the appended pointer down to its place.
        CMapDescriptor** items = Items();
        // Works from the end down so that no pointer is lost: B put into A, C, D has position 1, D
        // and C move up, then B takes slot 1.
        for (int32_t i = Count() - 1; i > position; --i) items[i] = items[i - 1];
        items[position] = aDescriptor;
    }
    return KErrNone;
}
