/* Preloaded into a Qt program on an X server: writes the wall-clock time, in nanoseconds, at
 * which the program first puts window pixels on the server (its first paint reaching the
 * screen) to the file that FIRST_PAINT_FILE names, then lets the call go on. Qt's XCB backing
 * store puts its pixels with one of the calls below, each reached through the library's
 * entry, so that they can be stood in for here. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <xcb/xcb.h>

static void NoteFirstPaint(void) {
    static int noted;
    if (noted) return;
    noted = 1;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const char* path = getenv("FIRST_PAINT_FILE");
    FILE* file = path ? fopen(path, "w") : NULL;
    if (!file) return;
    fprintf(file, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    fclose(file);
}

/* Qt loads its XCB plugin, and with it the XCB libraries, with local symbols, so the real calls
 * are looked up in those libraries themselves rather than after this one. */
static void* Real(const char* library, const char* name) {
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    void* function = handle ? dlsym(handle, name) : NULL;
    if (!function) {
        fprintf(stderr, "first-paint: no %s in %s\n", name, library);
        abort();
    }
    return function;
}
#define REAL(library, name) ((name##_type)Real(library, #name))

typedef xcb_void_cookie_t (*xcb_shm_put_image_type)(xcb_connection_t*, xcb_drawable_t, xcb_gcontext_t,
                                                     uint16_t, uint16_t, uint16_t, uint16_t, uint16_t,
                                                     uint16_t, int16_t, int16_t, uint8_t, uint8_t, uint8_t,
                                                     uint32_t, uint32_t);
xcb_void_cookie_t xcb_shm_put_image(xcb_connection_t* c, xcb_drawable_t drawable, xcb_gcontext_t gc,
                                    uint16_t totalWidth, uint16_t totalHeight, uint16_t srcX, uint16_t srcY,
                                    uint16_t srcWidth, uint16_t srcHeight, int16_t dstX, int16_t dstY,
                                    uint8_t depth, uint8_t format, uint8_t sendEvent, uint32_t segment,
                                    uint32_t offset) {
    NoteFirstPaint();
    return REAL("libxcb-shm.so.0", xcb_shm_put_image)(c, drawable, gc, totalWidth, totalHeight, srcX, srcY, srcWidth, srcHeight,
                                   dstX, dstY, depth, format, sendEvent, segment, offset);
}

typedef xcb_void_cookie_t (*xcb_put_image_type)(xcb_connection_t*, uint8_t, xcb_drawable_t, xcb_gcontext_t,
                                                 uint16_t, uint16_t, int16_t, int16_t, uint8_t, uint8_t,
                                                 uint32_t, const uint8_t*);
xcb_void_cookie_t xcb_put_image(xcb_connection_t* c, uint8_t format, xcb_drawable_t drawable, xcb_gcontext_t gc,
                                uint16_t width, uint16_t height, int16_t dstX, int16_t dstY, uint8_t leftPad,
                                uint8_t depth, uint32_t length, const uint8_t* data) {
    NoteFirstPaint();
    return REAL("libxcb.so.1", xcb_put_image)(c, format, drawable, gc, width, height, dstX, dstY, leftPad, depth, length, data);
}

typedef xcb_void_cookie_t (*xcb_copy_area_type)(xcb_connection_t*, xcb_drawable_t, xcb_drawable_t,
                                                 xcb_gcontext_t, int16_t, int16_t, int16_t, int16_t, uint16_t,
                                                 uint16_t);
xcb_void_cookie_t xcb_copy_area(xcb_connection_t* c, xcb_drawable_t source, xcb_drawable_t target,
                                xcb_gcontext_t gc, int16_t srcX, int16_t srcY, int16_t dstX, int16_t dstY,
                                uint16_t width, uint16_t height) {
    NoteFirstPaint();
    return REAL("libxcb.so.1", xcb_copy_area)(c, source, target, gc, srcX, srcY, dstX, dstY, width, height);
}
