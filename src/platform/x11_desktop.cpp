/*
 * Asks the X server, over the Qt application's xcb connection, whether anyone owns the compositing
 * manager's selection for the default screen. Every failure along the way answers false.
 */
#include "platform/x11_desktop.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace uchiko {

bool CompositorRunning() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11) return false;
  xcb_connection_t* c = x11->connection();
  if (!c) return false;
  // The default screen's number is in DISPLAY (":0.1"); Xvfb and most desktops use 0.
  int screen = 0;
  if (const char* d = std::getenv("DISPLAY")) {
    const std::string display(d);
    const size_t colon = display.rfind(':');
    // ":0.1" gives screen 1; ":0" and "host:10" have no dot after the colon and keep 0.
    const size_t dot = display.find('.', colon == std::string::npos ? 0 : colon);
    if (dot != std::string::npos) screen = std::atoi(display.c_str() + dot + 1);
  }
  const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
  // Passing 1 as only_if_exists looks the atom up without creating it.
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 1, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
  if (!atom) return false;
  const xcb_atom_t a = atom->atom;
  // xcb hands back malloc'd replies, which are released with free.
  std::free(atom);
  if (a == XCB_ATOM_NONE) return false;  // never interned: nobody ever owned it
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, a), nullptr);
  if (!owner) return false;
  const bool running = owner->owner != XCB_NONE;
  std::free(owner);
  return running;
}

}  // namespace uchiko
