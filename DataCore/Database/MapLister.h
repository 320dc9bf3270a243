// CMapLister: the maps installed on the device. It scans the subfolders of
// the data storage for map companion files (".pna"), checks that each
// candidate folder holds a readable map, reads the companion file's texts
// and keeps one descriptor per map.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/text/Tdes.h"

// One map the lister found: its folder, name, information block and the
// companion file's texts.
class CListedMap : public CBase {
public:
    ~CListedMap() override;
    Tdes* iFolder = nullptr;    // ends with the path separator
    Tdes* iName = nullptr;
    int32_t* iInfo = nullptr;   // 8 words: build, rectangle (4), map number, 0, 0
    int32_t iLineThree = 300;
    int32_t iBuild = 0;
    Tdes* iProductName = nullptr;
    Tdes* iItdc = nullptr;
};

class CMapLister : public CBase {
public:
    // Scans at once; leaves with -4 when memory runs out.
    CMapLister(int32_t aMode, const Tdes& aCurrentFolder);
    ~CMapLister() override;

    int32_t Count() const { return iCount; }
    const Tdes& GetMapFolder(int32_t aIndex) const { return *iMaps[aIndex]->iFolder; }
    const Tdes& GetMapName(int32_t aIndex) const { return *iMaps[aIndex]->iName; }
    const int32_t* GetMapInfo(int32_t aIndex) const { return iMaps[aIndex]->iInfo; }
    const CListedMap& Descriptor(int32_t aIndex) const { return *iMaps[aIndex]; }

    void ScanAll(const Tdes& aCurrentFolder);
    void AddMap(const Tdes& aCurrentFolder, const Tdes& aCompanionPath);

private:
    CListedMap** iMaps = nullptr;
    int32_t iCount = 0;
    int32_t iCapacity = 0;
    int32_t iMode;
};

// 1 when the folder (ending with its separator) holds a usable map, with the
// 8-word information block filled; 0 otherwise.
int32_t ScanMapFolder(const Tdes& aFolder, const Tdes& aCompanionPath, int32_t aInfo[8], int32_t aMode);
// Reads the companion file: the name (at most 127 characters), the line-3
// number, the build number and the "ITDC=" text. Always 1.
int32_t ParseMapInfoText(Tdes& aName, const Tdes& aCompanionPath, int32_t* aLineThree, int32_t* aBuild,
                         int32_t aMode, Tdes* aItdc);
