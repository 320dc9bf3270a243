/*
 * Checks locations, address point records and road lists by setting fields directly, running one
 * operation and comparing the result. Most storage checks go through one helper that writes a
 * location to memory and reads it into a fresh one, so they cover both directions of the same
 * Serialize method. The address point checks share a factory whose raw pointer passes to a
 * location, which then owns the record. The remaining checks cover names, address texts and
 * titles, and how lists grow, count their references and behave when memory runs out.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DataCore/Database/streets/Location.h"
#include "DataCore/Database/streets/PointAddress.h"
#include "foundation/stream/SerialStream.h"
#include "tests/support/Harness.h"

namespace {

// Takes a non-const reference because Serialize can change the location it writes: an address
// point kind without a record is turned into a line kind in aIn as well. The checks are EXPECT and
// not ASSERT, since ASSERT returns without a value and so needs a void function.
TLocation RoundTrip(TLocation& aIn, int32_t aStamp = 300) {
    std::vector<uint8_t> buffer(4096);
    CSerialStream writer;
    EXPECT_EQ(writer.OpenMemory(true, buffer.data(), int32_t(buffer.size())), 0);
    // The stamp travels in the stream's context and must be set before Serialize runs. It ends up
    // in iStamp of the location read back, raised if it is too low.
    writer.iContextA = aStamp;
    aIn.Serialize(writer);
    const int32_t used = writer.Close();
    EXPECT_GT(used, 0);
    CSerialStream reader;
    // The reader gets just the bytes Close reported, not the whole buffer of 4096.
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
    // A fresh location is named "?" and not "", so a test for an empty name does not recognise it.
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
    // A different second node is enough to make two locations different places, even with equal
    // positions.
    b.iSecondNode.iId = 7;
    EXPECT_TRUE(a.IsOtherPlace(b));
    a.iKind = ELocationNode;
    a.iNode.iClass = 4;
    EXPECT_TRUE(a.IsSizedCity());
    a.iKind = ELocationOnLine;
    a.iLine.iClass = 0x19;
    EXPECT_TRUE(a.IsOnNonRoadLine());
    EXPECT_TRUE(a.HasNode());
}

// The separator is the index of the blank before the dash. In "Foo (Bar - Baz) - Qux" the dash at
// 9 lies in brackets and is skipped, giving 15. With the bracket left open, the inner one at 8
// counts. The suffix starts three characters later: 9 gives 12 for "Baz".
TEST(Location, NameSeparator) {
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
        // The buffer still holds the short name, so the method has to replace its content. "Plain
        // Street" shows this: without a separator the suffix must come out empty.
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
    // The line's ends repeat the ids of iNode and iSecondNode, which makes iNode, with 9 against
    // 8, the higher end. The flag check below depends on that.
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
    // The copy read back is const, so each text is copied into a temporary buffer for PtrZ. The
    // temporary lives until the whole check has been evaluated.
    EXPECT_STREQ(Tbuf<256>(out.iCity).PtrZ(), "Town");
    EXPECT_STREQ(Tbuf<256>(out.iName).PtrZ(), "High Street");
    EXPECT_STREQ(Tbuf<256>(out.iTitle).PtrZ(), "Title");
    EXPECT_EQ(out.iCityId, 12);
    EXPECT_EQ(out.iSegment, 4);
    // Set to 1 above and read back as 0: the direction does not survive storage.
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

// The stored form keeps a number and a side, not the text. "7b" therefore returns as "7", and the
// parity is worked out from the number: 12 gives 0, 7 gives 1.
TEST(Location, HouseNumberInThePackedValue) {
    struct TCase {
        const char* iText;
        uint8_t iSide;
        const char* iRead;
        uint8_t iReadSide;
        uint8_t iParity;
    };
    const TCase cases[] = {
        {"12", 1, "12", 1, 0},
        {"11", 255, "11", 255, 1},
        {"7b", 0, "7", 0, 1},
        {"A1-3", 255, "3", 255, 1},  // the number after the first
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
        // The house number was given no position of its own, so this is the point passed to
        // SetPosition.
        EXPECT_EQ(out.iHouseNumber.iPosition, TPoint(3, 4));
        // Once the number is unpacked, iPacked holds -1 again; the origin 6 case below is the
        // contrast.
        EXPECT_EQ(out.iPacked, -1);
    }
    // A text without digits has no number to store (not the all-ones value).
    TLocation letters;
    letters.iKind = ELocationOnLine;
    letters.iHouseNumber.iText.CopyZ("A");
    letters.iHouseNumber.iSide = 1;
    EXPECT_FALSE(RoundTrip(letters).HasHouseNumber());
    // Origin 6 keeps its own packed value.
    TLocation own;
    own.iKind = ELocationPosition;
    own.iOrigin = 6;
    own.iPacked = 0x12345678;
    const TLocation out = RoundTrip(own);
    EXPECT_EQ(out.iPacked, 0x12345678);
    EXPECT_FALSE(out.HasHouseNumber());
}

// No record is attached here, which is why the kind changes. With a record the kind is kept, as
// AddressPointSerialForm checks.
TEST(Location, AddressPointIsStoredAsLinePoint) {
    TLocation in;
    in.iKind = ELocationAddressPoint;
    const TLocation out = RoundTrip(in);
    EXPECT_EQ(in.iKind, ELocationOnLine);
    EXPECT_EQ(out.iKind, ELocationOnLine);
}

// An empty number or city leaves no stray blank or comma, and a city equal to the name in any case
// of letters is written once. Bracketed cities are merged only for node locations; the last row
// has the same texts on a street and keeps both.
TEST(Location, AddressTexts) {
    struct TCase {
        int32_t iKind;
        int32_t iClass;
        const char* iName;
        const char* iCity;
        const char* iNumber;
        bool iNumberFirst;
        bool iWithCity;
        const char* iText;
    };
    // For class 13 it is enough that the name begins with the city's part before the bracket: "Foo
    // Centre" and "Foo (Bar)" give "Foo Centre (Bar)". Class 6 needs the whole name to equal that
    // part, so the same pair is joined by a comma. "Foo(Bar)", with no blank before the bracket,
    // is not split.
    const TCase cases[] = {
        {ELocationOnLine, 0, "High Street", "Town", "12", true, true, "12 High Street, Town"},
        {ELocationOnLine, 0, "High Street", "Town", "12", false, true, "High Street 12, Town"},
        {ELocationOnLine, 0, "High Street", "Town", "12", true, false, "12 High Street"},
        {ELocationOnLineByAddress, 0, "High Street", "", "12", false, true, "High Street 12"},
        {ELocationOnLine, 0, "High Street", "Town", "", true, true, "High Street, Town"},
        {ELocationOnLine, 0, " High Street\t", "\tTown ", "", true, true, "High Street, Town"},
        {ELocationPosition, 0, "Quay", "Town", "", true, false, "Quay"},
        {ELocationStreet, 0, "Town", "TOWN", "", true, true, "Town"},
        {ELocationNode, 6, "Foo", "Foo (Bar)", "", true, true, "Foo (Bar)"},
        {ELocationNode, 6, "Foo", "FOO", "", true, true, "Foo"},
        {ELocationNode, 13, "Foo Centre", "Foo (Bar)", "", true, true, "Foo Centre (Bar)"},
        {ELocationNode, 13, "Foo Centre", "Foo  (Bar)", "", true, true, "Foo Centre  (Bar)"},
        {ELocationNode, 6, "Foo Centre", "Foo (Bar)", "", true, true, "Foo Centre, Foo (Bar)"},
        {ELocationNode, 13, "Fox Centre", "Foo (Bar)", "", true, true, "Fox Centre, Foo (Bar)"},
        {ELocationNode, 6, "Foo", "Foo(Bar)", "", true, true, "Foo, Foo(Bar)"},
        {ELocationStreet, 6, "Foo", "Foo (Bar)", "", true, true, "Foo, Foo (Bar)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iName << " / " << c.iCity << " / " << c.iNumber);
        TLocation loc;
        loc.iKind = c.iKind;
        loc.iNode.iClass = c.iClass;
        loc.iName.CopyZ(c.iName);
        loc.iCity.CopyZ(c.iCity);
        loc.iHouseNumber.iText.CopyZ(c.iNumber);
        Tbuf<600> out;
        loc.FormatAddress(out, c.iNumberFirst, c.iWithCity);
        EXPECT_STREQ(out.PtrZ(), c.iText);
    }
    // The location's own texts are trimmed.
    TLocation loc;
    loc.iName.CopyZ("  Quay ");
    loc.iCity.CopyZ("Town\t");
    Tbuf<600> out;
    // Formatting is not a read-only call: it rewrites iName and iCity, which is what the checks
    // below look at.
    loc.FormatAddress(out, true, true);
    EXPECT_STREQ(loc.iName.PtrZ(), "Quay");
    EXPECT_STREQ(loc.iCity.PtrZ(), "Town");
}

TEST(Location, FormattedTitles) {
    TLocation loc;
    loc.iKind = ELocationOnLine;
    loc.iName.CopyZ("High Street");
    loc.iCity.CopyZ("Town");
    loc.iHouseNumber.iText.CopyZ("12");
    // A title given by hand stays.
    loc.iTitle.CopyZ("Grandma");
    EXPECT_STREQ(Tbuf<256>(loc.GetFormattedName(true, false)).PtrZ(), "Grandma");
    // One of the two address forms turns into the form asked for.
    loc.iTitle.CopyZ("High Street 12, Town");
    EXPECT_STREQ(Tbuf<256>(loc.GetFormattedName(true, false)).PtrZ(), "12 High Street, Town");
    // Holds whichever of the two forms the previous call left in iTitle, as both are recognised.
    EXPECT_STREQ(Tbuf<256>(loc.GetFormattedName(false, false)).PtrZ(), "High Street 12, Town");
    // Forced, any title becomes the address.
    loc.iTitle.CopyZ("Grandma");
    EXPECT_STREQ(Tbuf<256>(loc.GetFormattedName(true, true)).PtrZ(), "12 High Street, Town");
}

// The caller receives a raw pointer and must hand it to SetAddressPoint, which takes ownership.
// The one entry is there so that tests can tell a copied list from an emptied one.
CPointAddress* NewAddressPoint(const char* aText1, int32_t aValue) {
    auto* point = new CPointAddress;
    point->iText1.CopyZ(aText1);
    point->iText2.CopyZ("second text");
    point->iValue = aValue;
    point->iPoint = TPoint(11, 22);
    EXPECT_EQ(point->AddEntry(TPointAddressEntry{TPoint(1, 1), 3}), 0);
    return point;
}

TEST(Location, AddressPointsAreOwnedAndCopied) {
    TLocation a;
    a.iKind = ELocationAddressPoint;
    a.SetAddressPoint(NewAddressPoint("Rue Grimaldi", 5));
    TLocation b(a);
    ASSERT_NE(b.AddressPoint(), nullptr);
    // Each location needs a record of its own, because each one deletes what it holds.
    EXPECT_NE(b.AddressPoint(), a.AddressPoint());
    EXPECT_STREQ(b.AddressPoint()->iText1.PtrZ(), "Rue Grimaldi");
    EXPECT_EQ(b.AddressPoint()->iValue, 5);
    EXPECT_EQ(b.AddressPoint()->EntryCount(), 0);  // the list is not copied

    // Into a location that has one: assigned in place.
    TLocation c;
    c.SetAddressPoint(NewAddressPoint("Old", 1));
    const CPointAddress* kept = c.AddressPoint();
    c = a;
    EXPECT_EQ(c.AddressPoint(), kept);
    EXPECT_STREQ(c.AddressPoint()->iText1.PtrZ(), "Rue Grimaldi");
    // From a location without one: deleted.
    c = TLocation();
    EXPECT_EQ(c.AddressPoint(), nullptr);
    // Without memory the copy has none.
    {
        test::ScopedAllocFailure failure(1);
        TLocation d(a);
        EXPECT_EQ(d.AddressPoint(), nullptr);
        // The kind survives although the record is missing, so the kind alone does not prove that
        // AddressPoint() is non-null.
        EXPECT_EQ(d.iKind, ELocationAddressPoint);
    }
    a.Reset();
    EXPECT_EQ(a.AddressPoint(), nullptr);
    b = b;  // self-assignment keeps the record
    ASSERT_NE(b.AddressPoint(), nullptr);
}

TEST(Location, AddressPointSerialForm) {
    TLocation in;
    in.iKind = ELocationAddressPoint;
    in.iNode.iId = 4;
    in.iName.CopyZ("Rue Grimaldi");
    in.SetAddressPoint(NewAddressPoint("Rue Grimaldi 12", 77));
    const TLocation out = RoundTrip(in);
    EXPECT_EQ(in.iKind, ELocationAddressPoint);
    EXPECT_EQ(out.iKind, ELocationAddressPoint);
    EXPECT_EQ(out.iNode.iId, 4);
    ASSERT_NE(out.AddressPoint(), nullptr);
    EXPECT_STREQ(Tbuf<256>(out.AddressPoint()->iText1).PtrZ(), "Rue Grimaldi 12");
    EXPECT_STREQ(Tbuf<512>(out.AddressPoint()->iText2).PtrZ(), "second text");
    EXPECT_EQ(out.AddressPoint()->iPoint, TPoint(11, 22));
    EXPECT_EQ(out.AddressPoint()->iValue, 77);
    // The factory never sets iCurrentValue; reading sets it to the stored iValue.
    EXPECT_EQ(out.AddressPoint()->iCurrentValue, 77);

    // A location read into one that holds an address point reuses it.
    std::vector<uint8_t> buffer(4096);
    CSerialStream writer;
    ASSERT_EQ(writer.OpenMemory(true, buffer.data(), int32_t(buffer.size())), 0);
    in.Serialize(writer);
    const int32_t used = writer.Close();
    CSerialStream reader;
    ASSERT_EQ(reader.OpenMemory(false, buffer.data(), used), 0);
    TLocation target;
    // RoundTrip always reads into a fresh location, so the stream is handled by hand here to read
    // into one that already has a record.
    target.SetAddressPoint(NewAddressPoint("Old", 1));
    const CPointAddress* kept = target.AddressPoint();
    target.Serialize(reader);
    EXPECT_EQ(reader.Error(), 0);
    EXPECT_EQ(target.AddressPoint(), kept);
    EXPECT_EQ(target.AddressPoint()->iValue, 77);
    EXPECT_EQ(target.AddressPoint()->EntryCount(), 0);
}

TEST(Location, SharedRoadLists) {
    CRoadNodes list;
    EXPECT_EQ(list.Granularity(), 64);
    EXPECT_EQ(list.RefCount(), 0);
    // Room is rounded up to whole steps of 64, so 65 places become 128. Reserve(0) does not empty
    // the list but adds one step: 128 + 64 = 192.
    EXPECT_EQ(list.Reserve(65), 0);
    EXPECT_EQ(list.Capacity(), 128);
    EXPECT_EQ(list.Reserve(0), 0);
    EXPECT_EQ(list.Capacity(), 192);
    const TRoadID ids[] = {MakeRoadID(1, 0), MakeRoadID(2, 1), MakeRoadID(3, 2)};
    ASSERT_EQ(list.AppendArray(ids, 3), 0);
    CRoadNodes other;
    ASSERT_EQ(other.Append(MakeRoadID(9, 9)), 0);
    ASSERT_EQ(list.InsertList(1, other), 0);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list[1], MakeRoadID(9, 9));
    EXPECT_EQ(list[3], MakeRoadID(3, 2));
    // Source and target are the same list, so the count must be taken before it grows: 1, 9, 2, 3
    // is followed by the same four once. An index equal to Count() appends; 9 against a count of 8
    // is refused.
    ASSERT_EQ(list.InsertList(4, list), 0);  // itself, at the end
    EXPECT_EQ(list.Count(), 8);
    EXPECT_EQ(list[7], MakeRoadID(3, 2));
    EXPECT_EQ(list.InsertList(9, other), KErrBadInput);
    // Never fewer places than items.
    EXPECT_EQ(list.Reserve(2), 0);
    EXPECT_EQ(list.Capacity(), 64);

    list.Retain();
    list.Retain();
    // Copy takes over the reference count along with the items, while Assign takes the items and
    // leaves the target's count alone.
    CRoadNodes copy;
    copy.Copy(list);
    EXPECT_EQ(copy.RefCount(), 2);
    EXPECT_EQ(copy.Count(), 8);
    CRoadNodes assigned;
    assigned.Assign(list);
    EXPECT_EQ(assigned.RefCount(), 0);
    EXPECT_EQ(assigned[0], MakeRoadID(1, 0));

    // Out of memory: the operations leave the list as it was.
    {
        // Built before the failure scope so that its own memory is not affected.
        const std::vector<TRoadID> many(100, MakeRoadID(5, 0));  // more than the room held
        test::ScopedAllocFailure failure(1);
        EXPECT_EQ(other.AppendArray(many.data(), 100), -4);
        // The eight items go in front of the single one, which moves from index 0 to 8.
        EXPECT_EQ(other.InsertList(0, list), 0);  // room enough: no allocation
    }
    EXPECT_EQ(other.Count(), 9);
    EXPECT_EQ(other[8], MakeRoadID(9, 9));
    {
        test::ScopedAllocFailure failure(1);
        CRoadNodes empty;
        // Assign's outcome is seen here by the count: the list stays empty when memory is refused.
        empty.Assign(list);
        EXPECT_EQ(empty.Count(), 0);
    }

    // The last release deletes a list made with new (the leak check sees it).
    auto* shared = new CRoadNodes;
    shared->Retain();
    shared->Retain();
    shared->Release();
    EXPECT_EQ(shared->RefCount(), 1);
    shared->Release();
}

TEST(PointAddress, CopiesKeepTextsAndStartWithAnEmptyList) {
    CPointAddress a;
    a.iText1.CopyZ("Rue Grimaldi");
    a.iText2.CopyZ("12-14");
    a.iValue = 7;
    a.iPoint = TPoint(5, 6);
    ASSERT_EQ(a.AddEntry(TPointAddressEntry{TPoint(1, 2), 12}), 0);
    ASSERT_EQ(a.AddEntry(TPointAddressEntry{TPoint(3, 4), 14}), 0);
    // This check already consumes the first entry, as each NextEntry call moves on. The next call
    // therefore returns 14 and the third returns null.
    ASSERT_NE(a.NextEntry(), nullptr);
    EXPECT_EQ(a.NextEntry()->iValue, 14);
    EXPECT_EQ(a.NextEntry(), nullptr);

    CPointAddress b(a);
    EXPECT_STREQ(b.iText1.PtrZ(), "Rue Grimaldi");
    EXPECT_STREQ(b.iText2.PtrZ(), "12-14");
    EXPECT_EQ(b.iValue, 7);
    EXPECT_EQ(b.iCurrentValue, 7);
    EXPECT_EQ(b.iPoint, TPoint(5, 6));
    EXPECT_EQ(b.EntryCount(), 0);
    EXPECT_EQ(b.NextEntry(), nullptr);

    CPointAddress c;
    // Gives the target an entry of its own, so that the assignment has something to clear.
    ASSERT_EQ(c.AddEntry(TPointAddressEntry{}), 0);
    c = a;
    EXPECT_EQ(c.EntryCount(), 0);
    EXPECT_STREQ(c.iText2.PtrZ(), "12-14");
    a.ResetList();
    EXPECT_EQ(a.EntryCount(), 0);
    EXPECT_EQ(a.NextEntry(), nullptr);
}

} // namespace
