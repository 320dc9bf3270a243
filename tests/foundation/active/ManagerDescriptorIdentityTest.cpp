// The manager base, the map descriptors with their sorted list, and the
// device identity text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/active/DeviceIdentity.h"
#include "foundation/active/Manager.h"
#include "foundation/active/MapDescriptor.h"
#include "tests/support/Harness.h"

namespace {

std::string S(const Tptr& aText) { return std::string(reinterpret_cast<const char*>(aText.Ptr()), size_t(aText.ByteLength())); }

TEST(Manager, DefaultSupportsNothing) {
    CManager manager;
    IManager& base = manager;
    EXPECT_EQ(base.IsSupported(), 0);
    EXPECT_EQ(base.IsEnabled(), 0);
    EXPECT_EQ(base.Version().ByteLength(), 0);
    EXPECT_EQ(base.Name().ByteLength(), 0);
    base.Hook();
    base.HookArg(7);
}

CMapDescriptor* Descriptor(const char* aDisplayName) {
    CMapDescriptor* descriptor = new CMapDescriptor;
    uint8_t identity[32];
    for (int i = 0; i < 32; ++i) identity[i] = uint8_t(i);
    EXPECT_EQ(descriptor->Set(Tptr("folder"), Tptr(aDisplayName), identity, 1, 2, 3, Tptr("file"), Tptr("build")), 1);
    return descriptor;
}

std::vector<std::string> Names(const CMapDescriptorArray& aArray) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < aArray.Count(); ++i) names.push_back(S(aArray.At(i)->DisplayName()));
    return names;
}

TEST(MapDescriptor, SortedByNameInCapitalsEqualsAfterwards) {
    CMapDescriptorArray maps(2);
    CMapDescriptor* first_a = Descriptor("a");
    for (const char* name : {"b", "A"}) ASSERT_EQ(maps.InsertSorted(Descriptor(name)), KErrNone);
    ASSERT_EQ(maps.InsertSorted(first_a), KErrNone);
    EXPECT_EQ(Names(maps), (std::vector<std::string>{"A", "a", "b"}));
    EXPECT_EQ(maps.At(1), first_a);  // the later equal goes after

    for (const char* name : {"ab", "", "AB", "Abc", "c"}) ASSERT_EQ(maps.InsertSorted(Descriptor(name)), KErrNone);
    EXPECT_EQ(Names(maps), (std::vector<std::string>{"", "A", "a", "ab", "AB", "Abc", "b", "c"}));

    const CMapDescriptor& d = *maps.At(0);
    EXPECT_EQ(S(d.FolderName()), "folder");
    EXPECT_EQ(d.Identity()[31], 31);
    EXPECT_EQ(d.Value(2), 3);
    EXPECT_EQ(S(d.Text2()), "build");
}

TEST(MapDescriptor, SetStopsAtTheFirstFailedCopy) {
    int32_t runs = test::ForEachAllocationFailure([] {
        CMapDescriptor descriptor;
        const int32_t result =
            descriptor.Set(Tptr("f"), Tptr("d"), nullptr, 1, 2, 3, Tptr("t1"), Tptr("t2"));
        return result == 0;  // the destructor frees what was copied
    });
    EXPECT_EQ(runs, 6);  // four texts and the identity block fail in turn, then it succeeds

    // Set again replaces every copy.
    CMapDescriptor descriptor;
    descriptor.Set(Tptr("f"), Tptr("d"), nullptr, 1, 2, 3, Tptr("t1"), Tptr("t2"));
    descriptor.Set(Tptr("g"), Tptr("e"), nullptr, 4, 5, 6, Tptr("u1"), Tptr("u2"));
    EXPECT_EQ(S(descriptor.FolderName()), "g");
    EXPECT_EQ(descriptor.Identity()[0], 0);
    EXPECT_EQ(descriptor.Value(0), 4);

    // A full array that cannot grow leaves the descriptor with the caller.
    CMapDescriptorArray maps(1);
    ASSERT_EQ(maps.InsertSorted(Descriptor("x")), KErrNone);
    CMapDescriptor* extra = Descriptor("y");
    {
        test::ScopedAllocFailure failure(1);
        EXPECT_EQ(maps.InsertSorted(extra), KErrNoMemory);
    }
    EXPECT_EQ(maps.Count(), 1);
    delete extra;
}

// ---- identity text ------------------------------------------------------------

std::string gId;
int32_t gAnswer = 1;

int32_t FakeId(uint8_t* aBuffer, int32_t* aLength) {
    EXPECT_EQ(*aLength, 32);
    const int32_t length = int32_t(gId.size()) < *aLength ? int32_t(gId.size()) : *aLength;
    std::memcpy(aBuffer, gId.data(), size_t(length));
    *aLength = length;
    return gAnswer;
}

class DeviceIdentityTest : public testing::Test {
protected:
    void SetUp() override { SetUniqueIdQuery(&FakeId); }
    void TearDown() override { SetUniqueIdQuery(nullptr); }
    std::string Text(int32_t aForm) {
        TDeviceIdHolder holder;
        std::memset(&holder, 0x55, sizeof(holder));
        Tptr view;
        GetDeviceIdTptr(holder, view, aForm);
        EXPECT_EQ(holder.iLength, view.ByteLength());
        return S(view);
    }
};

TEST_F(DeviceIdentityTest, FormsOfTheText) {
    const struct {
        const char* iId;
        int32_t iAnswer;
        const char* iShown;
        const char* iSent;
    } rows[] = {
        {"", 1, "**********", "**********"},
        {"MA12-34 x", 0, "**********", "**********"},  // the device reports no id
        {"MA12-34 x", 1, "MA12-34.x", "MA1234X"},
        {"----", 1, "----", "----"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"},
    };
    for (const auto& row : rows) {
        gId = row.iId;
        gAnswer = row.iAnswer;
        EXPECT_EQ(Text(EDeviceIdShown), row.iShown) << row.iId;
        EXPECT_EQ(Text(EDeviceIdSent), row.iSent) << row.iId;
    }
    SetUniqueIdQuery(nullptr);
    EXPECT_EQ(Text(EDeviceIdShown), "**********");
    TDeviceIdHolder holder;
    GetDeviceIdText(holder, EDeviceIdSent);
    EXPECT_EQ(holder.iLength, 10);
}

} // namespace
