// ostrel-check's simulated controller as a process of its own, and the commands that read a
// controller, against servers on the loopback address. Every wait is bounded.

#include "RawServer.h"
#include "Waiting.h"

#include "ostrel-check/CommandLine.h"
#include "ostrel-check/ModbusServer.h"
#include "ostrel-check/PlcCheck.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <modbus/modbus.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Checks the simulated controller and the commands that read one from the outside, by exit status,
// printed text and written pictures. The simulator and the example host run as child processes
// behind Program, while the other commands run inside the test through run(), which keeps their
// two output streams apart. Servers take whatever port the system hands out, so a test first
// learns the port, from the child's output or from the server object, and only then connects.
// Scratch files carry the process id in their names, so that test processes running side by side
// do not share them.
extern char** environ;

namespace {

using namespace std::chrono_literals;

// A running ostrel-check with its standard output on a pipe.
class Program {
  public:
    // Both output streams of the child go into the one pipe, so a text is found whichever stream
    // it was written to, and a count covers the two together.
    explicit Program(std::vector<std::string> arguments, std::string program = OSTREL_CHECK_PROGRAM) {
        int pipeEnds[2];
        // Close-on-exec keeps the two original descriptors out of the child. The copies that dup2
        // makes do not carry the flag and stay open there as its standard output and error.
        EXPECT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
        m_output = pipeEnds[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
        // posix_spawn does not search PATH, so the first argument doubles as the path of the file
        // to run.
        arguments.insert(arguments.begin(), program);
        std::vector<char*> argv;
        // The pointers lead into the strings of `arguments`, so they are taken only after the
        // insert above, which may move the strings. The parameter is taken by value and outlives
        // the spawn.
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        // The argument array ends at a null pointer; without it the new process would read past
        // the end.
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        // The parent also gives up its write end here. Otherwise the pipe would stay open after
        // the child ended, and a read would never report the end of the output.
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
    }
    // A child that was already waited for must not be signalled again, since its process id may
    // belong to another process by then. The check for a positive id matters too, because kill
    // with -1 addresses every process it may reach.
    ~Program() {
        if (m_pid > 0 && !m_exited) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_output);
    }

    // Reads the output until it holds `text`, for at most the tests' give-up time.
    bool waitFor(const std::string& text) {
        // The deadline is fixed once for the whole call, so output that keeps trickling in without
        // the text cannot extend it.
        const auto giveUp = modbustest::Clock::now() + modbustest::kGiveUp;
        // The search covers everything read so far, so a text that arrived during an earlier call
        // succeeds at once, and one split over two reads is still found.
        while (m_read.find(text) == std::string::npos) {
            // Waiting in slices of 100 ms brings the loop back to the deadline check even when the
            // child prints nothing.
            pollfd readable{m_output, POLLIN, 0};
            if (modbustest::Clock::now() > giveUp || ::poll(&readable, 1, 100) < 0) return false;
            char bytes[512];
            if (readable.revents == 0) continue;
            // A closed pipe also makes poll report an event, so the end of the output shows up
            // here as a read of 0 bytes and ends the wait with false.
            ssize_t got = ::read(m_output, bytes, sizeof bytes);
            if (got <= 0) return false;
            m_read.append(bytes, static_cast<size_t>(got));
        }
        return true;
    }
    // Holds only what waitFor has taken from the pipe so far; a test that needs the full text
    // calls exitStatus first.
    const std::string& output() const { return m_read; }

    // The exit status after `signal`, or -1 when the program did not end by itself in time.
    int stopWith(int signal) {
        ::kill(m_pid, signal);
        return exitStatus();
    }

    // The exit status once it ends by itself, or -1 when it did not in time.
    int exitStatus() {
        int status = 0;
        // With WNOHANG waitpid returns 0 while the child still runs, so the condition is tried
        // again until the id comes back or the time is up.
        auto ended = modbustest::timeUntil([&] { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; });
        if (!ended) return -1;
        // waitpid has now released the process id, so the destructor must leave it alone.
        m_exited = true;
        // The result is ignored, as the call is made for the text it adds to m_read. It stops at a
        // blank line or at the end of the pipe.
        waitFor("\n\n"); // the rest of the output, up to its end
        // Death by a signal is mapped above 128, for example 128 + 15 = 143 for SIGTERM, so it
        // cannot be mistaken for the statuses 0 and 1 that the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

  private:
    pid_t m_pid{-1};
    int m_output{-1};
    bool m_exited{false};
    // Everything read so far, both streams in the order they reached the pipe; nothing is removed
    // from it.
    std::string m_read;
};

// Counts without overlap, as the search goes on behind each match: "aa" is found twice in "aaaa".
// `part` must not be empty, or the position would never advance.
int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Returns 0 when the prefix is missing, which no listening server has as its port. std::stoi stops
// at the first character that is not a digit, so text behind the number does no harm, but it
// throws when no digit follows the prefix.
uint16_t portAfter(const std::string& output, const std::string& prefix) {
    size_t at = output.find(prefix);
    if (at == std::string::npos) return 0;
    return static_cast<uint16_t>(std::stoi(output.substr(at + prefix.size())));
}

TEST(PlcSim, ServesTheLinesRegistersOnAFreeLoopbackPortAndEndsCleanlyOnEitherSignal) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        Program simulator({"plc-sim", "--port", "0"});
        const std::string serving = "serves Modbus TCP on 127.0.0.1:";
        // The port is parsed from text this wait has already collected, so the wait has to come
        // first.
        ASSERT_TRUE(simulator.waitFor("stop with Ctrl-C")) << simulator.output();
        const uint16_t port = portAfter(simulator.output(), serving);
        ASSERT_NE(port, 0) << simulator.output();
        EXPECT_NE(simulator.output().find("Ch1.2_T_status<.m2_st_check_ausloeser>"), std::string::npos);

        modbus_t* client = modbus_new_tcp("127.0.0.1", port);
        ASSERT_NE(client, nullptr);
        modbus_set_slave(client, 1); // the map's unit
        ASSERT_EQ(modbus_connect(client), 0) << modbus_strerror(errno);
        uint16_t registers[4] = {};
        // The call returns the number of registers read, so anything but 4 is a failure, and errno
        // then holds the reason.
        EXPECT_EQ(modbus_read_registers(client, 0, 4, registers), 4) << modbus_strerror(errno);
        modbus_close(client);
        modbus_free(client);
        EXPECT_EQ(registers[0], 0) << "the panel's settings are not the controller's";
        EXPECT_EQ(registers[3], 1 << 3) << "the first stop's trigger word, which holds for the whole stop";

        // Status 0 shows that the program handled the signal and left in its own way; being killed
        // by it would give 143 for SIGTERM or 130 for SIGINT.
        EXPECT_EQ(simulator.stopWith(signal), 0) << simulator.output();
        EXPECT_NE(
            simulator.output().find(std::string("stopped by ") + (signal == SIGINT ? "SIGINT" : "SIGTERM")),
            std::string::npos)
            << simulator.output();
    }
}

TEST(PlcSim, IsReadOnlyUnlessToldAndAnswersOnlyItsMapsUnit) {
    for (bool writable : {false, true}) {
        SCOPED_TRACE(writable ? "--writable" : "read-only");
        std::vector<std::string> arguments{"plc-sim", "--port", "0"};
        if (writable) arguments.push_back("--writable");
        Program simulator(arguments);
        ASSERT_TRUE(simulator.waitFor("stop with Ctrl-C")) << simulator.output();
        const uint16_t port = portAfter(simulator.output(), "serves Modbus TCP on 127.0.0.1:");
        modbus_t* client = modbus_new_tcp("127.0.0.1", port);
        // The time-out is 0 seconds and 300,000 microseconds. It is kept short because the read
        // from unit 2 below has to run into it for the test to pass.
        modbus_set_response_timeout(client, 0, 300'000);
        modbus_set_slave(client, 1);
        ASSERT_EQ(modbus_connect(client), 0) << modbus_strerror(errno);
        const int written = modbus_write_register(client, 0, 800);
        if (writable) {
            EXPECT_EQ(written, 1) << modbus_strerror(errno);
        } else {
            EXPECT_EQ(written, -1);
            // EMBXILFUN is libmodbus's error for exception 01, illegal function: the server
            // answers the write and refuses it, rather than staying silent.
            EXPECT_EQ(errno, EMBXILFUN) << modbus_strerror(errno);
        }
        uint16_t word = 0;
        // Only the unit in the request changes, on the same connection. A time-out instead of an
        // exception proves that no answer came at all.
        modbus_set_slave(client, 2);
        EXPECT_EQ(modbus_read_registers(client, 0, 1, &word), -1);
        EXPECT_EQ(errno, ETIMEDOUT) << "unit 2 got an answer: " << modbus_strerror(errno);
        modbus_close(client);
        modbus_free(client);
        EXPECT_EQ(simulator.stopWith(SIGTERM), 0) << simulator.output();
    }
}

// An address it cannot parse ends the start; IPv6 is served, and an idle client is dropped in time.
TEST(PlcSim, ServesTheAddressItIsGivenAndRefusesOneItCannotParse) {
    for (const char* wrong : {"127.0.0.256", "not-an-address", ""}) {
        SCOPED_TRACE(wrong);
        Program simulator({"plc-sim", "--port", "0", "--bind", wrong});
        // exitStatus goes first because it also collects the remaining output, which the two
        // searches below depend on.
        EXPECT_EQ(simulator.exitStatus(), 1) << simulator.output();
        EXPECT_NE(
            simulator.output().find("' is not an IPv4 or IPv6 address; give one such as 127.0.0.1 or ::1"),
            std::string::npos)
            << simulator.output();
        // The refusal has to come before the simulator announces a port, not after it.
        EXPECT_EQ(simulator.output().find("serves Modbus TCP"), std::string::npos) << simulator.output();
    }

    Program simulator({"plc-sim", "--port", "0", "--bind", "::1", "--idle-timeout", "1"});
    ASSERT_TRUE(simulator.waitFor("stop with Ctrl-C")) << simulator.output();
    const uint16_t port = portAfter(simulator.output(), "serves Modbus TCP on [::1]:");
    ASSERT_NE(port, 0) << simulator.output();
    // The plain modbus_new_tcp handles IPv4 only. This variant resolves either family and takes
    // the port as text.
    modbus_t* client = modbus_new_tcp_pi("::1", std::to_string(port).c_str());
    modbus_set_slave(client, 1);
    ASSERT_EQ(modbus_connect(client), 0) << modbus_strerror(errno);
    uint16_t registers[4] = {};
    EXPECT_EQ(modbus_read_registers(client, 0, 4, registers), 4) << modbus_strerror(errno);
    EXPECT_EQ(registers[3], 1 << 3);
    // Then it says nothing: the simulator closes the connection after its idle time-out.
    const int socket = modbus_get_socket(client);
    // A socket that is readable but yields 0 bytes has been closed by the other side. Mere silence
    // makes poll return 0, and stray data would make recv return 1, so neither counts as the
    // close.
    const auto idle = modbustest::timeUntil([&] {
        pollfd readable{socket, POLLIN, 0};
        char byte = 0;
        return ::poll(&readable, 1, 10) == 1 && ::recv(socket, &byte, 1, MSG_DONTWAIT) == 0;
    });
    EXPECT_TRUE(idle) << "an idle client kept its place";
    // The lower bound catches a server that drops the client straight away instead of after the
    // idle time it was given.
    if (idle) {
        EXPECT_GT(*idle, 500ms);
    }
    modbus_close(client);
    modbus_free(client);
    EXPECT_EQ(simulator.stopWith(SIGTERM), 0) << simulator.output();
}

// A map that is no map ends the start at once with the file's name, whatever the file is.
TEST(PlcSim, AMapFileThatIsAPipeOrNestsDeepEndsTheStartAtOnceNamingIt) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("plc-sim-maps-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody
    // does here. The start can only end in time if the kind of file is noticed first.
    const std::string fifo = (folder / "map.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string deep = (folder / "deep.json").string();
    // With 100,000 nested arrays, a parser that recurses without a limit could run out of stack.
    // The unnamed stream is destroyed at the end of the statement, so the file is complete before
    // the simulator reads it.
    std::ofstream(deep) << R"({"variables": {"a": )" << std::string(100'000, '[') << std::string(100'000, ']')
                        << "}}";
    // /dev/zero never reaches an end, so reading it whole would not finish. Its pair spells out
    // std::string because all elements of the list must have the same type.
    for (const auto& [map, message] :
         {std::pair{fifo, fifo + ": is not a regular file"},
          std::pair{deep, deep + ": the map nests arrays and objects deeper"},
          std::pair{std::string("/dev/zero"), std::string("/dev/zero: is not a")}}) {
        SCOPED_TRACE(map);
        Program simulator({"plc-sim", "--port", "0", "--map", map});
        EXPECT_TRUE(simulator.waitFor(message)) << simulator.output();
        EXPECT_EQ(simulator.exitStatus(), 1) << simulator.output();
    }
    std::filesystem::remove_all(folder);
}

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// ostrel-check in-process, on the source tree's assets.
Outcome run(std::vector<std::string> arguments) {
    // The assets option goes in front of the command's name, so each caller passes only the
    // command and its own options.
    arguments.insert(arguments.begin(), {"--assets", OSTREL_ASSETS_DIR});
    std::ostringstream out, err;
    int status = player::runCommandLine(arguments, out, err);
    return {status, out.str(), err.str()};
}

// A file that cannot be opened yields an empty string, so callers check that the file was written
// before they compare contents.
std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A loopback port that nothing listens on.
uint16_t unusedPort() {
    // The port in the zeroed address is 0, which lets the system choose a free one; getsockname
    // then reads the choice back. The socket never listens and is closed again, so a connection to
    // that port is refused.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

TEST(PlcCommands, TheDemoReadsThroughItsSimulatedControllerAndSaysSoFirst) {
    const auto frames = std::filesystem::temp_directory_path() / ("plc-demo-" + std::to_string(::getpid()));
    Outcome demo = run({"demo", "--headless", "--seconds", "2", "--out", frames.string()});
    // Removed before the checks, because a failed ASSERT leaves the test at once and would leave
    // the frames behind.
    std::filesystem::remove_all(frames);
    ASSERT_EQ(demo.status, 0) << demo.err;
    const std::string first = demo.out.substr(0, demo.out.find('\n'));
    // rfind with position 0 can only match at the very start, so this tests for a prefix.
    EXPECT_EQ(first.rfind("demo: status words over Modbus TCP from 127.0.0.1:", 0), 0u) << demo.out;
    EXPECT_NE(first.find("(simulated controller)"), std::string::npos) << demo.out;
}

TEST(PlcCommands, TheDemoReadsAControllerGivenWithPlcAndKeepsThePanelsOwnSettings) {
    platform::ModbusServer controller(4);
    // Register 0 holds 800, itself a resolution the panel knows, while the command line asks for
    // 1024. If the demo took the setting from the controller, the picture size reported below
    // would be wrong.
    for (auto [address, value] : {std::pair{0, 800}, std::pair{2, 5}, std::pair{3, 4}})
        controller.write(static_cast<uint16_t>(address), static_cast<uint16_t>(value));
    const std::string plc = "127.0.0.1:" + std::to_string(controller.port());
    const auto frames = std::filesystem::temp_directory_path() / ("plc-given-" + std::to_string(::getpid()));
    Outcome demo = run({"demo", "--headless", "--seconds", "1", "--plc", plc, "--resolution", "1024", "--out",
                        frames.string()});
    std::filesystem::remove_all(frames);
    ASSERT_EQ(demo.status, 0) << demo.err;
    // The whole line is compared, so the note about a simulated controller must be absent when a
    // real address is given.
    EXPECT_EQ(demo.out.substr(0, demo.out.find('\n')), "demo: status words over Modbus TCP from " + plc);
    EXPECT_NE(demo.out.find("at 1024 pixels"), std::string::npos) << "the panel's resolution: " << demo.out;
    EXPECT_EQ(demo.err.find("HoleAufloesung"), std::string::npos) << demo.err;
}

// A map that names a panel setting on purpose: the demo says so at start, says that the value is
// none the panel knows, and shows the component's report of the read on standard error.
TEST(PlcCommands, ASettingTheMapTakesFromTheControllerIsSaidAndItsBadValueReported) {
    platform::ModbusServer controller(4);
    // 65535 is the highest value a register can hold and none of the three resolutions listed in
    // the expected message.
    controller.write(0, 65535);
    const std::string plc = "127.0.0.1:" + std::to_string(controller.port());
    const auto scratch =
        std::filesystem::temp_directory_path() / ("plc-reports-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    std::ofstream(scratch / "with-resolution.json")
        << R"({"variables": {"Ch1.2_T_status<.m2_st_check_aktuell>": {"register": 2, "type": "int16"},
                             "Ch1.2_T_status<.m2_st_check_ausloeser>": {"register": 3, "type": "int16"},
                             "parameter<.aufloesung>": {"address": 40001, "type": "uint16"}}})";
    Outcome demo = run({"demo", "--headless", "--seconds", "1", "--plc", plc, "--map",
                        (scratch / "with-resolution.json").string(), "--out", (scratch / "frames").string()});
    std::filesystem::remove_all(scratch);
    ASSERT_EQ(demo.status, 0) << demo.err;
    // The map gave the address as 40001, and the message shows both forms: holding registers count
    // from 40001, so 40001 - 40001 = register 0.
    EXPECT_NE(demo.out.find(
                  "demo: 'parameter<.aufloesung>' comes from the controller (holding register 0 (40001))"),
              std::string::npos)
        << demo.out;
    EXPECT_NE(demo.out.find("is 65535, not a resolution the panel knows (800, 1024, 1280)"),
              std::string::npos)
        << demo.out;
    EXPECT_NE(demo.err.find(" HoleAufloesung: error "), std::string::npos) << demo.err;
}

TEST(PlcCommands, ASnapshotFromAControllerDrawsWhatTheSameWordsGivenDraw) {
    platform::ModbusServer controller(4);
    // Register 0 holds 1280 here, but only the two status words, 5 and 4, are repeated as options
    // in the second snapshot.
    for (auto [address, value] : {std::pair{0, 1280}, std::pair{2, 5}, std::pair{3, 4}})
        controller.write(static_cast<uint16_t>(address), static_cast<uint16_t>(value));
    const auto folder = std::filesystem::temp_directory_path();
    const auto read = folder / ("plc-read-" + std::to_string(::getpid()) + ".png");
    const auto given = folder / ("plc-given-" + std::to_string(::getpid()) + ".png");
    const std::string plc = "127.0.0.1:" + std::to_string(controller.port());

    Outcome fromController = run({"snapshot", "--plc", plc, "--out", read.string()});
    Outcome fromWords = run({"snapshot", "--aktuell", "5", "--ausloeser", "4", "--out", given.string()});
    // Both runs must have succeeded before the pictures are compared, since two missing files
    // would both read as empty and count as equal.
    ASSERT_EQ(fromController.status, 0) << fromController.err;
    ASSERT_EQ(fromWords.status, 0) << fromWords.err;
    EXPECT_NE(fromController.out.find("status words over Modbus TCP from " + plc), std::string::npos);
    // Compared inside EXPECT_TRUE so that a difference prints the short message and not the raw
    // bytes of both pictures.
    EXPECT_TRUE(fileBytes(read) == fileBytes(given)) << "the pictures differ";
    std::filesystem::remove(read);
    std::filesystem::remove(given);
}

TEST(PlcCommands, ASnapshotFromAControllerThatIsNotThereFailsSayingWhere) {
    const std::string plc = "127.0.0.1:" + std::to_string(unusedPort());
    const auto file =
        std::filesystem::temp_directory_path() / ("plc-none-" + std::to_string(::getpid()) + ".png");
    Outcome silent = run({"snapshot", "--plc", plc, "--out", file.string()});
    EXPECT_EQ(silent.status, 1);
    EXPECT_NE(silent.err.find("no status words from the controller at " + plc), std::string::npos)
        << silent.err;
    // A failed read must not leave a picture behind that could be taken for a result.
    EXPECT_FALSE(std::filesystem::exists(file));
}

// A controller that answers the words until it fails: it goes away, or answers as a gateway whose
// device does not answer (exception 0B).
struct FailingController {
    explicit FailingController(bool goesAway) : m_goesAway(goesAway) {
        // Runs on the server's thread and captures `this`, so the object has to stay where it was
        // built. Byte 7 of a request is the function code, behind the 7-byte header; setting its
        // top bit marks an exception, so a read with 0x03 is answered with 0x83 and then 0x0B.
        // Until the failure every register reads as 5.
        m_server = std::make_unique<modbustest::RawServer>([this](int client, const modbustest::Request& r) {
            if (failing && !m_goesAway)
                modbustest::send(client, modbustest::framed(r, {uint8_t(r[7] | 0x80), 0x0B}));
            else
                modbustest::send(client, modbustest::replyTo(r, 5));
            // The connection stays open after an exception too, so a client in that mode sees a
            // working link with a failing device behind it.
            return true;
        });
        // Copied because fail() may destroy the server, and the tests still need the number for
        // the messages they expect afterwards.
        port = m_server->port();
    }
    void fail() {
        failing = true;
        // Destroying the server is what makes the controller go away; in the other mode it stays
        // up and only its answers change.
        if (m_goesAway) m_server.reset();
    }
    // Written by the test's thread and read by the server's, hence atomic.
    std::atomic<bool> failing{false};
    uint16_t port{0};

  private:
    bool m_goesAway;
    // Declared last and therefore destroyed first, which joins the server's thread while the
    // fields its handler reads still exist.
    std::unique_ptr<modbustest::RawServer> m_server;
};

struct ControllerFault {
    const char* name;
    bool goesAway;
    const char* reason; // in the lost line
};
// Shared by the example host's test and the demo's test. Each reason is only the beginning of the
// expected text, because what follows depends on the port or the system's error.
const ControllerFault kControllerFaults[] = {
    {"goes away", true, "controller link lost: "},
    {"answers for a device behind it that does not", false,
     "controller link lost: the controller at 127.0.0.1:"},
};

// The host people copy: a controller that fails mid-stop is said once, the lamps are the
// component's business, and the window is closed all the same.
TEST(ExampleHost, SurvivesItsControllerFailingMidStopAndClosesTheWindow) {
    for (const ControllerFault& fault : kControllerFaults) {
        SCOPED_TRACE(fault.name);
        FailingController controller(fault.goesAway);
        Program host({"--headless", "--plc", "127.0.0.1:" + std::to_string(controller.port)},
                     PANEL_HOST_PROGRAM);
        // The host has to have read its words once before the controller fails, or this would test
        // a failed start instead. 0x0005 is the value that the server gives for every register.
        ASSERT_TRUE(host.waitFor("panel-host: read from the controller: aktuell 0x0005, ausloeser 0x0005\n"))
            << host.output();
        controller.fail();
        EXPECT_TRUE(host.waitFor("panel-host: the window was shown for a stop and closed")) << host.output();
        const int status = host.exitStatus();
        // Either ordinary status is accepted. A crash would show as 128 or more, and a host that
        // hangs as -1.
        EXPECT_TRUE(status == 0 || status == 1) << "status " << status << ":\n" << host.output();
        const std::string& said = host.output();
        // Once on its screen (standard output) and once in the kit's log, with the time (standard error).
        EXPECT_EQ(occurrences(said, "panel-host: controller link lost: "), 1) << said;
        EXPECT_EQ(occurrences(said, "Z controller 127.0.0.1:" + std::to_string(controller.port) + ": " +
                                        fault.reason),
                  1)
            << said;
        // Only the gateway case has this explanation, and it appears twice because both the screen
        // line and the log line carry it.
        if (!fault.goesAway) {
            EXPECT_EQ(occurrences(said, "the device behind the gateway does not answer"), 2) << said;
        }
        // The total equals the two lines counted above, so the loss is not repeated in some other
        // wording while it lasts.
        EXPECT_EQ(occurrences(said, "controller link lost"), 2) << said;
        EXPECT_EQ(said.back(), '\n') << said;
    }
}

TEST(PlcCheck, ReadsEveryMappedVariableOnceAndSaysWhatThePanelLacksOrWhatWasMeant) {
    platform::ModbusServer controller(4);
    // The top bit is set to show the sign: 0x8005 is 32773 unsigned, and 32773 - 65536 = -32763 as
    // int16.
    controller.write(2, 0x8005);
    controller.write(3, 4);
    // Only bit 2 is set, so the raw word prints as 0x0004 and the mapped bit as true.
    controller.write(platform::RegisterTable::Input, 1, 0b100);
    const std::string plc = "127.0.0.1:" + std::to_string(controller.port());
    const auto scratch = std::filesystem::temp_directory_path() / ("plc-check-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    const std::string good = (scratch / "good.json").string(), bad = (scratch / "bad.json").string();
    // One entry uses a register number and another the address 40004, which is register 3, so both
    // notations are read in one run.
    std::ofstream(good)
        << R"({"variables": {"Ch1.2_T_status<.m2_st_check_aktuell>": {"register": 2, "type": "int16"},
                                "Ch1.2_T_status<.m2_st_check_ausloeser>": {"address": 40004, "type": "int16"},
                                "running": {"table": "input", "register": 1, "bit": 2}}})";
    // The first name lacks its last letter but its register can be read; the second name is right
    // but register 100 is refused. That makes one read and one failure.
    std::ofstream(bad)
        << R"({"variables": {"Ch1.2_T_status<.m2_st_check_aktuel>": {"register": 2, "type": "int16"},
                               "Ch1.2_T_status<.m2_st_check_ausloeser>": {"register": 100, "type": "int16"}}})";
    Outcome fine = run({"plc-check", "--plc", plc, "--map", good});
    Outcome wrong = run({"plc-check", "--plc", plc, "--map", bad});
    std::filesystem::remove_all(scratch);

    // A variable that the panel does not use is only mentioned and does not make the check fail.
    EXPECT_EQ(fine.status, 0) << fine.out << fine.err;
    for (const char* line :
         {"  Ch1.2_T_status<.m2_st_check_aktuell>  holding register 2 (40003)  raw 0x8005  int16 -32763\n",
          "  Ch1.2_T_status<.m2_st_check_ausloeser>  holding register 3 (40004)  raw 0x0004  int16 4\n",
          "  running  input register 1 (30002), bit 2  raw 0x0004  bool true\n",
          "plc-check: 3 read, 0 failed\n"})
        EXPECT_NE(fine.out.find(line), std::string::npos) << line << " in:\n" << fine.out;
    EXPECT_NE(fine.out.find("'running' (input register 1 (30002), bit 2) is not a variable the panel reads"),
              std::string::npos)
        << fine.out;

    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.err.find("no register for 'Ch1.2_T_status<.m2_st_check_aktuell>'"), std::string::npos)
        << wrong.err;
    EXPECT_NE(wrong.out.find("did you mean 'Ch1.2_T_status<.m2_st_check_aktuell>'?"), std::string::npos)
        << wrong.out;
    EXPECT_NE(wrong.out.find("holding register 100 (40101)  failed: the controller at " + plc +
                             " refused the read with exception 02, illegal data address"),
              std::string::npos)
        << wrong.out;
    EXPECT_NE(wrong.out.find("plc-check: 1 read, 1 failed"), std::string::npos) << wrong.out;
}

// A status word is the whole register as a signed word; anything else lights the wrong lamps.
TEST(PlcCheck, AStatusWordMappedAsAnythingButInt16IsRefusedSayingWhatToMap) {
    // This word is mapped correctly in all cases, so the one finding must come from the other
    // word.
    const std::string trigger =
        R"("Ch1.2_T_status<.m2_st_check_ausloeser>": {"register": 3, "type": "int16"})";
    // The type matters once the top bit is set: 0x8005 would be 32773 as uint16 but -32763 as
    // int16.
    struct Case {
        const char* mapping;
        const char* said;
    } cases[] = {
        {R"({"register": 2, "type": "uint16"})", "is mapped as uint16 of holding register 2 (40003)"},
        {R"({"register": 2, "type": "bool"})", "is mapped as bool of holding register 2 (40003)"},
        {R"({"register": 2, "bit": 3})", "is mapped as one bit of holding register 2 (40003), bit 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mapping);
        const platform::ModbusMap map =
            platform::ModbusMap::parse(R"({"variables": {"Ch1.2_T_status<.m2_st_check_aktuell>": )" +
                                           std::string(c.mapping) + ", " + trigger + "}}",
                                       "map.json");
        const player::MapFindings findings = player::checkMapAgainstPanel(map, "2");
        // An ASSERT, because the lines below index the first finding and must not run on an empty
        // list.
        ASSERT_EQ(findings.missing.size(), 1u);
        EXPECT_NE(findings.missing[0].find(c.said), std::string::npos) << findings.missing[0];
        EXPECT_NE(findings.missing[0].find("map it with \"type\": \"int16\" and no \"bit\""),
                  std::string::npos)
            << findings.missing[0];
    }
}

TEST(PlcCheck, RegistersArePrintedInTheNotationOfTheirOwnTable) {
    using platform::RegisterTable;
    // The printed number is the table's digit followed by the address plus one, with at least four
    // digits: 9998 gives 4 and 9999, while 9999 gives 4 and 10000, hence 410000. Input registers
    // start with 3, up to 365536 for the last address.
    struct Case {
        RegisterTable table;
        uint16_t address;
        const char* printed;
    } cases[] = {
        {RegisterTable::Holding, 2, "holding register 2 (40003)"},
        {RegisterTable::Holding, 9998, "holding register 9998 (49999)"},
        {RegisterTable::Holding, 9999, "holding register 9999 (410000)"},
        {RegisterTable::Holding, 20000, "holding register 20000 (420001)"},
        {RegisterTable::Input, 0, "input register 0 (30001)"},
        {RegisterTable::Input, 10000, "input register 10000 (310001)"},
        {RegisterTable::Input, 65535, "input register 65535 (365536)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(player::registerText({c.table, c.address, platform::RegisterType::Int16, -1}), c.printed);
}

TEST(PlcCommands, AMapWithAMisspelledStatusWordStopsTheDemoSayingWhatWasMeant) {
    const auto scratch =
        std::filesystem::temp_directory_path() / ("plc-misspelled-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    const std::string map = (scratch / "map.json").string();
    // One letter is missing from the second name. The demo has to stop over it instead of running
    // with a status word that is never read.
    std::ofstream(map)
        << R"({"variables": {"Ch1.2_T_status<.m2_st_check_aktuell>": {"register": 2, "type": "int16"},
                               "Ch1.2_T_status<.m2_st_check_ausloser>": {"register": 3, "type": "int16"}}})";
    Outcome demo =
        run({"demo", "--headless", "--seconds", "1", "--map", map, "--out", (scratch / "f").string()});
    std::filesystem::remove_all(scratch);
    EXPECT_EQ(demo.status, 1);
    EXPECT_NE(demo.err.find(map + ": the map has no register for 'Ch1.2_T_status<.m2_st_check_ausloeser>'"),
              std::string::npos)
        << demo.err;
    EXPECT_NE(demo.err.find("did you mean 'Ch1.2_T_status<.m2_st_check_ausloeser>'?"), std::string::npos)
        << demo.err;
}

// The lost link on the demo host's own screen: a red line above its status line while it lasts,
// and one line of the kit's log on standard error, whatever made the lamps go dark.
TEST(PlcCommands, TheDemoHostShowsALostControllerLinkOnItsScreen) {
    for (const ControllerFault& fault : kControllerFaults) {
        SCOPED_TRACE(fault.name);
        FailingController controller(fault.goesAway);
        const std::string plc = "127.0.0.1:" + std::to_string(controller.port);
        const auto frames =
            std::filesystem::temp_directory_path() / ("plc-lost-" + std::to_string(::getpid()));
        // run() blocks this thread until the demo ends, so the failure has to come from another
        // one, 1.5 seconds into the 4.
        std::thread fails([&] {
            std::this_thread::sleep_for(1500ms);
            controller.fail();
        });
        Outcome demo = run({"demo", "--headless", "--seconds", "4", "--plc", plc, "--out", frames.string()});
        // Joined before the first ASSERT, since returning from the test with a joinable
        // std::thread would terminate the program.
        fails.join();
        ASSERT_EQ(demo.status, 0) << demo.err;
        // Standard error is captured on its own here, so one line is expected where the example
        // host's merged output holds two.
        EXPECT_EQ(occurrences(demo.err, "Z controller " + plc + ": " + fault.reason), 1) << demo.err;
        EXPECT_EQ(occurrences(demo.err, "controller link lost"), 1) << demo.err;

        // Where the line stands on a 1280 x 1024 screen: 62 pixels above the bottom, at the left.
        auto pixelAt = [&](const std::string& frame, int x, int y) {
            cairo_surface_t* image = cairo_image_surface_create_from_png((frames / frame).c_str());
            // A frame that cannot be loaded stays 0, which the check for red at the end rejects.
            uint32_t pixel = 0;
            // The stride is in bytes, so the row offset is added before the cast; x then counts
            // pixels of 32 bits. The mask below drops the top byte and leaves red, green and blue.
            if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS)
                pixel = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(image) +
                                                          y * cairo_image_surface_get_stride(image))[x];
            cairo_surface_destroy(image);
            return pixel & 0xFFFFFF;
        };
        const uint32_t before = pixelAt("frame-0001.png", 4, 1024 - 62);
        const uint32_t after = pixelAt("frame-0007.png", 4, 1024 - 62);
        std::filesystem::remove_all(frames);
        EXPECT_NE(before, after) << "the screen did not change when the link went";
        // Shifting by 16 leaves the red channel alone, so 0xC02020 would give 0xC0 and pass, while
        // a dark background falls below 0x90.
        EXPECT_GT(after >> 16, 0x90u) << std::hex << after << ": not the red line";
    }
}

} // namespace
