// The digest of the authentication exchange, the tag-length-value reader and
// the identity store of the reflection configuration file, fed files made by
// a small writer of this test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "foundation/active/DeviceIdentity.h"
#include "reflection/auth/IdentityStore.h"
#include "reflection/auth/Sha1.h"
#include "reflection/auth/Tlv.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace identity_test {

using namespace reflection;

namespace {

using TBytes = std::vector<uint8_t>;

// High half of each byte first and in lower case, as the expected digests are written: 0x0b gives
// "0b".
std::string Hex(const uint8_t* aBytes, size_t aLength) {
    static const char KDigits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < aLength; ++i) {
        out += KDigits[aBytes[i] >> 4];
        out += KDigits[aBytes[i] & 15];
    }
    return out;
}

// The coding written out by hand: LEB128 numbers, containers with the
// length of their content.
TBytes Number(uint64_t aValue) {
    // Seven bits go out at a time, lowest first: 300 becomes 0xAC 0x02. The loop tests at its end
    // so that 0 still gives one byte.
    TBytes out;
    do {
        uint8_t byte = aValue & 0x7F;
        aValue >>= 7;
        // The top bit says that another byte follows, so it can be set only after the shift has
        // shown whether bits are left.
        if (aValue) byte |= 0x80;
        out.push_back(byte);
    } while (aValue);
    return out;
}
TBytes Cat(std::initializer_list<TBytes> aParts) {
    TBytes out;
    for (const TBytes& part : aParts) out.insert(out.end(), part.begin(), part.end());
    return out;
}
// The length counts the content alone, without the tag and the length itself. Container(20,
// {Text("ab")}) is 20, 4, 100, 2, 'a', 'b'.
TBytes Container(uint32_t aTag, std::initializer_list<TBytes> aContent) {
    const TBytes content = Cat(aContent);
    return Cat({Number(aTag), Number(content.size()), content});
}
// A typed string (100) or unsigned numbers (101) inside a container.
TBytes Text(const std::string& aText) {
    // The length is in bytes with no closing zero, so a text may be empty or hold zero bytes, as
    // the binary key in KeyChoice does.
    return Cat({Number(100), Number(aText.size()), TBytes(aText.begin(), aText.end())});
}
// The length counts encoded bytes and not numbers: {1, 300} has a length of 3, one byte for the 1
// and two for the 300.
TBytes Numbers(std::initializer_list<uint32_t> aValues) {
    TBytes content;
    for (uint32_t value : aValues) content = Cat({content, Number(value)});
    return Cat({Number(101), Number(content.size()), content});
}
// A value element of unsigned numbers (id, versions).
TBytes Value(uint32_t aTag, uint32_t aValue) {
    // The number follows the length directly, without the typed element that Numbers puts around
    // its content.
    const TBytes number = Number(aValue);
    return Cat({Number(aTag), Number(number.size()), number});
}
// Identities refer to a pair by aId. The name and the value are containers around a typed string,
// unlike the id, which is a plain value.
TBytes Pair(uint32_t aId, const std::string& aName, const std::string& aValue) {
    return Container(15, {Value(13, aId), Container(20, {Text(aName)}), Container(21, {Text(aValue)})});
}
// An empty aKey leaves the key container out altogether instead of writing an empty one. Identity
// 0 is the one whose pairs are the navigator's own attributes; the others stand for peers.
TBytes Identity(uint32_t aId, const std::string& aKey, std::initializer_list<uint32_t> aPairs) {
    TBytes content = Value(13, aId);
    if (!aKey.empty()) content = Cat({content, Container(23, {Text(aKey)})});
    // The outer length is added up by hand because the key is optional and Container takes a fixed
    // list of parts. It has to count the pair list too, which is appended after the content.
    return Cat({Number(12), Number(content.size() + Container(22, {Numbers(aPairs)}).size()), content,
                Container(22, {Numbers(aPairs)})});
}
TBytes Root(std::initializer_list<TBytes> aContent) { return Container(11, aContent); }

// The caller owns the store and deletes it; a refused file gives null, with the reason in aError
// where one is passed.
CIdentityStore* Parse(const TBytes& aBytes, int32_t* aError = nullptr) {
    return CIdentityStore::Parse(aBytes.data(), uint32_t(aBytes.size()), aError);
}

// Keeps every element the parser reports, as text.
class TTrace : public TLV::parser {
public:
    explicit TTrace(TLV::buffer& aBuffer) : TLV::parser(aBuffer, TLV::Schema(), TLV::SchemaSize()) {}
    void ContainerStart(uint32_t aOffset, const TLV::TSchemaEntry& aEntry) override { Add("start", aOffset, aEntry.iTag); }
    // The offset is that of the container's start, so a start and its end carry the same number
    // and can be matched in the trace. The second offset is left out.
    void ContainerEnd(uint32_t aOffset, uint32_t, const TLV::TSchemaEntry& aEntry) override { Add("end", aOffset, aEntry.iTag); }
    void String(uint32_t, const TLV::TSchemaEntry& aEntry, const std::string& aText) override {
        // For a typed string the tag is that of the container around it, as in "string 20 'ab'",
        // and not 100. The typed numbers of Unsigned work the same way, while a value element such
        // as 13 reports its own tag.
        iTrace += "string " + std::to_string(aEntry.iTag) + " '" + aText + "';";
    }
    void Unsigned(uint32_t, const TLV::TSchemaEntry& aEntry, uint32_t aValue) override {
        iTrace += "unsigned " + std::to_string(aEntry.iTag) + "=" + std::to_string(aValue) + ";";
    }
    void EightBytes(uint32_t, const TLV::TSchemaEntry&, const uint32_t* aWords) override {
        // The eight bytes arrive as two 32-bit words, low byte first: 1,0,0,0,2,0,0,0 is traced as
        // "eight 1,2".
        iTrace += "eight " + std::to_string(aWords[0]) + "," + std::to_string(aWords[1]) + ";";
    }
    void Bool(uint32_t, const TLV::TSchemaEntry&, bool aValue) override { iTrace += aValue ? "true;" : "false;"; }
    void Unknown(uint32_t aOffset) override { iTrace += "unknown@" + std::to_string(aOffset) + ";"; }
    std::string iTrace;

private:
    void Add(const char* aWhat, uint32_t aOffset, uint32_t aTag) {
        iTrace += std::string(aWhat) + " " + std::to_string(aTag) + "@" + std::to_string(aOffset) + ";";
    }
};

// Both are kept because a parse that fails has still reported the elements before the failure.
struct TTraced {
    bool iParsed;
    std::string iTrace;
};
TTraced Trace(const TBytes& aBytes) {
    // The buffer is given the caller's bytes and the parser refers to the buffer, so both have to
    // stay in place until Parse returns. The result takes its own copy of the trace.
    TLV::buffer buffer(aBytes.data(), uint32_t(aBytes.size()));
    TTrace trace(buffer);
    const bool parsed = trace.Parse();
    return {parsed, trace.iTrace};
}

int32_t gIdLength = 0;
int32_t FixedId(uint8_t* aBuffer, int32_t* aLength) {
    const char KId[] = "NAV0042";
    // Seven characters without the closing zero; the length is passed beside them. The own
    // attributes are expected to show them as "NAV0042_t".
    std::memcpy(aBuffer, KId, 7);
    *aLength = 7;
    gIdLength = 7;
    return 1;
}

} // namespace

// RFC 2202's HMAC-SHA-1 cases (the last two with an 80-byte key, hashed
// first as HMAC defines), and values computed with another implementation
// for the empty message and a key of exactly one block.
TEST(ReflectionDigest, HmacSha1Vectors) {
    // Keys and messages are strings with a length, so the empty message and the repeated bytes go
    // through the same call. The truncation case is compared at its full 20 bytes, like the rest.
    const struct {
        std::string iKey;
        std::string iData;
        const char* iDigest;
    } KCases[] = {
        {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19",
         std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {std::string(20, '\x0c'), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
        {std::string(64, 'k'), "", "b6b10bf17b16d7347adb5e4149102761dbb3bcbd"},
        {"key", "", "f42bb0eeb018ebbd4597ae7213711ec60760843f"},
    };
    for (const auto& c : KCases) {
        uint8_t digest[KSha1DigestSize];
        HmacSha1(digest, reinterpret_cast<const uint8_t*>(c.iData.data()), uint32_t(c.iData.size()),
                 reinterpret_cast<const uint8_t*>(c.iKey.data()), uint32_t(c.iKey.size()));
        EXPECT_EQ(Hex(digest, sizeof(digest)), c.iDigest) << c.iData;
    }
    // Plain SHA-1 of "abc", handed over in two pieces: the digest must not depend on how the input
    // is split, so the first two bytes have to wait in the block for the third.
    TSha1 sha;
    sha.Update(reinterpret_cast<const uint8_t*>("ab"), 2);
    sha.Update(reinterpret_cast<const uint8_t*>("c"), 1);
    uint8_t digest[KSha1DigestSize];
    sha.Finalise(digest);
    EXPECT_EQ(Hex(digest, sizeof(digest)), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(ReflectionTlv, Numbers) {
    // 0x96 gives 22 with more to come and 0x01 adds 1 << 7, so 22 + 128 = 150. The check for the
    // end shows that both bytes were used.
    const TBytes one = {0x96, 0x01};
    TLV::buffer a(one.data(), 2);
    EXPECT_EQ(a.ReadVarint(), 150u);
    EXPECT_TRUE(a.AtEnd());
    // The byte promises another that is not there. The reader has to stop at the end of the data
    // and give the bits it has, here 0.
    const TBytes lone = {0x80};
    TLV::buffer b(lone.data(), 1);
    EXPECT_EQ(b.ReadVarint(), 0u);
    // With a length of 0 the null pointer must not be read.
    TLV::buffer c(nullptr, 0);
    EXPECT_EQ(c.ReadVarint(), 0u);
    // Beyond 32 bits the number keeps its low 32 and reads to its end.
    const TBytes wide = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x05};
    TLV::buffer d(wide.data(), uint32_t(wide.size()));
    EXPECT_EQ(d.ReadVarint(), 0xFFFFFFFFu);
    // The first number takes seven bytes, up to the 0x01. Reading 5 next proves that the bits
    // beyond 32 were consumed and not left to be taken for a number of their own.
    EXPECT_EQ(d.ReadVarint(), 5u);
}

// The tree as the parser reports it.
TEST(ReflectionTlv, Trees) {
    // Offsets count from the start of the data to an element's tag. In the first case the root's
    // tag and length take bytes 0 and 1, so container 20 starts at 2; it is six bytes long, which
    // puts container 22 at 8.
    const struct {
        const char* iWhat;
        TBytes iBytes;
        // What spoils a parse is a root longer than the data, a bool other than 0 or 1 and a
        // number running past its element. An unknown tag or an eight-byte element of the wrong
        // length is skipped, and a string is cut to the bytes present: a length of 9 with two
        // bytes left gives 'ab'.
        bool iParsed;
        // A nested container too long for its parent is reported as unknown and its content is
        // read as the parent's, hence "string 11 'x'". In the last case 0x81 0x01 overruns a
        // length of 1, yet 129 is reported before the parse fails.
        const char* iTrace;
    } KCases[] = {
        {"a string and numbers", Root({Container(20, {Text("ab")}), Container(22, {Numbers({1, 300})})}), true,
         "start 11@0;start 20@2;string 20 'ab';end 20@2;start 22@8;unsigned 22=1;unsigned 22=300;end 22@8;end 11@0;"},
        {"a root past the end", Cat({Number(11), Number(9), Number(20)}), false, "start 11@0;unknown@0;"},
        {"a nested container past its parent",
         Cat({Root({Cat({Number(20), Number(5)}), Text("x")}), Value(13, 1)}), true,
         "start 11@0;start 20@2;unknown@2;string 11 'x';end 11@0;"},
        {"an unknown tag", Root({Cat({Number(60), Number(2), TBytes{1, 2}}), Value(13, 7)}), true,
         "start 11@0;unknown@2;unsigned 13=7;end 11@0;"},
        {"a string longer than the data", Cat({Number(20), Number(4), Number(100), Number(9), TBytes{'a', 'b'}}), true,
         "start 20@0;string 20 'ab';end 20@0;"},
        {"eight bytes of length 7", Root({Cat({Number(102), Number(7), TBytes(7, 1)}), Value(13, 2)}), true,
         "start 11@0;unsigned 13=2;end 11@0;"},
        {"eight bytes", Root({Cat({Number(102), Number(8), TBytes{1, 0, 0, 0, 2, 0, 0, 0}})}), true,
         "start 11@0;eight 1,2;end 11@0;"},
        {"a bool of 2", Root({Cat({Number(105), Number(1), Number(2)})}), false, "start 11@0;"},
        {"a bool", Root({Cat({Number(105), Number(1), Number(1)})}), true, "start 11@0;true;end 11@0;"},
        {"the largest string length", Cat({Number(20), Number(3), Number(100), Number(0xFFFFFFFFu)}), true,
         "start 20@0;string 20 '';end 20@0;"},
        {"numbers past their value", Root({Cat({Number(101), Number(1), TBytes{0x81, 0x01}})}), false,
         "start 11@0;unsigned 11=129;"},
    };
    // The trace is compared for failing cases too, as it shows where the parser gave up.
    for (const auto& c : KCases) {
        const TTraced traced = Trace(c.iBytes);
        EXPECT_EQ(traced.iParsed, c.iParsed) << c.iWhat;
        EXPECT_EQ(traced.iTrace, c.iTrace) << c.iWhat;
    }
    // Containers nested deeper than the reader follows are not entered
    // (their parent reads on from their content), so that the reader's
    // stack stays small whatever the file nests.
    TBytes deep = Text("x");
    for (int level = 0; level < 5000; ++level) deep = Container(12, {deep});
    const TTraced traced = Trace(Root({deep}));
    // Only the presence of an unknown element is checked, so the depth at which the reader stops
    // is not fixed by this test.
    EXPECT_NE(traced.iTrace.find("unknown"), std::string::npos);
    TBytes shallow = Text("x");
    // Ten levels, the counterpart of the deep tree: nesting this modest has to parse without
    // failure.
    for (int level = 0; level < 10; ++level) shallow = Container(12, {shallow});
    EXPECT_TRUE(Trace(Root({shallow})).iParsed);
}

// The store as the file describes it, and the files that give none.
TEST(ReflectionIdentityStore, FilesAndRefusals) {
    int32_t error = -1;
    // No bytes at all is a valid file that describes nothing: there is a store, but it has no own
    // attributes and no key for anyone.
    CIdentityStore* empty = Parse({}, &error);
    ASSERT_NE(empty, nullptr);
    TIdentityAttributes own;
    EXPECT_FALSE(empty->OwnAttributes(own));
    std::string key;
    EXPECT_FALSE(empty->FindPeerKey({{"root", "x"}}, key));
    delete empty;

    // The good file that the cases below shorten. Identity 0 has no key; identities 1 and 2 have
    // one each and share pair 1.
    const TBytes good = Root({Pair(1, "root", "fleet"), Pair(2, "app", "mapper"), Identity(0, "", {2}),
                              Identity(1, "first-key", {1}), Identity(2, "second-key", {1, 2})});
    CIdentityStore* store = Parse(good, &error);
    ASSERT_NE(store, nullptr) << error;
    delete store;

    // One flaw is enough to refuse the whole file, even where other parts of it would read. The
    // version cases show that the range from minimum (18) to maximum (19) has to contain 1: a
    // minimum of 2 lies above it, a maximum of 0 below. The strings of 257 bytes are one over the
    // limit.
    const struct {
        const char* iWhat;
        TBytes iBytes;
        int32_t iError;
    } KRefused[] = {
        {"a root past its end", TBytes(good.begin(), good.end() - 1), CIdentityStore::EStructure},
        {"a pair nested beyond its parent",
         Cat({Root({Pair(1, "root", "x"), Cat({Number(15), Number(40)})}), Container(21, {Text("y")}),
              TBytes(30, 0)}),
         CIdentityStore::EStructure},
        {"the largest length", Cat({Number(11), Number(0xFFFFFFFFu), Pair(1, "root", "x")}), CIdentityStore::EStructure},
        {"minimum version 2", Root({Value(18, 2), Pair(1, "root", "x")}), CIdentityStore::EVersion},
        {"maximum version 0", Root({Value(19, 0), Pair(1, "root", "x")}), CIdentityStore::EVersion},
        {"a pair without a value", Root({Container(15, {Value(13, 1), Container(20, {Text("root")})})}),
         CIdentityStore::EPairIncomplete},
        {"a name of 257 bytes", Root({Pair(1, std::string(257, 'n'), "x")}), CIdentityStore::ETooLong},
        {"a key of 257 bytes", Root({Pair(1, "root", "x"), Identity(1, std::string(257, 'k'), {1})}),
         CIdentityStore::ETooLong},
        {"an identity naming an undefined pair", Root({Pair(1, "root", "x"), Identity(1, "k", {1, 9})}),
         CIdentityStore::EUndefinedPair},
    };
    for (const auto& c : KRefused) {
        // Set back for each case, so that the code of the case before cannot pass for this one's.
        error = -1;
        EXPECT_EQ(Parse(c.iBytes, &error), nullptr) << c.iWhat;
        EXPECT_EQ(error, c.iError) << c.iWhat;
    }
    // Versions 1 and 1 are taken; 256 bytes is the longest string.
    CIdentityStore* versions = Parse(Root({Value(18, 1), Value(19, 1), Pair(1, "root", std::string(256, 'v'))}), &error);
    EXPECT_NE(versions, nullptr);
    delete versions;

    // Every shortened copy of a good file gives a clear answer.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        // From one byte on the root is incomplete, so there must be no store. A cut of 0 is the
        // empty file, which does give one; deleting a null store does nothing.
        CIdentityStore* part = Parse(TBytes(good.begin(), good.begin() + long(cut)));
        if (cut > 0) EXPECT_EQ(part, nullptr) << cut;
        delete part;
    }
}

// Pairs 1 ("root") and 2, identities with pairs {1} and {1, 2}: the key of
// the identity with the most pairs that all matched.
TEST(ReflectionIdentityStore, KeyChoice) {
    // The length is given because the constructor would otherwise stop at the zero byte and keep
    // only "bin".
    const std::string binaryKey("bin\0key", 7);
    // Pair 3 has the same name as pair 1 with another value, so identity 3 is reached only by a
    // peer whose root is "other".
    CIdentityStore* store = Parse(Root({Pair(1, "root", "fleet"), Pair(2, "app", "mapper"), Pair(3, "root", "other"),
                                        Identity(1, "first-key", {1}), Identity(2, "second-key", {1, 2}),
                                        Identity(3, binaryKey, {3})}));
    ASSERT_NE(store, nullptr);
    // A peer with pairs 1 and 2 meets all the pairs of identity 1 and of identity 2, and the
    // second wins with two against one. With pair 1 alone identity 2 is out, as pair 2 is missing.
    // The order of the attributes does not matter, except that the first root decides: if it
    // matches nothing, a later one is not tried. "flee" shows that the beginning of a value is not
    // enough.
    const struct {
        const char* iWhat;
        TIdentityAttributes iPeer;
        const char* iKey;  // null: no key
    } KCases[] = {
        {"pairs 1 and 2", {{"root", "fleet"}, {"app", "mapper"}}, "second-key"},
        {"pair 1 alone", {{"root", "fleet"}}, "first-key"},
        {"pair 2 first", {{"app", "mapper"}, {"root", "fleet"}}, "second-key"},
        {"a root that matches nothing stops at once", {{"root", "nobody"}, {"root", "fleet"}}, nullptr},
        {"no root", {{"app", "mapper"}}, nullptr},
        {"root but no identity qualifies", {{"root", "x"}, {"app", "mapper"}}, nullptr},
        {"a value of another length", {{"root", "flee"}}, nullptr},
        {"nothing", {}, nullptr},
    };
    for (const auto& c : KCases) {
        // A fresh string for each case, since a failed search is expected to leave it empty.
        std::string key;
        EXPECT_EQ(store->FindPeerKey(c.iPeer, key), c.iKey != nullptr) << c.iWhat;
        EXPECT_EQ(key, c.iKey ? c.iKey : "") << c.iWhat;
    }
    std::string key;
    EXPECT_TRUE(store->FindPeerKey({{"root", "other"}}, key));
    EXPECT_EQ(key, binaryKey);  // a key is bytes: a zero byte does not end it
    delete store;
}

// A file the navigator does not take is named on the standard error stream
// with the reason, once, when the first peer asks: its mode where its group
// or other users may write it. A file it takes says nothing.
TEST(ReflectionIdentityStore, ARefusedFileIsNamedWithItsReason) {
    // The process number keeps test runs at the same time out of each other's folders.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("identity-report-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "pxn_config.tlv").string();
    // The old file is removed first because opening an existing one for writing keeps its mode,
    // and each case is to start from a new file. A failed assertion in here leaves only the
    // lambda, not the test.
    auto write = [&](const TBytes& aBytes) {
        std::filesystem::remove(path);
        FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(aBytes.data(), 1, aBytes.size(), out);
        std::fclose(out);
    };
    const TBytes good = Root({Pair(5, "root", "navigator"), Identity(0, "", {5})});
    struct TCase {
        const char* iName;
        TBytes iBytes;  // empty: no file
        int32_t iMode;
        const char* iSaid;  // in the line; null: no line
    };
    // What counts is the write bits of group and others, octal 022: 0644 has neither, 0660 has
    // 020, 0602 has 002 and 0666 has both. Reading by others is allowed. The last two cases have a
    // good mode, so that only their content can be the reason.
    const TCase cases[] = {
        {"the owner's alone", good, 0600, nullptr},
        {"readable by others", good, 0644, nullptr},
        {"writable by all", good, 0666, "its mode 0666 lets its group or other users write it"},
        {"writable by the group", good, 0660, "its mode 0660 lets its group or other users write it"},
        {"writable by others", good, 0602, "its mode 0602 lets its group or other users write it"},
        {"no file", {}, 0600, "there is no identity file"},
        {"cut short", TBytes(good.begin(), good.end() - 1), 0600, "it does not read whole"},
        {"a pair not defined", Root({Pair(5, "root", "navigator"), Identity(0, "", {5, 9})}), 0600,
         "an identity names a pair the file does not define"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        if (c.iBytes.empty()) {
            // The case before has left its file under the same path.
            std::filesystem::remove(path);
        } else {
            write(c.iBytes);
            // Set after writing, because the mode of a newly created file depends on the umask of
            // the process.
            std::filesystem::permissions(path, std::filesystem::perms(c.iMode));
        }
        // The path has to be set before the store is first asked for, as the file is read at that
        // point and the outcome is kept.
        SetIdentityStorePath(path);
        testing::internal::CaptureStderr();
        // This store belongs to the module and is given up through ReleaseIdentityStore, so unlike
        // one from Parse it is not deleted here.
        const CIdentityStore* store = GetIdentityStore();
        GetIdentityStore();  // read once: said once
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(store != nullptr, c.iSaid == nullptr);
        if (c.iSaid) {
            // Position 0: the line has to begin with the prefix, while the path and the reason may
            // stand anywhere in it.
            EXPECT_EQ(said.find("reflection: "), 0u) << said;
            EXPECT_NE(said.find(path), std::string::npos) << said;
            EXPECT_NE(said.find(c.iSaid), std::string::npos) << said;
            EXPECT_NE(said.find("every peer is refused"), std::string::npos) << said;
            // One line break for two requests, so the second has added nothing, although there is
            // no store to hand out.
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        } else {
            EXPECT_EQ(said, "");
        }
        // Without this the next case would get the kept outcome of this one and its file would not
        // be read.
        ReleaseIdentityStore();
    }
    // The path outlives the test, so it is taken back before the folder goes.
    SetIdentityStorePath("");
    std::filesystem::remove_all(folder);
}

// The store the navigator loads from its file, and its own attributes.
TEST(ReflectionIdentityStore, LoadedStoreAndOwnAttributes) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("identity-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "pxn_config.tlv").string();
    // Identity 0 has no key and names pairs 5 and 7, which makes these two the navigator's own
    // attributes.
    const TBytes file = Root({Pair(5, "root", "navigator"), Pair(7, "model", "desk"), Identity(0, "", {5, 7})});
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    // A file others may write is not taken; the owner's alone is.
    for (const auto mode : {0666, 0620, 0602}) {
        std::filesystem::permissions(path, std::filesystem::perms(mode));
        int32_t refused = 0;
        // Load reads the given path directly, without the kept store, so each mode gets a new
        // answer. A failure message shows the mode in decimal: 0666 appears as 438.
        EXPECT_EQ(CIdentityStore::Load(path.c_str(), &refused), nullptr) << mode;
        EXPECT_EQ(refused, CIdentityStore::EWritableByOthers);
    }
    // The loop ended on a mode that is refused; the load below needs one that only the owner can
    // write.
    std::filesystem::permissions(path, std::filesystem::perms(0644));

    // Puts a known identifier in place of the device's, so that the last attribute can be
    // compared.
    SetUniqueIdQuery(FixedId);
    SetIdentityStorePath(path);
    TIdentityAttributes own;
    ASSERT_TRUE(BuildOwnAttributes(own));
    // The two pairs in the order the identity names them, then one more made from the device
    // identifier with "_t" added.
    ASSERT_EQ(own.size(), 3u);
    EXPECT_EQ(own[0], (TIdentityAttribute{"root", "navigator"}));
    EXPECT_EQ(own[1], (TIdentityAttribute{"model", "desk"}));
    EXPECT_EQ(own[2], (TIdentityAttribute{"uuid", "NAV0042_t"}));
    // The store is kept once read, so it has to be released before another path can take effect.
    ReleaseIdentityStore();

    // No file, and a file of 100 MB (sparse: nothing is written), give no
    // store; the large one is not read.
    SetIdentityStorePath((folder / "missing.tlv").string());
    EXPECT_EQ(GetIdentityStore(), nullptr);
    ReleaseIdentityStore();
    // Opening for writing empties the file but keeps its mode of 0644, so the size is the only
    // reason left to refuse it.
    FILE* big = std::fopen(path.c_str(), "wb");
    ASSERT_NE(big, nullptr);
    ASSERT_EQ(ftruncate(fileno(big), 100 * 1024 * 1024), 0);
    std::fclose(big);
    int32_t error = 0;
    EXPECT_EQ(CIdentityStore::Load(path.c_str(), &error), nullptr);
    EXPECT_EQ(error, CIdentityStore::ETooLarge);
    // The same file by way of the kept store: what Load refuses must not turn up there either.
    SetIdentityStorePath(path);
    EXPECT_EQ(GetIdentityStore(), nullptr);
    // own still holds the three attributes from before, so the result has to be judged by the
    // return value.
    EXPECT_FALSE(BuildOwnAttributes(own));
    ReleaseIdentityStore();
    SetIdentityStorePath("");
    // The query is global like the path; left in place it would give later tests the fixed
    // identifier.
    SetUniqueIdQuery(nullptr);
    std::filesystem::remove_all(folder);

    // Two challenges in a row must differ, or an answer to one would also fit the next. All eight
    // bytes are compared, so a chance match of random bytes is about 1 in 2^64.
    uint8_t first[8], second[8];
    ASSERT_TRUE(MakeChallenge(first));
    ASSERT_TRUE(MakeChallenge(second));
    EXPECT_NE(std::memcmp(first, second, 8), 0);
}

}  // namespace identity_test
