# The tools' own tests: each tests/tools/*_test.cpp against the tools' libraries.
if(TARGET tableserver_lib)
  zorp_test_folder(tools LIBS tableserver_lib)
endif()
# The table server from the command line: help, four robots playing a few
# bouts to the end, and a bad argument.
if(TARGET tableserver)
  add_test(NAME tools_tableserver_help COMMAND tableserver --help)
  set_tests_properties(tools_tableserver_help PROPERTIES LABELS tools
    PASS_REGULAR_EXPRESSION "usage: tableserver.*--robots N")
  add_test(NAME tools_tableserver_robots COMMAND tableserver --robots 4 --bouts 3 --delay 0 --seed 5)
  set_tests_properties(tools_tableserver_robots PROPERTIES LABELS tools TIMEOUT 120
    PASS_REGULAR_EXPRESSION "listening on 127\\.0\\.0\\.1:[0-9]+\n.*3 bouts played")
  add_test(NAME tools_tableserver_match COMMAND tableserver --match --match-players 8 --match-start 1 --delay 0)
  set_tests_properties(tools_tableserver_match PROPERTIES LABELS tools TIMEOUT 120
    PASS_REGULAR_EXPRESSION "match over")
  add_test(NAME tools_tableserver_bad_stack COMMAND tableserver --stack-hand "111m 234p 567s 789s 5z" --stack-draws "1m 1m")
  set_tests_properties(tools_tableserver_bad_stack PROPERTIES LABELS tools
    PASS_REGULAR_EXPRESSION "tableserver: the stacked hand and draws together: too many copies of 1m")
  add_test(NAME tools_tableserver_bad_argument COMMAND tableserver --robots 5)
  set_tests_properties(tools_tableserver_bad_argument PROPERTIES LABELS tools WILL_FAIL TRUE)
endif()
