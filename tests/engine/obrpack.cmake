# obrpack builds the committed test packs byte for byte and lists their keys.
if(TARGET obrpack)
  add_test(NAME engine_obrpack_tool
    COMMAND ${CMAKE_COMMAND}
      -DOBRPACK=$<TARGET_FILE:obrpack>
      -DPACKS=${CMAKE_CURRENT_SOURCE_DIR}/fixtures/packs
      -DOUT=${CMAKE_CURRENT_BINARY_DIR}/obrpack_check
      -P ${CMAKE_CURRENT_SOURCE_DIR}/engine/support/obrpack_check.cmake)
  set_tests_properties(engine_obrpack_tool PROPERTIES LABELS engine TIMEOUT 60)
endif()
