/*
 * Opens one resource pack through the environment and hands out its sprites, with the caller's
 * group numbers shifted past the information group. Open resolves the path, builds the handler and
 * lets ReadInfo prove that group 0 starts with an information item; a failure on that path ends
 * closed with 0. Sprites are pointers into groups the handler holds, so Close, a new Open or
 * ReleaseCache can end their life. The free functions at the end choose the icon pack's file name
 * from the screen size.
 */
#include "graphics/GameFrame/FRAMECOMMON/ResourceData.h"

#include "foundation/files/FileHelpers.h"
#include "foundation/text/Tdes.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceEnvironment.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"

CResourceData::~CResourceData() { Close(); }

// May be called repeatedly: Open runs it first and the destructor last. Deleting the handler frees
// its groups, so sprites handed out earlier must no longer be used.
void CResourceData::Close() {
    delete iHandler;
    iHandler = nullptr;
    iSpriteHandedOut = 0;
    iGroupShift = 0;
    iMajorVersion = iMinorVersion = 0;
}

int32_t CResourceData::Open(int32_t aDirectoryKind, const Tdes& aName, int32_t aGroupShift) {
    Close();
    if (!iEnvironment) return 0;
    Tbuf<MaxPathLength> path;
    iEnvironment->ResolveFile(aDirectoryKind, aName, path);
    if (!CFileExistsCache::Instance().FileExists(path)) return 0;
    CResourceHandler* handler = nullptr;
    const Tbuf<4> noKey;
    // A pack that cannot be opened is as good as a missing one: the caller
    // falls back on another.
    if (Trap([&] {
            handler = CResourceHandler::NewL(path, iEnvironment->FileOpenMode(), noKey, iEnvironment->FileServer());
        }) != KErrNone) {
        return 0;
    }
    // Stored before the check because ReadInfo works on iHandler; if it refuses the pack, Close
    // deletes the handler again.
    iHandler = handler;
    if (!ReadInfo()) {
        Close();
        return 0;
    }
    // ReadInfo has just set the shift to 1, so an aGroupShift of 1 gives 0 and caller group 5 is
    // pack group 5.
    iGroupShift -= aGroupShift;
    return 1;
}

int32_t CResourceData::ReadInfo() {
    if (iHandler->ItemCount(0) < 1) return 0;
    const uint8_t* info = iHandler->GetItem(0, 0);
    if (!info || info[0] != EPackItemInfo) return 0;
    iGroupShift = 1;
    const int32_t length = info[1] << 16 | info[2] << 8 | info[3];  // inside the group: checked on loading
    const uint8_t* text = info + 4;
    int32_t pos = 0;
    auto isDigit = [&](int32_t aPos) { return aPos < length && text[aPos] >= '0' && text[aPos] <= '9'; };
    // Advances the position past the digits and keeps the low byte of the value: "12" gives 12,
    // "260" gives 4.
    auto number = [&](int32_t& aPos) {
        uint32_t value = 0;
        for (; isDigit(aPos); ++aPos) value = value * 10 + uint32_t(text[aPos] - '0');
        return uint8_t(value);  // one byte each
    };
    if (isDigit(0)) {
        iMajorVersion = number(pos);
        ++pos;  // the separator
        if (isDigit(pos)) iMinorVersion = number(pos);
    }
    // The text pointer dies here, so both numbers must have been taken before.
    iHandler->ReleaseGroup(0);
    return 1;
}

const CSprite* CResourceData::GetSprite(int32_t aGroup, int32_t aItem) {
    if (!iHandler) return nullptr;
    const int32_t group = aGroup + iGroupShift;
    // ItemCount loads the group and gives -1 when it cannot, which refuses item 0 and up. Testing
    // here also spares GetItem's diagnostic print.
    if (aItem >= iHandler->ItemCount(group)) return nullptr;
    const uint8_t* item = iHandler->GetItem(group, aItem);
    if (!item) return nullptr;
    iSpriteHandedOut = 1;
    return item[0] == EPackItemSprite ? CSprite::FromBytes(item) : nullptr;
}

int32_t CResourceData::SpriteSpan(int32_t aGroup, int32_t aItem) {
    // Does not load the group: the result is 0 until GetSprite has brought it in.
    return iHandler ? iHandler->ItemSpan(aGroup + iGroupShift, aItem) : 0;
}

void CResourceData::ReleaseCache() {
    if (iHandler && iSpriteHandedOut) iHandler->ReleaseUnkeptGroups();
    iSpriteHandedOut = 0;
}

int32_t CIconResourceData::LoadForScreen(int32_t aWidth, int32_t aHeight, int32_t aLarge, int32_t aGroupShift) {
    Tbuf<MaxPathLength> name;
    MakeSizedPackName(name, KFileIconPack, GetScreenSizeClass(aWidth, aHeight), aLarge ? 2 : 1);
    return Load(name, aGroupShift);
}

int32_t CIconResourceData::Load(const Tdes& aName, int32_t aGroupShift) {
    MResourceEnvironment* environment = Environment();
    if (!environment) return 0;
    return Open(environment->DirectoryKindOfFile(KFileIconPack), aName, aGroupShift);
}

int32_t GetScreenSizeClass(int32_t aWidth, int32_t aHeight) {
    // The larger class is tested first, since 800x480 also meets the test for class 2. 272x480
    // counts like 480x272.
    if (aWidth >= 480 && aHeight >= 480) return 3;
    if ((aWidth >= 480 && aHeight >= 272) || (aHeight >= 480 && aWidth >= 272)) return 2;
    return 1;
}

void MakeSizedPackName(Tdes& aOut, int32_t aFileNumber, int32_t aSizeClass, int32_t aVariant) {
    // FileName appends, so old text must go first.
    aOut.SetLength(0);
    MResourceEnvironment* environment = ResourceEnvironment();
    if (!environment) return;
    environment->FileName(aFileNumber, aOut);
    Tbuf<16> insert;
    insert.CopyZ(aSizeClass == 2 ? "m" : aSizeClass == 3 ? "l" : "s");
    insert.AppendNum(aVariant);
    int32_t dot = aOut.Locate('.');
    aOut.Insert(dot < 0 ? aOut.Length() : dot, insert);
}
