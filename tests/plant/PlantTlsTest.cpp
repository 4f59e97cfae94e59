// TLS for real: certificates made by openssl for this run, mosquitto's TLS listeners on 127.0.0.1
// (one that requires a client certificate), the panel connecting where it should, and told once,
// with what to do, where it may not: an expired or wrongly named broker certificate, another
// authority, no client certificate, a plain port, a port that takes the connection and never answers.

#include "PlantPanel.h"
#include "TestCertificates.h"

#include <gtest/gtest.h>

namespace {

struct TlsCase {
    const char* name;
    const char* server;   // the broker's certificate, or "plain" / "silent" for no TLS listener
    bool clientRequired;  // the listener requires a client certificate
    const char* settings; // more plant settings; PKI/ stands for the certificates' folder
    const char* told;     // empty: the panel connects and its events arrive
};

class PlantTls : public ::testing::TestWithParam<TlsCase> {};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A port that takes connections (the kernel's backlog does) and never answers.
struct SilentPort {
    SilentPort() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd, 16);
        socklen_t size = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
    }
    ~SilentPort() { close(fd); }
    int fd;
    int port;
};

TEST_P(PlantTls, ConnectsOrTellsTheRefusalOnceWithWhatToDo) {
    const TlsCase& c = GetParam();
    TestFolder folder;
    TestCertificates pki(folder.path());
    ASSERT_TRUE(pki.ok()) << "openssl could not make the certificates";
    std::string server = c.server;
    int tlsPort = freePort();
    std::string listener;
    if (server != "plain" && server != "silent")
        listener = "listener " + std::to_string(tlsPort) + " 127.0.0.1\ncafile " + pki.path("ca.pem") +
                   "\ncertfile " + pki.path(server + ".pem") + "\nkeyfile " + pki.path(server + ".key") +
                   "\n" + (c.clientRequired ? "require_certificate true\n" : "");
    Broker broker(folder.path(), listener);
    SilentPort silent;
    int port = server == "plain" ? broker.port() : server == "silent" ? silent.port : tlsPort;
    Problems problems;
    Panel panel(folder, port, problems, "keepalive = 5\n" + replaced(c.settings, "PKI/", pki.path("")));
    playStop(panel.host, 0x01, 0x02);
    if (std::string(c.told).empty()) {
        ASSERT_TRUE(eventually([&] { return panel.link.acknowledged() == 7; }))
            << problems.all() << broker.log();
        EXPECT_EQ(problems.all(), "");
        return;
    }
    ASSERT_TRUE(eventually([&] { return problems.mention(c.told); })) << problems.all() << broker.log();
    EXPECT_EQ(panel.link.acknowledged(), 0);
    EXPECT_EQ(sqliteProgram(panel.file, "SELECT count(*) FROM events WHERE sent = 0"), "7\n");
    if (server == "silent") return; // each try takes the whole wait
    // Tried again, and not told again.
    auto tries = [&] {
        std::string log = broker.log();
        int n = 0;
        for (size_t at = log.find("New connection"); at != std::string::npos;
             at = log.find("New connection", at + 1))
            ++n;
        return n;
    };
    int before = tries();
    ASSERT_TRUE(eventually([&] { return tries() >= before + 2; })) << broker.log();
    EXPECT_EQ(problems.count(c.told), 1) << problems.all();
}

INSTANTIATE_TEST_SUITE_P(
    Plant, PlantTls,
    ::testing::Values(
        TlsCase{"GoodCertificate", "good", false, "cafile = PKI/ca.pem\n", ""},
        TlsCase{"ClientCertificate", "good", true,
                "cafile = PKI/ca.pem\ncertfile = PKI/panel.pem\nkeyfile = PKI/panel.key\n", ""},
        TlsCase{"Expired", "expired", false, "cafile = PKI/ca.pem\n", "the broker's certificate has expired"},
        TlsCase{"WrongName", "wrong-name", false, "cafile = PKI/ca.pem\n",
                "certificate is not made out for 127.0.0.1; set host"},
        TlsCase{"OtherAuthority", "good", false, "cafile = PKI/other-ca.pem\n",
                "check that cafile " /* the other authority's file */},
        TlsCase{"NoClientCertificate", "good", true, "cafile = PKI/ca.pem\n", "wants a client certificate"},
        TlsCase{"PlainPort", "plain", false, "cafile = PKI/ca.pem\n", "the broker's TLS listener"},
        TlsCase{"TakesAndNeverAnswers", "silent", false, "cafile = PKI/ca.pem\n",
                "gave no answer within 5 s"}),
    [](const auto& param) { return std::string(param.param.name); });

struct TlsFileCase {
    const char* name;
    const char* settings;
    const char* told;
};

class PlantTlsFiles : public ::testing::TestWithParam<TlsFileCase> {};

TEST_P(PlantTlsFiles, ThatCannotBeUsedAreRefusedAtTheStartSayingWhich) {
    TestFolder folder;
    TestCertificates pki(folder.path());
    ASSERT_TRUE(pki.ok());
    std::ofstream(folder / "not-a-certificate.pem") << "this is not a certificate\n";
    std::string extra = replaced(GetParam().settings, "PKI/", pki.path(""));
    extra = replaced(extra, "FOLDER/", (folder / "").string());
    try {
        platform::PlantLink link(plantSettings(folder, freePort(), extra),
                                 (folder / "stops.journal").string(), nullptr);
        ADD_FAILURE() << "started with " << GetParam().name;
    } catch (const platform::PlantSettingsError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().told), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Plant, PlantTlsFiles,
    ::testing::Values(
        TlsFileCase{"MissingCafile", "cafile = FOLDER/none.pem\n", "cannot read the plant settings' cafile"},
        TlsFileCase{"CafileNoCertificate", "cafile = FOLDER/not-a-certificate.pem\n", "holds no certificate"},
        TlsFileCase{"KeyOfAnotherCertificate",
                    "cafile = PKI/ca.pem\ncertfile = PKI/panel.pem\nkeyfile = PKI/good.key\n",
                    "is not the key of certfile"}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
