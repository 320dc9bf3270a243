// What every typed interface class and every proxy shares. The interface
// classes themselves (I<Name>Female, I<Name>Male), their records and the 28
// proxies are written out from the method table into Generated.h; this file
// holds the base they are built on.
//
// A proxy stands for a remote end: each method of the side it stands for
// codes one message from the catalogue and sends it; each received message
// of the other side's methods is decoded and delivered to the local object
// registered with the proxy, as a typed call.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/active/Base.h"
#include "reflection/core/Interfaces.h"
#include "reflection/interfaces/Marshal.h"

namespace reflection {

// The common base of every interface class, so that the registry can keep
// local objects of any interface; it adds nothing but the virtual destructor.
class IInterfaceSide {
public:
    virtual ~IInterfaceSide() = default;
};

// A list argument: a count and that many elements (absent only when the
// count is 0).
template <class T> struct TList {
    uint8_t iCount = 0;
    const T* iItems = nullptr;
};

// Storage of one received message's decoded lists and records, alive until
// the peer's method has returned.
class CDecodeStore {
public:
    template <class T> T* Make(size_t aCount) {
        if (aCount == 0) return nullptr;
        std::shared_ptr<T[]> items(new T[aCount]());
        T* at = items.get();
        iKept.push_back(std::move(items));
        return at;
    }

private:
    std::vector<std::shared_ptr<void>> iKept;
};

// --- the conversions the written-out proxies use between their typed
// arguments and the values the marshalling codes.

template <class T> TValue IntValue(T aValue) {
    if constexpr (std::is_same_v<T, bool>) return TValue::Int(aValue ? 1 : 0);
    else if constexpr (std::is_signed_v<T>) return TValue::Int(uint64_t(int64_t(aValue)));
    else return TValue::Int(uint64_t(aValue));
}
template <class T> T IntOf(const TValue& aValue) {
    if constexpr (std::is_same_v<T, bool>) return aValue.iInt != 0;
    else return T(aValue.iInt);
}

// An absent text is refused by the coding.
inline TValue TextValue(const char* aText) { return aText ? TValue::Text(aText) : TValue::Absent(); }
inline const char* TextOf(const TValue& aValue) { return aValue.iBytes.c_str(); }
// A text held as a length byte and its bytes.
inline TValue ShortTextValue(const uint8_t* aHeld) {
    return TValue::Text(std::string(reinterpret_cast<const char*>(aHeld + 1), aHeld[0]));
}
inline void ShortTextOf(const TValue& aValue, uint8_t* aHeld) {
    const size_t length = aValue.iBytes.size() < 255 ? aValue.iBytes.size() : 255;
    aHeld[0] = uint8_t(length);
    std::memcpy(aHeld + 1, aValue.iBytes.data(), length);
}
inline TValue BytesValue(const uint8_t* aBytes, uint32_t aCount) {
    return aBytes ? TValue::Text(std::string(reinterpret_cast<const char*>(aBytes), aCount)) : TValue::Absent();
}
inline const uint8_t* BytesOf(const TValue& aValue) { return reinterpret_cast<const uint8_t*>(aValue.iBytes.data()); }

template <class T, class F> TValue ListValue(const TList<T>& aList, F aEach) {
    if (aList.iCount != 0 && !aList.iItems) {
        TValue missing = TValue::Absent();  // a count without elements
        missing.iInt = aList.iCount;
        return missing;
    }
    std::vector<TValue> items;
    items.reserve(aList.iCount);
    for (uint32_t i = 0; i < aList.iCount; ++i) items.push_back(aEach(aList.iItems[i]));
    return TValue::Of(std::move(items));
}
template <class T, class F> TList<T> ListOf(const TValue& aValue, CDecodeStore& aStore, F aEach) {
    TList<T> list;
    T* items = aStore.Make<T>(aValue.iItems.size());
    for (size_t i = 0; i < aValue.iItems.size(); ++i) aEach(aValue.iItems[i], items[i]);
    list.iCount = uint8_t(aValue.iItems.size());
    list.iItems = items;
    return list;
}

template <class T, class F> TValue OptionalValue(const T* aValue, F aEach) {
    return aValue ? TValue::Optional(aEach(*aValue)) : TValue::Absent();
}
inline TValue OptionalText(const char* aText) { return aText ? TValue::Optional(TValue::Text(aText)) : TValue::Absent(); }
inline bool Present(const TValue& aValue) { return aValue.iPresent && !aValue.iItems.empty(); }
template <class T, class F> const T* OptionalOf(const TValue& aValue, CDecodeStore& aStore, F aEach) {
    if (!Present(aValue)) return nullptr;
    T* value = aStore.Make<T>(1);
    aEach(aValue.iItems[0], *value);
    return value;
}
inline const char* OptionalTextOf(const TValue& aValue) {
    return Present(aValue) ? aValue.iItems[0].iBytes.c_str() : nullptr;
}
// A record argument, decoded into the store.
template <class T> const T* RecordOf(const TValue& aValue, CDecodeStore& aStore) {
    T* record = aStore.Make<T>(1);
    FromValue(aValue, *record, aStore);
    return record;
}

// The part of every proxy that does not depend on its interface: the
// connection, the registered peer, sending and the reading of a received
// message's header. The written-out classes add the typed methods.
class CInterfaceProxy : public CBase, public IProxy, public IConnectionCallback {
public:
    CInterfaceProxy(uint16_t aInterface, int32_t aRole) : iInterface(aInterface), iRole(aRole) {}
    // Reports the peer gone and clears the callback when attached; the
    // pairing is the registry's to undo first.
    ~CInterfaceProxy() override;

    uint16_t Interface() const { return iInterface; }
    int32_t Role() const { return iRole; }
    IConnection* Connection() const { return iConnection; }
    IInterfaceSide* PeerSide() const { return iPeer; }

    void Attach(IConnection* aConnection) override;
    IConnection* Detach() override;

    // Codes one method of the side this proxy stands for and sends it:
    // KReflectionOk, KReflectionNoConnection unattached, KReflectionCoding,
    // or KReflectionNotSent when the connection did not take it (or the
    // method is not one of this side's).
    int32_t Send(const TMethodRow& aMethod, const TArguments& aArguments);
    int32_t Send(const char* aMethod, const TArguments& aArguments);

    // KReflectionOk delivered and accepted; KReflectionNotSent no peer,
    // another interface, a method this proxy does not deliver, undecodable,
    // or the peer refused; KReflectionRefused a length over its maximum.
    int32_t OnUnmarshall(const uint8_t* aBytes, uint32_t aLength) override;

    // This proxy as the interface class of the side it stands for.
    virtual IInterfaceSide* AsSide() = 0;
    // Pairs the proxy with a local object of the other side (an object of
    // the interface class the proxy delivers to): a Female proxy is handed
    // to the local Male's RegisterPeer, a Male proxy registers the local
    // Female itself. Unpairing undoes it the same way.
    virtual int32_t PairWithLocal(IInterfaceSide* aLocal) = 0;
    virtual int32_t UnpairFromLocal(IInterfaceSide* aLocal) = 0;

protected:
    int32_t SendNumber(uint8_t aMethod, const TArguments& aArguments);
    // Stores a new peer and reports it to the connection: false when it is
    // null or the one already registered.
    bool StorePeer(IInterfaceSide* aPeer);
    // Reports the peer gone to the connection and forgets it.
    void ForgetPeer();
    // Calls the peer's typed method for a decoded message of the other side.
    virtual int32_t Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) = 0;

private:
    uint16_t iInterface;
    int32_t iRole;
    IConnection* iConnection = nullptr;
    IInterfaceSide* iPeer = nullptr;
};

} // namespace reflection
