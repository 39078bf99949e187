# fancalc from the command line: help, a scored hand, a hand that does not
# win and malformed input.
if(TARGET fancalc)
  add_test(NAME rules_fancalc_help COMMAND fancalc --help)
  set_tests_properties(rules_fancalc_help PROPERTIES LABELS rules
    PASS_REGULAR_EXPRESSION "hand=<tiles>.*win=<tile>")
  add_test(NAME rules_fancalc_score
    COMMAND fancalc hand=123m456m789m123p5p win=5p by=self)
  set_tests_properties(rules_fancalc_score PROPERTIES LABELS rules
    PASS_REGULAR_EXPRESSION "28  [^\n]*  16\n.*score 35\n")
  add_test(NAME rules_fancalc_not_hu COMMAND fancalc hand=123m456m789m123p5p win=6p)
  set_tests_properties(rules_fancalc_not_hu PROPERTIES LABELS rules
    PASS_REGULAR_EXPRESSION "^not a hu")
  add_test(NAME rules_fancalc_malformed COMMAND fancalc hand=123m456m win=5p)
  set_tests_properties(rules_fancalc_malformed PROPERTIES LABELS rules
    PASS_REGULAR_EXPRESSION "^error: hand=123m456m: holds 6 tiles")
endif()
# Four melds, one of them a peng raised to a kong.
if(TARGET fancalc)
  add_test(NAME rules_fancalc_added_kong
    COMMAND fancalc addkong=7777p peng=111m peng=222m chi=345s hand=9m win=9m)
  set_tests_properties(rules_fancalc_added_kong PROPERTIES LABELS rules
    PASS_REGULAR_EXPRESSION "74  [^\n]*  1\n.*score [0-9]+\n" FAIL_REGULAR_EXPRESSION "error")
endif()
