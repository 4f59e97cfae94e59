/*
 * Drives the panel on a test host through virtual time and stops at the first mismatch. Each tick
 * sets status words, advances the clock and compares the picture loads with the number of lamps
 * whose bit changed; at a fixed interval a round of host calls drags, closes and reopens the
 * window. The words last set serve as the model for these checks, so they change only once the
 * expected loads are worked out. Memory is sampled from the process's page counts, at a tenth of
 * the run and after the loop.
 */
#include "SoakRun.h"

#include "ConsistentPanel.h"
#include "TestHost.h"

#include <unistd.h>

#include <bit>
#include <fstream>
#include <random>
#include <sstream>

namespace {

// Lamps of the column whose picture must change from one word to the next.
long lampsDue(int16_t before, int16_t after) {
    // XOR leaves a 1 where a bit changed, and the mask keeps the eight bits that have lamps:
    // 0x0105 to 0x0003 gives 0x0106, masked 0x06, so two loads. The cast to uint16_t stops a
    // negative word from extending its sign.
    return std::popcount(static_cast<unsigned>(static_cast<uint16_t>(before ^ after)) & 0xFFu);
}

class Soak {
  public:
    Soak(const SoakOptions& options) : m_options(options), m_random(options.seed) {}

    SoakReport run() {
        m_host.setWords(m_words.aktuell, m_words.ausloeser);
        showMe();
        for (long tick = 1; tick <= m_options.ticks && m_report.firstInconsistency.empty(); ++tick) {
            m_tick = tick;
            oneTick();
            if (tick % m_options.roundEvery == 0) hostRound();
            // Taken after the tick's round, if it has one. Below ten ticks the quotient is 0, no
            // tick matches and both figures stay 0.
            if (tick == m_options.ticks / 10) {
                m_report.residentAtTenth = residentBytes();
                m_report.allResidentAtTenth = allResidentBytes();
            }
        }
        m_report.ticks = m_tick;
        m_report.pictureLoads = m_host.pictureFiles.loads();
        m_report.residentAtEnd = residentBytes();
        m_report.allResidentAtEnd = allResidentBytes();
        return m_report;
    }

  private:
    // Keeps only the first finding; the loop in run() ends once this text is set.
    void inconsistent(const std::string& what) {
        if (!m_report.firstInconsistency.empty()) return;
        std::ostringstream text;
        text << "tick " << m_tick << ": " << what;
        m_report.firstInconsistency = text.str();
    }

    int16_t randomWord() {
        return static_cast<int16_t>(std::uniform_int_distribution<int>(-32768, 32767)(m_random));
    }
    bool coin() { return std::bernoulli_distribution(0.5)(m_random); }

    void oneTick() {
        ShownWords next = m_words;
        if (coin()) next.aktuell = randomWord();
        if (coin()) next.ausloeser = randomWord();
        m_host.setWords(next.aktuell, next.ausloeser);
        const long loads = m_host.pictureFiles.loads();
        m_host.headless.advance(500);
        const long expected =
            lampsDue(m_words.aktuell, next.aktuell) + lampsDue(m_words.ausloeser, next.ausloeser);
        m_words = next;
        if (m_host.pictureFiles.loads() - loads != expected)
            inconsistent("loaded " + std::to_string(m_host.pictureFiles.loads() - loads) + " pictures, not " +
                         std::to_string(expected));
        // Compares all sixteen bits, so a change in the upper byte, which no lamp shows, is
        // covered too.
        const ostrel::CheckForm& window = m_host.window();
        if (window.altAktuell() != m_words.aktuell || window.altAusloeser() != m_words.ausloeser)
            inconsistent("the stored words are not the words read");
    }

    // Werte with a new arrow, a drag on the panel, CloseMe and ShowMe.
    void hostRound() {
        ++m_report.rounds;
        const int x = std::uniform_int_distribution<int>(0, 1279)(m_random);
        const int y = std::uniform_int_distribution<int>(0, 1023)(m_random);
        m_host.call("Werte", x, y);
        check("after Werte");

        ostrel::CheckForm& window = m_host.window();
        const float left = window.left();
        const float top = window.top();
        // Whole steps of 15 from -600 to 600, which a float holds exactly, as the comparison below
        // allows no tolerance.
        const float dx = static_cast<float>(std::uniform_int_distribution<int>(-40, 40)(m_random)) * 15.0f;
        const float dy = static_cast<float>(std::uniform_int_distribution<int>(-40, 40)(m_random)) * 15.0f;
        platform::Control& panel = window.control("PicBox");
        panel.mouseDown(1, 0, 900.0f, 600.0f);
        panel.mouseMove(1, 0, 900.0f + dx, 600.0f + dy);
        if (window.left() != left + dx || window.top() != top + dy)
            inconsistent("the drag did not move the window");

        m_host.closeMe();
        if (window.isLoaded()) inconsistent("CloseMe left the window loaded");
        showMe();
    }

    void showMe() {
        // A fresh window loads a picture for each of the two columns' eight lamps, whatever the
        // words, so this expects the window to be unloaded beforehand.
        const long loads = m_host.pictureFiles.loads();
        m_host.call("ShowMe", 400, 300);
        if (m_host.pictureFiles.loads() - loads != 16) inconsistent("ShowMe did not give all sixteen lamps");
        check("after ShowMe");
    }

    void check(const char* when) {
        const ::testing::AssertionResult consistent = consistentPanel(m_host, m_words);
        if (!consistent) inconsistent(std::string(when) + ": " + consistent.message());
        if (!m_host.headless.messages().empty())
            inconsistent("a message box: " + m_host.headless.messages().front());
        if (!m_host.reports().empty()) inconsistent("a report: " + m_host.reports().front().description);
    }

    // Held by reference, so the caller's options must outlive the run.
    const SoakOptions& m_options;
    std::mt19937 m_random;
    TestHost m_host;
    ShownWords m_words{0, 0};
    long m_tick{0};
    SoakReport m_report;
};

} // namespace

SoakReport runSoak(const SoakOptions& options) {
    return Soak(options).run();
}

namespace {

// Resident pages, and those of them backed by files, in bytes.
struct Resident {
    long all{0};
    long shared{0};
};

Resident resident() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    Resident pages;
    // The fields count pages, in the order total size, resident, shared. If they cannot be read,
    // both results are 0.
    if (!(statm >> size >> pages.all >> pages.shared)) return {};
    const long page = sysconf(_SC_PAGESIZE);
    return {pages.all * page, pages.shared * page};
}

} // namespace

long residentBytes() {
    // One reading supplies both numbers, so the difference is from a single moment: 5000 resident
    // less 2000 shared pages of 4096 bytes is 12288000.
    const Resident now = resident();
    return now.all - now.shared;
}

long allResidentBytes() {
    return resident().all;
}
