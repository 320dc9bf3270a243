// Text layout and drawing: single lines with alignment and "..." cuts,
// word-wrapped paragraphs, vertical text, measuring, and the drawing of a
// line's glyphs (accents composed over letters, bold, outline glyphs at half
// size, the letter font).
//
// Texts are walked by character (Tdes::CharAt), so 8-bit and two-byte text
// lay out alike. Nothing is written outside the canvas's 1,250-byte text
// buffer: a longer text is cut there, and a wrapped line is drawn from a
// copy of at most 256 characters.
#include <algorithm>
#include <cstring>

#include "foundation/text/ComposedGlyph.h"
#include "foundation/text/Tdes.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/GlyphLists.h"
#include "graphics/fonts/SpriteFont.h"

namespace {

constexpr uint32_t KParagraphEnd = 13;  // what "|" becomes
constexpr uint32_t KSpace = ' ';
constexpr uint32_t KNoIndent = '^';     // at a paragraph start: no hanging indent
constexpr uint32_t KSoftHyphen = fontlists::KSoftHyphen;
constexpr uint32_t KLastBitmapCode = 1279;
constexpr int32_t KMaxLineChars = 256;
constexpr int32_t KLineFlags = INT32_MIN;  // only the top bit: outline glyphs in bold
constexpr const char* KDots = "...";

// A break character stays at the end of its line and the next line starts after it. Spaces are
// handled apart in Wrapped, which leaves them out at a break.
bool BreaksAfter(uint32_t aCode) { return aCode == '&' || aCode == '-' || aCode == '/' || aCode == KSoftHyphen; }

// Relies on the accent codes forming one run from the caron to the dot; a code outside that run is
// drawn as an ordinary glyph.
bool IsAccentCode(uint32_t aCode) {
    return aCode >= uint32_t(fontlists::KAccentCaron) && aCode <= uint32_t(fontlists::KAccentDot);
}

// Codes drawn from an outline font (at twice their size).
bool IsOutlineCode(uint32_t aCode) { return aCode > KLastBitmapCode || (aCode >= 711 && aCode <= 729); }

// Adds up the advances of the half-open range aFrom to aTo, so equal ends give 0.
int32_t WidthOf(const CSpriteFont& aFont, const Tdes& aText, int32_t aFrom, int32_t aTo) {
    int32_t width = 0;
    for (int32_t i = aFrom; i < aTo; ++i) width += aFont.CharWidth(aText.CharAt(i));
    return width;
}

// A text of up to 256 characters and "...", zero-terminated, in either form.
using TLineBuf = Tbuf<2 + 2 * (KMaxLineChars + 3) + 2>;

// A plain glyph thickened: a background pixel that follows ink and is
// followed by background takes the colour before it (read from the
// unthickened row). With aKeyBackground the background becomes index 125,
// the key of transparent blits.
CSprite* PreparedCopy(const CSprite& aGlyph, bool aBold, bool aKeyBackground) {
    const int32_t width = aGlyph.Width(), height = aGlyph.Height();
    // The caller owns the copy and must release it with CSprite::Free. Pixels are handled as one
    // byte each in rows of exactly width bytes, so callers keep run-length and 16-bit glyphs away
    // from here.
    CSprite* copy = CSprite::New(TPoint(width, height), 1, 8);
    if (!copy) return nullptr;
    uint8_t* out = copy->Pixels();
    const uint8_t* in = aGlyph.Pixels();
    std::memcpy(out, in, size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* src = in + int64_t(y) * width;
        uint8_t* dst = out + int64_t(y) * width;
        for (int32_t x = 0; x < width; ++x) {
            // A row 9 0 0 0 becomes 9 9 0 0: testing src rather than dst stops the new ink from
            // spreading further right. In 9 0 9 the gap stays open, so narrow counters do not fill
            // up. The bounds keep both neighbour reads inside the row.
            if (aBold && x > 0 && x + 1 < width && src[x] == KIndexWhite && src[x - 1] != KIndexWhite &&
                src[x + 1] == KIndexWhite) {
                dst[x] = src[x - 1];
            }
            // Tested on dst after the thickening, so a pixel that has just become ink is not
            // turned into the key.
            if (aKeyBackground && dst[x] == KIndexWhite) dst[x] = KIndexKey;
        }
    }
    return copy;
}

} // namespace

// ---- drawing a line ---------------------------------------------------------

void CCanvas::DrawTextLine(const Tdes& aText, int32_t aX, int32_t aY, const CSpriteFont* aFont, int32_t aFlags) {
    if (!aFont) return;
    // The hook gets the whole text before any glyph is drawn, even if the clip later cuts the line
    // short. A null font returns before it is called.
    if (iTextHook) iTextHook(iHookData, aText);
    SetTextDrawing(1);
    if (iBitsPerPixel == 16) SetGlyphFlag(1);

    const bool boldAll = aFlags & KTextBold;
    // A negative aFlags, such as KLineFlags, thickens outline glyphs alone; KTextBold thickens the
    // other 8-bit and run-length glyphs too.
    const bool boldOutline = boldAll || aFlags < 0;
    const CSpriteFont* font = aFont;
    int32_t x = aX, y = aY;
    uint32_t previous = 0;

    auto drawGlyph = [&](const CSprite* aGlyph, int32_t aGx, int32_t aGy, bool aOutline) {
        if (aOutline) {
            // Rendered at twice the size: shrunk to half, which smooths it.
            if (aGlyph->IsRunLength() || aGlyph->Is16Bit()) return;
            // The background is keyed so that only the ink of the stretched copy covers what is
            // already on the canvas.
            CSprite* copy = PreparedCopy(*aGlyph, boldOutline, true);
            if (!copy) return;
            DrawSpriteStretched(TRect(aGx, aGy, aGx + aGlyph->Width() / 2, aGy + aGlyph->Height() / 2), copy, 1, 0);
            CSprite::Free(copy);
            return;
        }
        if (boldAll && aGlyph->IsRunLength()) {
            // PreparedCopy cannot work on run-length data, so the glyph is thickened by drawing it
            // twice, one pixel apart.
            DrawSprite(TPoint(aGx, aGy), aGlyph, 0);
            DrawSprite(TPoint(aGx + 1, aGy), aGlyph, 0);
            return;
        }
        if (boldAll && !aGlyph->Is16Bit()) {
            // If no copy can be made, control falls through to the plain drawing below and the
            // glyph appears without bold.
            if (CSprite* copy = PreparedCopy(*aGlyph, true, false)) {
                DrawSprite(TPoint(aGx, aGy), copy, 0);
                CSprite::Free(copy);
                return;
            }
        }
        DrawSprite(TPoint(aGx, aGy), aGlyph, 0);
    };
    // A combining accent over the character before it, drawn from the pen
    // position just right of that character.
    auto drawAccent = [&](uint32_t aAccent, uint32_t aOver, int32_t aPen) {
        const CSprite* glyph = font->GetGlyph(aAccent);
        if (!glyph) return;
        const int32_t over = font->CharWidth(aOver) + 1;
        const uint32_t by = aAccent == uint32_t(fontlists::KAccentMacron)  ? 'a'
                            : aAccent == uint32_t(fontlists::KAccentAcute) ? '`'
                                                                             : '*';
        // With a letter 9 wide drawn at 100, the pen is at 109 and over is 10. An accent width of
        // 5 gives 109 - 15 / 2 = 102, which leaves two pixels free on either side.
        const int32_t ax = aPen - (over + font->CharWidth(by)) / 2;
        int32_t ay = y;
        if (aAccent == uint32_t(fontlists::KAccentDot) && aOver == KSpace) {
            // A dot after a space has no letter to sit on and is lowered instead: 10 pixels for a
            // font 24 high.
            ay += font->Height() * 5 / 12;
        } else if (aAccent != uint32_t(fontlists::KAccentBelow) && aOver >= 'A' && aOver <= 'Z') {
            // Capitals are taller, so the accent moves up: by 2 pixels for a font 18 high, by 3
            // for a macron. The accent below a letter keeps its height.
            ay -= font->Height() / 18 + 1 + (aAccent == uint32_t(fontlists::KAccentMacron) ? 1 : 0);
        }
        drawGlyph(glyph, ax, ay, false);
    };

    const int32_t clipRight = Clip().right;
    const int32_t count = aText.Length();
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t code = aText.CharAt(i);
        // Until the first code above 64 the text is drawn in aFont and its spaces are skipped
        // without moving the pen. That code switches to the letter font for the rest of the line
        // and shifts the pen 3 right and 3 down, once.
        if (iLetterFont && font != iLetterFont) {
            if (code == KSpace) continue;
            if (code > 64) {
                font = iLetterFont;
                x += 3;
                y += 3;
            }
        }
        // Stored two-byte codes become code points; 8-bit codes are the
        // fonts' own glyph codes.
        const uint32_t point = code > 255 ? DecodeWideChar(code) : code;
        const int32_t start = x;
        if (code == KSoftHyphen) {
            // Inside a line a soft hyphen shows nothing.
        } else if (IsAccentCode(point)) {
            drawAccent(point, previous, x);
        } else if (const CSprite* glyph = font->GetGlyph(point)) {
            drawGlyph(glyph, x, y, IsOutlineCode(point));
        } else if (code != KSpace) {
            // An 8-bit code without a glyph is decoded only now, to look up its composition; a
            // two-byte code was decoded above.
            const uint32_t decoded = code > 255 ? point : DecodeWideChar(code);
            if (const TGlyphPair* pair = GlyphComposition(decoded)) {
                const uint32_t base = uint32_t(pair->iFirst);
                if (const CSprite* baseGlyph = font->GetGlyph(base)) drawGlyph(baseGlyph, x, y, false);
                // drawAccent measures back from the right edge of the base letter, so it needs
                // this pen position and not x.
                const int32_t pen = x + font->CharWidth(base);
                if (pair->iSecond >= 0) {
                    const uint32_t second = uint32_t(pair->iSecond);
                    if (IsAccentCode(second)) {
                        drawAccent(second, base, pen);
                    } else if (const CSprite* secondGlyph = font->GetGlyph(second)) {
                        drawGlyph(secondGlyph, pen, y, false);
                    }
                }
            }
        }
        // The advance is that of the stored code, whatever parts were drawn for it and even if
        // none were. The layout code adds up the same widths, so pen and measurement stay in step.
        x = start + font->CharWidth(code);
        previous = code;
        // Further characters would start right of the clip, so the rest of the line is not walked.
        if (x > clipRight) break;
    }
    SetTextDrawing(0);
    SetGlyphFlag(0);
}

// ---- measuring ----------------------------------------------------------------

int32_t CCanvas::MeasureText(const char* aText, const CSpriteFont* aFont) {
    if (!aFont || !aText) return 0;
    const Tptr text(aText);
    if (!iLetterFont) return aFont->StringWidth(text);
    int32_t lead = 0;
    const int32_t count = text.Length();
    while (lead < count && text.CharAt(lead) <= 64) ++lead;
    // Splits the text at the first code above 64, the place where DrawTextLine changes fonts:
    // "12Ab" is measured as "12" in aFont and "Ab" in the letter font.
    Tptr head, tail;
    text.Left(head, lead);
    text.Mid(tail, lead);
    return aFont->StringWidth(head) + iLetterFont->StringWidth(tail);
}

// Finds a narrower width that needs no more height, so that the lines come out more even. Only
// iWidest is replaced at the end; height, line count and flags stay those of the layout at
// aMaxWidth.
void CCanvas::MeasureTextBalanced(TTextExtent& aExtent, const char* aText, int32_t aMaxWidth,
                                  const CSpriteFont* aFont) {
    constexpr int32_t KFlags = KTextWrap | KTextMeasureOnly;
    DrawText(aExtent, KFlags, aText, TRect(0, 0, aMaxWidth, 2048), aFont);
    TTextExtent last = aExtent;
    while (last.iLineCount > 1) {
        TTextExtent next;
        // One pixel less than the widest line forces that line to break earlier. If 200 gives
        // lines of 190 and 40, the next try is at 189; should that give 150 and 80, the one after
        // is at 149.
        DrawText(next, KFlags, aText, TRect(0, 0, last.iWidest - 1, 2048), aFont);
        // A try is dropped if it adds height, breaks a word or gets no narrower. The last test
        // also guarantees an end, since each accepted width is smaller than the one before.
        if (next.iHeight > aExtent.iHeight || next.iOverflow || next.iWidest >= last.iWidest) break;
        last = next;
    }
    aExtent.iWidest = last.iWidest;
}

void CCanvas::MeasureTextInBox(TTextExtent& aExtent, const char* aText, int32_t aMaxWidth, int32_t aMaxHeight,
                               const CSpriteFont* aFont) {
    MeasureTextBalanced(aExtent, aText, aMaxWidth, aFont);
    // An overflow already found by the layout, such as a broken word, is kept, so the flag can be
    // set for a text that is low enough.
    if (aExtent.iHeight > aMaxHeight) aExtent.iOverflow = 1;
}

// ---- layout -------------------------------------------------------------------

namespace {

// The single-line, wrapped and vertical layouts over a text view; they call
// back into DrawText and DrawTextLine for each line.
class TLayout {
public:
    // Keeps references to the canvas, text view, font and the C string, so a layout must not
    // outlive the call that made it. aCText and aText must be the same text.
    TLayout(CCanvas& aCanvas, const Tdes& aText, const char* aCText, int32_t aFlags, const TRect& aRect,
            const CSpriteFont& aFont)
        : iCanvas(aCanvas), iText(aText), iCText(aCText), iFlags(aFlags), iRect(aRect), iFont(aFont),
          iLineHeight(aFont.Height() + 1) {}

    void SingleLine(TTextExtent& aExtent);
    void Wrapped(TTextExtent& aExtent);
    void Vertical(TTextExtent& aExtent);

private:
    bool Measuring() const { return iFlags & KTextMeasureOnly; }
    int32_t HangingIndent(int32_t& aPos) const;

    CCanvas& iCanvas;
    const Tdes& iText;
    const char* iCText;
    int32_t iFlags;
    TRect iRect;
    const CSpriteFont& iFont;
    int32_t iLineHeight;
};

void TLayout::SingleLine(TTextExtent& aExtent) {
    aExtent.iLineCount = 1;
    const int32_t count = iText.Length();
    int32_t m = iCanvas.MeasureText(iCText, &iFont);
    int32_t available = iRect.right - iRect.left;
    if ((iFlags & KTextNarrower) && available > 1) --available;
    // A cut of -1 means that the text is drawn whole, which also happens to a text that is too
    // wide when KTextNoDots is set.
    int32_t cut = -1, dots = 0;
    if (m > available) {
        aExtent.iTruncated = 1;
        if (!(iFlags & KTextNoDots)) {
            dots = iFont.TextWidth(KDots);
            m += dots;
            cut = count;
            // With 50 available, eight characters of 10 and dots of 12, m starts at 92 and falls
            // to 42 with three characters left. Spaces before the cut go too, so that the dots
            // follow a word directly.
            while (cut > 0 && (m > available || iText.CharAt(cut - 1) == KSpace)) {
                --cut;
                m -= iFont.CharWidth(iText.CharAt(cut));
            }
        }
    }
    const int32_t fontHeight = iFont.Height();
    int32_t y = iRect.top;
    if (iFlags & KTextAlignBottom) y = iRect.bottom - fontHeight;
    else if (iFlags & KTextMiddle) y = iRect.top + (iRect.bottom - iRect.top - fontHeight) / 2;
    int32_t x = iRect.left;
    // m includes the dots here, so a cut text is aligned together with them. Right alignment wins
    // if both flags are set.
    if (iFlags & KTextAlignRight) x = iRect.right - m;
    else if (iFlags & KTextCentre) x = iRect.left + (iRect.right - iRect.left - m) / 2;

    if (!Measuring()) {
        if (cut < 0) {
            iCanvas.DrawTextLine(iText, x, y, &iFont, KLineFlags);
        } else {
            Tptr head;
            iText.Left(head, cut);
            iCanvas.DrawTextLine(head, x, y, &iFont, KLineFlags);
            // If the dots alone are wider than the box, the loop above has run down to cut 0 with
            // m still too large, and nothing is drawn.
            if (m <= available && !iCanvas.LetterFont()) {
                iCanvas.DrawTextLine(Tptr(KDots), x + m - dots, y, &iFont, KLineFlags);
            }
        }
    }
    aExtent.iHeight = iLineHeight;
    aExtent.iRight = x + m;
    aExtent.iTop = y;
    aExtent.iWidest = m;
}

// At a paragraph start: the hanging indent for the paragraph's further
// lines (its first word and the spaces after it), or none after a "^",
// which is skipped.
int32_t TLayout::HangingIndent(int32_t& aPos) const {
    // Moves the caller's position past a "^". aPos must be inside the text, which the loop
    // condition in Wrapped ensures.
    const int32_t count = iText.Length();
    if (iText.CharAt(aPos) == KNoIndent) {
        ++aPos;
        return 0;
    }
    int32_t i = aPos, width = 0;
    while (i < count && iText.CharAt(i) != KSpace && iText.CharAt(i) != KParagraphEnd) {
        width += iFont.CharWidth(iText.CharAt(i++));
    }
    while (i < count && iText.CharAt(i) == KSpace) width += iFont.CharWidth(iText.CharAt(i++));
    return width;
}

// Each round finds the end of one line, draws it through a nested DrawText call and moves pos past
// the break. Measuring takes the same path without the drawing.
void TLayout::Wrapped(TTextExtent& aExtent) {
    const int32_t count = iText.Length();
    const int32_t boxWidth = iRect.right - iRect.left;
    const int32_t hyphenWidth = iFont.CharWidth('-');
    // Text used in place belongs to the caller and must not change; only the canvas's own copy may
    // have its soft hyphens rewritten.
    const bool canRewrite = !(iFlags & (KTextMeasureOnly | KTextInPlace));
    // An empty text skips the loop and reports one line's height, a width of 1 and no lines.
    int32_t top = iRect.top, lastTop = top, height = iLineHeight, widest = 1, lines = 0;
    int32_t indent = 0, hanging = 0, right = iRect.left;
    bool paragraphStart = true;
    int32_t pos = 0;
    while (pos < count) {
        if (paragraphStart) {
            indent = hanging = 0;
            if (iFlags & KTextHangingIndent) hanging = HangingIndent(pos);
            paragraphStart = false;
        }
        // How far the line goes: every character that fits, and the last
        // place where it may break.
        const int32_t available = boxWidth - indent;
        // lineBreak equal to pos means that no break has been found yet.
        int32_t i = pos, width = 0, lineBreak = pos;
        bool tooWide = false;
        for (;; ++i) {
            const uint32_t code = i < count ? iText.CharAt(i) : 0;
            // Comes before the width test, so a space that no longer fits still ends the line. The
            // end of the text (code 0) and a paragraph end count as breaks as well.
            if (code <= KSpace) lineBreak = i;
            if (code == KParagraphEnd || i >= count) break;
            const int32_t advance = iFont.CharWidth(code);
            // A soft hyphen must leave room for the visible hyphen that may replace it; otherwise
            // the line could grow past the box after the rewrite.
            if (width + advance + (code == KSoftHyphen ? hyphenWidth : 0) > available) {
                tooWide = true;
                break;
            }
            width += advance;
            // A break character at the very start of a line gives no break, so a leading "-" stays
            // with what follows it.
            if (BreaksAfter(code) && i != pos) lineBreak = i + 1;
        }
        int32_t end = i;
        const uint32_t stop = i < count ? iText.CharAt(i) : 0;
        if (stop != KSpace || i == count - 1) {
            // With 50 available and characters of 10, "abcdefg" has no break: end stays at 5, and
            // "abcde" and "fg" become two lines.
            if (lineBreak == pos) {
                aExtent.iOverflow = 1;  // a word broken, or an empty paragraph
            } else {
                end = lineBreak;
                // A soft hyphen where a word is broken shows as a hyphen.
                if (canRewrite && tooWide && iText.CharAt(end - 1) == KSoftHyphen) {
                    // One character replaces another, so every position stays valid, and the
                    // widths added up below already count the hyphen.
                    const_cast<Tdes&>(iText).SetCharAt(end - 1, '-');
                }
            }
        }
        bool dots = false;
        // Only the last line that fits gets dots. With lines of 13 in a box from 0 to 30, the line
        // at 13 qualifies because 30 is less than 39.
        if ((iFlags & KTextDotsAtEnd) && tooWide && iRect.bottom < top + 2 * iLineHeight) {
            int32_t lineWidth = WidthOf(iFont, iText, pos, end) + iFont.TextWidth(KDots);
            while (end > pos && (lineWidth > available || iText.CharAt(end - 1) == KSpace)) {
                lineWidth -= iFont.CharWidth(iText.CharAt(--end));
            }
            dots = true;
        }
        const int32_t lineWidth = WidthOf(iFont, iText, pos, end) + (dots ? iFont.TextWidth(KDots) : 0);
        widest = std::max(widest, lineWidth);
        ++lines;
        lastTop = top;
        if (!Measuring()) {
            // Without KTextWrap the nested call lays out a single line, and KTextInPlace stops it
            // from overwriting the buffer that holds the remaining text.
            const int32_t flags = (iFlags & ~KTextWrap) | KTextInPlace;
            const TRect box(iRect.left + indent, top, iRect.right, top + iLineHeight);
            TTextExtent line;
            if (pos == 0 && end == count && !dots) {
                iCanvas.DrawText(line, flags, iCText, box, &iFont);
            } else {
                Tptr part;
                iText.MidLen(part, pos, std::min(end - pos, KMaxLineChars));
                TLineBuf text;
                text.Copy(part);
                if (dots) {
                    for (int32_t k = 0; k < 3; ++k) text.AppendChar('.');
                }
                iCanvas.DrawText(line, flags, text.PtrZ(), box, &iFont);
            }
            right = line.iRight;
        }
        indent = hanging;
        if (dots) break;  // the text ends after the dots

        int32_t next = end;
        // Skips one paragraph end only, so two in a row give an empty line.
        if (next < count && iText.CharAt(next) == KParagraphEnd) {
            ++next;
            paragraphStart = true;
        }
        while (next < count && iText.CharAt(next) == KSpace) ++next;
        // Also ensures that pos moves on in each round, without which the loop would never end.
        if (next == pos) ++next;  // a character wider than the whole line is dropped
        pos = next;
        // Leaves before the height grows, so a paragraph end at the end of the text adds no empty
        // line.
        if (pos >= count) break;
        if ((iFlags & KTextStopAtHeight) && iRect.bottom - iRect.top < iLineHeight + height) {
            aExtent.iOverflow = 1;
            break;
        }
        top += iLineHeight;
        height += iLineHeight;
    }
    aExtent.iHeight = height;
    aExtent.iRight = Measuring() ? iRect.left : right;
    aExtent.iTop = lastTop;
    aExtent.iWidest = widest;
    // Capped because the count is a byte: 256 lines would otherwise be reported as 0.
    aExtent.iLineCount = uint8_t(std::min(lines, 255));
}

void TLayout::Vertical(TTextExtent& aExtent) {
    const int32_t count = iText.Length();
    const int32_t fontHeight = iFont.Height();
    const int32_t flags = (iFlags & ~KTextVertical) | KTextInPlace;
    // With four characters, a font 20 high and a box from 0 to 100, the tops are 20, 40, 60 and
    // 80. A column taller than the box starts above it.
    const int32_t first = iRect.top + (iRect.bottom - (count - 1) * fontHeight - iRect.top) / 2;
    int32_t right = iRect.left;
    for (int32_t i = 0; i < count; ++i) {
        Tptr one;
        iText.MidLen(one, i, 1);
        // Copied to get a terminating zero after the single character, which the text itself does
        // not have there.
        TLineBuf text;
        text.Copy(one);
        const int32_t top = first + i * fontHeight;
        TTextExtent line;
        iCanvas.DrawText(line, flags, text.PtrZ(), TRect(iRect.left, top, iRect.right, top + iLineHeight), &iFont);
        right = line.iRight;
    }
    // Reports the height of one line and the right edge of the last character; the other fields
    // keep their defaults.
    aExtent = TTextExtent();
    aExtent.iHeight = iLineHeight;
    aExtent.iRight = right;
}

} // namespace

// Clears the extent first, so a null font or text leaves it at its defaults. Vertical layout wins
// over wrapping if both flags are set.
void CCanvas::DrawText(TTextExtent& aExtent, int32_t aFlags, const char* aText, const TRect& aRect,
                       const CSpriteFont* aFont) {
    aExtent = TTextExtent();
    if (!aFont || !aText) return;
    const char* text = aText;
    if (!(aFlags & KTextInPlace)) {
        // Nested layout of the buffer's own text is not copied again.
        if (aText != reinterpret_cast<const char*>(iTextBuffer)) {
            // One byte is held back for the terminating zero written below.
            Tptr buffer(iTextBuffer, 0, KTextBufferSize - 1);
            buffer.CopyZ(aText);
            iTextBuffer[buffer.ByteLength()] = 0;
        }
        text = reinterpret_cast<const char*>(iTextBuffer);
        Tptr view(text);
        // Works on the buffer, so the caller's string keeps its "|". Text passed with KTextInPlace
        // is not converted.
        for (int32_t i = 0, n = view.Length(); i < n; ++i) {
            if (view.CharAt(i) == '|') view.SetCharAt(i, KParagraphEnd);
        }
    }
    const Tptr view(text);
    TLayout layout(*this, view, text, aFlags, aRect, *aFont);
    if (aFlags & KTextVertical) layout.Vertical(aExtent);
    else if (aFlags & KTextWrap) layout.Wrapped(aExtent);
    else layout.SingleLine(aExtent);
}

void CCanvas::DrawTextInRect(TTextExtent& aExtent, int32_t aFlags, const Tdes& aText, const TRect& aRect,
                             const CSpriteFont* aFont) {
    // Fills the text buffer directly; DrawText recognises the pointer and does not copy the text
    // onto itself.
    Tptr buffer(iTextBuffer, 0, KTextBufferSize - 1);
    buffer.Copy(aText);
    iTextBuffer[buffer.ByteLength()] = 0;
    DrawText(aExtent, aFlags, reinterpret_cast<const char*>(iTextBuffer), aRect, aFont);
}
