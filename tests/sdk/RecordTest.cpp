// The message record of the external command interface: texts parsed into
// fields (a table of the cases), records built field by field across the
// inline buffer's end, and the reading of a record whose converted fields
// take more room than its text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sdk/commands/CsvArguments.h"

namespace {

std::vector<std::string> Parsed(const std::string& aText, CCsvArguments* aRecord = nullptr) {
    CCsvArguments own('|', 1);
    CCsvArguments& record = aRecord ? *aRecord : own;
    EXPECT_EQ(record.Reserve(int32_t(aText.size()) + 1), 1);
    std::memcpy(record.Text(), aText.data(), aText.size());
    record.Text()[aText.size()] = 0;
    record.Parse();
    std::vector<std::string> fields;
    for (int32_t i = 0; i < record.FieldCount(); ++i) fields.push_back(record.Field(i));
    EXPECT_EQ(record.Field(record.FieldCount()), nullptr);
    EXPECT_EQ(record.Field(-1), nullptr);
    return fields;
}

TEST(SdkRecord, TextsParseIntoTheirFields) {
    struct TCase {
        const char* iName;
        std::string iText;
        std::vector<std::string> iFields;
    };
    const std::string field300(300, 'x');
    const std::vector<TCase> cases = {
        {"one field with its separator", "GetSdkVersionInfo|", {"GetSdkVersionInfo"}},
        {"no closing separator: no field", "GetSdkVersionInfo", {}},
        {"text after the last separator is dropped", "A|B|rest", {"A", "B"}},
        {"two fields", "A|B|", {"A", "B"}},
        {"an empty field between", "A||B|", {"A", "", "B"}},
        {"only a separator: one empty field", "|", {""}},
        {"empty text", "", {}},
        {"a byte order mark is skipped", "\xEF\xBB\xBFNavigateToFavorite|3|", {"NavigateToFavorite", "3"}},
        {"a mark alone", "\xEF\xBB\xBF", {}},
        {"a field is cut to 255 bytes", field300 + "|", {std::string(255, 'x')}},
        {"plain ASCII stays 8-bit text", "caf e|", {"caf e"}},
        {"a Latin-1 byte alone is no UTF-8 and stays", "caf\xE9|", {"caf\xE9"}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Parsed(c.iText), c.iFields) << c.iName;
    }
}

// The system's two-byte text: ">>", then each character as its byte and "!"
// when it is an 8-bit character.
TEST(SdkRecord, AFieldWithUtf8BecomesTwoByteTextUpToAFault) {
    // "é" is U+00E9: two-byte text holds an 8-bit character as its byte and "!".
    const std::vector<std::string> fields = Parsed("Caf\xC3\xA9|plain|");
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0], std::string(">>C!a!f!\xE9!"));
    EXPECT_EQ(fields[1], "plain");
    // A byte that is no UTF-8 after a sequence ends the converted text there.
    EXPECT_EQ(Parsed("\xC3\xA9x\xFFyz|")[0], std::string(">>\xE9!x!"));
    // A field cut at 255 bytes in the middle of a sequence keeps the whole characters before it.
    std::string cut(252, 'a');
    cut += "\xC3\xA9\xC3\xA9|";
    const std::string converted = Parsed(cut)[0];
    EXPECT_EQ(converted.size(), 2u + 2u * 253u);
    EXPECT_EQ(converted.substr(converted.size() - 4), "a!\xE9!");
}

TEST(SdkRecord, ManyFieldsUseTheHeapTableAndABigTextTheHeapBuffer) {
    std::string text;
    for (int32_t i = 0; i < 40; ++i) text += std::to_string(i) + "|";
    CCsvArguments record('|', 1);
    const std::vector<std::string> fields = Parsed(text, &record);
    ASSERT_EQ(fields.size(), 40u);
    EXPECT_EQ(fields[39], "39");
    EXPECT_TRUE(record.UsesHeapFields());
    // 31 fields stay in the inline table.
    CCsvArguments small('|', 1);
    std::string thirtyOne;
    for (int32_t i = 0; i < 31; ++i) thirtyOne += "f|";
    EXPECT_EQ(Parsed(thirtyOne, &small).size(), 31u);
    EXPECT_FALSE(small.UsesHeapFields());
    // 5000 bytes read whole through a reserved heap buffer.
    std::string big;
    while (big.size() < 5000) big += "abcdefghij|";
    CCsvArguments large('|', 1);
    EXPECT_EQ(Parsed(big, &large).size(), big.size() / 11);
    EXPECT_TRUE(large.UsesHeapText());
}

TEST(SdkRecord, ConvertedFieldsLongerThanTheirTextStayInsideTheBuffer) {
    // 250 fields of "é" (3 bytes of text each with the separator, 5 bytes
    // converted with the NUL) fill a text of 750 bytes that takes 1250 when
    // converted: the inline buffer of 1024 bytes would overflow; the record
    // moves to the heap instead.
    std::string text;
    for (int32_t i = 0; i < 250; ++i) text += "\xC3\xA9|";
    CCsvArguments record('|', 1);
    std::memcpy(record.Text(), text.data(), text.size());
    record.Text()[text.size()] = 0;
    ASSERT_FALSE(record.UsesHeapText());
    record.Parse();
    ASSERT_EQ(record.FieldCount(), 250);
    for (int32_t i = 0; i < 250; ++i) EXPECT_EQ(std::string(record.Field(i)), ">>\xE9!") << i;
    EXPECT_TRUE(record.UsesHeapText());
    // The same in a record made without the copy flag.
    CCsvArguments inPlace('|', 0);
    std::memcpy(inPlace.Text(), text.data(), text.size() + 1);
    inPlace.Parse();
    EXPECT_EQ(inPlace.FieldCount(), 250);
    EXPECT_EQ(std::string(inPlace.Field(249)), ">>\xE9!");
}

TEST(SdkRecord, FieldsAppendedCrossFromTheInlineBufferToTheHeap) {
    CCsvArguments record('|', 1);
    EXPECT_EQ(record.AppendField("0"), 1);  // the length before the new separator
    EXPECT_EQ(record.AppendField("7.0"), 5);
    EXPECT_EQ(std::string(record.Text()), "0|7.0|");
    record.Clear();
    // Old text + field + separator below 1024 bytes: inline.
    const std::string field(1021, 'a');
    record.AppendField(field.c_str());
    EXPECT_FALSE(record.UsesHeapText());
    // One byte more moves the text to a heap buffer of 2048, then steps of 1024.
    record.AppendField("b");
    EXPECT_TRUE(record.UsesHeapText());
    EXPECT_EQ(record.Capacity(), 2048);
    record.AppendField(std::string(1500, 'c').c_str());
    EXPECT_EQ(record.Capacity(), 3072);
    const std::string text = record.Text();
    EXPECT_EQ(text.size(), 1021u + 1 + 1 + 1 + 1500 + 1);
    EXPECT_EQ(text.substr(1019, 6), "aa|b|c");
    EXPECT_EQ(text.back(), '|');
    // A cleared record is empty and back in its inline buffer.
    record.Clear();
    EXPECT_FALSE(record.UsesHeapText());
    EXPECT_EQ(record.FieldCount(), 0);
    EXPECT_EQ(std::string(record.Text()), "");
}

}  // namespace
