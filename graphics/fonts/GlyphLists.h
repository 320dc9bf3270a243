// The built-in bitmap fonts: which character codes the sprite items of a
// font's pack group hold (item i is the glyph of list entry i), and the
// 19 font slots with their groups, default widths and line heights.
//
// Shared, as plain data, by the fonts and by the generator that renders the
// glyph groups of the main pack (tools/fontgen); both must agree item by item.
#pragma once
#include <cstdint>

namespace fontlists {

// The program's own codes among the Latin-1 positions.
constexpr int32_t KEuro = 128;
constexpr int32_t KDotlessI = 167;
constexpr int32_t KAccentCaron = 171;  // also the breve
constexpr int32_t KAccentAcute = 172;
constexpr int32_t KAccentBelow = 173;  // ogonek or cedilla
constexpr int32_t KAccentMacron = 174;
constexpr int32_t KAccentDot = 175;
constexpr int32_t KSoftHyphen = 177;
constexpr int32_t KDegree = 186;  // the masculine ordinal's position shows a degree sign
constexpr int32_t KCapitalLStroke = 189;
constexpr int32_t KSmallLStroke = 190;

constexpr int32_t KLatinCount = 169;
constexpr uint16_t KLatinList[KLatinCount] = {
    39,  105, 106, 108, 124, 46,  44,  47,  204, 205, 206, 207, 236, 237, 238, 239, 33,  58,  59,  73,
    91,  92,  93,  102, 116, 123, 125, 161, 114, 96,  40,  41,  45,  34,  42,  94,  74,  99,  107, 115,
    118, 120, 121, 122, 231, 253, 76,  63,  35,  36,  48,  49,  50,  51,  52,  53,  54,  55,  56,  57,
    95,  97,  98,  100, 101, 103, 104, 110, 111, 112, 113, 117, 224, 225, 226, 227, 228, 229, 232, 233,
    234, 235, 240, 241, 242, 243, 244, 245, 246, 249, 250, 251, 252, 162, 163, 126, 43,  60,  61,  62,
    191, 248, 223, 70,  84,  90,  38,  65,  66,  69,  75,  80,  83,  86,  88,  89,  192, 193, 194, 195,
    196, 197, 200, 201, 202, 203, 221, 67,  68,  72,  78,  82,  85,  119, 199, 208, 209, 217, 218, 219,
    220, 71,  79,  210, 211, 212, 213, 214, 216, 81,  109, 77,  37,  230, 87,  64,  198, 186, 189, 190,
    222, 254, 171, 172, 173, 174, 175, 167, 128,
};

constexpr int32_t KTitleCount = 69;
constexpr uint16_t KTitleList[KTitleCount] = {
    'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T',
    'U', 'V', 'W', 'X', 'Y', 'Z', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n',
    'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z', '0', '1', '2', '3', '4', '5', '6', '7',
    '8', '9', '"', ':', '!', '?', '\'', '-', '.',
};

constexpr int32_t KDigitCount = 16;
constexpr uint16_t KDigitList[KDigitCount] = {
    '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', ':', '.', ',', '\'', '/', KDegree,
};

constexpr int32_t KCompassCount = 22;
constexpr uint16_t KCompassList[KCompassCount] = {
    '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 'N', 'E', 'S', 'W',
    KDegree, '.', '\'', 'm', 'k', ':', '@', '-',
};

// Cyrillic and Greek lists are stored as one byte per code: code - base.
constexpr int32_t KCyrillicBase = 1024;
constexpr int32_t KCyrillicCount = 118;
constexpr uint8_t KCyrillicBytes[KCyrillicCount] = {
    9,   10,  46,  41,  40,  43,  89,  90,  150, 22,  2,   11,  68,  42,  36,  75,  78,  73,  72,  28,
    232, 30,  60,  38,  74,  216, 162, 29,  15,  16,  18,  33,  31,  17,  47,  24,  25,  20,  45,  4,
    54,  44,  151, 186, 39,  184, 27,  32,  5,   1,   37,  178, 21,  59,  52,  23,  14,  35,  34,  56,
    57,  49,  12,  26,  50,  62,  64,  70,  82,  91,  187, 76,  154, 156, 233, 63,  61,  95,  163, 71,
    79,  185, 19,  3,   146, 8,   48,  53,  84,  85,  65,  67,  69,  77,  81,  174, 175, 176, 177, 179,
    94,  217, 155, 157, 58,  92,  55,  66,  144, 145, 51,  83,  147, 6,   7,   86,  87,  88,
};
constexpr int32_t KGreekBase = 768;
constexpr int32_t KGreekCount = 73;
constexpr uint8_t KGreekBytes[KGreekCount] = {
    144, 153, 170, 175, 185, 202, 126, 135, 132, 196, 190, 173, 182, 133, 181, 138, 194, 184, 187, 179,
    189, 186, 199, 203, 197, 205, 176, 163, 147, 180, 150, 164, 204, 172, 178, 174, 177, 183, 188, 191,
    193, 158, 161, 155, 165, 167, 171, 149, 195, 198, 134, 145, 146, 148, 151, 154, 157, 160, 200, 192,
    152, 159, 169, 168, 166, 140, 156, 143, 201, 206, 136, 137, 142,
};

enum EListKind : int32_t { ELatinList, ETitleList, EDigitList, ECompassList };

struct TFontSlot {
    int32_t iGroup;         // the pack group of the font's own glyphs
    int32_t iDefaultWidth;  // the space and every code without a glyph
    int32_t iLineHeight;
    int32_t iList;          // EListKind
    int32_t iCyrillicGroup;  // -1 when the font has none
    int32_t iGreekGroup;
};

constexpr int32_t KFontSlotCount = 19;  // slots 17 and 18 stay empty
constexpr int32_t KBuiltInFontCount = 17;
constexpr TFontSlot KFontSlots[KBuiltInFontCount] = {
    {12, 4, 9, ELatinList, 21, 31},   {2, 3, 11, ELatinList, 22, 32},   {3, 4, 14, ELatinList, 23, 33},
    {4, 5, 15, ELatinList, 24, 34},   {5, 6, 15, ELatinList, 25, 35},   {6, 6, 19, ELatinList, 26, 36},
    {7, 7, 20, ELatinList, 27, 37},   {8, 6, 22, ELatinList, 28, 38},   {9, 7, 25, ELatinList, 29, 39},
    {10, 12, 38, ELatinList, 30, 40}, {11, 9, 24, ETitleList, 28, 38},  {14, 8, 22, EDigitList, -1, -1},
    {15, 9, 25, EDigitList, -1, -1},  {16, 18, 30, EDigitList, -1, -1}, {17, 11, 33, EDigitList, -1, -1},
    {18, 18, 48, EDigitList, -1, -1}, {13, 13, 24, ECompassList, -1, -1},
};
// The title font (slot 10) shows the Cyrillic and Greek glyphs of slot 7.
constexpr int32_t KTitleSlot = 10;
constexpr int32_t KTitleScriptSlot = 7;
constexpr int32_t KLatinSlotCount = 10;  // slots 0 to 9 carry the Latin list
constexpr int32_t KFirstDigitSlot = 11;
constexpr int32_t KCompassSlot = 16;

} // namespace fontlists
