/*
 * Writes the header field by field, then the profiles back to back; no lengths are stored, so each
 * must already hold exactly its 86400 / aSlotSeconds bytes.
 */
#include "tools/mapwriter/ProfilesWriter.h"

namespace mapwriter {

TBytes WriteProfiles(const std::vector<std::vector<uint8_t>>& aSlots, uint16_t aSlotSeconds, uint8_t aCheck) {
    TBytes out;
    out.push_back(1);   // format mark, not interpreted
    PutLe32(out, 0);    // not interpreted
    PutLe32(out, 0);    // not interpreted
    PutLe16(out, uint32_t(aSlots.size()));
    PutLe16(out, aSlotSeconds);
    out.push_back(aCheck);
    for (const auto& profile : aSlots) out.insert(out.end(), profile.begin(), profile.end());
    return out;
}

} // namespace mapwriter
