// The local stand-in of the online services (tools/servicestub), started on
// a free loopback port for a test and stopped at its end; its control
// endpoints queue answers and read back what it was asked.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Http.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/support/LocalPeer.h"

namespace services_test {

class TServiceStub {
public:
    // aArguments: further options of the stub ("--session-key", ...).
    explicit TServiceStub(const std::vector<std::string>& aArguments) {
        const std::string portFile = iFolder.Os("port");
        std::vector<std::string> words = {"python3", std::string(NAV_SOURCE_DIR) + "/tools/servicestub/servicestub.py",
                                          "--port", "0", "--port-file", portFile};
        words.insert(words.end(), aArguments.begin(), aArguments.end());
        iPeer = std::make_unique<test::TLocalPeer>(words, portFile, true);
        iPort = iPeer->Port();
        iSession.Open();
    }
    TServiceStub(const TServiceStub&) = delete;
    TServiceStub& operator=(const TServiceStub&) = delete;

    int32_t Port() const { return iPort; }
    std::string HostAndPort() const { return "127.0.0.1:" + std::to_string(iPort); }

    // POSTs aBody to /_stub/<aWhat>: the reply body; the HTTP status and the
    // X-Stub-Decoded header are not needed by the tests that use this.
    std::string Control(const std::string& aWhat, const std::string& aBody = "", int32_t* aStatus = nullptr) {
        const std::string url = "http://" + HostAndPort() + "/_stub/" + aWhat;
        platform::THttpRequest request;
        request.iUrl = url.c_str();
        request.iPost = true;
        request.iBody = reinterpret_cast<const uint8_t*>(aBody.data());
        request.iBodyLength = int32_t(aBody.size());
        request.iIdleLimitMs = 10000;
        TCollect collect;
        int32_t status = 0;
        iSession.ClearCancel();
        iSession.Perform(request, collect, status);
        if (aStatus) *aStatus = status;
        return collect.iText;
    }
    void Answers(const std::string& aJsonList) { Control("answers", aJsonList); }
    void Reset() { Control("reset"); }
    std::vector<std::string> Log() {
        std::vector<std::string> lines;
        const std::string text = Control("log");
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }

private:
    struct TCollect : platform::IHttpReceiver {
        bool OnBody(const uint8_t* aBytes, int32_t aLength) override {
            iText.append(reinterpret_cast<const char*>(aBytes), size_t(aLength));
            return true;
        }
        std::string iText;
    };

    test::TTempFolder iFolder;
    std::unique_ptr<test::TLocalPeer> iPeer;
    int32_t iPort = 0;
    platform::CHttpSession iSession;
};

// The text of a string field of a log line ("" when absent).
inline std::string JsonField(const std::string& aLine, const std::string& aKey) {
    const std::string tag = "\"" + aKey + "\": \"";
    const size_t at = aLine.find(tag);
    if (at == std::string::npos) return "";
    std::string out;
    for (size_t i = at + tag.size(); i < aLine.size() && aLine[i] != '"'; ++i) {
        if (aLine[i] == '\\' && i + 1 < aLine.size()) ++i;
        out += aLine[i];
    }
    return out;
}

inline bool JsonFlag(const std::string& aLine, const std::string& aKey) {
    return aLine.find("\"" + aKey + "\": true") != std::string::npos;
}

} // namespace services_test
