// Stands in for <X11/Xutil.h> in builds without X11: nothing there may include it.
#error "an X11 header is included in a build without X11 (use x11.h and TALLOWICK_USE_X11)"
