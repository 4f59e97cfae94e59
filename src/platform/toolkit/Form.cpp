/*
 * Holds the model of one window and loads it on first use. Property and control accesses call
 * load, which builds the controls, then the peer, then runs Form_Load. Writes from the program
 * change the model first and then notify the peer; reports from the window system come back
 * through the system methods, which change the model without notifying the peer again. Pointer
 * input is routed to the pressed part or to the part under the pointer.
 */
#include "platform/toolkit/Form.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/Failure.h"
#include "platform/toolkit/Timer.h"

namespace platform {

namespace {
void checkSize(float twips) {
    // Written as a negation so that NaN, which fails every comparison, is refused along with
    // negative sizes.
    if (!(twips >= 0.0f)) throw Failure::standard(kInvalidPropertyValue);
}
} // namespace

Form::Form(Backend& backend, std::string className) : Object(std::move(className)), m_backend(backend) {
    property("Left", &Form::left, &Form::setLeft);
    property("Top", &Form::top, &Form::setTop);
    property("Width", &Form::width, &Form::setWidth);
    property("Height", &Form::height, &Form::setHeight);
    property("Visible", &Form::visible, &Form::setVisible);
    property("BorderStyle", &Form::borderStyle, &Form::setBorderStyle);
    property("hWnd", &Form::handleAsLong);
}

Form::~Form() {
    // The peer may still refer to the controls while it goes away.
    m_peer.reset();
    m_controls.clear();
}

void Form::initialize() {
    Form_Initialize();
}

void Form::create() {
    // Set before anything else runs: createControls and Form_Load may use properties that call
    // load, which would otherwise start create again.
    m_loaded = true;
    ++m_loadings;
    createControls();
    // The window is made from the finished model. Changes made during createControls find no peer
    // and are only stored.
    m_peer = m_backend.createWindow(*this);
    Form_Load();
}

void Form::unload() {
    if (!m_loaded) return;
    // The peer goes first, while the controls it may refer to still exist. m_loaded is cleared
    // last, so a property read during the teardown does not load the form anew.
    m_peer.reset();
    // Points into m_controls, so it must not outlive them.
    m_pressed.reset();
    m_controls.clear();
    m_visible = false;
    m_loaded = false;
}

float Form::left() {
    load();
    return static_cast<float>(m_pixelLeft) * nativeTwipsPerPixelX();
}
float Form::top() {
    load();
    return static_cast<float>(m_pixelTop) * nativeTwipsPerPixelY();
}
float Form::width() {
    load();
    return m_width;
}
float Form::height() {
    load();
    return m_height;
}

void Form::setLeft(float twips) {
    // Loading first matters: createControls sets the design geometry, which would overwrite a
    // position stored before it.
    load();
    moveTo(nearestPixelX(twips), m_pixelTop);
}

void Form::setTop(float twips) {
    load();
    moveTo(m_pixelLeft, nearestPixelY(twips));
}

void Form::moveTo(int32_t pixelLeft, int32_t pixelTop) {
    if (pixelLeft == m_pixelLeft && pixelTop == m_pixelTop) return;
    m_pixelLeft = pixelLeft;
    m_pixelTop = pixelTop;
    if (m_peer) m_peer->geometryChanged();
}

int32_t Form::nearestPixelX(float twips) const {
    // An exact half goes to the even pixel: at 15 twips per pixel, 37.5 twips is 2.5 pixels and
    // gives 2.
    return toLong(checkedDivide(twips, nativeTwipsPerPixelX()));
}

int32_t Form::nearestPixelY(float twips) const {
    return toLong(checkedDivide(twips, nativeTwipsPerPixelY()));
}

void Form::setWidth(float twips) {
    load();
    checkSize(twips);
    changeSize(twips, m_height);
}

void Form::setHeight(float twips) {
    load();
    checkSize(twips);
    changeSize(m_width, twips);
}

// The early return also ends recursion: a Form_Resize that writes the size already held raises no
// further Resize. Model and peer have the new size before Form_Resize runs, so its layout code
// reads current values.
void Form::changeSize(float width, float height) {
    if (width == m_width && height == m_height) return;
    m_width = width;
    m_height = height;
    if (m_peer) m_peer->geometryChanged();
    Form_Resize();
}

bool Form::visible() {
    load();
    return m_visible;
}

void Form::setVisible(bool value) {
    load();
    if (value == m_visible) return;
    m_visible = value;
    if (m_peer) m_peer->visibilityChanged();
}

int16_t Form::borderStyle() {
    load();
    return m_borderStyle;
}

void Form::setBorderStyle(int16_t style) {
    load();
    if (style < 0 || style > 5) throw Failure::standard(kInvalidPropertyValue);
    if (style == m_borderStyle) return;
    m_borderStyle = style;
    if (m_peer) m_peer->geometryChanged();
}

intptr_t Form::hWnd() {
    load();
    // There is no peer yet while createControls runs, so the handle is 0 then.
    return m_peer ? m_peer->handle() : 0;
}

int32_t Form::handleAsLong() {
    // Window handles keep their value in 32 bits, which is what the platform's Long holds.
    return static_cast<int32_t>(hWnd());
}

void Form::setBackColor(uint32_t color) {
    if (color == m_backColor) return;
    m_backColor = color;
    if (m_peer) m_peer->geometryChanged();
}

Control& Form::control(std::string_view name, int16_t index) {
    load();
    bool nameFound = false;
    for (auto& control : m_controls) {
        if (control->name() != name) continue;
        nameFound = true;
        if (control->index() == index) return *control;
    }
    // With only Aktuell(0) and Aktuell(1) on the form, both Aktuell(5) and plain Aktuell, whose
    // index is -1, report a missing element; an unknown name reports kNotSupported.
    raise(nameFound ? kControlArrayElementMissing : kNotSupported);
}

std::vector<Control*> Form::controls() {
    load();
    std::vector<Control*> all;
    all.reserve(m_controls.size());
    for (auto& control : m_controls)
        all.push_back(control.get());
    return all;
}

void Form::pointerDown(int16_t button, int16_t shift, float x, float y) {
    pointerDown(controlAt(x, y), button, shift, x, y);
}

void Form::pointerMove(int16_t buttons, int16_t shift, float x, float y) {
    pointerMove(controlAt(x, y), buttons, shift, x, y);
}

void Form::pointerDown(Control* under, int16_t button, int16_t shift, float x, float y) {
    // nullptr is a value here: the form's own surface is pressed, unlike the empty optional, which
    // means that nothing is.
    m_pressed = under;
    raiseMouse(under, true, button, shift, x, y);
}

void Form::pointerMove(Control* under, int16_t buttons, int16_t shift, float x, float y) {
    if (buttons == 0) m_pressed.reset();
    // value_or falls back to the part under the pointer only when nothing is pressed; a pressed
    // nullptr keeps the moves on the form's surface.
    raiseMouse(m_pressed.value_or(under), false, buttons, shift, x, y);
}

void Form::pointerUp(int16_t buttonsHeld) {
    if (buttonsHeld == 0) m_pressed.reset();
}

Control* Form::controlAt(float x, float y) {
    // Width and height include the frame on both sides: at 15 twips per pixel a fixed frame takes
    // 45 a side, so a width of 3000 leaves x below 2910.
    bool inside = x >= 0 && y >= 0 && x < m_width - 2 * frameWidthX() && y < m_height - 2 * frameWidthY();
    if (!inside) return nullptr;
    // Searched backwards because controls added later lie on top.
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it)
        if ((*it)->hasSurface() && (*it)->showsAt(x, y)) return it->get();
    return nullptr;
}

void Form::raiseMouse(Control* part, bool down, int16_t button, int16_t shift, float x, float y) {
    if (part) {
        // For a part at 1200, x = 1500 becomes 300. During a drag the pointer may leave the part,
        // so 1000 becomes -200.
        float partX = x - part->clientLeft();
        float partY = y - part->clientTop();
        down ? part->mouseDown(button, shift, partX, partY) : part->mouseMove(button, shift, partX, partY);
        return;
    }
    const auto& handler = down ? mouse.onMouseDown : mouse.onMouseMove;
    if (handler) handler(button, shift, x, y);
}

float Form::frameWidthX() const {
    // A fixed frame is 3 pixels wide; sizable frames are not used by this toolkit's forms.
    return m_borderStyle == kBorderNone ? 0.0f : 3.0f * nativeTwipsPerPixelX();
}

float Form::frameWidthY() const {
    return m_borderStyle == kBorderNone ? 0.0f : 3.0f * nativeTwipsPerPixelY();
}

void Form::setWindowPos(intptr_t window, intptr_t insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy,
                        uint32_t flags) {
    load();
    // Zero is refused separately, since hWnd itself returns 0 without a peer and would match.
    if (window == 0 || window != hWnd()) raise(kInvalidProcedureCall);
    if (m_peer) m_peer->setWindowPos(insertAfter, x, y, cx, cy, flags);
}

// Moving comes before sizing, so Form_Resize already sees the new place; showing comes last. Flags
// 0x0043 (kNoSize, kNoMove, kShowWindow) only show the window.
void Form::applyPlacement(int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t flags) {
    if (!(flags & placement::kNoMove)) systemMoved(x, y);
    if (!(flags & placement::kNoSize))
        systemResized(static_cast<float>(cx) * nativeTwipsPerPixelX(),
                      static_cast<float>(cy) * nativeTwipsPerPixelY());
    if (flags & placement::kShowWindow) systemShown(true);
}

// The peer is not told, because the window already stands there.
void Form::systemMoved(int32_t pixelLeft, int32_t pixelTop) {
    m_pixelLeft = pixelLeft;
    m_pixelTop = pixelTop;
}

void Form::systemResized(float width, float height) {
    // A report of the size just written by changeSize stops here, so one change raises Resize
    // once.
    if (width == m_width && height == m_height) return;
    m_width = width;
    m_height = height;
    Form_Resize();
}

void Form::systemShown(bool visible) {
    m_visible = visible;
}

void Form::controlChanged(Control& control) {
    if (m_peer) m_peer->controlChanged(control);
}

void Form::timerChanged(Timer& timer) {
    if (m_peer) m_peer->timerChanged(timer);
}

// Writes the fields directly, without load, peer notice or Resize, as it serves createControls
// while the form is being built.
void Form::setDesignGeometry(float left, float top, float width, float height, int16_t borderStyle) {
    m_pixelLeft = nearestPixelX(left);
    m_pixelTop = nearestPixelY(top);
    m_width = width;
    m_height = height;
    m_borderStyle = borderStyle;
}

void Form::attach(std::unique_ptr<Control> control, Control* parent) {
    // Must precede the move, which empties the pointer. The form owns the control; the parent is a
    // plain pointer, and nullptr places the control directly on the form.
    control->attach(this, parent);
    m_controls.push_back(std::move(control));
}

} // namespace platform
