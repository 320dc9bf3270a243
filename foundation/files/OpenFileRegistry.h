// The list of files that stay open for long periods (at most 64), so that all
// of them can be closed at once when the unit suspends. After the first
// suspension the registry refuses new entries for the rest of the run and
// keeps the positions and sizes it recorded.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/text/Tdes.h"

class RGameFile;

class COpenFileRegistry : public CBase {
public:
    static constexpr int32_t KMaxEntries = 64;

    struct TEntry {
        RGameFile* iFile;
        int32_t iWriteFlag;
        int32_t iPosition;  // -1 until recorded at suspension
        int32_t iSize;      // at registration; -1 for files opened for writing
        Tbuf<512> iPath;
    };

    COpenFileRegistry() = default;
    ~COpenFileRegistry() override;

    // The new entry's index; -1 while suspended or when all entries are used.
    int32_t Add(RGameFile* aFile, const Tdes& aPath, bool aWrite);
    // Removes the file's entry (the last entry takes its place); nothing is
    // removed while suspended.
    void Remove(RGameFile* aFile);
    int32_t IndexOf(const RGameFile* aFile) const;
    const Tdes& PathOf(const RGameFile* aFile) const;  // empty when not listed
    // Records the position of every open file and closes it. Only the first
    // call does anything.
    void SuspendAll();

    int32_t Count() const { return iCount; }
    int32_t SuspendCount() const { return iSuspendCount; }
    const TEntry& Entry(int32_t aIndex) const { return iEntries[aIndex]; }

private:
    int32_t iSuspendCount = 0;
    int32_t iCount = 0;
    TEntry iEntries[KMaxEntries];
};
