// navhost: loads libnavigator.so, starts the navigator on a data folder and
// drives it frame by frame.
//
//   navhost [options]               an SDL2 window (falls back to --headless
//                                   when no display can be opened)
//   navhost --headless [options]    N frames, then the frame buffer as PNG
//
// Options:
//   --data DIR          base path: settings, maps, code pages (default: the
//                       build's demo data folder)
//   --user DIR          user data path, holding the packs (default: --data)
//   --second DIR        second path
//   --size WxH          screen size (default 480x272; each side 1 to 2047)
//   --model N           device model number (default 29)
//   --device-type TEXT  device-type text (default "DESKTOP")
//   --start X,Y         start position (map coordinates)
//   --library PATH      the navigator library (default: the build's)
//   --workdir DIR       working folder ("./DebugSettings.ini" is read there;
//                       default: --data)
//   --frames N          frames to run (headless default 30; window: until closed)
//   --input FILE        scripted input events (docs/formats/navhost-input.md)
//   --png FILE          where the frame buffer goes (headless default
//                       navhost.png in the working folder; window: at exit)
//   --png-at N,N,...    headless: the frame buffer also after each of these
//                       frames, as FILE with "-N" before its extension
//   --virtual-time      run on the library's virtual clock (NAV_VIRTUAL_CLOCK)
//   --gps SOURCE        the GPS: an NMEA file or positioning log (replayed at
//                       its recorded pace), a serial receiver ("/dev/ttyUSB0",
//                       "/dev/ttyACM0@9600") or "gpsd" (a local GPS daemon)
//   --scale N           window scale (default 1)
//   --dock TYPE         seats the unit in a dock for the whole run: none,
//                       car, station or tmc (NAV_DOCK_TYPE; the emulated unit
//                       starts out of its dock, where no sensor fusion runs)
//
// Exit codes: 0 done; 1 bad arguments or host failure; 2 the navigator did
// not start (Init false); 3 a leave out of Init.
#include <dlfcn.h>
#include <png.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "HostInput.h"
#include "foundation/active/Errors.h"
#include "navigator/NavigatorBridge.h"

namespace {

struct TOptions {
    bool iHeadless = false;
    std::string iData = NAV_DEFAULT_DATA;
    std::string iUser;
    std::string iSecond;
    int32_t iWidth = 480;
    int32_t iHeight = 272;
    int32_t iModel = 29;
    std::string iDeviceType = "DESKTOP";
    bool iHasStart = false;
    int32_t iStartX = 0;
    int32_t iStartY = 0;
    std::string iLibrary = NAV_DEFAULT_LIBRARY;
    std::string iWorkdir;
    long long iFrames = -1;
    std::string iInput;
    std::string iPng;
    bool iVirtualTime = false;
    int32_t iScale = 1;
    std::string iGps;
    int32_t iDock = -1;
    std::vector<long long> iPngAt;  // in order once the options are read
};

TOptions gOptions;

void Callback(int32_t aCode, void* aData) {
    switch (aCode) {
    case KNavigatorHostCallbackUserDataPath: {
        std::string path = gOptions.iUser;
        if (!path.empty() && path.back() != '/') path += '/';
        std::snprintf(static_cast<char*>(aData), KNavigatorUserDataPathSize, "%s", path.c_str());
        break;
    }
    case KNavigatorHostCallbackDeviceType:
        std::snprintf(static_cast<char*>(aData), KNavigatorDeviceTypeSize, "%s", gOptions.iDeviceType.c_str());
        break;
    default:
        break;  // a new start position: nothing to keep here
    }
}

// The answer to a command the host sent.
class TPrintingReply : public NavigatorCommandReply {
public:
    void OnReply(const char* aText, const char* aStatus, int32_t aValue) override {
        std::fprintf(stderr, "navhost: command reply: %s %s %d\n", aStatus ? aStatus : "-", aText ? aText : "-",
                     int(aValue));
    }
};
TPrintingReply gReply;

bool ParseInt(const char* aText, long long aMin, long long aMax, long long& aOut) {
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(aText, &end, 10);
    if (errno || end == aText || *end || value < aMin || value > aMax) return false;
    aOut = value;
    return true;
}

bool ParseArguments(int aArgc, char** aArgv) {
    for (int i = 1; i < aArgc; ++i) {
        const std::string option = aArgv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= aArgc) {
                std::fprintf(stderr, "navhost: %s needs a value\n", option.c_str());
                return nullptr;
            }
            return aArgv[++i];
        };
        long long n = 0;
        const char* v = nullptr;
        if (option == "--headless") {
            gOptions.iHeadless = true;
        } else if (option == "--virtual-time") {
            gOptions.iVirtualTime = true;
        } else if (!(v = value())) {
            return false;
        } else if (option == "--data") {
            gOptions.iData = v;
        } else if (option == "--user") {
            gOptions.iUser = v;
        } else if (option == "--second") {
            gOptions.iSecond = v;
        } else if (option == "--size") {
            int w = 0, h = 0;
            char extra = 0;
            if (std::sscanf(v, "%dx%d%c", &w, &h, &extra) != 2 || w < 1 || h < 1 || w > KNavigatorMaxScreenSide ||
                h > KNavigatorMaxScreenSide) {
                std::fprintf(stderr, "navhost: --size takes WxH, each 1 to %d\n", int(KNavigatorMaxScreenSide));
                return false;
            }
            gOptions.iWidth = w;
            gOptions.iHeight = h;
        } else if (option == "--model") {
            if (!ParseInt(v, -1, INT32_MAX, n)) return false;
            gOptions.iModel = int32_t(n);
        } else if (option == "--device-type") {
            gOptions.iDeviceType = v;
        } else if (option == "--start") {
            int x = 0, y = 0;
            if (std::sscanf(v, "%d,%d", &x, &y) != 2) return false;
            gOptions.iHasStart = true;
            gOptions.iStartX = x;
            gOptions.iStartY = y;
        } else if (option == "--library") {
            gOptions.iLibrary = v;
        } else if (option == "--workdir") {
            gOptions.iWorkdir = v;
        } else if (option == "--frames") {
            if (!ParseInt(v, 0, 100000000, n)) return false;
            gOptions.iFrames = n;
        } else if (option == "--input") {
            gOptions.iInput = v;
        } else if (option == "--png") {
            gOptions.iPng = v;
        } else if (option == "--gps") {
            gOptions.iGps = v;
        } else if (option == "--dock") {
            const char* const KDocks[] = {"none", "car", "station", "tmc"};
            gOptions.iDock = -1;
            for (int32_t i = 0; i < 4; ++i)
                if (!std::strcmp(v, KDocks[i])) gOptions.iDock = i;
            if (gOptions.iDock < 0) {
                std::fprintf(stderr, "navhost: --dock takes none, car, station or tmc\n");
                return false;
            }
        } else if (option == "--png-at") {
            std::string list = v;
            for (size_t from = 0; from <= list.size();) {
                const size_t comma = std::min(list.find(',', from), list.size());
                if (!ParseInt(list.substr(from, comma - from).c_str(), 1, 100000000, n)) {
                    std::fprintf(stderr, "navhost: --png-at takes frame numbers separated by commas\n");
                    return false;
                }
                gOptions.iPngAt.push_back(n);
                from = comma + 1;
            }
        } else if (option == "--scale") {
            if (!ParseInt(v, 1, 8, n)) return false;
            gOptions.iScale = int32_t(n);
        } else {
            std::fprintf(stderr, "navhost: unknown option %s\n", option.c_str());
            return false;
        }
    }
    if (gOptions.iUser.empty()) gOptions.iUser = gOptions.iData;
    if (gOptions.iWorkdir.empty()) gOptions.iWorkdir = gOptions.iData;
    // The headless loop walks the list along with the frames (a frame named
    // twice is pictured twice, as before).
    std::sort(gOptions.iPngAt.begin(), gOptions.iPngAt.end());
    return true;
}

std::string AbsolutePath(const std::string& aPath) {
    if (aPath.empty() || aPath[0] == '/') return aPath;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return aPath;
    return std::string(cwd) + "/" + aPath;
}

// One row of RGB565 pixels as 8-bit RGB. A picture's 130,000 pixels went
// through the address checks one by one, a tenth of a run that pictures
// every 50th frame: this loop is left uninstrumented, and its caller touches
// both ends of the row it reads and of the one it writes in checked code.
__attribute__((no_sanitize("address", "undefined"))) void RgbRow(png_byte* aOut, const uint16_t* aIn,
                                                                  int32_t aCount) {
    for (int32_t x = 0; x < aCount; ++x) {
        const uint32_t v = aIn[x];
        const uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
        aOut[0] = png_byte(r << 3 | r >> 2);
        aOut[1] = png_byte(g << 2 | g >> 4);
        aOut[2] = png_byte(b << 3 | b >> 2);
        aOut += 3;
    }
}

// Writes width x height RGB565 pixels as an 8-bit RGB PNG: true when done.
bool WritePng(const std::string& aPath, const uint16_t* aPixels, int32_t aWidth, int32_t aHeight) {
    FILE* file = std::fopen(aPath.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(size_t(aWidth) * 3);
    bool ok = png && info;
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    else if (ok) {
        png_init_io(png, file);
        // The test scripts have the host write hundreds of pictures a run
        // and read them back while it runs: the fastest compression with
        // every row's "up" filter takes a third of the time of libpng's
        // default (level 6, each row's filter chosen by trying all five),
        // and undoing "up" is one step a row for a reader, where the
        // default's "average" and "Paeth" rows take one a byte. The pixels
        // are the same; the files are about two fifths larger.
        png_set_compression_level(png, 1);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
        png_set_IHDR(png, info, png_uint_32(aWidth), png_uint_32(aHeight), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int32_t y = 0; y < aHeight; ++y) {
            const uint16_t* in = aPixels + size_t(y) * size_t(aWidth);
            // The row's ends, read and written where the checks see them.
            volatile uint16_t ends = uint16_t(in[0] | in[aWidth - 1]);
            (void)ends;
            row.front() = row.back() = 0;
            RgbRow(row.data(), in, aWidth);
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    return std::fclose(file) == 0 && ok;
}

class THost {
public:
    ~THost() {
        if (iBridge) {
            try {
                iBridge->Release();
            } catch (int32_t code) {
                std::fprintf(stderr, "navhost: leave %d (%s) while shutting down\n", int(code), ErrorName(code));
            }
        }
        // The library stays loaded until the process ends: unloading it
        // gains nothing at exit and hides its frames from leak reports.
    }

    // 0 when the navigator runs, else the exit code.
    int Start() {
        iLibrary = dlopen(gOptions.iLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!iLibrary) {
            std::fprintf(stderr, "navhost: cannot load %s: %s\n", gOptions.iLibrary.c_str(), dlerror());
            return 1;
        }
        auto entry = reinterpret_cast<TGetNavigatorBridgeInterface>(dlsym(iLibrary, "GetNavigatorBridgeInterface"));
        if (!entry) {
            std::fprintf(stderr, "navhost: %s exports no GetNavigatorBridgeInterface\n", gOptions.iLibrary.c_str());
            return 1;
        }
        iBridge = entry();
        if (!iBridge) {
            std::fprintf(stderr, "navhost: the library could not make its bridge (out of memory)\n");
            return 1;
        }
        std::string paths = gOptions.iData;
        if (!gOptions.iSecond.empty()) paths += "*" + gOptions.iSecond;
        TNavigatorInitRecord record = {};
        record.iWidth = gOptions.iWidth;
        record.iHeight = gOptions.iHeight;
        record.iCallback = &Callback;
        record.iPaths = paths.c_str();
        record.iDeviceModel = gOptions.iModel;
        record.iHasStartPosition = gOptions.iHasStart ? 1 : 0;
        record.iStartX = gOptions.iStartX;
        record.iStartY = gOptions.iStartY;
        try {
            if (!iBridge->Init(&record)) {
                std::fprintf(stderr,
                             "navhost: the navigator did not start: its resource packs could not be opened "
                             "(is \"data.chk\" in %s?)\n",
                             gOptions.iUser.c_str());
                return 2;
            }
        } catch (int32_t code) {
            if (code == KNavigatorErrorBadInput) {
                std::fprintf(stderr, "navhost: the navigator refused the screen size %dx%d (leave %d, %s)\n",
                             int(gOptions.iWidth), int(gOptions.iHeight), int(code), ErrorName(code));
            } else {
                std::fprintf(stderr, "navhost: the navigator failed to start (leave %d, %s)\n", int(code), ErrorName(code));
            }
            return 3;
        }
        return 0;
    }

    // One frame: false when the navigator asks to stop.
    bool Frame() {
        try {
            return iBridge->RunFrame();
        } catch (int32_t code) {
            // A leave ends this frame only; the navigator goes on.
            std::fprintf(stderr, "navhost: leave %d (%s) in frame %lld\n", int(code), ErrorName(code), iFrameNumber);
            return true;
        }
    }

    template <class F> void Call(F&& aCall) {
        try {
            aCall();
        } catch (int32_t code) {
            std::fprintf(stderr, "navhost: leave %d (%s)\n", int(code), ErrorName(code));
        }
    }

    void Feed(const THostEvent& aEvent) {
        NavigatorBridgeInterface* b = iBridge;
        Call([&] {
            switch (aEvent.iKind) {
            case THostEvent::EKey:
                b->KeyInput(aEvent.iA, 1, aEvent.iB, 0);
                b->KeyInput(aEvent.iA, 0, aEvent.iB, 0);
                break;
            case THostEvent::EKeyDown: b->KeyInput(aEvent.iA, 1, aEvent.iB, 0); break;
            case THostEvent::EKeyUp: b->KeyInput(aEvent.iA, 0, aEvent.iB, 0); break;
            case THostEvent::EChar: b->CharacterInput(uint16_t(aEvent.iA), 1); break;
            case THostEvent::EDown: b->PointerDown(aEvent.iA, aEvent.iB); break;
            case THostEvent::EMove: b->PointerMove(aEvent.iA, aEvent.iB); break;
            case THostEvent::EUp: b->PointerUp(aEvent.iA, aEvent.iB); break;
            case THostEvent::EWheel: b->Wheel(aEvent.iA); break;
            case THostEvent::ECommand: b->SendCommand(aEvent.iText.c_str(), &gReply, 0); break;
            case THostEvent::EMainMenu: b->ShowMainMenu(); break;
            case THostEvent::EWait:
            case THostEvent::EEnd:
            case THostEvent::EPicture: break;
            }
        });
    }

    bool SavePng(const std::string& aPath) {
        const uint16_t* pixels = nullptr;
        Call([&] { pixels = iBridge->GetFrameBuffer(); });
        if (!pixels) {
            std::fprintf(stderr, "navhost: no frame buffer\n");
            return false;
        }
        if (!WritePng(aPath, pixels, gOptions.iWidth, gOptions.iHeight)) {
            std::fprintf(stderr, "navhost: cannot write %s\n", aPath.c_str());
            return false;
        }
        return true;
    }

    NavigatorBridgeInterface* iBridge = nullptr;
    void* iLibrary = nullptr;
    long long iFrameNumber = 0;
};

// Feeds the events due before aHost's frame. A wait whose file is missing
// holds the events after it: each frame it waits moves them one frame later
// (aShift), so that they keep their distances from the moment it ended.
enum class TFed { EGoOn, EEnd, EFailed };

// Feeds the events due before this frame; EEnd once an end is due (the run
// stops before the frame), EFailed when a picture cannot be written. A wait whose file is missing holds the
// events after it, and moves them a frame later for each frame it holds;
// when it is over the host says at which frame, so that a script can tell
// how far its later events (and an end) moved.
TFed FeedDue(THost& aHost, const std::vector<THostEvent>& aEvents, size_t& aNext, long long& aShift) {
    while (aNext < aEvents.size() && aEvents[aNext].iFrame + aShift <= aHost.iFrameNumber) {
        const THostEvent& event = aEvents[aNext];
        if (event.iKind == THostEvent::EWait) {
            if (access(event.iText.c_str(), F_OK) != 0) {
                aShift = aHost.iFrameNumber + 1 - event.iFrame;
                return TFed::EGoOn;
            }
            std::printf("navhost: the wait for %s is over at frame %lld\n", event.iText.c_str(), aHost.iFrameNumber);
            std::fflush(stdout);
        }
        if (event.iKind == THostEvent::EEnd) return TFed::EEnd;
        if (event.iKind == THostEvent::EPicture) {
            // The screen as the frames before this one left it, as --png-at
            // gives it, but moved by the waits as the other events are.
            if (!aHost.SavePng(event.iText)) return TFed::EFailed;
            std::printf("navhost: frame %lld is in %s\n", aHost.iFrameNumber, event.iText.c_str());
            std::fflush(stdout);
        }
        aHost.Feed(event);
        ++aNext;
    }
    return TFed::EGoOn;
}

// The picture of frame aFrame beside aPng: "drive.png" -> "drive-200.png".
std::string FramePngPath(const std::string& aPng, long long aFrame) {
    const size_t slash = aPng.rfind('/');
    const size_t dot = aPng.rfind('.');
    const size_t at = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? aPng.size() : dot;
    return aPng.substr(0, at) + "-" + std::to_string(aFrame) + aPng.substr(at);
}

int RunHeadless(THost& aHost, const std::vector<THostEvent>& aEvents, const char* aWhy) {
    const long long frames = gOptions.iFrames >= 0 ? gOptions.iFrames : 30;
    const std::string png = AbsolutePath(gOptions.iPng.empty() ? "navhost.png" : gOptions.iPng);
    size_t next = 0;
    long long shift = 0;
    size_t picture = 0;  // the first of the --png-at frames not yet reached
    for (aHost.iFrameNumber = 0; aHost.iFrameNumber < frames; ++aHost.iFrameNumber) {
        const TFed fed = FeedDue(aHost, aEvents, next, shift);
        if (fed == TFed::EFailed) return 1;
        if (fed == TFed::EEnd) break;
        if (!aHost.Frame()) {
            ++aHost.iFrameNumber;
            break;
        }
        const long long done = aHost.iFrameNumber + 1;
        const std::vector<long long>& at = gOptions.iPngAt;
        for (; picture < at.size() && at[picture] <= done; ++picture) {
            if (at[picture] != done) continue;
            const std::string path = FramePngPath(png, done);
            if (!aHost.SavePng(path)) return 1;
            std::printf("navhost: frame %lld is in %s\n", done, path.c_str());
        }
    }
    if (!aHost.SavePng(png)) return 1;
    std::printf("navhost: %s%lld frames run; the screen is in %s (%dx%d)\n", aWhy, aHost.iFrameNumber, png.c_str(),
                int(gOptions.iWidth), int(gOptions.iHeight));
    return 0;
}

// The host keyboard's virtual-key number for an SDL key, or 0.
int32_t VirtualKey(SDL_Keycode aKey) {
    if (aKey >= SDLK_a && aKey <= SDLK_z) return KNavKeyA + int32_t(aKey - SDLK_a);
    if (aKey >= SDLK_0 && aKey <= SDLK_9) return KNavKey0 + int32_t(aKey - SDLK_0);
    if (aKey >= SDLK_KP_1 && aKey <= SDLK_KP_9) return KNavKeyPad0 + 1 + int32_t(aKey - SDLK_KP_1);
    switch (aKey) {
    case SDLK_KP_0: return KNavKeyPad0;
    case SDLK_BACKSPACE: return KNavKeyBackspace;
    case SDLK_TAB: return KNavKeyTab;
    case SDLK_RETURN: case SDLK_KP_ENTER: return KNavKeyReturn;
    case SDLK_ESCAPE: return KNavKeyEscape;
    case SDLK_SPACE: return KNavKeySpace;
    case SDLK_PAGEUP: return KNavKeyPageUp;
    case SDLK_PAGEDOWN: return KNavKeyPageDown;
    case SDLK_END: return KNavKeyEnd;
    case SDLK_HOME: return KNavKeyHome;
    case SDLK_LEFT: return KNavKeyLeft;
    case SDLK_UP: return KNavKeyUp;
    case SDLK_RIGHT: return KNavKeyRight;
    case SDLK_DOWN: return KNavKeyDown;
    case SDLK_INSERT: return KNavKeyInsert;
    case SDLK_DELETE: return KNavKeyDelete;
    case SDLK_KP_PLUS: return KNavKeyPadPlus;
    case SDLK_KP_MINUS: return KNavKeyPadMinus;
    case SDLK_SEMICOLON: return KNavKeySemicolon;
    case SDLK_EQUALS: return KNavKeyEquals;
    case SDLK_COMMA: return KNavKeyComma;
    case SDLK_MINUS: return KNavKeyMinus;
    case SDLK_PERIOD: return KNavKeyPeriod;
    case SDLK_SLASH: return KNavKeySlash;
    case SDLK_BACKQUOTE: return KNavKeyBackquote;
    case SDLK_LEFTBRACKET: return KNavKeyLeftBracket;
    case SDLK_RIGHTBRACKET: return KNavKeyRightBracket;
    case SDLK_QUOTE: return KNavKeyQuote;
    default: return 0;
    }
}

// Code points of UTF-8 text (invalid bytes skipped).
std::vector<uint32_t> DecodeUtf8(const char* aText) {
    std::vector<uint32_t> out;
    const auto* p = reinterpret_cast<const unsigned char*>(aText);
    while (*p) {
        uint32_t c = *p;
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0) {
            ++p;
            continue;
        }
        if (extra) c &= 0x3F >> extra;
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i, ++p) {
            if ((*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = c << 6 | (*p & 0x3F);
        }
        if (ok) out.push_back(c);
    }
    return out;
}

int RunWindow(THost& aHost, const std::vector<THostEvent>& aEvents) {
    const int32_t w = gOptions.iWidth, h = gOptions.iHeight;
    SDL_Window* window = SDL_CreateWindow("navhost", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          w * gOptions.iScale, h * gOptions.iScale, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!renderer) renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, w, h) : nullptr;
    if (!texture) {
        std::fprintf(stderr, "navhost: no window (%s)\n", SDL_GetError());
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        return -1;
    }
    SDL_StartTextInput();
    NavigatorBridgeInterface* b = aHost.iBridge;
    const int32_t scale = gOptions.iScale;
    bool running = true;
    size_t next = 0;
    long long shift = 0;
    TFed fed = TFed::EGoOn;
    for (aHost.iFrameNumber = 0; running; ++aHost.iFrameNumber) {
        if (gOptions.iFrames >= 0 && aHost.iFrameNumber >= gOptions.iFrames) break;
        fed = FeedDue(aHost, aEvents, next, shift);
        if (fed != TFed::EGoOn) break;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            switch (event.type) {
            case SDL_QUIT:
                running = false;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const bool down = event.type == SDL_KEYDOWN;
                const bool control = (event.key.keysym.mod & KMOD_CTRL) != 0;
                if (down && control && event.key.keysym.sym == SDLK_v) {
                    // A paste becomes key presses, one character each.
                    if (char* text = SDL_GetClipboardText()) {
                        for (uint32_t c : DecodeUtf8(text)) {
                            if (c > 0 && c <= 0xFFFF) aHost.Call([&] { b->CharacterInput(uint16_t(c), 1); });
                        }
                        SDL_free(text);
                    }
                    break;
                }
                const int32_t key = VirtualKey(event.key.keysym.sym);
                const int32_t shift = (event.key.keysym.mod & KMOD_SHIFT) ? 1 : 0;
                if (key) aHost.Call([&] { b->KeyInput(key, down ? 1 : 0, shift, 0); });
                break;
            }
            case SDL_TEXTINPUT:
                // Plain ASCII already came as keys; only other characters go here.
                for (uint32_t c : DecodeUtf8(event.text.text)) {
                    if (c > 127 && c <= 0xFFFF) aHost.Call([&] { b->CharacterInput(uint16_t(c), 1); });
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT)
                    aHost.Call([&] { b->PointerDown(event.button.x / scale, event.button.y / scale); });
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT)
                    aHost.Call([&] { b->PointerUp(event.button.x / scale, event.button.y / scale); });
                break;
            case SDL_MOUSEMOTION:
                if (event.motion.state & SDL_BUTTON_LMASK)
                    aHost.Call([&] { b->PointerMove(event.motion.x / scale, event.motion.y / scale); });
                break;
            case SDL_MOUSEWHEEL:
                if (event.wheel.y) aHost.Call([&] { b->Wheel(event.wheel.y); });
                break;
            default:
                break;
            }
        }
        if (!running || !aHost.Frame()) break;
        const uint16_t* pixels = nullptr;
        aHost.Call([&] { pixels = b->GetFrameBuffer(); });
        if (pixels) {
            SDL_UpdateTexture(texture, nullptr, pixels, w * 2);
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
        }
    }
    SDL_StopTextInput();
    int result = fed == TFed::EFailed ? 1 : 0;
    if (!gOptions.iPng.empty()) {
        const std::string png = AbsolutePath(gOptions.iPng);
        if (aHost.SavePng(png)) std::printf("navhost: the last screen is in %s\n", png.c_str());
        else result = 1;
    }
    std::printf("navhost: %lld frames shown\n", aHost.iFrameNumber);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return result;
}

} // namespace

int main(int aArgc, char** aArgv) {
    // Line by line, also into a pipe or a file: the programs that drive the
    // host read its output while it runs (a picture's frame, a peer's
    // registration) and would otherwise see it only when a buffer fills.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!ParseArguments(aArgc, aArgv)) {
        std::fprintf(stderr, "usage: navhost [--headless] [--data DIR] [--user DIR] [--second DIR] [--size WxH]\n"
                             "               [--model N] [--device-type TEXT] [--start X,Y] [--library PATH]\n"
                             "               [--workdir DIR] [--frames N] [--input FILE] [--png FILE]\n"
                             "               [--png-at N,N,...]\n"
                             "               [--virtual-time] [--scale N] [--gps FILE|DEVICE|gpsd]\n"
                             "               [--dock none|car|station|tmc]\n");
        return 1;
    }
    gOptions.iLibrary = AbsolutePath(gOptions.iLibrary);
    gOptions.iData = AbsolutePath(gOptions.iData);
    gOptions.iUser = AbsolutePath(gOptions.iUser);
    if (!gOptions.iSecond.empty()) gOptions.iSecond = AbsolutePath(gOptions.iSecond);
    if (!gOptions.iPng.empty()) gOptions.iPng = AbsolutePath(gOptions.iPng);
    // A GPS file is named relative to where navhost was started.
    if (!gOptions.iGps.empty() && gOptions.iGps.rfind("/dev/", 0) != 0 && gOptions.iGps.rfind("gpsd", 0) != 0) {
        gOptions.iGps = AbsolutePath(gOptions.iGps);
    }
    std::vector<THostEvent> events;
    if (!gOptions.iInput.empty()) {
        std::string error;
        if (!ReadHostEvents(gOptions.iInput, events, error)) {
            std::fprintf(stderr, "navhost: %s: %s\n", gOptions.iInput.c_str(), error.c_str());
            return 1;
        }
    }
    if (chdir(gOptions.iWorkdir.c_str()) != 0) {
        std::fprintf(stderr, "navhost: cannot enter %s\n", gOptions.iWorkdir.c_str());
        return 1;
    }
    if (gOptions.iVirtualTime) setenv("NAV_VIRTUAL_CLOCK", "1000", 1);
    if (!gOptions.iGps.empty()) setenv("NAV_GPS_SOURCE", gOptions.iGps.c_str(), 1);
    if (gOptions.iDock >= 0) setenv("NAV_DOCK_TYPE", std::to_string(gOptions.iDock).c_str(), 1);

    bool window = !gOptions.iHeadless;
    const char* why = "";
    if (window && SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "navhost: no display (%s); running headless\n", SDL_GetError());
        window = false;
        why = "no display, so headless: ";
    } else if (window && !std::getenv("SDL_VIDEODRIVER")) {
        // SDL falls back to a driver without a screen when there is no
        // display; nobody would see the window then.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"))) {
            std::fprintf(stderr, "navhost: no display; running headless\n");
            SDL_Quit();
            window = false;
            why = "no display, so headless: ";
        }
    }
    int result = 0;
    {
        THost host;
        result = host.Start();
        if (result == 0 && window) {
            result = RunWindow(host, events);
            if (result < 0) {
                why = "no window, so headless: ";
                result = RunHeadless(host, events, why);
            }
        } else if (result == 0) {
            result = RunHeadless(host, events, why);
        }
    }
    if (window) SDL_Quit();
    std::fflush(stdout);
    return result;
}
