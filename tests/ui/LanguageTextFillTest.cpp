// Language texts are data, never formats: a text with more conversions than
// values, conversions of the wrong kind and ones no value can fill reaches
// every screen that puts values into a language text, and each fills it by
// replacement (the build's test checks that nothing reads a value that was
// not given).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "device/language/LanguageHandler.h"
#include "device/language/StringNames.h"
#include "tests/ui/generic/GenericTestSupport.h"
#include "tests/ui/keyboards/KeyboardTestSupport.h"
#include "ui/generic/MultiChoice.h"
#include "ui/generic/OptionsGadget.h"
#include "ui/generic/QueryDialog.h"

namespace {

// Six text conversions and a number one where the callers pass at most
// three values, the writing conversion, an oversized width, a lone "%".
constexpr char KHostile[] = "%s|%d|%x|%n|%s%s%s%s%s%s|%99999s|%";

std::string Utf8Of(const Tdes& aText) {
    Tbuf<2048> copy(aText);
    return copy.PtrZ();
}

// The main language table with some texts replaced (the others as loaded).
void ReplaceTexts(CGameEnvironment& aEnvironment, const std::vector<std::pair<int32_t, const char*>>& aTexts) {
    TLanguageHandler& handler = *aEnvironment.LanguageHandler();
    const int32_t count = handler.Count();
    std::vector<std::string> texts(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) texts[size_t(i)] = handler.String(i);
    for (const auto& [id, text] : aTexts) texts.at(size_t(id)) = text;
    std::vector<uint8_t> image = {uint8_t(KLanguageImageVersion), 0, uint8_t(count >> 8), uint8_t(count)};
    for (const std::string& text : texts) image.insert(image.end(), text.c_str(), text.c_str() + text.size() + 1);
    ASSERT_EQ(handler.Load(nullptr, image.data(), int32_t(image.size())), count);
}

TEST(LanguageTextFill, DialogAndChoiceRowsFillTheirTextsByReplacement) {
    generictest::TGenericUi ui;
    ASSERT_TRUE(ui.iStarted);
    CGameEnvironment& environment = ui.iUi.Environment();
    CGadgetController& controller = ui.iUi.Controller();
    const int32_t hostile = environment.LanguageHandler()->StringPool().AddZ(KHostile, 0);
    ASSERT_STREQ(environment.LanguageHandler()->String(hostile), KHostile);

    // The question with its three texts.
    TParamsQueryGadget query;
    query.Set(0, hostile, -1, "A", "B");
    query.iText[2] = "C";
    controller.PushGadget(CGenericQueryGadget::KGadgetNumber, &query, 55, 0);
    auto& dialog = *static_cast<CGenericQueryGadget*>(controller.CurrentGadget());
    ui.iUi.Frames(2);  // drawn too
    Tbuf<KTextBufferSize> message;
    dialog.FormatQuestionText(message);
    EXPECT_EQ(Utf8Of(message), "A|B|C|%n|%s%s%s%s%s%s|%99999s|%");
    dialog.HandleCommand(27);

    // A single choice's row and a multi choice's row, each with one text.
    const Tbuf<16> argument("Monaco");
    for (int32_t number : {CGenericSingleChoiceCore::KGadgetNumber, CGenericMultiChoiceGadget::KGadgetNumber}) {
        SCOPED_TRACE(number);
        TParamsChoiceGadget record;
        record.Reset();
        ASSERT_EQ(AddChoiceEntry(record, -1, hostile, &argument, 1), 1);
        controller.PushGadget(number, &record, 56, 0);
        ui.iUi.Frames(2);
        Tbuf<256> row;
        if (number == CGenericSingleChoiceCore::KGadgetNumber) {
            const char* text = static_cast<CGenericSingleChoiceCore*>(controller.CurrentGadget())->GetOptionText(0);
            row.CopyZ(text ? text : "");
        } else {
            static_cast<CGenericMultiChoiceGadget*>(controller.CurrentGadget())->RowText(0, row);
        }
        EXPECT_EQ(Utf8Of(row), "Monaco|%d|%x|%n|%s%s%s%s%s%s|%99999s|%");
        controller.CurrentGadget()->Close();
    }
}

TEST(LanguageTextFill, InputScreenAndFlashMessagesFillTheirTextsByReplacement) {
    // The range message (two numbers as texts) and the too-short message
    // (one number), both read by string name.
    kbtest::TInputScreen input;
    ReplaceTexts(input.iUi.Environment(), {{StringNumberOfName("StrPleaseEnterValueBetween"), KHostile},
                                           {StringNumberOfName("StrPleaseEnterMinChars"), KHostile}});
    input.iParams.SetNumberInput(10, 250, 0);
    input.Open();
    input.TypeText("300");
    input.Screen().OnDone();
    EXPECT_EQ(input.Flash(), "10|250|%x|%n|%s%s%s%s%s%s|%99999s|%");
    input.Screen().Close();

    kbtest::TInputScreen name;
    ReplaceTexts(name.iUi.Environment(), {{StringNumberOfName("StrPleaseEnterMinChars"), KHostile}});
    name.iParams.iMinLength = 3;
    name.iParams.iText.CopyZ("ab");
    name.Open();
    name.Screen().OnDone();
    EXPECT_EQ(name.Flash(), "3|%d|%x|%n|%s%s%s%s%s%s|%99999s|%");

    // A flash message by text number with a number.
    const int32_t hostile = name.iUi.Environment().LanguageHandler()->StringPool().AddZ(KHostile, 0);
    name.Screen().ShowFlashMessageById(hostile, -42, 1500);
    EXPECT_EQ(name.Flash(), "-42|%d|%x|%n|%s%s%s%s%s%s|%99999s|%");
}

} // namespace
