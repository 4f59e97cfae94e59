// Past one site: the panels of a line publish to their site broker, which bridges the events to the
// plant's central broker with mosquitto's own bridge, configured by the file the docs show
// (examples/plant/site-broker.conf), over TLS with the site's client certificate. A subscriber at the
// centre gets every event while the link between the sites is cut and restored and the central
// broker is restarted.

#include "PlantPanel.h"
#include "TcpRelay.h"
#include "TestCertificates.h"

#include <gtest/gtest.h>

namespace {

// The bridge part of the example, with this test's certificates, address and a short retry.
std::string bridgeOfExample(const TestCertificates& pki, int centralPort) {
    std::ifstream in(std::string(OSTREL_SOURCE_DIR) + "/examples/plant/site-broker.conf");
    std::string config, line;
    bool bridge = false;
    while (std::getline(in, line)) {
        bridge = bridge || line.rfind("connection ", 0) == 0;
        if (!bridge) continue;
        std::string key = line.substr(0, line.find(' '));
        if (key == "address")
            line = "address 127.0.0.1:" + std::to_string(centralPort);
        else if (key == "bridge_cafile")
            line = key + " " + pki.path("ca.pem");
        else if (key == "bridge_certfile")
            line = key + " " + pki.path("panel.pem");
        else if (key == "bridge_keyfile")
            line = key + " " + pki.path("panel.key");
        else if (key == "restart_timeout")
            line = "restart_timeout 1 2";
        config += line + "\n";
    }
    return config;
}

TEST(PlantBridge, ACentralSubscriberGetsEveryEventThroughACutLinkAndACentralRestart) {
    TestFolder folder;
    TestCertificates pki(folder.path());
    ASSERT_TRUE(pki.ok());
    int centralTls = freePort();
    Broker central(folder.path(),
                   "listener " + std::to_string(centralTls) + " 127.0.0.1\ncafile " + pki.path("ca.pem") +
                       "\ncertfile " + pki.path("good.pem") + "\nkeyfile " + pki.path("good.key") +
                       "\nrequire_certificate true\n",
                   "central");
    TcpRelay link(centralTls);
    std::string bridge = bridgeOfExample(pki, link.port());
    ASSERT_NE(bridge.find("topic ostrel/# out 1"), std::string::npos) << bridge;
    Broker site(folder.path(), "max_queued_messages 100000\n" + bridge, "site");
    Subscriber sub(folder.path(), central.port(), "ostrel/+/+/stop");
    Problems problems;
    Panel panel(folder, site.port(), problems);
    auto arrived = [&] {
        std::vector<std::string> expected = journalEvents(panel.file);
        // The bridge tries again at its own pace, a few seconds apart.
        return eventually([&] { return firstDeliveries(sub.payloads("/stop")) == expected; },
                          std::chrono::seconds(60));
    };
    playStop(panel.host, 0x01, 0x02);
    ASSERT_TRUE(arrived()) << site.log() << central.log();

    link.cut();
    playStop(panel.host, 0x04, 0x08);
    playStop(panel.host, 0x10, 0x20);
    // The site took them: they wait there, not in the panel.
    ASSERT_TRUE(eventually([&] { return panel.link.acknowledged() == 21; }));
    link.restore();
    ASSERT_TRUE(arrived()) << site.log();

    // Restarted while cut off, so that the bridge meets the centre again only when it is back.
    link.cut();
    central.stop();
    playStop(panel.host, 0x40, 0x80);
    ASSERT_TRUE(eventually([&] { return panel.link.acknowledged() == 28; }));
    central.start();
    link.restore();
    ASSERT_TRUE(arrived()) << site.log() << central.log();
    EXPECT_EQ(problems.all(), "");
}

} // namespace
