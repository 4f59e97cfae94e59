/*
 * Reads a scenario line by line, checks each JSON object and carries out its op on a simulated
 * host with the component loaded into it. runScenario builds one Session, which keeps host,
 * library and created objects alive across lines, so a later line sees what earlier ones did.
 * Session::run looks the op up in a table and calls the matching method, which checks its fields
 * before it acts. A ScenarioError ends the run as malformed input, while a platform failure inside
 * a called method becomes a note and play continues. Ops aimed at a window do nothing to it while
 * none is loaded.
 */
#include "ostrel-check/ScenarioPlayer.h"

#include "component/CCheck.h"
#include "component/LoadedLibrary.h"
#include "ostrel-check/BackendChoice.h"
#include "ostrel-check/FaultTargets.h"
#include "ostrel-check/ScenarioLine.h"
#include "ostrel-check/ScenarioText.h"
#include "ostrel-check/StateLine.h"
#include "platform/runtime/Failure.h"
#include "platform/toolkit/Timer.h"
#include "window/CheckFormControls.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <istream>
#include <limits>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

namespace player {

namespace {

// More virtual time than any rehearsal needs in one step: a day.
constexpr int64_t kLongestAdvance = 24LL * 60 * 60 * 1000;
// Bounds for the button and shift fields of a mouse op: a number checked against them fits
// int16_t, so the casts in Session::mouse lose nothing.
constexpr int64_t kInt16Min = std::numeric_limits<int16_t>::min();
constexpr int64_t kInt16Max = std::numeric_limits<int16_t>::max();

// A control name taken apart by parseControlName. The index stays kNoIndex for a name without
// parentheses, and isWindow marks the form itself, which Session::mouse passes on as a null
// control.
struct ControlName {
    std::string name;
    int16_t index{platform::Control::kNoIndex};
    bool isWindow{false};
};

// "A, B or C"
std::string alternatives(const std::vector<std::string>& names) {
    // The first name gets no separator, the last gets " or " and those between get a comma. The
    // test for the first comes before the test for the last, so a single name stands alone and an
    // empty list gives an empty text.
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return text;
}

// The window's controls as scenarios name them: "Aktuell(3)", "PicBox", or "CheckForm" itself.
ControlName parseControlName(const std::string& text) {
    // The whole text counts as the name until a well-formed index is found. Something like
    // "Aktuell()" or "Aktuell(x)" therefore stays whole, matches no control and is reported as
    // unknown.
    ControlName parsed{text};
    auto open = text.find('(');
    // At least one character must stand between the parentheses. For "Aktuell(3)" the size is 10
    // and open is 7, so 10 > 9 holds and the digits are the one character at position 8.
    if (open != std::string::npos && text.size() > open + 2 && text.back() == ')') {
        std::string digits = text.substr(open + 1, text.size() - open - 2);
        // Two digits at most keep std::stoi and the cast to int16_t within range, whatever the
        // scenario holds. "Aktuell(100)" is thus an unknown control, not an index out of bounds.
        bool allDigits = digits.size() <= 2 && digits.find_first_not_of("0123456789") == std::string::npos;
        if (allDigits) {
            parsed.name = text.substr(0, open);
            parsed.index = static_cast<int16_t>(std::stoi(digits));
        }
    }
    // Filled while searching, so it is complete just when the loop ends without a match, which is
    // the one case that prints it.
    std::vector<std::string> known;
    for (const ostrel::Steuerelement& control : ostrel::kCheckFormNamen) {
        std::string name = control.Name;
        known.push_back(control.IstFeld() ? name + "(0.." + std::to_string(control.Anzahl - 1) + ")" : name);
        if (parsed.name != name) continue;
        bool hasIndex = parsed.index != platform::Control::kNoIndex;
        parsed.isWindow = control.Art == ostrel::Steuerelementart::Fenster;
        // An array needs an index below Anzahl and a single control must have none. With an Anzahl
        // of 4, index 3 is accepted and 4 gets the message that names the range (0) to (3).
        if (control.IstFeld() == hasIndex && (!hasIndex || parsed.index < control.Anzahl)) return parsed;
        if (control.IstFeld())
            throw ScenarioError("control '" + text + "' does not exist: " + name + " runs from (0) to (" +
                                std::to_string(control.Anzahl - 1) + ")");
        throw ScenarioError("control '" + text + "' does not exist: " + name + " takes no index");
    }
    throw ScenarioError("unknown control '" + shortQuote(text) + "' (use " + alternatives(known) + ")");
}

// The host, the loaded component and the objects a scenario made, for one run.
class Session {
  public:
    // The host keeps the lambda's way to make a backend for given fault switches, so options must
    // outlive the session. The component is registered before "main" is created, since the
    // registry makes the object by its ProgId.
    Session(const PlayOptions& options, std::ostream& out, std::ostream& err)
        : m_options(options), m_out(out), m_err(err),
          m_host([&](const FaultSwitches& faults) { return makeScenarioBackend(options.backend, faults); },
                 options.pictureFolder),
          m_library(m_host) {
        m_host.showReports(options.reports);
        ostrel::registerCCheck(m_host.registry(), m_library);
        m_objects["main"] = m_host.registry().create(ostrel::kCCheckProgId);
    }

    void run(const ScenarioLine& line, const std::string& where);

    using Op = void (Session::*)(const ScenarioLine&);
    // Pairs an op's name with the method that plays it. A new op needs an entry in kOps and a
    // larger array size; the list in the unknown-op message then follows by itself.
    struct NamedOp {
        const char* name;
        Op op;
    };
    static const std::array<NamedOp, 15> kOps;

  private:
    void screen(const ScenarioLine& line);
    void set(const ScenarioLine& line);
    void unset(const ScenarioLine& line);
    void lang(const ScenarioLine& line);
    void pictures(const ScenarioLine& line);
    void fail(const ScenarioLine& line);
    void heal(const ScenarioLine& line);
    void newObject(const ScenarioLine& line);
    void call(const ScenarioLine& line);
    void tick(const ScenarioLine& line);
    void advance(const ScenarioLine& line);
    void mouse(const ScenarioLine& line);
    void resize(const ScenarioLine& line);
    void state(const ScenarioLine& line);
    void snapshot(const ScenarioLine& line);

    // Shared by fail and heal: it checks the line's fields and returns the target, or throws a
    // ScenarioError before a switch is touched.
    std::string faultTarget(const ScenarioLine& line) const;
    std::string resolvePath(const std::string& path) const;
    // The window when it is loaded, else null: events only reach a window that is there.
    ostrel::CheckForm* loadedWindow();

    const PlayOptions& m_options;
    std::ostream& m_out;
    std::ostream& m_err;
    // Place of the line being played, as "source:number". run sets it before the op starts, so
    // that notes written by call, mouse and snapshot can name their line.
    std::string m_where;
    // Declared before the library, which is constructed from it. Members are destroyed in reverse
    // order, so the host also outlasts both the library and the objects.
    PlayerHost m_host;
    ostrel::LoadedLibrary m_library;
    // After the library: the objects go before the library they belong to.
    std::map<std::string, std::shared_ptr<platform::Dispatchable>> m_objects;
};

// The order here is the order in which scenarioOps and the unknown-op message list the names.
const std::array<Session::NamedOp, 15> Session::kOps{{
    {"screen", &Session::screen},
    {"set", &Session::set},
    {"unset", &Session::unset},
    {"lang", &Session::lang},
    {"pictures", &Session::pictures},
    {"fail", &Session::fail},
    {"heal", &Session::heal},
    {"new", &Session::newObject},
    {"call", &Session::call},
    {"tick", &Session::tick},
    {"advance", &Session::advance},
    {"mouse", &Session::mouse},
    {"resize", &Session::resize},
    {"state", &Session::state},
    {"snapshot", &Session::snapshot},
}};

// Finds the op by exact name and calls its method through the member pointer. Exceptions pass
// through to runScenario, which puts the place before the message and picks the exit status.
void Session::run(const ScenarioLine& line, const std::string& where) {
    auto found =
        std::find_if(kOps.begin(), kOps.end(), [&](const NamedOp& known) { return line.op() == known.name; });
    if (found == kOps.end())
        throw ScenarioError("unknown op '" + shortQuote(line.op()) + "' (use " + alternatives(scenarioOps()) +
                            ")");
    m_where = where;
    (this->*found->op)(line);
}

void Session::screen(const ScenarioLine& line) {
    line.allowOnly({"twipsX", "twipsY"});
    float x = line.single("twipsX");
    float y = line.single("twipsY");
    // Written as a negated comparison so that a NaN, which compares false with everything, is
    // refused along with zero and negative values.
    if (!(x > 0) || !(y > 0)) throw ScenarioError("twipsX and twipsY must be greater than 0");
    m_host.scenarioBackend().setTwipsPerPixel(x, y);
}

void Session::set(const ScenarioLine& line) {
    line.allowOnly({"var", "value"});
    std::string name = line.text("var");
    m_host.kit().store().set(name, line.value("value"));
}

void Session::unset(const ScenarioLine& line) {
    line.allowOnly({"var"});
    m_host.kit().store().unset(line.text("var"));
}

void Session::lang(const ScenarioLine& line) {
    line.allowOnly({"texts", "file"});
    // Equal answers mean that both fields are there or both are missing, so one comparison refuses
    // the two wrong cases.
    if (line.has("texts") == line.has("file"))
        throw ScenarioError("op 'lang' takes either texts or file, not both and not neither");
    // Either way the language switches: its texts replace every entry, and shown labels follow.
    platform::LanguageDatabase& language = m_host.kit().language();
    if (line.has("file")) {
        try {
            language.loadFile(resolvePath(line.text("file")));
        } catch (const platform::Failure& failure) {
            // Turned into a ScenarioError so that a language file that cannot be loaded ends the
            // run as a malformed line, with its place in front.
            throw ScenarioError(failure.description());
        }
        return;
    }
    // Collected in full before the switch: if one entry is not a string, the throw leaves the
    // current language as it was.
    platform::LanguageDatabase::Texts texts;
    for (const auto& [key, text] : line.object("texts").items()) {
        if (!text.is_string())
            throw ScenarioError("the text of '" + shortQuote(key) + "' in op 'lang' must be a string");
        texts[key] = text.get<std::string>();
    }
    language.switchTo(std::move(texts));
}

void Session::pictures(const ScenarioLine& line) {
    line.allowOnly({"dir"});
    m_host.setPictureFolder(resolvePath(line.text("dir")));
}

std::string Session::faultTarget(const ScenarioLine& line) const {
    line.allowOnly({"target"});
    std::string target = line.text("target");
    if (!fault::isTarget(target))
        throw ScenarioError("unknown fault target '" + shortQuote(target) + "' (use " + fault::targetList() +
                            ")");
    return target;
}

void Session::fail(const ScenarioLine& line) {
    m_host.faults().switchOn(faultTarget(line));
}

void Session::heal(const ScenarioLine& line) {
    m_host.faults().switchOff(faultTarget(line));
}

void Session::newObject(const ScenarioLine& line) {
    line.allowOnly({"object"});
    std::string id = line.text("object");
    if (id.empty()) throw ScenarioError("field 'object' of op 'new' must not be empty");
    // "main" is taken from the start by the constructor. Refusing a known name also keeps an
    // object that later lines may still call from being replaced.
    if (m_objects.count(id) != 0)
        throw ScenarioError("an object named '" + shortQuote(id) + "' exists already");
    m_objects[id] = m_host.registry().create(ostrel::kCCheckProgId);
}

// Method name, object and arguments are all checked before the call, so a malformed line never
// reaches the component. Without an "object" field the call goes to "main".
void Session::call(const ScenarioLine& line) {
    line.allowOnly({"method", "args", "object"});
    std::string method = line.text("method");
    const auto& methods = ostrel::kCCheckMethoden;
    if (std::find(methods.begin(), methods.end(), method) == methods.end())
        throw ScenarioError("unknown method '" + shortQuote(method) + "' (use " +
                            alternatives(std::vector<std::string>(methods.begin(), methods.end())) + ")");
    std::string id = line.text("object", "main");
    auto object = m_objects.find(id);
    if (object == m_objects.end())
        throw ScenarioError("no object named '" + shortQuote(id) +
                            "' (create it first with {\"op\":\"new\",\"object\":\"" + shortQuote(id) +
                            "\"})");
    std::vector<platform::Variant> arguments;
    const nlohmann::json& args = line.optionalArray("args");
    // Arguments are numbered from 1 in messages: args[0] is "argument 1". The conversion stays
    // outside the try below, which is meant for failures of the called method.
    for (size_t i = 0; i < args.size(); ++i)
        arguments.push_back(scenarioValue(args[i], "argument " + std::to_string(i + 1) + " of " + method));
    try {
        platform::callByName(*object->second, method, arguments);
    } catch (const platform::Failure& failure) {
        // The host sees the platform's failure; the scenario goes on as a host would.
        m_err << m_where << ": note: " << method << " failed with " << failure.number() << " "
              << failure.description() << "\n";
    }
}

ostrel::CheckForm* Session::loadedWindow() {
    ostrel::CheckForm* window = m_library.existingWindow();
    return window && window->isLoaded() ? window : nullptr;
}

void Session::tick(const ScenarioLine& line) {
    line.allowOnly({});
    ostrel::CheckForm* window = loadedWindow();
    if (!window) return;
    auto& timer = window->controlAs<platform::Timer>(ostrel::kTimer.Name);
    // A disabled timer gets no tick, so the op cannot run a handler that the component has
    // switched off.
    if (timer.enabled()) m_host.scenarioBackend().tick(timer);
}

void Session::advance(const ScenarioLine& line) {
    line.allowOnly({"ms"});
    // Accepts 0 to 86,400,000 ms. No window is asked for here, so virtual time moves on even while
    // none is loaded.
    m_host.scenarioBackend().advance(line.integer("ms", 0, kLongestAdvance));
}

// All fields are checked before the window is looked for. A wrong name or event is therefore
// reported even when no window is there to receive it.
void Session::mouse(const ScenarioLine& line) {
    line.allowOnly({"control", "event", "button", "shift", "x", "y"});
    ControlName target = parseControlName(line.text("control"));
    std::string event = line.text("event");
    if (event != "down" && event != "move")
        throw ScenarioError("field 'event' of op 'mouse' must be \"down\" or \"move\"");
    auto button = static_cast<int16_t>(line.integer("button", kInt16Min, kInt16Max));
    auto shift = static_cast<int16_t>(line.integer("shift", kInt16Min, kInt16Max, 0));
    float x = line.single("x");
    float y = line.single("y");

    ostrel::CheckForm* window = loadedWindow();
    if (!window) return;
    // Stays null when the scenario names the window itself; the backend then gets the event
    // without a control.
    platform::Control* control = nullptr;
    if (!target.isWindow) {
        try {
            // parseControlName has checked the name against the fixed list, but the loaded window
            // may still lack that control. That gives a note and ends this op, not the run.
            control = &window->control(target.name, target.index);
        } catch (const platform::Failure& failure) {
            m_err << m_where << ": note: the window has no control " << line.text("control") << " ("
                  << failure.description() << ")\n";
            return;
        }
    }
    m_host.scenarioBackend().mouse(*window, control, event == "down" ? MouseEvent::Down : MouseEvent::Move,
                                   button, shift, x, y);
}

void Session::resize(const ScenarioLine& line) {
    line.allowOnly({"width", "height"});
    float width = line.single("width");
    float height = line.single("height");
    if (width < 0 || height < 0) throw ScenarioError("width and height of op 'resize' must not be negative");
    if (ostrel::CheckForm* window = loadedWindow()) m_host.scenarioBackend().resize(*window, width, height);
}

void Session::state(const ScenarioLine& line) {
    line.allowOnly({});
    // Flushed at once, so a reader on the other end of a pipe has the line before the next op
    // runs.
    m_out << stateLine(m_library, m_host) << '\n' << std::flush;
}

void Session::snapshot(const ScenarioLine& line) {
    line.allowOnly({"file"});
    std::string file = resolvePath(line.text("file"));
    ostrel::CheckForm* window = loadedWindow();
    if (!window) {
        m_err << m_where << ": note: no window is loaded, so there is nothing to snapshot into " << file
              << "\n";
        return;
    }
    m_host.scenarioBackend().snapshot(window, file);
}

// Leaves absolute paths alone, and relative ones too when no base folder is set. With the base
// "/work/demo", "shots/a.png" becomes "/work/demo/shots/a.png".
std::string Session::resolvePath(const std::string& path) const {
    std::filesystem::path given(path);
    if (given.is_absolute() || m_options.baseFolder.empty()) return given.string();
    return (m_options.baseFolder / given).string();
}

// Lines that carry nothing: blank, or a comment.
bool isSkipped(const std::string& text) {
    // Leading white space is passed over first, so an indented "# note" is skipped as well. A '#'
    // further along in a line has no such effect.
    auto first = text.find_first_not_of(" \t\r\n\f\v");
    return first == std::string::npos || text[first] == '#';
}

} // namespace

std::vector<std::string> scenarioOps() {
    std::vector<std::string> names;
    for (const auto& known : Session::kOps)
        names.push_back(known.name);
    return names;
}

// Set-up has its own try because no line has been read yet: its messages carry the source name
// alone. The specific exception types are caught ahead of std::exception, which would otherwise
// take those derived from it.
int runScenario(std::istream& scenario, std::ostream& out, std::ostream& err, const PlayOptions& options) {
    std::unique_ptr<Session> session;
    try {
        session = std::make_unique<Session>(options, out, err);
    } catch (const BackendUnavailable& unavailable) {
        err << options.sourceName << ": " << unavailable.what() << "\n";
        return kPlayerFailed;
    } catch (const std::exception& failure) {
        err << options.sourceName << ": the player could not set up the host: " << failure.what() << "\n";
        return kPlayerFailed;
    }

    std::string text;
    long number = 0;
    for (LineRead read = readScenarioLine(scenario, text); read != LineRead::End;
         read = readScenarioLine(scenario, text)) {
        // Skipped lines count too, so the number in a message matches the line an editor shows.
        ++number;
        std::string where = options.sourceName + ":" + std::to_string(number);
        if (read == LineRead::TooLong) {
            err << where << ": the line is longer than " << kLongestLine
                << " bytes; a scenario holds one short JSON object a line (is this a scenario file?)\n";
            // The rest of the long line is still unread, so going on would take its middle for the
            // start of a new line.
            return kMalformed;
        }
        // A UTF-8 byte order mark can stand at the start of the file alone. It goes before the
        // skip test, or a first line starting with '#' would not be seen as a comment.
        if (number == 1 && text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (isSkipped(text)) continue;
        try {
            nlohmann::json object = parseScenarioLine(text);
            // Tested before the lookup, since find on an array or a number just reports no match
            // and the message would complain of a missing 'op' instead.
            if (!object.is_object())
                throw ScenarioError("a line must be one JSON object, like {\"op\":\"state\"}");
            auto op = object.find("op");
            if (op == object.end()) throw ScenarioError("the line has no field 'op'");
            if (!op->is_string()) throw ScenarioError("field 'op' must be a string");
            session->run(ScenarioLine(object, op->get<std::string>()), where);
        } catch (const ScenarioError& malformed) {
            err << where << ": " << malformed.what() << "\n";
            return kMalformed;
        } catch (const BackendUnavailable& unavailable) {
            err << where << ": " << unavailable.what() << "\n";
            return kMalformed;
        } catch (const std::exception& failure) {
            err << where << ": the player failed: " << failure.what() << "\n";
            return kPlayerFailed;
        }
    }
    // The reader returns End for a failed stream as well as for a finished one; bad() tells the
    // two apart, so a broken read does not pass as a complete run.
    if (scenario.bad()) {
        err << options.sourceName << ": reading the scenario failed after line " << number << "\n";
        return kPlayerFailed;
    }
    return kPlayed;
}

} // namespace player
