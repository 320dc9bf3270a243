/*
 * Reads a whole file into a vector and writes one from memory, turning each failure into an error
 * code.
 */
#include "search/FileBytes.h"

#include <new>

#include "foundation/active/Errors.h"
#include "foundation/files/GameFile.h"
#include "foundation/files/SafeFile.h"

namespace searchfiles {

int32_t Read(const Tdes& aPath, int32_t aMaxBytes, std::vector<uint8_t>& aOut) {
    aOut.clear();
    RGameFile file;
    if (file.Open(aPath) != 0) return KErrNotFound;
    const int32_t size = file.Size();
    // Checked before the allocation, so an oversized file costs no memory.
    if (size < 0 || size > aMaxBytes) return KErrGeneral;
    try {
        aOut.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return KErrNoMemory;
    }
    // A short read leaves no partial bytes behind.
    if (size > 0 && file.Read(aOut.data(), size) != size) {
        aOut.clear();
        return KErrGeneral;
    }
    return 0;
}

int32_t Write(const Tdes& aPath, const void* aBytes, int32_t aLength) {
    CSafeFile safe(aPath);
    RGameFile file;
    bool failed = file.OpenWrite(aPath) != 0;
    if (!failed) failed = file.Write(aBytes, aLength) != 0;
    // A failed close also counts, and Finish must learn the result after the file is closed.
    if (file.Close() != 0) failed = true;
    safe.Finish(failed);
    return failed ? KErrIncompleteWrite : 0;
}

}  // namespace searchfiles
