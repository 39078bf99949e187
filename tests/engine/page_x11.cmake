# The root page's layout after a real resize, and the cursor object's
# cursors, on a real X display.
zorp_x11_gtest(engine engine_page_x11 engine_page_x11_test "PageX11.*" TOOLS xdotool)
