#pragma once
// A certificate authority and the certificates a plant's brokers and panels hold, made with the
// openssl program at test time: a good broker certificate for 127.0.0.1, an expired one, one made
// out for another address, a panel's client certificate, and a second authority that signed none.

#include <cstdlib>
#include <filesystem>
#include <string>

class TestCertificates {
  public:
    explicit TestCertificates(const std::filesystem::path& folder) : m_folder(folder / "pki") {
        std::filesystem::create_directories(m_folder);
        authority("ca");
        authority("other-ca");
        signedBy("ca", "good", "IP:127.0.0.1", "30");
        signedBy("ca", "expired", "IP:127.0.0.1", "-1");
        signedBy("ca", "wrong-name", "IP:127.0.0.2,DNS:elsewhere.invalid", "30");
        signedBy("ca", "panel", "DNS:panel", "30");
        std::filesystem::permissions(path("panel.key"), std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_write);
    }
    std::string path(const std::string& name) const { return (m_folder / name).string(); }
    bool ok() const { return m_ok; }

  private:
    void run(const std::string& command) {
        if (std::system((command + " >>'" + path("openssl.log") + "' 2>&1").c_str()) != 0) m_ok = false;
    }
    void authority(const std::string& name) {
        run("openssl req -x509 " + kKey + " -keyout '" + path(name + ".key") + "' -out '" +
            path(name + ".pem") + "' -days 30 -subj '/CN=" + name + "'");
    }
    void signedBy(const std::string& ca, const std::string& name, const std::string& names,
                  const std::string& days) {
        run("openssl req -new " + kKey + " -keyout '" + path(name + ".key") + "' -out '" +
            path(name + ".csr") + "' -subj '/CN=" + name + "' -addext 'subjectAltName=" + names + "'");
        run("openssl x509 -req -in '" + path(name + ".csr") + "' -CA '" + path(ca + ".pem") + "' -CAkey '" +
            path(ca + ".key") + "' -CAcreateserial -days " + days + " -copy_extensions copy -out '" +
            path(name + ".pem") + "'");
    }

    const std::string kKey = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    std::filesystem::path m_folder;
    bool m_ok{true};
};
