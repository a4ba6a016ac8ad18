"""Keys pressed on the X server itself (the XTest extension), as a keyboard presses them: they
reach whichever window has the keyboard, also while the program answers no control request.

    keyboard = XKeyboard()
    keyboard.chord("ctrl", "a")
    keyboard.type("Plan")
"""
import ctypes
import ctypes.util

# X key names of the keys the tests press.
_NAMES = {"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L", "enter": "Return", "escape": "Escape",
          "tab": "Tab", "backspace": "BackSpace", " ": "space", "-": "minus", "=": "equal", ".": "period"}


class XKeyboard:
    def __init__(self):
        self._x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self._xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        self._x.XOpenDisplay.restype = ctypes.c_void_p
        self._x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._x.XStringToKeysym.restype = ctypes.c_ulong
        self._x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self._x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self._x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self._x.XFlush.argtypes = [ctypes.c_void_p]
        self._x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self._xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self._xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self._xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                    ctypes.c_ulong]
        self._x.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        self._display = self._x.XOpenDisplay(None)
        if not self._display:
            raise RuntimeError("no X display")

    def _code(self, name):
        keysym = self._x.XStringToKeysym(_NAMES.get(name, name).encode())
        code = self._x.XKeysymToKeycode(self._display, keysym)
        if not code:
            raise ValueError(f"no key for {name!r}")
        return code

    def _send(self, name, pressed):
        self._xtst.XTestFakeKeyEvent(self._display, self._code(name), 1 if pressed else 0, 0)
        self._x.XSync(self._display, 0)  # the server has taken the key before the next is pressed

    def point_at(self, x, y):
        """Moves the pointer to (x, y) on the screen and lets the keyboard follow it, as a desktop
        without a window manager does: the keys go to the window under the pointer."""
        self._xtst.XTestFakeMotionEvent(self._display, -1, int(x), int(y), 0)
        self._x.XSetInputFocus(self._display, 1, 1, 0)  # PointerRoot, revert to it, now
        self._x.XSync(self._display, 0)  # the pointer is there and the focus follows it before a key

    def wheel(self, x, y, notches, down=True):
        """Turns the mouse wheel over (x, y) on the screen by `notches`."""
        self.point_at(x, y)
        button = 5 if down else 4
        for _ in range(notches):
            self._xtst.XTestFakeButtonEvent(self._display, button, 1, 0)
            self._xtst.XTestFakeButtonEvent(self._display, button, 0, 0)
        self._x.XSync(self._display, 0)

    def chord(self, *names):
        """Holds the keys down in order, then lets them go in the reverse order."""
        for name in names:
            self._send(name, True)
        for name in reversed(names):
            self._send(name, False)

    def type(self, text):
        for c in text:
            if c.isupper():
                self.chord("shift", c.lower())
            else:
                self.chord(c)
