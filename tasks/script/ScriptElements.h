// The service-flow script language: the elements a script is parsed into
// and the parser that makes them.
//
// A script is text in a small tag language without character data: every
// element is a tag with attributes ("<ms id="m1" tt="Title" a="stop">Hello
// </ms>"), and only the three content elements "ms", "msl" and "mx" hold
// raw text between their start and closing tags. The parser works in place
// on a buffer one byte longer than the text, makes one object per element
// and links it into its parent; the statements among them ("m", "se", "ch",
// "r", "i", "ms", "l", "mx", "el", "sdk", "d") later open one screen each
// when the script manager runs them (ScriptStatements.cpp) and turn what the
// user did there into an answer text and the next action.
//
// The parse refuses a script with an error code and a message of at most 63
// characters; the codes and messages are part of what the services see and
// are kept exactly ("around the code --> ...", "Bad Token --> ...",
// "Missing Fundemental attribute for --> ..."). The restricted parser of the
// external applications' host refuses "sdk" and "d" with code 7.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "screens/destination/selector/LocationSelectorRecord.h"
#include "tasks/script/ScriptRecords.h"
#include "ui/generic/InputScreen.h"
#include "ui/generic/QueryDialog.h"
#include "ui/generic/ScriptScreens.h"
#include "ui/generic/TextBrowser.h"

class CScriptManager;

constexpr int32_t KScriptNoInteger = -999999999;
constexpr int32_t KScriptMaxTagLength = 64;
constexpr int32_t KScriptMaxValueBytes = 254;
constexpr int32_t KScriptMaxDepth = 32;  // elements open at once
// The longest script text a host takes (a service's reply, a script an
// application sends): service pages are a few kilobytes, and every element
// of a script stays in memory while it runs.
constexpr int32_t KScriptMaxTextBytes = 256 * 1024;

// An image of a script option: in the main resource pack, or in the
// script's own pack (whose item indexes follow the main pack's).
struct ScriptImageRef {
    int32_t iMainPack = 0;
    int32_t iItem = -1;
    int32_t iSubImage = -1;
    bool IsNone() const { return iItem < 0 || iSubImage < 0; }
};

struct TScriptError {
    static constexpr int32_t KMessageSize = 64;
    int32_t iCode = 0;
    char iMessage[KMessageSize] = {};
    void Reset() {
        iCode = 0;
        iMessage[0] = 0;
    }
    // aPrefix followed by aText (aLength bytes, -1 to its NUL) without its
    // leading spaces; the whole message is cut to the buffer.
    void Set(int32_t aCode, const char* aPrefix, const char* aText, int32_t aLength = -1);
    void SetCode(int32_t aCode) {
        iCode = aCode;
        iMessage[0] = 0;
    }
    // "Script error N TEXT", or "Script error N" without a message.
    std::string Describe() const;
};

struct ScriptAttribute {
    const char* iName = nullptr;  // in the script buffer; also where its error text starts
    int32_t iNameLength = 0;
    const char* iInBuffer = nullptr;  // the decoded and unescaped value when it stayed in the buffer
    int32_t iValueLength = 0;
    int32_t iInteger = KScriptNoInteger;
    std::string iOwned;  // the value when it grew in decoding (or is the one space of "")
    bool iIsOwned = false;
    bool Is(const char* aName) const;
    const char* Value() const { return iIsOwned ? iOwned.data() : iInBuffer; }
    std::string Text() const { return std::string(Value(), size_t(iValueLength)); }
};
using TScriptAttributes = std::vector<ScriptAttribute>;

// What the parser asks of its host: the text ids of texts, and the image
// references of the script's own pack moved behind the main pack's items.
class MScriptParseHost {
public:
    virtual ~MScriptParseHost() = default;
    // The id of the text (an equal text, ignoring case, keeps its id); negative when it cannot be kept.
    virtual int32_t RegisterText(const char* aText, int32_t aLength) = 0;
    virtual void AdjustImageRef(ScriptImageRef& aReference) = 0;
};

struct TScriptParser {
    MScriptParseHost* iHost = nullptr;
    int32_t iRestricted = 0;  // "sdk" and "d" are refused
};

// ---- the elements ------------------------------------------------------------------------------

class CScriptObject {
public:
    virtual ~CScriptObject() = default;
    virtual const char* TagName() const = 0;
    // Null when any child may be written; else the tag every child must begin with.
    virtual const char* AllowedChildTag() const { return nullptr; }
    // True when the child was taken (and is then owned).
    virtual bool AddChild(CScriptObject*) { return false; }
    virtual bool IsStatement() const { return false; }
    // Reads the element's attributes (and a content element its content,
    // moving aCursor to its closing tag): true when the element is complete.
    virtual bool ParseAttributes(TScriptParser& aParser, CScriptObject* aParent, char*& aCursor,
                                 TScriptAttributes& aAttributes, TScriptError& aError) = 0;
    // One line of the element tree (sfscript), then its children's.
    virtual void Describe(std::string& aOut, int32_t aDepth) const;

    std::string iAction;  // "a"
    CScriptObject* iParent = nullptr;

protected:
    virtual void DescribeFields(std::string&) const {}
};

class CScriptStatement : public CScriptObject {
public:
    bool IsStatement() const override { return true; }
    // 0 done at once, 1 a screen was opened, 2 the statement cannot run.
    virtual int32_t Run(CScriptManager& aManager) = 0;
    // Writes the answer (NUL-terminated, cut to aSize) and the next action:
    // 1 valid, 0 not.
    virtual int32_t Answer(CScriptManager& aManager, char* aBuffer, int32_t aSize, std::string& aAction) = 0;
    const std::string& Id() const { return iId; }

    std::string iId = "No ID";

protected:
    void DescribeFields(std::string& aOut) const override;
};

class CScript : public CScriptObject {
public:
    const char* TagName() const override { return "s"; }
    bool AddChild(CScriptObject* aChild) override;
    bool ParseAttributes(TScriptParser&, CScriptObject*, char*&, TScriptAttributes&, TScriptError&) override;
    void Describe(std::string& aOut, int32_t aDepth) const override;

    // The start-at statement when the start-at flag is set (the flag is
    // cleared), else the first statement's id; null without statements.
    const std::string* FirstStatementId();
    // The index of the statement with that id (ignoring case); with the
    // start-at flag set (and cleared) "sea" is searched instead. -1 none.
    int32_t FindStatement(const std::string& aId);
    CScriptStatement* Statement(int32_t aIndex) { return iStatements[size_t(aIndex)].get(); }
    int32_t StatementCount() const { return int32_t(iStatements.size()); }

    std::vector<std::unique_ptr<CScriptStatement>> iStatements;
    std::string iId;
    std::string iPackName;  // "re"
    int32_t iContentSize = 0;  // "cs"
    int32_t iStartAt = 0;
    std::string iStartAtId;  // "sea"
};

class CScriptOption : public CScriptObject {
public:
    enum : int32_t { KSelected = 1, KDisabled = 2 };
    const char* TagName() const override { return "lo"; }
    bool ParseAttributes(TScriptParser&, CScriptObject*, char*&, TScriptAttributes&, TScriptError&) override;

    int32_t iId = 0;
    int32_t iTextId = -1;
    ScriptImageRef iImage;
    int32_t iState = 0;

protected:
    void DescribeFields(std::string& aOut) const override;
};

class CScriptActionOption : public CScriptOption {
public:
    const char* TagName() const override { return "mi"; }
    bool ParseAttributes(TScriptParser&, CScriptObject*, char*&, TScriptAttributes&, TScriptError&) override;

    int32_t iAltTextId = -1;
    ScriptImageRef iAltImage;
    std::string iCondition;  // "alc"
    std::string iImageFile;  // "ir"

protected:
    void DescribeFields(std::string& aOut) const override;
};

// The statements that keep a list of option children.
class CScriptSelectBase {
public:
    virtual ~CScriptSelectBase() = default;
    int32_t OptionCount() const { return int32_t(iOptions.size()); }
    CScriptOption* Option(int32_t aIndex) const;  // null for a child that is no option
    std::vector<std::unique_ptr<CScriptObject>> iOptions;

protected:
    void DescribeChildren(std::string& aOut, int32_t aDepth) const;
};

class CScriptMenu : public CScriptStatement {
public:
    static constexpr int32_t KShownItems = TParamsIconMenuGadget::KMaxItems;
    const char* TagName() const override { return "m"; }
    const char* AllowedChildTag() const override { return "mi"; }
    bool AddChild(CScriptObject* aChild) override;
    bool ParseAttributes(TScriptParser&, CScriptObject*, char*&, TScriptAttributes&, TScriptError&) override;
    void Describe(std::string& aOut, int32_t aDepth) const override;
    int32_t Run(CScriptManager& aManager) override;
    int32_t Answer(CScriptManager& aManager, char* aBuffer, int32_t aSize, std::string& aAction) override;

    std::vector<std::unique_ptr<CScriptActionOption>> iItems;
    int32_t iMessageText = -1;  // "tt"
    int32_t iTitleText = -1;    // "bt"
    int32_t iTitleTextId = -1;  // "bct"
    int32_t iButtonText = -1;   // "clt"
    TParamsIconMenuGadget iRecord;

protected:
    void DescribeFields(std::string& aOut) const override;
};

class CScriptSelect : public CScriptSelectBase, public CScriptStatement {
public:
    const char* TagName() const override { return "se"; }
    bool AddChild(CScriptObject* aChild) override;
    bool ParseAttributes(TScriptParser&, CScriptObject*, char*&, TScriptAttributes&, TScriptError&) override;
    void Describe(std::string& aOut, int32_t aDepth) const override;
    int32_t Run(CScriptManager& aManager) override;
    int32_t Answer(CScriptManager& aManager, char* aBuffer, int32_t aSize, std::string& aAction) override;

    int32_t iTitle = -1, iCaption = -1, iBackText = 8, iLeftText = -1, iMiddleText = -1, iEmptyText = -1;
    int32_t iFind = 0;
    std::string iBackAction, iLeftAction, iMiddleAction;
    std::unique_ptr<TParamsListGadget> iRecord = std::make_unique<TParamsListGadget>();
};

class CScriptCheckList : public CScriptSelectBase, public CScriptStatement {
public:
    static constexpr int32_t KBoxes = TParamsCheckboxGadget::KMaxBoxes;
    const char* TagName() const override { return "ch"; }
    const char* AllowedChildTag() const override { return "lo"; }
    bool AddChild(CScriptObject* aChild) override;
    bool ParseAttributes(TScriptParser&, CScriptObject*, char*&, TScriptAttributes&, TScriptError&) override;
    void Describe(std::string& aOut, int32_t aDepth) const override;
    int32_t Run(CScriptManager& aManager) override;
    int32_t Answer(CScriptManager& aManager, char* aBuffer, int32_t aSize, std::string& aAction) override;
    // Whether the run shows the options as a list with check marks.
    bool UsesList() const;
    int32_t InListMode() const { return iListMode; }

    int32_t iTitle = -1, iDoneText = -1, iAlwaysList = 0;
    int32_t iListMode = 0;  // which record the last run used
    TParamsCheckboxGadget iBoxes;
    std::unique_ptr<TParamsListGadget> iList;  // made when first needed
};

class CScriptRadioList : public CScriptSelectBase, public CScriptStatement {
public:
    static constexpr int32_t KMaxOptions = TParamsRadioListGadget::KMaxOptions;
    const char* TagName() const override { return "r"; }
    const char* AllowedChildTag() const override { return "lo"; }
    bool AddChild(CScriptObject* aChild) override;
    bool ParseAttributes(TScriptParser&, CScriptObject*, char*&, TScriptAttributes&, TScriptError&) override;
    void Describe(std::string& aOut, int32_t aDepth) const override;
    int32_t Run(CScriptManager& aManager) override;
    int32_t Answer(CScriptManager& aManager, char* aBuffer, int32_t aSize, std::string& aAction) override;

    int32_t iMessage = -1, iExplanation = -1, iTitle = -1, iDoneText = -1, iFurtherText = -1, iSelected = 0;
    std::string iFurtherAction;
    TParamsRadioListGadget iRecord;
};

class CScriptInputText : public CScriptStatement {
public:
    enum EFormat : int32_t { EText, EInteger, EEmail, EPassword };
    const char* TagName() const override { return "i"; }
    bool ParseAttributes(TScriptParser&, CScriptObject*, char*&, TScriptAttributes&, TScriptError&) override;
    int32_t Run(CScriptManager& aManager) override;
    int32_t Answer(CScriptManager& aManager, char* aBuffer, int32_t aSize, std::string& aAction) override;

    int32_t iTitle = -1, iSubTitle = -1, iErrorText = -1, iKeyboard = 0, iFormat = EText;
    int32_t iMin = 0, iMax = 0, iCancelText = -1, iAcceptText = -1;
    std::string iInitial, iCancelAction;
    int32_t iPassword = 0;
    TParamsGenericInputGadget iRecord;

protected:
    void DescribeFields(std::string& aOut) const override;
};

class CScriptMessage : public CScriptStatement {
public:
    const char* TagName() const override { return "ms"; }
    bool ParseAttributes(TScriptParser&, CScriptObject*, char*&, TScriptAttributes&, TScriptError&) override;
    int32_t Run(CScriptManager& aManager) override;
    int32_t Answer(CScriptManager& aManager, char* aBuffer, int32_t aSize, std::string& aAction) override;

    int32_t iTitle = -1, iText = -1, iSubstitute = 0, iCancelText = -1, iAcceptText = -1, iError = 0;
    std::string iContent, iCancelAction, iSecondLine;
    TParamsQueryGadget iRecord;

protected:
    void DescribeFields(std::string& aOut) const override;
};

class CSelectLocationCommand : public CScriptStatement {
public:
    const char* TagName() const override { return "l"; }
    bool ParseAttributes(TScriptParser&, CScriptObject*, char*&, TScriptAttributes&, TScriptError&) override;
    int32_t Run(CScriptManager& aManager) override;
    int32_t Answer(CScriptManager& aManager, char* aBuffer, int32_t aSize, std::string& aAction) override;

    int32_t iTitle = -1, iSecondText = -1;
    int32_t iFlags[5] = {};  // "ng", "nf", "nh", "nm", "dn"
    std::string iCancelAction, iChosen;
    TParamsLocationSelector iRecord;
};

class CScriptMessageExCommand : public CScriptSelectBase, public CScriptStatement {
public:
    const char* TagName() const override { return "mx"; }
    const char* AllowedChildTag() const override { return "msl"; }
    bool AddChild(CScriptObject*) override { return false; }
    bool ParseAttributes(TScriptParser&, CScriptObject*, char*&, TScriptAttributes&, TScriptError&) override;
    int32_t Run(CScriptManager& aManager) override;
    int32_t Answer(CScriptManager& aManager, char* aBuffer, int32_t aSize, std::string& aAction) override;

    std::string iTitle, iPage;
    int32_t iButtonText = 9;  // StrFinished
    TParamsTextBrowser iRecord;

protected:
    void DescribeFields(std::string& aOut) const override;
};

class CScriptMessageSelection : public CScriptObject {
public:
    const char* TagName() const override { return "msl"; }
    bool ParseAttributes(TScriptParser&, CScriptObject*, char*&, TScriptAttributes&, TScriptError&) override;
    int32_t iId = 0, iTitle = -1;
    std::string iImage, iFirst, iSecond;

protected:
    void DescribeFields(std::string& aOut) const override;
};

class CScriptExeLocalCommand : public CScriptStatement {
public:
    const char* TagName() const override { return "el"; }
    bool ParseAttributes(TScriptParser&, CScriptObject*, char*&, TScriptAttributes&, TScriptError&) override;
    int32_t Run(CScriptManager& aManager) override;
    int32_t Answer(CScriptManager& aManager, char* aBuffer, int32_t aSize, std::string& aAction) override;

    std::string iCode, iParameter, iFailAction, iValue;
    int32_t iFailed = 0;
    TParamsSdkGadget iRecord;

protected:
    void DescribeFields(std::string& aOut) const override;
};

class CScriptSDKCommand : public CScriptStatement {
public:
    const char* TagName() const override { return "sdk"; }
    bool ParseAttributes(TScriptParser&, CScriptObject*, char*&, TScriptAttributes&, TScriptError&) override;
    int32_t Run(CScriptManager& aManager) override;
    int32_t Answer(CScriptManager& aManager, char* aBuffer, int32_t aSize, std::string& aAction) override;

    std::string iCommand;
    int32_t iAfterClose = 0;
    TParamsSdkGadget iRecord;

protected:
    void DescribeFields(std::string& aOut) const override;
};

class CScriptDownload : public CScriptStatement {
public:
    const char* TagName() const override { return "d"; }
    bool ParseAttributes(TScriptParser&, CScriptObject*, char*&, TScriptAttributes&, TScriptError&) override;
    int32_t Run(CScriptManager& aManager) override;
    int32_t Answer(CScriptManager& aManager, char* aBuffer, int32_t aSize, std::string& aAction) override;
    int32_t StartDownload(CScriptManager& aManager);
    int32_t SkipDownload(CScriptManager& aManager);

    std::string iService, iRequest, iCommand, iGroup, iKind, iContentId, iTitle, iArgument;
    std::string iDestination, iFurther, iCachedFiles, iErrorAction, iOtherAction, iCancelAction, iFailAction;
    int32_t iCheckCache = 0, iSize = 0, iBusyText = 1202, iDoneText = -1, iErrorText = -1;
    int32_t iSkipped = 0;
    TParamsDownloadGadget iRecord;
    TParamsSdkGadget iSdkRecord;

protected:
    void DescribeFields(std::string& aOut) const override;
};

// ---- the parse ---------------------------------------------------------------------------------

using TScriptList = std::vector<std::unique_ptr<CScriptObject>>;

// Parses aLength bytes of aText (the buffer holds one byte more, where a NUL
// is written). 1 with the top-level elements in aOut; 0 with aOut empty and
// the error set. aDefaultTag is not used.
int32_t ParseScriptText(TScriptParser& aParser, char* aText, int32_t aLength, TScriptList& aOut, TScriptError& aError,
                        const char* aDefaultTag = "s");

// Removes the script escapes in place: 1 or more backslashes go; a quote,
// an apostrophe or a backtick after one stays. The new length.
int32_t UnescapeScriptValue(char* aValue, int32_t aLength);
