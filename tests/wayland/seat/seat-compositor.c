// A small compositor on wlroots for the tests of the Wayland backend's input: a headless output,
// xdg-shell, subsurfaces and one seat whose devices and events the test commands on standard input,
// one line each, answered with "ok" once the clients have been sent what it made:
//   caps MASK          the seat's capabilities (1 pointer, 2 keyboard, 4 touch)
//   surfaces           "surface X Y W H" for every mapped surface above the top-level, in output pixels
//   down ID X Y        a touch point goes down at X, Y on the surface there
//   motion ID X Y      it moves there (relative to its surface wherever that stands now)
//   up ID              it lifts
//   focus              the keyboard focus to the top-level
//   key CODE           an evdev key pressed and released
// It prints "ready SOCKET" once clients may connect.
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <wayland-server-core.h>
#include <wlr/backend.h>
#include <wlr/backend/headless.h>
#include <wlr/render/allocator.h>
#include <wlr/render/wlr_renderer.h>
#include <wlr/types/wlr_compositor.h>
#include <wlr/types/wlr_output.h>
#include <wlr/types/wlr_seat.h>
#include <wlr/types/wlr_xdg_shell.h>
#include <wlr/util/log.h>

struct server {
    struct wl_display *display;
    struct wlr_backend *backend;
    struct wlr_renderer *renderer;
    struct wlr_allocator *allocator;
    struct wlr_seat *seat;
    struct wlr_xdg_surface *toplevel;
    struct wl_listener new_output;
    struct wl_listener new_xdg_surface;
    struct wl_listener toplevel_destroy;
    uint32_t clock;
    char line[256];
    size_t used;
};

static void toplevel_destroyed(struct wl_listener *listener, void *data) {
    (void)data;
    struct server *server = wl_container_of(listener, server, toplevel_destroy);
    wl_list_remove(&server->toplevel_destroy.link);
    server->toplevel = NULL;
}

static void new_xdg_surface(struct wl_listener *listener, void *data) {
    struct server *server = wl_container_of(listener, server, new_xdg_surface);
    struct wlr_xdg_surface *surface = data;
    if (surface->role != WLR_XDG_SURFACE_ROLE_TOPLEVEL || server->toplevel) return;
    server->toplevel = surface;
    server->toplevel_destroy.notify = toplevel_destroyed;
    wl_signal_add(&surface->events.destroy, &server->toplevel_destroy);
    wlr_xdg_toplevel_set_size(surface, 1280, 1024);
}

static void new_output(struct wl_listener *listener, void *data) {
    struct server *server = wl_container_of(listener, server, new_output);
    struct wlr_output *output = data;
    wlr_output_init_render(output, server->allocator, server->renderer);
    wlr_output_enable(output, true);
    wlr_output_commit(output);
    wlr_output_create_global(output);
}

// Where a surface's origin lies on the output: the top-level at 0, 0, subsurfaces at their places.
static void origin_of(struct wlr_surface *surface, int *x, int *y) {
    *x = 0;
    *y = 0;
    while (surface && wlr_surface_is_subsurface(surface)) {
        struct wlr_subsurface *sub = wlr_subsurface_from_wlr_surface(surface);
        if (!sub) break;
        *x += sub->current.x;
        *y += sub->current.y;
        surface = sub->parent;
    }
}

static void list_surface(struct wlr_surface *surface, int sx, int sy, void *data) {
    struct server *server = data;
    if (surface == server->toplevel->surface) return;
    printf("surface %d %d %d %d\n", sx, sy, surface->current.width, surface->current.height);
}

static void touch_down(struct server *server, int id, double x, double y) {
    if (!server->toplevel) return;
    double sx = 0, sy = 0;
    struct wlr_surface *surface = wlr_xdg_surface_surface_at(server->toplevel, x, y, &sx, &sy);
    if (!surface) return;
    wlr_seat_touch_notify_down(server->seat, surface, ++server->clock, id, sx, sy);
    wlr_seat_touch_notify_frame(server->seat);
}

static void touch_motion(struct server *server, int id, double x, double y) {
    struct wlr_touch_point *point = wlr_seat_touch_get_point(server->seat, id);
    if (!point || !point->surface) return;
    int ox = 0, oy = 0;
    origin_of(point->surface, &ox, &oy);
    wlr_seat_touch_notify_motion(server->seat, ++server->clock, id, x - ox, y - oy);
    wlr_seat_touch_notify_frame(server->seat);
}

static void command(struct server *server, const char *line) {
    int id = 0, mask = 0;
    double x = 0, y = 0;
    unsigned code = 0;
    if (sscanf(line, "caps %d", &mask) == 1) {
        wlr_seat_set_capabilities(server->seat, (uint32_t)mask);
    } else if (strcmp(line, "surfaces") == 0) {
        if (server->toplevel) wlr_surface_for_each_surface(server->toplevel->surface, list_surface, server);
    } else if (sscanf(line, "down %d %lf %lf", &id, &x, &y) == 3) {
        touch_down(server, id, x, y);
    } else if (sscanf(line, "motion %d %lf %lf", &id, &x, &y) == 3) {
        touch_motion(server, id, x, y);
    } else if (sscanf(line, "up %d", &id) == 1) {
        wlr_seat_touch_notify_up(server->seat, ++server->clock, id);
        wlr_seat_touch_notify_frame(server->seat);
    } else if (strcmp(line, "focus") == 0) {
        struct wlr_keyboard_modifiers none = {0};
        if (server->toplevel) wlr_seat_keyboard_notify_enter(server->seat, server->toplevel->surface, NULL, 0, &none);
    } else if (sscanf(line, "key %u", &code) == 1) {
        wlr_seat_keyboard_notify_key(server->seat, ++server->clock, code, WL_KEYBOARD_KEY_STATE_PRESSED);
        wlr_seat_keyboard_notify_key(server->seat, ++server->clock, code, WL_KEYBOARD_KEY_STATE_RELEASED);
    } else {
        printf("unknown %s\n", line);
    }
    wl_display_flush_clients(server->display);
    printf("ok\n");
    fflush(stdout);
}

static int input_ready(int fd, uint32_t mask, void *data) {
    struct server *server = data;
    if (mask & (WL_EVENT_HANGUP | WL_EVENT_ERROR)) {
        wl_display_terminate(server->display);
        return 0;
    }
    char chunk[256];
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) {
        wl_display_terminate(server->display);
        return 0;
    }
    for (ssize_t i = 0; i < got; ++i) {
        if (chunk[i] == '\n' || server->used + 1 >= sizeof server->line) {
            server->line[server->used] = '\0';
            command(server, server->line);
            server->used = 0;
        } else {
            server->line[server->used++] = chunk[i];
        }
    }
    return 0;
}

int main(void) {
    wlr_log_init(WLR_SILENT, NULL);
    // No GPU on a test machine: the software renderer, whatever the environment says.
    setenv("WLR_RENDERER", "pixman", 1);
    struct server server = {0};
    server.display = wl_display_create();
    server.backend = wlr_headless_backend_create(server.display);
    server.renderer = wlr_renderer_autocreate(server.backend);
    if (!server.backend || !server.renderer) return 1;
    wlr_renderer_init_wl_display(server.renderer, server.display);
    server.allocator = wlr_allocator_autocreate(server.backend, server.renderer);
    wlr_compositor_create(server.display, server.renderer);
    struct wlr_xdg_shell *shell = wlr_xdg_shell_create(server.display);
    server.new_xdg_surface.notify = new_xdg_surface;
    wl_signal_add(&shell->events.new_surface, &server.new_xdg_surface);
    server.seat = wlr_seat_create(server.display, "seat0");
    server.new_output.notify = new_output;
    wl_signal_add(&server.backend->events.new_output, &server.new_output);
    wlr_headless_add_output(server.backend, 1280, 1024);
    const char *socket = wl_display_add_socket_auto(server.display);
    if (!socket || !wlr_backend_start(server.backend)) return 1;
    wl_event_loop_add_fd(wl_display_get_event_loop(server.display), 0, WL_EVENT_READABLE, input_ready, &server);
    printf("ready %s\n", socket);
    fflush(stdout);
    wl_display_run(server.display);
    wl_display_destroy_clients(server.display);
    wl_display_destroy(server.display);
    return 0;
}
