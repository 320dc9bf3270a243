// The text of a received text message as the phone screens read it: the
// position form with its title and the rest, the browser entry, the text
// made drawable, the composer's cut to its limit, and the position text
// written back for a reply, as 8-bit and as two-byte text.
#include <cstddef>
#include <cstdint>

#include "foundation/text/TextUtil.h"
#include "screens/phone/menu/PhoneMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    using namespace phone_menu;
    Tbuf<2048> text;
    text.CopyBytes(aData, int32_t(aSize > 2000 ? 2000 : aSize));
    for (int32_t form = 0; form < 2; ++form) {
        if (form == 1) text.ToWide();
        (void)MessageKind(text);
        TPoint point;
        Tbuf<1024> title, rest;
        if (ParsePositionText(text, point, title, rest)) {
            if (point.y < -9000000 || point.y > 9000000 || point.x < -18000000 || point.x > 18000000) __builtin_trap();
            TLocation place;
            place.iPoint = point;
            place.SetTitle(title);
            Tbuf<1024> reply;
            FormatPositionMessage(place, rest, reply);
            if (reply.ByteLength() > 1024) __builtin_trap();
        }
        (void)ParseBrowserEntry(text, title, rest);
        Tbuf<4096> shown;
        MakeDrawable(text, shown, 480);
        for (int32_t i = 0; i < shown.Length(); ++i)
            if (shown.CharAt(i) < 0x20 || shown.CharAt(i) == '|') __builtin_trap();
        Tbuf<2048> typed(text);
        CutToSeptets(typed, MaxMessageLength(typed, 1));
        if (Gsm7SeptetCount(typed) > 128) __builtin_trap();
    }
    return 0;
}
