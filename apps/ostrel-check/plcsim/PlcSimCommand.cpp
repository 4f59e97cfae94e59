/*
 * Registers the plc-sim subcommand and runs the simulated controller in the foreground until a
 * stop signal comes. runPlcSim loads the map, blocks the signals, starts the simulator, prints
 * what it serves and then sleeps in stopSignal while the simulator's own threads work. The order
 * matters: threads inherit the signal mask of the thread that starts them, so the block has to
 * stand before the simulator exists and until it is gone.
 */
#include "ostrel-check/PlcSimCommand.h"

#include "ostrel-check/AssetFolder.h"
#include "ostrel-check/ControllerLink.h"
#include "ostrel-check/PlcCheck.h"
#include "ostrel-check/PlcSimulator.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstring>
#include <iomanip>
#include <memory>
#include <ostream>
#include <pthread.h>
#include <stdexcept>
#include <sys/signalfd.h>
#include <unistd.h>

namespace player {

namespace {

// SIGINT and SIGTERM as data on a descriptor instead of through a handler. Blocked from here on in
// this thread and in every thread started after, so the signal waits for stopSignal().
class StopSignals {
  public:
    StopSignals() {
        sigemptyset(&m_stopping);
        sigaddset(&m_stopping, SIGINT);
        sigaddset(&m_stopping, SIGTERM);
        // Blocked before the descriptor is made, as signalfd only hands over signals that are not
        // delivered the usual way. The old mask is kept for the way out.
        pthread_sigmask(SIG_BLOCK, &m_stopping, &m_before);
        m_descriptor = signalfd(-1, &m_stopping, SFD_CLOEXEC);
        if (m_descriptor < 0) {
            // The destructor does not run for a constructor that throws, so the mask is put back
            // here.
            pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
            throw std::runtime_error(std::string("cannot wait for SIGINT and SIGTERM: ") +
                                     std::strerror(errno));
        }
    }
    // The descriptor goes first, then the caller's mask returns. A second Ctrl-C during shutdown
    // stays pending until that moment and then acts as it would have without this class.
    ~StopSignals() {
        ::close(m_descriptor);
        pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
    }
    // A copy would close the same descriptor twice and restore the mask too early.
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Waits for one; its name.
    const char* stopSignal() {
        signalfd_siginfo received{};
        // Blocks until a whole record is there. An interrupted read is tried again; another error
        // is thrown.
        while (::read(m_descriptor, &received, sizeof received) != static_cast<ssize_t>(sizeof received))
            if (errno != EINTR)
                throw std::runtime_error(std::string("cannot read signals: ") + std::strerror(errno));
        // The set holds just two signals, so whatever is not SIGINT is SIGTERM.
        return received.ssi_signo == SIGINT ? "SIGINT" : "SIGTERM";
    }

  private:
    sigset_t m_stopping{};
    sigset_t m_before{};
    int m_descriptor{-1};
};

void printServed(const PlcSimulator& simulator, const std::string& map, std::ostream& out) {
    const std::string& address = simulator.address();
    // An IPv6 address is bracketed to keep its colons apart from the port's: ::1 with port 1502
    // prints as [::1]:1502. The port comes from the simulator, not the options, since port 0 asks
    // for a free one.
    out << "plc-sim: the demo line's controller serves Modbus TCP on "
        << (address.find(':') != std::string::npos ? "[" + address + "]" : address) << ":" << simulator.port()
        << "\n";
    out << "plc-sim: unit " << simulator.unit() << ", " << (simulator.writable() ? "writable" : "read-only")
        << ", the registers of " << map << ":\n";
    for (const ServedRegister& served : simulator.registers()) {
        platform::MappedVariable variable{served.table, served.address, served.type, served.bit};
        // setw holds for one output only, but left alignment sticks to the stream, hence the
        // std::right before the name.
        out << "  " << std::left << std::setw(36) << registerText(variable) << "  " << std::setw(6)
            << typeName(served.type) << std::right << "  " << served.name << "\n";
    }
    // Flushed, so that a program reading through a pipe learns the port before this one goes to
    // sleep.
    out << "plc-sim: playing the line's stops; stop with Ctrl-C (SIGINT) or SIGTERM" << std::endl;
}

} // namespace

Subcommand addPlcSimCommand(CLI::App& app, const CommonOptions& common) {
    auto options = std::make_shared<PlcSimOptions>();
    CLI::App* command = app.add_subcommand(
        "plc-sim", "The demo line's simulated controller: a Modbus TCP server whose registers follow the\n"
                   "line's stops in real time, until Ctrl-C or SIGTERM. It answers only the map's unit id\n"
                   "(\"unit\", default 1); a request for another unit gets no answer, as from a gateway\n"
                   "with no such device behind it. It is read-only unless --writable is given.");
    // The range is that of the uint16_t behind it.
    command->add_option("--port", options->port, "the TCP port; 0 picks a free one and prints it")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    command
        ->add_option("--map", options->map, "the map file (default: plc/packaging-line.json in the assets)")
        ->type_name("FILE");
    command
        ->add_option("--bind", options->bind,
                     "the IPv4 or IPv6 address to serve on (127.0.0.1, ::1); another than\n"
                     "loopback opens the controller to the network")
        ->type_name("ADDR")
        ->capture_default_str();
    command
        ->add_option("--max-clients", options->maxClients,
                     "how many clients it serves at once; one more is closed at once")
        ->check(CLI::Range(1, 1000))
        ->capture_default_str();
    command
        ->add_option("--idle-timeout", options->idleTimeoutSeconds,
                     "seconds a client may send nothing before it is dropped, so that idle\n"
                     "clients cannot take every place")
        ->type_name("SECONDS")
        ->check(CLI::Range(1, 3600))
        ->capture_default_str();
    command->add_flag("--writable", options->writable,
                      "let clients write registers (function codes 5, 6, 15, 16, 22, 23);\n"
                      "without it they get exception 01, illegal function");
    return {command, [options, &common](std::ostream& out, std::ostream& err) {
                PlcSimOptions chosen = *options;
                // An empty name stands for the shipped map, looked up only when the command runs
                // and the asset option has been parsed.
                if (chosen.map.empty())
                    chosen.map = shippedMapFile(findAssetFolder(assetSearchFor(common.assets)));
                return runPlcSim(chosen, out, err);
            }};
}

int runPlcSim(const PlcSimOptions& options, std::ostream& out, std::ostream& err) {
    try {
        // Loaded before the signals are blocked, so that a start stuck on the file can be stopped.
        platform::ModbusMap map = platform::ModbusMap::load(options.map);
        // Before the server's threads start, so that none of them takes the signal.
        StopSignals signals;
        // Declared after `signals` and so destroyed before it, also when something below throws:
        // the simulator's threads end while the signals are still blocked.
        std::unique_ptr<PlcSimulator> simulator;
        try {
            simulator = std::make_unique<PlcSimulator>(
                map, ServedPanel{}, options.bind, options.port,
                platform::ModbusServerRules{.writable = options.writable,
                                            .maxClients = options.maxClients,
                                            .idleTimeout = std::chrono::seconds(options.idleTimeoutSeconds)});
        } catch (const std::invalid_argument& unusable) {
            // An invalid_argument concerns the map's content, so the file's name is put in front.
            // A runtime_error, such as an address that cannot be served, passes unchanged to the
            // outer handler.
            throw std::runtime_error(options.map + ": " + unusable.what());
        }
        printServed(*simulator, options.map, out);
        const char* stoppedBy = signals.stopSignal();
        // Ended by hand so that the line below is printed only once the serving has stopped.
        simulator.reset();
        out << "plc-sim: stopped by " << stoppedBy << std::endl;
        return 0;
    } catch (const std::exception& failure) {
        err << "ostrel-check plc-sim: " << failure.what() << "\n";
        return 1;
    }
}

} // namespace player
