// The part of a hotspot's test-script description that every screen writes
// the same way: its type, whether it can be touched and highlighted, and
// its place.
#pragma once
#include <cstdint>

#include "app/environment/InfoForScript.h"
#include "ui/framework/Gadget.h"

inline void WriteHotspotPlace(CInfoForScript& aWriter, const THotspot& aHotspot, int32_t aType, int32_t aEnabled,
                              int32_t aHighlighted) {
    aWriter.WriteInt("type", aType);
    aWriter.WriteBool("is_enabled", aEnabled);
    aWriter.WriteBool("is_highlighted", aHighlighted);
    aWriter.WriteInt("x", aHotspot.iLeft);
    aWriter.WriteInt("y", aHotspot.iTop);
    aWriter.WriteInt("width", aHotspot.iRight - aHotspot.iLeft);
    aWriter.WriteInt("height", aHotspot.iBottom - aHotspot.iTop);
}
