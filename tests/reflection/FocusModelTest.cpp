// The Focus template reader and the property set, table by table.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "foundation/active/Errors.h"
#include "foundation/text/Tdes.h"
#include "reflection/focus/FocusProperties.h"
#include "reflection/focus/FocusTemplate.h"
#include "tests/reflection/FocusTemplateWriter.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace focus_model_test {

using namespace reflection::focus;
using focus_test::Box;
using focus_test::TCtl;
using focus_test::TProp;
using focus_test::WriteTemplate;

namespace {

// The navigator's two-byte text form of a UTF-8 text.
std::string TwoByte(const std::string& aUtf8) {
    char buffer[256];
    return Utf8ToTwoByteZ(buffer, sizeof buffer, aUtf8.c_str());
}

int32_t Read(CFocusBinaryAPI& aApi, const std::vector<uint8_t>& aBytes) { return aApi.ReadBytes(aBytes.data(), aBytes.size()); }

TEST(FocusTemplate, ReadsLayoutsControlsAndTypedValues) {
    std::vector<TProp> props = Box(10, -20, 300, 40);
    props.push_back(TProp::Text(1, "Hello"));
    props.push_back(TProp::U8(3, 2));       // only 1 is true
    props.push_back(TProp::U32(132, 0x80FF0000));
    props.push_back(TProp::U16(161, 500));  // not settable from a template
    std::vector<uint8_t> bytes = WriteTemplate({{{5, 4, 1, props}, {6, 2, 2, {TProp::U8(3, 1)}}}, {{7, 80, 1, {}}}});
    bytes.push_back('X');  // whatever follows a text is not part of it
    CFocusBinaryAPI api;
    ASSERT_EQ(Read(api, bytes), 1);
    ASSERT_EQ(api.Layouts().Count(), 2);
    ASSERT_EQ(api.Layouts()[0]->Controls().Count(), 2);
    CFocusControl& button = *api.Layouts()[0]->Controls()[0];
    EXPECT_EQ(button.Identifier(), 5);
    EXPECT_EQ(button.Type(), 4);
    EXPECT_EQ(button.Owner(), 1);
    EXPECT_EQ(button.Byte1(), 7);  // kept bytes survive
    EXPECT_EQ(button.Byte2(), 9);
    EXPECT_EQ(button.RecordWord(), 0x06050403u);
    ASSERT_EQ(button.Properties().Count(), 8);
    EXPECT_EQ(button.Properties()[1]->iValue, TFocusValue::Of(EFocusInt16, 0xFFEC));
    EXPECT_EQ(button.Properties()[1]->iValue.Signed(), -20);
    EXPECT_EQ(button.Properties()[4]->iValue, TFocusValue::Text("Hello"));
    EXPECT_EQ(button.Properties()[5]->iValue, TFocusValue::Of(EFocusBool, 0));
    EXPECT_EQ(button.Properties()[6]->iValue, TFocusValue::Of(EFocusUint32, 0x80FF0000));
    EXPECT_EQ(button.Properties()[7]->iValue.iType, uint32_t(EFocusNone));
    EXPECT_EQ(button.BoundingRect(), (TFocusRect{10, -20, 310, 20}));
    EXPECT_EQ(api.Layouts()[0]->Controls()[1]->Properties()[0]->iValue, TFocusValue::Of(EFocusBool, 1));
    EXPECT_EQ(api.Layouts()[1]->Controls()[0]->Type(), 80);
}

TEST(FocusTemplate, FindsPropertyHeadersAfterTheLastLayoutsBlock) {
    const std::vector<std::vector<TCtl>> layouts = {{{1, 4, 1, {TProp::Text(1, "first")}}},
                                                    {{2, 2, 1, {TProp::Text(1, "second"), TProp::U8(160, 3)}}}};
    CFocusBinaryAPI api;
    ASSERT_EQ(Read(api, WriteTemplate(layouts, true)), 1);
    EXPECT_EQ(api.Layouts()[0]->Controls()[0]->Properties()[0]->iValue.iText, "first");
    EXPECT_EQ(api.Layouts()[1]->Controls()[0]->Properties()[0]->iValue.iText, "second");
    EXPECT_EQ(api.Layouts()[1]->Controls()[0]->Properties()[1]->iValue, TFocusValue::Of(EFocusUint8, 3));
}

TEST(FocusTemplate, RefusesBadFilesAndKeepsNoHalfRead) {
    const std::vector<TCtl> one = {{1, 4, 1, {TProp::U8(3, 1)}}};
    CFocusBinaryAPI api;
    // Zero layouts read fine (and give no screen).
    EXPECT_EQ(Read(api, WriteTemplate({})), 1);
    EXPECT_EQ(api.Layouts().Count(), 0);
    std::vector<std::vector<TCtl>> sixteen(16, one);
    EXPECT_EQ(Read(api, WriteTemplate(sixteen)), 1);
    EXPECT_EQ(api.Layouts().Count(), 16);
    struct TCase {
        const char* iName;
        std::vector<uint8_t> iBytes;
    };
    std::vector<TCase> cases;
    std::vector<std::vector<TCtl>> seventeen(17, one);
    cases.push_back({"17 layouts", WriteTemplate(seventeen)});
    cases.push_back({"16 layouts claimed as 17", WriteTemplate(sixteen, false, 17)});
    std::vector<uint8_t> good = WriteTemplate({one});
    cases.push_back({"cut in the value", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    cases.push_back({"cut in the headers", std::vector<uint8_t>(good.begin(), good.begin() + 20 + 8 + 12 + 4)});
    cases.push_back({"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 11)});
    std::vector<uint8_t> farTable = good;
    focus_test::Put32(farTable, 8, 0x7FFFFFF0);
    cases.push_back({"table beyond the end", farTable});
    std::vector<uint8_t> farBlock = good;
    focus_test::Put32(farBlock, 24, uint32_t(good.size() + 1));
    cases.push_back({"control block beyond the end", farBlock});
    cases.push_back({"a five-byte number", WriteTemplate({{{1, 4, 1, {{130, {1, 0, 0, 0, 0}}}}}})});
    for (const TCase& c : cases) {
        ASSERT_EQ(Read(api, WriteTemplate(sixteen)), 1);
        EXPECT_EQ(Read(api, c.iBytes), 0) << c.iName;
        EXPECT_EQ(api.Layouts().Count(), 0) << c.iName;
    }
    EXPECT_EQ(api.Read("/nonexistent/Template1.fba"), 0);
}

TEST(FocusTemplate, ReadsAFileAndAZeroLengthProperty) {
    char path[] = "/tmp/focus-template-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::vector<uint8_t> bytes = WriteTemplate({{{9, 2, 3, {{1, {}}, TProp::Text(1, "x")}}}});
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    close(fd);
    CFocusBinaryAPI api;
    EXPECT_EQ(api.Read(path), 1);
    unlink(path);
    CFocusControl& label = *api.Layouts()[0]->Controls()[0];
    EXPECT_FALSE(label.Properties()[0]->iHasValue);
    EXPECT_EQ(label.Properties()[1]->iValue.iText, "x");
}

TEST(FocusTemplate, ControlQueriesAndControlFlow) {
    CFocusBinaryAPI api;
    std::vector<TProp> a = Box(0, 0, 100, 50);
    a.push_back(TProp::U8(163, 0));
    a.push_back(TProp::U8(164, 7));
    std::vector<TProp> b = Box(50, 60, 100, 10);
    ASSERT_EQ(Read(api, WriteTemplate({{{1, 4, 1, a}, {2, 2, 1, b}, {3, 2, 1, {}}}})), 1);
    CFocusControl& first = *api.Layouts()[0]->Controls()[0];
    CFocusControl& second = *api.Layouts()[0]->Controls()[1];
    CFocusControl& empty = *api.Layouts()[0]->Controls()[2];
    EXPECT_TRUE(first.OverlapsHorizontally(second));
    EXPECT_FALSE(first.OverlapsVertically(second));
    EXPECT_FALSE(first.OverlapsHorizontally(empty));
    EXPECT_EQ(first.ControlFlow(164), 7);
    EXPECT_FALSE(first.HasTabLinks());
    first.SetControlFlow(163, 4);  // a 0 value is overwritten
    first.SetControlFlow(164, 9);  // a non-zero one stays
    EXPECT_EQ(first.ControlFlow(163), 4);
    EXPECT_EQ(first.ControlFlow(164), 7);
    EXPECT_TRUE(first.HasTabLinks());
    for (uint8_t code : {165, 166, 167}) first.SetControlFlow(code, 1);
    EXPECT_FALSE(first.HasDirectionLinks());
    first.SetControlFlow(168, 3);  // appended as a new one-byte property
    EXPECT_TRUE(first.HasDirectionLinks());
    EXPECT_EQ(first.Properties().Count(), 10);
    for (uint8_t type : {4, 5, 7, 8, 9, 64, 80}) EXPECT_TRUE(CFocusControl::IsSelectableType(type)) << int(type);
    for (uint8_t type : {1, 2, 3, 6, 10, 128}) EXPECT_FALSE(CFocusControl::IsSelectableType(type)) << int(type);
    // A deep copy of a layout keeps every property.
    CFocusLayout copy(*api.Layouts()[0]);
    EXPECT_EQ(copy.Controls()[0]->Properties().Count(), 10);
    EXPECT_EQ(copy.Controls()[0]->ControlFlow(168), 3);
}

class TGreyPalette : public IFocusPalette {
public:
    // Index = the red channel / 16 (a ramp is enough to see the mapping).
    uint8_t NearestPaletteIndex(uint32_t aRgb) override { return uint8_t(((aRgb >> 16) & 0xFF) / 16); }
};

TEST(FocusProperties, ProtectedPropertiesTable) {
    struct TCase {
        uint8_t iCode;
        bool iFrozen;
        TFocusValue iValue;
        int32_t iResult;
        int32_t iStored;  // the value after (unchanged when refused)
    };
    const TCase cases[] = {
        {130, false, TFocusValue::Of(5, 0), KErrNone, 1},            // width 0 becomes 1
        {131, false, TFocusValue::Of(5, 0), KErrNone, 1},
        {130, false, TFocusValue::Of(4, 10), KErrFocusValue, 0},     // wrong type
        {128, false, TFocusValue::Of(4, 0xFFF6), KErrNone, -10},
        {154, false, TFocusValue::Of(5, 360), KErrFocusValue, 0},    // start angle below a turn
        {154, false, TFocusValue::Of(5, 359), KErrNone, 359},
        {155, false, TFocusValue::Of(5, 360), KErrNone, 360},        // end angle any
        {134, false, TFocusValue::Of(3, 5), KErrFocusProperty, 0},   // corner radius: -13
        {134, false, TFocusValue::Of(3, 4), KErrNone, 4},
        {134, true, TFocusValue::Of(3, 2), KErrFocusProperty, 0},
        {133, false, TFocusValue::Of(3, 6), KErrFocusValue, 0},
        {133, true, TFocusValue::Of(3, 6), KErrFocusValue, 0},       // range before frozen
        {133, true, TFocusValue::Of(3, 2), KErrFocusProperty, 0},
        {144, false, TFocusValue::Of(3, 12), KErrNone, 12},
        {144, false, TFocusValue::Of(3, 13), KErrNone, 14},
        {144, false, TFocusValue::Of(3, 15), KErrNone, 16},
        {144, false, TFocusValue::Of(3, 16), KErrFocusValue, 4},     // stays as it was
        {144, true, TFocusValue::Of(3, 16), KErrFocusProperty, 4},   // frozen before range
        {145, false, TFocusValue::Of(3, 3), KErrFocusValue, 0},
        {146, false, TFocusValue::Of(3, 3), KErrFocusValue, 1},
        {149, false, TFocusValue::Of(3, 4), KErrNone, 4},
        {150, false, TFocusValue::Of(3, 3), KErrFocusValue, 0},
        {157, false, TFocusValue::Of(3, 2), KErrFocusValue, 1},
        {156, false, TFocusValue::Of(3, 200), KErrNone, 200},
        {160, true, TFocusValue::Of(3, 1), KErrFocusProperty, 0},
        {148, false, TFocusValue::Of(1, 1), KErrNone, 1},
        {175, false, TFocusValue::Of(3, 1), KErrFocusValue, 0},
        {161, false, TFocusValue::Of(5, 300), KErrNone, 300},
        {161, false, TFocusValue::None(), KErrFocusValue, 0},        // a template's code 161
    };
    TGreyPalette palette;
    for (const TCase& c : cases) {
        CFocusPropertyProtected property(c.iCode, &palette);
        if (c.iFrozen) property.Freeze();
        EXPECT_EQ(property.Set(c.iValue), c.iResult) << int(c.iCode) << " " << c.iValue.iDatum;
        EXPECT_EQ(property.Value(), c.iStored) << int(c.iCode) << " " << c.iValue.iDatum;
        EXPECT_EQ(property.IsSet(), c.iResult == KErrNone) << int(c.iCode);
    }
    CFocusPropertyProtected color(132, &palette);
    EXPECT_EQ(color.Set(TFocusValue::Of(7, 0x80FF0000)), KErrNone);
    EXPECT_EQ(color.Value(), 15);
    EXPECT_EQ(color.Alpha(), 128);
    CFocusPropertyProtected text(147, &palette);
    EXPECT_EQ(text.Set(TFocusValue::Of(7, 0x80200000)), KErrNone);
    EXPECT_EQ(text.Value(), 2);
}

TEST(FocusProperties, PublicStagingDefaultsAndFreezing) {
    CFocusPropertyPublic caption(KFocusCaption);
    EXPECT_FALSE(caption.HasValue());
    EXPECT_EQ(caption.Set(TFocusValue::Of(5, 1)), KErrFocusValue);
    EXPECT_EQ(caption.Set(TFocusValue::Text("Template")), KErrNone);  // the template's value
    EXPECT_EQ(caption.Commit(), 1);
    EXPECT_EQ(caption.Commit(), 0);
    caption.Freeze();
    EXPECT_EQ(caption.Set(TFocusValue::Text("first")), KErrNone);
    EXPECT_EQ(caption.Set(TFocusValue::Text("Client \xC3\xA9")), KErrNone);  // only the second shows
    EXPECT_EQ(caption.Text(), TwoByte("Template"));  // staged only
    EXPECT_EQ(caption.Commit(), 1);
    EXPECT_EQ(caption.Text(), TwoByte("Client \xC3\xA9"));
    EXPECT_TRUE(caption.IsExplicit());
    EXPECT_EQ(caption.ResetToDefault(), EFocusExplicitDefault);
    caption.Commit();
    EXPECT_EQ(caption.Text(), TwoByte("Template"));
    std::string longText(400, 'a');
    CFocusPropertyPublic cut(KFocusCaption);
    cut.Set(TFocusValue::Text(longText));
    cut.Commit();
    EXPECT_LE(cut.Text().size(), 255u);
    EXPECT_EQ(cut.Text(), TwoByte(longText));

    struct TCase {
        uint8_t iCode;
        TFocusValue iValue;
        int32_t iResult;
        int32_t iCurrent;
    };
    const TCase cases[] = {
        {KFocusEnabled, TFocusValue::Of(1, 2), KErrNone, 0},   // only 1 is true
        {KFocusEnabled, TFocusValue::Of(3, 1), KErrFocusValue, 1},
        {KFocusStepSize, TFocusValue::Of(5, 0), KErrFocusValue, 1},
        {KFocusStepSize, TFocusValue::Of(5, 7), KErrNone, 7},
        {KFocusGraphic, TFocusValue::Of(5, 453), KErrNone, 453},
        {KFocusGraphic, TFocusValue::Of(4, 453), KErrFocusValue, 0},
        {KFocusValueCode, TFocusValue::Of(4, 0xFFFF), KErrNone, -1},
        {KFocusValueCode, TFocusValue::Text("1"), KErrFocusValue, 0},
        {KFocusFocus, TFocusValue::Of(3, 21), KErrNone, 21},
        {KFocusFocus, TFocusValue::Of(5, 21), KErrFocusValue, 0},
    };
    for (const TCase& c : cases) {
        CFocusPropertyPublic property(c.iCode);
        EXPECT_EQ(property.Set(c.iValue), c.iResult) << int(c.iCode);
        property.Commit();
        EXPECT_EQ(property.Current(), c.iCurrent) << int(c.iCode);
    }
    // Built-in defaults: enabled true, not explicit; a reset names kind 1.
    CFocusPropertyPublic enabled(KFocusEnabled);
    EXPECT_TRUE(enabled.HasValue());
    EXPECT_FALSE(enabled.IsExplicit());
    EXPECT_EQ(enabled.Current(), 1);
    enabled.Freeze();
    enabled.Set(TFocusValue::Of(1, 0));
    enabled.Commit();
    EXPECT_EQ(enabled.ResetToDefault(), EFocusBuiltInDefault);
    enabled.Commit();
    EXPECT_EQ(enabled.Current(), 1);
    EXPECT_FALSE(enabled.IsExplicit());
    CFocusPropertyPublic graphic(KFocusGraphic);
    EXPECT_EQ(graphic.ResetToDefault(), EFocusNoDefault);
    graphic.Commit();
    EXPECT_FALSE(graphic.HasValue());
}

// Builds a ranged value from the template's parts (min, max, step) and
// commits a value.
int32_t Snapped(int32_t aMin, int32_t aMax, int32_t aStep, int32_t aValue) {
    CFocusRangedValue ranged;
    ranged.SetPart(KFocusMin, TFocusValue::Of(4, uint32_t(aMin) & 0xFFFF));
    ranged.SetPart(KFocusMax, TFocusValue::Of(4, uint32_t(aMax) & 0xFFFF));
    ranged.SetPart(KFocusStepSize, TFocusValue::Of(5, uint32_t(aStep)));
    ranged.SetPart(KFocusValueCode, TFocusValue::Of(4, uint32_t(aValue) & 0xFFFF));
    if (ranged.Validate() != KErrNone) return -9999;
    ranged.Commit();
    return ranged.Value().Current();
}

TEST(FocusProperties, RangedValueSnapsValidatesAndMovesTheValue) {
    struct TCase {
        int32_t iMin, iMax, iStep, iValue, iExpected;
    };
    const TCase cases[] = {
        {0, 100, 10, 14, 10}, {0, 100, 10, 16, 20}, {0, 100, 10, 15, 10},  // the half step does not round up
        {0, 100, 5, 13, 15},  {0, 100, 5, 12, 10},                          // half of 5 is 2
        {10, 40, 10, 24, 20}, {-50, 50, 25, -12, 0}, {0, 100, 10, 100, 100},
        {0, 100, 30, 50, -9999},   // 100 is no multiple of 30
        {0, 100, 10, 101, -9999},  // outside
        {50, 10, 1, 20, -9999},    // maximum below minimum
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Snapped(c.iMin, c.iMax, c.iStep, c.iValue), c.iExpected)
            << c.iMin << ".." << c.iMax << " step " << c.iStep << " value " << c.iValue;

    CFocusRangedValue ranged;
    EXPECT_EQ(ranged.Set(TFocusValue::Of(4, 1)), KErrFocusProperty);
    EXPECT_TRUE(ranged.HasValue());
    EXPECT_FALSE(ranged.IsExplicit());
    EXPECT_EQ(ranged.SetPart(KFocusStepSize, TFocusValue::Of(5, 10)), KErrNone);
    EXPECT_EQ(ranged.SetPart(KFocusValueCode, TFocusValue::Of(4, 70)), KErrNone);
    // The maximum moves the value to the minimum and the step back to its
    // default (the 10 just given, as nothing is frozen yet).
    EXPECT_EQ(ranged.SetPart(KFocusMax, TFocusValue::Of(4, 50)), KErrNone);
    EXPECT_EQ(ranged.Value().Effective(), 0);
    EXPECT_EQ(ranged.Step().Effective(), 10);
    // The minimum moves the value to the new minimum.
    EXPECT_EQ(ranged.SetPart(KFocusMin, TFocusValue::Of(4, 20)), KErrNone);
    EXPECT_EQ(ranged.Value().Effective(), 20);
    EXPECT_EQ(ranged.SetPart(KFocusMin, TFocusValue::Of(5, 20)), KErrFocusValue);
    EXPECT_EQ(ranged.Validate(), KErrNone);
    EXPECT_EQ(ranged.Commit(), 1);
    EXPECT_TRUE(ranged.IsExplicit());
    EXPECT_EQ(ranged.Commit(), 0);
}

} // namespace

}  // namespace focus_model_test
