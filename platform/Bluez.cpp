/*
 * Talks to the Bluetooth service over a private bus connection and mirrors its objects into the
 * client's adapter state and device list. Connect subscribes to the service's signals, then takes
 * one snapshot of the objects; from then on Pump must be called regularly, since it alone
 * dispatches signals and agent calls and collects replies. The snapshot, the signals and the
 * re-read after pairing end in the same ReadAdapter and ReadDevice. A request leaves a pending
 * call in TPrivate and a running result in the client, which Pump later turns into done or failed.
 * Pairing is a chain of such calls moved on by StepPairing, while OnAgentCall answers the
 * service's questions in between.
 */
#include "platform/Bluez.h"
#include "platform/DbusMessages.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <dbus/dbus.h>

namespace platform {

namespace {

constexpr const char* KService = "org.bluez";
constexpr const char* KAdapterInterface = "org.bluez.Adapter1";
constexpr const char* KDeviceInterface = "org.bluez.Device1";
constexpr const char* KAgentInterface = "org.bluez.Agent1";
constexpr const char* KAgentManagerInterface = "org.bluez.AgentManager1";
constexpr const char* KPropertiesInterface = "org.freedesktop.DBus.Properties";
constexpr const char* KObjectManagerInterface = "org.freedesktop.DBus.ObjectManager";
constexpr const char* KAgentPath = "/pairing/agent";
constexpr const char* KRejected = "org.bluez.Error.Rejected";
constexpr int KCallTimeoutMs = 25000;
// Pair is answered only once the pairing has ended, agent questions included, so it gets more time
// than the other calls.
constexpr int KPairTimeoutMs = 60000;
// Bounds the wait for the object list in Connect, where the caller is blocked; the calls sent
// later are polled instead.
constexpr int KStartTimeoutMs = 2000;

// One property value of the few kinds the service's objects carry.
struct TValue {
    int iType = DBUS_TYPE_INVALID;
    std::string iText;
    uint32_t iNumber = 0;
    std::vector<std::string> iTexts;
};

// The iterator must stand on a variant, which ForEachProperty checks before calling. The texts
// libdbus hands out belong to the message, so they are copied into aOut and outlive it.
void ReadVariant(DBusMessageIter& aVariant, TValue& aOut) {
    DBusMessageIter inner;
    dbus_message_iter_recurse(&aVariant, &inner);
    aOut.iType = dbus_message_iter_get_arg_type(&inner);
    switch (aOut.iType) {
        case DBUS_TYPE_STRING:
        case DBUS_TYPE_OBJECT_PATH: {
            const char* text = nullptr;
            dbus_message_iter_get_basic(&inner, &text);
            aOut.iText = text ? text : "";
            break;
        }
        case DBUS_TYPE_BOOLEAN: {
            // libdbus writes a 32-bit dbus_bool_t here, so a C++ bool would be too small to
            // receive it.
            dbus_bool_t value = FALSE;
            dbus_message_iter_get_basic(&inner, &value);
            aOut.iNumber = value ? 1 : 0;
            break;
        }
        case DBUS_TYPE_UINT32:
        case DBUS_TYPE_INT32: {
            // Signed values keep their bit pattern: an INT32 of -1 is stored as 4294967295.
            uint32_t value = 0;
            dbus_message_iter_get_basic(&inner, &value);
            aOut.iNumber = value;
            break;
        }
        case DBUS_TYPE_UINT16:
        case DBUS_TYPE_INT16: {
            // The value is read at its own width of 16 bits and widened with zeros, so an INT16 of
            // -1 becomes 65535, not 4294967295.
            uint16_t value = 0;
            dbus_message_iter_get_basic(&inner, &value);
            aOut.iNumber = value;
            break;
        }
        case DBUS_TYPE_ARRAY: {
            // An array of another element type keeps iType as array with iTexts empty, so a
            // visitor sees it as an empty list.
            if (dbus_message_iter_get_element_type(&inner) != DBUS_TYPE_STRING) break;
            DBusMessageIter items;
            dbus_message_iter_recurse(&inner, &items);
            while (dbus_message_iter_get_arg_type(&items) == DBUS_TYPE_STRING) {
                const char* text = nullptr;
                dbus_message_iter_get_basic(&items, &text);
                aOut.iTexts.emplace_back(text ? text : "");
                dbus_message_iter_next(&items);
            }
            break;
        }
        default: break;
    }
}

// Calls aVisit(name, value) for every entry of an a{sv}.
template <class F> void ForEachProperty(DBusMessageIter& aDict, F aVisit) {
    // Anything but an array is taken as having no properties, so callers can pass an iterator
    // without checking its type. An entry whose key is no string or whose value is no variant is
    // skipped and the walk goes on.
    if (dbus_message_iter_get_arg_type(&aDict) != DBUS_TYPE_ARRAY) return;
    DBusMessageIter entries;
    dbus_message_iter_recurse(&aDict, &entries);
    while (dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY) {
        DBusMessageIter entry;
        dbus_message_iter_recurse(&entries, &entry);
        if (dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_STRING) {
            const char* name = nullptr;
            dbus_message_iter_get_basic(&entry, &name);
            dbus_message_iter_next(&entry);
            if (dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_VARIANT) {
                TValue value;
                ReadVariant(entry, value);
                aVisit(std::string(name ? name : ""), value);
            }
        }
        dbus_message_iter_next(&entries);
    }
}

// Returns null when memory runs out. The caller owns the message until it passes it to Send, which
// releases it.
DBusMessage* NewCall(const std::string& aPath, const char* aInterface, const char* aMethod) {
    return dbus_message_new_method_call(KService, aPath.c_str(), aInterface, aMethod);
}

} // namespace

// The bus side of the client: the connection, the calls under way and the pairing step. libdbus
// holds its address as callback data, so it must stay at one place until the destructor has
// removed the filter and the object path.
struct CBluezClient::TPrivate {
    // The value names the call whose reply iPairCall waits for: RegisterAgent,
    // RequestDefaultAgent, Pair, then GetAll. StepPairing reads the reply according to it, so the
    // step and the call have to be changed together.
    enum class EPairStep { KNone, KRegistering, KDefaulting, KPairing, KRefreshing };

    CBluezClient& iOwner;
    // Stays null in a client made by NewUnconnected; IsConnected then returns false, which keeps
    // the requests from using it.
    DBusConnection* iConnection = nullptr;
    // At most one call of a kind is under way, and null means none. A new request drops the older
    // call first, so a late reply can't be taken for the new one.
    DBusPendingCall* iPowerCall = nullptr;
    // The state asked for by iPowerCall. The reply to Set carries no value, so Pump copies this
    // one into iPowered on success.
    bool iPowerTarget = false;
    DBusPendingCall* iDiscoveryCall = nullptr;
    DBusPendingCall* iPairCall = nullptr;
    EPairStep iPairStep = EPairStep::KNone;
    // Set once registration succeeded or the service said the agent exists already; later pairings
    // then begin with Pair directly.
    bool iAgentRegistered = false;

    explicit TPrivate(CBluezClient& aOwner) : iOwner(aOwner) {}

    ~TPrivate() {
        // Pending calls go first, while the connection they belong to still exists.
        for (DBusPendingCall** call : {&iPowerCall, &iDiscoveryCall, &iPairCall}) Drop(*call);
        if (iConnection) {
            // The filter and the object path carry this as their data, so both are taken off
            // before the object is gone.
            dbus_connection_remove_filter(iConnection, &TPrivate::Filter, this);
            dbus_connection_unregister_object_path(iConnection, KAgentPath);
            // A private connection must be closed by its owner before the last reference is
            // released; libdbus does not do it on unref.
            dbus_connection_close(iConnection);
            dbus_connection_unref(iConnection);
        }
    }

    // Abandons a call: once cancelled, its reply is no longer delivered. The pointer is taken by
    // reference so that the field is null afterwards and a second Drop does nothing.
    static void Drop(DBusPendingCall*& aCall) {
        if (!aCall) return;
        dbus_pending_call_cancel(aCall);
        dbus_pending_call_unref(aCall);
        aCall = nullptr;
    }

    // Sends a call whose reply is waited for in Pump.
    DBusPendingCall* Send(DBusMessage* aMessage, int aTimeoutMs) {
        if (!aMessage) return nullptr;
        DBusPendingCall* call = nullptr;
        // libdbus can also return true with a null call when the connection is closed, so callers
        // test the returned pointer.
        if (!dbus_connection_send_with_reply(iConnection, aMessage, &call, aTimeoutMs)) call = nullptr;
        dbus_message_unref(aMessage);
        // Writes the message out now; otherwise it could sit in the queue until the next Pump.
        dbus_connection_flush(iConnection);
        return call;
    }

    // The reply of a completed call (owned by the caller), null while it
    // runs; the call is released once it has completed.
    static DBusMessage* TakeReply(DBusPendingCall*& aCall) {
        // Null has two meanings, no call at all or one still running, and the callers treat both
        // as nothing to do yet. A call that timed out counts as completed, with an error reply
        // made by libdbus.
        if (!aCall || !dbus_pending_call_get_completed(aCall)) return nullptr;
        DBusMessage* reply = dbus_pending_call_steal_reply(aCall);
        dbus_pending_call_unref(aCall);
        aCall = nullptr;
        return reply;
    }

    static bool IsError(DBusMessage* aReply) {
        return !aReply || dbus_message_get_type(aReply) == DBUS_MESSAGE_TYPE_ERROR;
    }

    // The device of that path; a new one unless the list is full (null).
    TBluezDevice* DeviceAt(const std::string& aPath) {
        for (TBluezDevice& device : iOwner.iDevices) {
            if (device.iPath == aPath) return &device;
        }
        // With 256 devices held, the 257th path gives null and its properties are dropped, while
        // devices already listed are still updated.
        if (int32_t(iOwner.iDevices.size()) >= KMaxDevices) return nullptr;
        iOwner.iDevices.emplace_back();
        iOwner.iDevices.back().iPath = aPath;
        return &iOwner.iDevices.back();
    }

    // Merges properties into the device. A property that is absent or of an unexpected type leaves
    // its field as it was, which matters because PropertiesChanged carries only what changed. A
    // change for a path not listed yet adds a device holding just those values.
    void ReadDevice(const std::string& aPath, DBusMessageIter& aProperties) {
        TBluezDevice* found = DeviceAt(aPath);
        if (!found) return;
        TBluezDevice& device = *found;
        // The alias is kept aside because the entries may come in any order: with Alias \"Desk\"
        // ahead of Name \"Phone\", the name must still end as \"Phone\".
        std::string alias;
        ForEachProperty(aProperties, [&](const std::string& aName, const TValue& aValue) {
            if (aName == "Address" && aValue.iType == DBUS_TYPE_STRING) device.iAddress = aValue.iText;
            else if (aName == "Name" && aValue.iType == DBUS_TYPE_STRING) device.iName = aValue.iText;
            else if (aName == "Alias" && aValue.iType == DBUS_TYPE_STRING) alias = aValue.iText;
            else if (aName == "Class" && aValue.iType == DBUS_TYPE_UINT32) device.iClass = aValue.iNumber;
            else if (aName == "Paired" && aValue.iType == DBUS_TYPE_BOOLEAN) device.iPaired = aValue.iNumber != 0;
            else if (aName == "UUIDs" && aValue.iType == DBUS_TYPE_ARRAY) {
                // The property holds the whole list, so the old services are replaced rather than
                // added to.
                device.iServices.clear();
                for (const std::string& uuid : aValue.iTexts) {
                    const uint16_t service = ServiceClassOfUuid(uuid.c_str());
                    // Zero means a UUID outside the Bluetooth base, such as a vendor's own, and
                    // has no 16-bit form to keep.
                    if (service) device.iServices.push_back(service);
                }
            }
        });
        if (device.iName.empty()) device.iName = alias;
        // Counted once per update read, even when no value differs, so a change of the counter
        // means news arrived, not that a field changed.
        ++device.iChanges;
    }

    void ReadAdapter(const std::string& aPath, DBusMessageIter& aProperties) {
        // The first adapter met is adopted for the client's lifetime, and properties of other
        // adapters are ignored. Connect relies on this: a path still empty after the snapshot
        // means there is no adapter.
        if (iOwner.iAdapterPath.empty()) iOwner.iAdapterPath = aPath;
        if (aPath != iOwner.iAdapterPath) return;
        ForEachProperty(aProperties, [&](const std::string& aName, const TValue& aValue) {
            if (aValue.iType != DBUS_TYPE_BOOLEAN) return;
            if (aName == "Powered") iOwner.iPowered = aValue.iNumber != 0;
            else if (aName == "Discovering") iOwner.iDiscovering = aValue.iNumber != 0;
        });
    }

    // An a{sa{sv}} of one object.
    void ReadInterfaces(const std::string& aPath, DBusMessageIter& aInterfaces) {
        if (dbus_message_iter_get_arg_type(&aInterfaces) != DBUS_TYPE_ARRAY) return;
        DBusMessageIter entries;
        dbus_message_iter_recurse(&aInterfaces, &entries);
        while (dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY) {
            DBusMessageIter entry;
            dbus_message_iter_recurse(&entries, &entry);
            const char* name = nullptr;
            if (dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_STRING) {
                dbus_message_iter_get_basic(&entry, &name);
                dbus_message_iter_next(&entry);
                if (name && std::strcmp(name, KAdapterInterface) == 0) ReadAdapter(aPath, entry);
                else if (name && std::strcmp(name, KDeviceInterface) == 0) ReadDevice(aPath, entry);
            }
            dbus_message_iter_next(&entries);
        }
    }

    // Unpacks one level more than ReadInterfaces: object paths mapped to their interfaces. Devices
    // missing from the reply are not removed, so it adds and updates only.
    void ReadManagedObjects(DBusMessage* aReply) {
        DBusMessageIter top;
        if (!dbus_message_iter_init(aReply, &top) || dbus_message_iter_get_arg_type(&top) != DBUS_TYPE_ARRAY) return;
        DBusMessageIter objects;
        dbus_message_iter_recurse(&top, &objects);
        while (dbus_message_iter_get_arg_type(&objects) == DBUS_TYPE_DICT_ENTRY) {
            DBusMessageIter entry;
            dbus_message_iter_recurse(&objects, &entry);
            if (dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_OBJECT_PATH) {
                const char* path = nullptr;
                dbus_message_iter_get_basic(&entry, &path);
                dbus_message_iter_next(&entry);
                ReadInterfaces(path ? path : "", entry);
            }
            dbus_message_iter_next(&objects);
        }
    }

    // Uses no connection, which is why ReadServiceMessages can feed it messages in a client
    // without a bus.
    void OnSignal(DBusMessage* aMessage) {
        // PropertiesChanged concerns the object that sent it, so its path is in the message
        // header; the two object manager signals name the object in their first argument instead.
        const char* path = dbus_message_get_path(aMessage);
        DBusMessageIter args;
        if (!dbus_message_iter_init(aMessage, &args)) return;
        if (dbus_message_is_signal(aMessage, KObjectManagerInterface, "InterfacesAdded")) {
            if (dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_OBJECT_PATH) return;
            const char* object = nullptr;
            dbus_message_iter_get_basic(&args, &object);
            dbus_message_iter_next(&args);
            ReadInterfaces(object ? object : "", args);
        } else if (dbus_message_is_signal(aMessage, KObjectManagerInterface, "InterfacesRemoved")) {
            if (dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_OBJECT_PATH) return;
            const char* object = nullptr;
            dbus_message_iter_get_basic(&args, &object);
            auto& devices = iOwner.iDevices;
            for (auto it = devices.begin(); it != devices.end(); ++it) {
                if (object && it->iPath == object) {
                    // Erasing invalidates the iterator, so the loop has to stop here. One match is
                    // enough, since DeviceAt keeps paths unique.
                    devices.erase(it);
                    break;
                }
            }
        } else if (dbus_message_is_signal(aMessage, KPropertiesInterface, "PropertiesChanged") && path) {
            if (dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING) return;
            const char* interface = nullptr;
            dbus_message_iter_get_basic(&args, &interface);
            dbus_message_iter_next(&args);
            // After the interface name, args stands on the dictionary of changed values. The list
            // of invalidated names that follows it is not read.
            if (interface && std::strcmp(interface, KDeviceInterface) == 0) ReadDevice(path, args);
            else if (interface && std::strcmp(interface, KAdapterInterface) == 0) ReadAdapter(path, args);
        }
    }

    static DBusHandlerResult Filter(DBusConnection*, DBusMessage* aMessage, void* aData) {
        if (dbus_message_get_type(aMessage) == DBUS_MESSAGE_TYPE_SIGNAL)
            static_cast<TPrivate*>(aData)->OnSignal(aMessage);
        // Signals are only watched, so they are passed on to whatever else handles messages on
        // this connection.
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }

    // ---- the agent: it answers for the device being paired only

    void Reply(DBusMessage* aCall, DBusMessage* aReply) {
        if (!aReply) return;
        dbus_connection_send(iConnection, aReply, nullptr);
        dbus_message_unref(aReply);
        (void)aCall;
    }

    // True only while Pair is under way and the call's first argument is the device being paired.
    // The step is tested too because iPairPath keeps its value after a pairing, and without that
    // test the agent would go on answering for that device.
    bool IsPairingDevice(DBusMessage* aCall) {
        DBusMessageIter args;
        if (!dbus_message_iter_init(aCall, &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_OBJECT_PATH)
            return false;
        const char* device = nullptr;
        dbus_message_iter_get_basic(&args, &device);
        return device && iPairStep == EPairStep::KPairing && iOwner.iPairPath == device;
    }

    DBusHandlerResult OnAgentCall(DBusMessage* aCall) {
        const char* member = dbus_message_get_member(aCall);
        // Leaves calls for other interfaces unhandled, and libdbus then answers the caller with an
        // unknown-method error.
        if (!member || !dbus_message_has_interface(aCall, KAgentInterface)) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
        const std::string name = member;
        const bool ours = IsPairingDevice(aCall);
        if (name == "RequestPinCode" || name == "RequestPasskey") {
            // Without a PIN the request is rejected rather than answered with an empty one.
            // Confirmations below don't depend on the PIN.
            if (!ours || iOwner.iPin.empty()) {
                Reply(aCall, dbus_message_new_error(aCall, KRejected, "no pairing of this device was asked"));
            } else if (name == "RequestPinCode") {
                DBusMessage* reply = dbus_message_new_method_return(aCall);
                // libdbus wants the address of the string pointer, not the pointer itself, hence
                // the local variable.
                const char* pin = iOwner.iPin.c_str();
                if (reply) dbus_message_append_args(reply, DBUS_TYPE_STRING, &pin, DBUS_TYPE_INVALID);
                Reply(aCall, reply);
            } else {
                DBusMessage* reply = dbus_message_new_method_return(aCall);
                // A passkey travels as a number, so leading zeros are lost: \"0042\" becomes 42.
                // Text that doesn't begin with a number gives 0.
                const uint32_t passkey = uint32_t(std::strtoul(iOwner.iPin.c_str(), nullptr, 10));
                if (reply) dbus_message_append_args(reply, DBUS_TYPE_UINT32, &passkey, DBUS_TYPE_INVALID);
                Reply(aCall, reply);
            }
        } else if (name == "RequestConfirmation" || name == "RequestAuthorization" || name == "AuthorizeService") {
            // In the agent protocol an empty return means consent and an error means refusal.
            // Outside a running pairing ours is false, so these requests are refused then.
            if (ours) Reply(aCall, dbus_message_new_method_return(aCall));
            else Reply(aCall, dbus_message_new_error(aCall, KRejected, "not the device being paired"));
        } else {
            // Release, Cancel, DisplayPinCode, DisplayPasskey
            Reply(aCall, dbus_message_new_method_return(aCall));
        }
        return DBUS_HANDLER_RESULT_HANDLED;
    }

    static DBusHandlerResult AgentMessage(DBusConnection*, DBusMessage* aMessage, void* aData) {
        if (dbus_message_get_type(aMessage) != DBUS_MESSAGE_TYPE_METHOD_CALL) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
        return static_cast<TPrivate*>(aData)->OnAgentCall(aMessage);
    }

    // ---- pairing steps

    void SendPair() {
        // Set before the call goes out, since IsPairingDevice answers the service's questions only
        // in this step.
        iPairStep = EPairStep::KPairing;
        iPairCall = Send(NewCall(iOwner.iPairPath, KDeviceInterface, "Pair"), KPairTimeoutMs);
        if (!iPairCall) FailPairing("the pairing could not be asked");
    }

    // Ends the chain from whichever step it is in and forgets the PIN. It doesn't touch iPairCall,
    // which is null where this is called: the reply was taken or the send failed.
    void FailPairing(const std::string& aWhy) {
        iPairStep = EPairStep::KNone;
        iOwner.iPairResult = CBluezClient::KFailed;
        iOwner.iPairError = aWhy;
        iOwner.iPin.clear();
    }

    // Moves the pairing on by at most one step per Pump: the reply is taken, which empties
    // iPairCall, and the next call is stored there to be looked at in the next Pump.
    void StepPairing() {
        DBusMessage* reply = TakeReply(iPairCall);
        if (!reply) return;
        const bool failed = IsError(reply);
        std::string error = failed && dbus_message_get_error_name(reply) ? dbus_message_get_error_name(reply) : "";
        switch (iPairStep) {
            case EPairStep::KRegistering:
                // Registered already (a second client, or an earlier run) is fine.
                if (failed && error != "org.bluez.Error.AlreadyExists") {
                    FailPairing("agent refused: " + error);
                    break;
                }
                iAgentRegistered = true;
                iPairStep = EPairStep::KDefaulting;
                {
                    // The inner braces end the life of these locals before the next case label;
                    // C++ forbids jumping past their initialisation.
                    DBusMessage* call = NewCall("/org/bluez", KAgentManagerInterface, "RequestDefaultAgent");
                    const char* path = KAgentPath;
                    if (call) dbus_message_append_args(call, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID);
                    iPairCall = Send(call, KCallTimeoutMs);
                    if (!iPairCall) FailPairing("the agent could not be made the default");
                }
                break;
            case EPairStep::KDefaulting:
                // Not the default agent: the service still asks the agent of
                // the client that started the pairing.
                SendPair();
                break;
            case EPairStep::KPairing:
                // A device the service has paired already counts as a success, so its services are
                // still read.
                if (failed && error != "org.bluez.Error.AlreadyExists") {
                    FailPairing(error.empty() ? "pairing failed" : error);
                    break;
                }
                iPairStep = EPairStep::KRefreshing;
                {
                    DBusMessage* call = NewCall(iOwner.iPairPath, KPropertiesInterface, "GetAll");
                    const char* interface = KDeviceInterface;
                    if (call) dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_INVALID);
                    iPairCall = Send(call, KCallTimeoutMs);
                    if (!iPairCall) FailPairing("the device's services could not be read");
                }
                break;
            case EPairStep::KRefreshing:
                if (!failed) {
                    DBusMessageIter args;
                    // GetAll returns the property dictionary as its first argument, so ReadDevice
                    // can take the iterator as it is.
                    if (dbus_message_iter_init(reply, &args)) ReadDevice(iOwner.iPairPath, args);
                }
                iPairStep = EPairStep::KNone;
                iOwner.iPairResult = failed ? CBluezClient::KFailed : CBluezClient::KDone;
                if (failed) iOwner.iPairError = error;
                iOwner.iPin.clear();
                break;
            case EPairStep::KNone: break;
        }
        dbus_message_unref(reply);
    }
};

CBluezClient* CBluezClient::Connect(const char* aBusAddress) {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* connection = nullptr;
    if (!aBusAddress || !aBusAddress[0]) {
        // This call also registers the connection with the bus, whereas a connection opened by
        // address has to be registered separately before it can be used there.
        connection = dbus_bus_get_private(DBUS_BUS_SYSTEM, &error);
    } else {
        connection = dbus_connection_open_private(aBusAddress, &error);
        if (connection && !dbus_bus_register(connection, &error)) {
            dbus_connection_close(connection);
            dbus_connection_unref(connection);
            connection = nullptr;
        }
    }
    dbus_error_free(&error);
    if (!connection) return nullptr;
    // By default libdbus ends the process when a bus connection is lost. With that off, Pump
    // notices the loss and reports running requests as failed.
    dbus_connection_set_exit_on_disconnect(connection, FALSE);
    if (!dbus_bus_name_has_owner(connection, KService, nullptr)) {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
        return nullptr;
    }
    auto* client = new (std::nothrow) CBluezClient;
    if (!client) {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
        return nullptr;
    }
    client->iPrivate = new (std::nothrow) TPrivate(*client);
    // Until iConnection is set below, the client doesn't own the connection, so these early exits
    // close it themselves. After that, deleting the client is enough.
    if (!client->iPrivate) {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
        delete client;
        return nullptr;
    }
    TPrivate& p = *client->iPrivate;
    p.iConnection = connection;
    // Subscribing comes before the snapshot, so that a change in between isn't lost. A signal
    // already covered by the snapshot does no harm, since DeviceAt finds the same path again. With
    // a null error argument the call doesn't wait for the bus.
    dbus_bus_add_match(connection, "type='signal',sender='org.bluez',interface='org.freedesktop.DBus.ObjectManager'",
                       nullptr);
    dbus_bus_add_match(connection,
                       "type='signal',sender='org.bluez',interface='org.freedesktop.DBus.Properties',"
                       "member='PropertiesChanged'",
                       nullptr);
    dbus_connection_add_filter(connection, &TPrivate::Filter, &p, nullptr);
    static const DBusObjectPathVTable KAgentTable = {nullptr, &TPrivate::AgentMessage, nullptr, nullptr, nullptr,
                                                     nullptr};
    dbus_connection_register_object_path(connection, KAgentPath, &KAgentTable, &p);
    // The objects the service has now; later changes come as signals.
    DBusMessage* call = dbus_message_new_method_call(KService, "/", KObjectManagerInterface, "GetManagedObjects");
    if (call) {
        DBusError callError;
        dbus_error_init(&callError);
        // Signals that arrive during this wait stay queued and are dispatched by the first Pump.
        DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection, call, KStartTimeoutMs, &callError);
        dbus_message_unref(call);
        dbus_error_free(&callError);
        if (reply) {
            p.ReadManagedObjects(reply);
            dbus_message_unref(reply);
        }
    }
    if (client->iAdapterPath.empty()) {
        delete client;
        return nullptr;
    }
    return client;
}

CBluezClient::~CBluezClient() { delete iPrivate; }

CBluezClient* CBluezClient::NewUnconnected() {
    auto* client = new (std::nothrow) CBluezClient;
    if (!client) return nullptr;
    client->iPrivate = new (std::nothrow) TPrivate(*client);
    if (!client->iPrivate) {
        delete client;
        return nullptr;
    }
    return client;
}

// A method return is read as the answer to GetManagedObjects whatever call it belongs to, as no
// call was sent to match it with.
int32_t CBluezClient::ReadServiceMessages(const uint8_t* aBytes, int32_t aLength) {
    if (!iPrivate) return -1;
    return ForEachDbusMessage(aBytes, aLength, [&](DBusMessage* aMessage) {
        const int type = dbus_message_get_type(aMessage);
        if (type == DBUS_MESSAGE_TYPE_SIGNAL) iPrivate->OnSignal(aMessage);
        else if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN) iPrivate->ReadManagedObjects(aMessage);
    });
}

bool CBluezClient::IsConnected() const {
    return iPrivate && iPrivate->iConnection && dbus_connection_get_is_connected(iPrivate->iConnection);
}

void CBluezClient::Pump() {
    if (!IsConnected()) {
        // The bus went away: whatever was asked has failed.
        if (iPowerResult == KRunning) iPowerResult = KFailed;
        if (iDiscoveryResult == KRunning) iDiscoveryResult = KFailed;
        if (iPairResult == KRunning) iPairResult = KFailed;
        return;
    }
    TPrivate& p = *iPrivate;
    // The timeout of 0 makes this read and write only what is possible at once.
    dbus_connection_read_write(p.iConnection, 0);
    // One dispatch handles one message, so it is repeated until the queue holds no more. This must
    // come before the replies are looked at, because dispatching is what completes the pending
    // calls.
    while (dbus_connection_dispatch(p.iConnection) == DBUS_DISPATCH_DATA_REMAINS) {
    }
    if (DBusMessage* reply = TPrivate::TakeReply(p.iPowerCall)) {
        const bool failed = TPrivate::IsError(reply);
        // Taken over at once, without waiting for the Powered signal.
        if (!failed) iPowered = p.iPowerTarget;
        iPowerResult = failed ? KFailed : KDone;
        dbus_message_unref(reply);
    }
    if (DBusMessage* reply = TPrivate::TakeReply(p.iDiscoveryCall)) {
        const bool failed = TPrivate::IsError(reply);
        if (!failed) iDiscovering = true;
        iDiscoveryResult = failed ? KFailed : KDone;
        dbus_message_unref(reply);
    }
    p.StepPairing();
}

int32_t CBluezClient::SetPowered(bool aOn) {
    if (!IsConnected()) return KFailed;
    TPrivate& p = *iPrivate;
    // Drops an earlier request, so that the reply awaited and iPowerTarget belong to the same
    // call.
    TPrivate::Drop(p.iPowerCall);
    DBusMessage* call = NewCall(iAdapterPath, KPropertiesInterface, "Set");
    if (!call) return KFailed;
    DBusMessageIter args, variant;
    dbus_message_iter_init_append(call, &args);
    const char* interface = KAdapterInterface;
    const char* property = "Powered";
    const dbus_bool_t value = aOn ? TRUE : FALSE;
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &interface);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &property);
    // Set takes the interface, the property name and the value wrapped in a variant. The variant
    // must be closed again before args is complete and the message can be sent.
    dbus_message_iter_open_container(&args, DBUS_TYPE_VARIANT, DBUS_TYPE_BOOLEAN_AS_STRING, &variant);
    dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &value);
    dbus_message_iter_close_container(&args, &variant);
    p.iPowerTarget = aOn;
    p.iPowerCall = p.Send(call, KCallTimeoutMs);
    iPowerResult = p.iPowerCall ? KRunning : KFailed;
    return p.iPowerCall ? 0 : KFailed;
}

int32_t CBluezClient::StartDiscovery() {
    if (!IsConnected()) return KFailed;
    TPrivate& p = *iPrivate;
    TPrivate::Drop(p.iDiscoveryCall);
    p.iDiscoveryCall = p.Send(NewCall(iAdapterPath, KAdapterInterface, "StartDiscovery"), KCallTimeoutMs);
    iDiscoveryResult = p.iDiscoveryCall ? KRunning : KFailed;
    return p.iDiscoveryCall ? 0 : KFailed;
}

void CBluezClient::StopDiscovery() {
    if (!IsConnected()) return;
    TPrivate& p = *iPrivate;
    // A start still waiting for its reply is abandoned; otherwise Pump could set iDiscovering
    // again after the stop.
    TPrivate::Drop(p.iDiscoveryCall);
    if (DBusMessage* call = NewCall(iAdapterPath, KAdapterInterface, "StopDiscovery")) {
        // Nobody waits for the outcome, so the service is told not to answer.
        dbus_message_set_no_reply(call, TRUE);
        dbus_connection_send(p.iConnection, call, nullptr);
        dbus_message_unref(call);
        dbus_connection_flush(p.iConnection);
    }
    iDiscovering = false;
    iDiscoveryResult = KIdle;
}

// Compares without regard to case, so \"00:1a:2b\" style input finds \"00:1A:2B\" style addresses.
// The result points into iDevices and may dangle after the next Pump; copy what has to last.
const TBluezDevice* CBluezClient::FindDevice(const char* aAddress) const {
    if (!aAddress) return nullptr;
    for (const TBluezDevice& device : iDevices) {
        if (::strcasecmp(device.iAddress.c_str(), aAddress) == 0) return &device;
    }
    return nullptr;
}

int32_t CBluezClient::StartPairing(const char* aAddress, const char* aPin) {
    if (!IsConnected()) return KFailed;
    TPrivate& p = *iPrivate;
    // Has to run before iPairPath and iPin are set: it sends its cancel to the old path and clears
    // the PIN.
    CancelPairing();
    const TBluezDevice* device = FindDevice(aAddress);
    if (!device) {
        iPairResult = KFailed;
        iPairError = "unknown device";
        return KFailed;
    }
    // The path is copied because later signals may move or remove the device while the pairing
    // runs.
    iPairPath = device->iPath;
    iPin = aPin ? aPin : "";
    iPairError.clear();
    // Set before anything is sent, as a failed send changes it to failed through FailPairing and
    // the return value is read from it at the end.
    iPairResult = KRunning;
    if (p.iAgentRegistered) {
        p.SendPair();
    } else {
        p.iPairStep = TPrivate::EPairStep::KRegistering;
        DBusMessage* call = NewCall("/org/bluez", KAgentManagerInterface, "RegisterAgent");
        const char* path = KAgentPath;
        const char* capability = "KeyboardDisplay";
        if (call)
            dbus_message_append_args(call, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_STRING, &capability,
                                     DBUS_TYPE_INVALID);
        p.iPairCall = p.Send(call, KCallTimeoutMs);
        if (!p.iPairCall) p.FailPairing("the agent could not be registered");
    }
    return iPairResult == KFailed ? KFailed : 0;
}

void CBluezClient::CancelPairing() {
    if (!iPrivate) return;
    TPrivate& p = *iPrivate;
    // Read before the step is reset. The service is told to cancel only if Pair was sent; in the
    // other steps dropping the call is enough. If RegisterAgent is dropped, iAgentRegistered stays
    // false and the next pairing registers again, where an answer of AlreadyExists is accepted.
    const bool pairing = p.iPairStep == TPrivate::EPairStep::KPairing;
    TPrivate::Drop(p.iPairCall);
    if (pairing && IsConnected()) {
        if (DBusMessage* call = NewCall(iPairPath, KDeviceInterface, "CancelPairing")) {
            dbus_message_set_no_reply(call, TRUE);
            dbus_connection_send(p.iConnection, call, nullptr);
            dbus_message_unref(call);
            dbus_connection_flush(p.iConnection);
        }
    }
    // An agent registered stays registered for the next pairing.
    p.iPairStep = TPrivate::EPairStep::KNone;
    // A result already done or failed is kept, so it can still be read after a cancel.
    if (iPairResult == KRunning) iPairResult = KIdle;
    iPin.clear();
}

uint16_t ServiceClassOfUuid(const char* aUuid) {
    static constexpr const char* KBase = "-0000-1000-8000-00805f9b34fb";
    // The length check makes the reads up to index 35 valid and leaves exactly the 28 characters
    // of KBase after index 8. The first four digits must be zero, since otherwise the value needs
    // more than 16 bits.
    if (!aUuid || std::strlen(aUuid) != 36 || std::strncmp(aUuid, "0000", 4) != 0) return 0;
    if (::strcasecmp(aUuid + 8, KBase) != 0) return 0;
    uint32_t value = 0;
    for (int i = 4; i < 8; ++i) {
        const char c = aUuid[i];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return 0;
        // Shifts in four bits per digit: \"110a\" gives 0x1, 0x11, 0x110 and then 0x110a.
        value = value << 4 | uint32_t(digit);
    }
    return uint16_t(value);
}

} // namespace platform
