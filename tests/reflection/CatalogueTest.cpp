// The interface catalogue and the proxies coded from it: the method table
// against the limits it states, golden messages worked out by hand, every
// method of every interface round-tripped between the two proxies of its
// interface with random and with largest arguments, and the proxies' refusals.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>

#include "ReflectionFakes.h"
#include "reflection/interfaces/MethodTable.h"
#include "reflection/interfaces/Generated.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace catalogue_test {

using namespace reflection;
using namespace reflection_test;

namespace {

using TBytes = std::vector<uint8_t>;

TBytes Hex(const char* aText) {
    TBytes out;
    for (const char* at = aText; *at;) {
        while (*at == ' ') ++at;
        if (!*at) break;
        out.push_back(uint8_t(std::stoul(std::string(at, 2), nullptr, 16)));
        at += 2;
    }
    return out;
}

const TMethodRow& Row(uint16_t aInterface, const char* aName, int32_t aSide = -1) {
    const TMethodRow* row = FindMethodByName(aInterface, aName, aSide);
    if (!row) ADD_FAILURE() << "no method " << aName;
    return *row;
}

// A proxy of the side that implements the method, attached to a capture.
struct TSender {
    explicit TSender(const TMethodRow& aRow) : iProxy(NewProxy(aRow.iInterface, aRow.iImplementedBy)) {
        iProxy->Attach(&iConnection);
    }
    ~TSender() { iProxy->Detach(); }
    int32_t Send(const TMethodRow& aRow, const TArguments& aArguments) { return iProxy->Send(aRow, aArguments); }
    TCapture iConnection;
    std::unique_ptr<CInterfaceProxy> iProxy;
};

// The proxy of the calling side, which delivers the method to a local end
// of the implementing side as a typed call.
struct TReceiver {
    explicit TReceiver(const TMethodRow& aRow)
        : iEnd(aRow.iInterface, aRow.iImplementedBy),
          iProxy(NewProxy(aRow.iInterface, aRow.iImplementedBy == EFemale ? EMale : EFemale)) {
        iProxy->Attach(&iConnection);
        iProxy->PairWithLocal(iEnd.Side());
    }
    ~TReceiver() {
        iProxy->UnpairFromLocal(iEnd.Side());
        iProxy->Detach();
    }
    int32_t Receive(const TBytes& aBytes) { return iProxy->OnUnmarshall(aBytes.data(), uint32_t(aBytes.size())); }
    TCapture iConnection;
    TRecordingEnd iEnd;
    std::unique_ptr<CInterfaceProxy> iProxy;
};

// Values of a type: random ones, or the largest the type holds.
class TValueMaker {
public:
    explicit TValueMaker(uint32_t aSeed, bool aLargest) : iRandom(aSeed), iLargest(aLargest) {}

    TValue Make(const TType& aType) {
        switch (aType.iKind) {
        case EUint8: return TValue::Int(Bits(8));
        case EUint16: return TValue::Int(Bits(16));
        case EUint32: return TValue::Int(Bits(32));
        case EUint64: return TValue::Int(Bits(64));
        case EInt8: return TValue::Int(uint64_t(int64_t(int8_t(Bits(8)))));
        case EInt16: return TValue::Int(uint64_t(int64_t(int16_t(Bits(16)))));
        case EInt32: return TValue::Int(uint64_t(int64_t(int32_t(Bits(32)))));
        case EBool: return TValue::Int(iLargest ? 1 : Bits(1));
        case EText: return TValue::Text(Text(KMaxText));
        case EShortText: return TValue::Text(Text(KMaxShortText));
        case ELongText: return TValue::Text(Text(KMaxLongText));
        case EByteArray: return TValue::Text(Bytes(aType.iSize));
        case EList: {
            const uint32_t count = iLargest ? aType.iSize : uint32_t(Upto(std::min<uint32_t>(aType.iSize, 6)));
            std::vector<TValue> items;
            for (uint32_t i = 0; i < count; ++i) items.push_back(Make(aType.iItems[0]));
            return TValue::Of(std::move(items));
        }
        case EOptional:
            if (!iLargest && Bits(1) == 0) return TValue::Absent();
            return TValue::Optional(Make(aType.iItems[0]));
        case ERecord: {
            std::vector<TValue> fields;
            for (const TType& field : aType.iItems) fields.push_back(Make(field));
            return TValue::Record(std::move(fields));
        }
        case EVariant: {
            // The largest kind when asked for it, else any kind, now and
            // then one that carries nothing.
            size_t pick = 0;
            if (iLargest) {
                for (size_t i = 0; i < aType.iCases.size(); ++i)
                    if (Largest(aType.iCases[i].second) > Largest(aType.iCases[pick].second)) pick = i;
            } else if (Bits(3) == 0) {
                return TValue::Variant(200, {});
            } else {
                pick = size_t(Upto(uint32_t(aType.iCases.size()) - 1));
            }
            std::vector<TValue> fields;
            for (const TType& field : aType.iCases[pick].second) fields.push_back(Make(field));
            return TValue::Variant(aType.iCases[pick].first, std::move(fields));
        }
        }
        return TValue();
    }

private:
    static uint64_t Largest(const std::vector<TType>& aFields) {
        uint64_t sum = 0;
        for (const TType& field : aFields) sum += LargestValue(field);
        return sum;
    }
    uint64_t Bits(int aBits) {
        if (iLargest) return aBits == 64 ? ~0ull : (1ull << aBits) - 1;
        const uint64_t value = (uint64_t(iRandom()) << 32) | iRandom();
        return aBits == 64 ? value : value & ((1ull << aBits) - 1);
    }
    uint64_t Upto(uint32_t aMost) { return aMost == 0 ? 0 : iRandom() % (aMost + 1); }
    std::string Bytes(uint32_t aCount) {
        std::string out(aCount, 0);
        for (char& c : out) c = char(Bits(8));
        return out;
    }
    // A text is NUL-terminated where the interfaces hand it over: any byte
    // but 0.
    std::string Text(uint32_t aMost) {
        std::string out = Bytes(iLargest ? aMost : uint32_t(Upto(40)));
        for (char& c : out)
            if (c == 0) c = 'T';
        return out;
    }

    std::mt19937 iRandom;
    bool iLargest;
};

} // namespace

// Every limit the catalogue states is the largest message its argument
// types can make: a slip in either the types or the limit shows here.
TEST(ReflectionCatalogue, LimitsAreTheLargestMessages) {
    for (int32_t i = 0; i < MethodCount(); ++i) {
        const TMethodRow& row = MethodAt(i);
        EXPECT_EQ(LargestMessage(row), row.iLimit) << row.iInterface << " " << row.iName;
    }
}

// The interfaces with the number of methods of each side, and one number
// space per interface (only CallControl's two sides share theirs).
TEST(ReflectionCatalogue, InterfacesAndMethodNumbers) {
    const struct { uint16_t iInterface; int32_t iFemale; int32_t iMale; } KCounts[] = {
        {34, 1, 2}, {40, 2, 2}, {67, 3, 2}, {68, 1, 1}, {69, 6, 6}, {70, 8, 6}, {71, 7, 4},
        {72, 4, 4}, {73, 6, 3}, {74, 6, 6}, {75, 1, 1}, {77, 3, 0}, {78, 2, 4}, {80, 2, 2}};
    ASSERT_EQ(InterfaceCount(), 14);
    int32_t total = 0;
    for (const auto& expected : KCounts) {
        ASSERT_NE(FindInterface(expected.iInterface), nullptr);
        int32_t female = 0, male = 0;
        std::set<std::pair<int32_t, uint8_t>> numbers;
        std::set<uint8_t> either;
        for (int32_t i = 0; i < MethodCount(); ++i) {
            const TMethodRow& row = MethodAt(i);
            if (row.iInterface != expected.iInterface) continue;
            (row.iImplementedBy == EFemale ? female : male)++;
            EXPECT_TRUE(numbers.insert({row.iImplementedBy, row.iNumber}).second) << row.iName;
            const bool fresh = either.insert(row.iNumber).second;
            EXPECT_TRUE(fresh || expected.iInterface == 69) << expected.iInterface << " number " << int(row.iNumber);
            EXPECT_TRUE(row.iNumber <= 19 || (expected.iInterface == 70 && row.iNumber == 127));
        }
        EXPECT_EQ(female, expected.iFemale) << expected.iInterface;
        EXPECT_EQ(male, expected.iMale) << expected.iInterface;
        total += female + male;
    }
    EXPECT_EQ(total, MethodCount());
}

// Messages worked out by hand from the method tables. The route information
// with all three parts absent is 8 bytes (header 3, request 2, three
// presence bytes), not 6 as one might count leaving out the request.
TEST(ReflectionCatalogue, GoldenMessages) {
    const TValue none = TValue::Absent();
    const struct {
        uint16_t iInterface;
        const char* iMethod;
        int32_t iSide;
        TArguments iArguments;
        const char* iBytes;
    } KCases[] = {
        {74, "SelectRoute", EFemale, {TValue::Int(5), TValue::Int(2)}, "4A 00 0A 05 00 02 00"},
        {71, "GetPosition", EFemale, {TValue::Int(258), TValue::Int(2)}, "47 00 0A 02 01 00 00 02"},
        {40, "SettingValue", EMale, {TValue::Int(7), TValue::Int(2), TValue::Variant(2, {TValue::Int(600)})},
         "28 00 07 07 02 00 00 00 02 58 02 00 00"},
        {40, "SettingsChanged", EMale, {}, "28 00 04"},
        {69, "Hangup", EMale, {TValue::Int(130), TValue::Int(4)}, "45 00 02 82 04"},
        {70, "Commit", EFemale, {TValue::Int(129)}, "46 00 11 81"},
        {70, "Reply", EMale, {TValue::Int(3), TValue::Int(uint64_t(-16))}, "46 00 7F 03 00 F0"},
        {67, "Challenge", EMale, {TValue::Of({}), TValue::Text("ABCDEFGH")}, "43 00 02 00 41 42 43 44 45 46 47 48"},
        {74, "RouteInfo", EMale, {TValue::Int(9), none, none, none}, "4A 00 0C 09 00 00 00 00"},
        {70, "SetProperty", EFemale, {TValue::Int(1), TValue::Int(2), TValue::Int(3), TValue::Variant(5, {TValue::Int(300)})},
         "46 00 0D 01 02 03 05 2C 01"},
        {70, "SetProperty", EFemale, {TValue::Int(1), TValue::Int(2), TValue::Int(3), TValue::Variant(9, {})},
         "46 00 0D 01 02 03 09"},
        {73, "LocationDescription", EMale, {TValue::Int(1), TValue::Text("")}, "49 00 06 01 00 00 00 00 00 00 00"},
        {77, "RegisterDevice", EFemale,
         {TValue::Record({TValue::Int(1), none, TValue::Of({TValue::Record({TValue::Int(0x30), TValue::Variant(5, {})})})})},
         "4D 00 01 01 00 01 30 05"},
        {74, "RouteItems", EMale, {TValue::Int(1), TValue::Of({TValue::Variant(3, {})})}, "4A 00 03 01 00 01 03"},
        {74, "ReleaseLocations", EFemale, {TValue::Of({})}, "4A 00 08 00"},
        {78, "RouteBuilt", EMale, {TValue::Int(1), none, TValue::Int(1)}, "4E 00 05 01 00 00 01"},
        {67, "Response", EFemale, {TValue::Text("12345678"), TValue::Text("abcdefghij")},
         "43 00 03 31 32 33 34 35 36 37 38 61 62 63 64 65 66 67 68 69 6A"},
    };
    for (const auto& c : KCases) {
        const TMethodRow& row = Row(c.iInterface, c.iMethod, c.iSide);
        TSender sender(row);
        ASSERT_EQ(sender.Send(row, c.iArguments), KReflectionOk) << c.iMethod;
        ASSERT_EQ(sender.iConnection.iSent.size(), 1u);
        EXPECT_EQ(sender.iConnection.iSent[0], Hex(c.iBytes)) << c.iMethod;
        // And back: the receiving proxy delivers what was sent.
        TReceiver receiver(row);
        EXPECT_EQ(receiver.Receive(sender.iConnection.iSent[0]), KReflectionOk) << c.iMethod;
        const std::vector<TDelivery> delivered = receiver.iEnd.Deliveries();
        ASSERT_EQ(delivered.size(), 1u);
        EXPECT_EQ(delivered[0].iMethod, &row);
        EXPECT_TRUE(delivered[0].iArguments == c.iArguments) << c.iMethod;
    }
    // A setting text of 255 bytes fills the method's limit exactly.
    const TMethodRow& set = Row(80, "SetSetting");
    TSender sender(set);
    EXPECT_EQ(sender.Send(set, {TValue::Int(1), TValue::Int(2), TValue::Variant(3, {TValue::Text(std::string(255, 'x'))})}), 0);
    EXPECT_EQ(sender.iConnection.iSent.back().size(), 265u);
    EXPECT_EQ(sender.Send(set, {TValue::Int(1), TValue::Int(2), TValue::Variant(3, {TValue::Text(std::string(256, 'x'))})}),
              KReflectionCoding);
    EXPECT_EQ(sender.iConnection.iSent.size(), 1u);
}

// Every method of every interface, sent by the proxy of its side and
// delivered by the proxy of the other: random arguments, the largest ones,
// every shortened copy (refused as undecodable, the end not called) and a
// copy with bytes after the last argument (delivered as it was).
TEST(ReflectionCatalogue, EveryMethodRoundTrips) {
    for (int32_t i = 0; i < MethodCount(); ++i) {
        const TMethodRow& row = MethodAt(i);
        for (int32_t round = 0; round < 13; ++round) {
            const bool largest = round == 12;
            TValueMaker maker(uint32_t(i * 100 + round), largest);
            TArguments arguments;
            for (const TType& type : ArgumentTypes(row)) arguments.push_back(maker.Make(type));
            TSender sender(row);
            ASSERT_EQ(sender.Send(row, arguments), KReflectionOk) << row.iName << " round " << round;
            const TBytes message = sender.iConnection.iSent.at(0);
            if (largest) EXPECT_EQ(message.size(), row.iLimit) << row.iName;
            TReceiver receiver(row);
            ASSERT_EQ(receiver.Receive(message), KReflectionOk) << row.iName;
            // Deliveries() decodes every message again: asked once each time.
            const std::vector<TDelivery> first = receiver.iEnd.Deliveries();
            ASSERT_EQ(first.size(), 1u);
            EXPECT_TRUE(first[0].iArguments == arguments) << row.iName << " round " << round;

            TBytes longer = message;
            longer.insert(longer.end(), {1, 2, 3});
            EXPECT_EQ(receiver.Receive(longer), KReflectionOk);
            const std::vector<TDelivery> second = receiver.iEnd.Deliveries();
            ASSERT_EQ(second.size(), 2u);
            EXPECT_TRUE(second[1].iArguments == arguments);
            if (largest || round == 0) {
                // Every cut of a short message; of a long one, cuts spread
                // over it and every cut of its last bytes.
                std::vector<size_t> cuts;
                for (size_t cut = 0; cut < message.size(); ++cut)
                    if (message.size() <= 4096 || cut % (message.size() / 8) == 0 || cut + 16 >= message.size())
                        cuts.push_back(cut);
                for (size_t cut : cuts) {
                    const TBytes shorter(message.begin(), message.begin() + long(cut));
                    EXPECT_EQ(receiver.Receive(shorter), KReflectionNotSent) << row.iName << " cut at " << cut;
                }
                EXPECT_EQ(receiver.iEnd.Deliveries().size(), 2u) << row.iName;
            }
        }
    }
}

// Limits at the sender (result 3, nothing sent) and at the receiver (5 for
// a length over its maximum, 4 for what cannot be read).
TEST(ReflectionCatalogue, LimitCases) {
    const TMethodRow& call = Row(69, "Call", EFemale);
    TSender sender(call);
    EXPECT_EQ(sender.Send(call, {TValue::Int(1), TValue::Text(std::string(1020, 'a'))}), KReflectionOk);
    EXPECT_EQ(sender.iConnection.iSent.back().size(), 3u + 1 + 1022);
    EXPECT_EQ(sender.Send(call, {TValue::Int(1), TValue::Text(std::string(1021, 'a'))}), KReflectionCoding);
    EXPECT_EQ(sender.Send(call, {TValue::Int(1), TValue::Absent()}), KReflectionCoding);
    EXPECT_EQ(sender.Send(call, {TValue::Int(1)}), KReflectionCoding);  // an argument missing
    EXPECT_EQ(sender.iConnection.iSent.size(), 1u);

    const TMethodRow& tones = Row(69, "SendTones", EFemale);
    TValue countWithoutElements = TValue::Absent();
    countWithoutElements.iInt = 2;
    EXPECT_EQ(sender.Send(tones, {TValue::Int(1), countWithoutElements}), KReflectionCoding);
    EXPECT_EQ(sender.Send(tones, {TValue::Int(1), TValue::Of({})}), KReflectionOk);
    EXPECT_EQ(sender.iConnection.iSent.back(), Hex("45 00 05 01 00"));

    const TMethodRow& report = Row(77, "Report");
    TSender hid(report);
    auto keys = [](int aCount) {
        std::vector<TValue> list;
        for (int k = 0; k < aCount; ++k) list.push_back(TValue::Int(uint64_t(4 + k)));
        return TValue::Record({TValue::Int(1), TValue::Int(6), TValue::Variant(0, {TValue::Of(list), TValue::Int(0)})});
    };
    EXPECT_EQ(hid.Send(report, {keys(6)}), KReflectionOk);
    EXPECT_EQ(hid.iConnection.iSent.back().size(), 20u);
    EXPECT_EQ(hid.Send(report, {keys(7)}), KReflectionCoding);

    // Received: one receiver per interface, fed hand-made messages.
    const struct {
        uint16_t iInterface;
        const char* iMethod;
        int32_t iSide;
        const char* iBytes;
        int32_t iAnswer;
    } KReceived[] = {
        {69, "Call", EFemale, "45 00 00 01 FD 03", KReflectionRefused},                  // text length 1021
        {69, "Call", EFemale, "45 00 00 01 FF FF", KReflectionRefused},                  // the largest length field
        {69, "Call", EFemale, "45 00 00 01 FC 03 41", KReflectionNotSent},               // 1020 announced, 1 there
        {77, "Report", EFemale, "4D 00 03 01 06 00 07 04 05 06 07 08 09 0A 00", KReflectionRefused},  // 7 keys
        {77, "Report", EFemale, "4D 00 03 01 06 00 FF", KReflectionRefused},             // count 255
        {73, "LocationDescription", EMale, "49 00 06 01 00 00 00 FD FF 03 00", KReflectionRefused},
        {73, "LocationDescription", EMale, "49 00 06 01 00 00 00 FF FF FF FF", KReflectionRefused},
        {73, "LocationDescription", EMale, "49 00 06 01 00 00 00 FC FF 03 00 41", KReflectionNotSent},
        {67, "RequestAuthentication", EFemale, "43 00 01 FF", KReflectionNotSent},       // 255 entries announced
        {67, "RequestAuthentication", EFemale, "43 00 01 01 FF FF 00 00", KReflectionRefused},
        {34, "SetSensorEnabled", EFemale, "22 00 01 01 00 02", KReflectionNotSent},      // bool byte 2
        {34, "SetSensorEnabled", EFemale, "22 00 01 01 00 01", KReflectionOk},
        {71, "LocationCopied", EMale, "47 00 08 01 00 07 05 00 00 00", KReflectionOk},   // presence byte 7
        {70, "SetProperty", EFemale, "46 00 0D 01 02 03 08 FD 03", KReflectionRefused},  // focus text 1021
        {40, "SetSetting", EFemale, "28 00 05 01 02 00 00 00 03 FF 41", KReflectionNotSent},
    };
    for (const auto& c : KReceived) {
        const TMethodRow& row = Row(c.iInterface, c.iMethod, c.iSide);
        TReceiver receiver(row);
        EXPECT_EQ(receiver.Receive(Hex(c.iBytes)), c.iAnswer) << c.iMethod << " " << c.iBytes;
        const std::vector<TDelivery> delivered = receiver.iEnd.Deliveries();
        EXPECT_EQ(delivered.size(), c.iAnswer == KReflectionOk ? 1u : 0u) << c.iBytes;
        if (c.iAnswer == KReflectionOk && c.iInterface == 71) {
            ASSERT_EQ(delivered[0].iArguments[1].iItems.size(), 1u);
            EXPECT_EQ(delivered[0].iArguments[1].iItems[0].iInt, 5u);
        }
    }
}

// The proxies' own rules: no connection, no peer, the wrong interface or
// direction, the HidReport Female proxy, a refusing peer, and the pairing.
TEST(ReflectionCatalogue, ProxyRules) {
    const TMethodRow& select = Row(74, "SelectRoute");
    generated::CiRouteFemaleProxy route;
    EXPECT_EQ(route.Send(select, {TValue::Int(1), TValue::Int(2)}), KReflectionNoConnection);
    TCapture connection;
    route.Attach(&connection);
    EXPECT_EQ(connection.iCallback, &route);
    EXPECT_EQ(route.Send(select, {TValue::Int(1), TValue::Int(2)}), KReflectionOk);
    connection.iSendAnswer = 2;
    EXPECT_EQ(route.Send(select, {TValue::Int(1), TValue::Int(2)}), KReflectionNotSent);
    EXPECT_EQ(route.Detach(), &connection);
    EXPECT_EQ(connection.iCallback, nullptr);
    EXPECT_EQ(route.Send(select, {TValue::Int(1), TValue::Int(2)}), KReflectionNoConnection);

    // Without a peer nothing is looked at; with one, a Female method number
    // arriving at a Female proxy and another interface's message are not its.
    route.Attach(&connection);
    const TBytes active = Hex("4A 00 01 05 00 01 02 00");
    EXPECT_EQ(route.OnUnmarshall(active.data(), uint32_t(active.size())), KReflectionNotSent);
    TRouteMale male;
    route.RegisterPeer(&male);
    EXPECT_TRUE(male.iRegistered.empty());  // a Female proxy does not tell its peer
    EXPECT_EQ(route.OnUnmarshall(active.data(), uint32_t(active.size())), KReflectionOk);
    // Delivered as a typed call, the proxy as the caller.
    ASSERT_EQ(male.iCallers.size(), 1u);
    EXPECT_EQ(male.iCallers[0], static_cast<IRouteFemale*>(&route));
    EXPECT_EQ(male.iActive[0], std::make_pair(uint16_t(5), int32_t(2)));
    // The typed methods code what Send codes.
    connection.iSendAnswer = 0;
    EXPECT_EQ(route.SelectRoute(&male, 5, 2), KReflectionOk);
    EXPECT_EQ(connection.iSent.back(), Hex("4A 00 0A 05 00 02 00"));
    const TBytes own = Hex("4A 00 0A 05 00 02 00");
    EXPECT_EQ(route.OnUnmarshall(own.data(), uint32_t(own.size())), KReflectionNotSent);
    const TBytes other = Hex("47 00 01 05 00 01 02 00");
    EXPECT_EQ(route.OnUnmarshall(other.data(), uint32_t(other.size())), KReflectionNotSent);
    male.iAnswer = 1;
    EXPECT_EQ(route.OnUnmarshall(active.data(), uint32_t(active.size())), KReflectionNotSent);
    EXPECT_EQ(male.iCallers.size(), 2u);

    // The HidReport Female proxy delivers nothing at all.
    generated::CiHidReportFemaleProxy hid;
    hid.Attach(&connection);
    THidReportMale hidMale;
    hid.RegisterPeer(&hidMale);
    for (const char* bytes : {"4D 00 01 01 00 00", "4D 00 02 01", "4D 00 03 01 01 05", "4D 00 00"}) {
        const TBytes message = Hex(bytes);
        EXPECT_EQ(hid.OnUnmarshall(message.data(), uint32_t(message.size())), KReflectionNotSent) << bytes;
    }
    hid.Detach();

    // A Male proxy registers itself with the local Female, once.
    generated::CiSettingsMaleProxy settings;
    TCapture settingsConnection;
    settings.Attach(&settingsConnection);
    TSettingsFemale female;
    settings.RegisterPeer(&female);
    settings.RegisterPeer(&female);
    ASSERT_EQ(female.iRegistered.size(), 1u);
    EXPECT_EQ(female.iRegistered[0], static_cast<ISettingsMale*>(&settings));
    EXPECT_EQ(settingsConnection.iAttached, 1);
    // Deleting an attached proxy with a peer reports the peer gone once and
    // clears the callback.
    {
        auto doomed = std::make_unique<generated::CiRouteFemaleProxy>();
        TCapture doomedConnection;
        doomed->Attach(&doomedConnection);
        doomed->RegisterPeer(&male);
        doomed.reset();
        EXPECT_EQ(doomedConnection.iDetached, 1);
        EXPECT_EQ(doomedConnection.iCallback, nullptr);
    }
    settings.UnregisterPeer(&female);
    ASSERT_EQ(female.iUnregistered.size(), 1u);
    EXPECT_EQ(settingsConnection.iDetached, 1);
    settings.Detach();
    route.Detach();
}

// The typed methods of the proxies: what they code from typed arguments and
// what they refuse before anything is sent (an absent text or record, a text
// over its maximum, a count without elements, a seventh key), and the two
// ways a setting text is held.
TEST(ReflectionCatalogue, TypedMethodsCodeAndRefuse) {
    TCapture connection;
    generated::CiCallControlMaleProxy call;
    call.Attach(&connection);
    const std::string longest(1020, 'a');
    EXPECT_EQ(call.Call(nullptr, 1, longest.c_str()), KReflectionOk);
    EXPECT_EQ(connection.iSent.back().size(), 3u + 1 + 1022);
    const std::string over(1021, 'a');
    EXPECT_EQ(call.Call(nullptr, 1, over.c_str()), KReflectionCoding);
    EXPECT_EQ(call.Call(nullptr, 1, nullptr), KReflectionCoding);
    const uint8_t tones[] = {1, 14, 15};
    EXPECT_EQ(call.SendTones(nullptr, 7, {3, tones}), KReflectionOk);
    EXPECT_EQ(connection.iSent.back(), Hex("45 00 05 07 03 01 0E 0F"));
    EXPECT_EQ(call.SendTones(nullptr, 7, {2, nullptr}), KReflectionCoding);
    EXPECT_EQ(call.Hangup(nullptr, 130, 4), KReflectionOk);
    EXPECT_EQ(connection.iSent.back(), Hex("45 00 02 82 04"));
    EXPECT_EQ(connection.iSent.size(), 3u);
    call.Detach();

    generated::CiHidReportFemaleProxy hid;
    hid.Attach(&connection);
    const uint16_t keys[7] = {4, 5, 6, 7, 8, 9, 10};
    THidReport report;
    report.iDevice = 1;
    report.iReport = 6;
    report.iKind = 0;
    report.iKeys = {6, keys};
    EXPECT_EQ(hid.Report(nullptr, &report), KReflectionOk);
    EXPECT_EQ(connection.iSent.back().size(), 20u);
    report.iKeys = {7, keys};
    EXPECT_EQ(hid.Report(nullptr, &report), KReflectionCoding);
    EXPECT_EQ(hid.Report(nullptr, nullptr), KReflectionCoding);
    report.iKind = 2;
    report.iState = 0x80;
    report.iX = 300;
    report.iY = 2;
    EXPECT_EQ(hid.Report(nullptr, &report), KReflectionOk);
    EXPECT_EQ(connection.iSent.back(), Hex("4D 00 03 01 06 02 80 2C 01 02 00"));
    hid.Detach();

    // Setting holds a text by pointer and refuses 256 bytes; Settings holds
    // a length byte and the bytes, and delivers them so.
    generated::CiSettingFemaleProxy setting;
    setting.Attach(&connection);
    const std::string text256(256, 'x');
    TSettingValue pointed;
    pointed.iType = 3;
    pointed.iText = text256.c_str();
    const size_t before = connection.iSent.size();
    EXPECT_EQ(setting.SetSetting(nullptr, 1, 2, &pointed), KReflectionCoding);
    pointed.iText = "km";
    EXPECT_EQ(setting.SetSetting(nullptr, 1, 2, &pointed), KReflectionOk);
    EXPECT_EQ(connection.iSent.size(), before + 1);
    EXPECT_EQ(connection.iSent.back(), Hex("50 00 05 01 02 00 00 00 03 02 6B 6D"));
    setting.Detach();

    const TBytes message = Hex("28 00 05 01 02 00 00 00 03 02 6B 6D");
    generated::CiSettingsMaleProxy settings;
    struct THeld : TSettingsFemale {
        int32_t SetSetting(ISettingsMale*, uint8_t, uint32_t, const TSettingsValue* aValue) override {
            iHeld.assign(aValue->iText, aValue->iText + 1 + aValue->iText[0]);
            iType = aValue->iType;
            return 0;
        }
        std::vector<uint8_t> iHeld;
        int32_t iType = -1;
    } held;
    settings.Attach(&connection);
    settings.RegisterPeer(&held);
    EXPECT_EQ(settings.OnUnmarshall(message.data(), uint32_t(message.size())), KReflectionOk);
    EXPECT_EQ(held.iType, 3);
    EXPECT_EQ(held.iHeld, (std::vector<uint8_t>{2, 'k', 'm'}));
    settings.UnregisterPeer(&held);
    settings.Detach();
}

}  // namespace catalogue_test
