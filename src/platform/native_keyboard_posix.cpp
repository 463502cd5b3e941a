// The keyboard layout as an X server or Debian's keyboard file tells it.
#include "platform/native_keyboard.h"

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace uchiko {
namespace {

// The X server's keyboard names, read through libX11 when it is there; no link dependency,
// so the program still starts without an X server.
bool ReadXkbRulesNames(std::string& names) {
  // Without DISPLAY there is no server to ask, and the keyboard file answers instead.
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  // RTLD_LOCAL keeps libX11's symbols out of the global namespace.
  void* lib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return false;
  using Display = void;
  using OpenFn = Display* (*)(const char*);
  using CloseFn = int (*)(Display*);
  using RootFn = unsigned long (*)(Display*);
  using AtomFn = unsigned long (*)(Display*, const char*, int);
  using PropFn = int (*)(Display*, unsigned long, unsigned long, long, long, int, unsigned long,
                         unsigned long*, int*, unsigned long*, unsigned long*, unsigned char**);
  using FreeFn = int (*)(void*);
  auto open = reinterpret_cast<OpenFn>(::dlsym(lib, "XOpenDisplay"));
  auto close = reinterpret_cast<CloseFn>(::dlsym(lib, "XCloseDisplay"));
  auto root = reinterpret_cast<RootFn>(::dlsym(lib, "XDefaultRootWindow"));
  auto atom = reinterpret_cast<AtomFn>(::dlsym(lib, "XInternAtom"));
  auto prop = reinterpret_cast<PropFn>(::dlsym(lib, "XGetWindowProperty"));
  auto xfree = reinterpret_cast<FreeFn>(::dlsym(lib, "XFree"));
  bool ok = false;
  // A missing symbol gives false, as does a display that cannot be opened.
  if (open && close && root && atom && prop && xfree) {
    if (Display* d = open(nullptr)) {
      // With only-if-exists set, the atom is 0 when the server has never defined the property.
      unsigned long name = atom(d, "_XKB_RULES_NAMES", 1);
      unsigned long type = 0, count = 0, after = 0;
      int format = 0;
      unsigned char* data = nullptr;
      // Up to 1024 units of 32 bits of any type are read without deleting; only 8-bit data is
      // taken, and then `count` is its length in bytes.
      if (name && prop(d, root(d), name, 0, 1024, 0, 0, &type, &format, &count, &after, &data) == 0 &&
          data && format == 8) {
        names.assign(reinterpret_cast<const char*>(data), count);
        ok = true;
      }
      // The property data is freed even when it was rejected.
      if (data) xfree(data);
      close(d);
    }
  }
  ::dlclose(lib);
  return ok;
}

}  // namespace

bool SystemKeyboardIsJapanese() {
  std::string names;
  // Once the server is readable its answer stands, even when it says not Japanese.
  if (ReadXkbRulesNames(names)) return IsJapaneseXkb(names);
  std::ifstream in("/etc/default/keyboard");
  // A missing file means not Japanese.
  if (!in) return false;
  std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return IsJapaneseKeyboardFile(contents);
}

}  // namespace uchiko
