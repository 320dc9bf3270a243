// A resource pack that carries an information item (version text first):
// the icon packs and other packs addressed with a group shift. The version
// text is "<major><separator><minor>" in decimal digits.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"

class CResourceHandler;
class CSprite;
class MResourceEnvironment;
class Tdes;

class CResourceData : public CBase {
public:
    explicit CResourceData(MResourceEnvironment* aEnvironment) : iEnvironment(aEnvironment) {}
    ~CResourceData() override;

    // Opens aName in the folders of a directory kind. 1 when the pack is open
    // and has an information item; else 0 and closed (a missing file, a pack
    // that cannot be opened, no information item). Group g of the caller is
    // then pack group g + 1 - aGroupShift.
    int32_t Open(int32_t aDirectoryKind, const Tdes& aName, int32_t aGroupShift);
    // The sprite of an item, or null (closed, no such item, not a sprite).
    // It was checked whole when its group loaded and stays valid until the
    // group is released; its bytes reach as far as SpriteSpan says.
    const CSprite* GetSprite(int32_t aGroup, int32_t aItem);
    int32_t SpriteSpan(int32_t aGroup, int32_t aItem);
    // Frees the unkept groups when a sprite was handed out since last time.
    void ReleaseCache();
    void Close();
    int32_t MajorVersion() const { return iMajorVersion; }
    int32_t MinorVersion() const { return iMinorVersion; }
    int32_t IsOpen() const { return iHandler != nullptr; }
    int32_t GroupShift() const { return iGroupShift; }
    CResourceHandler* Handler() { return iHandler; }

protected:
    MResourceEnvironment* Environment() const { return iEnvironment; }

private:
    int32_t ReadInfo();

    MResourceEnvironment* iEnvironment;
    CResourceHandler* iHandler = nullptr;
    int32_t iSpriteHandedOut = 0;
    int32_t iGroupShift = 0;
    uint8_t iMajorVersion = 0;
    uint8_t iMinorVersion = 0;
};

class CIconResourceData : public CResourceData {
public:
    using CResourceData::CResourceData;
    // The icon pack for a screen size: "data_i.chk" with the size letter and
    // the variant (2 when aLarge, else 1), e.g. "data_im1.chk".
    int32_t LoadForScreen(int32_t aWidth, int32_t aHeight, int32_t aLarge, int32_t aGroupShift);
    // A file name or path in the icon packs' folder.
    int32_t Load(const Tdes& aName, int32_t aGroupShift);
};

// 3 when both sides are at least 480; 2 when one is at least 480 and the
// other at least 272; else 1.
int32_t GetScreenSizeClass(int32_t aWidth, int32_t aHeight);
// The file name of a well-known file with the size letter ("s", "m" for class
// 2, "l" for class 3) and the decimal variant inserted at its first "."
// (or at its end): (2, 2, 1) gives "data_im1.chk". Names come from the
// installed environment; without one aOut is left empty.
void MakeSizedPackName(Tdes& aOut, int32_t aFileNumber, int32_t aSizeClass, int32_t aVariant);
