// The storage card of the desktop device: a watched folder stands in for it
// (no device event source exists here). The card is in while the folder
// exists; it is looked at every 10 seconds of the device clock, so that an
// insertion or a removal is seen within one poll.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

class CStorageCardWatch {
public:
    enum TEvent : int32_t { ENone = 0, EInserted = 1, ERemoved = 2 };
    static constexpr int64_t KPollMs = 10000;

    // Watches aFolder from now; its present state is taken now (no event).
    void Watch(const Tdes& aFolder, int64_t aNowMs);
    void Stop() { iFolder.SetLength(0); }
    int32_t IsWatching() const { return iFolder.Length() > 0; }
    const Tdes& Folder() const { return iFolder; }
    int32_t IsPresent() const { return iPresent; }
    // The change since the last poll, when a poll is due.
    TEvent Poll(int64_t aNowMs);

private:
    static int32_t FolderExists(const Tdes& aFolder);

    Tbuf<512> iFolder;
    int32_t iPresent = 0;
    int64_t iLastPoll = 0;
};
