// The in-call bar and the phone-status box on what a phone reports: the
// input is a run of call and status events (the call model's events with
// the caller's name and number as the phone sent them, the status values
// and operator names) with touches between them. The bar keeps a state of
// its table, a line of 0, 1 or none, a caller text within its buffer, and a
// touch never acts outside the bar.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "screens/phone/call/CallDisplay.h"
#include "tools/phonecli/PhoneCliHost.h"
#include "ui/framework/Gadget.h"

namespace {

struct TNoScreen : CAnyGadget {
    TNoScreen() : CAnyGadget(nullptr, 1) {}
    void Start(void*) override {}
    void Prepare() override {}
};

struct TInput {
    const uint8_t* iData;
    size_t iSize;
    size_t iAt = 0;
    int32_t Byte() { return iAt < iSize ? iData[iAt++] : -1; }
    // A text of up to 80 bytes as the input gives it (any bytes but NUL).
    void Text(Tdes& aOut) {
        const int32_t length = Byte();
        char text[81];
        int32_t n = 0;
        for (int32_t i = 0; i < (length < 0 ? 0 : length % 81); ++i) {
            const int32_t c = Byte();
            if (c <= 0) break;
            text[n++] = char(c);
        }
        text[n] = 0;
        aOut.CopyZ(text);
    }
};

void Check(const CPhoneCallDisplay& aBar) {
    if (aBar.State() < 0 || aBar.State() > CPhoneCallDisplay::KWaiting) std::abort();
    if (aBar.CurrentLine() < -1 || aBar.CurrentLine() > 1 || aBar.OtherLine() < -1 || aBar.OtherLine() > 1) std::abort();
    if (std::strlen(aBar.CallerText()) >= size_t(CPhoneCallDisplay::KCallerSize)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    using namespace bluetooth_interface;
    phonecli::TPhoneCliHost host;
    CBtPhonecall model(&host, nullptr);
    CPhoneCallDisplay bar(nullptr);
    bar.Attach(&model);
    bar.Layout(TRect(0, 0, 480, 272));
    CPhoneStatusDisplay box(nullptr);
    box.Layout(TRect(0, 0, 480, 272), 1, 1);
    TNoScreen screen;
    TInput in{aData, aSize};
    for (int32_t op = in.Byte(), steps = 0; op >= 0 && steps < 200; op = in.Byte(), ++steps) {
        Tbuf<96> a, b;
        switch (op % 16) {
            case 0: in.Text(a); in.Text(b); model.OnIncomingCall(a, b); break;
            case 1: in.Text(a); model.OnOutgoingCall(a); break;
            case 2: model.OnCallActive(); break;
            case 3: model.OnCallAttemptEnded(); break;
            case 4: model.OnLocalAnswer(); break;
            case 5: model.OnLocalReject(); break;
            case 6: model.OnEndAndAcceptOther(); break;
            case 7: model.OnSwap(); break;
            case 8: model.OnAllCallsEnded(); break;
            case 9: model.OnDialFailed(); break;
            case 10: model.OnHeldCallReleased(); break;
            case 11: {
                const int32_t count = in.Byte(), flag = in.Byte();
                in.Text(a);
                in.Text(b);
                model.OnCallsChanged(count - 128, flag, a, b);
                break;
            }
            case 12: {
                // An event straight from a call model that knows other lines.
                in.Text(a);
                in.Text(b);
                const char* party[2] = {a.PtrZ(), b.PtrZ()};
                bar.OnCallEvent(in.Byte() - 128, in.Byte() - 128, party);
                break;
            }
            case 13: {
                const TPoint point(in.Byte() * 2, in.Byte());
                (void)bar.HitTest(point);
                const int32_t taken = bar.HandleTap(screen, point);
                if (taken && !bar.Area().Contains(point)) std::abort();
                break;
            }
            case 14: {
                // The numeric events (the operator's name comes as a text, below).
                static const int32_t KEvents[5] = {1, 2, 4, 16, 32};
                const int32_t event = KEvents[(in.Byte() & 0xFF) % 5], value = in.Byte() - 128;
                box.OnPhoneStatus(event, &value);
                break;
            }
            case 15:
                in.Text(a);
                box.OnPhoneStatus(IPhoneStatusCallback::KOperator, &a);
                if (box.Operator().ByteLength() > 31) std::abort();
                break;
        }
        Check(bar);
    }
    return 0;
}
