# The setup scripts, run against stand-ins for the package manager.
add_test(NAME scripts_deps_test COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/deps_test.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(scripts_deps_test PROPERTIES LABELS scripts TIMEOUT 60)
