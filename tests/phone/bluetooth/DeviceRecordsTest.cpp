// Device records and the paired-phone list in their serial form: byte
// goldens written by hand for every version of the record's layout, and the
// list's rules (address keys without regard to case, five phones, the
// current entry, a damaged stored count, the phone's own folder).
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/stream/SerialStream.h"
#include "phone/bluetooth/DeviceInfo.h"
#include "phone/bluetooth/PairedPhones.h"
#include "tests/phone/PhoneTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace device_records_test {

using bluetooth_interface::CDeviceInfo;
using bluetooth_interface::CPairedPhones;
using bluetooth_interface::TPhoneProfileInfo;
using Bytes = std::vector<uint8_t>;

namespace {

// The stream's compact integer of a small value (-11 to 100): one byte.
uint8_t N(int aValue) { return uint8_t(aValue + 27); }

Bytes Text(const char* aText) {
    Bytes out = {N(int(std::strlen(aText)))};
    for (const char* p = aText; *p; ++p) out.push_back(uint8_t(*p));
    return out;
}

Bytes Raw(const char* aText, size_t aSize) {
    Bytes out(aSize, 0);
    std::memcpy(out.data(), aText, std::strlen(aText));
    return out;
}

Bytes Cat(std::initializer_list<Bytes> aParts) {
    Bytes out;
    for (const Bytes& part : aParts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// What a record routine writes with the version, after the stream's header.
template <class F> Bytes Written(F aRoutine) {
    uint8_t buffer[8192];
    CSerialStream stream;
    EXPECT_EQ(stream.OpenMemory(true, buffer, sizeof(buffer)), 0);
    const int32_t start = stream.Position();
    aRoutine(stream);
    EXPECT_EQ(stream.Error(), 0);
    const int32_t end = stream.Position();
    stream.Close();
    return Bytes(buffer + start, buffer + end);
}

// Reads the bytes (behind a header the stream writes itself) with the routine.
template <class F> int32_t ReadBack(const Bytes& aBytes, F aRoutine, int32_t* aLeft = nullptr) {
    uint8_t buffer[8192];
    int32_t headerLength = 0;
    {
        CSerialStream header;
        header.OpenMemory(true, buffer, sizeof(buffer));
        headerLength = header.Position();
        header.Close();
    }
    std::memcpy(buffer + headerLength, aBytes.data(), aBytes.size());
    CSerialStream stream;
    EXPECT_EQ(stream.OpenMemory(false, buffer, headerLength + int32_t(aBytes.size())), 0);
    aRoutine(stream);
    if (aLeft) *aLeft = stream.BytesLeft();
    const int32_t error = stream.Error();
    stream.Close();
    return error;
}

// The record every golden is written from.
void FillRecord(CDeviceInfo& aInfo) {
    aInfo.Clear();
    std::strcpy(aInfo.iDevice.iName, "Ph");
    std::strcpy(aInfo.iDevice.iAddress, "0A");
    aInfo.iDevice.iClass = 0x5A020C;
    std::strcpy(aInfo.iPin, "12");
    TPhoneProfileInfo profile;
    profile.Reset();
    std::strcpy(profile.iName, "HF");
    profile.iServiceClass = 0x111F;
    profile.iChannel = 3;
    aInfo.AddProfile(profile);
    auto& dun = aInfo.iDunSettings;
    dun.iValid = 1;
    std::strcpy(dun.iProviderName, "P");
    std::strcpy(dun.iApn, "ap");
    std::strcpy(dun.iDialString, "*99#");
    dun.iProviderFlag2 = 1;
    std::strcpy(aInfo.iMakerModel.iMaker, "Mk");
    std::strcpy(aInfo.iMakerModel.iModel, "M1");
    aInfo.iPhoneOption1 = 1;
    aInfo.iPhoneOption2 = 2;
    aInfo.iPhoneOption3 = 1;
}

// Hand-written pieces of the goldens.
const Bytes KNames = Cat({Text("Ph"), Text("0A")});
const Bytes KRawDevice = Cat({Raw("Ph", 64), Raw("0A", 64), {0x0C, 0x02, 0x5A, 0x00}});
const Bytes KAliasPinCount = {N(0), N(2), '1', '2', N(1)};
const Bytes KService = {0x08, 0x1F, 0x11, N(3), N(-1)};  // 0x111F needs the two-byte form
const Bytes KRawService = Cat({Raw("HF", 64), Raw("", 64), {0x1F, 0x11, 0, 0, 3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}});
const Bytes KDunFirst = {N(1),      N(1), 'P',  N(2), 'a',  'p',  N(0), N(0), N(0), N(0), N(0),
                         N(0),      N(0), N(4), '*',  '9',  '9',  '#',  N(0)};
const Bytes KDunSecond = {N(0), N(0), N(0), N(1), N(0), N(0), N(0)};
const Bytes KMakerModel = {N(2), 'M', 'k', N(2), 'M', '1', N(1)};

} // namespace

TEST(DeviceRecords, EveryVersionOfTheSerialFormRoundTrips) {
    phonetest::TScratchFolder folder;
    phonetest::THostOfModel host(folder.Path(), 29);  // hands-free audio: the options count as stored

    // Two goldens whole, by hand, for the newest layouts.
    const Bytes golden4606 = {N(2), 'P',  'h',  N(2), '0',  'A',  N(0), N(2), '1',  '2',  N(1), 0x08, 0x1F,
                              0x11, N(3), N(-1), N(1), N(1), 'P',  N(2), 'a',  'p',  N(0), N(0), N(0), N(0),
                              N(0), N(0), N(0), N(4), '*',  '9',  '9',  '#',  N(0), N(0), N(0), N(0), N(1),
                              N(0), N(0), N(0), N(2), 'M',  'k',  N(2), 'M',  '1',  N(1), N(1)};
    const Bytes golden5410 = Cat({KNames, KAliasPinCount, KService, KDunFirst, KDunSecond, KMakerModel, {N(2), N(1)}});
    EXPECT_EQ(golden5410.size(), golden4606.size() + 1);

    struct TVersion {
        int32_t iVersion;
        Bytes iGolden;
        int32_t iFromOld;
        bool iKeepsClass;
        int32_t iOption1, iOption2, iOption3;
        bool iMaker;
        bool iDun;
    };
    const TVersion versions[] = {
        {4500, Cat({KNames, KAliasPinCount, KService}), 1, false, 0, 0, 0, false, false},
        {4600, Cat({KRawDevice, KAliasPinCount, KRawService, KDunFirst}), 1, true, 0, 0, 0, false, true},
        {4601, Cat({KRawDevice, KAliasPinCount, KRawService, KDunFirst, KDunSecond}), 1, true, 0, 0, 0, false, true},
        {4602, Cat({KNames, KAliasPinCount, KService, KDunFirst, KDunSecond}), 1, false, 0, 0, 0, false, true},
        {4603, Cat({KNames, KAliasPinCount, KService, KDunFirst, KDunSecond}), 1, false, 0, 0, 0, false, true},
        {4604, Cat({KNames, KAliasPinCount, KService, KDunFirst, KDunSecond}), 0, false, 0, 0, 0, false, true},
        {4605, Cat({KNames, KAliasPinCount, KService, KDunFirst, KDunSecond, KMakerModel}), 0, false, 1, 1, 0, true, true},
        {4606, golden4606, 0, false, 1, 1, 1, true, true},
        {5410, golden5410, 0, false, 1, 2, 1, true, true},
    };
    for (const TVersion& v : versions) {
        SCOPED_TRACE(v.iVersion);
        CDeviceInfo record;
        FillRecord(record);
        const Bytes written = Written([&](CSerialStream& s) { record.Serialize(s, v.iVersion); });
        EXPECT_EQ(written, v.iGolden);

        CDeviceInfo back;
        FillRecord(back);  // everything the read must set or clear
        back.iDevice.iClass = 77;
        back.iPhoneOption1 = back.iPhoneOption2 = back.iPhoneOption3 = 9;
        int32_t left = -1;
        EXPECT_EQ(ReadBack(v.iGolden, [&](CSerialStream& s) { back.Serialize(s, v.iVersion); }, &left), 0);
        EXPECT_EQ(left, 0);
        EXPECT_STREQ(back.Name(), "Ph");
        EXPECT_STREQ(back.Address(), "0A");
        EXPECT_STREQ(back.Pin(), "12");
        EXPECT_EQ(back.iDevice.iClass, v.iKeepsClass ? 0x5A020C : 77);
        EXPECT_EQ(back.IsFromOldVersion(), v.iFromOld);
        ASSERT_EQ(back.ProfileCount(), 1);
        EXPECT_EQ(back.Profile(0).iServiceClass, 0x111F);
        EXPECT_EQ(back.Profile(0).iChannel, 3);
        EXPECT_EQ(back.Profile(0).iExtraValue, -1);
        EXPECT_STREQ(back.Profile(0).iName, v.iKeepsClass ? "HF" : "");
        EXPECT_EQ(back.PhoneOption1(), v.iOption1);
        EXPECT_EQ(back.PhoneOption2(), v.iOption2);
        EXPECT_EQ(back.PhoneOption3(), v.iOption3);
        EXPECT_STREQ(back.MakerModel().iMaker, v.iMaker ? "Mk" : "");
        // The dial-up settings below their version keep what they held.
        if (v.iDun) {
            EXPECT_EQ(back.iDunSettings.iValid, 1);
            EXPECT_STREQ(back.iDunSettings.iDialString, "*99#");
        }
    }
}

TEST(DeviceRecords, ShortRecordsTooManyServicesAndDamagedTexts) {
    {
        // From version 4603 a record without an address stores its names
        // only, and reading it leaves the rest as it was.
        CDeviceInfo empty;
        std::strcpy(empty.iDevice.iName, "X");
        std::strcpy(empty.iPin, "99");
        EXPECT_EQ(Written([&](CSerialStream& s) { empty.Serialize(s, 4606); }), (Bytes{N(1), 'X', N(0)}));
        CDeviceInfo back;
        FillRecord(back);
        EXPECT_EQ(ReadBack(Bytes{N(1), 'X', N(0)}, [&](CSerialStream& s) { back.Serialize(s, 4606); }), 0);
        EXPECT_STREQ(back.Name(), "X");
        EXPECT_STREQ(back.Address(), "");
        EXPECT_STREQ(back.Pin(), "12");
        EXPECT_EQ(back.ProfileCount(), 1);
        EXPECT_EQ(back.IsFromOldVersion(), 0);
    }
    {
        // Twenty services: eighteen are stored, and eighteen restored from a
        // stream that holds twenty.
        CDeviceInfo many;
        std::strcpy(many.iDevice.iAddress, "0B");
        for (int i = 0; i < 20; ++i) {
            TPhoneProfileInfo p;
            p.Reset();
            p.iServiceClass = i;
            p.iChannel = i;
            many.AddProfile(p);
        }
        const Bytes written = Written([&](CSerialStream& s) { many.Serialize(s, 5410); });
        ASSERT_GT(written.size(), 8u);
        EXPECT_EQ(written[6], N(18));
        CDeviceInfo back;
        EXPECT_EQ(ReadBack(written, [&](CSerialStream& s) { back.Serialize(s, 5410); }), 0);
        EXPECT_EQ(back.ProfileCount(), 18);
        Bytes twenty = {N(0), N(2), '0', 'B', N(0), N(0), N(20)};
        for (int i = 0; i < 20; ++i) twenty.insert(twenty.end(), {N(i), N(i), N(-1)});
        const Bytes tail(written.begin() + 7 + 18 * 3, written.end());
        twenty.insert(twenty.end(), tail.begin(), tail.end());
        CDeviceInfo back20;
        int32_t left = -1;
        EXPECT_EQ(ReadBack(twenty, [&](CSerialStream& s) { back20.Serialize(s, 5410); }, &left), 0);
        EXPECT_EQ(left, 0);  // the two extra services were read
        EXPECT_EQ(back20.ProfileCount(), 18);
        EXPECT_EQ(back20.Profile(17).iServiceClass, 17);
    }
    {
        // A text longer than its field marks the stream faulty and stays
        // terminated within its array; raw records are terminated too.
        CDeviceInfo back;
        const Bytes tooLong = {N(70), 'a', 'b'};
        EXPECT_NE(ReadBack(tooLong, [&](CSerialStream& s) { back.Serialize(s, 5410); }), 0);
        EXPECT_LT(std::strlen(back.Name()), 64u);
        Bytes raw(132, 'z');
        CDeviceInfo rawBack;
        (void)ReadBack(raw, [&](CSerialStream& s) { rawBack.Serialize(s, 4601); });
        EXPECT_EQ(std::strlen(rawBack.Name()), 63u);
        EXPECT_EQ(std::strlen(rawBack.Address()), 63u);
    }
}

TEST(DeviceRecords, ServicesTheUnitCannotUseAndTheEffectiveOptions) {
    phonetest::TScratchFolder folder;
    phonetest::THostOfModel host(folder.Path(), 29);
    CDeviceInfo info;
    FillRecord(info);
    TPhoneProfileInfo dialUp;
    dialUp.Reset();
    dialUp.iServiceClass = 0x1103;
    dialUp.iChannel = 1;
    info.AddProfile(dialUp);
    EXPECT_EQ(info.FindProfile(0x111F, -1), 0);
    EXPECT_EQ(info.FindProfile(0x111F, 3), 0);
    EXPECT_EQ(info.FindProfile(0x111F, 4), -1);
    EXPECT_EQ(info.FindProfile(0x1103, -1), 1);
    EXPECT_EQ(info.HasProfile(0x1104), 0);
    EXPECT_EQ(info.PhoneOption1(), 1);
    // A unit without hands-free audio: the hands-free gateway is as good as
    // absent, and non-zero phone classes count as 0.
    host.iModel = 7;
    EXPECT_EQ(info.FindProfile(0x111F, -1), -1);
    EXPECT_EQ(info.HasProfile(0x111F), 0);
    EXPECT_EQ(info.PhoneOption1(), 0);
    EXPECT_EQ(info.PhoneOption2(), 0);
    EXPECT_EQ(info.iPhoneOption1, 1);
    host.iModel = 29;
    info.ForgetProfile(0x111F);
    EXPECT_EQ(info.Profile(0).iServiceClass, -1);
    // The address as a name; a copy is a copy of every member.
    std::strcpy(info.iDevice.iAddress, "00:1A:2B:3C:4D:5E");
    Tbuf<64> name;
    name.CopyZ("phone_");
    info.AppendAddressAsName(name);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.Ptr()), size_t(name.ByteLength())), "phone_001A2B3C4D5E");
    info.SetTag(5);
    CDeviceInfo copy;
    copy.Assign(info);
    EXPECT_EQ(copy.ProfileCount(), 2);
    EXPECT_EQ(copy.Tag(), 5);
    EXPECT_STREQ(copy.iDunSettings.iApn, "ap");
    copy.Clear();
    EXPECT_EQ(copy.Tag(), -1);
    EXPECT_EQ(copy.ProfileCount(), 0);
}

namespace {

CDeviceInfo* Phone(const char* aName, const char* aAddress) {
    auto* info = new CDeviceInfo;
    std::strcpy(info->iDevice.iName, aName);
    std::strcpy(info->iDevice.iAddress, aAddress);
    return info;
}

// A record with names only, in the layout of version 5410.
Bytes Minimal(const char* aName, const char* aAddress) {
    return Cat({Text(aName), Text(aAddress), {N(0), N(0), N(0)}, Bytes(12, N(0)), Bytes(7, N(0)), Bytes(5, N(0))});
}

} // namespace

TEST(PairedPhones, FivePhonesKnownByAddressWithACurrentOne) {
    CPairedPhones list;
    std::unique_ptr<CDeviceInfo> a(Phone("Alice", "00:1A:2B:3C:4D:01"));
    std::unique_ptr<CDeviceInfo> b(Phone("Bob", "00:1A:2B:3C:4D:02"));
    ASSERT_EQ(list.Add(*a), 1);
    ASSERT_EQ(list.Add(*b), 1);
    EXPECT_EQ(list.CurrentIndex(), 1);
    // The same address in other letters replaces the entry.
    std::unique_ptr<CDeviceInfo> bobAgain(Phone("Bob's new", "00:1a:2b:3c:4d:02"));
    EXPECT_EQ(list.Add(*bobAgain), 1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_STREQ(list.NameAt(1), "Bob's new");
    // Five at most: the sixth new phone is refused, a known one still taken.
    for (int i = 3; i <= 5; ++i) {
        char address[32];
        std::snprintf(address, sizeof(address), "00:1A:2B:3C:4D:0%d", i);
        std::unique_ptr<CDeviceInfo> p(Phone("P", address));
        EXPECT_EQ(list.Add(*p), 1);
    }
    std::unique_ptr<CDeviceInfo> sixth(Phone("Six", "00:1A:2B:3C:4D:06"));
    EXPECT_EQ(list.Add(*sixth), 0);
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list.Add(*a), 1);
    EXPECT_EQ(list.CurrentIndex(), 0);
    // A record of no device (no address) is refused.
    std::unique_ptr<CDeviceInfo> nobody(Phone("Nobody", ""));
    EXPECT_EQ(list.Add(*nobody), 0);
    // Removing before the current entry moves it; removing it leaves none.
    CDeviceInfo out;
    EXPECT_EQ(list.Get(3, out), 1);
    EXPECT_EQ(list.CurrentIndex(), 3);
    EXPECT_EQ(list.RemoveAt(1), 1);
    EXPECT_EQ(list.CurrentIndex(), 2);
    EXPECT_EQ(list.Remove(out), 1);
    EXPECT_EQ(list.CurrentIndex(), -1);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Get(9, out), 0);
    EXPECT_STREQ(out.Name(), "");
    EXPECT_EQ(list.RemoveAt(3), 0);
    EXPECT_EQ(list.NameAt(3), nullptr);
    EXPECT_EQ(list.AddressAt(-1), nullptr);
    int32_t index = -1;
    EXPECT_EQ(list.Find(*sixth, index), 0);
    EXPECT_EQ(index, 3);

    // A kept-sorted list sorts by name and follows the added phone.
    CPairedPhones sorted(1);
    std::unique_ptr<CDeviceInfo> zed(Phone("zed", "01")), anna(Phone("Anna", "02")), mia(Phone("Mia", "03"));
    sorted.Add(*zed);
    sorted.Add(*anna);
    EXPECT_EQ(sorted.CurrentIndex(), 0);
    sorted.Add(*mia);
    EXPECT_STREQ(sorted.NameAt(0), "Anna");
    EXPECT_STREQ(sorted.NameAt(1), "Mia");
    EXPECT_STREQ(sorted.NameAt(2), "zed");
    EXPECT_EQ(sorted.CurrentIndex(), 1);
}

TEST(PairedPhones, SerialFormAndADamagedCount) {
    CPairedPhones list;
    std::unique_ptr<CDeviceInfo> a(Phone("A", "1")), b(Phone("B", "2"));
    list.Add(*a);
    list.Add(*b);
    CDeviceInfo current;
    const Bytes golden = Cat({{N(2), N(1)}, Minimal("A", "1"), Minimal("B", "2")});
    EXPECT_EQ(Written([&](CSerialStream& s) { list.Serialize(s, 5410, current); }), golden);
    EXPECT_EQ(Written([&](CSerialStream& s) {
                  CPairedPhones none;
                  none.Serialize(s, 5410, current);
              }),
              (Bytes{N(0)}));

    // The stored current index says which entry the settings' current phone is.
    CPairedPhones back;
    CDeviceInfo backCurrent;
    std::strcpy(backCurrent.iDevice.iName, "stale");
    const Bytes third = Cat({{N(3), N(2)}, Minimal("A", "1"), Minimal("B", "2"), Minimal("C", "3")});
    EXPECT_EQ(ReadBack(third, [&](CSerialStream& s) { back.Serialize(s, 5410, backCurrent); }), 0);
    EXPECT_EQ(back.Count(), 3);
    EXPECT_EQ(back.CurrentIndex(), 2);
    EXPECT_STREQ(backCurrent.Name(), "C");

    // Seven stored phones: five are kept, the two others read and dropped,
    // so that what follows the list is read in step; the stored current
    // index beyond the five names none.
    Bytes seven = {N(7), N(6)};
    for (char c = 'A'; c < 'H'; ++c) {
        const char name[2] = {c, 0};
        const Bytes entry = Minimal(name, name);
        seven.insert(seven.end(), entry.begin(), entry.end());
    }
    seven.push_back(N(77));
    CPairedPhones clamped;
    CDeviceInfo clampedCurrent;
    int32_t after = 0;
    EXPECT_EQ(ReadBack(seven,
                       [&](CSerialStream& s) {
                           clamped.Serialize(s, 5410, clampedCurrent);
                           s.Int(after);
                       }),
              0);
    EXPECT_EQ(clamped.Count(), 5);
    EXPECT_STREQ(clamped.NameAt(4), "E");
    EXPECT_EQ(clamped.CurrentIndex(), -1);
    EXPECT_STREQ(clampedCurrent.Name(), "");
    EXPECT_EQ(after, 77);

    // A negative count is an empty list; a count of a million ends where
    // the data do, with the stream marked faulty and five phones at most.
    CPairedPhones negative;
    EXPECT_EQ(ReadBack(Bytes{N(-3), N(50)}, [&](CSerialStream& s) { negative.Serialize(s, 5410, clampedCurrent); }), 0);
    EXPECT_EQ(negative.Count(), 0);
    Bytes million = {0x09, 0x40, 0x42, 0x0F, N(0)};
    for (int i = 0; i < 8; ++i) {
        const Bytes entry = Minimal("M", "9");
        million.insert(million.end(), entry.begin(), entry.end());
    }
    CPairedPhones huge;
    EXPECT_NE(ReadBack(million, [&](CSerialStream& s) { huge.Serialize(s, 5410, clampedCurrent); }), 0);
    EXPECT_EQ(huge.Count(), 5);
}

TEST(PairedPhones, ThePhonesFolderAndNeverTheDataFolder) {
    namespace fs = std::filesystem;
    phonetest::TScratchFolder folder;
    phonetest::THostOfModel host(folder.Path(), 29);
    const fs::path contacts = fs::path(folder.Path()) / "contacts";
    fs::create_directories(contacts / "001A2B3C4D5E");
    folder.Write("contacts/001A2B3C4D5E/contacts.txt", "x");
    folder.Write("contacts/001A2B3C4D5E/callers.txt", "y");
    folder.Write("contacts/keep.txt", "kept");
    folder.Write("keep-too.txt", "kept");

    // An entry without an address (as a stored list may hold one) and one
    // whose address names another folder delete nothing.
    CPairedPhones list;
    const Bytes stored = Cat({{N(3), N(0)}, {N(1), 'E', N(0)}, Minimal("Up", "../.."), Minimal("Phone", "00:1A:2B:3C:4D:5E")});
    CDeviceInfo current;
    ASSERT_EQ(ReadBack(stored, [&](CSerialStream& s) { list.Serialize(s, 5410, current); }), 0);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.DeleteDeviceFolder(0), 0);
    EXPECT_EQ(list.DeleteDeviceFolder(1), 0);
    EXPECT_TRUE(fs::exists(contacts / "keep.txt"));
    EXPECT_TRUE(fs::exists(fs::path(folder.Path()) / "keep-too.txt"));
    // The phone's own folder goes with its files.
    EXPECT_EQ(list.DeleteDeviceFolder(2), 0);
    EXPECT_FALSE(fs::exists(contacts / "001A2B3C4D5E"));
    EXPECT_TRUE(fs::exists(contacts / "keep.txt"));
    EXPECT_EQ(list.DeleteDeviceFolder(2), 0);  // no folder any more
    EXPECT_EQ(list.DeleteDeviceFolder(7), 0);
}

}  // namespace device_records_test
