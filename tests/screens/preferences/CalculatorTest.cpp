// The calculator screen (gadget 314) on the started navigator: the keypad
// pages and their labels, the keys by touch and by code, the memory, the
// angle-mode key, the cursor shown as "=", and a picture to look at.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "screens/preferences/Calculator.h"
#include "tests/tasks/TaskHarness.h"
#include "tools/pngwriter/PngWriter.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace calculator_test {

using namespace tasktest;

namespace {

// Touches the key whose command is aCommand.
void Touch(CCalculatorGadget& aCalculator, const char* aCommand) {
    for (int32_t i = 0; i < aCalculator.KeyCount(); ++i) {
        if (std::string(aCalculator.KeyCommand(i)) != aCommand) continue;
        const TPoint centre = aCalculator.GetHotspot(CCalculatorGadget::KKeypad + 1 + i).Rect().Center();
        aCalculator.PointerDown(centre);
        aCalculator.PointerUp(centre);
        return;
    }
    ADD_FAILURE() << "no key " << aCommand;
}

void Type(CCalculatorGadget& aCalculator, const char* aKeys) {
    for (const char* c = aKeys; *c; ++c) {
        const char key[2] = {*c, 0};
        Touch(aCalculator, key);
    }
}

std::string Shown(const CCalculatorGadget& aCalculator) {
    char text[600];
    aCalculator.ShownExpression(text, sizeof(text));
    return text;
}

}  // namespace

TEST(CalculatorTest, KeypadMemoryAnglesAndCursor) {
    THarness h;
    ASSERT_TRUE(h.Started());
    h.Open(CCalculatorGadget::KGadgetNumber, nullptr, 1);
    ASSERT_EQ(h.Current(), CCalculatorGadget::KGadgetNumber);
    auto& calc = h.Screen<CCalculatorGadget>(CCalculatorGadget::KGadgetNumber);
    // Page 0: four rows of seven keys; labels and commands apart where a
    // key has a ":".
    EXPECT_EQ(calc.Rows(), 4);
    EXPECT_EQ(calc.Columns(), 7);
    EXPECT_STREQ(calc.KeyLabel(9), "x");
    EXPECT_STREQ(calc.KeyCommand(9), "*");
    EXPECT_STREQ(calc.KeyLabel(27), "BS");
    EXPECT_STREQ(calc.KeyCommand(27), "<<");
    EXPECT_STREQ(calc.KeyLabel(22), "sqrt");
    EXPECT_EQ(calc.KeyFontSize(), 6);  // 480 pixels wide

    // Typing, with the value after every key.
    Type(calc, "1+2");
    EXPECT_STREQ(calc.ExpressionText(), "1+2");
    EXPECT_STREQ(calc.ResultText(), "3");
    Touch(calc, "<-");
    EXPECT_EQ(Shown(calc), "1+=2");
    Touch(calc, "<<");  // deletes the plus
    EXPECT_STREQ(calc.ExpressionText(), "12");
    EXPECT_STREQ(calc.ResultText(), "12");
    Touch(calc, "->");
    Touch(calc, "->");  // not beyond the end
    EXPECT_EQ(calc.Cursor(), 2);
    Touch(calc, "MS");
    EXPECT_EQ(calc.Memory(), 12);
    Touch(calc, "V");  // "V" is inserted as a name, not as a character key
    EXPECT_STREQ(calc.ExpressionText(), "12V");
    EXPECT_STREQ(calc.ResultText(), "");
    Touch(calc, "MS");  // a failed expression leaves the memory alone
    Touch(calc, "M+");
    EXPECT_EQ(calc.Memory(), 12);
    EXPECT_EQ(calc.LastValue(), 12);  // and the last value stays
    Touch(calc, "C");
    EXPECT_STREQ(calc.ExpressionText(), "");
    Touch(calc, "MR");
    Type(calc, "/4");
    EXPECT_STREQ(calc.ResultText(), "3");
    Touch(calc, "M+");
    EXPECT_EQ(calc.Memory(), 15);
    Touch(calc, "MC");
    EXPECT_EQ(calc.Memory(), 0);
    Touch(calc, "C");
    Type(calc, "1/0");
    EXPECT_STREQ(calc.ResultText(), "");
    Touch(calc, "C");

    // Key codes: "=" recalculates, "e" types "E".
    h.Key('2');
    h.Key('e');
    h.Key('3');
    EXPECT_STREQ(calc.ExpressionText(), "2E3");
    EXPECT_STREQ(calc.ResultText(), "2000");
    Touch(calc, "C");

    // Page 1 by the second bottom button: eight keys a row, the function
    // keys following the inverse and hyperbolic flags, the angle key.
    calc.PointerDown(calc.GetHotspot(CTitledGadget::KButton2).Rect().Center());
    calc.PointerUp(calc.GetHotspot(CTitledGadget::KButton2).Rect().Center());
    EXPECT_EQ(calc.Page(), 1);
    EXPECT_EQ(calc.Columns(), 8);
    EXPECT_STREQ(calc.KeyLabel(0), "cos");
    EXPECT_STREQ(calc.KeyLabel(26), "deg");
    Touch(calc, "inv");
    EXPECT_STREQ(calc.KeyLabel(0), "acos");
    Touch(calc, "hyp");
    EXPECT_STREQ(calc.KeyLabel(0), "acosh");
    Touch(calc, "inv");
    EXPECT_STREQ(calc.KeyCommand(8), "sinh");
    Touch(calc, "hyp");
    Touch(calc, "inv");
    Touch(calc, "asin");
    Touch(calc, "1");
    EXPECT_STREQ(calc.ExpressionText(), "asin1");
    EXPECT_STREQ(calc.ResultText(), "90");
    Touch(calc, "deg");
    EXPECT_EQ(calc.AngleMode(), CExpression::KRadians);
    EXPECT_STREQ(calc.ResultText(), "1.5707963267949");
    Touch(calc, "rad");
    EXPECT_STREQ(calc.ResultText(), "100");
    EXPECT_STREQ(calc.KeyLabel(26), "grd");
    Touch(calc, "grd");
    EXPECT_EQ(calc.AngleMode(), CExpression::KDegrees);
    Touch(calc, "C");
    Touch(calc, "pi");
    EXPECT_STREQ(calc.ResultText(), "3.14159265358979");

    // A picture with a long expression that must shrink or lose its start.
    Touch(calc, "C");
    Type(calc, "(2+1)");
    for (int32_t i = 0; i < 40; ++i) Type(calc, "*(2+1)");
    EXPECT_STREQ(calc.ResultText(), "3.64729963771708E+19");  // 3^41
    Touch(calc, "<-");
    h.Key('=');
    const std::string path = h.Picture("preferences-calculator");
    std::vector<uint16_t> pixels;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(ReadRgb565Png(path, pixels, width, height));
    EXPECT_GT(std::set<uint16_t>(pixels.begin(), pixels.end()).size(), 8u);

    // Select, like every code not listed, closes the calculator.
    h.Key(KKeySelect);
    EXPECT_NE(h.Current(), CCalculatorGadget::KGadgetNumber);
}

TEST(CalculatorTest, AFullExpressionTakesNoMoreAndStartResets) {
    THarness h;
    ASSERT_TRUE(h.Started());
    h.Open(CCalculatorGadget::KGadgetNumber, nullptr, 1);
    auto& calc = h.Screen<CCalculatorGadget>(CCalculatorGadget::KGadgetNumber);
    for (int32_t i = 0; i < 600; ++i) h.Key('1');
    EXPECT_EQ(std::string(calc.ExpressionText()).size(), size_t(CCalculatorGadget::KMaxText));
    EXPECT_EQ(calc.Cursor(), CCalculatorGadget::KMaxText);
    h.Key(KKeyBack);
    h.Open(CCalculatorGadget::KGadgetNumber, nullptr, 1);
    EXPECT_STREQ(calc.ExpressionText(), "");
    EXPECT_EQ(calc.Page(), 0);
}

}  // namespace calculator_test
