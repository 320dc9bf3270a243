/*
 * Copies bytes out of a bounded buffer and, for any source, repeats short reads until the wanted
 * length is complete.
 */
#include "services/xmsg/ByteSource.h"

#include <cstring>

int32_t CBufSource::Read(uint8_t* aBuffer, int32_t aLength) {
    if (aLength <= 0) return 0;
    int32_t count = iLength - iCursor;
    if (count > aLength) count = aLength;
    if (count <= 0) return 0;
    std::memcpy(aBuffer, iBuffer + iCursor, size_t(count));
    iCursor += count;
    return count;
}

int32_t ReadExactly(MSource& aSource, uint8_t* aBuffer, int32_t aLength) {
    int32_t done = 0;
    while (done < aLength) {
        const int32_t got = aSource.Read(aBuffer + done, aLength - done);
        // Bytes delivered before this point stay consumed; going back needs an earlier Mark.
        if (got <= 0) return 0;
        done += got;
    }
    return 1;
}
