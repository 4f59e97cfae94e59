#pragma once
// The plant link's TLS: OpenSSL's context made from the settings' files. It checks the broker's
// certificate against cafile and against host, and keeps why it refused one, so that the panel can
// say what to do about it instead of "a TLS error occurred".

#include "plant/mqtt/PlantSettings.h"

#include <string>

struct ssl_ctx_st;
struct x509_store_ctx_st;

namespace platform {

class PlantTls {
  public:
    // PlantSettingsError when cafile, certfile or keyfile cannot be used, saying which and why.
    explicit PlantTls(const PlantSettings& settings);
    ~PlantTls();
    PlantTls(const PlantTls&) = delete;
    PlantTls& operator=(const PlantTls&) = delete;

    ssl_ctx_st* context() const { return m_context; }
    // Before each connection: what an earlier handshake left is forgotten.
    void forget() { m_verifyError = 0; }
    // Why the handshake failed and what to do, from the certificate check or else from OpenSSL's
    // last error (as the MQTT library logged it); `where` is the broker's host:port.
    std::string refusal(const std::string& opensslError, const std::string& where) const;

  private:
    static int verify(int ok, x509_store_ctx_st* store);

    PlantSettings m_settings;
    ssl_ctx_st* m_context{nullptr};
    int m_verifyError{0};
};

} // namespace platform
