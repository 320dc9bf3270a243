/*
 * Checks the reset state of a TLocation, copying and comparing, the splitting of its name, and its
 * serial form. The stream tests share RoundTrip, which writes a location to memory and reads the
 * same bytes into a fresh object. What comes back is not an exact copy: the serial form normalizes
 * some fields and drops others, and these tests pin down which.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DataCore/Database/Location.h"
#include "foundation/stream/SerialStream.h"

namespace {

// The argument is not const because Serialize serves both directions and can change the object it
// writes, as the address point test shows. The stamp has to be in the stream's context before
// Serialize runs.
TLocation RoundTrip(TLocation& aIn, int32_t aStamp = 300) {
    std::vector<uint8_t> buffer(4096);
    CSerialStream writer;
    EXPECT_EQ(writer.OpenMemory(true, buffer.data(), int32_t(buffer.size())), 0);
    writer.iContextA = aStamp;
    aIn.Serialize(writer);
    // Close returns the number of bytes written. The reader is opened on just these, not on all
    // 4096, so both directions must agree on the length.
    const int32_t used = writer.Close();
    EXPECT_GT(used, 0);
    CSerialStream reader;
    EXPECT_EQ(reader.OpenMemory(false, buffer.data(), used), 0);
    TLocation out;
    out.Serialize(reader);
    EXPECT_EQ(reader.Error(), 0);
    reader.Close();
    return out;
}

TEST(Location, ResetState) {
    TLocation loc;
    EXPECT_EQ(loc.iKind, ELocationEmpty);
    EXPECT_STREQ(loc.iName.PtrZ(), "?");
    EXPECT_EQ(loc.iCityId, -1);
    EXPECT_EQ(loc.iNode.iId, -1);
    EXPECT_EQ(loc.iSecondNode.iId, -1);
    EXPECT_EQ(loc.iLine.iFrom, -1);
    EXPECT_EQ(loc.iLine.iNameId, -1);
    EXPECT_EQ(loc.iBounds, TRect(0, 0, 0, 0));
    EXPECT_EQ(loc.iHouseNumber.iParity, 255);
    EXPECT_EQ(loc.iHouseNumber.iLine, KNoRoad);
    EXPECT_FALSE(loc.HasNode());
}

TEST(Location, CopyCompareAndKindTests) {
    TLocation a;
    Tbuf<16> title("Home");
    a.SetPosition(TPoint(10, 20), 5, &title);
    EXPECT_EQ(a.iKind, ELocationPosition);
    EXPECT_EQ(a.iEntered, TPoint(10, 20));
    EXPECT_STREQ(a.iTitle.PtrZ(), "Home");
    TLocation b = a;
    EXPECT_TRUE(a.IsSamePlace(b));
    b.iTitle.CopyZ("Other");
    EXPECT_STREQ(a.iTitle.PtrZ(), "Home");  // the texts are copied by value
    b.iSecondNode.iId = 7;
    EXPECT_TRUE(a.IsOtherPlace(b));
    a.iKind = ELocationNode;
    a.iNode.iClass = 4;
    EXPECT_TRUE(a.IsSizedCity());
    a.iKind = ELocationOnLine;
    a.iLine.iClass = 0x19;
    EXPECT_TRUE(a.IsOnNonRoadLine());
    // HasNode is false for the empty kind and true here, although this test sets no node id.
    EXPECT_TRUE(a.HasNode());
}

TEST(Location, NameSeparator) {
    // iSeparator is the index of the blank before the hyphen, or -1 without one. A hyphen inside
    // closed brackets is passed over, so the first name splits at 15 and not at 8; an unclosed
    // bracket hides nothing, so the last name splits at 8.
    struct TCase {
        const char* iName;
        int32_t iSeparator;
        const char* iShort;
        const char* iSuffix;
    };
    const TCase cases[] = {
        {"Foo (Bar - Baz) - Qux", 15, "Foo (Bar - Baz)", "Qux"},
        {"Foo (Bar) - Baz", 9, "Foo (Bar)", "Baz"},
        {"Plain Street", -1, "Plain Street", ""},
        {"Foo (Bar - Baz", 8, "Foo (Bar", "Baz"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        TLocation loc;
        loc.iName.CopyZ(c.iName);
        EXPECT_EQ(loc.FindNameSeparator(), c.iSeparator);
        Tbuf<256> out;
        loc.GetShortName(out);
        EXPECT_STREQ(out.PtrZ(), c.iShort);
        // The buffer still holds the short name, so for a name without a separator this call has
        // to empty it.
        loc.GetNameSuffix(out);
        EXPECT_STREQ(out.PtrZ(), c.iSuffix);
    }
}

TEST(Location, SerialFormRoundTrip) {
    TLocation in;
    in.iKind = ELocationOnLine;
    in.iOrigin = 3;
    in.iEntered = TPoint(-5, 7);
    in.iPoint = TPoint(1000, 2000);
    in.iCity.CopyZ("Town");
    in.iName.CopyZ("High Street");
    in.iTitle.CopyZ("Title");
    in.iCityId = 12;
    in.iSegment = 4;
    in.iDirection = 1;
    in.iNode.iId = 9;
    in.iNode.iX = 1000;
    in.iSecondNode.iId = 8;
    in.iLine.iFrom = 9;
    in.iLine.iTo = 8;
    in.iLine.iNameId = 44;
    in.iLine.iFlags = KLineNamesComplete | KLinePatchChecked | KLineNoPatchApplied | 0x18;
    in.iBounds = TRect(1, 2, 3, 4);
    const TLocation out = RoundTrip(in, 100);
    EXPECT_EQ(out.iKind, ELocationOnLine);
    EXPECT_EQ(out.iOrigin, 3);
    EXPECT_EQ(out.iEntered, TPoint(-5, 7));
    EXPECT_EQ(out.iPoint, TPoint(1000, 2000));
    EXPECT_STREQ(Tbuf<256>(out.iCity).PtrZ(), "Town");
    EXPECT_STREQ(Tbuf<256>(out.iName).PtrZ(), "High Street");
    EXPECT_STREQ(Tbuf<256>(out.iTitle).PtrZ(), "Title");
    EXPECT_EQ(out.iCityId, 12);
    EXPECT_EQ(out.iSegment, 4);
    // The direction does not survive: 1 was set, 0 comes back.
    EXPECT_EQ(out.iDirection, 0);
    EXPECT_EQ(out.iStamp, KLowestLocationStamp);  // stamp 100 raised
    EXPECT_EQ(out.iNode.iId, 9);
    EXPECT_EQ(out.iNode.iX, 1000);
    EXPECT_EQ(out.iSecondNode.iId, 8);
    EXPECT_EQ(out.iLine.iNameId, 44);
    // The correction state is dropped; the names stay complete at the higher end.
    EXPECT_EQ(out.iLine.iFlags, KLineNamesComplete | 0x18);
    EXPECT_EQ(out.iBounds, TRect(1, 2, 3, 4));
}

TEST(Location, HouseNumberInThePackedValue) {
    struct TCase {
        const char* iText;
        uint8_t iSide;
        const char* iRead;
        uint8_t iReadSide;
        uint8_t iParity;
    };
    // The house number travels as a number: the letter of 7b is lost, and the parity read back is
    // 0 for the even 12 and 1 for the odd 11 and 7. Side 255 comes back unchanged.
    const TCase cases[] = {
        {"12", 1, "12", 1, 0},
        {"11", 255, "11", 255, 1},
        {"7b", 0, "7", 0, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iText);
        TLocation in;
        in.SetPosition(TPoint(3, 4), 0, nullptr);
        // Has to follow SetPosition, which sets the kind to ELocationPosition.
        in.iKind = ELocationOnLine;
        in.iHouseNumber.iText.CopyZ(c.iText);
        in.iHouseNumber.iSide = c.iSide;
        const TLocation out = RoundTrip(in);
        EXPECT_STREQ(Tbuf<32>(out.iHouseNumber.iText).PtrZ(), c.iRead);
        EXPECT_EQ(out.iHouseNumber.iSide, c.iReadSide);
        EXPECT_EQ(out.iHouseNumber.iParity, c.iParity);
        EXPECT_EQ(out.iHouseNumber.iMatch, 1);
        EXPECT_EQ(out.iHouseNumber.iPosition, TPoint(3, 4));
        // Once the house number has been unpacked, the packed value reads as -1.
        EXPECT_EQ(out.iPacked, -1);
    }
    // Origin 6 keeps its own packed value.
    TLocation own;
    own.iKind = ELocationPosition;
    own.iOrigin = 6;
    own.iPacked = 0x12345678;
    const TLocation out = RoundTrip(own);
    EXPECT_EQ(out.iPacked, 0x12345678);
    EXPECT_FALSE(out.HasHouseNumber());
}

TEST(Location, AddressPointIsStoredAsLinePoint) {
    TLocation in;
    in.iKind = ELocationAddressPoint;
    const TLocation out = RoundTrip(in);
    // Writing changes the source object too, so a caller that still needs the address point kind
    // has to keep it beforehand.
    EXPECT_EQ(in.iKind, ELocationOnLine);
    EXPECT_EQ(out.iKind, ELocationOnLine);
}

} // namespace
