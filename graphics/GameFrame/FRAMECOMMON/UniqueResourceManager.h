// Resource items and strings by unique id. A pack whose information item
// lists entries (id, group, item) registers them when it is opened and
// removes them when it is destroyed; ids need not be unique across packs and
// a lookup takes the last matching entry.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/containers/Array.h"

class CResourceHandler;
class MResourceEnvironment;

struct _TResourceEntry {
    int32_t iId;
    CResourceHandler* iPack;  // not owned
    int32_t iGroup;
    int32_t iItem;  // for strings, the string number
};

class IUniqueResourceManager {
public:
    virtual ~IUniqueResourceManager() = default;
    virtual void RegisterPack(CResourceHandler* aPack) = 0;
    virtual void UnregisterPack(CResourceHandler* aPack) = 0;
    virtual const uint8_t* FindItem(int32_t aId) = 0;
    virtual const char* GetString(int32_t aId) = 0;
    virtual char* ExpandText(const char* aText) = 0;
};

class CUniqueResourceManager : public CBase, public IUniqueResourceManager {
public:
    static constexpr int32_t KExpandCapacity = 1024;  // bytes, the final NUL included

    CUniqueResourceManager() = default;
    ~CUniqueResourceManager() override = default;

    void SetEnvironment(MResourceEnvironment* aEnvironment);  // also empties the list
    // Appends the pack's entries. An information item too short for the
    // count it gives registers nothing.
    void RegisterPack(CResourceHandler* aPack) override;
    void UnregisterPack(CResourceHandler* aPack) override;
    const uint8_t* FindItem(int32_t aId) override;
    // The entry's string number looked up in the table of the entry's pack:
    // the main pack's in the main table, the traffic, search and further
    // packs' in extra tables 0, 1 and 3, the pack extra table 2 came from
    // (the Focus pack) in that table. Null when no entry gives one.
    const char* GetString(int32_t aId) override;
    // A copy of aText (a heap block of 1,024 bytes, SysFree by the caller;
    // null when it cannot be had) in which every "\x" followed by decimal
    // digits is replaced by the string of that id, or by "STRING_NOT_FOUND".
    // Two-byte text (">>...") is expanded as two-byte text: the escape's
    // characters are two-byte ones and the strings go in widened. What does
    // not fit is cut (between characters).
    char* ExpandText(const char* aText) override;

    int32_t EntryCount() const { return iEntries.Count(); }

private:
    // aPairs: two-byte text after its marker; aOut: KExpandCapacity bytes.
    void ExpandTwoByte(const uint8_t* aPairs, uint8_t* aOut);
    MResourceEnvironment* iEnvironment = nullptr;
    CSimpleArray<_TResourceEntry> iEntries{16};
};
