// The service directory: turns a service id (1 to 33) into the address of
// the server that offers it, from a directory text the directory server
// sends. The text is lines ended by a line feed; a block is a header line
// naming a service, then "key|value" entries up to an empty line. Several
// entries may match one service and key: a lookup picks one of them by the
// clock, so that they share the load.
//
// The directory itself lives at the address of "servicediscovery.txt" (file
// 48: a host line and a path line) when the data folder has it, else at a
// built-in address; "ambroskdiscovery.txt" (file 49) names the back end's.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/text/Tdes.h"

class CDataConnection;
class CRequest;
class CSerialStream;
class MServicesHost;

class CServiceDiscovery : public CBase {
public:
    static constexpr int32_t KDirectoryFile = 48;
    static constexpr int32_t KBackEndDirectoryFile = 49;
    static constexpr int32_t KDirectoryService = 16;
    static constexpr int32_t KResultSize = 256;
    // The host of the built-in addresses is a deployment setting: a name
    // that resolves nowhere until a deployment names its own.
    static constexpr const char* KDefaultHost = "directory.navigator.invalid";

    ~CServiceDiscovery() override;
    void SetHost(MServicesHost* aHost) { iHost = aHost; }

    // The directory request: service 16, reply kind 1, on that connection,
    // with the query "u=" and the URL-encoded client identity.
    void BuildRequest(CRequest& aRequest, CDataConnection* aConnection);
    // Replaces the directory text: 1, or 0 when memory ran out (the old one kept).
    int32_t SetText(const uint8_t* aBytes, int32_t aLength);
    bool HasText() const { return iText != nullptr; }
    const char* Text() const { return iText ? iText : ""; }
    // Forgets the directory (the identity manager also clears the session key
    // and the push-channel data with it).
    void Clear();
    void Serialize(CSerialStream& aStream);
    // 2 when "servicediscovery.txt" exists in the data folder, else 1.
    int32_t DirectorySource() const;
    const Tdes& DirectoryUrl(int32_t aFile);
    const Tdes& Lookup(const Tdes& aName, const Tdes& aKey);
    void ServiceName(int32_t aService, Tdes& aOut) const;
    void KeyName(int32_t aService, Tdes& aOut) const;
    const Tdes& ServiceUrl(int32_t aService);
    int32_t ServiceIdFor(const Tdes& aName, const Tdes& aKey) const;
    static int32_t PushCodeToService(int32_t aCode);
    static int32_t ServiceToPushCode(int32_t aService);

    // The traffic service's name and key (the first two lines of "traffic.dat").
    void SetTrafficNames(const Tdes& aName, const Tdes& aKey);

    // Where the back-end services manager keeps the back end's address
    // (looked up for "AMBROSK" with the back end switched on).
    void SetBackEndAddress(const Tdes& aAddress) { iBackEndAddress.Copy(aAddress); }

private:
    MServicesHost* iHost = nullptr;
    char* iText = nullptr;
    int32_t iTextLength = 0;
    Tbuf<KResultSize> iResult;
    Tbuf<33> iTrafficName;
    Tbuf<33> iTrafficKey;
    Tbuf<KResultSize> iBackEndAddress;
};
