#!/usr/bin/env python3
"""Small X11 jobs for the end-to-end tests that no installed command does.

  x11.py root-colour RRGGBB   paint the desktop and publish it as _XROOTPMAP_ID, so a
                              compositor (picom) draws that colour behind windows
  x11.py wm-ready             exit 0 once a window manager announces itself
  x11.py compositor-ready     exit 0 while a compositor owns _NET_WM_CM_S<screen>

Uses libX11 through ctypes: no build step, nothing beyond the runtime the program needs.
"""
import ctypes
import sys

X = ctypes.CDLL("libX11.so.6")
ul = ctypes.c_ulong
vp = ctypes.c_void_p
X.XOpenDisplay.restype = vp
X.XOpenDisplay.argtypes = [ctypes.c_char_p]
X.XDefaultScreen.argtypes = [vp]
X.XRootWindow.restype = ul
X.XRootWindow.argtypes = [vp, ctypes.c_int]
X.XDisplayWidth.argtypes = [vp, ctypes.c_int]
X.XDisplayHeight.argtypes = [vp, ctypes.c_int]
X.XDefaultDepth.argtypes = [vp, ctypes.c_int]
X.XCreatePixmap.restype = ul
X.XCreatePixmap.argtypes = [vp, ul, ctypes.c_uint, ctypes.c_uint, ctypes.c_uint]
X.XCreateGC.restype = vp
X.XCreateGC.argtypes = [vp, ul, ul, vp]
X.XSetForeground.argtypes = [vp, vp, ul]
X.XFillRectangle.argtypes = [vp, ul, vp, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint]
X.XSetWindowBackgroundPixmap.argtypes = [vp, ul, ul]
X.XClearWindow.argtypes = [vp, ul]
X.XInternAtom.restype = ul
X.XInternAtom.argtypes = [vp, ctypes.c_char_p, ctypes.c_int]
X.XChangeProperty.argtypes = [vp, ul, ul, ul, ctypes.c_int, ctypes.c_int, vp, ctypes.c_int]
X.XSetCloseDownMode.argtypes = [vp, ctypes.c_int]
X.XGetSelectionOwner.restype = ul
X.XGetSelectionOwner.argtypes = [vp, ul]
X.XGetWindowProperty.argtypes = [vp, ul, ul, ctypes.c_long, ctypes.c_long, ctypes.c_int, ul,
                                 ctypes.POINTER(ul), ctypes.POINTER(ctypes.c_int),
                                 ctypes.POINTER(ul), ctypes.POINTER(ul),
                                 ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte))]
X.XFree.argtypes = [vp]
X.XSync.argtypes = [vp, ctypes.c_int]
X.XCloseDisplay.argtypes = [vp]

XA_PIXMAP = 20
RETAIN_PERMANENT = 1


def open_display():
    dpy = X.XOpenDisplay(None)
    if not dpy:
        sys.exit("x11.py: cannot open the display")
    return dpy


def root_colour(rgb):
    dpy = open_display()
    screen = X.XDefaultScreen(dpy)
    root = X.XRootWindow(dpy, screen)
    w, h = X.XDisplayWidth(dpy, screen), X.XDisplayHeight(dpy, screen)
    pixmap = X.XCreatePixmap(dpy, root, w, h, X.XDefaultDepth(dpy, screen))
    gc = X.XCreateGC(dpy, pixmap, 0, None)
    # A 24-bit TrueColor screen: the pixel value is the RGB value.
    X.XSetForeground(dpy, gc, int(rgb, 16))
    X.XFillRectangle(dpy, pixmap, gc, 0, 0, w, h)
    X.XSetWindowBackgroundPixmap(dpy, root, pixmap)
    X.XClearWindow(dpy, root)
    data = ul(pixmap)
    for name in (b"_XROOTPMAP_ID", b"ESETROOT_PMAP_ID"):
        X.XChangeProperty(dpy, root, X.XInternAtom(dpy, name, 0), XA_PIXMAP, 32, 0,
                          ctypes.byref(data), 1)
    # The pixmap must outlive this client, as a wallpaper setter's does.
    X.XSetCloseDownMode(dpy, RETAIN_PERMANENT)
    X.XSync(dpy, 0)
    X.XCloseDisplay(dpy)


def wm_ready():
    dpy = open_display()
    root = X.XRootWindow(dpy, X.XDefaultScreen(dpy))
    atom = X.XInternAtom(dpy, b"_NET_SUPPORTING_WM_CHECK", 0)
    actual_type, actual_format = ul(), ctypes.c_int()
    nitems, after = ul(), ul()
    data = ctypes.POINTER(ctypes.c_ubyte)()
    X.XGetWindowProperty(dpy, root, atom, 0, 1, 0, 0, ctypes.byref(actual_type),
                         ctypes.byref(actual_format), ctypes.byref(nitems), ctypes.byref(after),
                         ctypes.byref(data))
    found = nitems.value > 0
    if data:
        X.XFree(data)
    X.XCloseDisplay(dpy)
    return found


def compositor_ready():
    dpy = open_display()
    name = b"_NET_WM_CM_S%d" % X.XDefaultScreen(dpy)
    owner = X.XGetSelectionOwner(dpy, X.XInternAtom(dpy, name, 0))
    X.XCloseDisplay(dpy)
    return owner != 0


def main(argv):
    if len(argv) == 3 and argv[1] == "root-colour":
        root_colour(argv[2])
        return 0
    if len(argv) == 2 and argv[1] == "wm-ready":
        return 0 if wm_ready() else 1
    if len(argv) == 2 and argv[1] == "compositor-ready":
        return 0 if compositor_ready() else 1
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
