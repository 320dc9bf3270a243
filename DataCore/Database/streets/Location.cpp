/*
 * Holds a place on the map as one value, with its nodes, line, address texts and house number, and
 * covers copying, formatting, storing and checking it against the open map. A location owns its
 * address record, so copies duplicate it and Reset deletes it. Serialize uses one sequence of
 * transfers for both directions, so the order of its steps is the stored format. After loading,
 * IsValidOnMap asks CData::IsLocationOnMap whether the stored nodes and line still exist; that
 * check may refresh the line, fill in the segment and drop the house number. The road list in
 * between serves the street part of that check.
 */
#include "DataCore/Database/streets/Location.h"

#include <cstdlib>
#include <cstring>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/RecordArrays.h"
#include "DataCore/Database/streets/HouseNumberRanges.h"
#include "DataCore/Database/streets/PointAddress.h"
#include "DataCore/Database/streets/RoadFinder.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/files/DebugSettings.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/stream/SerialStream.h"
#include "foundation/text/Collation.h"

namespace {

// An id of -1 marks a missing node; cast to unsigned it lies above every node count, so the on-map
// check rejects it.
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
    // The point changes only after a successful read, so a failing stream leaves the old value.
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

// 255 marks an unknown side; Serialize stores a side only when it differs from that.
void THouseNumber::Clear() {
    iText.SetLength(0);
    iPosition = TPoint();
    iParity = 255;
    iSide = 255;
    iMatch = 0;
}

namespace {

bool IsDigit(uint32_t aChar) { return aChar >= '0' && aChar <= '9'; }

// The decimal number at aPos (advanced past it), saturated.
int32_t ReadDecimal(const Tdes& aText, int32_t& aPos) {
    int64_t value = 0;
    for (; aPos < aText.Length() && IsDigit(aText.CharAt(aPos)); ++aPos) {
        value = value * 10 + (aText.CharAt(aPos) - '0');
        // Clamped after every digit, so the 64-bit value cannot overflow however long the text is.
        // "99999999999" gives 2147483647, and aPos still ends behind the last digit.
        if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
    }
    return int32_t(value);
}

// Compares number by number, so "9" comes before "10". Only when all groups are equal do the texts
// decide, as with "12a" and "12b". 0 also means that the two cannot be ordered, because there are
// no digits or the group counts differ, and then both IsBefore and IsAfter answer no.
int32_t CompareDigitGroups(const Tdes& aA, const Tdes& aB) {
    int32_t a[4], b[4];
    const int32_t na = DigitGroups(aA, a), nb = DigitGroups(aB, b);
    if (na == 0 || na != nb) return 0;
    for (int32_t i = 0; i < na; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    const int32_t c = CompareFolded(aA, aB);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

} // namespace

// Returns the first number of the text, or -1 without digits. When something else precedes that
// number, a second number wins if there is one: "12-7" gives 12, "A12" gives 12 and "A12-7" gives
// 7.
int32_t THouseNumber::ParseNumber() const {
    const int32_t n = iText.Length();
    int32_t pos = 0;
    while (pos < n && !IsDigit(iText.CharAt(pos))) ++pos;
    if (pos >= n) return -1;
    const bool startsWithOther = pos > 0;
    int32_t value = ReadDecimal(iText, pos);
    if (startsWithOther && pos < n) {
        while (pos < n && !IsDigit(iText.CharAt(pos))) ++pos;
        if (pos < n) value = ReadDecimal(iText, pos);
    }
    return value;
}

// Any character but a digit counts, so "12-14" and "12 " answer 1 as well. An empty text answers
// 0.
int32_t THouseNumber::HasLetters() const {
    for (int32_t i = 0; i < iText.Length(); ++i)
        if (!IsDigit(iText.CharAt(i))) return 1;
    return 0;
}

int32_t THouseNumber::IsBefore(const Tdes& aA, const Tdes& aB) { return CompareDigitGroups(aA, aB) < 0 ? 1 : 0; }
int32_t THouseNumber::IsAfter(const Tdes& aA, const Tdes& aB) { return CompareDigitGroups(aA, aB) > 0 ? 1 : 0; }

// The default constructor runs first so that iAddressPoint is null when the assignment tests it.
TLocation::TLocation(const TLocation& aOther) : TLocation() { *this = aOther; }

TLocation::~TLocation() { delete iAddressPoint; }

// The address record is copied, never shared, because each location deletes its own. An existing
// record is reused, which spares an allocation. A new data member has to be added here by hand.
TLocation& TLocation::operator=(const TLocation& aOther) {
    if (this == &aOther) return *this;
    iKind = aOther.iKind;
    iOrigin = aOther.iOrigin;
    iEntered = aOther.iEntered;
    iPoint = aOther.iPoint;
    iCity = aOther.iCity;
    iName = aOther.iName;
    iTitle = aOther.iTitle;
    iCityId = aOther.iCityId;
    iPacked = aOther.iPacked;
    iHouseNumber = aOther.iHouseNumber;
    iSegment = aOther.iSegment;
    iDirection = aOther.iDirection;
    iNode = aOther.iNode;
    iSecondNode = aOther.iSecondNode;
    iLine = aOther.iLine;
    iBounds = aOther.iBounds;
    iStamp = aOther.iStamp;
    iOnMap = aOther.iOnMap;
    if (!aOther.iAddressPoint) {
        SetAddressPoint(nullptr);
    } else if (iAddressPoint) {
        *iAddressPoint = *aOther.iAddressPoint;
    } else {
        iAddressPoint = new CPointAddress(*aOther.iAddressPoint);  // null when memory runs out
    }
    return *this;
}

// Takes ownership of aPoint. Passing the record already held does nothing; without that test it
// would be deleted and then kept.
void TLocation::SetAddressPoint(CPointAddress* aPoint) {
    if (aPoint == iAddressPoint) return;
    delete iAddressPoint;
    iAddressPoint = aPoint;
}

// Remembers any result but 0, including errors, until Reset or an assignment replaces it. A result
// of 0 is worked out again on the next call, as 0 also means not yet checked.
int32_t TLocation::IsValidOnMap(CData& aData) {
    if (iOnMap != 0) return iOnMap;
    iOnMap = aData.IsLocationOnMap(*this);
    return iOnMap;
}

void TLocation::Reset() {
    SetAddressPoint(nullptr);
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
    // An empty rectangle at the point, so iPoint has to be reset before it.
    iBounds = TRect(iPoint.x, iPoint.y, iPoint.x, iPoint.y);
    iStamp = -1;
    iOnMap = 0;
}

void TLocation::SetPosition(const TPoint& aPoint, int32_t aCode, const Tdes* aTitle) {
    Reset();
    iKind = ELocationPosition;
    iOrigin = aCode;
    iEntered = aPoint;
    iPoint = aPoint;
    if (aTitle) iTitle = *aTitle;
}

// Kind, name and house number do not count. Two locations without nodes both have the id -1 and
// are compared by their points alone.
bool TLocation::IsSamePlace(const TLocation& aOther) const {
    return iPoint == aOther.iPoint && iNode.iId == aOther.iNode.iId && iSecondNode.iId == aOther.iSecondNode.iId;
}

namespace {

// The consistency report of an accessor used on a kind without its field:
// only the debug settings are consulted; the field is returned anyway.
void ReportLocationKind() { IsDebugSettingSet("IgnoreAsserts", "Location"); }

bool HasNodeFields(int32_t aKind) { return (aKind >= 1 && aKind <= 4) || aKind == 7 || aKind == 8; }

} // namespace

const TNodeRec& TLocation::GetNode() const {
    if (!HasNodeFields(iKind)) ReportLocationKind();
    return iNode;
}
const TNodeRec& TLocation::GetSecondNode() const {
    if (!HasNodeFields(iKind)) ReportLocationKind();
    return iSecondNode;
}
const TRect& TLocation::GetBounds() const {
    if (!HasNodeFields(iKind)) ReportLocationKind();
    return iBounds;
}
const TLineRec& TLocation::GetLine() const {
    // A street location may lack a line, which shows as iFrom being -1; the other kinds listed
    // here are taken to have one.
    const bool valid = IsOnLine() || iKind == ELocationOnRouteLine || (iKind == ELocationStreet && iLine.iFrom != -1);
    if (!valid) ReportLocationKind();
    return iLine;
}

// Returns where the " - " between a name and its addition starts; callers treat 0 and below as
// none. A dash within parentheses belongs to the name, so the search goes on after the closing
// one: "Foo (A - B) - Town" gives 11, not 6.
int32_t TLocation::FindNameSeparator() const {
    const Tbuf<8> dash(" - ");
    const int32_t p = iName.FindCodePoints(dash);
    if (p <= 0) return p;
    bool inside = false;
    for (int32_t i = p - 2; i >= 1; --i) {
        const uint32_t c = iName.CharAt(i);
        // Going left from the dash, a closing parenthesis met first means that the pair ended
        // before it, so the dash stands outside.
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
            // q counts from the closing parenthesis at c, hence the sum. Without a later dash the
            // name has no separator at all.
            return q < 0 ? -1 : c + q;
        }
    }
    return p;
}

void TLocation::GetShortName(Tdes& aOut) const {
    const int32_t p = FindNameSeparator();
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
    // Skips the three characters of the separator: with "Foo - Bar" p is 3 and the suffix starts
    // at 6.
    iName.Mid(rest, p + 3);
    aOut = rest;
}

namespace {

// Cuts the text at its first 0 character and trims spaces and tabs at both ends.
void TrimAddressText(Tdes& aText) {
    int32_t n = aText.Length();
    for (int32_t i = 0; i < n; ++i)
        if (aText.CharAt(i) == 0) {
            n = i;
            break;
        }
    aText.SetLength(n);
    auto blank = [&](int32_t aAt) {
        const uint32_t c = aText.CharAt(aAt);
        return c == ' ' || c == '\t';
    };
    while (n > 0 && blank(n - 1)) --n;
    aText.SetLength(n);
    int32_t lead = 0;
    while (lead < n && blank(lead)) ++lead;
    // The end is trimmed first, so a text of blanks only is already empty here and nothing is
    // deleted.
    aText.Delete(0, lead);
}

bool FoldedEqual(const Tdes& aA, const Tdes& aB) { return EqualsFolded(aA, aB) != 0; }

} // namespace

// Writes the address into aOut and, as a side effect, trims the stored city and name. A number is
// used only for locations on a line: "12 Main Street, Town" or "Main Street 12, Town". Otherwise
// the name stands alone when there is no city or when both are equal apart from folding.
void TLocation::FormatAddress(Tdes& aOut, bool aNumberFirst, bool aWithCity) {
    aOut.SetLength(0);
    TrimAddressText(iCity);
    TrimAddressText(iName);
    const Tdes& number = iHouseNumber.iText;
    const bool withCity = aWithCity && iCity.Length() > 0;
    if (IsOnLine() && number.Length() > 0) {
        aOut.Append(aNumberFirst ? number : iName);
        aOut.AppendChar(' ');
        aOut.Append(aNumberFirst ? iName : number);
        if (withCity) {
            aOut.Append(Tptr(", "));
            aOut.Append(iCity);
        }
        return;
    }
    if (!withCity || FoldedEqual(iCity, iName)) {
        aOut.Append(iName);
        return;
    }
    if (iKind == ELocationNode) {
        const int32_t nameLength = iName.Length();
        const int32_t cityLength = iCity.Length();
        // The head is as long as the name only if the city is at least that long, so its length is
        // checked before the characters are compared.
        Tptr head;
        iCity.Left(head, nameLength);
        if (cityLength >= nameLength + 3 && head.Length() == nameLength && CompareCodePoints(head, iName) == 0 &&
            iCity.CharAt(nameLength + 1) == '(' && iCity.CharAt(cityLength - 1) == ')') {
            // "Foo (Bar)" for the place "Foo".
            aOut.Append(iCity);
            return;
        }
        if (iNode.iClass > 12) {
            // The part of the city after its base name, behind a name that
            // shares that base ("Foo Centre" and "Foo (Bar)" give "Foo Centre (Bar)").
            int32_t i = iCity.Locate('(');
            if (i < 0) i = cityLength;
            while (i > 0 && iCity.CharAt(i - 1) == ' ') --i;
            int32_t k = 0;
            // Finds the last space that follows a non-space, which splits off the final word. For
            // "Foo Centre" k is 3, and for the city "Foo (Bar)" i is also 3 once the space before
            // the parenthesis is passed. The rest " (Bar)" is then appended to the name. A city of
            // just "Foo" leaves no rest, so the name stands alone.
            for (int32_t p = nameLength - 2; p >= 1 && k == 0; --p)
                if (iName.CharAt(p) == ' ' && iName.CharAt(p - 1) != ' ') k = p;
            Tptr nameBase, cityBase, cityRest;
            iName.Left(nameBase, k);
            iCity.Left(cityBase, i);
            // k is 0 when the name is a single word; then there is no base to share and the plain
            // form with a comma follows.
            if (k > 0 && k == i && FoldedEqual(nameBase, cityBase)) {
                aOut.Append(iName);
                iCity.Mid(cityRest, i);
                aOut.Append(cityRest);
                return;
            }
        }
    }
    aOut.Append(iName);
    aOut.Append(Tptr(", "));
    aOut.Append(iCity);
}

// Returns a reference to iTitle, so the text changes with the location. With aForce any title is
// replaced.
const Tdes& TLocation::GetFormattedName(bool aNumberFirst, bool aForce) {
    Tbuf<600> numberFirst, numberLast;
    if (aForce) {
        FormatAddress(aNumberFirst ? numberFirst : numberLast, aNumberFirst, true);
        iTitle = aNumberFirst ? numberFirst : numberLast;
        return iTitle;
    }
    FormatAddress(numberLast, false, true);
    FormatAddress(numberFirst, true, true);
    // Only a title this location formatted itself is replaced; one that the
    // user or a service gave stays.
    if (CompareCodePoints(iTitle, numberLast) == 0 || CompareCodePoints(iTitle, numberFirst) == 0)
        iTitle = aNumberFirst ? numberFirst : numberLast;
    return iTitle;
}

// Handles both directions. Kind and origin go first because later steps depend on them: the origin
// decides how the packed number is treated and the kind whether an address record follows. Writing
// may change the location too, in its kind, direction and stamp.
void TLocation::Serialize(CSerialStream& aStream) {
    const bool writing = aStream.IsWriting();
    // An address location without its record is stored as a point on its line.
    if (writing && iKind == ELocationAddressPoint && !iAddressPoint) iKind = ELocationOnLine;
    SizedInt(aStream, iKind);
    SizedInt(aStream, iOrigin);
    SizedPoint(aStream, iEntered);
    SizedPoint(aStream, iPoint);
    aStream.Des(iCity);
    aStream.Des(iName);
    aStream.Des(iTitle);
    aStream.IntInRange(iCityId, -2, 0x7FFFFFFF);
    // The number is packed into 32 bits: bit 31 says that a side is known, bit 30 is the side and
    // the low 30 bits are the number, clamped to fit. Number 12 on side 1 becomes 0xC000000C, and
    // without a side just 12. Locations of origin 6 carry iPacked through unchanged instead.
    if (writing && iOrigin != 6) {
        int32_t packed = -1;
        if (HasHouseNumber()) {
            // A text without digits has no number to store.
            const int32_t number = iHouseNumber.ParseNumber();
            packed = number < 0 ? -1 : number > 0x3FFFFFFF ? 0x3FFFFFFF : number;
            if (number >= 0 && iHouseNumber.iSide != 255)
                packed = int32_t(uint32_t(packed) | 0x80000000u | (iHouseNumber.iSide ? 0x40000000u : 0));
        }
        aStream.IntInRange(packed, int32_t(0x80000000u), 0x7FFFFFFF);
    } else {
        aStream.IntInRange(iPacked, int32_t(0x80000000u), 0x7FFFFFFF);
    }
    aStream.IntInRange(iSegment, -1, 0x7FFFFFFF);
    iDirection = 0;
    // A location without a stamp takes the one of the stream.
    if (writing && iStamp == -1) iStamp = aStream.iContextA;
    aStream.Int(iStamp);
    if (iStamp < KLowestLocationStamp) iStamp = KLowestLocationStamp;
    // iContextB collects the lowest stamp among the locations that pass through the stream; -1
    // means none so far.
    if (aStream.iContextB == -1 || iStamp < aStream.iContextB) aStream.iContextB = iStamp;
    SerializeNodeRec(iNode, aStream);
    SerializeNodeRec(iSecondNode, aStream);
    SerializeLineRec(iLine, aStream);
    int32_t bounds[4] = {iBounds.left, iBounds.top, iBounds.right, iBounds.bottom};
    aStream.IntArray(bounds, 4, 4);
    // Keeps its four bytes in the format; the value is not used.
    int32_t reserved = 0;
    SizedInt(aStream, reserved);
    if (!writing) iBounds = TRect(bounds[0], bounds[1], bounds[2], bounds[3]);
    // Reverses the packing, unless the location already has a house number. A number of 0 is not
    // restored. The parity comes from the lowest bit, 1 for odd. The line is not stored with the
    // number, so it becomes KNoRoad and the entered point serves as its position.
    if (!writing && iOrigin != 6 && iPacked != -1) {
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
    if (iKind == ELocationAddressPoint) SerializeAddressPoint(aStream);
    if (writing) return;
    // The progress flags describe work done in the session that wrote the record, so they are
    // cleared and the work can be done again with the map now open.
    if (iLine.iFrom != -1 && iLine.iFlags != 0) {
        iLine.iFlags &= ~(KLinePatchChecked | KLineNoPatchApplied);
        if (uint32_t(iLine.iFrom) < uint32_t(iLine.iTo)) iLine.iFlags &= ~KLineNamesComplete;
    }
}

namespace {

// A text as its whole buffer of aSize bytes, zero-terminated; read back up to
// its first 0 byte.
void SizedText(CSerialStream& aStream, Tdes& aText, uint8_t* aBuffer, int32_t aSize) {
    // Clearing the whole buffer gives the text its closing zero and fills the rest with zeros. At
    // most aSize - 1 bytes of a longer text are written, so the zero is there in every case.
    std::memset(aBuffer, 0, size_t(aSize));
    if (aStream.IsWriting()) {
        const int32_t n = aText.ByteLength() < aSize ? aText.ByteLength() : aSize - 1;
        std::memcpy(aBuffer, aText.Ptr(), size_t(n));
    }
    Sized(aStream, aBuffer, aSize);
    if (!aStream.IsWriting() && aStream.Error() == 0)
        aText.CopyBytes(aBuffer, int32_t(strnlen(reinterpret_cast<const char*>(aBuffer), size_t(aSize))));
}

} // namespace

// When writing, the record is present, because Serialize has already changed the kind of a
// location without one. When reading, it is created here if needed.
void TLocation::SerializeAddressPoint(CSerialStream& aStream) {
    const bool writing = aStream.IsWriting();
    if (!writing && !iAddressPoint) iAddressPoint = new CPointAddress;
    // Without memory for the record the stored one is still read past.
    CPointAddress local;
    CPointAddress* record = iAddressPoint ? iAddressPoint : &local;
    // Shared by both texts and sized for the larger one.
    uint8_t buffer[512];
    SizedText(aStream, record->iText1, buffer, 256);
    SizedText(aStream, record->iText2, buffer, 512);
    SizedPoint(aStream, record->iPoint);
    SizedInt(aStream, record->iValue);
    // The list is not part of the stream, so a reused record must not keep its old one.
    if (!writing) record->ResetList();
    // Without the record the location could not be used as an address point, so it becomes a point
    // on its line, as when writing.
    if (!iAddressPoint) iKind = ELocationOnLine;
}

// One shared object, built on the first call, so the reference stays valid and callers can hold on
// to it.
const TLocation& GetEmptyLocation() {
    static const TLocation KEmpty;
    return KEmpty;
}

// ---- shared road lists ----------------------------------------------------------

void CRoadNodes::Release() {
    if (iRefCount-- == 1) delete this;
}

// Has no error result: if memory runs out the list is left empty. A caller that must know compares
// the counts, as InsertList does.
void CRoadNodes::Assign(const CRoadNodes& aOther) {
    if (&aOther == this) return;
    Reset();
    iGranularity = aOther.iGranularity;
    if (aOther.Count() == 0) return;
    if (DoReserve(aOther.Count(), sizeof(TRoadID)) != KErrNone) return;
    std::memcpy(iItems, aOther.iItems, sizeof(TRoadID) * size_t(aOther.Count()));
    iCount = aOther.Count();
}

// Also takes over the reference count, which Assign leaves alone.
void CRoadNodes::Copy(const CRoadNodes& aOther) {
    Assign(aOther);
    iRefCount = aOther.iRefCount;
}

int32_t CRoadNodes::Reserve(int32_t aCount) {
    if (aCount < 0) aCount = 0;
    // Never fewer places than items held.
    if (aCount > 0 && aCount < Count()) aCount = Count();
    return DoReserve(aCount, sizeof(TRoadID));
}

// A count of zero or less is accepted and does nothing, even with a null pointer. When the memory
// cannot be had the list stays unchanged.
int32_t CRoadNodes::AppendArray(const TRoadID* aIds, int32_t aCount) {
    if (aCount <= 0) return KErrNone;
    if (!aIds) return KErrBadInput;
    if (Count() + int64_t(aCount) > Capacity() && DoReserve(Count() + aCount, sizeof(TRoadID)) != KErrNone)
        return KErrNoMemory;
    std::memcpy(Items() + Count(), aIds, sizeof(TRoadID) * size_t(aCount));
    iCount += aCount;
    return KErrNone;
}

int32_t CRoadNodes::InsertList(int32_t aIndex, const CRoadNodes& aOther) {
    if (aIndex < 0 || aIndex > Count()) return KErrBadInput;
    const int32_t n = aOther.Count();
    if (n == 0) return KErrNone;
    // Inserting a list into itself needs a copy, since growing and shifting the items would move
    // the source while it is read. The inner call gets a different object, so it goes no deeper.
    if (&aOther == this) {
        CRoadNodes copy;
        copy.Assign(*this);
        if (copy.Count() != n) return KErrNoMemory;
        return InsertList(aIndex, copy);
    }
    if (Count() + int64_t(n) > Capacity() && DoReserve(Count() + n, sizeof(TRoadID)) != KErrNone) return KErrNoMemory;
    // Opens the gap before it is filled. Inserting two ids at index 1 of three moves the items at
    // 1 and 2 to 3 and 4. The ranges can overlap, hence memmove.
    std::memmove(Items() + aIndex + n, Items() + aIndex, sizeof(TRoadID) * size_t(Count() - aIndex));
    std::memcpy(Items() + aIndex, aOther.Items(), sizeof(TRoadID) * size_t(n));
    iCount += n;
    return KErrNone;
}

// ---- the on-map check of a location ---------------------------------------------

namespace {

bool SameNode(const TNodeRec& aA, const TNodeRec& aB) {
    return aA.iId == aB.iId && aA.iX == aB.iX && aA.iY == aB.iY && aA.iLineOffset == aB.iLineOffset &&
           aA.iClass == aB.iClass && aA.iRegionMark == aB.iRegionMark;
}

// The flag bits the map stores, without the reading progress of a record.
constexpr uint32_t KStoredLineFlags = ~(KLineNoPatchApplied | KLinePatchChecked | KLineNamesComplete);

} // namespace

// Returns 1 when the location fits the open map, 0 when it does not, and a negative error when the
// map cannot be read; for a point on a line the house-number check may give another state. The
// tests go from cheap to costly, and each relies on the ones before it.
int32_t CData::IsLocationOnMap(TLocation& aLocation) {
    const TRect bounds = iInfo.NodeIndexBounds();
    const TPoint& p = aLocation.iPoint;
    // The right and bottom edges lie outside the map.
    if (p.x < bounds.left || p.x >= bounds.right || p.y < bounds.top || p.y >= bounds.bottom) return 0;
    const int32_t kind = aLocation.iKind;
    if (kind == ELocationPosition) return 1;
    if (aLocation.iCityId >= iCityTable.CityCount()) return 0;
    auto nodeStill = [&](const TNodeRec& aStored) {
        TNodeRec now;
        // The id is tested as unsigned before reading, which also turns away -1. All compared
        // fields must agree, since a changed map may have given the same id to another node.
        return uint32_t(aStored.iId) < NodeCount() && ReadNode(aStored.iId, &now) && SameNode(now, aStored);
    };
    if (!nodeStill(aLocation.iNode)) return 0;
    if (kind == ELocationNode || kind == ELocationAddressPoint) return 1;
    if (kind != ELocationStreet && !aLocation.IsOnLine()) return 0;
    if (!nodeStill(aLocation.iSecondNode)) return 0;

    // The stored line must still join the two nodes.
    TLineRec& stored = aLocation.iLine;
    TLineRec now;
    // The first node of a street location need not be an end of its stored line, so the line is
    // read from its own iFrom and only its far end is tied to the second node.
    if (kind == ELocationStreet) {
        if (stored.iTo != aLocation.iSecondNode.iId) return 0;
        TNodeRec from;
        if (!ReadNode(stored.iFrom, &from)) return 0;
        if (ReadLineToNode(&now, from, stored.iTo, ELineReadPlain) < 0) return 0;
    } else {
        if (stored.iFrom != aLocation.iNode.iId || stored.iTo != aLocation.iSecondNode.iId) return 0;
        if (ReadLineToNode(&now, aLocation.iNode, stored.iTo, ELineReadPlain) < 0) return 0;
    }
    // A stored record completed from its other end is compared completed.
    if ((stored.iFlags & KLineNamesComplete) && CompleteLineFromReverse(now) == KErrGeneral) return KErrMapRead;
    if (!LineRecordsEqual(now, stored) || ((now.iFlags ^ stored.iFlags) & KStoredLineFlags) != 0) {
        // Only different ends, length or stored flags make it another line. Any other difference
        // is accepted, and the stored record is replaced by the map's present one.
        if (now.iFrom != stored.iFrom || now.iTo != stored.iTo || now.iLength != stored.iLength ||
            ((GetLineFlags(now) ^ GetLineFlags(stored)) & KStoredLineFlags) != 0)
            return 0;
        stored = now;
    }
    if (kind == ELocationStreet) {
        // The first node must still be a node of the street.
        CRoadNodes roads;
        TLineRec line = aLocation.iLine;
        if (CollectStreet(line, &aLocation.iName, &roads, nullptr, KWalkConnectors | KWalkLineMode) != 0) return 0;
        // A road id holds its node in the low 28 bits, so 0x30000051 belongs to node 0x51.
        for (int32_t i = 0; i < roads.Count(); ++i)
            if (int32_t(roads[i] & 0x0FFFFFFFu) == aLocation.iNode.iId) return 1;
        return 0;
    }
    if (kind == ELocationOnLineByAddress) {
        // The bounds of its street must not have changed.
        TRect bounds;
        if (aLocation.AddressPoint()) {
            // Moving to the middle of the street changes the location, so it is done on a copy and
            // only the resulting bounds are used.
            TLocation copy = aLocation;
            if (MoveLocationToStreetMiddle(copy) != 0) return 0;
            bounds = copy.iBounds;
        } else {
            TLineRec line = aLocation.iLine;
            if (CollectStreet(line, &aLocation.iName, nullptr, &bounds, KWalkConnectors | KWalkLineMode) != 0) return 0;
        }
        if (!(bounds == aLocation.iBounds)) return 0;
    }

    // The map point must lie on the line's shape. A location without its
    // piece of the shape takes the piece of the line's middle; its map point
    // stays where it is and is still tested.
    if (aLocation.iSegment < 0 && !aLocation.AddressPoint()) {
        TPoint middle;
        const int32_t piece = PointAlongLine(&middle, aLocation.iNode, aLocation.iSecondNode, -1, nullptr, nullptr, -1);
        if (piece >= 0) aLocation.iSegment = piece;
    }
    TRoadID ref = KNoRoad;
    TPoint* points = nullptr;
    int32_t count = 0;
    ReadLineShape(&ref, aLocation.iNode, aLocation.iSecondNode, &points, &count, nullptr);
    if (!points) return KErrMapRead;
    int32_t result = 1;
    // Without any points the segment cannot be judged, so that case has already returned an error.
    // From here on the result is kept in a variable so that the points are freed on every path.
    if (aLocation.iSegment >= count) result = 0;
    if (result == 1) {
        TPoint nearest;
        NearestPointOnPolyline(points, nearest, count, p, nullptr);
        // A deviation of up to 3 map units on each axis is allowed between the stored point and
        // the shape.
        if (std::abs(nearest.x - p.x) > 3 || std::abs(nearest.y - p.y) > 3) result = 0;
    }
    SysFree(points);
    if (result == 0 || kind != ELocationOnLine) return result;
    return CheckLocationHouseNumber(aLocation);
}

// Checks the number in steps: on the line itself first, then between its neighbours along the
// street. A number that fits neither is removed, but the place itself stays valid. May change
// aLocation.
int32_t CData::CheckLocationHouseNumber(TLocation& aLocation) {
    if (!aLocation.HasHouseNumber()) {
        aLocation.ClearHouseNumber();
    } else {
        TLineHouseNumbers ranges;
        const int32_t index = FindLineIndexAtNode(aLocation.iNode.iId, aLocation.iSecondNode.iId);
        // A line that cannot be found is treated like one without house numbers: the number is
        // cleared and the packed value decides.
        const int32_t count = index < 0 ? 0 : ReadLineHouseNumbers(aLocation.iNode, index, ranges);
        if (count < 0) return KErrMapRead;
        if (count > 0) {
            CSimpleArray<THouseNumber> matches(4);
            int32_t state = 0;
            MatchLineHouseNumbers(matches, ranges, aLocation.iHouseNumber.iText, state);
            // These two states settle the question and are handed on as they are; with any other
            // the whole street is searched.
            if (state == 1 || state == 3) return state;
            THouseNumber below, above;
            if (FindHouseNumberOnStreet(aLocation, below, above, 0) <= 0) return 0;
            const Tdes& text = aLocation.iHouseNumber.iText;
            // Outside the span from below to above the number cannot belong here. Texts that
            // cannot be ordered answer no to both questions, so such a number is kept.
            if (THouseNumber::IsBefore(text, below.iText) || THouseNumber::IsAfter(text, above.iText))
                aLocation.ClearHouseNumber();
            return 1;
        }
        aLocation.ClearHouseNumber();
    }
    // Reached only when no number is left. A packed value from 0 to 999, or one below -1, makes
    // the location fail.
    return aLocation.iPacked == -1 || aLocation.iPacked > 999 ? 1 : 0;
}
