// The receiver protocol's messages on top of its frames: every message is
// one frame whose first field is "MessageID" (an 8-bit value), then the
// message's own fields. The navigator asks for traffic (40), tunes (90),
// announces the countries it wants (20) and stops the receiver (30); the
// receiver sends traffic (10, up to 1,000 incident records as 72-byte
// big-endian blocks), the tuned frequency and station label (70), receiver
// information (80) and the stations it found (95). Texts travel as UTF-8;
// the device's 8-bit texts are ISO 8859-1 with the letters of Latin
// Extended-A written as a base letter and a diacritic byte.
//
// The client sends and dispatches the messages over one connection; the
// link (CRDSNavConnection) is what the tuner uses: it connects to the
// receiver process at 127.0.0.1:8888 and routes what arrives to the tuner.
#pragma once
#include <cstdint>
#include <string>

#include "traffic/receiver/Pxmp.h"

enum TPxmpMessageId : uint8_t {
    EPxmpTraffic = 10, EPxmpCountries = 20, EPxmpKill = 30, EPxmpRequestTraffic = 40, EPxmpCountryScan = 50,
    EPxmpResume = 60, EPxmpFrequency = 70, EPxmpReceiverInfo = 80, EPxmpSetFrequency = 90,
    EPxmpStationHistory = 95, EPxmpNoId = 255
};

constexpr int32_t KMaxTrafficRecords = 1000;
constexpr int32_t KTrafficBlockBytes = 72;
constexpr int32_t KMaxStations = 10;
constexpr int32_t KMaxFactories = 35;
constexpr const char* KReceiverAddress = "127.0.0.1:8888";
constexpr int64_t KReceiverConnectUs = 1000;

// One incident of a traffic message.
struct TRdsEventEntry {
    uint16_t iValue = 0;
    uint16_t iEventCode = 0;
    uint8_t iQuantifierType = 255;  // 255 none
    uint16_t iQuantifierValue = 0;
    int16_t iQuantifierExponent = 0;  // a power of ten
};

struct TRdsIncidentRecord {
    uint32_t iMessageNumber = 0;  // low 24 bits used
    uint8_t iCancelled = 0;
    int16_t iPrimaryLocation = 0;
    uint16_t iOffset = 0;         // 100 m
    uint8_t iExtraLength = 15;    // 100 m; 15 none
    uint8_t iExtent = 0;
    uint8_t iDirection = 0;       // 1 negative direction
    int8_t iLength = 0;           // km
    uint8_t iFirstSpeed = 0, iSecondSpeed = 0;  // km/h
    uint16_t iDelay = 0;          // minutes
    uint8_t iInverted = 0;
    TRdsEventEntry iEvents[4];
    int16_t iKind = 0;
    int8_t iRelativeSpeed = 0;    // percent of free flow
    uint8_t iLongLived = 0;       // 1: class 2
    char iTable[4] = {};
    uint8_t iLastFlag = 0;
};

// The 72-byte block of a record and back (the reader's fixed layout).
void UnpackIncidentBlock(const uint8_t* aBlock, TRdsIncidentRecord& aOut);
void PackIncidentBlock(const TRdsIncidentRecord& aRecord, uint8_t* aBlock);

// The device's 8-bit text as UTF-8 (each byte taken as its code point).
std::string DeviceTextToUtf8(const char* aText);
// UTF-8 as the device's 8-bit text, at most aCapacity - 1 bytes and a zero:
// false when the input bytes do not fit aCapacity.
bool Utf8ToDeviceText(const uint8_t* aBytes, uint32_t aLength, char* aOut, uint32_t aCapacity);

// One received or outgoing buffer; frees it when destroyed.
class CPelmarCommunicationMessage {
public:
    explicit CPelmarCommunicationMessage(PXMPBuffer* aBuffer) : iBuffer(aBuffer) {}
    ~CPelmarCommunicationMessage();
    CPelmarCommunicationMessage(const CPelmarCommunicationMessage&) = delete;
    CPelmarCommunicationMessage& operator=(const CPelmarCommunicationMessage&) = delete;
    PXMPBuffer* Buffer() const { return iBuffer; }
    // Each 1 on success; a getter that fails leaves its destination as it was.
    int32_t PutInt8(const char* aName, int8_t aValue);
    int32_t GetInt8(const char* aName, int8_t& aOut) const;
    int32_t PutUInt16(const char* aName, uint16_t aValue);
    int32_t GetUInt16(const char* aName, uint16_t& aOut) const;
    int32_t PutInt32(const char* aName, int32_t aValue);
    int32_t GetInt32(const char* aName, int32_t& aOut) const;
    int32_t PutText(const char* aName, const char* aText);
    int32_t GetText(const char* aName, char* aOut, uint32_t aCapacity) const;
    int32_t PutBytes(const char* aName, const void* aData, uint32_t aLength);
    int32_t GetBytes(const char* aName, void* aOut, uint32_t aCapacity) const;

private:
    PXMPBuffer* iBuffer;
};

class CPelmarCommunicationClient;

class CPXMPMessage {
public:
    virtual ~CPXMPMessage() = default;
    virtual uint8_t MessageId() const = 0;
    virtual int32_t ReadFields(CPelmarCommunicationMessage&) { return 1; }
    virtual int32_t WriteFields(CPelmarCommunicationMessage&) const { return 1; }
    // Builds the frame and sends it; 1 when the client's status is 0.
    int32_t Send(CPelmarCommunicationClient& aClient) const;
};

class CTrafficMessage : public CPXMPMessage {
public:
    CTrafficMessage() : iRecords(new TRdsIncidentRecord[KMaxTrafficRecords]) {}
    ~CTrafficMessage() override { delete[] iRecords; }
    CTrafficMessage(const CTrafficMessage&) = delete;
    CTrafficMessage& operator=(const CTrafficMessage&) = delete;
    uint8_t MessageId() const override { return EPxmpTraffic; }
    int32_t ReadFields(CPelmarCommunicationMessage& aMessage) override;
    int32_t WriteFields(CPelmarCommunicationMessage& aMessage) const override;
    // The records read (the count as announced, at most 1,000).
    int32_t RecordCount() const;
    int8_t iRemoveAll = 0;
    int32_t iCount = 0;
    TRdsIncidentRecord* iRecords;
};

class CAvailCntryMessage : public CPXMPMessage {
public:
    uint8_t MessageId() const override { return EPxmpCountries; }
    int32_t ReadFields(CPelmarCommunicationMessage& aMessage) override;
    int32_t WriteFields(CPelmarCommunicationMessage& aMessage) const override;
    int8_t iListLength = 0;  // with its terminating zero
    char iList[256] = {};
    char iCountry[4] = {};
    int8_t iIsUsa = 0;
};

class CKillMessage : public CPXMPMessage {
public:
    uint8_t MessageId() const override { return EPxmpKill; }
};
class CReqTrafficInfoMessage : public CPXMPMessage {
public:
    uint8_t MessageId() const override { return EPxmpRequestTraffic; }
};
class CCountryScanMessage : public CPXMPMessage {
public:
    uint8_t MessageId() const override { return EPxmpCountryScan; }
};
class COnResumeMessage : public CPXMPMessage {
public:
    uint8_t MessageId() const override { return EPxmpResume; }
};

class CRDSFreqMessage : public CPXMPMessage {
public:
    uint8_t MessageId() const override { return EPxmpFrequency; }
    int32_t ReadFields(CPelmarCommunicationMessage& aMessage) override;
    int32_t WriteFields(CPelmarCommunicationMessage& aMessage) const override;
    int32_t iFrequency = -1;  // 10 kHz
    char iLabel[9] = {};
};

class CReceiverInfoMessage : public CPXMPMessage {
public:
    uint8_t MessageId() const override { return EPxmpReceiverInfo; }
    int32_t ReadFields(CPelmarCommunicationMessage& aMessage) override;
    int32_t WriteFields(CPelmarCommunicationMessage& aMessage) const override;
    int32_t iReceiver = -1;
    int32_t iPxReceiver = -1;
};

class CSetFrequencyMessage : public CPXMPMessage {
public:
    uint8_t MessageId() const override { return EPxmpSetFrequency; }
    int32_t ReadFields(CPelmarCommunicationMessage& aMessage) override;
    int32_t WriteFields(CPelmarCommunicationMessage& aMessage) const override;
    int32_t iFrequency = 0;
};

class CStationHistoryMessage : public CPXMPMessage {
public:
    uint8_t MessageId() const override { return EPxmpStationHistory; }
    int32_t ReadFields(CPelmarCommunicationMessage& aMessage) override;
    int32_t WriteFields(CPelmarCommunicationMessage& aMessage) const override;
    int32_t iByteLength = 0;  // at most 20
    uint16_t iStations[KMaxStations] = {};
};

class IPXMPMessageFactory {
public:
    virtual ~IPXMPMessageFactory() = default;
    virtual CPXMPMessage* CreateMessage() = 0;
    virtual uint8_t MessageId() = 0;
};

template <class T> class CPXMPMessageFactory : public IPXMPMessageFactory {
public:
    CPXMPMessage* CreateMessage() override { return new T; }
    uint8_t MessageId() override { return T().MessageId(); }
};

// At most 35 factories; the first of an id answers.
class CPXMPFactoryRegistry {
public:
    void Clear() { iCount = 0; }
    void RegisterFactory(IPXMPMessageFactory* aFactory) {
        if (aFactory && iCount < KMaxFactories) iFactories[iCount++] = aFactory;
    }
    IPXMPMessageFactory* FindFactory(uint8_t aId) const;
    int32_t Count() const { return iCount; }

private:
    IPXMPMessageFactory* iFactories[KMaxFactories] = {};
    int32_t iCount = 0;
};

class EventHandlerInterface {
public:
    virtual ~EventHandlerInterface() = default;
    // The message is deleted afterwards unless the handler clears aDeleteAfter.
    virtual void OnMessage(CPXMPMessage& aMessage, CPelmarCommunicationClient& aClient, int32_t& aDeleteAfter) = 0;
};

class CPelmarCommunication {
public:
    int32_t iStatus = 0;  // the last send or receive code
};

class CPelmarCommunicationClient : public CPelmarCommunication {
public:
    explicit CPelmarCommunicationClient(CPXMPFactoryRegistry& aRegistry) : iRegistry(aRegistry) {}
    ~CPelmarCommunicationClient() { Close(); }
    int32_t Create(uint32_t aIdentity1, uint32_t aIdentity2);
    int32_t Connect(const char* aAddress, int64_t aTimeout);
    void Close();
    void SetHandler(EventHandlerInterface* aHandler) { iHandler = aHandler; }
    // 1 when a complete message arrived (never waits).
    int32_t Poll();
    // Hands the received message to the handler: 1 when one was made.
    int32_t Dispatch();
    PXMPConnection* Connection() const { return iConnection; }

private:
    CPXMPFactoryRegistry& iRegistry;
    EventHandlerInterface* iHandler = nullptr;
    PXMPConnection* iConnection = nullptr;
    PXMPBuffer* iReceived = nullptr;
};

// What the link hands the tuner.
class MRdsNavMessages {
public:
    virtual ~MRdsNavMessages() = default;
    virtual void OnTrafficMessage(const CTrafficMessage& aMessage) = 0;
    virtual void OnFrequencyMessage(int32_t aFrequency, const char* aLabel) = 0;
    virtual void OnReceiverInfo(int32_t aReceiver, int32_t aPxReceiver) = 0;
    virtual void OnStationHistory(const CStationHistoryMessage& aMessage) = 0;
};

class CRDSNavEventHandler : public EventHandlerInterface {
public:
    explicit CRDSNavEventHandler(MRdsNavMessages& aTuner) : iTuner(aTuner) {}
    void OnMessage(CPXMPMessage& aMessage, CPelmarCommunicationClient& aClient, int32_t& aDeleteAfter) override;

private:
    MRdsNavMessages& iTuner;
};

class CRDSNavConnection {
public:
    explicit CRDSNavConnection(MRdsNavMessages& aTuner);
    int32_t Open();
    int32_t Connect();
    void Poll();
    int32_t RequestTrafficInfo();
    int32_t SetFrequency(int32_t aFrequency);
    int32_t SendCountries(int32_t aLength, const char* aList, const char* aCountry, int32_t aIsUsa);
    int32_t SendKill();
    void Disconnect();
    int32_t IsConnected() const { return iConnected; }
    CPelmarCommunicationClient& Client() { return iClient; }
    // Where the link connects (the receiver process's port; tests move it).
    void SetAddress(const std::string& aAddress) { iAddress = aAddress; }

private:
    CPXMPFactoryRegistry iRegistry;
    CPelmarCommunicationClient iClient;
    CPXMPMessageFactory<CTrafficMessage> iTrafficFactory;
    CPXMPMessageFactory<CAvailCntryMessage> iCountriesFactory;
    CPXMPMessageFactory<CRDSFreqMessage> iFrequencyFactory;
    CPXMPMessageFactory<CReceiverInfoMessage> iReceiverFactory;
    CPXMPMessageFactory<CStationHistoryMessage> iStationsFactory;
    CRDSNavEventHandler iHandler;
    int32_t iConnected = 0;
    CReqTrafficInfoMessage iRequest;
    CKillMessage iKill;
    COnResumeMessage iResume;
    CAvailCntryMessage iCountries;
    CCountryScanMessage iScan;
    CSetFrequencyMessage iSetFrequency;
    CStationHistoryMessage iStations;
    std::string iAddress = KReceiverAddress;
};
