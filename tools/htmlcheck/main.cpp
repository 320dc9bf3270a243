// htmlcheck: a page (or a text file) through the HTML engine as the HTML
// browser takes it, shown as text or as a picture.
//
//   htmlcheck dump [--plain] [--charset 0|1|12] <page>
//   htmlcheck layout [options] <page>
//   htmlcheck render [options] [--at BLOCK,OFFSET] [--find TEXT] <page> <out.png>
//   htmlcheck page [options] <page> <operation>...
//   htmlcheck picture <file.jpg|.gif|.bmp> <W>x<H> [RRGGBB]
//
// dump: the block document: each block's header (offset, length, the back
// length, its style record) and its runs and records, one a line, and the
// page's values (size, last content block, first anchor, colours).
// layout: each block measured: its height, next block and items (kind, x,
// y, width, height; pictures with their display size).
// render: the page drawn from its start (or the block and offset given; a
// search hit marked) into a canvas of the text area's size, written as PNG.
// page: operations on the page's position, each printing "<operation>: top
// <block> offset <pixels>" and the search hit "hit <block> <first> <last>"
// (or "bad link", "no match"): down N, up N, pagedown, pageup, start, end,
// anchor NAME, find TEXT, next (the find after the hit).
// picture: a test picture of a size, in a colour or a pattern of bands.
//
// Options: --size WxH (the text area, default 464x216), --zoom 0..9 (default
// 4), --plain, --charset 0|1|12, --large (the font table of tall screens),
// --data DIR (fonts and built-in pictures from DIR/data.chk; without it a
// font of fixed metrics, 6 pixels a character and 10 high, which layout and
// page use so that positions can be worked out by hand). Pictures of a page
// are read inside the page's folder. Exit code 0, 1 for bad arguments, 2 for
// a page or file that cannot be read or written.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/active/Base.h"
#include "foundation/text/Tdes.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/GlyphLists.h"
#include "graphics/fonts/SpriteFont.h"
#include "graphics/images/ImageFiles.h"
#include "screens/html/engine/HtmlDocument.h"
#include "screens/html/engine/HtmlLayout.h"
#include "screens/html/engine/HtmlParser.h"
#include "tools/htmlcheck/TestPictures.h"
#include "tools/pngwriter/PngWriter.h"

namespace {

// Returns the exit code for bad arguments, so that a command can end with "return Usage()".
int Usage() {
    std::fprintf(stderr,
                 "usage: htmlcheck dump [--plain] [--charset 0|1|12] <page>\n"
                 "       htmlcheck layout [options] <page>\n"
                 "       htmlcheck render [options] [--at BLOCK,OFFSET] [--find TEXT] <page> <out.png>\n"
                 "       htmlcheck page [options] <page> <operation>...\n"
                 "       htmlcheck picture <file.jpg|.gif|.bmp> <W>x<H> [RRGGBB]\n"
                 "options: --size WxH --zoom 0..9 --plain --charset 0|1|12 --large --data DIR\n");
    return 1;
}

// The settings shared by the page commands. An empty iData, iAt or iFind means the option was not
// given; iRest keeps the other words in their order, the page first.
struct TOptions {
    int32_t iWidth = 464, iHeight = 216, iZoom = 4, iPlain = 0, iCharset = 0, iLarge = 0;
    std::string iData;
    std::string iAt, iFind;
    std::vector<std::string> iRest;
};

// Options are taken wherever they stand among the words. A word that is no known option goes to
// iRest, so a misspelt one is caught later, by the command's count of words or as an unknown
// operation.
bool ParseOptions(const std::vector<std::string>& aArgs, TOptions& aOut) {
    for (size_t i = 0; i < aArgs.size(); ++i) {
        const std::string& a = aArgs[i];
        // Takes the word after the option and moves i onto it, so that the loop does not read it
        // again as a word of its own. False if the option is the last word.
        auto value = [&](std::string& aValue) {
            if (i + 1 >= aArgs.size()) return false;
            aValue = aArgs[++i];
            return true;
        };
        std::string v;
        if (a == "--plain") {
            aOut.iPlain = 1;
        } else if (a == "--large") {
            aOut.iLarge = 1;
        } else if (a == "--size") {
            // Both sides must lie in 8..2047. The value is fetched first, since the later tests
            // read what it filled in.
            if (!value(v) || std::sscanf(v.c_str(), "%dx%d", &aOut.iWidth, &aOut.iHeight) != 2 || aOut.iWidth < 8 ||
                aOut.iHeight < 8 || aOut.iWidth > 2047 || aOut.iHeight > 2047)
                return false;
        } else if (a == "--zoom") {
            if (!value(v)) return false;
            aOut.iZoom = std::atoi(v.c_str());
            if (aOut.iZoom < 0 || aOut.iZoom > 9) return false;
        } else if (a == "--charset") {
            if (!value(v)) return false;
            aOut.iCharset = std::atoi(v.c_str());
            if (aOut.iCharset != 0 && aOut.iCharset != 1 && aOut.iCharset != 12) return false;
        } else if (a == "--data") {
            if (!value(aOut.iData)) return false;
        } else if (a == "--at") {
            if (!value(aOut.iAt)) return false;
        } else if (a == "--find") {
            if (!value(aOut.iFind)) return false;
        } else {
            aOut.iRest.push_back(a);
        }
    }
    return true;
}

// Reads in binary, so line ends reach the parser as they are in the file. An empty file succeeds
// with an empty vector; false means that the file did not open.
bool ReadWhole(const std::string& aPath, std::vector<uint8_t>& aOut) {
    std::ifstream in(aPath, std::ios::binary);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    aOut.assign(bytes.begin(), bytes.end());
    return true;
}

// Keeps the slash, so a file name can be appended directly: "pages/a.html" gives "pages/", and a
// bare "a.html" gives "./".
std::string FolderOf(const std::string& aPath) {
    const size_t cut = aPath.find_last_of('/');
    return cut == std::string::npos ? std::string("./") : aPath.substr(0, cut + 1);
}

// ---- the layout's host: fonts, built-in pictures, picture files, colours

class THost : public MHtmlLayoutHost {
public:
    // The fixed fonts are ready from the start, so measuring works without a resource pack. The
    // palette is held by reference and must outlive the host.
    explicit THost(CPalette& aPalette) : iPalette(aPalette) {
        for (CSpriteFont& font : iFixed) font.InitMetrics(6, 10);
    }
    ~THost() { delete iPack; }
    // Trap turns a failure thrown while the pack opens into an error number, and a null pack
    // counts as a failure too. The fonts are filled only after the pack is open, because from then
    // on LayoutFont hands them out instead of the fixed ones.
    bool LoadPack(const std::string& aData) {
        Tbuf<512> path((aData + "/data.chk").c_str());
        if (Trap([&] { iPack = CResourceHandler::NewL(path, 0, Tptr(""), nullptr); }) != 0 || !iPack) return false;
        LoadResourceFonts(*iPack, iFonts, fontlists::KFontSlotCount);
        return true;
    }
    // A number outside 0..9 gets font 0, which also keeps the index inside iFixed's ten entries.
    // Whether iPack is set decides between the two sets.
    const CSpriteFont* LayoutFont(int32_t aNumber) override {
        const int32_t n = aNumber < 0 || aNumber > 9 ? 0 : aNumber;
        return iPack ? static_cast<const CSpriteFont*>(&iFonts[n]) : &iFixed[n];
    }
    // Null without a pack, for an index outside the group, or for an item that is not a sprite.
    // The first byte tells the item's kind and is tested before the bytes are taken as a sprite.
    const CSprite* BuiltInImage(int32_t aGroup, int32_t aIndex) override {
        if (!iPack || aGroup < 0 || aIndex < 0 || aIndex >= iPack->ItemCount(aGroup)) return nullptr;
        const uint8_t* item = iPack->GetItem(aGroup, aIndex);
        return item && item[0] == KSpriteKind ? CSprite::FromBytes(item) : nullptr;
    }
    // The search hit in yellow with black text, a focused link white on blue.
    int32_t LayoutThemeColour(int32_t aNumber) override {
        // The answer is an index rather than an RGB value, so each colour is matched to the
        // nearest one available. An unlisted number gives black.
        switch (aNumber) {
        case 100: return NearestColourIndex(255, 230, 0);
        case 101: return NearestColourIndex(0, 0, 0);
        case 102: return NearestColourIndex(0, 60, 200);
        case 103: return NearestColourIndex(255, 255, 255);
        default: return NearestColourIndex(0, 0, 0);
        }
    }
    // The size is reset before the load, so that no earlier value stays in it if the load fails.
    // The host keeps no pointer to the sprite it returns.
    CSprite* LoadPicture(const Tdes& aPath, TPoint* aSize) override {
        if (aSize) *aSize = TPoint();
        return LoadImageFile(aPath, TPoint(2048, 2048), &iPalette, 16, aSize);
    }
    // Does nothing unless a draw is under way, since measuring has no canvas to colour.
    // GetColouriseTable takes the background first, the reverse of this method's order.
    void SetLayoutTextColours(int32_t aForeground, int32_t aBackground) override {
        if (!iCanvas) return;
        uint8_t table[KPaletteSize];
        iPalette.GetColouriseTable(table, aBackground, aForeground);
        iCanvas->SetColourMap(table);
    }
    // Borrowed, not owned: Page and Render set it just around DrawPage and clear it afterwards, so
    // that no colour call reaches a canvas outside a draw.
    CCanvas* iCanvas = nullptr;

private:
    CPalette& iPalette;
    CSpriteFont iFixed[10];
    CResourcebasedFont iFonts[fontlists::KFontSlotCount];
    // Owned, and deleted by the destructor. Null means that the fixed fonts are in use and there
    // are no built-in pictures.
    CResourceHandler* iPack = nullptr;
};

// The page parsed as the browser parses it (its text copied: the parser
// writes into what it reads).
struct TDocument {
    CHtmlParser iParser;
    // Three zero bytes follow the text but the length passed counts only one, so two more lie
    // readable past the stated end. The copy is gone on return, so what the parser offers later
    // through Start() and End() must not point into it. A negative result is a failure.
    int32_t Parse(const std::vector<uint8_t>& aText, const TOptions& aOptions) {
        std::vector<uint8_t> text(aText);
        text.push_back(0);
        text.push_back(0);
        text.push_back(0);
        static CPalette palette;
        return iParser.Parse(text.data(), int32_t(aText.size()) + 1, aOptions.iPlain, &palette, aOptions.iCharset,
                             nullptr);
    }
    // Gathers what the layout needs to walk the document. The start and end point at the parser's
    // data, so this object must stay alive and must not parse again while a layout uses the page.
    CHtmlLayout::TPage Page() const {
        CHtmlLayout::TPage page;
        page.iStart = iParser.Start();
        page.iEnd = iParser.End();
        page.iLastContent = iParser.LastContentBlock();
        page.iFirstAnchor = iParser.FirstAnchor();
        page.iBackground = iParser.Background();
        page.iLinkColour = iParser.LinkColour();
        page.iTextColour = iParser.TextColour();
        return page;
    }
};

// ---- dump

const char* RecordName(uint8_t aByte) {
    // The names stand in the order of the record bytes from 130 to 182, so byte 134 is entry 4,
    // "link". A new record kind needs its name at the matching place and a wider range in the test
    // below.
    static const char* const KNames[] = {
        "bold on", "bold off", "indent on", "indent off", "link", "link end", "centre on", "centre off",
        "underline on", "underline off", "line break", "image", "font push", "font pop", "anchor", "rule",
        "rule+", "bullet item", "item end", "super on", "super off", "italic on", "italic off", "para right",
        "para left", "para centre", "para", "para end", "span colour", "span end", "strike on", "strike off",
        "table", "table end", "row", "row end", "cell", "cell end", "numbered item", "clear", "list on",
        "list off", "ordered on", "ordered off", "para justify", "cell marker", "row marker", "deflist on",
        "deflist off", "definition", "definition end", "term", "term end"};
    return aByte >= 130 && aByte <= 182 ? KNames[aByte - 130] : "?";
}

// Keeps a record on one line whatever its bytes are: a line feed prints as \x0A. The backslash is
// escaped as well, so an escape in the dump cannot be mistaken for page text.
std::string Printable(const uint8_t* aBytes, int32_t aCount) {
    std::string out;
    for (int32_t i = 0; i < aCount; ++i) {
        const uint8_t b = aBytes[i];
        if (b >= 32 && b < 127 && b != '\\') {
            out += char(b);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", b);
            out += escape;
        }
    }
    return out;
}

// Called only for a block whose header says that a style record follows it.
void PrintStyle(const html::TStyle& aStyle) {
    std::printf("  style align %d bold %d underline %d italic %d strike %d centring %d indent %d size %d font %d "
                "span %d super %d link %u\n",
                aStyle.iAlign, aStyle.iBold, aStyle.iUnderline, aStyle.iItalic, aStyle.iStrike, aStyle.iCentring,
                aStyle.iIndent, aStyle.iSize, aStyle.iFontColour, aStyle.iSpanColour, aStyle.iSuper, aStyle.iLink);
}

// Prints one item, with its offset counted from the document's start as in the block lines. A
// first byte below 128 is a text run whose low six bits give its length, so a run has at most 63
// bytes; from 128 on the byte is a record kind, and the switch reads the fields of that kind.
void PrintRecord(const uint8_t* aStart, const uint8_t* aAt, int32_t aLength) {
    const uint8_t b = aAt[0];
    const int32_t at = int32_t(aAt - aStart);
    if (b < 128) {
        std::printf("  %d run \"%s\"%s\n", at, Printable(aAt + 1, b & 0x3F).c_str(), (b & html::KRunSpace) ? " space" : "");
        return;
    }
    std::printf("  %d %s", at, RecordName(b));
    switch (b) {
    // The length byte comes first and the target's text right after it.
    case EHtmlLink: std::printf(" \"%s\"", Printable(aAt + 2, aAt[1]).c_str()); break;
    case EHtmlFontPush: std::printf(" replaces %u colour %d size %d", html::Get24(aAt + 1), aAt[4], aAt[5]); break;
    case EHtmlFontPop:
    case EHtmlSpanEnd: std::printf(" now %u", html::Get24(aAt + 1)); break;
    case EHtmlSpanColour: std::printf(" replaces %u colour %d", html::Get24(aAt + 1), aAt[4]); break;
    case EHtmlAnchor:
        // The name's length is at byte 1 but the name itself starts at byte 9, behind the three
        // fixed fields: next (3 bytes), distance (2) and item (2).
        std::printf(" \"%s\" next %u distance %d item %d", Printable(aAt + 9, aAt[1]).c_str(), html::Get24(aAt + 2),
                    html::Get16(aAt + 5), html::Get16(aAt + 7));
        break;
    case EHtmlNumberedItem: {
        // The text comes from the layout's own marker routine, so the dump does not need a second
        // numbering rule that could drift from it.
        Tbuf<32> marker;
        CHtmlLayout::MarkerText(aAt[1], html::Get16(aAt + 2), marker);
        std::printf(" type %c number %d \"%s\"", aAt[1], html::Get16(aAt + 2), marker.PtrZ());
        break;
    }
    case EHtmlCell: std::printf(" align %d", aAt[1]); break;
    case EHtmlClear: std::printf(" %d", aAt[1]); break;
    case EHtmlCellMarker: std::printf(" column %d background %d table %u", aAt[1], aAt[2], html::Get24(aAt + 3)); break;
    case EHtmlRowMarker: std::printf(" state %d table %u", aAt[1], html::Get24(aAt + 2)); break;
    case EHtmlTableEnd: std::printf(" style %u", html::Get24(aAt + 1)); break;
    case EHtmlTable: {
        // Alignment and padding share a byte: 0x45 reads as "centre" with padding 5, and bit 0x80
        // wins over 0x40. The pixel width is stored high byte first, so 0x01 0x2C is 300.
        std::printf(" border %d colour %d align %s padding %d spacing %d percent %d pixels %d background %d frame 0x%02X "
                    "widths",
                    aAt[html::KTableBorder], aAt[html::KTableBorderColour],
                    (aAt[html::KTableAlignPadding] & 0x80) ? "right" : (aAt[html::KTableAlignPadding] & 0x40) ? "centre" : "none",
                    aAt[html::KTableAlignPadding] & 0x3F, aAt[html::KTableSpacing], aAt[html::KTablePercent],
                    aAt[html::KTablePixels] << 8 | aAt[html::KTablePixels + 1], aAt[html::KTableBackground],
                    aAt[html::KTableFrame]);
        for (int32_t c = 0; c < html::KTableColumns; ++c) std::printf(" %d", aAt[html::KTableWidths + c]);
        break;
    }
    case EHtmlImage: {
        const uint8_t flags = aAt[1];
        // Walks over the optional bytes. Each is present only if its flag is set, in the order
        // border, hspace, vspace, so the size starts at byte 2 with none of them and at byte 5
        // with all three.
        int32_t n = 2;
        std::printf(" flags 0x%02X", flags);
        if (flags & html::KImageBorder) std::printf(" border %d", aAt[n++]);
        if (flags & html::KImageHSpace) std::printf(" hspace %d", aAt[n++]);
        if (flags & html::KImageVSpace) std::printf(" vspace %d", aAt[n++]);
        std::printf(" size %dx%d previous %u", html::Get16(aAt + n), html::Get16(aAt + n + 2), html::Get24(aAt + n + 4));
        // Skips the width and height (2 bytes each) and the 3-byte link to the previous picture. A
        // zero length here means that no name is stored and a 3-byte reference follows instead.
        const uint8_t* name = aAt + n + 7;
        if (name[0]) std::printf(" \"%s\"", Printable(name + 1, name[0]).c_str());
        else std::printf(" same as %u", html::Get24(name + 1));
        break;
    }
    case EHtmlRuleEx: std::printf(" flags 0x%02X", aAt[1]); break;
    default: break;
    }
    (void)aLength;
    std::printf("\n");
}

// Needs only the parser: no fonts, layout or canvas are set up, so the options for them are
// accepted but have no effect.
int Dump(const std::vector<std::string>& aArgs) {
    TOptions options;
    if (!ParseOptions(aArgs, options) || options.iRest.size() != 1) return Usage();
    std::vector<uint8_t> text;
    if (!ReadWhole(options.iRest[0], text)) {
        std::fprintf(stderr, "htmlcheck: cannot read %s\n", options.iRest[0].c_str());
        return 2;
    }
    TDocument document;
    const int32_t size = document.Parse(text, options);
    if (size < 0) {
        std::fprintf(stderr, "htmlcheck: no memory for the document\n");
        return 2;
    }
    const CHtmlParser& p = document.iParser;
    std::printf("document %d bytes, last content block %d, first anchor %d, background %d link %d text %d\n", size,
                p.LastContentBlock(), p.FirstAnchor(), p.Background(), p.LinkColour(), p.TextColour());
    const uint8_t* start = p.Start();
    const uint8_t* end = p.End();
    // A block is read only if its whole header lies before the end.
    for (const uint8_t* block = start; block + html::KBlockHeader <= end;) {
        const uint32_t word = html::Get24(block);
        // The header word carries flags beside the length, so it must be masked before it is used
        // as a distance.
        const int32_t length = int32_t(word & html::KLengthMask);
        std::printf("block %d length %d back %u%s\n", int(block - start), length, html::Get24(block + 3),
                    (word & html::KStyleFollows) ? " styled" : "");
        // A zero length would leave the loop on the same block for ever.
        if (length == 0) break;
        // Stops the records at the document's end even if the block's length reaches further.
        const uint8_t* blockEnd = std::min(block + length, end);
        const uint8_t* at = block + html::KBlockHeader;
        if (word & html::KStyleFollows) {
            html::TStyle style;
            // ReadStyle returns how many bytes the style took, which puts the first record right
            // behind it.
            at += html::ReadStyle(at, style);
            PrintStyle(style);
        }
        while (at < blockEnd) {
            // An item without a usable length leaves no way to find the next one, so the rest of
            // this block is given up and its byte shown.
            const int32_t n = html::ItemLength(at, blockEnd);
            if (n <= 0) {
                std::printf("  %d stop byte %d\n", int(at - start), *at);
                break;
            }
            PrintRecord(start, at, n);
            at += n;
        }
        // Steps by the block's own length and not from where the records ended, so a block given
        // up halfway does not hide the ones after it.
        block += length;
    }
    return 0;
}

// ---- layout, page and render

struct TEngine {
    // The order of the members matters: the host is built on the palette and the layout on the
    // host, and they are destroyed in reverse, so none outlives what it refers to.
    CPalette iPalette;
    THost iHost{iPalette};
    TDocument iDocument;
    CHtmlLayout iLayout{iHost};
    // Prepares a page for layout, page and render. On false the message is already printed and
    // aStatus holds the exit code. The caller must have checked that iRest has a first word, the
    // page.
    bool Start(const TOptions& aOptions, int& aStatus) {
        aStatus = 0;
        if (!aOptions.iData.empty() && !iHost.LoadPack(aOptions.iData)) {
            std::fprintf(stderr, "htmlcheck: cannot open %s/data.chk\n", aOptions.iData.c_str());
            aStatus = 2;
            return false;
        }
        std::vector<uint8_t> text;
        if (!ReadWhole(aOptions.iRest[0], text)) {
            std::fprintf(stderr, "htmlcheck: cannot read %s\n", aOptions.iRest[0].c_str());
            aStatus = 2;
            return false;
        }
        if (iDocument.Parse(text, aOptions) < 0) {
            std::fprintf(stderr, "htmlcheck: no memory for the document\n");
            aStatus = 2;
            return false;
        }
        // Only after the parse does the parser have a start and end to give to the layout.
        iLayout.SetPage(iDocument.Page());
        iLayout.SetArea(TRect(0, 0, aOptions.iWidth, aOptions.iHeight), aOptions.iLarge);
        iLayout.SetZoomLevel(aOptions.iZoom);
        iLayout.SetBaseFolder(Tbuf<512>(FolderOf(aOptions.iRest[0]).c_str()));
        return true;
    }
};

// Follows the layout from block to block by its own NextBlock, and prints byte offsets that match
// the block lines of a dump.
int Layout(const std::vector<std::string>& aArgs) {
    TOptions options;
    if (!ParseOptions(aArgs, options) || options.iRest.size() != 1) return Usage();
    TEngine engine;
    int status = 0;
    if (!engine.Start(options, status)) return status;
    CHtmlLayout& layout = engine.iLayout;
    const int32_t size = engine.iDocument.iParser.Size();
    static const char* const KKinds[] = {"?", "text", "row", "marker", "image", "rule", "cell", "end"};
    for (int32_t block = 0; block >= 0 && block < size;) {
        // Drops the last measurement first, so that each block is measured afresh.
        layout.ForgetMeasuredBlock();
        layout.LayoutBlock(block, 0, 0);
        std::printf("block %d height %d next %d\n", block, layout.BlockHeight(), layout.NextBlock());
        for (int32_t k = 0; k < layout.ItemCount(); ++k) {
            const CHtmlLayout::TItem& item = layout.Item(k);
            // A kind above 7 has no name in the table and prints as "?".
            std::printf("  %d %s x %d y %d w %d h %d", k, KKinds[item.iKind <= 7 ? item.iKind : 0], item.iX, item.iY,
                        item.iWidth, item.iHeight);
            if (item.iKind == CHtmlLayout::EItemImage) std::printf(" picture %dx%d", item.iImageWidth, item.iImageHeight);
            std::printf("\n");
        }
        // Goes on only if the next block lies further down the document, so the walk must end.
        if (layout.BlockHeight() == 0 || layout.NextBlock() <= block) break;
        block = layout.NextBlock();
    }
    return 0;
}

// A negative hit block means there is no search hit, and then that part of the line is left out.
void PrintPosition(const char* aOperation, CHtmlLayout& aLayout) {
    std::printf("%s: top %d offset %d", aOperation, aLayout.TopBlock(), aLayout.TopOffset());
    if (aLayout.HitBlock() >= 0) std::printf(" hit %d %d %d", aLayout.HitBlock(), aLayout.HitFirst(), aLayout.HitLast());
    std::printf("\n");
}

int Page(const std::vector<std::string>& aArgs) {
    TOptions options;
    if (!ParseOptions(aArgs, options) || options.iRest.empty()) return Usage();
    // The operations are copied out before iRest is cut down to the page, which would drop them.
    const std::vector<std::string> operations(options.iRest.begin() + 1, options.iRest.end());
    options.iRest.resize(1);
    TEngine engine;
    int status = 0;
    if (!engine.Start(options, status)) return status;
    CHtmlLayout& layout = engine.iLayout;
    // A page move is one text area high: 216 pixels at the default size.
    const int32_t page = options.iHeight;
    // Lives outside the loop so that "next" can repeat the text of an earlier "find".
    Tbuf<130> searched;
    // A page drawn after each move, as the browser draws one: it moves a
    // page that ends above the area's bottom down to the end.
    CCanvas canvas(&engine.iPalette);
    canvas.Create(TPoint(options.iWidth, options.iHeight), 16);
    // Lends the canvas to the host for the draw, so that the layout's text colours reach it, and
    // takes it back afterwards.
    auto draw = [&]() {
        engine.iHost.iCanvas = &canvas;
        layout.DrawPage(&canvas);
        engine.iHost.iCanvas = nullptr;
    };
    // The start position is printed after a draw, too, since drawing can move it.
    draw();
    PrintPosition("start", layout);
    for (size_t i = 0; i < operations.size(); ++i) {
        const std::string& op = operations[i];
        // Takes the operation's argument by moving i on, so "down 40" is two words but one
        // operation and one output line.
        auto argument = [&](std::string& aOut) {
            if (i + 1 >= operations.size()) return false;
            aOut = operations[++i];
            return true;
        };
        std::string value, label = op;
        if (op == "down" || op == "up") {
            if (!argument(value)) return Usage();
            if (op == "down") layout.ScrollDown(std::atoi(value.c_str()), 0);
            else layout.ScrollUp(std::atoi(value.c_str()), 0);
            label += " " + value;
        } else if (op == "pagedown") {
            layout.ScrollDown(page, 1);
        } else if (op == "pageup") {
            layout.ScrollUp(page, 1);
        } else if (op == "start") {
            layout.MoveToStart();
        } else if (op == "end") {
            layout.MoveToEnd();
        } else if (op == "anchor") {
            if (!argument(value)) return Usage();
            label += " " + value;
            // The name is passed with its length, not as a zero-ended string. On failure the loop
            // goes on with the next operation without drawing or printing a position.
            if (!layout.ShowAnchor(reinterpret_cast<const uint8_t*>(value.data()), int32_t(value.size()))) {
                std::printf("%s: bad link\n", label.c_str());
                continue;
            }
        } else if (op == "find" || op == "next") {
            if (op == "find") {
                if (!argument(value)) return Usage();
                searched.CopyZ(value.c_str());
                label += " " + value;
            }
            int32_t found = 0;
            // "next" searches from the current hit, "find" from the first item visible at the top
            // of the area.
            if (op == "next" && layout.HitBlock() >= 0) found = layout.FindText(searched, layout.HitBlock(), layout.HitFirst());
            else if (op == "find") found = layout.FindText(searched, layout.TopBlock(), layout.FirstVisibleItem());
            // Nothing further on: search once more from the page's start. A "next" without a hit
            // comes straight here, and with no text searched for yet it ends as "no match".
            if (!found && searched.Length() > 0) found = layout.FindText(searched, 0, -1);
            if (!found) {
                std::printf("%s: no match\n", label.c_str());
                continue;
            }
            // Moves back by a third of the area, 72 pixels of 216, so that some of the text before
            // the hit stays in view.
            layout.ScrollUp(page / 3, 0);
        } else {
            // Ends the run at once; the lines of the operations before it are already printed.
            std::fprintf(stderr, "htmlcheck: unknown operation %s\n", op.c_str());
            return 1;
        }
        draw();
        // Must follow the draw, or it would show a position that the draw still corrects at the
        // page's end.
        PrintPosition(label.c_str(), layout);
    }
    return 0;
}

// Draws one view of the page into a picture file, using the same engine as the page command.
int Render(const std::vector<std::string>& aArgs) {
    TOptions options;
    if (!ParseOptions(aArgs, options) || options.iRest.size() != 2) return Usage();
    const std::string out = options.iRest[1];
    options.iRest.resize(1);
    TEngine engine;
    int status = 0;
    if (!engine.Start(options, status)) return status;
    CHtmlLayout& layout = engine.iLayout;
    // The position is set before the search, which always starts from the page's beginning. A hit
    // therefore decides the view if both options are given, and without a match the view from --at
    // stays.
    if (!options.iAt.empty()) {
        int block = 0, offset = 0;
        if (std::sscanf(options.iAt.c_str(), "%d,%d", &block, &offset) != 2) return Usage();
        layout.SetPosition(block, offset);
    }
    if (!options.iFind.empty()) {
        Tbuf<130> text(options.iFind.c_str());
        if (layout.FindText(text, 0, -1)) layout.ScrollUp(options.iHeight / 3, 0);
    }
    CCanvas canvas(&engine.iPalette);
    if (!canvas.Create(TPoint(options.iWidth, options.iHeight), 16)) return 2;
    const CHtmlParser& parser = engine.iDocument.iParser;
    // Gives the whole area the page's background first, so that places the page does not draw on
    // have a defined colour.
    canvas.FillRect(TRect(0, 0, options.iWidth, options.iHeight), parser.Background(), KFlatFill);
    engine.iHost.iCanvas = &canvas;
    layout.DrawPage(&canvas);
    engine.iHost.iCanvas = nullptr;
    // Removes the colour table that the text colours left on the canvas during the draw.
    canvas.ClearColourMap();
    // The stride is in bytes and the writer counts 16-bit pixels, hence the halving.
    if (!WriteRgb565Png(out, reinterpret_cast<const uint16_t*>(canvas.Pixels()), canvas.Stride() / 2, options.iWidth,
                        options.iHeight, 1)) {
        std::fprintf(stderr, "htmlcheck: cannot write %s\n", out.c_str());
        return 2;
    }
    // Shows the position after the draw, which may differ from the one asked for.
    std::printf("%s: top %d offset %d\n", out.c_str(), layout.TopBlock(), layout.TopOffset());
    return 0;
}

// Reads its words directly and not through ParseOptions, so it takes no options.
int Picture(const std::vector<std::string>& aArgs) {
    if (aArgs.size() < 2 || aArgs.size() > 3) return Usage();
    int w = 0, h = 0;
    // Each side must be 1..16384, checked before any pixel buffer is sized from it.
    if (std::sscanf(aArgs[1].c_str(), "%dx%d", &w, &h) != 2 || w < 1 || h < 1 || w > 16384 || h > 16384) return Usage();
    // Stays -1, the pattern of bands, unless a third word gives a colour; that is read as
    // hexadecimal, so "FF0000" is red.
    int32_t colour = -1;
    if (aArgs.size() == 3) colour = int32_t(std::strtol(aArgs[2].c_str(), nullptr, 16));
    std::string error;
    if (!htmlcheck::WriteTestPicture(aArgs[0], w, h, colour, error)) {
        std::fprintf(stderr, "htmlcheck: %s\n", error.c_str());
        return 2;
    }
    std::printf("%s: %dx%d\n", aArgs[0].c_str(), w, h);
    return 0;
}

}  // namespace

// The command must be the first word. It is removed before the rest is passed on, so each command
// sees only its own arguments, and its result becomes the exit code.
int main(int aArgc, char** aArgv) {
    std::vector<std::string> args(aArgv + 1, aArgv + aArgc);
    if (args.empty()) return Usage();
    const std::string command = args[0];
    args.erase(args.begin());
    if (command == "dump") return Dump(args);
    if (command == "layout") return Layout(args);
    if (command == "page") return Page(args);
    if (command == "render") return Render(args);
    if (command == "picture") return Picture(args);
    return Usage();
}
