# The input module under a real X server: xdotool moves and clicks in the
# engine host window. A canvas's GBK text composed by the engine in a real window.
zorp_x11_gtest(engine engine_input_x11 engine_input_x11_test "InputX11.*" TOOLS xdotool)
zorp_x11_gtest(engine engine_canvas_x11 engine_canvas_x11_test "CanvasX11.*" TOOLS import)
