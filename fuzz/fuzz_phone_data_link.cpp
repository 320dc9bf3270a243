// The data link through the phone on outside input: the dial-up settings
// kept with the phone (read back from the settings file), the lines the
// phone sends and the states its channel reports. Whatever they hold,
// every command the link gives the phone is one plain command (a context
// command of the one safe form, a dial of digits, *, # and +, or the
// hang-up), and the link's state stays one of its own.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "services/connection/BTPhoneConnection.h"

namespace {

class TScriptedHost : public MBTPhoneLinkHost {
public:
    TScriptedHost(const uint8_t* aData, size_t aSize) : iData(aData), iSize(aSize) {}

    uint8_t Next() { return iAt < iSize ? iData[iAt++] : 0; }
    bool Done() const { return iAt >= iSize; }
    std::string Field() {
        std::string text;
        while (iAt < iSize && iData[iAt] != 0 && text.size() < 200) text += char(iData[iAt++]);
        if (iAt < iSize) ++iAt;
        return text;
    }

    int32_t HasDialUpPhone() override { return 1; }
    int32_t DialSettings(TDialSettings& aOut) override {
        aOut = iSettings;
        return 1;
    }
    int32_t OpenDialUpChannel() override { return Next() % 7 == 0 ? -8 : 0; }
    int32_t DialUpChannelState() override { return 2 + Next() % 5; }
    int32_t SendDialUpCommand(const char* aCommand) override {
        Check(aCommand);
        return Next() % 5 != 0;
    }
    int32_t StartDataCall() override { return Next() % 6 != 0; }
    int32_t StopDataCall() override { return 1; }
    void CloseDialUpChannel() override {}
    int32_t OpenSetupWizard(int32_t* aStartMode, int32_t) override {
        if (*aStartMode < 0 || *aStartMode > 2) std::abort();
        return 1;
    }
    void ShowLinkFailure(const char*) override {}
    void OnLinkStateChanged(int32_t aState) override {
        if (aState < 0 || aState > 8) std::abort();
    }

    static void Check(const char* aCommand) {
        const size_t length = std::strlen(aCommand);
        for (size_t i = 0; i < length; ++i) {
            const unsigned char c = static_cast<unsigned char>(aCommand[i]);
            if (c < 0x20 || c == 0x7f) std::abort();
        }
        if (!std::strcmp(aCommand, "ATH")) return;
        if (!std::strncmp(aCommand, "ATD", 3)) {
            if (!CBTPhoneConnection::IsSafeDialString(aCommand + 3)) std::abort();
            return;
        }
        if (!CBTPhoneConnection::IsSafeContextCommand(aCommand) || !aCommand[0]) std::abort();
        // One command: exactly the four quotes of its two texts.
        size_t quotes = 0;
        for (size_t i = 0; i < length; ++i) quotes += aCommand[i] == '"';
        if (quotes != 4) std::abort();
    }

    TDialSettings iSettings{};

private:
    const uint8_t* iData;
    size_t iSize;
    size_t iAt = 0;
};

void Copy(char* aOut, size_t aSize, const std::string& aText) {
    std::snprintf(aOut, aSize, "%s", aText.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    TScriptedHost host(aData, aSize);
    Copy(host.iSettings.iApn, sizeof(host.iSettings.iApn), host.Field());
    Copy(host.iSettings.iContextCommand, sizeof(host.iSettings.iContextCommand), host.Field());
    Copy(host.iSettings.iDialString, sizeof(host.iSettings.iDialString), host.Field());
    CBTPhoneConnection link(host);
    link.Activate(1, 0);
    int32_t users = 0;
    for (int32_t step = 0; step < 400 && !host.Done(); ++step) {
        switch (host.Next() % 8) {
            case 0:
                if (link.Hold()) ++users;
                break;
            case 1:
                if (users > 0) {
                    --users;
                    link.LetGo();
                }
                break;
            case 2: link.OnDialUpLine(host.Field().c_str()); break;
            case 3: link.OnDialUpEvent(20); break;
            case 4: link.RestartSetup(); break;
            case 5: link.Activate(host.Next() & 1, 1); break;
            default: link.Step(); break;
        }
        if (link.State() < 0 || link.State() > 8 || link.Users() < 0) std::abort();
    }
    while (users-- > 0) link.LetGo();
    return 0;
}
