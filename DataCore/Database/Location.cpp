/*
 * Holds the life cycle of a location record: resetting it, setting it to a bare position,
 * splitting its name and moving it through a stream. Reset gives the neutral state that
 * SetPosition builds on. Serialize uses one sequence of calls for both directions, so the order of
 * its fields is the stored format. The house number travels as one packed integer, built from
 * ParseNumber when writing and unpacked again after reading.
 */
#include "DataCore/Database/Location.h"

#include <cstring>

#include "foundation/stream/SerialStream.h"

namespace {

// An id of -1 marks the absence of a node.
void ResetNode(TNodeRec& aNode) {
    aNode = TNodeRec();
    aNode.iId = -1;
}

// A fixed-size field as one length-prefixed transfer.
void Sized(CSerialStream& aStream, void* aData, int32_t aLength) { aStream.Block(aData, aLength); }

void SizedPoint(CSerialStream& aStream, TPoint& aPoint) {
    uint8_t bytes[8];
    std::memcpy(bytes, &aPoint.x, 4);
    std::memcpy(bytes + 4, &aPoint.y, 4);
    Sized(aStream, bytes, 8);
    // When reading fails, the point keeps its former value.
    if (!aStream.IsWriting() && aStream.Error() == 0) {
        std::memcpy(&aPoint.x, bytes, 4);
        std::memcpy(&aPoint.y, bytes + 4, 4);
    }
}

void SizedInt(CSerialStream& aStream, int32_t& aValue) {
    int32_t v = aValue;
    Sized(aStream, &v, 4);
    if (!aStream.IsWriting() && aStream.Error() == 0) aValue = v;
}

} // namespace

void THouseNumber::Clear() {
    iText.SetLength(0);
    iPosition = TPoint();
    iParity = 255;
    iSide = 255;
    iMatch = 0;
}

// Takes the leading digits only: "12a" gives 12, and "a12" or an empty text gives 0. Larger values
// stop at 0x3FFFFFFF, the 30 bits that Serialize has for the number.
int32_t THouseNumber::ParseNumber() const {
    int64_t value = 0;
    const int32_t n = iText.Length();
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t c = iText.CharAt(i);
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > 0x3FFFFFFF) return 0x3FFFFFFF;
    }
    return int32_t(value);
}

void TLocation::Reset() {
    iKind = ELocationEmpty;
    iOrigin = 0;
    iEntered = TPoint();
    iPoint = TPoint();
    iCity.SetLength(0);
    iTitle.SetLength(0);
    iName.CopyZ("?");
    iCityId = -1;
    iPacked = -1;
    iHouseNumber.Clear();
    iSegment = -1;
    iDirection = 0;
    ResetNode(iNode);
    ResetNode(iSecondNode);
    iLine = TLineRec();
    iBounds = TRect(iPoint.x, iPoint.y, iPoint.x, iPoint.y);
    iStamp = -1;
    iOnMap = 0;
}

// Reset runs before the arguments are read, so aPoint and aTitle must not refer to fields of this
// same location.
void TLocation::SetPosition(const TPoint& aPoint, int32_t aCode, const Tdes* aTitle) {
    Reset();
    iKind = ELocationPosition;
    iOrigin = aCode;
    iEntered = aPoint;
    iPoint = aPoint;
    if (aTitle) iTitle = *aTitle;
}

// Names, kind and house number do not take part in the comparison.
bool TLocation::IsSamePlace(const TLocation& aOther) const {
    return iPoint == aOther.iPoint && iNode.iId == aOther.iNode.iId && iSecondNode.iId == aOther.iSecondNode.iId;
}

const TNodeRec& TLocation::GetNode() const { return iNode; }
const TNodeRec& TLocation::GetSecondNode() const { return iSecondNode; }
const TRect& TLocation::GetBounds() const { return iBounds; }
const TLineRec& TLocation::GetLine() const { return iLine; }

// Finds the " - " that splits the name, passing over one inside brackets. In "A (B - C) - D" the
// first match is at 4; the backward scan meets "(", the forward scan meets ")" at 8, and the
// search from there gives 9. The short name is then "A (B - C)" and the suffix "D". The result is
// negative when the only separator is within brackets.
int32_t TLocation::FindNameSeparator() const {
    const Tbuf<8> dash(" - ");
    const int32_t p = iName.FindCodePoints(dash);
    if (p <= 0) return p;
    bool inside = false;
    for (int32_t i = p - 2; i >= 1; --i) {
        const uint32_t c = iName.CharAt(i);
        if (c == ')') break;
        if (c == '(') {
            inside = true;
            break;
        }
    }
    if (!inside) return p;
    const int32_t n = iName.Length();
    for (int32_t c = p + 2; c < n; ++c) {
        const uint32_t ch = iName.CharAt(c);
        if (ch == '(') return p;  // not closed: as if outside
        if (ch == ')') {
            Tptr rest;
            iName.Mid(rest, c);
            const int32_t q = rest.FindCodePoints(dash);
            return q < 0 ? -1 : c + q;
        }
    }
    return p;
}

void TLocation::GetShortName(Tdes& aOut) const {
    const int32_t p = FindNameSeparator();
    // Zero counts as no separator, since the part before it would be empty.
    if (p <= 0) {
        aOut = iName;
        return;
    }
    Tptr left;
    iName.Left(left, p);
    aOut = left;
}

void TLocation::GetNameSuffix(Tdes& aOut) const {
    aOut.SetLength(0);
    const int32_t p = FindNameSeparator();
    if (p <= 0) return;
    Tptr rest;
    iName.Mid(rest, p + 3);
    aOut = rest;
}

// Writing is not free of side effects: it can change iKind and iStamp, and it clears iDirection,
// which is not stored.
void TLocation::Serialize(CSerialStream& aStream) {
    const bool writing = aStream.IsWriting();
    // Address points are not carried by this build: a kind-8 location is
    // stored as a point on its line.
    if (writing && iKind == ELocationAddressPoint) iKind = ELocationOnLine;
    SizedInt(aStream, iKind);
    SizedInt(aStream, iOrigin);
    SizedPoint(aStream, iEntered);
    SizedPoint(aStream, iPoint);
    aStream.Des(iCity);
    aStream.Des(iName);
    aStream.Des(iTitle);
    aStream.IntInRange(iCityId, -2, 0x7FFFFFFF);
    if (writing && iOrigin != 6) {
        int32_t packed = -1;
        if (HasHouseNumber()) {
            // Bits 0 to 29 hold the number, bit 31 says that the side is known and bit 30 is the
            // side. "12a" on side 1 becomes 0xC000000C, and with an unknown side just 12; -1
            // stands for no house number.
            packed = iHouseNumber.ParseNumber() & 0x3FFFFFFF;
            if (iHouseNumber.iSide != 255)
                packed = int32_t(uint32_t(packed) | 0x80000000u | (iHouseNumber.iSide ? 0x40000000u : 0));
        }
        aStream.IntInRange(packed, int32_t(0x80000000u), 0x7FFFFFFF);
    } else {
        // All reading comes through here, as does writing for origin 6, whose packed value passes
        // unchanged.
        aStream.IntInRange(iPacked, int32_t(0x80000000u), 0x7FFFFFFF);
    }
    aStream.IntInRange(iSegment, -1, 0x7FFFFFFF);
    iDirection = 0;
    if (writing && iStamp == -1) iStamp = aStream.iContextA;
    aStream.Int(iStamp);
    if (iStamp < KLowestLocationStamp) iStamp = KLowestLocationStamp;
    // iContextB gathers the lowest stamp over the locations passed through the stream; -1 means
    // none so far.
    if (aStream.iContextB == -1 || iStamp < aStream.iContextB) aStream.iContextB = iStamp;
    SerializeNodeRec(iNode, aStream);
    SerializeNodeRec(iSecondNode, aStream);
    SerializeLineRec(iLine, aStream);
    int32_t bounds[4] = {iBounds.left, iBounds.top, iBounds.right, iBounds.bottom};
    aStream.IntArray(bounds, 4, 4);
    int32_t reserved = 0;
    SizedInt(aStream, reserved);
    if (writing) return;
    iBounds = TRect(bounds[0], bounds[1], bounds[2], bounds[3]);
    // Only the number can be restored, so "12a" comes back as "12". A house number already present
    // is kept, and a number of 0 creates none. iPacked then returns to -1, because the text is the
    // source for the next write.
    if (iOrigin != 6 && iPacked != -1) {
        if (!HasHouseNumber() && (iPacked & 0x3FFFFFFF) != 0) {
            const uint32_t v = uint32_t(iPacked);
            iHouseNumber.iText.SetLength(0);
            iHouseNumber.iText.AppendNum(int32_t(v & 0x3FFFFFFF));
            iHouseNumber.iMatch = 1;
            iHouseNumber.iPosition = iEntered;
            iHouseNumber.iLine = KNoRoad;
            iHouseNumber.iSide = (v & 0x80000000u) ? uint8_t((v >> 30) & 1) : 255;
            iHouseNumber.iParity = uint8_t(v & 1);
        }
        iPacked = -1;
    }
    if (iKind == ELocationAddressPoint) iKind = ELocationOnLine;  // no address-point record to fill
    if (iLine.iFrom != -1 && iLine.iFlags != 0) {
        iLine.iFlags &= ~(KLinePatchChecked | KLineNoPatchApplied);
        // The comparison is unsigned, so an iTo of -1 counts as the largest id.
        if (uint32_t(iLine.iFrom) < uint32_t(iLine.iTo)) iLine.iFlags &= ~KLineNamesComplete;
    }
}

const TLocation& GetEmptyLocation() {
    static const TLocation KEmpty;
    return KEmpty;
}
