// The script language as the parser reads it: a table of texts with the
// outcome each must give (success or the error code and message), and the
// values the elements keep.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "foundation/text/StringPool.h"
#include "tasks/script/ScriptElements.h"
#include "tools/sfscript/SfScript.h"

namespace {

class THost : public MScriptParseHost {
public:
    int32_t RegisterText(const char* aText, int32_t aLength) override { return iPool.Add(aText, aLength, 1); }
    void AdjustImageRef(ScriptImageRef& aReference) override { aReference.iItem += 100; }
    std::string Text(int32_t aId) const { return iPool.At(aId) ? iPool.At(aId) : "(none)"; }
    CStringPool iPool{0};
};

struct TParse {
    int32_t iResult = 0;
    TScriptError iError;
    TScriptList iElements;
    THost iHost;
    CScript* Script(size_t aIndex = 0) { return dynamic_cast<CScript*>(iElements.at(aIndex).get()); }
};

std::unique_ptr<TParse> Parse(const std::string& aText, bool aRestricted = false) {
    auto parse = std::make_unique<TParse>();
    TScriptParser parser;
    parser.iHost = &parse->iHost;
    parser.iRestricted = aRestricted ? 1 : 0;
    std::string buffer = aText;
    buffer.push_back('x');  // the parser writes its own terminator there
    parse->iResult = ParseScriptText(parser, buffer.data(), int32_t(aText.size()), parse->iElements, parse->iError);
    return parse;
}

TEST(ScriptParser, TheTableOfTextsAndOutcomes) {
    const std::string ms = "<ms id=\"m\" tt=\"T\" a=\"stop\">Hi</ms>";
    const struct {
        const char* iName;
        std::string iText;
        bool iRestricted;
        int32_t iResult;
        int32_t iCode;           // the error recorded (0 none)
        const char* iMessage;    // its message
        size_t iTopLevel;        // elements at the top on success
    } rows[] = {
        {"empty text", "", false, 1, 0, "", 0},
        {"white space only", " \t\r\n ", false, 1, 0, "", 0},
        {"one script with a message", "<s id=\"a\">" + ms + "</s>", false, 1, 0, "", 1},
        {"text after the closing tag is not read", "<s id=\"a\"></s> junk <<<", false, 1, 0, "", 1},
        {"lo directly in s is refused and recorded", "<s id=\"a\"><lo id=\"1\" t=\"x\"></lo></s>", false, 1, 16,
         "around the code --> lo id=\"1\" t=\"x\"></lo></s>", 1},
        {"sdk parses in the browser", "<s id=\"a\"><sdk id=\"k\" c=\"x|\"/></s>", false, 1, 0, "", 1},
        {"sdk refused when restricted", "<s id=\"a\"><sdk id=\"k\" c=\"x|\"/></s>", true, 0, 7, "Bad Token --> sdk", 0},
        {"d refused when restricted", "<s id=\"a\"><d id=\"k\"/></s>", true, 0, 7, "Bad Token --> d", 0},
        {"unterminated start tag", "<s id=\"a\"><ms id=\"m\" tt=\"T\"", false, 1, 0, "", 1},
        {"self-closed ms", "<s id=\"a\"><ms id=\"m\" tt=\"T\" a=\"x\"/></s>", false, 0, 5, "around the code --> </s>", 0},
        {"a character between tags", "<s id=\"a\">x</s>", false, 0, 2, "around the code --> x</s>", 0},
        {"no tag name", "< 1>", false, 0, 21, "around the code --> 1>", 0},
        {"65 letters are no tag name", "<" + std::string(65, 'a') + ">", false, 0, 21, nullptr, 0},
        {"64 letters are a tag name, unknown", "<" + std::string(64, 'a') + ">", false, 0, 7, nullptr, 0},
        {"unknown tag", "<q id=\"1\">", false, 0, 7, "Bad Token --> q", 0},
        {"no = after a name", "<s id \"a\">", false, 0, 8, "around the code --> id \"a\">", 0},
        {"/ not before >", "<s id=\"a\" / >", false, 0, 8, "around the code --> / >", 0},
        {"no value", "<s id=x>", false, 0, 13, "around the code --> id=x>", 0},
        {"unterminated quote", "<s id=\"a>", false, 0, 13, "around the code --> id=\"a>", 0},
        {"closing tag of another element", "<s id=\"a\"></m>", false, 0, 5, "around the code --> m>", 0},
        {"closing tag with nothing open", "</s>", false, 0, 5, "around the code --> s>", 0},
        {"a closing mi closes m", "<s id=\"a\"><m id=\"m\" tt=\"t\" clt=\"c\"></mi></s>", false, 1, 0, "", 1},
        {"menu takes only mi", "<s id=\"a\"><m id=\"m\" tt=\"t\" clt=\"c\"><lo id=\"1\" t=\"x\"/></m></s>", false, 0,
         16, nullptr, 0},
        {"missing required id", "<s re=\"x\"></s>", false, 0, 10, "Missing Fundemental attribute for --> Script", 0},
        {"re without a value is a bad token", "<s id=\"a\" re=\"\"></s>", false, 1, 0, "", 1},
        {"cs not all digits", "<s id=\"a\" cs=\"1x\"></s>", false, 0, 8, "Bad Token --> cs=\"1x\"></s>", 0},
        {"quoted -12 fails an integer", "<s id=\"a\"><lo id=\"-12\" t=\"x\"/></s>", false, 0, 11,
         "around the code --> id=\"-12\" t=\"x\"/></s>", 0},
        {"bad image reference", "<s id=\"a\"><se id=\"e\" tt=\"t\"><lo id=\"1\" t=\"x\" i=\"1:\"/></se></s>", false, 0,
         13, "", 0},
        {"fk with a left button", "<s id=\"a\"><se id=\"e\" tt=\"t\" fk=\"1\" la=\"x\"></se></s>", false, 0, 13,
         "Missing Fundemental attribute for --> Lft Btn/Force Find", 0},
        {"fk with a middle button", "<s id=\"a\"><se id=\"e\" tt=\"t\" fk=\"1\" mt=\"x\"></se></s>", false, 0, 13,
         "Missing Fundemental attribute for --> Mdl Btn'/Force Find", 0},
        {"ia out of range is recorded, kept", "<s id=\"a\"><i id=\"i\" tt=\"t\" ia=\"7\" a=\"x\"/></s>", false, 1, 11,
         nullptr, 1},
        {"fmt of another kind", "<s id=\"a\"><i id=\"i\" tt=\"t\" fmt=\"date\" a=\"x\"/></s>", false, 0, 11, nullptr, 0},
        {"nesting far deeper than scripts do", "<s id=\"a\">" + [] {
             std::string deep;
             for (int i = 0; i < 40; ++i) deep += "<se id=\"x\" tt=\"y\">";
             return deep;
         }(), false, 0, 16, nullptr, 0},
        {"mx without its closing tag", "<s id=\"a\"><mx id=\"x\" tt=\"t\">page</s>", false, 0, 5,
         "around the code --> page</s>", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.iName);
        auto parse = Parse(row.iText, row.iRestricted);
        EXPECT_EQ(parse->iResult, row.iResult);
        EXPECT_EQ(parse->iError.iCode, row.iCode) << parse->iError.iMessage;
        if (row.iMessage) EXPECT_EQ(std::string(parse->iError.iMessage), row.iMessage);
        EXPECT_EQ(parse->iElements.size(), row.iTopLevel);
        EXPECT_LT(std::strlen(parse->iError.iMessage), size_t(TScriptError::KMessageSize));
    }
}

TEST(ScriptParser, OneMessageHelloAndWhatItKeeps) {
    auto parse = Parse("<s id=\"a\"><ms id=\"m1\" tt=\"Title\" a=\"stop\">  Hello  </ms></s><s id=\"b\"></s>");
    ASSERT_EQ(parse->iResult, 1);
    ASSERT_EQ(parse->iElements.size(), 1u);  // the second script is not read
    CScript* script = parse->Script();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->iId, "a");
    ASSERT_EQ(script->StatementCount(), 1);
    auto* message = dynamic_cast<CScriptMessage*>(script->Statement(0));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->iId, "m1");
    EXPECT_EQ(message->iContent, "Hello");
    EXPECT_EQ(parse->iHost.Text(message->iText), "Hello");
    EXPECT_EQ(parse->iHost.Text(message->iTitle), "Title");
    EXPECT_EQ(message->iAction, "stop");
    EXPECT_EQ(message->iTitle, 14815);  // ids start after the language's own strings
}

TEST(ScriptParser, ValuesQuotesEscapesAndIntegers) {
    // a\"b between double quotes: the backslash goes, the quote stays: three characters.
    auto parse = Parse("<s id=\"a\\\"b\" sea='it\\'s' re=''></s>");
    ASSERT_EQ(parse->iResult, 1) << parse->iError.iMessage;
    EXPECT_EQ(parse->Script()->iId, "a\"b");
    EXPECT_EQ(parse->Script()->iStartAtId, "it's");
    EXPECT_EQ(parse->Script()->iPackName, " ");  // an empty quoted value reads as one space
    // A double quote ends an apostrophe value; other escapes drop the backslash only.
    parse = Parse("<s id='x\"y'></s>");
    EXPECT_EQ(parse->iResult, 0);
    EXPECT_EQ(parse->iError.iCode, 8);
    char text[] = "a\\nb\\\\c\\`d\\";
    EXPECT_EQ(UnescapeScriptValue(text, int32_t(std::strlen(text))), 6);
    EXPECT_EQ(std::string(text), "anbc`d");
    // 12 quoted or not is the integer 12; a tab, CR and LF are white space.
    parse = Parse("<s\tid=\"a\"\r\n><ch id=\"c\" tt=\"t\" dt=\"d\" a=\"x\"><lo id=12 t=\"x\"/><lo id = \"12\" t=\"y\"/></ch></s>");
    ASSERT_EQ(parse->iResult, 1) << parse->iError.iMessage;
    auto* check = dynamic_cast<CScriptCheckList*>(parse->Script()->Statement(0));
    ASSERT_NE(check, nullptr);
    ASSERT_EQ(check->OptionCount(), 2);
    EXPECT_EQ(check->Option(0)->iId, 12);
    EXPECT_EQ(check->Option(1)->iId, 12);
    // Later attributes of the same name win; unknown names are ignored; names ignore case.
    parse = Parse("<S ID=\"first\" id=\"second\" zz=\"1\"></s>");
    ASSERT_EQ(parse->iResult, 1);
    EXPECT_EQ(parse->Script()->iId, "second");
    // UTF-8 is decoded into the system's form (é is one byte of 8-bit text).
    parse = Parse("<s id=\"caf\xc3\xa9\"></s>");
    ASSERT_EQ(parse->iResult, 1);
    EXPECT_EQ(parse->Script()->iId, "caf\xe9");
}

TEST(ScriptParser, EqualTextsShareAnIdAndImagesFollowTheMainPack) {
    auto parse = Parse(
        "<s id=\"a\"><m id=\"m\" tt=\"Same\" clt=\"same\"><mi id=\"1\" t=\"x\" i=\"-3:0\" ali=\"3:0\"/></m></s>");
    ASSERT_EQ(parse->iResult, 1) << parse->iError.iMessage;
    auto* menu = dynamic_cast<CScriptMenu*>(parse->Script()->Statement(0));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->iMessageText, menu->iButtonText);
    ASSERT_EQ(menu->iItems.size(), 1u);
    const CScriptActionOption& item = *menu->iItems[0];
    EXPECT_EQ(item.iImage.iMainPack, 1);
    EXPECT_EQ(item.iImage.iItem, 3);  // "-": the main pack's group 3 as written
    EXPECT_EQ(item.iAltImage.iMainPack, 0);
    EXPECT_EQ(item.iAltImage.iItem, 103);  // the script's pack: behind the main pack's groups
    EXPECT_EQ(item.iAltImage.iSubImage, 0);
}

TEST(ScriptParser, AnEighthRadioOptionIsRefusedAndOthersAreKept) {
    std::string text = "<s id=\"a\"><r id=\"r\" tt=\"t\" dt=\"d\">";
    for (int i = 1; i <= 8; ++i) text += "<lo id=\"" + std::to_string(i) + "\" t=\"o" + std::to_string(i) + "\"/>";
    text += "</r></s>";
    auto parse = Parse(text);
    EXPECT_EQ(parse->iResult, 1);
    EXPECT_EQ(parse->iError.iCode, 16);
    auto* radio = dynamic_cast<CScriptRadioList*>(parse->Script()->Statement(0));
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->OptionCount(), 7);
    EXPECT_EQ(radio->Option(6)->iId, 7);
    // A self-closed ms whose closing tag comes later takes the content up to it, and then the closing tag does not fit.
    parse = Parse("<s id=\"a\"><ms id=\"m\" tt=\"T\" a=\"x\"/>later</ms></s>");
    EXPECT_EQ(parse->iResult, 0);
    EXPECT_EQ(parse->iError.iCode, 5);
    // The content of mx stays raw, markup and msl items included.
    parse = Parse("<s id=\"a\"><mx id=\"x\" tt=\"Page\"> <b>bold</b><msl>a||b</msl> </mx></s>");
    ASSERT_EQ(parse->iResult, 1) << parse->iError.iMessage;
    auto* page = dynamic_cast<CScriptMessageExCommand*>(parse->Script()->Statement(0));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->iPage, " <b>bold</b><msl>a||b</msl> ");
}

// A hostile script: thousands of elements that the script refuses, each
// with a text of its own. Each refusal records an error, and each text is
// registered: the parse stays linear in the script's length.
std::string HostileScript(size_t aBytes) {
    std::string text = "<s id=\"a\">";
    for (int32_t i = 0; text.size() < aBytes; ++i) text += "<lo id=\"1\" t=\"text " + std::to_string(i) + "\"/>";
    return text + "</s>";
}

TEST(ScriptParser, AHostileScriptParsesInTimeLinearInItsLength) {
    double seconds[2] = {};
    size_t children[2] = {};
    const size_t sizes[2] = {180 * 1024, 720 * 1024};
    for (int32_t k = 0; k < 2; ++k) {
        const auto start = std::chrono::steady_clock::now();
        auto parse = Parse(HostileScript(sizes[k]));
        seconds[k] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_EQ(parse->iResult, 1);
        EXPECT_EQ(parse->iError.iCode, 16);
        // The last refusal's, cut to the message buffer.
        EXPECT_EQ(std::string(parse->iError.iMessage).rfind("around the code --> lo id=\"1\" t=\"text ", 0), 0u);
        EXPECT_NE(std::string(parse->iError.iMessage).find("\"/></s>"), std::string::npos);
        children[k] = size_t(parse->iHost.iPool.Count());
        // Every text was registered once, and an equal one finds its id.
        EXPECT_EQ(parse->iHost.iPool.AddZ("TEXT 7", 1), parse->iHost.iPool.Find("text 7", 6));
    }
    EXPECT_GT(children[1], 3 * children[0]);
    std::printf("hostile scripts: %zu KB in %.3f s, %zu KB in %.3f s\n", sizes[0] / 1024, seconds[0], sizes[1] / 1024,
                seconds[1]);
    // It took 18.6 s when every refusal copied the rest of the script and
    // every text was looked for among all the earlier ones.
    EXPECT_LT(seconds[1], 2.0);
}

TEST(ScriptParser, SfscriptPrintsTheTreeOrTheError) {
    std::string out;
    EXPECT_TRUE(sfscript::Describe("<s id=\"a\"><ms id=\"m\" tt=\"T\" a=\"stop\">Hello</ms></s>", false, out));
    EXPECT_EQ(out, "s id=\"a\"\n  ms id=\"m\" tt=#14815 text=\"Hello\" a=\"stop\"\n#14815 \"T\"\n#14816 \"Hello\"\n");
    // An empty script parses to nothing, and says so.
    for (const char* empty : {"", " \t\r\n"}) {
        EXPECT_TRUE(sfscript::Describe(empty, false, out));
        EXPECT_EQ(out, "no elements\n");
    }
    EXPECT_FALSE(sfscript::Describe("<s id=\"a\"><sdk id=\"k\"/></s>", true, out));
    EXPECT_EQ(out, "Script error 7 Bad Token --> sdk\n");
    EXPECT_TRUE(sfscript::Describe("<s id=\"a\"><lo id=\"1\" t=\"x\"/></s>", false, out));
    EXPECT_NE(out.find("refused: Script error 16 around the code --> lo id=\"1\""), std::string::npos) << out;
    // A null text: code 1 without a message.
    TScriptList list;
    TScriptError error;
    TScriptParser parser;
    EXPECT_EQ(ParseScriptText(parser, nullptr, 0, list, error), 0);
    EXPECT_EQ(error.Describe(), "Script error 1");
}

}  // namespace
