// The tables the build generates from the menu's data files: the base lists
// of the menu-list classes and the faces of the menu items.
#pragma once
#include <cstdint>

enum : int32_t { KListItem, KListChoice, KListOnly, KListInclude };

// One item of a base list. Conditions: a feature number (0 to 264), 10000 +
// a device model, 20000 the hardware-variant rule.
struct TListToken {
    int32_t iKind;
    int32_t iCondition;  // KListChoice, KListOnly
    int32_t iValue;      // the item; the item while the condition holds
    int32_t iOtherwise;  // KListChoice: the item while it does not
    const char* iInclude;  // KListInclude: the name of the line whose items come here
};

struct TListLine {
    const char* iName;
    char iVariant;  // 'E' show all, 'S' without, '*' both
    const int32_t* iModels;
    int32_t iModelCount;  // 0: every model
    const TListToken* iTokens;
    int32_t iTokenCount;
};

// One face line: the first line of a command whose condition holds gives the
// item's face. Icons: set << 16 | frame; -1 none, -2 the theme's image,
// -3 the local-search image. A label "" is none; iSecondLabel null means a
// plain item.
struct TFaceRow {
    int32_t iCommand;
    const char* iCondition;  // "" always
    const char* iLabel;
    int32_t iIcon;
    const char* iSecondLabel;
    int32_t iSecondIcon;
    int32_t iFocusIcon;
    int32_t iFocusOnIcon;
};

extern const TListLine KListLines[];
extern const int32_t KListLineCount;
extern const TFaceRow KFaceRows[];
extern const int32_t KFaceRowCount;
