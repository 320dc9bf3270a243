#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "foundation/stream/SerialStream.h"
#include "foundation/time/DateTime.h"
#include "services/request/Request.h"
#include "services/request/RequestEncoding.h"
#include "services/request/RequestHandler.h"
#include "services/tagged/MessageParser.h"
#include "services/transfer/AsyncHttpRequest.h"
#include "services/transfer/WaitEvent.h"
#include "services/xmsg/XMsgReply.h"
#include "tests/services/ServicesTestHost.h"
#include "tests/services/ServicesTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace request_core_test {

using namespace services_test;

namespace {

std::string Encoded(const Tdes& aText) {
    TByteBuffer out;
    EXPECT_EQ(UrlEncodeText(aText, out), 1);
    return ToText(out);
}

std::string QueryOf(const CRequest& aRequest) {
    return std::string(reinterpret_cast<const char*>(aRequest.iQuery.Data()), size_t(aRequest.iQuery.Length()));
}

} // namespace

TEST(RequestEncoding, UrlEncodingBase64AndBlocks) {
    EXPECT_EQ(Encoded(Tptr("Ab9")), "Ab9");
    EXPECT_EQ(Encoded(Tptr("a b-c.d_e")), "a%20b%2dc%2ed%5fe");
    EXPECT_EQ(Encoded(Tptr("100%")), "100%26%23%780025");
    EXPECT_EQ(Encoded(Tptr("\xE9")), "%e9");
    const uint16_t wide[] = {'x', 0x4E2D, 0x20AC};
    Tbuf<32> text;
    text.FromCodeArray(wide, 3);
    EXPECT_EQ(Encoded(text), "x%26%23%784e2d%26%23%7820ac");
    // And back.
    Tbuf<64> decoded;
    const std::string encoded = Encoded(text);
    UrlDecodeText(reinterpret_cast<const uint8_t*>(encoded.data()), int32_t(encoded.size()), decoded);
    ASSERT_EQ(decoded.Length(), 3);
    EXPECT_EQ(DecodeWideChar(decoded.CharAt(1)), 0x4E2Du);
    const char plain[] = "%41%26%23%780025z";
    UrlDecodeText(reinterpret_cast<const uint8_t*>(plain), int32_t(sizeof plain - 1), decoded);
    EXPECT_EQ(decoded.Length(), 3);
    EXPECT_EQ(decoded.CharAt(0), uint32_t('A'));
    EXPECT_EQ(decoded.CharAt(1), uint32_t('%'));

    const struct { const char* plain; const char* base64; } vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& v : vectors) {
        TByteBuffer out;
        Base64Encode(reinterpret_cast<const uint8_t*>(v.plain), int32_t(std::strlen(v.plain)), out);
        EXPECT_EQ(ToText(out), v.base64);
        TByteBuffer back;
        ASSERT_EQ(Base64Decode(out.Data(), out.Length(), back), 1);
        EXPECT_EQ(ToText(back), v.plain);
    }
    TByteBuffer bad;
    for (const char* text : {"Zm9", "Zm=v", "Z!9v", "=m9v"})
        EXPECT_EQ(Base64Decode(reinterpret_cast<const uint8_t*>(text), int32_t(std::strlen(text)), bad), 0) << text;

    // Blocks: zero padding to 8, standard Blowfish (the published vector).
    TByteBuffer cipher;
    const uint8_t zeros[8] = {};
    ASSERT_EQ(EncipherWithKey(cipher, zeros, 8, zeros, 8, true), 1);
    EXPECT_EQ(ToText(cipher), "4ef997456198dd78");
    TByteBuffer padded;
    EncipherWithKey(padded, reinterpret_cast<const uint8_t*>("abc"), 3, zeros, 8, false);
    EXPECT_EQ(padded.Length(), 8);
    EXPECT_EQ(DecipherWithKey(padded.Data(), 8, zeros, 8), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(padded.Data()), 3), "abc");
    EXPECT_EQ(padded[3], 0);
    EXPECT_EQ(DecipherWithKey(padded.Data(), 7, zeros, 8), 0);
    char hex[33];
    Md5Hex(reinterpret_cast<const uint8_t*>("abc"), 3, hex);
    EXPECT_STREQ(hex, "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Requests, ArgumentsListsAndAddresses) {
    CRequest request;
    request.AddBooleanArgument(false);
    request.AddIntegerArgument(-42);
    request.AddPointArgument(3, -4);
    request.AddAreaArgument(TRect(1, 2, 3, 4));
    CRequest::CStringList list;
    EXPECT_EQ(list.Append("a"), KErrNone);
    list.AppendArea(TRect(5, 6, 7, 8));
    request.AddTextListArgument(list);
    request.AddTextArgument("x y");
    EXPECT_STREQ(request.TypeLetters(), "BILLTS");
    const char* values[] = {"0", "-42", "3x-4", "1x2x3x4", "a,5x6x7x8", "x%20y"};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(Text(request.ArgumentValue(i)), values[i]);
    EXPECT_EQ(Text(request.ArgumentName(5)), "p");
    EXPECT_EQ(request.ArgumentName(0).ByteLength(), 0);
    for (int32_t i = 6; i < 40; ++i) request.AddIntegerArgument(i);
    EXPECT_EQ(request.ArgumentCount(), 32);  // a 33rd is refused
    EXPECT_EQ(Text(request.ArgumentValue(31)), "31");
    request.ClearArguments();
    EXPECT_EQ(request.ArgumentCount(), 0);

    // The list holds 1,024 characters; an item beyond is refused whole.
    CRequest::CStringList full;
    const std::string item(1020, 'q');
    EXPECT_EQ(full.Append(item.c_str()), KErrNone);
    EXPECT_EQ(full.Append("abcd"), KErrNoMemory);
    EXPECT_EQ(std::strlen(full.Text()), 1020u);
    EXPECT_EQ(full.Append("abc"), KErrNone);
    EXPECT_EQ(std::strlen(full.Text()), 1024u);

    const struct { const char* address; int32_t ok; const char* host; int32_t port; const char* path; } urls[] = {
        {"http://example.test:8080/a/b?c", 1, "example.test", 8080, "/a/b?c"},
        {"http://127.0.0.1/", 1, "127.0.0.1", 0, "/"},
        {"HTTPS://h/x", 1, "h", 0, "/x"},
        {"http://example.test", 0, "", 0, ""},
        {"example.test/a", 0, "", 0, ""},
        {"://h/x", 0, "", 0, ""},
    };
    for (const auto& u : urls) {
        Tbuf<64> host, path;
        int32_t port = -1;
        EXPECT_EQ(CRequest::SplitUrl(Tptr(u.address), host, port, path), u.ok) << u.address;
        if (!u.ok) continue;
        EXPECT_EQ(Text(host), u.host);
        EXPECT_EQ(port, u.port);
        EXPECT_EQ(Text(path), u.path);
    }
    EXPECT_EQ(CRequest::ClassifyUrl(Tptr("HTTP://x/")), CRequest::EUrlHttp);
    EXPECT_EQ(CRequest::ClassifyUrl(Tptr("https://x/")), CRequest::EUrlHttp);
    EXPECT_EQ(CRequest::ClassifyUrl(Tptr("ftp://x/")), CRequest::EUrlPlain);
    CRequest secure;
    secure.SetUrlKind(CRequest::EUrlSecureScript);
    EXPECT_EQ(secure.iSecure, 1);
    secure.SetHostFromUrl(Tptr("http://h:81/p"));
    EXPECT_EQ(Text(secure.iHost), "h");
    EXPECT_EQ(secure.iPort, 81);
    secure.SetHostFromUrl(Tptr(""));
    EXPECT_EQ(Text(secure.iHost), "h");  // an empty address changes nothing
}

TEST(Requests, QueryFormsNamedAndSigned) {
    TOnlineWorld world;
    // Named substitution: only right after "&" or "?" and right before "=".
    CRequest named;
    named.Setup(&world.iConnection, 16, CRequest::ETypeRawReply, "", "");
    named.SetQuery("mp=&p=&k=v");
    named.AddStringArgument("p", Tptr("A B"));
    named.AddStringArgument("absent", Tptr("zz"));
    named.AddIntegerArgument(5);  // no name: skipped
    named.iPath.Append("/x", 2);
    ASSERT_TRUE(named.ComposeQuery(world.iIdentity));
    EXPECT_EQ(QueryOf(named), "/x?mp=&p=A%20B&k=v");
    CRequest bare;
    bare.Setup(&world.iConnection, 16, CRequest::ETypeXMsgReply, "", "");
    bare.iPath.Append("/only", 5);
    ASSERT_TRUE(bare.ComposeQuery(world.iIdentity));
    EXPECT_EQ(QueryOf(bare), "/only");

    // A service query without arguments has no "&t="; with three, the
    // letters and p1 to p3 in order.
    CRequest none;
    none.Setup(&world.iConnection, 7, CRequest::ETypeServiceQuery, "md", "glr");
    none.iPath.Append("/s", 2);
    ASSERT_TRUE(none.ComposeQuery(world.iIdentity));
    const std::string q = QueryOf(none);
    EXPECT_EQ(q.rfind(std::string("/s?u=") + KMuid + "&a=md&m=glr&r=2&z=", 0), 0u) << q;
    EXPECT_EQ(q.find("&t="), std::string::npos);
    EXPECT_NE(q.find("&x="), std::string::npos);
    CRequest three;
    three.Setup(&world.iConnection, 7, CRequest::ETypeServiceQuery, "md", "glr");
    three.AddTextArgument("a");
    three.AddIntegerArgument(-1);
    three.AddPointArgument(1, 2);
    ASSERT_TRUE(three.ComposeQuery(world.iIdentity));
    EXPECT_EQ(QueryOf(three).rfind(std::string("?u=") + KMuid + "&a=md&m=glr&r=2&t=SIL&p1=a&p2=-1&p3=1x2&z=", 0), 0u);
    // The signature: the query before "&x=" hashed, enciphered under the
    // signing key, written in Base64 and URL-encoded.
    const std::string signedQuery = QueryOf(three).substr(1);
    const size_t x = signedQuery.find("&x=");
    uint8_t signKey[16];
    world.iIdentity.SignKey(7, Tptr("S3ss10nKeyOfTheTe"), signKey);
    TByteBuffer signature;
    SignQuery(reinterpret_cast<const uint8_t*>(signedQuery.data()), int32_t(x), signKey, 16, false, signature);
    TByteBuffer urlSignature;
    UrlEncodeBytes(signature.Data(), signature.Length(), urlSignature);
    EXPECT_EQ(signedQuery.substr(x + 3), ToText(urlSignature));
    // Without a session key: no query.
    world.iIdentity.SessionKey().Clear();
    EXPECT_FALSE(three.ComposeQuery(world.iIdentity));
    EXPECT_EQ(three.iQuery.Length(), 0);
    // Another request type composes nothing.
    CRequest backEnd;
    backEnd.Setup(&world.iConnection, 30, CRequest::ETypeBackEnd, "", "");
    EXPECT_FALSE(backEnd.ComposeQuery(world.iIdentity));
}

TEST(ServiceDirectory, TextFormLocationFilesAndTheTables) {
    TOnlineWorld world;
    CServiceDiscovery& directory = world.iIdentity.Directory();
    const std::string text =
        "WEATHER2\nWEATHER|first\nOTHER|x\n\nMESSAGE|entry-after-empty-line\nMESSAGE|m\n\n"
        "SPD_MD\nMD|http://a/b\r\n\nLOGON\nLOGON|no-line-feed";
    directory.SetText(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()));
    EXPECT_EQ(Text(directory.ServiceUrl(18)), "first");
    // A line behind an empty line is a header: "MESSAGE|entry-after-empty-line" names a block.
    EXPECT_EQ(directory.ServiceUrl(13).ByteLength(), 0);
    EXPECT_EQ(Text(directory.Lookup(Tptr("MESSAGE|entry-after-empty-line"), Tptr("MESSAGE"))), "m");
    // Carriage returns stay; the last line without its line feed is never read.
    EXPECT_EQ(Text(directory.ServiceUrl(7)), "http://a/b\r");
    EXPECT_EQ(directory.ServiceUrl(15).ByteLength(), 0);
    // The directory itself and the back end's directory.
    EXPECT_EQ(Text(directory.ServiceUrl(16)), "http://directory.navigator.invalid/proxy/directory.php");
    EXPECT_EQ(Text(directory.DirectoryUrl(49)), "http://directory.navigator.invalid/services/directory.php");
    test::WriteBytes(world.Os("ambroskdiscovery.txt"), "backend.test\n\n");
    EXPECT_EQ(Text(directory.DirectoryUrl(49)), "http://directory.navigator.invalid/services/directory.php");
    test::WriteBytes(world.Os("ambroskdiscovery.txt"), "backend.test\t\n/svc/dir.php?x=1\n");
    EXPECT_EQ(Text(directory.DirectoryUrl(49)), "http://backend.test/svc/dir.php");
    // A host line too long for a host gives the built-in address: the rest
    // of it is not taken for the path.
    test::WriteBytes(world.Os("ambroskdiscovery.txt"), std::string(100, 'h') + "\n/svc/dir.php\n");
    EXPECT_EQ(Text(directory.DirectoryUrl(49)), "http://directory.navigator.invalid/services/directory.php");

    // Kept with the settings: written and read back.
    uint8_t memory[1024];
    CSerialStream out;
    out.OpenMemory(true, memory, sizeof memory);
    directory.Serialize(out);
    const int32_t used = out.Position();
    out.Close();
    directory.Clear();
    EXPECT_FALSE(directory.HasText());
    CSerialStream in;
    in.OpenMemory(false, memory, used);
    directory.Serialize(in);
    EXPECT_EQ(std::string(directory.Text()), text);
    // A length beyond the stream is an error, not an allocation.
    const uint8_t lying[] = {0xFF, 0xFF, 0xFF, 0x7F, 'a'};
    CSerialStream bad;
    bad.OpenMemory(false, const_cast<uint8_t*>(lying), int32_t(sizeof lying));
    directory.Serialize(bad);
    EXPECT_NE(bad.Error(), 0);
    EXPECT_FALSE(directory.HasText());

    // Names and keys by id, ids by name and key, push codes.
    Tbuf<40> name, key;
    directory.ServiceName(17, name);
    directory.KeyName(17, key);
    EXPECT_EQ(name.ByteLength() + key.ByteLength(), 0);  // without "traffic.dat"
    EXPECT_EQ(directory.ServiceIdFor(Tptr(""), Tptr("")), 17);
    EXPECT_EQ(directory.ServiceIdFor(Tptr("ROUTER2"), Tptr("KESWITH")), 14);
    EXPECT_EQ(directory.ServiceIdFor(Tptr("FUELPRICES"), Tptr("FUELPRICESEUROPE")), 24);
    EXPECT_EQ(directory.ServiceIdFor(Tptr("AMBROSK"), Tptr("AMBROSK")), 0);
    EXPECT_EQ(directory.ServiceIdFor(Tptr("TRACK"), Tptr("TRACK")), 33);
    directory.ServiceName(25, name);
    EXPECT_EQ(name.ByteLength(), 0);
    for (const auto& pair : {std::pair{10, 17}, std::pair{30, 13}, std::pair{40, 20}, std::pair{50, 21}}) {
        EXPECT_EQ(CServiceDiscovery::PushCodeToService(pair.first), pair.second);
        EXPECT_EQ(CServiceDiscovery::ServiceToPushCode(pair.second), pair.first);
    }
    EXPECT_EQ(CServiceDiscovery::PushCodeToService(11), 0);
    EXPECT_EQ(CServiceDiscovery::ServiceToPushCode(18), -1);
}

TEST(ServiceIdentity, ValuesResetsAndChecks) {
    TOnlineWorld world;
    CPXRuzevuManager& identity = world.iIdentity;
    Tbuf<64> value;
    // The override file with the GPRS engine feature.
    identity.GetImei(value);
    EXPECT_EQ(Text(value), KImei);
    identity.GetOperator(value);
    EXPECT_EQ(Text(value), KOperator);
    EXPECT_EQ(identity.GetMuid(value), 1);
    EXPECT_EQ(Text(value), KMuid);
    // Without the feature the file's IMEI is ignored, its MUID is not.
    world.iHost.iFeatures.clear();
    identity.GetImei(value);
    EXPECT_EQ(Text(value), "111111111111111");  // the modem's, online services being usable
    world.iHost.iOnlineUsable = false;
    identity.GetImei(value);
    EXPECT_EQ(value.ByteLength(), 0);
    identity.GetIccid(value);
    EXPECT_EQ(value.ByteLength(), 0);
    EXPECT_EQ(identity.GetMuid(value), 1);
    // The test-identity feature gives fixed values of the usual lengths.
    world.iHost.iFeatures.insert(CPXRuzevuManager::KFeatureTestIdentity);
    identity.GetImei(value);
    EXPECT_EQ(value.ByteLength(), 15);
    identity.GetIccid(value);
    EXPECT_EQ(value.ByteLength(), 19);
    Tbuf<64> imsi;
    identity.GetImsi(imsi);
    EXPECT_EQ(Text(imsi), Text(value));

    identity.SetAccountName(Tptr("driver"));
    EXPECT_EQ(Text(identity.AccountName()), "DRIVER");
    identity.SetAccountName(Tptr("IMEI_123"));
    EXPECT_EQ(Text(identity.AccountName()), "DRIVER");
    identity.ClearAccount();
    EXPECT_EQ(identity.AccountName().ByteLength(), 0);

    // The service key: handed out scrambled, the same 8 characters back.
    Tbuf<32> key(identity.ServiceKey(21));
    EXPECT_EQ(key.ByteLength(), 9);
    EXPECT_NE(Text(key).substr(0, 8), "K3yOf8Ch");
    identity.DecodeStoredText(key);
    EXPECT_EQ(Text(key), "K3yOf8Ch");

    // Resets by flag.
    const std::string text = "X\nY|z\n\n";
    identity.Directory().SetText(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()));
    identity.PushData().iPushId = 5;
    identity.Reset(CPXRuzevuManager::KResetPushData);
    EXPECT_EQ(identity.PushData().iPushId, 0);
    EXPECT_TRUE(identity.SessionKey().Get(0).ByteLength() > 0);
    identity.Reset(CPXRuzevuManager::KResetSessionKey);
    EXPECT_EQ(identity.SessionKey().Get(0).ByteLength(), 0);
    EXPECT_TRUE(identity.Directory().HasText());
    identity.SessionKey().Set(Tptr(KSessionKey));
    identity.Reset(CPXRuzevuManager::KResetDirectory);
    EXPECT_FALSE(identity.Directory().HasText());
    EXPECT_EQ(identity.SessionKey().Get(0).ByteLength(), 0);

    // Availability by the link's state, and by country.
    EXPECT_EQ(identity.CheckAvailability(18, nullptr), 1);
    for (const auto& state : {std::pair{ELinkOpening, 1}, std::pair{ELinkOpened, 4}, std::pair{ELinkInactive, 4},
                              std::pair{ELinkFailed, 1}}) {
        world.iLink.SetState(state.first);
        EXPECT_EQ(identity.CheckAvailability(18, &world.iConnection), state.second) << state.first;
    }
    world.iLink.SetState(ELinkOpened);
    world.iHost.iFeatures = {CPXRuzevuManager::KFeatureGprsEngine};
    const struct { const char* operatorCode; int32_t service; int32_t allowed; bool message; } regions[] = {
        {"26201", 24, 0, true}, {"22801", 24, 0, true}, {"20404", 24, 1, false}, {"22801", 21, 0, true},
        {"", 21, 0, false},     {"26201", 21, 1, false}, {"22801", 18, 1, false},
    };
    for (const auto& r : regions) {
        test::WriteBytes(world.Os("SIMCARD/Mobility.sim"), std::string("[GPRS]\nMUID=") + KMuid +
                                                               (r.operatorCode[0] ? "\nOPERATOR=" : "\nX=") +
                                                               r.operatorCode + "\n");
        Tbuf<128> message;
        EXPECT_EQ(identity.IsServiceAllowedHere(r.service, &message), r.allowed) << r.operatorCode << r.service;
        EXPECT_EQ(Text(message), r.message ? "StrCommErrorNotAvailableInRegion" : "") << r.operatorCode;
    }
    // A "+" prefix is kept unless the place and the car lie in the same one
    // of the two North American countries; without a position, dropped.
    EXPECT_EQ(identity.NeedsInternationalNumber(TPoint(742393, 4373252)), 0);
    world.iHost.iHasPosition = true;
    world.iHost.iPosition = TPoint(742393, 4373252);
    EXPECT_EQ(identity.NeedsInternationalNumber(TPoint(742393, 4373252)), 1);
    world.iHost.iPosition = TPoint(-7400000, 4070000);  // New York
    EXPECT_EQ(identity.NeedsInternationalNumber(TPoint(-8700000, 4180000)), 0);  // Chicago
    EXPECT_EQ(identity.NeedsInternationalNumber(TPoint(-14000100, 5000000)), 1);  // in Canada
}

TEST(TransferPool, SlotsReservationsAndThePhone) {
    TOnlineWorld world;
    CInternetConnectionManager& pool = world.iPool;
    CAsyncHttpRequest* lent[3];
    for (CAsyncHttpRequest*& transfer : lent) ASSERT_NE(transfer = pool.LendTransfer(&world.iConnection), nullptr);
    EXPECT_EQ(pool.TransfersInUse(), 3);
    // Returning the second moves the third into its slot; the next lend
    // reuses the freed object.
    pool.ReturnTransfer(lent[1]);
    EXPECT_EQ(pool.TransferSlot(1), lent[2]);
    EXPECT_EQ(pool.LendTransfer(&world.iConnection), lent[1]);
    pool.ReturnTransfer(lent[1]);
    pool.ReturnTransfer(lent[1]);  // not in use: nothing
    EXPECT_EQ(pool.TransfersInUse(), 2);
    pool.ReturnTransfer(lent[0]);
    pool.ReturnTransfer(lent[2]);
    // Another link than the open one gets nothing.
    CDesktopDataLink other;
    CDataConnection otherConnection(&other);
    EXPECT_EQ(pool.LendTransfer(&otherConnection), nullptr);
    EXPECT_EQ(pool.LendSocket(&otherConnection), nullptr);
    // Closing a link that is not the current one changes nothing; a link that
    // opens while another is reserved is refused until the reservation goes.
    pool.OnConnectionClosed(&other);
    EXPECT_TRUE(pool.IsConnected());
    pool.OnConnectionClosed(&world.iLink);
    EXPECT_EQ(pool.ReserveConnection(&other), 1);
    EXPECT_EQ(pool.ReserveConnection(&world.iLink), 0);
    EXPECT_TRUE(pool.IsReservedForOther(&world.iLink));
    EXPECT_EQ(pool.OnConnectionOpened(&world.iLink), 0);
    pool.ClearReservation(&other);
    EXPECT_EQ(pool.OnConnectionOpened(&world.iLink), 1);
    EXPECT_EQ(pool.OnConnectionOpened(&world.iLink), 1);
    EXPECT_EQ(pool.OnConnectionOpened(&other), 0);

    // On a Bluetooth phone the phone hears that data use begins at the first
    // lend and ends when the last transfer or socket comes back, and nothing
    // when nothing was lent.
    pool.OnConnectionClosed(&world.iLink);
    CDesktopDataLink phone(ELinkBluetoothPhone);
    CDataConnection phoneConnection(&phone);
    pool.OnConnectionOpened(&phone);
    world.iHost.iBlocked = true;
    EXPECT_EQ(pool.LendTransfer(&phoneConnection), nullptr);
    world.iHost.iBlocked = false;
    EXPECT_TRUE(world.iHost.iDataUse.empty());
    CAsyncHttpRequest* first = pool.LendTransfer(&phoneConnection);
    IClientSocket* socket = pool.LendSocket(&phoneConnection);
    ASSERT_NE(socket, nullptr);
    CAsyncHttpRequest* second = pool.LendTransfer(&phoneConnection);
    EXPECT_EQ(world.iHost.iDataUse, std::vector<int32_t>{0});
    pool.ReturnTransfer(first);
    pool.ReturnSocket(socket);
    EXPECT_EQ(world.iHost.iDataUse, std::vector<int32_t>{0});
    pool.ReturnTransfer(second);
    EXPECT_EQ(world.iHost.iDataUse, (std::vector<int32_t>{0, 1}));
    for (int32_t i = 0; i < 5; ++i) EXPECT_NE(pool.LendSocket(&phoneConnection), nullptr);
    EXPECT_EQ(pool.LendSocket(&phoneConnection), nullptr);
    pool.OnConnectionClosed(&phone);
    pool.OnConnectionOpened(&world.iLink);
}

TEST(WaitEvents, SetResetWaitAndAWorker) {
    CWaitEvent event;
    EXPECT_EQ(event.Wait(0), 0);  // never created
    ASSERT_EQ(event.Create(false), 1);
    EXPECT_EQ(event.Wait(0), 0);
    event.Set();
    EXPECT_EQ(event.Wait(0), 1);
    EXPECT_EQ(event.Wait(0), 1);
    EXPECT_EQ(event.Signaller(), &event);
    event.Create(false);  // a second create changes nothing
    EXPECT_EQ(event.Wait(0), 1);
    event.Reset();
    EXPECT_EQ(event.Wait(0), 0);
    EXPECT_EQ(event.Wait(20), 0);
    // Set from a worker thread, waited for here.
    struct TArgument {
        CWaitEvent* iEvent;
    } argument{&event};
    const uintptr_t worker = StartWorkerThread(
        [](void* aArgument) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            static_cast<TArgument*>(aArgument)->iEvent->Set();
        },
        &argument);
    ASSERT_NE(worker, 0u);
    EXPECT_EQ(event.Wait(CWaitEvent::KInfinite), 1);
    JoinWorkerThread(worker);
    EXPECT_EQ(StartWorkerThread(nullptr, nullptr), 0u);
}

TEST(ReplyParsers, RawXMsgAndTagged) {
    TRequestError error;
    int32_t status = 0, detail = 0;
    // Raw: the body as one text; nothing for an empty body, still status 1.
    const uint8_t body[] = "hello";
    const uint8_t* data = body;
    int32_t length = 5;
    CObjectContainer* raw = RawMessageParser().Parse(data, length, status, error, detail);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(status, ERequestRunning);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(Text(static_cast<CXMsgReply*>(raw)->GetArgument(0)->String()), "hello");
    delete raw;
    length = 0;
    EXPECT_EQ(RawMessageParser().Parse(data, length, status, error, detail), nullptr);
    EXPECT_EQ(status, ERequestRunning);
    // XMsg: 600 is no success here; two texts become the error's.
    CXMsgReply reply;
    reply.SetStatus(600);
    TXMsgArgument a, b;
    a.SetString(" one ");
    b.SetString("\ttwo");
    reply.AddArgumentCopy(a);
    reply.AddArgumentCopy(b);
    TByteBuffer bytes;
    reply.Write(bytes);
    data = bytes.Data();
    length = bytes.Length();
    CObjectContainer* xmsg = XMsgMessageParser().Parse(data, length, status, error, detail);
    delete xmsg;
    EXPECT_EQ(status, ERequestServerError);
    EXPECT_EQ(Text(error.iPrimary), "one");
    EXPECT_EQ(Text(error.iSecondary), "two");
    EXPECT_EQ(CHttpRequestHandler::MapReplyStatus(600), ERequestRunning);
    // Tagged: a table whole, a list item by item; null, an empty list, an
    // empty body and damage refused.
    const struct { TBytes body; int32_t status; int32_t detail; } cases[] = {
        {{0x0F}, ERequestServerError, KDetailBadTagged},
        {{0x20}, ERequestServerError, KDetailBadTagged},
        {{}, ERequestServerError, KDetailEmptyReply},
        {{0x13, 0x01, 0xC2, 0x03, 0x02, 0xC2, 0x04}, ERequestServerError, KDetailBadTagged},
        {{0x11, 0x01, 0xC1}, ERequestRunning, 0},
    };
    for (const auto& c : cases) {
        data = c.body.data();
        length = int32_t(c.body.size());
        CObjectContainer* message = OstragMessageParser().Parse(data, length, status, error, detail);
        EXPECT_EQ(status, c.status) << Hex(c.body);
        EXPECT_EQ(detail, c.detail) << Hex(c.body);
        EXPECT_EQ(message != nullptr, c.status == ERequestRunning);
        delete message;
        EXPECT_EQ(OstragMessageParser().NextMessage(), nullptr);  // after a table: none
    }
    const TBytes list = {0x23, 0x11, 0x01, 0xC2, 0x01, 0x11, 0x01, 0xC2, 0x02, 0x11, 0x01, 0xC2, 0x03};
    data = list.data();
    length = int32_t(list.size());
    COstragMsg* first = static_cast<COstragMsg*>(OstragMessageParser().Parse(data, length, status, error, detail));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->FindByKey(1)->IntValue(), 1);
    delete first;
    for (int32_t expected : {2, 3}) {
        COstragMsg* next = OstragMessageParser().NextMessage();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->FindByKey(1)->IntValue(), expected);
        delete next;
    }
    EXPECT_EQ(OstragMessageParser().NextMessage(), nullptr);
    // The parser by reply kind; plain requests compose no body.
    CRequest request;
    for (const auto& kind : {std::pair<int32_t, CMessageParser*>{1, &RawMessageParser()},
                             {2, &XMsgMessageParser()}, {3, &XMsgMessageParser()}, {4, &RawMessageParser()},
                             {5, &OstragMessageParser()}, {6, nullptr}}) {
        request.iRequestType = kind.first;
        EXPECT_EQ(GetMessageParser(request), kind.second);
    }
    request.iRequestType = 5;
    const Tptr composed = OstragMessageParser().ComposeBody(request, status);
    EXPECT_EQ(composed.ByteLength(), 1);  // the flag byte alone: no envelope
}

TEST(ErrorReport, TimestampByClockQuality) {
    TDateTime time;
    time.Set(2026, 11, 17, 9, 5, 3);  // month and day count from 0
    char text[64];
    FormatReportTimestamp(time, 6, text, int32_t(sizeof text));
    EXPECT_STREQ(text, "2026-12-18T09:05:03Z");
    FormatReportTimestamp(time, 5, text, int32_t(sizeof text));
    EXPECT_STREQ(text, "2026-12-18T09:05:03Z");
    FormatReportTimestamp(time, 3, text, int32_t(sizeof text));
    EXPECT_STREQ(text, "2026-12-18T09:05:03Z (unreliable)");
    FormatReportTimestamp(time, 2, text, int32_t(sizeof text));
    EXPECT_STREQ(text, "1970-01-01T00:00:00Z (unreliable)");
}

TEST(RequestHandlers, IdleHandlersAndTheirTypes) {
    TOnlineWorld world;
    for (int32_t type : {0, 5, 6}) EXPECT_EQ(CreateRequestHandler(type), nullptr) << type;
    std::unique_ptr<CHttpRequestHandler> handler(CreateRequestHandler(2));
    handler->Register(world.iHost);
    EXPECT_TRUE(handler->IsIdle());
    // Cancelling an idle handler only drops an untaken reply.
    handler->Reset();
    EXPECT_TRUE(handler->IsIdle());
    EXPECT_EQ(handler->Status(), ERequestRunning);
    EXPECT_TRUE(world.iHost.iFlashes.empty());
    handler->Close();
    // The transfer results, mapped.
    const struct { int32_t result; int32_t service; int32_t status; int32_t detail; } results[] = {
        {-20, 7, 11, 16}, {-19, 7, 12, 8}, {-18, 7, 9, 0}, {-17, 7, 6, 0}, {-16, 7, 7, 0}, {-15, 7, 5, 0},
        {-14, 7, 11, 11}, {-10, 7, 11, 7}, {-8, 7, 11, 10}, {-7, 7, 12, 9}, {-2, 7, 12, 9}, {-1, 7, 12, 9},
        {-6, 17, 17, 0}, {-6, 7, 3, 0}, {-9, 7, 3, 0}, {-99, 7, 3, 0},
    };
    for (const auto& r : results) {
        int32_t status = 0, detail = -1;
        CHttpRequestHandler::MapTransferResult(r.result, r.service, status, detail);
        EXPECT_EQ(status, r.status) << r.result;
        EXPECT_EQ(detail, r.detail) << r.result;
    }
}

}  // namespace request_core_test
