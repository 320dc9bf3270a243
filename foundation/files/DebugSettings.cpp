#include "foundation/files/DebugSettings.h"

#include <cstring>
#include <initializer_list>

#include "foundation/text/Collation.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/IniFileReader.h"
#include "foundation/text/Tdes.h"

namespace {

// Two 8-bit C strings compared ignoring letter case.
int32_t CompareCaselessZ(const char* aA, const char* aB) { return CompareCaseless(Tptr(aA), Tptr(aB)); }

const char KFileName[] = "./DebugSettings.ini";

// Frees the sections' key lists too when the process ends.
struct TSectionList {
    CSimpleArray<CDebugSettings::TSection> iSections{16};
    ~TSectionList() {
        for (CDebugSettings::TSection& section : iSections) delete section.iKeys;
    }
};

CSimpleArray<CDebugSettings::TSection>& SectionList() {
    static TSectionList list;
    return list.iSections;
}

uint32_t gLastLoad = 0;  // seconds since 1970; 0 before the first load

bool IsTrue(const char* aValue) {
    for (const char* word : {"true", "yes", "etrue", "1"})
        if (CompareCaselessZ(aValue, word) == 0) return true;
    return false;
}

const char* FindValue(const char* aSection, const char* aKey) {
    const CSimpleArray<CDebugSettings::TSection>& sections = SectionList();
    for (const CDebugSettings::TSection& section : sections) {
        if (CompareCaselessZ(section.iName, aSection) != 0 || !section.iKeys) continue;
        for (const CDebugSettings::TKeyValue& pair : *section.iKeys)
            if (CompareCaselessZ(pair.iKey, aKey) == 0) return pair.iValue;
    }
    return nullptr;
}

} // namespace

const CSimpleArray<CDebugSettings::TSection>& CDebugSettings::Sections() { return SectionList(); }

void CDebugSettings::Unload() {
    CSimpleArray<TSection>& sections = SectionList();
    for (TSection& section : sections) delete section.iKeys;
    sections.Reset();
}

void CDebugSettings::Load() {
    Unload();
    CIniFileReader reader;
    if (reader.Open(KFileName) != CIniFileReader::KOk) return;
    TSection section;
    while (reader.NextSection(section.iName, sizeof(section.iName)) == CIniFileReader::KOk) {
        section.iKeys = new CSimpleArray<TKeyValue>(16);
        TKeyValue pair;
        while (reader.NextKeyValue(pair.iKey, sizeof(pair.iKey), pair.iValue, 128) == CIniFileReader::KOk)
            if (section.iKeys) section.iKeys->Append(pair);  // out of memory: the pair is lost
        if (SectionList().Append(section) != KErrNone) delete section.iKeys;
    }
    reader.Close();
}

uint32_t CDebugSettings::FileTime() {
    Tptr path(KFileName);
    int32_t seconds = 0;
    return FileModifiedTime(path, &seconds) == 0 ? uint32_t(seconds) : 0;
}

void CDebugSettings::Refresh() {
    uint32_t time = FileTime();
    if (time > gLastLoad) {
        gLastLoad = time;
        Load();
    }
}

int32_t CDebugSettings::GetString(const char* aSection, const char* aKey, Tdes& aOut) {
    Refresh();
    const char* value = FindValue(aSection, aKey);
    if (!value) return 0;
    aOut.CopyZ(value);
    return 1;
}

int32_t CDebugSettings::GetBool(const char* aSection, const char* aKey, int32_t* aOut) {
    Refresh();
    return GetBoolAsLoaded(aSection, aKey, aOut);
}

int32_t CDebugSettings::GetBoolAsLoaded(const char* aSection, const char* aKey, int32_t* aOut) {
    const char* found = FindValue(aSection, aKey);
    if (!found) return 0;
    // Read as GetBool always read it: through a copy in a 32-character buffer.
    Tbuf<32> value;
    value.CopyZ(found);
    *aOut = IsTrue(value.PtrZ()) ? 1 : 0;
    return 1;
}

int32_t IsDebugSettingSet(const char* aSection, const char* aKey) {
    int32_t value = 0;
    return CDebugSettings::GetBool(aSection, aKey, &value) && value ? 1 : 0;
}
