/*
 * Loads OpenSSL at run time with dlopen and calls every function through a table of symbols that
 * are resolved on first use, so a missing library or symbol shows up as a failed call rather than
 * a failure to load the program. Each wrapper tries the older entry point first and then its
 * OpenSSL 1.1/3 successor. InitTls sets the library up once under a mutex. StartTls then makes a
 * verifying context and a channel on the connection's socket and drives the non-blocking
 * handshake, writing a reason a user can read into failureReason. The Tls* helpers used by
 * SmtpConnection return -1, 0 or nothing when the channel or the symbol is missing.
 */
#include "delivery/TlsLibrary.h"

#include "delivery/Deadline.h"
#include "delivery/SigpipeGuard.h"
#include "delivery/SmtpConnection.h"
#include "delivery/SmtpEnvironment.h"
#include "store/ProgressReporter.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <pthread.h>

#include <atomic>
#include <mutex>

// The OpenSSL headers are used for types and constants only; nothing here
// links against the library.

namespace {

// Slots of the function table. The first block are the functions the channel
// has always used; names that OpenSSL 1.1 and 3 export only as macros have
// their successors in slots of their own, and the wrappers pick whichever is
// there.
enum Slot {
    kAddAllAlgorithms,  // OPENSSL_add_all_algorithms_noconf
    kLibraryInit,       // SSL_library_init
    kCtxFree,
    kFree,
    kCtxNew,
    kSslv23ClientMethod,
    kNew,
    kCtxSetVerify,
    kConnect,
    kPending,
    kRead,
    kWrite,
    kShutdown,
    kSetFd,
    kSetConnectState,
    kGetError,
    kSetLockingCallback,
    kSetIdCallback,
    kNumLocks,
    // Successors of the macros above.
    kInitCrypto,
    kInitSsl,
    kTlsClientMethod,
    // Certificate and host name verification, SNI, failure reasons.
    kCtxSetDefaultVerifyPaths,
    kGet0Param,
    kParamSet1Host,
    kParamSet1IpAsc,
    kCtrl,
    kGetVerifyResult,
    kVerifyCertErrorString,
    kErrGetError,
    kErrClearError,
    kErrErrorStringN,
    // kSlotCount sizes both kSlotNames and the function table; a new slot needs its kSlotNames
    // entry at the same position.
    kSlotCount
};

struct SlotName {
    const char* name;
    // Chooses the image that dlsym searches: libcrypto when true, libssl otherwise.
    bool inCrypto;
};

// Indexed by Slot, so this order must match the enum entry for entry.
constexpr SlotName kSlotNames[kSlotCount] = {
    {"OPENSSL_add_all_algorithms_noconf", true},
    {"SSL_library_init", false},
    {"SSL_CTX_free", false},
    {"SSL_free", false},
    {"SSL_CTX_new", false},
    {"SSLv23_client_method", false},
    {"SSL_new", false},
    {"SSL_CTX_set_verify", false},
    {"SSL_connect", false},
    {"SSL_pending", false},
    {"SSL_read", false},
    {"SSL_write", false},
    {"SSL_shutdown", false},
    {"SSL_set_fd", false},
    {"SSL_set_connect_state", false},
    {"SSL_get_error", false},
    {"CRYPTO_set_locking_callback", true},
    {"CRYPTO_set_id_callback", true},
    {"CRYPTO_num_locks", true},
    {"OPENSSL_init_crypto", true},
    {"OPENSSL_init_ssl", false},
    {"TLS_client_method", false},
    {"SSL_CTX_set_default_verify_paths", false},
    {"SSL_get0_param", false},
    {"X509_VERIFY_PARAM_set1_host", true},
    {"X509_VERIFY_PARAM_set1_ip_asc", true},
    {"SSL_ctrl", false},
    {"SSL_get_verify_result", false},
    {"X509_verify_cert_error_string", true},
    {"ERR_get_error", true},
    {"ERR_clear_error", true},
    {"ERR_error_string_n", true},
};

// Sonames in the order they are tried: libcrypto first, then libssl.
constexpr const char* kLibraryPairs[][2] = {
    {"libcrypto.so.3", "libssl.so.3"},
    {"libcrypto.so.1.1", "libssl.so.1.1"},
};

// Marks a slot that was looked up and not found, so a missing symbol is not searched for again on
// each call. Resolve turns it into null, so it is never called.
void* const kUnresolved = reinterpret_cast<void*>(1);

// One per process, created on first use and never freed.
struct TlsLibrary {
    void* cryptoImage = nullptr;
    void* sslImage = nullptr;
    const char* sslName = nullptr;
    // Zero means not yet looked up, kUnresolved means not found, and anything else is the symbol's
    // address. The slots are atomic so threads can fill them at the same time; each such store
    // writes the same value.
    std::atomic<void*> functions[kSlotCount] = {};

    TlsLibrary() {
        for (const auto& pair : kLibraryPairs) {
            // The OpenSSL 3 pair is tried before 1.1. libssl is opened only after its libcrypto
            // has loaded, and a pair whose libssl fails is dropped whole. RTLD_LOCAL keeps the
            // symbols out of the global namespace, so they are reached only through dlsym.
            cryptoImage = dlopen(pair[0], RTLD_NOW | RTLD_LOCAL);
            sslImage = cryptoImage ? dlopen(pair[1], RTLD_NOW | RTLD_LOCAL) : nullptr;
            if (sslImage) {
                // Points into the static kLibraryPairs, so it stays valid after the constructor
                // returns.
                sslName = pair[1];
                return;
            }
            if (cryptoImage) dlclose(cryptoImage);
            cryptoImage = nullptr;
        }
    }
};

TlsLibrary& Library() {
    // Made once (a function-local static is initialised thread-safely) and never deleted, so the
    // handles are not torn down at exit.
    static TlsLibrary* library = new TlsLibrary;
    return *library;
}

void* Resolve(Slot slot) {
    TlsLibrary& library = Library();
    // The acquire load pairs with the release store below. Two threads may both look up the same
    // symbol; they store the same result.
    void* function = library.functions[slot].load(std::memory_order_acquire);
    if (!function) {
        void* image = kSlotNames[slot].inCrypto ? library.cryptoImage : library.sslImage;
        void* found = image ? dlsym(image, kSlotNames[slot].name) : nullptr;
        function = found ? found : kUnresolved;
        library.functions[slot].store(function, std::memory_order_release);
    }
    return function == kUnresolved ? nullptr : function;
}

template <typename Function>
Function Get(Slot slot) {
    return reinterpret_cast<Function>(Resolve(slot));
}

// Types of the functions that the headers of OpenSSL 3 declare only as macros.
using VoidToInt = int (*)();
using MethodFunction = const SSL_METHOD* (*)();
using LockingCallback = void (*)(int mode, int number, const char* file, int line);
using SetLockingCallbackFunction = void (*)(LockingCallback);
using IdCallback = unsigned long (*)();
using SetIdCallbackFunction = void (*)(IdCallback);

bool LibraryInit() {
    // SSL_library_init is preferred. OPENSSL_init_ssl, which returns 1 on success, is the fallback
    // for libraries that export only the newer name.
    if (auto init = Get<VoidToInt>(kLibraryInit)) return init() != 0;
    if (auto init = Get<decltype(&::OPENSSL_init_ssl)>(kInitSsl))
        return init(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr) == 1;
    return false;
}

void AddAllAlgorithms() {
    if (auto add = Get<VoidToInt>(kAddAllAlgorithms)) {
        add();
    } else if (auto init = Get<decltype(&::OPENSSL_init_crypto)>(kInitCrypto)) {
        init(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);
    }
}

const SSL_METHOD* ClientMethod() {
    // Both methods negotiate the highest protocol version the two sides share.
    if (auto method = Get<MethodFunction>(kSslv23ClientMethod)) return method();
    if (auto method = Get<decltype(&::TLS_client_method)>(kTlsClientMethod)) return method();
    return nullptr;
}

// The lock table that OpenSSL before 1.1 asks for; later versions lock by
// themselves and report no locks, and the table stays empty.
std::recursive_mutex* gLocks = nullptr;
int gLockCount = 0;

void LockCallback(int mode, int number, const char*, int) {
    if (number < 0 || number >= gLockCount) return;
    // Bit 1 of mode is CRYPTO_LOCK: set means lock, clear means unlock. Recursive mutexes let one
    // thread take the same lock again. Lock numbers outside the table are ignored.
    if (mode & 1)
        gLocks[number].lock();
    else
        gLocks[number].unlock();
}

// pthread_self, cast to unsigned long, is the thread id that OpenSSL before 1.1 asks for.
unsigned long ThreadIdCallback() { return static_cast<unsigned long>(pthread_self()); }

void SetUpLocking() {
    // Runs its setup once: a later call finds the table and returns. A count of 0, from newer
    // libraries or a missing CRYPTO_num_locks, installs no callbacks.
    if (gLocks || gLockCount) return;
    auto numLocks = Get<VoidToInt>(kNumLocks);
    int count = numLocks ? numLocks() : 0;
    if (count <= 0) return;
    // Never freed, because the library may call into this table until exit.
    gLocks = new std::recursive_mutex[count];
    gLockCount = count;
    if (auto setId = Get<SetIdCallbackFunction>(kSetIdCallback)) setId(ThreadIdCallback);
    if (auto setLocking = Get<SetLockingCallbackFunction>(kSetLockingCallback)) setLocking(LockCallback);
}

std::mutex gInitMutex;
std::atomic<bool> gInitialised{false};

void ClearErrors() {
    if (auto clear = Get<decltype(&::ERR_clear_error)>(kErrClearError)) clear();
}

SSL_CTX* NewContext() {
    auto ctxNew = Get<decltype(&::SSL_CTX_new)>(kCtxNew);
    const SSL_METHOD* method = ClientMethod();
    // Null when either symbol is missing, when there is no method, or when SSL_CTX_new fails.
    return ctxNew && method ? ctxNew(method) : nullptr;
}

// Switches verification of the server's certificate on, against the system
// trust store. False when the library cannot do it.
bool RequireVerifiedPeer(SSL_CTX* context) {
    auto setVerify = Get<decltype(&::SSL_CTX_set_verify)>(kCtxSetVerify);
    auto defaultPaths = Get<decltype(&::SSL_CTX_set_default_verify_paths)>(kCtxSetDefaultVerifyPaths);
    if (!setVerify || !defaultPaths) return false;
    setVerify(context, SSL_VERIFY_PEER, nullptr);
    // SSL_VERIFY_PEER makes the handshake fail when the chain does not verify. The default paths
    // are the system CA locations; if they cannot be set, false is returned and the context is not
    // used.
    return defaultPaths(context) == 1;
}

bool IsDottedQuad(const std::string& name) {
    in_addr address;
    return inet_pton(AF_INET, name.c_str(), &address) == 1;
}

// The certificate must name serverName; a host name also goes out as SNI.
bool RequireServerName(SSL* channel, const std::string& serverName) {
    auto getParam = Get<decltype(&::SSL_get0_param)>(kGet0Param);
    // An empty name cannot be checked, so it fails the setup.
    if (!getParam || serverName.empty()) return false;
    X509_VERIFY_PARAM* param = getParam(channel);
    // An IP literal is matched against the certificate's IP address entries and is not sent as
    // SNI, because SNI carries host names only.
    if (IsDottedQuad(serverName)) {
        auto setIp = Get<decltype(&::X509_VERIFY_PARAM_set1_ip_asc)>(kParamSet1IpAsc);
        return setIp && setIp(param, serverName.c_str()) == 1;
    }
    auto setHost = Get<decltype(&::X509_VERIFY_PARAM_set1_host)>(kParamSet1Host);
    if (!setHost || setHost(param, serverName.c_str(), serverName.size()) != 1) return false;
    // SNI is set through SSL_ctrl, which is what SSL_set_tlsext_host_name expands to. Without
    // SSL_ctrl the name is still checked, only not sent.
    if (auto ctrl = Get<decltype(&::SSL_ctrl)>(kCtrl))
        ctrl(channel, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name, const_cast<char*>(serverName.c_str()));
    return true;
}

std::string DescribeHandshakeFailure(SSL* channel, int error) {
    auto verifyResult = Get<decltype(&::SSL_get_verify_result)>(kGetVerifyResult);
    auto verifyText = Get<decltype(&::X509_verify_cert_error_string)>(kVerifyCertErrorString);
    // Reasons are tried in this order: a rejected certificate, then the earliest queued library
    // error, then a closed connection, then a general failure. A missing SSL_get_verify_result
    // counts as X509_V_OK, so the later reasons are tried.
    long verified = verifyResult ? verifyResult(channel) : X509_V_OK;
    if (verified != X509_V_OK)
        return std::string("the server's certificate was not accepted: ") +
               (verifyText ? verifyText(verified) : "verification failed");
    auto getError = Get<decltype(&::ERR_get_error)>(kErrGetError);
    auto errorText = Get<decltype(&::ERR_error_string_n)>(kErrErrorStringN);
    if (unsigned long code = getError ? getError() : 0; code && errorText) {
        char text[256];
        // ERR_error_string_n writes at most sizeof text bytes, terminator included, and cuts
        // longer text.
        errorText(code, text, sizeof text);
        return std::string("the TLS handshake failed (") + text + ")";
    }
    // With no queued error, SSL_ERROR_SYSCALL and ZERO_RETURN are both reported as the server
    // going away.
    if (error == SSL_ERROR_SYSCALL || error == SSL_ERROR_ZERO_RETURN) return "the server closed the connection";
    return "the TLS handshake failed";
}

// Frees the channel before its context and nulls both, but leaves the socket open.
void ReleaseTls(SmtpConnection& connection) {
    TlsFreeChannel(connection.tls);
    connection.tls = nullptr;
    TlsFreeContext(connection.tlsContext);
    connection.tlsContext = nullptr;
}

// Makes the context and the channel on the connection's socket.
bool PrepareChannel(SmtpConnection& connection, const std::string& serverName, std::string* failureReason) {
    // If a later step here fails, the partly made objects stay on the connection; StartTls
    // releases them.
    connection.tlsContext = NewContext();
    if (!connection.tlsContext) {
        *failureReason = "the TLS library could not make a client context";
        return false;
    }
    if (!RequireVerifiedPeer(connection.tlsContext)) {
        *failureReason = "the TLS library cannot verify the server's certificate";
        return false;
    }
    auto newChannel = Get<decltype(&::SSL_new)>(kNew);
    auto setFd = Get<decltype(&::SSL_set_fd)>(kSetFd);
    auto setConnectState = Get<decltype(&::SSL_set_connect_state)>(kSetConnectState);
    connection.tls = newChannel ? newChannel(connection.tlsContext) : nullptr;
    // SSL_set_fd returns 1 on success. The channel is bound to the non-blocking socket, so the
    // handshake reports WANT_READ or WANT_WRITE instead of blocking.
    if (!connection.tls || !setFd || !setConnectState || setFd(connection.tls, connection.socket) != 1) {
        *failureReason = "the TLS library could not make a channel";
        return false;
    }
    setConnectState(connection.tls);
    if (!RequireServerName(connection.tls, serverName)) {
        *failureReason = "the TLS library cannot check the server's name";
        return false;
    }
    return true;
}

OperationResult Handshake(ProgressReporter& process, SmtpConnection& connection, std::string* failureReason) {
    auto connect = Get<decltype(&::SSL_connect)>(kConnect);
    if (!connect) {
        *failureReason = "the TLS library has no handshake";
        return OperationResult::Failed;
    }
    // One deadline covers the whole handshake; SSL_connect is called again on each pass until it
    // returns 1.
    Deadline deadline(CurrentSmtpEnvironment().limits.tlsHandshake);
    for (;;) {
        // Clears the error queue so that DescribeHandshakeFailure reports this call's error and
        // not an older one.
        ClearErrors();
        int returned = connect(connection.tls);
        if (returned == 1) return OperationResult::Done;
        int error = TlsGetError(connection.tls, returned);
        // Only WANT_READ and WANT_WRITE mean the handshake needs more I/O; any other code ends it
        // with a described reason.
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
            *failureReason = DescribeHandshakeFailure(connection.tls, error);
            return OperationResult::Failed;
        }
        // Cancel is checked before the deadline, so a pending cancel is reported as Cancelled even
        // when time has also run out.
        if (process.IsCancelled()) return OperationResult::Cancelled;
        if (deadline.Expired()) {
            *failureReason = "the server did not complete the TLS handshake in time";
            return OperationResult::Failed;
        }
        bool ready = false;
        // The poll direction follows what OpenSSL asked for. A step that times out loops back to
        // SSL_connect.
        if (!WaitForSocket(connection.socket, error == SSL_ERROR_WANT_WRITE, kSmtpPollStepMs, &ready)) {
            *failureReason = "the connection failed during the TLS handshake";
            return OperationResult::Failed;
        }
    }
}

}  // namespace

bool FindTlsLibraries(std::string* libraryName) {
    TlsLibrary& library = Library();
    // The first call to Library() does the loading, so this call may trigger it. libraryName gets
    // the libssl soname that loaded, or an empty string.
    if (libraryName) *libraryName = library.sslName ? library.sslName : "";
    return library.sslImage != nullptr;
}

bool InitTls() {
    // The fast path skips the mutex once the flag is set. Under the lock a relaxed reload is
    // enough, because the mutex orders it. A failed LibraryInit leaves the flag false, so the next
    // call tries again.
    if (gInitialised.load(std::memory_order_acquire)) return true;
    std::lock_guard<std::mutex> lock(gInitMutex);
    if (gInitialised.load(std::memory_order_relaxed)) return true;
    if (!LibraryInit()) return false;
    SetUpLocking();
    AddAllAlgorithms();
    gInitialised.store(true, std::memory_order_release);
    return true;
}

OperationResult StartTls(ProgressReporter& process, SmtpConnection& connection, const std::string& serverName,
                         std::string* failureReason) {
    std::string ignored;
    // Callers may pass null; the reasons then go into a local string.
    if (!failureReason) failureReason = &ignored;
    if (connection.socket < 0) {
        *failureReason = "the connection is closed";
        return OperationResult::Failed;
    }
    if (!InitTls()) {
        *failureReason = "the TLS library (libssl.so.3) could not be loaded";
        return OperationResult::Failed;
    }
    // Drops any earlier channel, so a second StartTls on the same connection starts from nothing.
    ReleaseTls(connection);
    OperationResult result = PrepareChannel(connection, serverName, failureReason)
                                 ? Handshake(process, connection, failureReason)
                                 : OperationResult::Failed;
    // On any result other than Done, the channel and context are freed. connection.tls is then
    // null, and later reads and writes go over the plain socket.
    if (result != OperationResult::Done) ReleaseTls(connection);
    return result;
}

int TlsPending(ssl_st* channel) {
    auto pending = Get<decltype(&::SSL_pending)>(kPending);
    // Gives 0 when the symbol or the channel is missing, so callers see nothing buffered.
    return pending && channel ? pending(channel) : 0;
}

int TlsRead(ssl_st* channel, void* buffer, int length) {
    auto read = Get<decltype(&::SSL_read)>(kRead);
    return read && channel ? read(channel, buffer, length) : -1;
}

int TlsWrite(ssl_st* channel, const void* bytes, int length) {
    auto write = Get<decltype(&::SSL_write)>(kWrite);
    if (!write || !channel) return -1;
    // The guard is held across SSL_write because the library writes to the socket itself;
    // TlsShutdown does the same around the close notify.
    SigpipeGuard guard;
    return write(channel, bytes, length);
}

int TlsGetError(ssl_st* channel, int returnCode) {
    auto getError = Get<decltype(&::SSL_get_error)>(kGetError);
    // 0 is SSL_ERROR_NONE. Callers treat it as neither WANT_READ nor WANT_WRITE, so a missing
    // symbol or channel ends their loops as a failure.
    return getError && channel ? getError(channel, returnCode) : 0;
}

int TlsShutdown(ssl_st* channel) {
    auto shutdown = Get<decltype(&::SSL_shutdown)>(kShutdown);
    if (!shutdown || !channel) return -1;
    SigpipeGuard guard;
    return shutdown(channel);
}

void TlsFreeChannel(ssl_st* channel) {
    if (!channel) return;
    if (auto freeChannel = Get<decltype(&::SSL_free)>(kFree)) freeChannel(channel);
}

void TlsFreeContext(ssl_ctx_st* context) {
    if (!context) return;
    if (auto freeContext = Get<decltype(&::SSL_CTX_free)>(kCtxFree)) freeContext(context);
}
