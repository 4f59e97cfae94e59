/*
 * Builds an OpenSSL client context from the plant settings and turns a failed handshake into
 * advice for the operator. The constructor loads the files and sets which name or address the
 * broker's certificate must carry. During a handshake OpenSSL calls verify, which finds its
 * PlantTls through the context and stores the certificate error in m_verifyError. Afterwards
 * refusal looks at that code first and searches the text of OpenSSL's error only when it is 0.
 * That is why forget has to run before each connection: an old code would explain the wrong
 * failure.
 */
#include "plant/mqtt/PlantTls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace platform {

namespace {

// The slot is reserved once per process, at the first call, and every context uses the same one to
// carry its own PlantTls pointer.
int selfIndex() {
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// Takes the newest entry of the thread's error queue and then empties the queue, so a second call
// in a row yields only the fallback text. Code that still needs the error code must peek at it
// first.
std::string lastOpensslError() {
    unsigned long code = ERR_peek_last_error();
    const char* reason = code ? ERR_reason_error_string(code) : nullptr;
    ERR_clear_error();
    return reason ? reason : "not a file OpenSSL can read";
}

// Run before OpenSSL sees the file, so that a wrong name or missing permission is reported with
// the system's reason and not as a bad certificate.
void checkReadable(const char* key, const std::string& file) {
    std::ifstream in(file);
    if (!in)
        throw PlantSettingsError(std::string("cannot read the plant settings' ") + key + " " + file + ": " +
                                 std::strerror(errno) + "; check the file name and its permissions");
}

bool isAddress(const std::string& host) {
    unsigned char bytes[16];
    return inet_pton(AF_INET, host.c_str(), bytes) == 1 || inet_pton(AF_INET6, host.c_str(), bytes) == 1;
}

bool contains(const std::string& text, const char* words) {
    return text.find(words) != std::string::npos;
}

} // namespace

PlantTls::PlantTls(const PlantSettings& settings) : m_settings(settings) {
    checkReadable("cafile", settings.caFile);
    if (!settings.certFile.empty()) checkReadable("certfile", settings.certFile);
    if (!settings.keyFile.empty()) checkReadable("keyfile", settings.keyFile);
    m_context = SSL_CTX_new(TLS_client_method());
    if (!m_context) throw PlantSettingsError("cannot start TLS: " + lastOpensslError());
    // verify is static and gets no object, so the context carries this pointer. It stays right
    // because a PlantTls can be neither copied nor moved.
    SSL_CTX_set_ex_data(m_context, selfIndex(), this);
    SSL_CTX_set_min_proto_version(m_context, TLS1_2_VERSION);
    // An exception leaving the constructor means that the destructor never runs, so the context
    // has to be freed here before the throw.
    auto fail = [this](const std::string& text) {
        SSL_CTX_free(m_context);
        m_context = nullptr;
        throw PlantSettingsError(text);
    };
    if (SSL_CTX_load_verify_locations(m_context, settings.caFile.c_str(), nullptr) != 1)
        fail("the plant settings' cafile " + settings.caFile + " holds no certificate (" +
             lastOpensslError() +
             "); give the PEM file of the authority that signed the broker's certificate");
    if (!settings.certFile.empty()) {
        if (SSL_CTX_use_certificate_chain_file(m_context, settings.certFile.c_str()) != 1)
            fail("the plant settings' certfile " + settings.certFile + " holds no certificate (" +
                 lastOpensslError() + "); give the panel's certificate as a PEM file");
        std::string mismatch = "the plant settings' keyfile " + settings.keyFile +
                               " is not the key of certfile " + settings.certFile +
                               "; give the key the certificate was made for";
        // The certificate is loaded first, so OpenSSL compares the key with it at once and a
        // foreign key already fails here. The reason code tells that case from an unreadable file,
        // and it is peeked at because lastOpensslError empties the queue.
        if (SSL_CTX_use_PrivateKey_file(m_context, settings.keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
            fail(ERR_GET_REASON(ERR_peek_last_error()) == X509_R_KEY_VALUES_MISMATCH
                     ? mismatch
                     : "the plant settings' keyfile " + settings.keyFile + " holds no key (" +
                           lastOpensslError() +
                           "); give the panel's private key as a PEM file without a pass phrase");
        if (SSL_CTX_check_private_key(m_context) != 1) fail(mismatch);
    }
    // The broker's certificate must be made out for the name (or address) the panel dials.
    X509_VERIFY_PARAM* check = SSL_CTX_get0_param(m_context);
    // Addresses and names are matched against different entries of a certificate, so an address
    // passed as a host name would not match its address entry.
    if (isAddress(settings.host))
        X509_VERIFY_PARAM_set1_ip_asc(check, settings.host.c_str());
    else {
        X509_VERIFY_PARAM_set_hostflags(check, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        X509_VERIFY_PARAM_set1_host(check, settings.host.c_str(), 0);
    }
    // With SSL_VERIFY_PEER on a client, a certificate that fails the check ends the handshake;
    // verify only listens in.
    SSL_CTX_set_verify(m_context, SSL_VERIFY_PEER, &PlantTls::verify);
}

PlantTls::~PlantTls() {
    SSL_CTX_free(m_context);
}

// OpenSSL calls this for each step of the chain check. The verdict is returned unchanged, so a
// refusal stays a refusal. Only the first error is kept, since m_verifyError is written while it
// is still 0.
int PlantTls::verify(int ok, x509_store_ctx_st* store) {
    if (ok) return ok;
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* self = static_cast<PlantTls*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), selfIndex()));
    if (self && self->m_verifyError == 0) self->m_verifyError = X509_STORE_CTX_get_error(store);
    return ok;
}

std::string PlantTls::refusal(const std::string& opensslError, const std::string& where) const {
    const PlantSettings& s = m_settings;
    switch (m_verifyError) {
    case 0:
        break;
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return "the broker's certificate has expired; renew it on the broker (or set the panel's clock "
               "right)";
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return "the broker's certificate is not valid yet; check the panel's clock";
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return "the broker's certificate is not made out for " + s.host +
               "; set host to a name the certificate holds, or have the certificate made out for " + s.host;
    default:
        return std::string("the broker's certificate is refused (") +
               X509_verify_cert_error_string(m_verifyError) + "); check that cafile " + s.caFile +
               " is the authority that signed it";
    }
    const std::string& e = opensslError;
    // The order of these tests matters. "handshake failure" is a vague alert, so it is read as a
    // missing client certificate only when no certfile is configured; with one configured it falls
    // through to the general text at the end.
    if (contains(e, "certificate required") || (s.certFile.empty() && contains(e, "handshake failure")))
        return "the broker wants a client certificate (" + e + "); give certfile and keyfile";
    if (contains(e, "unknown ca") || contains(e, "bad certificate") || contains(e, "certificate unknown") ||
        contains(e, "unsupported certificate"))
        return "the broker refused the panel's certificate (" + e + "); have certfile " + s.certFile +
               " signed by an authority the broker trusts";
    if (contains(e, "wrong version number") || contains(e, "packet length too long") ||
        contains(e, "record layer failure") || contains(e, "unexpected eof"))
        return "no TLS answer at " + where + (e.empty() ? "" : " (" + e + ")") +
               "; check that port is the broker's TLS listener";
    return "the TLS connection failed" + (e.empty() ? std::string() : " (" + e + ")") +
           "; check cafile, certfile and keyfile against the broker's";
}

} // namespace platform
