// What the generic screens tell a running test script: the dialog's message
// as drawn (with its line breaks as blanks) and its buttons by script name,
// the options' radio buttons, the icons with their commands and places.
#include <gtest/gtest.h>

#include <string>

#include "app/GameEnvironment.h"
#include "tests/ui/generic/GenericTestSupport.h"
#include "ui/generic/QueryDialog.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace script_description_test {

using namespace generictest;

namespace {

class ScriptDescriptionTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(iUi.iStarted);
        iUi.iUi.Environment().AttachTestScript(new uitest::CIdleScript);
    }
    std::string Describe() {
        iUi.iUi.Frames(1);
        uitest::TScriptText text;
        iUi.iUi.Controller().CurrentGadget()->DescribeForScript(text);
        return text.iText;
    }
    TGenericUi iUi;
};

TEST_F(ScriptDescriptionTest, DialogMessageAndButtons) {
    TParamsQueryGadget p;
    p.Set(0, -1, -1, "Delete|this?", nullptr);
    iUi.iUi.Controller().PushGadget(CGenericQueryGadget::KGadgetNumber, &p, 1, 0);
    const std::string text = Describe();
    EXPECT_NE(text.find("body_text=S=Delete this?\n"), std::string::npos) << text;
    EXPECT_NE(text.find("id=S=BOT_1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("id=S=BOT_2\n"), std::string::npos) << text;
}

TEST_F(ScriptDescriptionTest, OptionsRadioButtonsAndMessage) {
    TOptionsSetup setup{{4, 5}};
    setup.iMessage = 980;
    setup.iSelected = 1;
    iUi.iUi.Controller().PushGadget(KTestOptions, &setup, 1, 0);
    const std::string text = Describe();
    const std::string message = iUi.iUi.Controller().CurrentGadget() ? static_cast<CAnyGadget*>(
        iUi.iUi.Controller().CurrentGadget())->GetText(980) : "";
    EXPECT_NE(text.find("body_text=S=" + message + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("id=S=RADIOBUTTON_0\nis_selected=B=false\n"), std::string::npos) << text;
    EXPECT_NE(text.find("id=S=RADIOBUTTON_1\nis_selected=B=true\n"), std::string::npos) << text;
}

TEST_F(ScriptDescriptionTest, IconsWithCommandsAndPlaces) {
    TMenuSetup setup;
    setup.iPages[0].iItems = {{100, (134 << 16), 4}, {101, (140 << 16), 5}};
    iUi.iUi.Controller().PushGadget(KTestIconMenu, &setup, 1, 0);
    const std::string text = Describe();
    EXPECT_NE(text.find("id=S=ICON_1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("command=I=101\nposition=I=2\nalternative_icon=B=false\n"), std::string::npos) << text;
    EXPECT_NE(text.find("page=I=0\n"), std::string::npos) << text;
}

} // namespace

}  // namespace script_description_test
