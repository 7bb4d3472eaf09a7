#pragma once
// X11, for what GTK 4 does not report there (window positions, the pointer, work areas,
// the window manager's state). Used where GDK was built with X11 and this build has X11's
// development files (TALLOWICK_HAVE_X11, set by the port's CMakeLists.txt); every use also
// checks at run time that the display is an X11 one. Without it those questions answer as
// on Wayland.

#include <gdk/gdk.h>

#if defined(GDK_WINDOWING_X11) && defined(TALLOWICK_HAVE_X11)
#define TALLOWICK_USE_X11 1
#include <X11/Xatom.h>
#include <gdk/x11/gdkx.h>
#else
#define TALLOWICK_USE_X11 0
#endif
