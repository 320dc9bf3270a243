// CCalculatorGadget (gadget 314): an arithmetic expression typed on an
// on-screen keypad, its value shown after every key. Two keypad pages
// (basic, and scientific with the circular, hyperbolic and inverse
// functions), a memory register and three angle units. The value comes
// from CExpression; an expression that does not evaluate shows an empty
// result line. The address entry's city search opens it on a code word.
#pragma once
#include <cstdint>

#include "screens/preferences/Expression.h"
#include "ui/framework/TitledGadget.h"

class CCalculatorGadget : public CTitledGadget {
public:
    static constexpr int32_t KGadgetNumber = 314;
    enum : int32_t { KBody = 10, KUpper = 11, KExpressionBox = 12, KResultBox = 13, KKeypad = 20 };
    static constexpr int32_t KMaxText = 513;
    static constexpr int32_t KMaxRows = 10;
    static constexpr int32_t KMaxColumns = 10;
    static constexpr int32_t KKeyTextSize = 8;  // characters of a key's texts
    // The keypad pages: "|" between rows, ";" between keys, "label:command".
    static const char* const KPageLayouts[2];

    explicit CCalculatorGadget(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    void Prepare() override;
    void Layout() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void ChildResult(int32_t) override {}

    void Recalculate();
    static char* FormatNumber(double aValue, char* aBuffer, int32_t aSize) {
        return FormatExpressionNumber(aValue, aBuffer, aSize);
    }
    // What a key does, by its command text (the keypad's own path).
    void PressKey(const char* aCommand);

    const char* ExpressionText() const { return iExpression; }
    const char* ResultText() const { return iResult; }
    int32_t Cursor() const { return iCursor; }
    double Memory() const { return iMemory; }
    double LastValue() const { return iLastValue; }
    int32_t Page() const { return iPage; }
    int32_t AngleMode() const { return iAngleMode; }
    int32_t Inverse() const { return iInverse; }
    int32_t Hyperbolic() const { return iHyperbolic; }
    int32_t Rows() const { return iRows; }
    int32_t Columns() const { return iColumns; }
    int32_t KeyCount() const { return iRows * iColumns; }
    // Key n counted from 0, row by row.
    const char* KeyLabel(int32_t aKey) const { return iKeys[aKey].iLabel; }
    const char* KeyCommand(int32_t aKey) const { return iKeys[aKey].iCommand; }
    int32_t KeyFontSize() const { return iKeyFontSize; }
    // The expression as the box shows it: "=" at the cursor.
    void ShownExpression(char* aOut, int32_t aSize) const;

private:
    void DrawBody();
    struct TKey {
        char iLabelTemplate[KKeyTextSize + 1];
        char iCommandTemplate[KKeyTextSize + 1];
        char iLabel[KKeyTextSize + 1];
        char iCommand[KKeyTextSize + 1];
    };
    void ParseKeypadLayout();
    void UpdateKeyTexts();
    void Insert(const char* aText);
    void DrawFittedText(int32_t aColour, const char* aText, const TRect& aBox, int32_t aCursor);
    int32_t NextSmallerSize(int32_t aSize) const;

    CExpression iEvaluator;
    int32_t iPage = 0;
    char iExpression[KMaxText + 1] = {};
    int32_t iCursor = 0;
    char iResult[KMaxText + 1] = {};
    double iLastValue = 0;
    double iMemory = 0;
    int32_t iInverse = 0;
    int32_t iHyperbolic = 0;
    int32_t iAngleMode = CExpression::KDegrees;
    int32_t iRows = 0;
    int32_t iColumns = 0;
    TKey iKeys[KMaxRows * KMaxColumns] = {};
    int32_t iKeyFontSize = 6;
    int32_t iKeyColour = 0;
};
