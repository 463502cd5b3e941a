// What the X desktop offers the floating window: whether a compositing manager runs (then
// the window can be translucent; otherwise it is cut to shape). Other platforms answer false.
#pragma once

namespace uchiko {

// True while a compositing manager owns the _NET_WM_CM_S<screen> selection of the display
// the application is connected to. False off X11 or when it cannot be asked.
bool CompositorRunning();

}  // namespace uchiko
