// The help pages' small markup and the engine that lays a page out into
// screen rows of a fixed width: bold, underline and link runs, colours and
// sizes, alignment, indents and bullets, anchors, and images spanning
// several rows. The engine knows no screen: fonts, widths, colours, images
// and paths come through ITextResourceManager (the text browser's).
//
// Markup: <BR>, <B> </B>, <I> </I>, <U> </U>, <ALIGN LEFT|RIGHT|CENTER>
// </ALIGN>, <FONT SIZE=n|+n|-n> <FONT COLOR=#rrggbb> </FONT>, <A HREF=t>
// <A NAME=n> </A>, <IMG SRC=path>, <UL> </UL>, <LI> </LI> (or DIR); the
// entities &nbsp; &amp; &quot; &gt; &lt;.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CSprite;
class CSpriteFont;

class ITextResourceManager {
public:
    virtual int32_t DefaultFontSize() = 0;
    virtual int32_t FontIndex(int32_t aSize) = 0;
    virtual const CSpriteFont* Font(int32_t aIndex) = 0;  // null: 6 pixels a character
    virtual int32_t LineWidth() = 0;
    virtual int32_t ScreenHeight() = 0;
    virtual int32_t RowHeight() = 0;
    virtual void SetLineCount(int32_t aCount) = 0;
    virtual int32_t NearestColour(int32_t aRed, int32_t aGreen, int32_t aBlue) = 0;
    // A decoded image the caller frees (CSprite::Free); null when unreadable.
    virtual CSprite* LoadImage(const char* aPath) = 0;
    // Puts the image folder in front of a relative path; 0 when unchanged.
    virtual int32_t ResolveImagePath(std::string& aPath) = 0;
    virtual int32_t IsTwoByteText() = 0;
    virtual ~ITextResourceManager() = default;
};

// Style flags and alignments of a line or run.
constexpr int32_t KRichBold = 1;
constexpr int32_t KRichUnderline = 2;
constexpr int32_t KRichItalic = 4;
constexpr int32_t KRichLink = 8;
constexpr int32_t KRichAlignLeft = 1;
constexpr int32_t KRichAlignRight = 2;
constexpr int32_t KRichAlignCentre = 4;
constexpr int32_t KRichBaseColour = 215;

// One laid-out row (also the in/out record of NextRun: iStart moves on and
// the style fields follow the run).
struct TRichTextLine {
    int32_t iStart = 0;  // offsets into the normalised text
    int32_t iEnd = 0;
    uint8_t iColour = KRichBaseColour;
    uint8_t iFontSize = 4;
    int32_t iFlags = 0;
    int32_t iWidth = 0;
    int32_t iImageOffset = 0;  // negative: a continuation row of an image, the offset into it
    int32_t iIndent = 0;
    int32_t iImageX = 0;
    int32_t iImageWidth = 0;
    int32_t iBullet = 0;
    int32_t iContinuation = 0;
    int32_t iChanged = 0;
    int32_t iHasImage = 0;
    int32_t iImageValid = 0;
    std::string iImageSource;
    int32_t iAlignment = KRichAlignLeft;
    char iLinkTarget[16] = {};
    int32_t iImageRun = 0;  // NextRun: the run is the line's image
};

struct TRichTextAnchor {
    char iName[16] = {};
    int32_t iLine = 0;
};

class CRichTextLayout {
public:
    CRichTextLayout(ITextResourceManager* aManager, int32_t aFontSize, int32_t aColour);

    // Copies and normalises the page; false for an empty page.
    bool Load(const char* aText, int32_t aFontSize, int32_t aPlainText);
    // Measures the page and builds the rows; false when there are none.
    bool Layout(int32_t aFirstPageRows);
    void Clear();

    int32_t LineCount() const { return int32_t(iLines.size()); }
    int32_t LongestLine() const { return iLongestLine; }
    int32_t LargestFontSize() const { return iLargestSize; }
    const TRichTextLine& LineAt(int32_t aLine) const;  // clamped to the last line
    void StyleAtLine(int32_t aLine, TRichTextLine& aOut) const;
    // The next run of aRecord's line into aBuffer (entities as their
    // character): its width and style in aRecord; whether more runs follow.
    bool NextRun(char* aBuffer, int32_t aCapacity, TRichTextLine& aRecord) const;
    int32_t FindAnchor(const char* aName) const;  // the line, -1 none
    int32_t AnchorCount() const { return int32_t(iAnchors.size()); }
    int32_t BaseFontSize() const { return iBaseSize; }
    const std::string& Text() const { return iText; }

    // A token of the normalised text (public for the engine's helpers).
    enum TTokenKind : int32_t { ECharacter, ETag };
    struct TToken {
        TTokenKind iKind = ECharacter;
        int32_t iLength = 1;
        int32_t iCharacter = 0;  // ECharacter: the character (an entity's value)
        int32_t iEntity = 0;
        int32_t iTag = 0;        // ETag: the tag, and its attribute and value
        int32_t iAttribute = 0;
        int32_t iValueStart = 0;
        int32_t iValueLength = 0;
    };
    TToken TokenAt(int32_t aPosition) const;

private:
    int32_t LayOutPage(int32_t aMaxLines, bool aStore);
    void ApplyTag(const TToken& aToken, TRichTextLine& aState) const;
    int32_t CharWidth(int32_t aFontSize, int32_t aCharacter) const;
    int32_t TextWidth(int32_t aFontSize, const std::string& aText) const;
    int32_t FontSizeValue(const TToken& aToken, int32_t aCurrent) const;

    ITextResourceManager* iManager;  // not owned
    std::string iText;
    int32_t iPlainText = 0;
    std::vector<TRichTextLine> iLines;
    std::vector<TRichTextAnchor> iAnchors;
    int32_t iBaseSize;
    int32_t iBaseColour;
    int32_t iLongestLine = 0;
    int32_t iLargestSize = 0;
};
