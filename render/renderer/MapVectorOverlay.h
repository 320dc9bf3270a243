// CMapVectorOverlay: drawing records another application on the device
// hands over (lines, polylines, images in map units), grouped and gated by
// zoom and addressable by key so that they can be hidden and shown again.
//
// The record file is little-endian 32-bit words; each record starts on a
// 4-byte boundary:
//   0   header: bits 0-7 type (bit 7 set = hidden), bits 8-31 the record's
//       length in words, header included
//   4   key
//   8   types 1, 2, 3, 6: box as two corners x1, y1, x2, y2 in any order;
//       type 5: scale threshold, then the byte length of the gated part
//   24  types 1, 2: style (bits 0-3 width in units of 3 pixels, bits 4-7
//       pen style 1 to 4, else plain); type 6: byte length of the group
//   28  types 1, 2: colour 0xRRGGBB
//   32  type 2: point count n, then n (x, y) pairs from 36
//   36  type 3: two text lengths (a byte each), from 40 the two texts and
//       the image file's name, NUL-terminated
// Types: 1 line between the box corners, 2 polyline, 3 image centred on the
// box, 5 zoom gate (what follows is drawn only below the threshold), 6 group
// (skipped while its box misses the view); anything else is passed over.
//
// The records come from outside: a record whose length is 0 or runs past
// the end ends the walk, and one too short for what its type reads is
// passed over.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

class CPalette;
class CSprite;

class CMapVectorOverlay {
public:
    enum TKind : int32_t { EKindLines = 0, EKindImage = 1, EKindNothing = 2 };
    static constexpr int32_t KImageSlots = 3;
    static constexpr int32_t KImageSide = 80;
    static constexpr uint32_t KHiddenBit = 0x80;

    // aPalette: the palette images are loaded for (not owned; may be null).
    explicit CMapVectorOverlay(CPalette* aPalette = nullptr);
    ~CMapVectorOverlay();
    CMapVectorOverlay(const CMapVectorOverlay&) = delete;
    CMapVectorOverlay& operator=(const CMapVectorOverlay&) = delete;

    // Makes room for aSize bytes of records, which the caller then fills:
    // the buffer, or null when memory is short (nothing left loaded).
    uint8_t* LoadBuffer(int32_t aSize);
    // LoadBuffer and a copy of aBytes: 0 or -4.
    int32_t Load(const uint8_t* aBytes, int32_t aSize);
    int32_t UsedSize() const { return iUsed; }
    int32_t Capacity() const { return iCapacity; }

    // The first record with the key is shown or hidden.
    void SetVisible(uint32_t aKey, int32_t aVisible);

    void BeginIteration(const TRect& aView, int32_t aViewWord1, int32_t aViewWord2, uint32_t aScale);
    // Advances to the next drawable record; false when there is none left.
    bool Next();

    // The last step's result.
    TKind Kind() const { return iKind; }
    uint32_t Style() const { return iStyle; }
    uint32_t Colour() const { return iColour; }
    // Lines: Count() segments between Count() + 1 consecutive points.
    int32_t Count() const { return iCount; }
    TPoint Point(int32_t aIndex) const;
    // Image: the slot and the record's box (normalised).
    int32_t ImageSlot() const { return iImageSlot; }
    CSprite* Image() const { return iImageSlot >= 0 ? iImages[iImageSlot].iSprite : nullptr; }
    const TRect& Box() const { return iBox; }
    int64_t Gate() const { return iGate; }  // -1 none

    // Pen width in pixels and pen style (0 plain, 1 to 4) of a style word.
    static int32_t PenWidth(uint32_t aStyle) { return int32_t(aStyle & 0xF) * 3; }
    static int32_t PenStyle(uint32_t aStyle);

private:
    bool GetImage(const uint8_t* aRecord, int32_t aLength);
    void FreeImages();
    bool TrimPolyline(const uint8_t* aRecord);

    struct TImageSlot {
        uint32_t iKey = 0;
        int32_t iTaken = 0;
        CSprite* iSprite = nullptr;
    };

    CPalette* iPalette;
    uint8_t* iBuffer = nullptr;
    int32_t iUsed = 0;
    int32_t iCapacity = 0;
    // Iteration state: offsets into the buffer.
    int32_t iCurrent = 0;
    int32_t iEnd = 0;
    TRect iView;
    int32_t iViewWord1 = 0;
    int32_t iViewWord2 = 0;
    uint32_t iScale = 0;
    TImageSlot iImages[KImageSlots];
    // The last step.
    uint32_t iStyle = 0;
    uint32_t iColour = 0;
    int32_t iFirstPoint = 0;  // offset of the first point's x
    int32_t iCount = 0;
    TKind iKind = EKindNothing;
    int64_t iGate = -1;
    int32_t iImageSlot = -1;
    TRect iBox;
};
