// A place on the map as every part of the system passes it around: a
// position, a node, a street, a point on a line or nothing; and the house
// number it carries. One serial form is used in every file that stores one.
#pragma once
#include <cstdint>

#include "DataCore/Database/records/Lines.h"
#include "foundation/containers/Array.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/stream/MapRecords.h"
#include "foundation/text/Tdes.h"

class CSerialStream;
class CData;
class CPointAddress;

struct THouseNumber {
    TRoadID iLine = KNoRoad;
    Tbuf<32> iText;
    TPoint iPosition;
    uint8_t iParity = 255;  // 0 even, 1 odd, 2 all, 3 unordered, 255 not set
    uint8_t iSide = 255;    // 0 or 1, 255 not set
    uint8_t iMatch = 0;     // 0 none, 1 number, 2 pattern, 3 exact

    // Empties everything but the line reference.
    void Clear();
    // The numeric value of the text, -1 when it holds no digit: the first
    // number, or, when the text starts with a non-digit and more follows, the
    // number after the next run of non-digits (12a: 12, a12: 12, A1-3: 3).
    int32_t ParseNumber() const;
    // 1 when the text holds a character that is not a digit.
    int32_t HasLetters() const;
    // Texts with the same non-zero number of digit groups: the first
    // differing group decides, then the folded text order; otherwise 0.
    static int32_t IsBefore(const Tdes& aA, const Tdes& aB);
    static int32_t IsAfter(const Tdes& aA, const Tdes& aB);
};

enum TLocationKind : int32_t {
    ELocationPosition = 0,
    ELocationNode = 1,
    ELocationStreet = 2,
    ELocationOnLine = 3,
    ELocationOnLineByAddress = 4,
    ELocationOnRouteLine = 7,
    ELocationAddressPoint = 8,
    ELocationEmpty = 15,
};

// The lowest stamp a stored location carries.
constexpr int32_t KLowestLocationStamp = 248;

class TLocation {
public:
    TLocation() { Reset(); }
    // Copies every field; the address point is copied too (without one when
    // memory runs out).
    TLocation(const TLocation& aOther);
    TLocation& operator=(const TLocation& aOther);
    ~TLocation();

    // Also deletes the address point.
    void Reset();
    void SetPosition(const TPoint& aPoint, int32_t aCode, const Tdes* aTitle);
    void SetTitle(const Tdes& aText) { iTitle = aText; }

    bool IsSamePlace(const TLocation& aOther) const;
    bool IsOtherPlace(const TLocation& aOther) const { return !IsSamePlace(aOther); }
    bool IsCityStreetOrAddressPoint() const { return iKind == 1 || iKind == 2 || iKind == 8; }
    bool IsOnLine() const { return iKind == 3 || iKind == 4; }
    bool HasNode() const { return (iKind >= 1 && iKind <= 4) || iKind == 8; }
    bool HasHouseNumber() const { return iHouseNumber.iText.Length() > 0; }
    bool IsSizedCity() const { return iKind == 1 && iNode.iClass >= 4 && iNode.iClass <= 12; }
    bool IsOnNonRoadLine() const { return IsOnLine() && (iLine.iClass & 0xF) >= 9; }

    // The stored fields; a kind without such a field is reported through the
    // "Location" consistency hook and the field returned anyway.
    const TNodeRec& GetNode() const;
    const TNodeRec& GetSecondNode() const;
    const TRect& GetBounds() const;
    const TLineRec& GetLine() const;
    void SetNode(const TNodeRec& aNode) { iNode = aNode; }
    void SetSecondNode(const TNodeRec& aNode) { iSecondNode = aNode; }
    THouseNumber GetHouseNumber() const { return iHouseNumber; }
    void SetHouseNumber(const THouseNumber& aNumber) { iHouseNumber = aNumber; }
    void ClearHouseNumber() { iHouseNumber.Clear(); }

    // The address point of a kind-8 location (owned), null when none.
    const CPointAddress* AddressPoint() const { return iAddressPoint; }
    CPointAddress* AddressPoint() { return iAddressPoint; }
    // Takes ownership of aPoint (may be null), deleting the one held.
    void SetAddressPoint(CPointAddress* aPoint);

    // Whether the location still matches the open map: the last answer other
    // than 0 is kept (1 on the map, -9000 unreadable); 0 is asked again.
    int32_t IsValidOnMap(CData& aData);

    // The address text: name and house number (number first or last) and,
    // with aWithCity, the city. Trims the location's own city and name.
    void FormatAddress(Tdes& aOut, bool aNumberFirst, bool aWithCity);
    // With aForce the title becomes the address; otherwise only a title that
    // is one of the two address forms changes, to the form asked for.
    const Tdes& GetFormattedName(bool aNumberFirst, bool aForce);

    // Position of the " - " that separates the name's parts (outside
    // parentheses), -1 when none.
    int32_t FindNameSeparator() const;
    void GetShortName(Tdes& aOut) const;
    void GetNameSuffix(Tdes& aOut) const;

    // Writes or reads the location by the stream's mode. The stream's
    // iContextA carries the current stamp and iContextB the smallest stamp
    // seen (-1 none).
    void Serialize(CSerialStream& aStream);

    int32_t iKind = ELocationEmpty;
    int32_t iOrigin = 0;
    TPoint iEntered;
    TPoint iPoint;
    Tbuf<256> iCity;
    Tbuf<256> iName;
    Tbuf<256> iTitle;
    int32_t iCityId = -1;
    int32_t iPacked = -1;
    THouseNumber iHouseNumber;
    int32_t iSegment = -1;
    int32_t iDirection = 0;
    TNodeRec iNode;
    TNodeRec iSecondNode;
    TLineRec iLine;
    TRect iBounds;
    int32_t iStamp = -1;
    int32_t iOnMap = 0;

private:
    void SerializeAddressPoint(CSerialStream& aStream);

    CPointAddress* iAddressPoint = nullptr;
};

// The roads of a street, a route or a traffic extent, shared between its
// holders by a reference count. Every failing operation returns -4 and
// leaves the list as it was.
class CRoadNodes : public CSimpleArray<TRoadID> {
public:
    CRoadNodes() : CSimpleArray<TRoadID>(64) {}

    void Retain() { ++iRefCount; }
    // Deletes the list when the count was 1 (the list must then have been
    // made with new).
    void Release();
    int32_t RefCount() const { return iRefCount; }
    // The other's items and growth step; empty when memory runs out.
    void Assign(const CRoadNodes& aOther);
    // Assign, and the other's reference count.
    void Copy(const CRoadNodes& aOther);
    // aCount > 0: room for aCount (never below the items held), rounded up
    // to the growth step; 0: one growth step more.
    int32_t Reserve(int32_t aCount);
    int32_t AppendArray(const TRoadID* aIds, int32_t aCount);
    int32_t InsertList(int32_t aIndex, const CRoadNodes& aOther);

private:
    int32_t iRefCount = 0;
};

// A process-wide empty location.
const TLocation& GetEmptyLocation();
