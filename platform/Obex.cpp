/*
 * Fetches a phone book from a phone through the BlueZ OBEX service on D-Bus, without blocking for
 * the answers. StartPull asks for a session, and each answer then sends the next call: choose the
 * store, start the pull, follow the transfer until it completes or fails. Pump must be called
 * repeatedly, since it reads the bus and lets libdbus hand answers to Answered and signals to
 * Filter; it also ends a pull that has gone silent. A client without a bus goes through the same
 * steps, fed by ReadServiceMessages. Every ending goes through EndSession, which removes the
 * session from the service.
 */
#include "platform/Obex.h"
#include "platform/DbusMessages.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>

#include <dbus/dbus.h>

namespace platform {

namespace {

constexpr const char* KService = "org.bluez.obex";
constexpr const char* KClientPath = "/org/bluez/obex";
constexpr const char* KClientInterface = "org.bluez.obex.Client1";
constexpr const char* KPhoneBookInterface = "org.bluez.obex.PhonebookAccess1";
constexpr const char* KSyncInterface = "org.bluez.obex.Synchronization1";
constexpr const char* KTransferInterface = "org.bluez.obex.Transfer1";
constexpr const char* KPropertiesInterface = "org.freedesktop.DBus.Properties";
// When this time runs out libdbus makes up an error reply, which reaches OnReply like a refusal by
// the service.
constexpr int KCallTimeoutMs = 25000;

int64_t RealNowMs() {
    // The bus and the phone behind it run in real time, whatever clock the
    // rest of the system follows.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The status and the progress of a transfer, from an a{sv} of its
// properties (the pull's answer, or a change signal).
struct TTransferState {
    std::string iStatus;
    // Stays -1 when the message has no such property, so that the progress known before isn't
    // overwritten.
    int64_t iTransferred = -1;
};

// Takes the two properties of interest and passes over the others, and over values of an
// unexpected type. What the dictionary doesn't mention stays as it was in aOut, since a change
// signal lists only some properties.
void ReadTransferProperties(DBusMessageIter& aDict, TTransferState& aOut) {
    if (dbus_message_iter_get_arg_type(&aDict) != DBUS_TYPE_ARRAY) return;
    DBusMessageIter entries;
    dbus_message_iter_recurse(&aDict, &entries);
    while (dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY) {
        DBusMessageIter entry;
        dbus_message_iter_recurse(&entries, &entry);
        const char* name = nullptr;
        if (dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_STRING) dbus_message_iter_get_basic(&entry, &name);
        // Steps from the key to the value of the same entry.
        dbus_message_iter_next(&entry);
        if (name && dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_VARIANT) {
            DBusMessageIter value;
            dbus_message_iter_recurse(&entry, &value);
            const int type = dbus_message_iter_get_arg_type(&value);
            if (std::strcmp(name, "Status") == 0 && type == DBUS_TYPE_STRING) {
                const char* text = nullptr;
                dbus_message_iter_get_basic(&value, &text);
                // The text belongs to the message and goes with it, so it is copied.
                aOut.iStatus = text ? text : "";
            } else if (std::strcmp(name, "Transferred") == 0 && type == DBUS_TYPE_UINT64) {
                dbus_uint64_t count = 0;
                dbus_message_iter_get_basic(&value, &count);
                // The bus counts without a sign; a count beyond the signed range is held at its
                // top rather than turning negative.
                aOut.iTransferred = count > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(count);
            }
        }
        dbus_message_iter_next(&entries);
    }
}

// An empty dictionary must still be opened and closed, as that puts its type into the signature of
// the call.
void AppendEmptyDict(DBusMessageIter& aArgs) {
    DBusMessageIter dict;
    dbus_message_iter_open_container(&aArgs, DBUS_TYPE_ARRAY, "{sv}", &dict);
    dbus_message_iter_close_container(&aArgs, &dict);
}

} // namespace

// The state of one pull and the bus connection under it. Results go straight into the owner's
// iResult, iError and iTransferred.
struct CObexClient::TPrivate {
    // The first three steps after KNone each wait for the answer to one call; KTransferring has no
    // call open and moves on by signals.
    enum class EStep { KNone, KCreating, KSelecting, KPulling, KTransferring };

    CObexClient& iOwner;
    // Owned, and closed in the destructor; null in a client made by NewUnconnected.
    DBusConnection* iConnection = nullptr;
    // The one call that waits for an answer, with a reference of our own; null between calls.
    DBusPendingCall* iCall = nullptr;
    EStep iStep = EStep::KNone;
    EProfile iProfile = KPhoneBookAccess;
    std::string iTarget;
    std::string iSession;
    std::string iTransfer;
    // Time of the last answer or transfer news, from which Pump measures the silence.
    int64_t iLastHeard = 0;

    explicit TPrivate(CObexClient& aOwner) : iOwner(aOwner) {}

    ~TPrivate() {
        // The call and the filter both hold this object as their data, so they go before it does.
        // A private connection must be closed by its owner before the last reference is dropped.
        Drop(iCall);
        if (iConnection) {
            dbus_connection_remove_filter(iConnection, &TPrivate::Filter, this);
            dbus_connection_close(iConnection);
            dbus_connection_unref(iConnection);
        }
    }

    // Cancelling keeps Answered from being called later. The caller's pointer is set to null, so
    // dropping twice does nothing more.
    static void Drop(DBusPendingCall*& aCall) {
        if (!aCall) return;
        dbus_pending_call_cancel(aCall);
        dbus_pending_call_unref(aCall);
        aCall = nullptr;
    }

    // Takes over aMessage on every path, also when it fails, so callers must not release it. A
    // null message, from a failed allocation, counts as a failure to send.
    bool Send(DBusMessage* aMessage) {
        if (!aMessage) return false;
        if (!iConnection) {
            dbus_message_unref(aMessage);
            return true;  // a client of no bus: the answers come through ReadServiceMessages
        }
        DBusPendingCall* call = nullptr;
        // libdbus can report success and still give no pending call when the connection is lost,
        // hence the null start value and the test of iCall at the end.
        if (!dbus_connection_send_with_reply(iConnection, aMessage, &call, KCallTimeoutMs)) call = nullptr;
        dbus_message_unref(aMessage);
        iCall = call;
        // The answer is taken as it is dispatched, in its place among the
        // signals: the transfer's changes may follow it in the same read.
        if (call && !dbus_pending_call_set_notify(call, &TPrivate::Answered, this, nullptr)) Drop(iCall);
        dbus_connection_flush(iConnection);
        return iCall != nullptr;
    }

    static void Answered(DBusPendingCall* aCall, void* aData) {
        auto* self = static_cast<TPrivate*>(aData);
        // Guards against news of a call that is no longer the current one.
        if (aCall != self->iCall) return;
        DBusMessage* reply = dbus_pending_call_steal_reply(aCall);
        // The finished call is let go before OnReply runs, because OnReply may send the next call
        // and store it in iCall; clearing it afterwards would lose that one.
        dbus_pending_call_unref(self->iCall);
        self->iCall = nullptr;
        if (!reply) return self->Fail("no answer");
        self->OnReply(reply);
        dbus_message_unref(reply);
    }

    // A call whose answer nobody waits for (the session's removal, a cancel).
    void Tell(const std::string& aPath, const char* aInterface, const char* aMethod, const char* aObject) {
        if (!iConnection || aPath.empty()) return;
        DBusMessage* message = dbus_message_new_method_call(KService, aPath.c_str(), aInterface, aMethod);
        if (!message) return;
        if (aObject) dbus_message_append_args(message, DBUS_TYPE_OBJECT_PATH, &aObject, DBUS_TYPE_INVALID);
        // Tells the service not to answer, so no stray reply comes back for a call that nothing
        // tracks.
        dbus_message_set_no_reply(message, TRUE);
        dbus_connection_send(iConnection, message, nullptr);
        dbus_message_unref(message);
        dbus_connection_flush(iConnection);
    }

    // Forgets the paths and the step as well, so a second call sends nothing and late signals are
    // ignored by OnSignal.
    void EndSession() {
        if (!iSession.empty()) Tell(KClientPath, KClientInterface, "RemoveSession", iSession.c_str());
        iSession.clear();
        iTransfer.clear();
        iStep = EStep::KNone;
    }

    void Fail(const std::string& aWhy) {
        // Dropped first, so that no answer can arrive for a pull that has ended.
        Drop(iCall);
        EndSession();
        iOwner.iError = aWhy;
        iOwner.iResult = KFailed;
    }

    // No call needs dropping here: the transfer is followed only after the answer to the pull was
    // taken.
    void Finish() {
        EndSession();
        iOwner.iResult = KDone;
    }

    // Any news counts as a sign of life, even without a status. The byte count is stored before
    // the status is acted on, so the last figure is there when the pull ends. A status other than
    // the two named leaves the pull running.
    void ApplyTransferState(const TTransferState& aState) {
        iLastHeard = RealNowMs();
        if (aState.iTransferred >= 0) iOwner.iTransferred = aState.iTransferred;
        if (aState.iStatus == "complete") Finish();
        else if (aState.iStatus == "error") Fail("the transfer failed");
    }

    // Chooses the phone's internal store: the phone book profile names the store and the book in
    // one Select, the synchronization profile only sets the location.
    bool SelectCall() {
        DBusMessage* call = nullptr;
        const char* location = "int";
        if (iProfile == KPhoneBookAccess) {
            const char* book = "pb";
            call = dbus_message_new_method_call(KService, iSession.c_str(), KPhoneBookInterface, "Select");
            // libdbus wants the address of each string pointer, not the pointer itself.
            if (call) dbus_message_append_args(call, DBUS_TYPE_STRING, &location, DBUS_TYPE_STRING, &book, DBUS_TYPE_INVALID);
        } else {
            call = dbus_message_new_method_call(KService, iSession.c_str(), KSyncInterface, "SetLocation");
            if (call) dbus_message_append_args(call, DBUS_TYPE_STRING, &location, DBUS_TYPE_INVALID);
        }
        return Send(call);
    }

    // Both profiles pass the name of the target file and are answered with the path of a transfer
    // object. The phone book itself doesn't come over this connection.
    bool PullCall() {
        DBusMessage* call = nullptr;
        const char* target = iTarget.c_str();
        if (iProfile == KPhoneBookAccess) {
            call = dbus_message_new_method_call(KService, iSession.c_str(), KPhoneBookInterface, "PullAll");
            if (call) {
                DBusMessageIter args;
                dbus_message_iter_init_append(call, &args);
                dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &target);
                AppendEmptyDict(args);
            }
        } else {
            call = dbus_message_new_method_call(KService, iSession.c_str(), KSyncInterface, "GetPhonebook");
            if (call) dbus_message_append_args(call, DBUS_TYPE_STRING, &target, DBUS_TYPE_INVALID);
        }
        return Send(call);
    }

    // The answer to the call of the step that runs.
    void OnReply(DBusMessage* aReply) {
        // Besides refusals by the service, the errors libdbus makes for a timeout or a lost
        // connection arrive here.
        if (dbus_message_get_type(aReply) == DBUS_MESSAGE_TYPE_ERROR) {
            const char* name = dbus_message_get_error_name(aReply);
            Fail(name ? name : "the service refused");
            return;
        }
        iLastHeard = RealNowMs();
        DBusMessageIter args;
        // The answer to the selecting step may be empty, and args may be read only when this is
        // true.
        const bool hasArgs = dbus_message_iter_init(aReply, &args);
        switch (iStep) {
            case EStep::KCreating: {
                const char* path = nullptr;
                if (hasArgs && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_OBJECT_PATH)
                    dbus_message_iter_get_basic(&args, &path);
                if (!path || !path[0]) return Fail("no session");
                // Stored before the next call is sent, so that Fail can remove the session if
                // sending doesn't work.
                iSession = path;
                // The step names the answer awaited next. It is set before the call, since a Fail
                // after it puts the step back to KNone and that must stand.
                iStep = EStep::KSelecting;
                if (!SelectCall()) Fail("cannot ask");
                break;
            }
            // Only the success of the selection matters; its contents are not read.
            case EStep::KSelecting:
                iStep = EStep::KPulling;
                if (!PullCall()) Fail("cannot ask");
                break;
            case EStep::KPulling: {
                const char* path = nullptr;
                if (hasArgs && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_OBJECT_PATH)
                    dbus_message_iter_get_basic(&args, &path);
                if (!path || !path[0]) return Fail("no transfer");
                iTransfer = path;
                // Set before the state is applied, because a transfer that is already over ends
                // the pull there and resets the step.
                iStep = EStep::KTransferring;
                TTransferState state;
                // The properties follow the path in the same answer. A small book may be complete
                // by now, with no signal left to wait for.
                if (dbus_message_iter_next(&args)) ReadTransferProperties(args, state);
                ApplyTransferState(state);
                break;
            }
            // An answer that comes while no call is expected is ignored.
            default: break;
        }
    }

    void OnSignal(DBusMessage* aMessage) {
        // Before the answer to the pull there is no transfer path to compare with.
        if (iStep != EStep::KTransferring) return;
        if (!dbus_message_is_signal(aMessage, KPropertiesInterface, "PropertiesChanged")) return;
        const char* path = dbus_message_get_path(aMessage);
        // The match rule lets in property changes of every transfer of the service, so those of
        // other clients are sorted out by path.
        if (!path || iTransfer != path) return;
        DBusMessageIter args;
        if (!dbus_message_iter_init(aMessage, &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING) return;
        const char* interface = nullptr;
        dbus_message_iter_get_basic(&args, &interface);
        // The signal carries an interface name and then the changed properties. With "Transferred"
        // 2048 alone, the progress becomes 2048 and the pull goes on; with "Status" "complete" it
        // finishes.
        if (!interface || std::strcmp(interface, KTransferInterface) != 0 || !dbus_message_iter_next(&args)) return;
        TTransferState state;
        ReadTransferProperties(args, state);
        ApplyTransferState(state);
    }

    static DBusHandlerResult Filter(DBusConnection*, DBusMessage* aMessage, void* aData) {
        auto* self = static_cast<TPrivate*>(aData);
        if (dbus_message_get_type(aMessage) == DBUS_MESSAGE_TYPE_SIGNAL) self->OnSignal(aMessage);
        // The message is only looked at, so libdbus goes on with its usual handling.
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
};

// Gives null when there is no bus, when the OBEX service isn't running on it, or when memory is
// short. The caller owns the client returned.
CObexClient* CObexClient::Connect(const char* aBusAddress) {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* connection = nullptr;
    if (!aBusAddress || !aBusAddress[0]) {
        // Without a session bus named, none is started for us.
        const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (!session || !session[0]) return nullptr;
        // A private connection, as the client closes it and dispatches it alone; one shared within
        // the process must not be closed by a user.
        connection = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    } else {
        connection = dbus_connection_open_private(aBusAddress, &error);
        // A connection opened by address has to register before the bus accepts other calls;
        // dbus_bus_get_private does this by itself.
        if (connection && !dbus_bus_register(connection, &error)) {
            dbus_connection_close(connection);
            dbus_connection_unref(connection);
            connection = nullptr;
        }
    }
    dbus_error_free(&error);
    if (!connection) return nullptr;
    // Otherwise libdbus ends the whole process when the bus goes away.
    dbus_connection_set_exit_on_disconnect(connection, FALSE);
    CObexClient* client = nullptr;
    // Asks only whether the service runs now, without starting it.
    if (dbus_bus_name_has_owner(connection, KService, nullptr)) {
        client = new (std::nothrow) CObexClient;
        if (client) client->iPrivate = new (std::nothrow) TPrivate(*client);
    }
    if (!client || !client->iPrivate) {
        delete client;
        // No client has taken the connection over yet, so it is closed here; once iConnection is
        // set, the destructor of TPrivate does it.
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
        return nullptr;
    }
    TPrivate& p = *client->iPrivate;
    p.iConnection = connection;
    // With no error argument the rule is sent without waiting for the bus to confirm it.
    dbus_bus_add_match(connection,
                       "type='signal',sender='org.bluez.obex',interface='org.freedesktop.DBus.Properties',"
                       "member='PropertiesChanged'",
                       nullptr);
    dbus_connection_add_filter(connection, &TPrivate::Filter, &p, nullptr);
    return client;
}

// Starts as if the session had just been asked for, so the first answer given to
// ReadServiceMessages must be the one with the session path.
CObexClient* CObexClient::NewUnconnected() {
    auto* client = new (std::nothrow) CObexClient;
    if (!client) return nullptr;
    client->iPrivate = new (std::nothrow) TPrivate(*client);
    if (!client->iPrivate) {
        delete client;
        return nullptr;
    }
    client->iResult = KRunning;
    client->iPrivate->iStep = TPrivate::EStep::KCreating;
    client->iPrivate->iLastHeard = RealNowMs();
    return client;
}

CObexClient::~CObexClient() {
    // Done while the connection still stands, so the service is told to drop the transfer and the
    // session.
    if (iPrivate && iResult == KRunning) Cancel();
    delete iPrivate;
}

int32_t CObexClient::StartPull(const char* aAddress, EProfile aProfile, const char* aTargetFile) {
    // A client without a bus is refused too; it runs only through ReadServiceMessages.
    if (!iPrivate || !iPrivate->iConnection || !aAddress || !aAddress[0] || !aTargetFile || !aTargetFile[0]) return -1;
    // Ends the running pull first, so its session doesn't stay open at the service and its paths
    // don't mix with the new ones.
    if (iResult == KRunning) Cancel();
    TPrivate& p = *iPrivate;
    p.iProfile = aProfile;
    p.iTarget = aTargetFile;
    iError.clear();
    iTransferred = 0;
    DBusMessage* call = dbus_message_new_method_call(KService, KClientPath, KClientInterface, "CreateSession");
    if (!call) return -1;
    DBusMessageIter args, dict, entry, value;
    // Builds the phone's address and a dictionary with one entry, "Target" with "pbap" or "sync".
    // Each container is closed in the reverse order of opening, as libdbus demands.
    dbus_message_iter_init_append(call, &args);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &aAddress);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict);
    const char* key = "Target";
    const char* target = aProfile == KPhoneBookAccess ? "pbap" : "sync";
    dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &value);
    dbus_message_iter_append_basic(&value, DBUS_TYPE_STRING, &target);
    dbus_message_iter_close_container(&entry, &value);
    dbus_message_iter_close_container(&dict, &entry);
    dbus_message_iter_close_container(&args, &dict);
    p.iStep = TPrivate::EStep::KCreating;
    if (!p.Send(call)) {
        // Without a call under way the step goes back, so nothing seems to be awaited.
        p.iStep = TPrivate::EStep::KNone;
        return -1;
    }
    p.iLastHeard = RealNowMs();
    iResult = KRunning;
    return 0;
}

// Does one round without waiting, and nothing once the pull has ended. iResult may change during
// the call, so look at it afterwards.
void CObexClient::Pump() {
    if (!iPrivate || iResult != KRunning) return;
    TPrivate& p = *iPrivate;
    if (p.iConnection) {
        if (!dbus_connection_get_is_connected(p.iConnection)) return p.Fail("the bus went away");
        // The 0 makes it take what has arrived and return at once.
        dbus_connection_read_write(p.iConnection, 0);
        // Answered and Filter run from inside this loop, one message at a time, so several steps
        // may pass in one call.
        while (dbus_connection_dispatch(p.iConnection) == DBUS_DISPATCH_DATA_REMAINS) {
        }
        // A call that timed out completes without being dispatched.
        if (p.iCall && dbus_pending_call_get_completed(p.iCall)) TPrivate::Answered(p.iCall, &p);
    }
    // Tested again because the dispatch may have ended the pull. Each answer or transfer signal
    // moves iLastHeard on, so a long transfer goes on as long as news of it comes.
    if (iResult == KRunning && RealNowMs() - p.iLastHeard > iSilenceLimitMs) p.Fail("the service fell silent");
}

void CObexClient::Cancel() {
    if (!iPrivate) return;
    TPrivate& p = *iPrivate;
    TPrivate::Drop(p.iCall);
    // Sent before EndSession, which clears the transfer path this needs.
    if (!p.iTransfer.empty()) p.Tell(p.iTransfer, KTransferInterface, "Cancel", nullptr);
    p.EndSession();
    // A pull that is already done or failed keeps its result and its error.
    if (iResult == KRunning) {
        iResult = KFailed;
        iError = "cancelled";
    }
}

// Feeds raw bus messages through the same handlers as the live connection and returns what
// ForEachDbusMessage returns.
int32_t CObexClient::ReadServiceMessages(const uint8_t* aBytes, int32_t aLength) {
    if (!iPrivate) return -1;
    TPrivate& p = *iPrivate;
    return ForEachDbusMessage(aBytes, aLength, [&](DBusMessage* aMessage) {
        // One buffer may hold messages past the end of the pull; they are passed over.
        if (iResult != KRunning) return;
        const int type = dbus_message_get_type(aMessage);
        if (type == DBUS_MESSAGE_TYPE_SIGNAL) p.OnSignal(aMessage);
        else if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR) p.OnReply(aMessage);
    });
}

} // namespace platform
