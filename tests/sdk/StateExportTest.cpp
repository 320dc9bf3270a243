// The state export: the writer's typed lines and groups, its growth, the
// record of property names against the golden list, and the driving view's
// description through the writer on the Monaco map.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/environment/InfoForScript.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tests/sdk/SdkTestSupport.h"

namespace {

TEST(StateExport, TheWriterWritesTypedLinesAndGroups) {
    CInfoForScript writer;
    writer.WriteMarker("GADGET_PROPERTIES");
    writer.WriteString("name", "CMovingMapGadget");
    writer.WriteInt("zoom_level", -3);
    writer.WriteBool("is_scale_displayed", 5);
    writer.WriteBool("is_kb_displayed", 0);
    writer.NewLine();
    writer.WriteMarker("HOTSPOTS_PROPERTIES");
    writer.WriteMarker("HOTSPOT_4");
    writer.WriteString("id", "BOT_1");
    writer.NewLine();
    writer.Terminate();
    EXPECT_EQ(std::string(writer.Text()),
              "GADGET_PROPERTIES=T=name=S=CMovingMapGadget\n"
              "zoom_level=I=-3\n"
              "is_scale_displayed=B=true\n"
              "is_kb_displayed=B=false\n"
              "\n"
              "HOTSPOTS_PROPERTIES=T=HOTSPOT_4=T=id=S=BOT_1\n"
              "\n");
    writer.Clear();
    EXPECT_EQ(writer.Length(), 0);
    EXPECT_EQ(std::string(writer.Text()), "");
}

TEST(StateExport, TwoByteTextIsWrittenAsUtf8AndALongDescriptionStaysWhole) {
    CInfoForScript writer;
    // "Zürich" in the system's two-byte form: each 8-bit character its byte and "!".
    writer.WriteString("title", ">>Z!\xFC!r!i!c!h!");
    // An 8-bit letter beyond ASCII is a character too; a text a screen wrote
    // as UTF-8 already is not encoded a second time; ASCII stays as it is.
    writer.WriteString("street_name", "8-bit \xE9");
    writer.WriteString("body_text", "utf-8 \xC3\xA9");
    writer.WriteString("bottom_text", "ascii");
    EXPECT_EQ(std::string(writer.Text()),
              "title=S=Z\xC3\xBCrich\nstreet_name=S=8-bit \xC3\xA9\nbody_text=S=utf-8 \xC3\xA9\nbottom_text=S=ascii\n");
    writer.Clear();
    std::string expected;
    for (int32_t i = 0; i < 300; ++i) {
        writer.WriteInt("nr_items", i);
        expected += "nr_items=I=" + std::to_string(i) + "\n";
    }
    EXPECT_GT(writer.Length(), CInfoForScript::KStep);
    EXPECT_EQ(writer.Capacity() % CInfoForScript::KStep, 0);
    EXPECT_EQ(std::string(writer.Text()), expected);
}

TEST(StateExport, ThePropertyNamesStandInTheirFixedOrder) {
    std::ifstream golden(std::string(NAV_GOLDEN_DIR) + "sdk/property-names.txt");
    ASSERT_TRUE(golden);
    const CLuaProperties properties;
    std::string line;
    int32_t number = 0;
    while (std::getline(golden, line)) {
        ++number;
        EXPECT_EQ(line, std::to_string(number) + " " + properties.Name(number)) << number;
    }
    EXPECT_EQ(number, CLuaProperties::KCount);
    EXPECT_EQ(properties.Name(0), nullptr);
    EXPECT_EQ(properties.Name(CLuaProperties::KCount + 1), nullptr);
    // A writer made with a record makes it the one in use.
    const CLuaProperties mine;
    {
        CInfoForScript writer(&mine);
        EXPECT_EQ(&LuaProperties(), &mine);
    }
    CInfoForScript builtIn;
    EXPECT_NE(&LuaProperties(), &mine);
    EXPECT_EQ(std::string(LuaProperties().Name(1)), "GADGET_PROPERTIES");
}

// The names of a description's lines (markers split off), in order.
std::vector<std::string> NamesOf(const std::string& aText) {
    std::vector<std::string> names;
    std::istringstream lines(aText);
    std::string line;
    while (std::getline(lines, line)) {
        for (size_t marker = line.find("=T="); marker != std::string::npos; marker = line.find("=T=")) {
            names.push_back(line.substr(0, marker));
            line = line.substr(marker + 3);
        }
        const size_t kind = line.find('=');
        if (kind != std::string::npos) names.push_back(line.substr(0, kind));
    }
    return names;
}

TEST(StateExport, TheDrivingViewDescribesItselfWithTheRecordsNames) {
    sdktest::TCommandInterface commands;
    drivetest::TRunOptions options;
    options.iMonaco = true;
    drivetest::TDrivingView view(options);
    ASSERT_TRUE(view.Started());
    view.Frames(5);
    CInfoForScript writer;
    view.View().DescribeForScript(writer);
    const std::string text = writer.Text();
    EXPECT_EQ(text.rfind("GADGET_PROPERTIES=T=name=S=CMovingMapGadget\n", 0), 0u) << text.substr(0, 200);
    EXPECT_NE(text.find("\n\nHOTSPOTS_PROPERTIES=T="), std::string::npos);
    EXPECT_NE(text.find("PANEL_PROPERTIES=T="), std::string::npos);
    std::set<std::string> known;
    for (int32_t i = 1; i <= CLuaProperties::KCount; ++i) known.insert(LuaProperties().Name(i));
    for (const std::string& name : NamesOf(text)) {
        if (name.rfind("HOTSPOT_", 0) == 0 || name.rfind("PANEL_", 0) == 0) continue;
        EXPECT_TRUE(known.count(name)) << name << " is no property name";
    }
}

}  // namespace
