# The paint module's window tests on a real X display: the screenshot equals
# the headless composition.
zorp_x11_gtest(engine engine_paint_window_x11 engine_paint_window_x11_test "PaintWindow.*" TOOLS import)
