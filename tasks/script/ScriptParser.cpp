// The tokenizer of the script language and every element's attributes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>

#include "foundation/text/CharClass.h"
#include "foundation/text/Tdes.h"
#include "tasks/script/ScriptElements.h"

namespace {

// The three prefixes go in front of script text in TScriptError::Set. Codes set through SetCode
// carry none of them, so for those errors the number is the only hint.
constexpr const char* KAround = "around the code --> ";
constexpr const char* KBadToken = "Bad Token --> ";
constexpr const char* KMissing = "Missing Fundemental attribute for --> ";

// The zero byte is not white space, so SkipSpace stops at the end of the text by itself. Its
// callers then test for zero before they read on.
bool IsSpace(char aChar) { return aChar == ' ' || aChar == '\t' || aChar == '\r' || aChar == '\n'; }
bool IsDigit(char aChar) { return aChar >= '0' && aChar <= '9'; }
bool IsLetter(char aChar) { return IsLetterChar(uint8_t(aChar)) != 0; }

char* SkipSpace(char* aCursor) {
    while (IsSpace(*aCursor)) ++aCursor;
    return aCursor;
}

// Tag and attribute names are runs of letters, so a digit, a dash or a space ends the name. A
// result of 0 means there is no name here, and callers have to handle it.
int32_t LetterRun(const char* aCursor) {
    int32_t n = 0;
    while (IsLetter(aCursor[n])) ++n;
    return n;
}

// The cast to uint8_t keeps a byte above 127 from becoming a negative number where char is signed.
char FoldAscii(char aChar) { return char(FoldByte(uint8_t(aChar))); }

// Matches the whole name. aA need not end in a zero byte, because names are pointers into the
// script with a length beside them. Comparing the lengths first keeps "m" from matching "ms" and
// bounds the reads of aA.
bool SameIgnoringCase(const char* aA, int32_t aLength, const char* aB) {
    const int32_t length = int32_t(std::strlen(aB));
    if (length != aLength) return false;
    for (int32_t i = 0; i < length; ++i) {
        if (FoldAscii(aA[i]) != FoldAscii(aB[i])) return false;
    }
    return true;
}

// Whether aName (aLength bytes) begins with aTag, ignoring case.
bool BeginsWith(const char* aName, int32_t aLength, const char* aTag) {
    // A prefix is enough here: with the tag "ms", the names "ms", "MS" and "msx" match, while "m"
    // is too short. NewElement uses the exact comparison instead, since prefixes could not tell
    // "m" from "mi".
    const int32_t length = int32_t(std::strlen(aTag));
    if (aLength < length) return false;
    for (int32_t i = 0; i < length; ++i) {
        if (FoldAscii(aName[i]) != FoldAscii(aTag[i])) return false;
    }
    return true;
}

// An empty run counts as not numeric, so an image reference with nothing before or after its colon
// is refused.
bool AllDigits(const char* aText, int32_t aLength) {
    if (aLength <= 0) return false;
    for (int32_t i = 0; i < aLength; ++i) {
        if (!IsDigit(aText[i])) return false;
    }
    return true;
}

// Expects digits only, which callers check with AllDigits. The value is clamped after each digit,
// so the 64-bit product stays small however long the run is: "99999999999" gives 2147483647. A
// minus sign is not a digit, so no negative number comes out.
int32_t DecimalValue(const char* aText, int32_t aLength) {
    int64_t value = 0;
    for (int32_t i = 0; i < aLength; ++i) {
        value = value * 10 + (aText[i] - '0');
        if (value > INT32_MAX) value = INT32_MAX;
    }
    return int32_t(value);
}

// ---- reading attribute values into an element's fields --------------------------------------------------

class TReader {
public:
    // Holds references to the parser and the error, so a reader must not outlive the
    // ParseAttributes call that creates it. The methods return false once the error is set, and
    // callers just pass that false on.
    TReader(TScriptParser& aParser, TScriptError& aError) : iParser(aParser), iError(aError) {}

    bool Text(const ScriptAttribute& aAttribute, std::string& aOut) {
        // The length can be 0 even though the script wrote something, because unescaping drops
        // backslashes: a quoted value of two backslashes ends up empty. The message starts at the
        // attribute's name and runs on into the script behind it, since the name has no terminator
        // of its own.
        if (aAttribute.iValueLength <= 0) return Fail(11, KAround, aAttribute.iName);
        aOut = aAttribute.Text();
        return true;
    }
    // ReadValue has already converted the number, so 12 and "12" both arrive as 12. A value with
    // any other character, such as "-1" or "1a", carries KScriptNoInteger and gives error 11.
    bool Integer(const ScriptAttribute& aAttribute, int32_t& aOut) {
        if (aAttribute.iInteger == KScriptNoInteger) return Fail(11, KAround, aAttribute.iName);
        aOut = aAttribute.iInteger;
        return true;
    }
    // The element keeps only the id the host returns; the text itself stays with the host.
    bool TextId(const ScriptAttribute& aAttribute, int32_t& aOut) {
        if (aAttribute.iValueLength <= 0) return Fail(11, KAround, aAttribute.iName);
        return Register(aAttribute.Value(), aAttribute.iValueLength, aOut);
    }
    bool Register(const char* aText, int32_t aLength, int32_t& aOut) {
        // Without a host no text can be registered, so a script that contains any text attribute
        // fails with error 9. aOut is changed only on success.
        const int32_t id = iParser.iHost ? iParser.iHost->RegisterText(aText, aLength) : -1;
        if (id < 0) {
            iError.SetCode(9);
            return false;
        }
        aOut = id;
        return true;
    }
    // "[-]item:sub", both numbers all digits.
    bool Image(const ScriptAttribute& aAttribute, ScriptImageRef& aOut) {
        // "-3:12" becomes item 3, sub-image 12 with iMainPack set. "3:12" gives the same numbers
        // without the mark, and the host may then adjust them. The value must be quoted, because
        // an unquoted value ends at the first character that is not a digit.
        const char* text = aAttribute.Value();
        int32_t length = aAttribute.iValueLength;
        ScriptImageRef reference;
        if (length > 0 && text[0] == '-') {
            reference.iMainPack = 1;
            ++text;
            --length;
        }
        // The value is bounded by its length and may lack a terminator, hence memchr and not
        // strchr. The clamp to 0 keeps a negative length from turning into a huge size_t.
        const char* colon = static_cast<const char*>(std::memchr(text, ':', size_t(length > 0 ? length : 0)));
        if (!colon) return Fail13();
        const int32_t first = int32_t(colon - text);
        const int32_t second = length - first - 1;
        if (!AllDigits(text, first) || !AllDigits(colon + 1, second)) return Fail13();
        reference.iItem = DecimalValue(text, first);
        reference.iSubImage = DecimalValue(colon + 1, second);
        // References with a leading dash are left as written. The others are handed to the host,
        // which for CScriptManager means its CResourceManager; without a host they stay unchanged.
        if (!reference.iMainPack && iParser.iHost) iParser.iHost->AdjustImageRef(reference);
        // Assigned last, so a malformed reference leaves the element's earlier image in place.
        aOut = reference;
        return true;
    }
    // Returns false so that a caller can record the error and leave in one statement.
    bool Fail(int32_t aCode, const char* aFormat, const char* aText) {
        iError.Set(aCode, aFormat, aText);
        return false;
    }
    // Sets the code without any message text, unlike the error 13 that names an attribute.
    bool Fail13() {
        iError.SetCode(13);
        return false;
    }
    bool Missing(const char* aLabel) { return Fail(10, KMissing, aLabel); }

    TScriptParser& iParser;
    TScriptError& iError;
};

// The raw content of "ms", "msl" and "mx": up to "</" + a name that begins
// with aTag + ">" (white space allowed between), the cursor left on its "<".
bool ReadElementContent(const char* aTag, char*& aCursor, std::string& aOut, bool aTrim, TScriptError& aError) {
    // Each "<" in the content is tried in turn, and those that do not start the matching closing
    // tag are skipped as plain content. This is how a page can hold markup of its own. The closing
    // tag is not consumed here: ParseScriptText reads it in its normal loop and closes the element
    // there.
    for (char* at = aCursor; (at = std::strchr(at, '<')) != nullptr; ++at) {
        char* p = SkipSpace(at + 1);
        if (*p != '/') continue;
        p = SkipSpace(p + 1);
        const int32_t name = LetterRun(p);
        if (name == 0 || !BeginsWith(p, name, aTag)) continue;
        p = SkipSpace(p + name);
        if (*p != '>') continue;
        // The content starts where the caller's cursor stands, just behind the start tag. The
        // cursor moves only on success.
        const char* begin = aCursor;
        const char* end = at;
        if (aTrim) {
            while (begin < end && IsSpace(*begin)) ++begin;
            while (end > begin && IsSpace(end[-1])) --end;
        }
        // The content is copied, so the element does not depend on the script buffer after the
        // parse.
        aOut.assign(begin, size_t(end - begin));
        aCursor = at;
        return true;
    }
    aError.Set(5, KAround, SkipSpace(aCursor));
    return false;
}

// A text in the system's form: decoded from UTF-8, at most 254 bytes.
// Read where it lies (a value in the script's buffer is not copied first).
std::string DecodeText(const char* aUtf8, int32_t aBytes) {
    // Empty input returns before the decoder is involved.
    if (aBytes <= 0) return std::string();
    Tbuf<KScriptMaxValueBytes + 1> decoded;
    Tptr view;
    decoded.CopyFromUtf8(view, aUtf8, aBytes);
    // The limit counts decoded bytes, not characters. The buffer has room for one more than the
    // limit, and a longer result is cut here without an error.
    const int32_t bytes = decoded.ByteLength() < KScriptMaxValueBytes ? decoded.ByteLength() : KScriptMaxValueBytes;
    return std::string(reinterpret_cast<const char*>(decoded.Ptr()), size_t(bytes));
}

// The description's pieces go straight onto the end of aOut: a script of
// thousands of elements is described without a temporary text per field.
void AppendId(std::string& aOut, const char* aName, int32_t aId) {
    // A negative id stands for no text, and such a field is left out of the description.
    if (aId < 0) return;
    aOut.append(" ").append(aName).append("=#").append(std::to_string(aId));
}
void AppendText(std::string& aOut, const char* aName, const std::string& aText) {
    if (aText.empty()) return;
    aOut.append(" ").append(aName).append("=\"").append(aText).append("\"");
}
void AppendImage(std::string& aOut, const char* aName, const ScriptImageRef& aImage) {
    // A set image is written as in a script: item 3, sub-image 12 gives "=3:12", or "=-3:12" for
    // the main pack. An item the host has adjusted shows its adjusted number.
    if (aImage.IsNone()) return;
    aOut.append(" ").append(aName).append(aImage.iMainPack ? "=-" : "=").append(std::to_string(aImage.iItem));
    aOut.append(":").append(std::to_string(aImage.iSubImage));
}

}  // namespace

// ---- errors and attributes ---------------------------------------------------------------------------

void TScriptError::Set(int32_t aCode, const char* aPrefix, const char* aText, int32_t aLength) {
    // A later error replaces an earlier one completely, both code and message, so after a parse
    // that went on despite errors only the last one is known.
    iCode = aCode;
    // Only what the message can hold is read: the text is often the whole
    // rest of the script, and a script may record an error per element.
    const size_t room = sizeof iMessage - 1;
    // The prefix is cut to the room as well, so n never exceeds room and the terminator written at
    // the end still fits.
    size_t n = std::min(std::strlen(aPrefix), room);
    std::memcpy(iMessage, aPrefix, n);
    if (aText) {
        // A negative aLength means the text runs to its terminating zero; otherwise end bounds
        // both the skipping of leading spaces and the copying. The caller with an unknown tag
        // passes the length so that only the tag's name is shown.
        const char* end = aLength < 0 ? nullptr : aText + aLength;
        const char* p = aText;
        while ((end ? p < end : true) && *p == ' ') ++p;
        while (n < room && (end ? p < end : *p != 0)) iMessage[n++] = *p++;
    }
    iMessage[n] = 0;
}

std::string TScriptError::Describe() const {
    // snprintf cuts a long message to 127 characters and still terminates it.
    char text[128];
    if (iMessage[0]) std::snprintf(text, sizeof text, "Script error %d %s", iCode, iMessage);
    else std::snprintf(text, sizeof text, "Script error %d", iCode);
    return text;
}

// The name is compared by its length because it lies unterminated in the script. Case does not
// matter, so "ID" is read as "id".
bool ScriptAttribute::Is(const char* aName) const { return SameIgnoringCase(iName, iNameLength, aName); }

// Works in place: out never runs ahead of i, so no byte is overwritten before it is read. A
// backslash before one of the three quote marks yields that mark. Before anything else the
// backslash is dropped and the next character is handled on its own, so a\nb written in the script
// becomes anb.
int32_t UnescapeScriptValue(char* aValue, int32_t aLength) {
    int32_t out = 0;
    for (int32_t i = 0; i < aLength; ++i) {
        if (aValue[i] != '\\') {
            aValue[out++] = aValue[i];
            continue;
        }
        // A backslash in the last place has no next character inside the value; 0 stands in for it
        // and the backslash is dropped.
        const char next = i + 1 < aLength ? aValue[i + 1] : 0;
        if (next == '"' || next == '\'' || next == '`') {
            aValue[out++] = next;
            ++i;
        }
    }
    // The terminator is written only when the value became shorter. At full length the byte behind
    // it belongs to the script, so users of a value must go by its length and not look for a zero.
    if (out < aLength) aValue[out] = 0;
    return out;
}

// ---- the description of the tree (sfscript) ---------------------------------------------------------

void CScriptObject::Describe(std::string& aOut, int32_t aDepth) const {
    // Two spaces of indentation per level. The virtual TagName and DescribeFields fill in the
    // element's own part, and the action comes last on the line for every type that uses this
    // method.
    aOut.append(size_t(aDepth) * 2, ' ');
    aOut += TagName();
    DescribeFields(aOut);
    AppendText(aOut, "a", iAction);
    aOut += "\n";
}

// The id is written even when it is empty, unlike the optional fields that go through AppendText.
void CScriptStatement::DescribeFields(std::string& aOut) const { aOut.append(" id=\"").append(iId).append("\""); }

// Replaces the base version entirely. The statements follow one level deeper, each through its own
// virtual Describe.
void CScript::Describe(std::string& aOut, int32_t aDepth) const {
    aOut.append(size_t(aDepth) * 2, ' ');
    aOut.append("s id=\"").append(iId).append("\"");
    AppendText(aOut, "re", iPackName);
    AppendText(aOut, "sea", iStartAtId);
    if (iContentSize) aOut.append(" cs=").append(std::to_string(iContentSize));
    aOut += "\n";
    for (const auto& statement : iStatements) statement->Describe(aOut, aDepth + 1);
}

void CScriptOption::DescribeFields(std::string& aOut) const {
    aOut.append(" id=").append(std::to_string(iId));
    AppendId(aOut, "t", iTextId);
    AppendImage(aOut, "i", iImage);
    if (iState) aOut.append(" st=").append(std::to_string(iState));
}

// The common option fields come first through the base call, so a menu item's line starts like a
// list option's.
void CScriptActionOption::DescribeFields(std::string& aOut) const {
    CScriptOption::DescribeFields(aOut);
    AppendId(aOut, "alt", iAltTextId);
    AppendImage(aOut, "ali", iAltImage);
    AppendText(aOut, "alc", iCondition);
    AppendText(aOut, "ir", iImageFile);
}

// The result is null when the child at this index is not an option, which the lists allow because
// their AddChild takes any element. The index is not checked and must lie between 0 and the option
// count minus 1.
CScriptOption* CScriptSelectBase::Option(int32_t aIndex) const {
    return dynamic_cast<CScriptOption*>(iOptions[size_t(aIndex)].get());
}

// The depth is used as given, so callers pass their own depth plus one.
void CScriptSelectBase::DescribeChildren(std::string& aOut, int32_t aDepth) const {
    for (const auto& option : iOptions) option->Describe(aOut, aDepth);
}

// Titles and buttons appear as "#" and the id the host gave them, not as words, because the
// element holds nothing else.
void CScriptMenu::DescribeFields(std::string& aOut) const {
    CScriptStatement::DescribeFields(aOut);
    AppendId(aOut, "tt", iMessageText);
    AppendId(aOut, "bt", iTitleText);
    AppendId(aOut, "bct", iTitleTextId);
    AppendId(aOut, "clt", iButtonText);
}

void CScriptMenu::Describe(std::string& aOut, int32_t aDepth) const {
    CScriptObject::Describe(aOut, aDepth);
    for (const auto& item : iItems) item->Describe(aOut, aDepth + 1);
}

void CScriptSelect::Describe(std::string& aOut, int32_t aDepth) const {
    CScriptObject::Describe(aOut, aDepth);
    DescribeChildren(aOut, aDepth + 1);
}
void CScriptCheckList::Describe(std::string& aOut, int32_t aDepth) const {
    CScriptObject::Describe(aOut, aDepth);
    DescribeChildren(aOut, aDepth + 1);
}
void CScriptRadioList::Describe(std::string& aOut, int32_t aDepth) const {
    CScriptObject::Describe(aOut, aDepth);
    DescribeChildren(aOut, aDepth + 1);
}

void CScriptInputText::DescribeFields(std::string& aOut) const {
    CScriptStatement::DescribeFields(aOut);
    // iFormat is used directly as an index, so this table must have the same order as the one in
    // CScriptInputText::ParseAttributes, which sets it.
    static const char* const KFormats[] = {"text", "integer", "emailAddress", "password"};
    aOut += std::string(" fmt=") + KFormats[iFormat];
    AppendText(aOut, "iv", iInitial);
}

void CScriptMessage::DescribeFields(std::string& aOut) const {
    CScriptStatement::DescribeFields(aOut);
    AppendId(aOut, "tt", iTitle);
    AppendText(aOut, "ca", iCancelAction);
    aOut += " text=\"" + iContent + "\"";
}

void CScriptMessageExCommand::DescribeFields(std::string& aOut) const {
    CScriptStatement::DescribeFields(aOut);
    AppendText(aOut, "tt", iTitle);
    // Only the size of the page is written, which keeps the description at one line for this
    // element.
    aOut += " page=" + std::to_string(iPage.size()) + " bytes";
}

void CScriptMessageSelection::DescribeFields(std::string& aOut) const {
    // The id is a number here, so the base version, which writes a text id, is not called.
    aOut += " id=" + std::to_string(iId);
    AppendText(aOut, "first", iFirst);
    AppendText(aOut, "second", iSecond);
}

void CScriptExeLocalCommand::DescribeFields(std::string& aOut) const {
    CScriptStatement::DescribeFields(aOut);
    AppendText(aOut, "ex", iCode);
    AppendText(aOut, "p", iParameter);
    AppendText(aOut, "ea", iFailAction);
}

void CScriptSDKCommand::DescribeFields(std::string& aOut) const {
    CScriptStatement::DescribeFields(aOut);
    AppendText(aOut, "c", iCommand);
    if (iAfterClose) aOut += " qb=1";
}

void CScriptDownload::DescribeFields(std::string& aOut) const {
    CScriptStatement::DescribeFields(aOut);
    AppendText(aOut, "s", iService);
    AppendText(aOut, "r", iRequest);
    AppendText(aOut, "iid", iContentId);
}

// ---- nesting ---------------------------------------------------------------------------------------

bool CScript::AddChild(CScriptObject* aChild) {
    // AddChild decides ownership: true means the parent has taken the pointer, false leaves it
    // with the caller. The test must come before the static_cast, which checks nothing itself.
    if (!aChild->IsStatement()) return false;
    iStatements.emplace_back(static_cast<CScriptStatement*>(aChild));
    return true;
}

bool CScriptMenu::AddChild(CScriptObject* aChild) {
    // Only action options and types derived from them can be menu items. Any other element is
    // refused and remains the caller's.
    auto* item = dynamic_cast<CScriptActionOption*>(aChild);
    if (!item) return false;
    iItems.emplace_back(item);
    return true;
}

bool CScriptSelect::AddChild(CScriptObject* aChild) {
    // Takes any element and never refuses, which is why Option has to check the type when an entry
    // is read.
    iOptions.emplace_back(aChild);
    return true;
}

bool CScriptCheckList::AddChild(CScriptObject* aChild) {
    iOptions.emplace_back(aChild);
    return true;
}

bool CScriptRadioList::AddChild(CScriptObject* aChild) {
    // An option beyond KMaxOptions is refused. ParseScriptText then records error 16 and
    // continues, so the list keeps its first KMaxOptions entries.
    if (OptionCount() >= KMaxOptions) return false;
    iOptions.emplace_back(aChild);
    return true;
}

// ---- the elements' attributes ---------------------------------------------------------------------------

namespace {

// One attribute an element reads: its name, how its value is read and where it goes.
struct TField {
    enum EKind { EText, EInteger, ETextId, EImage, EFlagOn };  // EFlagOn: an integer, 1 when above 0
    const char* iName;
    EKind iKind;
    // Untyped, so the compiler cannot check it against iKind: EText needs a std::string, EImage a
    // ScriptImageRef, and the other kinds an int32_t. A wrong pairing would write over
    // neighbouring memory.
    void* iTarget;
    bool iRequired = false;
};

// Reads every attribute in the order written (a later one of a name wins);
// names not in the table go to aOther, when given, and are otherwise
// ignored. Fails with error 10 and aLabel when a required one is missing.
// aGiven, when given, gets a bit per table row that was read.
bool ReadFields(TReader& aReader, const TScriptAttributes& aAttributes, std::initializer_list<TField> aFields,
                const char* aLabel, const std::function<bool(const ScriptAttribute&)>& aOther = nullptr,
                uint32_t* aGiven = nullptr) {
    // Bit n stands for row n of the table: the first row is 1, the second 2, the third 4. A table
    // can therefore have at most 32 rows, and callers that test single bits depend on the order of
    // their rows.
    uint32_t given = 0;
    for (const ScriptAttribute& a : aAttributes) {
        uint32_t bit = 1;
        const TField* field = nullptr;
        for (const TField& f : aFields) {
            // The first row with the name is taken, so a name should appear in a table only once.
            if (a.Is(f.iName)) {
                field = &f;
                break;
            }
            bit <<= 1;
        }
        if (!field) {
            // A handler that returns false ends the whole element. It must have set the error
            // before that, because none is set here.
            if (aOther && !aOther(a)) return false;
            continue;
        }
        bool read = false;
        switch (field->iKind) {
            case TField::EText: read = aReader.Text(a, *static_cast<std::string*>(field->iTarget)); break;
            case TField::EInteger: read = aReader.Integer(a, *static_cast<int32_t*>(field->iTarget)); break;
            case TField::ETextId: read = aReader.TextId(a, *static_cast<int32_t*>(field->iTarget)); break;
            case TField::EImage: read = aReader.Image(a, *static_cast<ScriptImageRef*>(field->iTarget)); break;
            case TField::EFlagOn: {
                int32_t value = 0;
                read = aReader.Integer(a, value);
                *static_cast<int32_t*>(field->iTarget) = value > 0 ? 1 : 0;
                break;
            }
        }
        // The reader has already recorded the error. Fields read before this point keep their new
        // values, but the element is discarded by ParseScriptText anyway.
        if (!read) return false;
        // The bit is set only after a successful read, so it means that the target holds a value
        // from the script.
        given |= bit;
    }
    if (aGiven) *aGiven = given;
    uint32_t bit = 1;
    for (const TField& f : aFields) {
        // Checked after all attributes are read, so a malformed value is reported before a missing
        // one. The label names the element type, not the attribute that is absent.
        if (f.iRequired && !(given & bit)) return aReader.Missing(aLabel);
        bit <<= 1;
    }
    return true;
}

constexpr bool KRequired = true;

}  // namespace

bool CScript::ParseAttributes(TScriptParser& aParser, CScriptObject* aParent, char*&, TScriptAttributes& aAttributes,
                              TScriptError& aError) {
    // Each ParseAttributes sets iParent itself. ParseScriptText follows this link when the element
    // closes; left null, it would make the parse stop there as if a top-level element were
    // complete.
    iParent = aParent;
    iStartAt = 0;
    TReader r(aParser, aError);
    // "re" and "cs" report their faults as bad tokens.
    auto other = [&](const ScriptAttribute& a) {
        // These two bypass the field table because the table reports an unusable value as error
        // 11, while here it has to be error 8.
        if (a.Is("re")) {
            if (a.iValueLength <= 0) return r.Fail(8, KBadToken, a.iName);
            iPackName = a.Text();
        } else if (a.Is("cs")) {
            if (a.iInteger == KScriptNoInteger) return r.Fail(8, KBadToken, a.iName);
            iContentSize = a.iInteger;
        }
        return true;
    };
    return ReadFields(r, aAttributes, {{"id", TField::EText, &iId, KRequired}, {"sea", TField::EText, &iStartAtId}},
                      "Script", other);
}

bool CScriptOption::ParseAttributes(TScriptParser& aParser, CScriptObject* aParent, char*&,
                                    TScriptAttributes& aAttributes, TScriptError& aError) {
    iParent = aParent;
    TReader r(aParser, aError);
    // Read into a local first, since only part of the number is kept and the default must survive
    // when "st" is absent.
    int32_t state = 0;
    uint32_t given = 0;
    if (!ReadFields(r, aAttributes,
                    {{"id", TField::EInteger, &iId, KRequired},
                     {"t", TField::ETextId, &iTextId, KRequired},
                     {"i", TField::EImage, &iImage},
                     {"st", TField::EInteger, &state},
                     {"a", TField::EText, &iAction}},
                    "List Option", nullptr, &given)) {
        return false;
    }
    // 8 is the bit of the fourth row, "st"; a row inserted above it would require a new mask. As
    // an example, st=257 stores 1. Without the attribute iState keeps its initial value.
    if (given & 8) iState = state & 0xFF;  // its low byte replaces the state
    return true;
}

bool CScriptActionOption::ParseAttributes(TScriptParser& aParser, CScriptObject* aParent, char*&,
                                          TScriptAttributes& aAttributes, TScriptError& aError) {
    iParent = aParent;
    TReader r(aParser, aError);
    // "f" and "st" both change the state, in the order they are written.
    auto state = [&](const ScriptAttribute& a) {
        // "f" and "st" share one field, so they cannot be plain table rows that overwrite each
        // other. The handler is called in the order of the script, which matters: f=0 after an
        // "st" that set KDisabled clears the bit again, while f=0 before it has no lasting effect.
        int32_t value = 0;
        if (a.Is("f")) {
            if (!r.Integer(a, value)) return false;
            iState = value ? iState | KDisabled : iState & ~KDisabled;
        } else if (a.Is("st")) {
            if (!r.Integer(a, value)) return false;
            // Adds bits and clears none, whereas a list option's "st" replaces the state.
            iState |= value;
        }
        return true;
    };
    // The table repeats the rows of CScriptOption, whose ParseAttributes is not called from here.
    // A new attribute for both kinds of option has to be added in both places.
    return ReadFields(r, aAttributes,
                      {{"id", TField::EInteger, &iId, KRequired},
                       {"t", TField::ETextId, &iTextId, KRequired},
                       {"alt", TField::ETextId, &iAltTextId},
                       {"i", TField::EImage, &iImage},
                       {"ali", TField::EImage, &iAltImage},
                       {"alc", TField::EText, &iCondition},
                       {"ir", TField::EText, &iImageFile},
                       {"a", TField::EText, &iAction}},
                      "Action Option", state);
}

bool CScriptMenu::ParseAttributes(TScriptParser& aParser, CScriptObject* aParent, char*&,
                                  TScriptAttributes& aAttributes, TScriptError& aError) {
    iParent = aParent;
    TReader r(aParser, aError);
    return ReadFields(r, aAttributes,
                      {{"id", TField::EText, &iId, KRequired},
                       {"tt", TField::ETextId, &iMessageText, KRequired},
                       {"bt", TField::ETextId, &iTitleText},
                       {"bct", TField::ETextId, &iTitleTextId},
                       {"clt", TField::ETextId, &iButtonText, KRequired},
                       {"a", TField::EText, &iAction}},
                      "Menu");
}

bool CScriptSelect::ParseAttributes(TScriptParser& aParser, CScriptObject* aParent, char*&,
                                    TScriptAttributes& aAttributes, TScriptError& aError) {
    iParent = aParent;
    TReader r(aParser, aError);
    // Records which buttons the script wrote. The check needs the whole tag to have been read, so
    // it works the same whether "fk" stands before or after the buttons.
    uint32_t given = 0;
    if (!ReadFields(r, aAttributes,
                    {{"id", TField::EText, &iId, KRequired},
                     {"tt", TField::ETextId, &iTitle, KRequired},
                     {"pr", TField::ETextId, &iCaption},
                     {"ct", TField::ETextId, &iBackText},
                     {"ca", TField::EText, &iBackAction},
                     {"lt", TField::ETextId, &iLeftText},    // bit 5
                     {"la", TField::EText, &iLeftAction},    // bit 6
                     {"mt", TField::ETextId, &iMiddleText},  // bit 7
                     {"ma", TField::EText, &iMiddleAction},  // bit 8
                     {"et", TField::ETextId, &iEmptyText},
                     {"fk", TField::EInteger, &iFind},
                     {"a", TField::EText, &iAction}},
                    "Select", nullptr, &given)) {
        return false;
    }
    // The search keyboard takes the places of the left and middle buttons.
    if (iFind && (given & (0x20 | 0x40))) return r.Fail(13, KMissing, "Lft Btn/Force Find");
    // 0x80 and 0x100 are bits 7 and 8, the rows "mt" and "ma", as 0x20 and 0x40 above are "lt" and
    // "la". Rows moved in the table need new masks. With "fk" equal to 0 the buttons are allowed.
    if (iFind && (given & (0x80 | 0x100))) return r.Fail(13, KMissing, "Mdl Btn'/Force Find");
    return true;
}

bool CScriptCheckList::ParseAttributes(TScriptParser& aParser, CScriptObject* aParent, char*&,
                                       TScriptAttributes& aAttributes, TScriptError& aError) {
    iParent = aParent;
    TReader r(aParser, aError);
    return ReadFields(r, aAttributes,
                      {{"id", TField::EText, &iId, KRequired},
                       {"tt", TField::ETextId, &iTitle, KRequired},
                       {"dt", TField::ETextId, &iDoneText, KRequired},
                       {"f", TField::EInteger, &iAlwaysList},
                       {"a", TField::EText, &iAction, KRequired}},
                      "Check List");
}

bool CScriptRadioList::ParseAttributes(TScriptParser& aParser, CScriptObject* aParent, char*&,
                                       TScriptAttributes& aAttributes, TScriptError& aError) {
    iParent = aParent;
    TReader r(aParser, aError);
    uint32_t given = 0;
    if (!ReadFields(r, aAttributes,
                    {{"id", TField::EText, &iId, KRequired},
                     {"tt", TField::ETextId, &iMessage, KRequired},
                     {"t", TField::ETextId, &iExplanation},  // bit 2
                     {"bt", TField::ETextId, &iTitle},
                     {"dt", TField::ETextId, &iDoneText, KRequired},
                     {"lt", TField::ETextId, &iFurtherText},
                     {"la", TField::EText, &iFurtherAction},
                     {"sid", TField::EInteger, &iSelected},
                     {"a", TField::EText, &iAction}},
                    "Radio List", nullptr, &given)) {
        return false;
    }
    // 4 is the bit of the third row, "t". Without it the explanation shares the message's text id,
    // so no second text is registered.
    if (!(given & 4)) iExplanation = iMessage;
    return true;
}

bool CScriptInputText::ParseAttributes(TScriptParser& aParser, CScriptObject* aParent, char*&,
                                       TScriptAttributes& aAttributes, TScriptError& aError) {
    iParent = aParent;
    TReader r(aParser, aError);
    auto other = [&](const ScriptAttribute& a) {
        if (a.Is("ia")) {
            // An "ia" that is not a number ends the parse, but one outside 0 to 3 only records
            // error 11. ParseScriptText can therefore return 1 with an error set, and its caller
            // has to look at both.
            if (!r.Integer(a, iKeyboard)) return false;
            // Reported, but the element is kept with the value as given.
            if (iKeyboard < 0 || iKeyboard > 3) aError.Set(11, KAround, a.iName);
        } else if (a.Is("fmt")) {
            // The position in this table becomes iFormat, so "password" must stay at the place
            // that EPassword names. The order has to match the table in DescribeFields.
            static const char* const KFormats[] = {"text", "integer", "emailAddress", "password"};
            const std::string format = a.Text();
            for (int32_t i = 0;; ++i) {
                // Tested before the table is indexed, so the loop ends at the latest here, with an
                // unknown format as an error.
                if (i == 4) return r.Fail(11, KAround, a.iName);
                if (SameIgnoringCase(format.c_str(), int32_t(format.size()), KFormats[i])) {
                    iFormat = i;
                    break;
                }
            }
        }
        return true;
    };
    if (!ReadFields(r, aAttributes,
                    {{"id", TField::EText, &iId, KRequired},
                     {"tt", TField::ETextId, &iTitle, KRequired},
                     {"stt", TField::ETextId, &iSubTitle},
                     {"em", TField::ETextId, &iErrorText},
                     {"mn", TField::EInteger, &iMin},
                     {"mx", TField::EInteger, &iMax},
                     {"iv", TField::EText, &iInitial},
                     {"ct", TField::ETextId, &iCancelText},
                     {"ca", TField::EText, &iCancelAction},
                     {"at", TField::ETextId, &iAcceptText},
                     {"a", TField::EText, &iAction, KRequired}},
                    "Input Text", other)) {
        return false;
    }
    // Done after all attributes are read, because "fmt" may stand behind "iv" in the tag.
    // LowerByte is applied byte by byte to the initial value.
    if (iFormat == EPassword) {
        for (char& c : iInitial) c = char(LowerByte(uint8_t(c)));
    }
    return true;
}

bool CScriptMessage::ParseAttributes(TScriptParser& aParser, CScriptObject* aParent, char*& aCursor,
                                     TScriptAttributes& aAttributes, TScriptError& aError) {
    iParent = aParent;
    TReader r(aParser, aError);
    if (!ReadFields(r, aAttributes,
                    {{"id", TField::EText, &iId, KRequired},
                     {"tt", TField::ETextId, &iTitle, KRequired},
                     {"rs", TField::EInteger, &iSubstitute},
                     {"ct", TField::ETextId, &iCancelText},
                     {"ca", TField::EText, &iCancelAction},
                     {"at", TField::ETextId, &iAcceptText},
                     {"bt", TField::EText, &iSecondLine},
                     {"er", TField::EInteger, &iError},
                     {"a", TField::EText, &iAction, KRequired}},
                    "Text Message")) {
        return false;
    }
    // The message text is the element's content, not an attribute. Reading it moves the shared
    // cursor from behind the start tag to the closing tag, so that the main loop does not meet the
    // text and report error 2.
    std::string raw;
    if (!ReadElementContent("ms", aCursor, raw, true, aError)) return false;
    // Decoding also limits the length, so a long message is cut to KScriptMaxValueBytes without an
    // error.
    iContent = DecodeText(raw.data(), int32_t(raw.size()));
    // Calls Register directly and not TextId, so an empty message is not refused with error 11;
    // the host decides whether it gets an id.
    return r.Register(iContent.c_str(), int32_t(iContent.size()), iText);
}

bool CSelectLocationCommand::ParseAttributes(TScriptParser& aParser, CScriptObject* aParent, char*&,
                                             TScriptAttributes& aAttributes, TScriptError& aError) {
    iParent = aParent;
    TReader r(aParser, aError);
    if (!ReadFields(r, aAttributes,
                    {{"id", TField::EText, &iId},
                     {"tt", TField::ETextId, &iTitle, KRequired},
                     {"at", TField::ETextId, &iSecondText},
                     {"ng", TField::EFlagOn, &iFlags[0]},
                     {"nf", TField::EFlagOn, &iFlags[1]},
                     {"nh", TField::EFlagOn, &iFlags[2]},
                     {"nm", TField::EFlagOn, &iFlags[3]},
                     {"dn", TField::EFlagOn, &iFlags[4]},
                     {"ca", TField::EText, &iCancelAction},
                     {"a", TField::EText, &iAction, KRequired}},
                    "Location")) {
        return false;
    }
    // Reset has to come before the assignments, which it would otherwise undo. The record is
    // filled once here from the attributes.
    iRecord.Reset();
    iRecord.iTitleTextId = iTitle;
    // Without "at" the record keeps the back text that Reset gave it.
    if (iSecondText >= 0) iRecord.iBackTextId = iSecondText;
    // The flags follow the order of the table rows: ng, nf, nh, nm, dn. EFlagOn has already
    // reduced them to 0 or 1, so ng=5 arrives here as 1.
    iRecord.iNoMyLocation = iFlags[0];
    iRecord.iNoFavourite = iFlags[1];
    iRecord.iNoHome = iFlags[2];
    iRecord.iNoMapPoint = iFlags[3];
    iRecord.iNoPoi = iFlags[4];
    return true;
}

bool CScriptMessageExCommand::ParseAttributes(TScriptParser& aParser, CScriptObject* aParent, char*& aCursor,
                                              TScriptAttributes& aAttributes, TScriptError& aError) {
    iParent = aParent;
    TReader r(aParser, aError);
    // The && makes the content wait until the attributes were accepted. The page is kept as
    // written, neither trimmed nor decoded, and so is not limited to KScriptMaxValueBytes.
    return ReadFields(r, aAttributes,
                      {{"id", TField::EText, &iId, KRequired},
                       {"tt", TField::EText, &iTitle, KRequired},
                       {"t", TField::ETextId, &iButtonText},
                       {"a", TField::EText, &iAction}},
                      "MessageEx") &&
           ReadElementContent("mx", aCursor, iPage, false, aError);
}

bool CScriptMessageSelection::ParseAttributes(TScriptParser& aParser, CScriptObject* aParent, char*& aCursor,
                                              TScriptAttributes& aAttributes, TScriptError& aError) {
    iParent = aParent;
    TReader r(aParser, aError);
    std::string content;
    // Here the content is read before the attributes, so an absent closing tag is reported ahead
    // of a bad attribute. The text is used as written, without DecodeText.
    if (!ReadElementContent("msl", aCursor, content, true, aError)) return false;
    // The first "||" divides the two choices: "Yes || No" gives "Yes" and "No", and "a||b||c"
    // gives "a" and "b||c".
    const size_t bar = content.find("||");
    auto trim = [](std::string aText) {
        // The outer white space is already gone; this removes the spaces and tabs beside the bars.
        // A part made up only of them becomes empty.
        const size_t first = aText.find_first_not_of(" \t");
        if (first == std::string::npos) return std::string();
        return aText.substr(first, aText.find_last_not_of(" \t") - first + 1);
    };
    if (bar == std::string::npos) {
        // A single choice goes to iSecond and iFirst stays empty, so users of the element have to
        // expect an empty first text.
        iSecond = trim(content);
    } else {
        iFirst = trim(content.substr(0, bar));
        iSecond = trim(content.substr(bar + 2));
    }
    // No row is required, so the empty label cannot reach a message.
    return ReadFields(r, aAttributes,
                      {{"id", TField::EInteger, &iId}, {"tt", TField::ETextId, &iTitle}, {"im", TField::EText, &iImage}},
                      "");
}

bool CScriptExeLocalCommand::ParseAttributes(TScriptParser& aParser, CScriptObject* aParent, char*&,
                                             TScriptAttributes& aAttributes, TScriptError& aError) {
    iParent = aParent;
    TReader r(aParser, aError);
    return ReadFields(r, aAttributes,
                      {{"id", TField::EText, &iId},
                       {"ex", TField::EText, &iCode, KRequired},
                       {"p", TField::EText, &iParameter},
                       {"ea", TField::EText, &iFailAction},
                       {"a", TField::EText, &iAction}},
                      "Local Command action");
}

bool CScriptSDKCommand::ParseAttributes(TScriptParser& aParser, CScriptObject* aParent, char*&,
                                        TScriptAttributes& aAttributes, TScriptError& aError) {
    iParent = aParent;
    TReader r(aParser, aError);
    return ReadFields(r, aAttributes,
                      {{"id", TField::EText, &iId},
                       {"c", TField::EText, &iCommand},
                       {"qb", TField::EInteger, &iAfterClose},
                       {"a", TField::EText, &iAction}},
                      "");
}

bool CScriptDownload::ParseAttributes(TScriptParser& aParser, CScriptObject* aParent, char*&,
                                      TScriptAttributes& aAttributes, TScriptError& aError) {
    iParent = aParent;
    TReader r(aParser, aError);
    // The default, the current folder with a trailing separator, has to be set before the
    // attributes are read so that "de" can replace it.
    iDestination = std::string(".") + PathSeparator;
    return ReadFields(r, aAttributes,
                      {{"id", TField::EText, &iId, KRequired},
                       {"s", TField::EText, &iService, KRequired},
                       {"r", TField::EText, &iRequest, KRequired},
                       {"ap", TField::EText, &iCommand, KRequired},
                       {"gm", TField::EText, &iGroup, KRequired},
                       {"am", TField::EText, &iKind, KRequired},
                       {"iid", TField::EText, &iContentId, KRequired},
                       {"dwt", TField::EText, &iTitle, KRequired},
                       {"arg", TField::EText, &iArgument},
                       {"de", TField::EText, &iDestination},
                       {"u", TField::EText, &iFurther},
                       {"cf", TField::EText, &iCachedFiles},
                       {"cc", TField::EInteger, &iCheckCache},
                       {"cs", TField::EInteger, &iSize},
                       {"t", TField::ETextId, &iBusyText},
                       {"dt", TField::ETextId, &iDoneText},
                       {"ert", TField::ETextId, &iErrorText},
                       {"ea", TField::EText, &iErrorAction},
                       {"sea", TField::EText, &iOtherAction},
                       {"ca", TField::EText, &iCancelAction, KRequired},
                       {"fa", TField::EText, &iFailAction, KRequired},
                       {"a", TField::EText, &iAction, KRequired}},
                      "Download");
}

// ---- the tokenizer -----------------------------------------------------------------------------------

namespace {

// The names must match exactly, apart from case, so "s", "se" and "sdk" stay distinct whatever the
// order of the tests. The new object belongs to the caller, and null means that the tag is not
// known.
CScriptObject* NewElement(const char* aName, int32_t aLength, bool aRestricted) {
    if (SameIgnoringCase(aName, aLength, "lo")) return new CScriptOption;
    if (SameIgnoringCase(aName, aLength, "mi")) return new CScriptActionOption;
    if (SameIgnoringCase(aName, aLength, "s")) return new CScript;
    if (SameIgnoringCase(aName, aLength, "m")) return new CScriptMenu;
    if (SameIgnoringCase(aName, aLength, "se")) return new CScriptSelect;
    if (SameIgnoringCase(aName, aLength, "ch")) return new CScriptCheckList;
    if (SameIgnoringCase(aName, aLength, "r")) return new CScriptRadioList;
    if (SameIgnoringCase(aName, aLength, "i")) return new CScriptInputText;
    if (SameIgnoringCase(aName, aLength, "ms")) return new CScriptMessage;
    if (SameIgnoringCase(aName, aLength, "l")) return new CSelectLocationCommand;
    if (SameIgnoringCase(aName, aLength, "mx")) return new CScriptMessageExCommand;
    if (SameIgnoringCase(aName, aLength, "msl")) return new CScriptMessageSelection;
    if (SameIgnoringCase(aName, aLength, "el")) return new CScriptExeLocalCommand;
    // The elements below this point exist only for unrestricted parsers. In a restricted one they
    // give null like an unknown tag, and ParseScriptText ends with error 7.
    if (aRestricted) return nullptr;
    if (SameIgnoringCase(aName, aLength, "sdk")) return new CScriptSDKCommand;
    if (SameIgnoringCase(aName, aLength, "d")) return new CScriptDownload;
    return nullptr;
}

enum class EValue { EValue, ENone, EEnd };

// Reads a value at aCursor into aAttribute, decoding and unescaping it in
// place; the cursor goes past it.
EValue ReadValue(char*& aCursor, ScriptAttribute& aAttribute) {
    char* raw = nullptr;
    int32_t length = 0;
    if (*aCursor == '"' || *aCursor == '\'') {
        char* p = aCursor + 1;
        // Either quote mark ends the value, whichever one opened it, so an apostrophe inside
        // double quotes needs a backslash.
        while (*p && *p != '"' && *p != '\'') {
            // Steps over the character behind a backslash so that an escaped quote does not end
            // the value. The p[1] test keeps a backslash at the very end from carrying the pointer
            // past the terminator.
            if (*p == '\\' && p[1]) ++p;
            ++p;
        }
        if (!*p) return EValue::ENone;  // the text ends before the closing quote
        raw = aCursor + 1;
        length = int32_t(p - raw);
        aCursor = p + 1;
        if (length == 0) {
            // An empty quoted value reads as one space.
            aAttribute.iOwned = " ";
            // With a length of 1 the value passes the checks for texts, so an empty caption is
            // accepted, but it is still refused as an integer or an image.
            aAttribute.iIsOwned = true;
            aAttribute.iValueLength = 1;
            aAttribute.iInteger = KScriptNoInteger;
            return EValue::EValue;
        }
    } else if (IsDigit(*aCursor)) {
        // Without quotes only digits are accepted: id=5 is read, while id=abc or id=-5 leads to
        // error 13.
        raw = aCursor;
        while (IsDigit(aCursor[length])) ++length;
        aCursor += length;
    } else {
        return EValue::ENone;
    }
    // Points into the script buffer, so the attribute is valid only as long as that buffer is.
    aAttribute.iInBuffer = raw;
    // A value of digits stays usable as text too: "007" has the integer 7 and the text "007". It
    // needs neither decoding nor unescaping.
    if (AllDigits(raw, length)) {
        aAttribute.iInteger = DecimalValue(raw, length);
        aAttribute.iValueLength = length;
        return EValue::EValue;
    }
    aAttribute.iInteger = KScriptNoInteger;
    const std::string decoded = DecodeText(raw, length);
    // A decoded value that fits goes back over its source, which saves an allocation. Bytes of the
    // old text may remain behind a shorter one, so iValueLength marks its end.
    if (int32_t(decoded.size()) <= length) {
        std::memcpy(raw, decoded.data(), decoded.size());
        length = int32_t(decoded.size());
    } else {
        aAttribute.iOwned = decoded;
        aAttribute.iIsOwned = true;
        // Unescaping then works on the owned copy. The pointer serves only within this call, since
        // the characters of a short string move along with the attribute.
        raw = aAttribute.iOwned.data();
        length = int32_t(decoded.size());
    }
    // Done after decoding and on the final bytes, in the buffer or in iOwned. The length recorded
    // is the one left after the backslashes are gone.
    aAttribute.iValueLength = UnescapeScriptValue(raw, length);
    return EValue::EValue;
}

}  // namespace

// Builds the tree in one pass, with current as the innermost open element. A start tag creates an
// element, lets it read its attributes and content, and hangs it into its parent; a closing tag
// goes back up. The result is 0 with an empty list after a fatal error. It is 1 otherwise,
// including for a text that ends early, whose open elements stay in the tree. The text is changed
// during the parse, so it must be writable.
int32_t ParseScriptText(TScriptParser& aParser, char* aText, int32_t aLength, TScriptList& aOut, TScriptError& aError,
                        const char*) {
    aError.Reset();
    aOut.clear();
    if (!aText) {
        aError.SetCode(1);
        return 0;
    }
    // The buffer needs aLength + 1 bytes, because the byte behind the text is read and, if
    // necessary, overwritten. The whole tokenizer relies on this zero to stop.
    if (aText[aLength] != 0) aText[aLength] = 0;
    // Children that their parent refused: not part of the tree, but they may
    // still be open while their own children and closing tag are read.
    std::vector<std::unique_ptr<CScriptObject>> refused;
    // One list serves all start tags and is cleared for each, so its memory is reused.
    TScriptAttributes attributes;
    // Does not own the element; aOut, a parent or the refused list does. It is null before the
    // first element and after a self-closed one at the top level.
    CScriptObject* current = nullptr;
    auto fail = [&]() {
        // Drops the whole tree built so far, while aError keeps the reason.
        aOut.clear();
        return 0;
    };
    char* p = aText;
    for (;;) {
        // Between tags.
        p = SkipSpace(p);
        if (!*p) return 1;
        // Loose text between tags is an error. The content of messages and pages does not get
        // here, because their ParseAttributes has already moved the cursor past it.
        if (*p != '<') {
            aError.Set(2, KAround, p);
            return fail();
        }
        p = SkipSpace(p + 1);
        if (!*p) return 1;
        if (*p == '/') {
            p = SkipSpace(p + 1);
            if (!*p) return 1;
            const int32_t name = LetterRun(p);
            if (name == 0 || name > KScriptMaxTagLength) {
                aError.Set(21, KAround, p);
                return fail();
            }
            char* nameStart = p;
            p = SkipSpace(p + name);
            if (!*p) return 1;
            // The tag must close the innermost open element, and its name only has to begin with
            // that element's tag: for the tag "s", both "s" and "script" close it. A closing tag
            // with nothing open is error 5 too.
            if (*p != '>' || !current || !BeginsWith(nameStart, name, current->TagName())) {
                aError.Set(5, KAround, nameStart);
                return fail();
            }
            current = current->iParent;
            if (!current) return 1;  // a top-level element is complete: the rest is not read
            ++p;
            continue;
        }
        // A start tag.
        const int32_t name = LetterRun(p);
        if (name == 0 || name > KScriptMaxTagLength) {
            aError.Set(21, KAround, p);
            return fail();
        }
        // Kept for the error messages below, since p moves on through the attributes.
        char* tag = p;
        // Scripts nest three deep (script, statement, option); a text that
        // nests far deeper is refused before it can exhaust the stack.
        int32_t depth = 0;
        // Counts the open elements by walking up the parent links; a self-closed element is never
        // among them.
        for (const CScriptObject* open = current; open; open = open->iParent) ++depth;
        if (depth >= KScriptMaxDepth) {
            aError.Set(16, KAround, tag);
            return fail();
        }
        // A parent without an allowed tag accepts any child at this point. The test is by prefix,
        // so a wrong type can still pass and be refused by AddChild later. A failure here ends the
        // parse, whereas a refusal by AddChild does not.
        if (current && current->AllowedChildTag() && !BeginsWith(tag, name, current->AllowedChildTag())) {
            aError.Set(16, KAround, tag);
            return fail();
        }
        p += name;
        attributes.clear();
        bool selfClosed = false;
        for (;;) {
            p = SkipSpace(p);
            if (!*p) return 1;  // the element of an unfinished start tag is not made
            if (*p == '>') {
                ++p;
                break;
            }
            // The slash and the bracket must stand together; with a space between them the slash
            // fails the letter test below and gives error 8.
            if (*p == '/' && p[1] == '>') {
                p += 2;
                selfClosed = true;
                break;
            }
            if (!IsLetter(*p)) {
                aError.Set(8, KAround, p);
                return fail();
            }
            ScriptAttribute attribute;
            attribute.iName = p;
            attribute.iNameLength = LetterRun(p);
            p = SkipSpace(p + attribute.iNameLength);
            if (!*p) return 1;
            if (*p != '=') {
                aError.Set(8, KAround, attribute.iName);
                return fail();
            }
            p = SkipSpace(p + 1);
            if (!*p) return 1;
            // Moves p behind the value. No white space is needed before the next name, so
            // a="1"b="2" is read as two attributes.
            if (ReadValue(p, attribute) != EValue::EValue) {
                aError.Set(13, KAround, attribute.iName);
                return fail();
            }
            attributes.push_back(std::move(attribute));
        }
        // Made only after the whole start tag was read, so a malformed attribute in an unknown
        // element is reported as such and not as a bad tag.
        std::unique_ptr<CScriptObject> element(NewElement(tag, name, aParser.iRestricted != 0));
        if (!element) {
            aError.Set(7, KBadToken, tag, name);
            return fail();
        }
        // p is passed by reference because elements with content move it up to their closing tag.
        // The parent link is set here, before AddChild, so even a refused element can find its way
        // back.
        if (!element->ParseAttributes(aParser, current, p, attributes, aError)) return fail();
        attributes.clear();
        // The plain pointer is still needed for current after the unique_ptr has given the element
        // away.
        CScriptObject* made = element.get();
        if (!current) {
            aOut.push_back(std::move(element));
        } else if (current->AddChild(made)) {
            // Released only once the parent has confirmed that it took the pointer; otherwise two
            // owners would delete the same element.
            element.release();
        } else {
            // Recorded; the parse goes on without the child.
            aError.Set(16, KAround, tag);
            // The element may become current right after this, so it has to live until the
            // function returns. Its children are added to it as usual and disappear with it.
            refused.push_back(std::move(element));
        }
        // A self-closed element cannot have children, so the parent stays current. At the top
        // level this also means that the parse goes on, and aOut can receive several elements.
        if (!selfClosed) current = made;
    }
}
