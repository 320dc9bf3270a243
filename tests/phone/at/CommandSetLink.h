// One link of the poller to the stand-in phone on a pseudo-terminal, for the
// command sets' transcripts: the sets are registered on it in place order,
// passes run until the phone's log shows what a test waits for, and the
// lines the phone received are the transcript of what the navigator sent.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/active/Errors.h"
#include "phone/at/ATHandler.h"
#include "phone/at/BTPhoneComms.h"
#include "phone/bluetooth/BluetoothConfig.h"
#include "tests/phone/PhoneTestSupport.h"

namespace phonetest {

constexpr const char* KSetPhone = "00:1A:2B:3C:4D:5E";

struct TCommandSetLink {
    explicit TCommandSetLink(const std::string& aScenario = "", bool aEcho = false)
        : iBluetooth(iFolder), iPeer(iFolder, aScenario, aEcho), iPoller(nullptr, nullptr) {
        bluetooth_interface::SetConfiguredLinkEndpoint(KSetPhone, 3, iPeer.Endpoint().c_str());
        EXPECT_EQ(iPoller.Start("Navigator"), KErrNone);
    }
    // Registers the sets in this order (places 0, 1, ...) and makes the
    // link ready.
    void Register(std::initializer_list<bluetooth_interface::CATHandler*> aSets) {
        for (bluetooth_interface::CATHandler* set : aSets) {
            iKey = iPoller.AddHandler(set, KSetPhone, 3, 0x111F, 0, 1, "");
            set->AttachLink(&iPoller, iKey);
        }
        iPoller.RunL();
        iPoller.RunL();
        EXPECT_TRUE(PassUntil(iPoller, [&] { return iPoller.LinkType(iKey) == bluetooth_interface::CBTPhoneComms::KLinkReady; }));
    }
    bool Until(const std::function<bool()>& aDone, int aMs = 8000) { return PassUntil(iPoller, aDone, aMs); }
    // Passes until the phone has received aLine (counting from aFrom).
    bool UntilSent(const std::string& aLine, size_t aFrom = 0, int aMs = 8000) {
        return Until([&] {
            const std::vector<std::string> sent = Sent();
            return std::find(sent.begin() + std::min(aFrom, sent.size()), sent.end(), aLine) != sent.end();
        }, aMs);
    }
    // Passes until no set has a command queued or in flight, then a little
    // more for lines on their way.
    bool UntilQuiet(std::initializer_list<bluetooth_interface::CATHandler*> aSets, int aMs = 8000) {
        const bool quiet = Until([&] {
            for (auto* set : aSets) {
                if (set->HasQueuedCommands()) return false;
            }
            return true;
        }, aMs);
        PassFor(iPoller, 60);
        return quiet;
    }
    std::vector<std::string> Sent() const { return iPeer.Received(); }
    std::vector<std::string> SentFrom(size_t aFrom) const {
        std::vector<std::string> all = Sent();
        if (aFrom >= all.size()) return {};
        return std::vector<std::string>(all.begin() + aFrom, all.end());
    }
    void Phone(const std::string& aCommand) { iPeer.Command(aCommand); }
    bool PhoneAndWait(const std::string& aCommand, const std::string& aNeedle) {
        return iPeer.CommandAndWait(aCommand, aNeedle);
    }

    TScratchFolder iFolder;
    TBluetoothOn iBluetooth;
    TPhonePeer iPeer;
    bluetooth_interface::CBTPhoneComms iPoller;
    int32_t iKey = -1;
};

} // namespace phonetest
