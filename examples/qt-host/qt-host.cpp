// A Qt 6 Widgets operator panel that embeds the stop-diagnosis window: a full-screen panel with a
// clock, on X11 or on Wayland, whichever Qt runs on. At a simulated stop of machine 2 it calls
// ShowMe and Werte with the fault arrow at (900, 700), lets the window follow the status words on
// the component's own timer through Qt's loop, and calls CloseMe when the machine runs again.
//   qt-host [--assets DIR] [--seconds N | --until-input] [--clock MS] [--without-component]
// --until-input: the machine runs again when a line (or the end) comes on standard input.
// --without-component: the same panel and stop, without the component (what Qt alone costs).
// Exits 0 when the component reported no failure, 1 when it did or the panel could not run.

#include "adapters/qt/QtLoopSource.h"
#include "adapters/qt/QtNestedLoop.h"
#include "backends/wayland/WaylandBackend.h"
#include "backends/x11/LinuxBackend.h"
#include "component/CCheck.h"
#include "component/LoadedLibrary.h"
#include "display/MGlobal.h"
#include "platform/kit/HmiKit.h"
#include "platform/picture/CachedPictureLoader.h"
#include "platform/runtime/Failure.h"
#include "platform/services/Host.h"
#include "window/StatusVariable.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
// The native wl_display and wl_surface: Qt 6.4 gives them only through its private headers
// (Debian: qt6-base-private-dev).
#include <qpa/qplatformnativeinterface.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

struct Options {
    std::string assets = PANEL_ASSETS;
    int seconds = 5;
    bool untilInput = false;
    int clockMilliseconds = 1000;
    bool withComponent = true;
};

// What the component asks its host for: the backend, the kit's services, the variables, the texts.
class PanelHost : public platform::Host {
  public:
    PanelHost(platform::Backend& screen, const std::string& assets)
        : kit(assets, lampPictures), m_screen(screen) {
        kit.registerServices(components);
    }
    platform::Backend& backend() override { return m_screen; }
    platform::PictureSource& pictures() override { return lampPictures; }
    platform::ComponentRegistry& registry() override { return components; }
    std::shared_ptr<platform::VariableService> variableService() override { return kit.variables(); }
    const platform::LanguageDatabase& language() override { return kit.language(); }

    platform::ComponentRegistry components;
    platform::CachedPictureLoader lampPictures; // GIF files, each read as the kit checked it
    platform::HmiKit kit;

  private:
    platform::Backend& m_screen;
};

// The component on the panel's window system: the backend, and Qt's loop running it.
struct Component {
    std::unique_ptr<platform::LinuxBackend> x11;
    std::unique_ptr<platform::WaylandBackend> wayland;
    platform::QtNestedLoop nested;
    std::unique_ptr<platform::QtLoopSource> source;
    std::unique_ptr<PanelHost> host;
    std::unique_ptr<ostrel::LoadedLibrary> library;
    std::shared_ptr<platform::Dispatchable> check;

    ~Component() {
        // The library before the backend it shows on, the backend before Qt's connection.
        check.reset();
        library.reset();
        source.reset();
    }
};

// The panel: a clock that Qt's timer drives; it also tells the keys it is given.
class Panel : public QWidget {
  public:
    Panel() {
        auto* layout = new QVBoxLayout(this);
        m_clock.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QFont font = m_clock.font();
        font.setPointSize(28);
        m_clock.setFont(font);
        layout->addWidget(&m_clock);
        layout->addStretch();
        setWindowTitle("qt-host");
        setStyleSheet("background: #20303c; color: #e8f0f0;");
    }
    void tick() {
        ++ticks;
        m_clock.setText(QDateTime::currentDateTime().toString("hh:mm:ss.z") +
                        QString("   tick %1").arg(ticks));
    }
    long ticks{0};

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        std::cout << "qt-host: key " << event->text().toStdString() << "\n";
    }

  private:
    QLabel m_clock;
};

void setWords(PanelHost& host, int32_t aktuell, int32_t ausloeser) {
    host.kit.store().set(ostrel::StatusVariable("2", ostrel::kSpalteAktuell), aktuell);
    host.kit.store().set(ostrel::StatusVariable("2", ostrel::kSpalteAusloeser), ausloeser);
}

// Made once the panel's window exists on the screen: its X window or its Wayland surface is named.
std::unique_ptr<Component> loadComponent(Panel& panel, const Options& options) {
    auto component = std::make_unique<Component>();
    platform::Backend* screen = nullptr;
    if (QGuiApplication::platformName().startsWith("wayland")) {
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
        auto* surface =
            static_cast<wl_surface*>(native->nativeResourceForWindow("surface", panel.windowHandle()));
        component->wayland = std::make_unique<platform::WaylandBackend>(display, surface);
        component->wayland->setNestedLoop(&component->nested);
        component->source = std::make_unique<platform::QtLoopSource>(component->wayland->loopSource());
        screen = component->wayland.get();
    } else {
        // Its own connection to the X server Qt uses (DISPLAY); the popup belongs to the panel's window,
        // so the window manager keeps it above the full-screen panel.
        component->x11 = std::make_unique<platform::LinuxBackend>();
        component->x11->setHostWindow(static_cast<unsigned long>(panel.winId()));
        component->x11->setApplicationTitle("qt-host");
        component->x11->setNestedLoop(&component->nested);
        component->source = std::make_unique<platform::QtLoopSource>(component->x11->loopSource());
        screen = component->x11.get();
    }
    component->host = std::make_unique<PanelHost>(*screen, options.assets);
    PanelHost& host = *component->host;
    host.kit.store().set(ostrel::kAufloesungVariable, int32_t(1280));
    host.kit.store().set(ostrel::kArabischVariable, int32_t(0));
    try {
        host.kit.language().loadFile(platform::languageFilePath(options.assets, "en"));
    } catch (const platform::Failure& failure) {
        std::cerr << "qt-host: no English texts (" << failure.description() << ")\n";
    }
    component->library = std::make_unique<ostrel::LoadedLibrary>(host);
    ostrel::registerCCheck(host.components, *component->library);
    component->check = host.components.create(ostrel::kCCheckProgId);
    return component;
}

// Says where a new box's OK button is, for the operator's trainer (and the tests).
void tellOpenMessageBox(const Component& component, std::string& told) {
    std::string where;
    if (component.x11) {
        if (auto box = component.x11->openMessageBox())
            where = "window " + std::to_string(box->window) + ", OK at " +
                    std::to_string(box->okButton.x + box->okButton.width / 2) + "," +
                    std::to_string(box->okButton.y + box->okButton.height / 2);
    } else if (component.wayland) {
        if (auto button = component.wayland->openMessageBoxButton())
            where = "OK at " + std::to_string(button->x + button->width / 2) + "," +
                    std::to_string(button->y + button->height / 2);
    }
    if (!where.empty() && where != told)
        std::cout << "qt-host: a message box waits (" << where << "); the panel's clock goes on\n";
    told = where;
}

int usage() {
    std::cerr
        << "usage: qt-host [--assets DIR] [--seconds N | --until-input] [--clock MS] [--without-component]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::cout << std::unitbuf;
    QApplication application(argc, argv);
    Options options;
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--assets" && hasValue)
            options.assets = arguments[++i].toStdString();
        else if (argument == "--seconds" && hasValue)
            options.seconds = arguments[++i].toInt();
        else if (argument == "--until-input")
            options.untilInput = true;
        else if (argument == "--clock" && hasValue)
            options.clockMilliseconds = std::max(10, arguments[++i].toInt());
        else if (argument == "--without-component")
            options.withComponent = false;
        else
            return usage();
    }

    Panel panel;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, &panel, [&] { panel.tick(); });
    clock.start(options.clockMilliseconds);
    panel.showFullScreen();

    std::unique_ptr<Component> component;
    int status = 0;
    std::string boxTold;
    if (options.withComponent)
        QObject::connect(&clock, &QTimer::timeout, &panel, [&] {
            if (component) tellOpenMessageBox(*component, boxTold);
        });
    std::array<platform::Variant, 5> stop{int32_t(900), int32_t(700), int32_t(12), int32_t(2), "2"};

    auto machineRuns = [&] {
        if (component) {
            platform::callByName(*component->check, "CloseMe", {});
            for (const platform::ErrorReport& report : component->host->kit.reports())
                std::cerr << "qt-host: the component reported " << report.procedure << ": "
                          << report.description << " (" << report.number << ")\n";
            status = component->host->kit.reports().empty() ? 0 : 1;
        }
        std::cout << "qt-host: the machine runs again, the stop window is closed\n";
        // A moment for the window to go before the panel ends.
        QTimer::singleShot(200, &application, &QApplication::quit);
    };
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    input.setEnabled(false);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        input.setEnabled(false);
        machineRuns();
    });

    auto machineStops = [&] {
        const bool activeBefore = panel.isActiveWindow();
        if (options.withComponent) {
            try {
                component = loadComponent(panel, options);
            } catch (const std::exception& failure) {
                std::cerr << "qt-host: " << failure.what() << "\n";
                status = 1;
                application.quit();
                return;
            }
            setWords(*component->host, 0b0000'0101, 0b0000'0100);
            const long ticksBefore = panel.ticks;
            QElapsedTimer called;
            called.start();
            platform::callByName(*component->check, "ShowMe", stop);
            platform::callByName(*component->check, "Werte", stop);
            std::cout << "qt-host: ShowMe and Werte returned after " << called.elapsed()
                      << " ms; the panel's clock ticked " << panel.ticks - ticksBefore
                      << " times meanwhile\n";
        }
        std::cout << "qt-host: machine 2 stands, the stop window is shown; the panel has the keyboard focus: "
                  << (activeBefore ? "yes" : "no") << " before, ";
        // The popup never takes the focus: asked once the window manager has had its say.
        QTimer::singleShot(300, &panel, [&] {
            std::cout << (panel.isActiveWindow() ? "yes" : "no") << " after\n";
            if (options.untilInput)
                input.setEnabled(true);
            else
                QTimer::singleShot(options.seconds * 1000, &application, machineRuns);
        });
    };
    // The stop comes once the panel is on the screen, as it would on a running panel.
    QTimer::singleShot(500, &panel, machineStops);

    const int ended = application.exec();
    component.reset();
    return ended != 0 ? ended : status;
}
