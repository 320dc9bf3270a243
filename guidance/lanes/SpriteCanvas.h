// A canvas over a sprite's own pixels: lane guidance draws its panel and
// its junction picture into sprites whatever the screen canvas is doing.
#pragma once
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"

class TSpriteCanvas {
public:
    TSpriteCanvas(CPalette& aPalette, CSprite& aSprite) : iCanvas(&aPalette) {
        iReady = !aSprite.IsRunLength() &&
                 iCanvas.CreateWithBuffer(aSprite.Size(), aSprite.Pixels(), aSprite.BitsPerPixel()) != 0;
    }
    ~TSpriteCanvas() { iCanvas.ReleaseBuffer(); }
    TSpriteCanvas(const TSpriteCanvas&) = delete;
    TSpriteCanvas& operator=(const TSpriteCanvas&) = delete;
    bool IsReady() const { return iReady; }
    CCanvas& Canvas() { return iCanvas; }

private:
    CCanvas iCanvas;
    bool iReady = false;
};
