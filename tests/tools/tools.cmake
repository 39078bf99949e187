# The tools' own tests: each tests/tools/*_test.cpp against the tools' libraries.
if(TARGET tableserver_lib)
  zorp_test_folder(tools LIBS tableserver_lib)
endif()
