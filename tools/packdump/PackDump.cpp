/*
 * Turns a resource pack into a text listing by opening it with CResourceHandler and walking its
 * groups and items in order. DumpPack traps the reader's leaves: a pack that does not open gives
 * an error code and no text, while a group whose item count fails becomes one "damaged" line and
 * the walk goes on. DescribeItem reads an item's bytes in place and chooses the wording by the
 * first byte, the item's kind.
 */
#include "tools/packdump/PackDump.h"

#include <algorithm>
#include <memory>
#include <sstream>

#include "foundation/active/Base.h"
#include "foundation/text/Tdes.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/canvas/Sprite.h"

namespace packdump {

namespace {

uint32_t Be24(const uint8_t* aBytes) { return uint32_t(aBytes[0]) << 16 | uint32_t(aBytes[1]) << 8 | aBytes[2]; }
uint32_t Be32(const uint8_t* aBytes) { return uint32_t(aBytes[0]) << 24 | Be24(aBytes + 1); }

// aSpan is how many bytes may be read from aItem; a span below the four-byte header is reported
// before aItem is touched.
void DescribeItem(std::ostringstream& aOut, const uint8_t* aItem, int32_t aSpan) {
    if (aSpan < 4) {
        aOut << "damaged (" << aSpan << " bytes)";
        return;
    }
    switch (aItem[0]) {
    case 0:
        aOut << "raw " << Be24(aItem + 1) << " bytes";
        break;
    case KSpriteKind: {
        // Check has to pass before the bytes are viewed as a CSprite, since the calls below read
        // the header and the box through that view.
        if (CSprite::Check(aItem, aSpan) != 0) {
            aOut << "sprite damaged";
            break;
        }
        const CSprite* sprite = CSprite::FromBytes(aItem);
        aOut << "sprite " << sprite->Width() << "x" << sprite->Height() << " " << sprite->BitsPerPixel() << "-bit "
             << (sprite->IsRunLength() ? "run-length" : "plain");
        if (sprite->IsRunLength()) {
            TPoint box;
            sprite->GetRleSize(box);
            const TPoint at = sprite->RleOffset();
            aOut << " box " << box.x << "x" << box.y << "+" << at.x << "+" << at.y;
        }
        break;
    }
    case 3: {
        const uint32_t length = Be24(aItem + 1);
        // The text is cut to the stated length, to the bytes after the header and to four: a
        // length of 10 in a span of 7 shows 3 bytes.
        const uint32_t shown = std::min<uint32_t>(length, std::min<uint32_t>(uint32_t(aSpan - 4), 4));
        aOut << "information version \"" << std::string(reinterpret_cast<const char*>(aItem + 4), shown) << "\"";
        if (aSpan >= 12) aOut << " entries " << Be32(aItem + 8);
        break;
    }
    default:
        aOut << "unknown kind " << int(aItem[0]);
    }
}

} // namespace

std::string DumpPack(const std::string& aPath, int32_t& aError) {
    CResourceHandler* opened = nullptr;
    const Tbuf<4> noKey;
    aError = Trap([&] { opened = CResourceHandler::NewL(Tptr(aPath.c_str()), 0, noKey, nullptr); });
    if (aError != KErrNone) return std::string();
    std::unique_ptr<CResourceHandler> pack(opened);
    std::ostringstream out;
    out << "pack " << aPath << "\n";
    out << "groups " << pack->GroupCount() << "\n";
    for (int32_t group = 0; group < pack->GroupCount(); ++group) {
        int32_t count = -1;
        const int32_t error = Trap([&] { count = pack->ItemCount(group); });
        if (error != KErrNone || count < 0) {
            out << "group " << group << " damaged\n";
            continue;
        }
        out << "group " << group << " items " << count << " bytes " << pack->GroupSize(group) << "\n";
        for (int32_t item = 0; item < count; ++item) {
            out << "  item " << item << " ";
            DescribeItem(out, pack->GetItem(group, item), pack->ItemSpan(group, item));
            out << "\n";
        }
        // Released only after the last item is described, because DescribeItem reads through the
        // pointers GetItem gave.
        pack->ReleaseGroup(group);
    }
    return out.str();
}

} // namespace packdump
