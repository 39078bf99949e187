# The mahjong side bar's picture test draws on the controls' headless engine.
if(TARGET mahjong_side_bar_picture_test AND TARGET ui_test_support)
  target_link_libraries(mahjong_side_bar_picture_test PRIVATE ui_test_support)
  if(TARGET skins)
    add_dependencies(mahjong_side_bar_picture_test skins)
  endif()
endif()
