// Stop events to a real mosquitto broker, received by mosquitto_sub: every event in order and once,
// nothing lost while the broker is killed and started again, the retained state and the last will,
// and the refusals a panel meets (wrong password, a cafile that is no certificate, a payload too large).

#include "PlantPanel.h"

#include <gtest/gtest.h>

namespace {

// Plays stops into a journal whose plant link publishes them to a mosquitto broker started by the
// test, and compares what mosquitto_sub received with the payloads in the journal. An event runs
// from the journal through the link to the broker, and the acknowledgement coming back marks it as
// sent. The tests disturb this path in different places: the broker or the panel is killed, the
// port does not answer, or the broker refuses. Link, broker and subscriber run beside the test, so
// results are awaited with eventually. The settings tests at the end need no broker.
constexpr const char* kTopics = "ostrel/line1/m2/#";

TEST(Plant, MosquittoSubReceivesEveryEventOfAPlayedStopInOrderOnceAndTheStateAfterIt) {
    TestFolder folder;
    Broker broker(folder.path());
    // Declared before the panel because report() captures its address: destruction runs in
    // reverse, so the link ends before the list it reports to.
    Problems problems;
    Panel panel(folder, broker.port(), problems);
    Subscriber sub(folder.path(), broker.port(), kTopics);
    // The retained state shows that the subscription stands.
    ASSERT_TRUE(eventually([&] { return !sub.payloads("/state").empty(); })) << broker.log();
    playStop(panel.host, 0x01, 0x04);
    // Read after playStop has closed the stop, so the list is complete. The payloads are compared
    // as the journal stored them, not with text written here.
    std::vector<std::string> expected = journalEvents(panel.file);
    ASSERT_EQ(expected.size(), 7u); // open, rise x2, rise x2 (both words), fall, close
    ASSERT_TRUE(eventually([&] { return sub.payloads("/stop").size() >= expected.size(); }));
    // The subscriber can have a message before its acknowledgement reaches the panel, so this is a
    // wait of its own. The count of sent events below relies on it.
    ASSERT_TRUE(eventually([&] { return panel.link.acknowledged() == 7; }));
    // This broker is never killed, so the raw list is compared: a duplicate would fail here,
    // without firstDeliveries hiding it.
    EXPECT_EQ(sub.payloads("/stop"), expected);
    // back() needs at least one state, which the first wait has ensured; the subscriber's file
    // only grows.
    ASSERT_TRUE(eventually([&] { return sub.payloads("/state").back() == R"({"online":true,"stop":null})"; }))
        << sub.payloads("/state").back();
    EXPECT_EQ(sqliteProgram(panel.file, "SELECT count(*) FROM events WHERE sent = 1"), "7\n");
}

TEST(Plant, ABrokerKilledMidPublishAndStartedAgainLosesNothingAndTheEventsGoOutInOrder) {
    TestFolder folder;
    Broker broker(folder.path());
    Problems problems;
    Panel panel(folder, broker.port(), problems);
    Subscriber sub(folder.path(), broker.port(), kTopics);
    ASSERT_TRUE(eventually([&] { return !sub.payloads("/state").empty(); })) << broker.log();
    // Killed while the first stop's events are on their way.
    playStop(panel.host, 0x01, 0x02);
    // SIGKILL leaves the broker no moment to save. What it keeps is what its configuration had it
    // write at earlier changes.
    broker.kill9();
    // The panel goes on; the stops of the broker's absence wait in the journal.
    playStop(panel.host, 0x08, 0x10);
    playStop(panel.host, 0x20, 0x40);
    EXPECT_EQ(panel.host.problems, std::vector<std::string>{});
    // Two stops of 7 events were played without a broker, which makes 14 unsent. Events of the
    // first stop may be unacknowledged too, so the count can lie anywhere from 14 to 21.
    EXPECT_GE(std::stoi(sqliteProgram(panel.file, "SELECT count(*) FROM events WHERE sent = 0")), 14);
    ASSERT_TRUE(eventually([&] { return problems.mention("wait in the journal"); }));

    // Starts on the same port with the same configuration and persistence folder, so the panel and
    // the subscriber find their broker again.
    broker.start();
    std::vector<std::string> expected = journalEvents(panel.file);
    ASSERT_EQ(expected.size(), 21u);
    ASSERT_TRUE(eventually([&] { return panel.link.acknowledged() == 21; })) << broker.log();
    // The killed broker may send the subscriber some messages twice, so the wait counts events
    // after repeats are dropped; the raw count could reach 21 too early.
    ASSERT_TRUE(eventually([&] { return firstDeliveries(sub.payloads("/stop")).size() >= expected.size(); }));
    EXPECT_EQ(firstDeliveries(sub.payloads("/stop")), expected);
    // The panel sent each once: every one acknowledged, none still waiting.
    EXPECT_EQ(sqliteProgram(panel.file, "SELECT count(*) FROM events WHERE sent = 1"), "21\n");
}

TEST(Plant, ThePanelDyingLeavesTheLastWillOfflineAsTheRetainedState) {
    TestFolder folder;
    Broker broker(folder.path());
    // The child writes one byte into this pipe once its wait for the connection is over, and the
    // parent blocks on it.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // Forked before a panel exists, because fork copies only the calling thread. The link is
    // created in the child, so its threads run in the process that is to be killed.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Problems problems;
        Panel panel(folder, broker.port(), problems);
        eventually([&] { return panel.link.connected(); });
        char done = 1;
        // The child leaves by _exit only. A normal return would run the destructors of its copies,
        // and that of Broker would stop the parent's broker.
        if (write(ready[1], &done, 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    // With the parent's write end closed, a child that dies without writing makes read return 0
    // and the test fail, instead of blocking it for good.
    close(ready[1]);
    char done = 0;
    ASSERT_EQ(read(ready[0], &done, 1), 1);
    close(ready[0]);
    Subscriber sub(folder.path(), broker.port(), kTopics);
    ASSERT_TRUE(eventually([&] { return !sub.payloads("/state").empty(); }));
    EXPECT_EQ(sub.payloads("/state").back(), R"({"online":true,"stop":null})");
    pid_t panel = child;
    // SIGKILL lets the panel send no goodbye. The broker sees the connection break without an MQTT
    // DISCONNECT, and that is when it publishes the last will.
    stopProcess(panel, SIGKILL);
    ASSERT_TRUE(eventually([&] { return sub.payloads("/state").back() == R"({"online":false})"; }))
        << sub.payloads("/state").back();
}

#ifdef PANEL_HOST_PROGRAM
TEST(Plant, TheExampleHostWithJournalAndPlantDeliversItsStopsEventsToMosquittoSub) {
    TestFolder folder;
    Broker broker(folder.path());
    plantSettings(folder, broker.port()); // writes plant.conf
    Subscriber sub(folder.path(), broker.port(), kTopics);
    // A retained marker the subscriber receives shows that its subscription stands.
    pid_t marker = spawn({"mosquitto_pub", "-h", "127.0.0.1", "-p", std::to_string(broker.port()), "-t",
                          "ostrel/line1/m2/ready", "-m", "ready", "-r", "-q", "1"},
                         (folder / "pub.out").string());
    ASSERT_EQ(waitpid(marker, nullptr, 0), marker);
    // Because the marker is retained, it arrives whether the subscription or the publication came
    // first.
    ASSERT_TRUE(eventually([&] { return !sub.payloads("/ready").empty(); })) << broker.log();

    const std::string journal = (folder / "stops.journal").string();
    const std::string said = (folder / "host.out").string();
    pid_t host = spawn(
        {PANEL_HOST_PROGRAM, "--headless", "--journal", journal, "--plant", (folder / "plant.conf").string()},
        said);
    int status = -1;
    ASSERT_EQ(waitpid(host, &status, 0), host);
    std::ifstream in(said);
    std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // spawn's child exits with 127 when the program cannot be started, so that case fails here
    // too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

    std::vector<std::string> expected = journalEvents(journal);
    // Also guards front() and back() below, which need a non-empty list.
    ASSERT_GE(expected.size(), 3u) << output; // open, a cause's rise, close at least
    EXPECT_NE(output.find("the broker has every stop event of the journal"), std::string::npos) << output;
    ASSERT_TRUE(eventually([&] { return sub.payloads("/stop").size() >= expected.size(); }))
        << output << ::testing::PrintToString(sub.lines()) << broker.log();
    EXPECT_EQ(sub.payloads("/stop"), expected);
    EXPECT_EQ(nlohmann::json::parse(expected.front())["kind"], "open");
    EXPECT_EQ(nlohmann::json::parse(expected.back())["kind"], "close");
    // Nothing has waited for a state in this test yet, so the list may still be empty and is
    // checked before back().
    ASSERT_TRUE(eventually([&] {
        std::vector<std::string> states = sub.payloads("/state");
        return !states.empty() && states.back() == R"({"online":false})";
    }));
}
#endif

// A port whose backlog is full: the kernel drops every further connection attempt unanswered, as a
// firewall that drops packets does.
struct BlackHole {
    // Binding to port 0 lets the kernel choose a free port, and getsockname reads it back into
    // address before the fillers connect to it. Nothing ever calls accept, so the connections that
    // fill the queue stay in it.
    BlackHole() {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener, 0);
        socklen_t size = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
        for (int& filler : fillers) {
            // Non-blocking, because a connect that meets the full queue would otherwise hold the
            // constructor.
            filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
    }
    ~BlackHole() {
        for (int filler : fillers)
            close(filler);
        close(listener);
    }
    int listener;
    int fillers[3];
    int port;
};

TEST(Plant, ABrokerThatDropsEveryConnectionIsToldAndHoldsNeitherThePanelNorItsExit) {
    TestFolder folder;
    BlackHole hole;
    Problems problems;
    std::string file = (folder / "stops.journal").string();
    JournalHost host(file);
    // Held by pointer and not in a Panel, so that the link can be replaced and ended while the
    // journal host lives on.
    auto link =
        std::make_unique<platform::PlantLink>(plantSettings(folder, hole.port), file, problems.report());
    // Captures the pointer variable, so a wake reaches whichever link it holds at that moment. No
    // stop may be played after the reset below, when it holds none.
    host.watch->journal().onEvent([&link] { link->wake(); });
    playStop(host, 0x01, 0x02);
    EXPECT_EQ(host.problems, std::vector<std::string>{});
    ASSERT_TRUE(eventually([&] { return problems.mention("no answer within 5 s; check host and port"); }))
        << problems.all();
    // The panel ends while a try waits for its answer.
    link = std::make_unique<platform::PlantLink>(plantSettings(folder, hole.port), file, problems.report());
    // Gives the new link time to begin its try, yet stays far below the 5 s after which the try
    // would give up by itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    auto start = std::chrono::steady_clock::now();
    link.reset();
    // Not a speed goal: the library's own connect held the panel's exit for two minutes.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_EQ(sqliteProgram(file, "SELECT count(*) FROM events WHERE sent = 0"), "7\n");
}

struct RefusalCase {
    const char* name;
    const char* broker;   // more lines of the broker's configuration
    const char* settings; // more lines of the plant settings
    // Words that must occur in a problem the link reports.
    const char* told;
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, IsToldClearlyAndThePanelAndItsJournalGoOn) {
    const RefusalCase& c = GetParam();
    TestFolder folder;
    std::string brokerLines = c.broker;
    // The case is recognised by its name, so renaming it in the list below would leave the broker
    // without a password file.
    if (std::string(c.name) == "WrongPassword") {
        std::string passwords = (folder / "passwords").string();
        // The file must exist before the broker is constructed, since its configuration names it.
        // The panel's settings give another password than the one stored here.
        ASSERT_EQ(std::system(("mosquitto_passwd -b -c '" + passwords + "' panel right-secret").c_str()), 0);
        brokerLines += "password_file " + passwords + "\n";
    }
    std::ofstream(folder / "not-a-certificate.pem") << "this is not a certificate\n";
    std::string panelLines = c.settings;
    size_t at = panelLines.find("FOLDER");
    if (at != std::string::npos) panelLines.replace(at, 6, folder.path().string());
    Broker broker(folder.path(), brokerLines);
    Problems problems;
    Panel panel(folder, broker.port(), problems, panelLines);
    // With second 0x00 no further bit rises: the words stay at 0x02 for one tick, then the first
    // falls to 0.
    playStop(panel.host, 0x02, 0x00);
    EXPECT_EQ(panel.host.problems, std::vector<std::string>{});
    ASSERT_TRUE(eventually([&] { return problems.mention(c.told); })) << broker.log();
    // The refusal concerns only the sending: the stop is still recorded and closed in the journal.
    EXPECT_EQ(sqliteProgram(panel.file, "SELECT count(*) FROM stops WHERE closed_ms IS NOT NULL"), "1\n");
}

// Broker adds allow_anonymous true only when the extra lines do not mention it, so WrongPassword
// can forbid it. The names become test names and must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Plant, Refusal,
    ::testing::Values(RefusalCase{"WrongPassword", "allow_anonymous false\n",
                                  "username = panel\npassword = wrong\n", "check username and password"},
                      RefusalCase{"PayloadTooLarge", "message_size_limit 64\n", "", "refused event 1"}),
    [](const auto& param) { return std::string(param.param.name); });

struct SettingsCase {
    const char* name;
    const char* file;
    const char* told; // empty: read
};

class PlantSettingsFile : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(PlantSettingsFile, IsReadOrRefusedWithWhereAndWhat) {
    TestFolder folder;
    std::string file = (folder / "plant.conf").string();
    // Used for the file and for the expected message, so both name the same folder. The search
    // starts over after each replacement, so a replacement must not contain its own placeholder or
    // the loop would not end.
    auto filled = [&](std::string text) {
        for (auto [from, to] : {std::pair<std::string, std::string>{"FOLDER", folder.path().string()},
                                {"LONG", std::string(70'000, 'x')}})
            for (size_t at = text.find(from); at != std::string::npos; at = text.find(from))
                text.replace(at, from.size(), to);
        return text;
    };
    // The temporary stream closes at the end of this statement, so the text is on file before it
    // is read.
    std::ofstream(file) << filled(GetParam().file);
    // Others may read the file in all cases. That must matter only where it holds a password or
    // serves as the keyfile; the good file is accepted with the same permissions.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::others_read);
    try {
        platform::PlantSettings read = platform::readPlantSettings(file);
        EXPECT_STREQ(GetParam().told, "") << "read " << GetParam().name;
        EXPECT_EQ(read.stopTopic(), "plant/hall-1/m2/stop");
        // The good file gives no port, so this is the default.
        EXPECT_EQ(read.brokerPort(), 1883);
    } catch (const platform::PlantSettingsError& error) {
        EXPECT_NE(std::string(error.what()).find(filled(GetParam().told)), std::string::npos) << error.what();
        // Searching for an empty text always succeeds, so this second check is what fails when the
        // good file is refused.
        EXPECT_STRNE(GetParam().told, "") << error.what();
    }
}

// Line numbers in the messages count from 1. LONG becomes 70000 bytes, above the 65535 named in
// the message, and in NotUtf8 the byte C3 needs a continuation byte from 80 to BF, which 28 is
// not.
INSTANTIATE_TEST_SUITE_P(
    Plant, PlantSettingsFile,
    ::testing::Values(
        SettingsCase{"Good", "# the hall's broker\ntopic_prefix = plant\nline = hall-1\nmachine = m2\n", ""},
        SettingsCase{"UnknownKey", "line = hall-1\nmachine = m2\nbroker = x\n",
                     "plant.conf:3: broker is no setting"},
        SettingsCase{"BadPort", "line = a\nmachine = b\nport = 99999\n", "port = 99999 is not a number"},
        SettingsCase{"NoMachine", "line = hall-1\n", "name no machine; give machine = NAME"},
        SettingsCase{"Wildcard", "line = hall/+\nmachine = m2\n", "holds +, # or /"},
        SettingsCase{"NotKeyValue", "line hall-1\n", "plant.conf:1: not a line of the form key = value"},
        SettingsCase{"PasswordOthersRead", "line = a\nmachine = b\nusername = u\npassword = p\n",
                     "other users may read them; run chmod 600"},
        SettingsCase{"HalfAClientCertificate", "line = a\nmachine = b\ncafile = ca.pem\ncertfile = c.pem\n",
                     "only one of certfile and keyfile"},
        SettingsCase{"EmptyHost", "host =\nline = a\nmachine = b\n", "empty host; give host = "},
        SettingsCase{"KeyTwice", "line = a\nmachine = b\nline = c\n",
                     "plant.conf:3: line is given twice (first on line 1)"},
        SettingsCase{"LineTooLong", "machine = b\nline = LONG\n", "bytes; MQTT takes at most 65535"},
        SettingsCase{"NotUtf8", "machine = b\nline = \xC3\x28\n", "is not UTF-8 text"},
        SettingsCase{"KeyfileOthersRead",
                     "line = a\nmachine = b\ncafile = ca.pem\ncertfile = FOLDER/plant.conf\n"
                     "keyfile = FOLDER/plant.conf\n",
                     "keyfile FOLDER/plant.conf may be read by other users; run chmod 600"}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
