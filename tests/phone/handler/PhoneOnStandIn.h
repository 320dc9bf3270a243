// The phone object on the stand-in phone, through phonecli's session, for
// the phone object's tests: commands, the lines it printed and the
// commands the stand-in received.
#pragma once
#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/phone/PhoneTestSupport.h"
#include "tools/phonecli/PhoneCliSession.h"

namespace phonetest {

struct TPhoneOnStandIn {
    // On a socket the stand-in can drop the connection (a lost link).
    explicit TPhoneOnStandIn(const std::string& aScenario = "", bool aSocket = false) {
        if (!aScenario.empty()) iFolder.Write("scenario.json", aScenario);
        iSession = std::make_unique<phonecli::TPhoneCliSession>(
            iFolder.Path(), "", NAV_PHONEPEER, aScenario.empty() ? "" : iFolder.File("scenario.json"),
            iFolder.File("peer.log"), aSocket ? iFolder.File("phone.sock") : "");
    }
    ~TPhoneOnStandIn() { iSession.reset(); }
    bool Run(const std::string& aCommand) { return iSession->Execute(aCommand) == 0; }
    // Connects and waits until both later sets finished their set-up.
    bool Connect() { return Run("connect") && Run("wait phone-book set ready") && Run("wait message set ready"); }
    const std::vector<std::string>& Lines() const { return iSession->iHost.iLines; }
    bool Printed(const std::string& aText, size_t aFrom = 0) const {
        for (size_t i = aFrom; i < Lines().size(); ++i) {
            if (Lines()[i].find(aText) != std::string::npos) return true;
        }
        return false;
    }
    // Lines that begin with aPrefix.
    size_t Count(const std::string& aPrefix) const {
        return size_t(std::count_if(Lines().begin(), Lines().end(),
                                    [&](const std::string& l) { return l.rfind(aPrefix, 0) == 0; }));
    }
    // The commands the phone received, from the stand-in's log.
    std::vector<std::string> Sent() const {
        std::vector<std::string> sent;
        std::istringstream log(iSession->PeerLog());
        for (std::string line; std::getline(log, line);) {
            if (line.rfind("<< ", 0) == 0) sent.push_back(line.substr(3));
        }
        return sent;
    }
    bool PhoneGot(const std::string& aCommand) const {
        const std::vector<std::string> sent = Sent();
        return std::find(sent.begin(), sent.end(), aCommand) != sent.end();
    }
    // Runs until the phone received a command that begins with aPrefix.
    bool WaitSent(const std::string& aPrefix, int aMs = 20000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(aMs);
        while (std::chrono::steady_clock::now() < end) {
            for (const std::string& s : Sent()) {
                if (s.rfind(aPrefix, 0) == 0) return true;
            }
            iSession->RunFor(20);
        }
        return false;
    }
    bluetooth_interface::CPhoneHandler& Phone() { return iSession->iPhone; }
    phonecli::TPhoneCliHost& Host() { return iSession->iHost; }

    TScratchFolder iFolder;
    std::unique_ptr<phonecli::TPhoneCliSession> iSession;
};

} // namespace phonetest
