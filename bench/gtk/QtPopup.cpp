// The stop-diagnosis popup written the usual Qt 6 Widgets way, a peer beside the GTK ones and the
// same window: frameless, topmost, never focused, 567 by 359 pixels as the component's at 1280,
// with a heading, two column headings, eight stop causes and sixteen lamps from the GIF files, and
// a 500 ms timer that reads both status words and sets the pictures of the lamps whose bit changed.
//
// Usage: popup_qt ASSETS_FOLDER [--stay]
// Reports on descriptor 3, once the window is on the screen and its first frame drawn there:
// "<X window id> <CPU microseconds so far>\n". Ends then, or with --stay runs until a signal.

#include "PopupLayout.h"
#include "ReadySignal.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace popuplayout;

// The raised dialog frame of the component's window: two rings of a pixel around the grey face,
// light at the top and left, dark at the bottom and right.
class Frame : public QWidget {
  public:
    Frame()
        : QWidget(nullptr,
                  Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const int w = width();
        const int h = height();
        painter.fillRect(0, 0, w, h, QColor(0xc0, 0xc0, 0xc0));
        const auto ring = [&](int inset, QColor light, QColor dark) {
            painter.fillRect(inset, inset, w - 2 * inset, 1, light);
            painter.fillRect(inset, inset, 1, h - 2 * inset, light);
            painter.fillRect(inset, h - 1 - inset, w - 2 * inset, 1, dark);
            painter.fillRect(w - 1 - inset, inset, 1, h - 2 * inset, dark);
        };
        ring(0, QColor(0xdf, 0xdf, 0xdf), QColor(0x40, 0x40, 0x40));
        ring(1, QColor(0xff, 0xff, 0xff), QColor(0x80, 0x80, 0x80));
    }
};

QFont fontOf(double points) {
    QFont font("Lucida Sans Unicode");
    font.setPointSizeF(points);
    font.setBold(true);
    // Text drawn as the component draws it: grey antialiasing, slight hinting.
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

QLabel* label(QWidget* panel, const char* text, QRect place, Qt::Alignment alignment, double points,
              QColor colour) {
    auto* shown = new QLabel(QString::fromUtf8(text), panel);
    shown->setGeometry(place);
    shown->setAlignment(alignment | Qt::AlignVCenter);
    shown->setFont(fontOf(points));
    QPalette palette = shown->palette();
    palette.setColor(QPalette::WindowText, colour);
    shown->setPalette(palette);
    return shown;
}

struct Popup {
    std::string folder;
    bool stay{false};
    Frame window;
    std::array<std::array<QLabel*, kRows>, 2> lamps{};
    std::array<QPixmap, 2> pictures{}; // off and on, loaded when first needed
    std::array<int, 2> shownWords{-1, -1};
    std::array<int, 2> words{0, 0};
    bool reported{false};

    const QPixmap& pictureFor(bool on) {
        QPixmap& picture = pictures[on ? 1 : 0];
        if (picture.isNull() && !picture.load(QString::fromStdString(folder + "/" + lampFile(on))))
            std::fprintf(stderr, "popup_qt: cannot read %s\n", lampFile(on).c_str());
        return picture;
    }

    void refreshLamps() {
        for (int column = 0; column < 2; ++column) {
            const int word = words[column];
            const int shown = shownWords[column];
            for (int row = 0; row < kRows; ++row) {
                const bool on = (word >> row) & 1;
                if (shown >= 0 && on == (((shown >> row) & 1) != 0)) continue;
                lamps[column][row]->setPixmap(pictureFor(on));
            }
            shownWords[column] = word;
        }
    }

    void build() {
        window.setWindowTitle("CheckForm");
        window.setAttribute(Qt::WA_ShowWithoutActivating);
        window.setFixedSize(kWidth, kHeight);
        window.move(kLeft, kTop);
        auto* client = new QWidget(&window);
        client->setGeometry(3, 3, kWidth - 6, kHeight - 6);
        client->setAutoFillBackground(true);
        QPalette grey = client->palette();
        grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        client->setPalette(grey);
        auto* panel = new QWidget(client);
        panel->setGeometry(3, 3, kPanelWidth, kPanelHeight);
        panel->setAutoFillBackground(true);
        QPalette face = panel->palette();
        face.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
        panel->setPalette(face);
        label(panel, kHeading, QRect(2, 2, kPanelWidth - 2, 28), Qt::AlignLeft, 18, Qt::white);
        for (int column = 0; column < 2; ++column)
            label(panel, kColumns[column], QRect(kColumnLeft[column], 30, kColumnWidth, 23), Qt::AlignHCenter,
                  14, Qt::black);
        for (int row = 0; row < kRows; ++row) {
            const int top = kRowTop + row * kRowHeight;
            label(panel, kCauses[row], QRect(kCauseLeft, top, kCauseWidth, kRowHeight), Qt::AlignLeft, 14,
                  Qt::black);
            for (int column = 0; column < 2; ++column) {
                auto* lamp = new QLabel(panel);
                lamp->move(kLampLeft[column], top);
                lamps[column][row] = lamp;
            }
        }
        refreshLamps();
        for (auto& column : lamps)
            for (QLabel* lamp : column)
                lamp->adjustSize();
    }
};

// The window's first Expose: Qt paints and flushes the window while it handles it, so what runs
// next on the loop runs after the first frame was sent.
class FirstExpose : public QObject {
  public:
    explicit FirstExpose(Popup& popup) : m_popup(popup) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && !m_popup.reported &&
            static_cast<QWindow*>(watched)->isExposed()) {
            m_popup.reported = true;
            QTimer::singleShot(0, [this] { report(); });
        }
        return false;
    }

  private:
    void report() {
        // A round trip: the server has taken every request before it, the frame's too.
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr)
            std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        benchpeer::reportReady(static_cast<unsigned long>(m_popup.window.winId()));
        if (!m_popup.stay) QCoreApplication::quit();
    }

    Popup& m_popup;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (argc == 3 && std::strcmp(argv[2], "--stay") != 0) || argc > 3) {
        std::fprintf(stderr, "usage: %s ASSETS_FOLDER [--stay]\n", argv[0]);
        return 2;
    }
    // On X11, at the component's 96 dots an inch.
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_FONT_DPI", "96");
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    Popup popup;
    popup.folder = argv[1];
    popup.stay = argc == 3;
    popup.build();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&popup] { popup.refreshLamps(); });
    timer.start(500);
    popup.window.winId(); // the native window, to watch its first Expose
    FirstExpose firstExpose(popup);
    popup.window.windowHandle()->installEventFilter(&firstExpose);
    popup.window.show();
    return application.exec();
}
