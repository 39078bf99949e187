# Speaks every line of voices.txt with espeak-ng's Mandarin voice into
# <OUT>/<kind>/<kind>_<title>.wav, once in the male and once in the female
# variant. Action voices carry the prefix too: both packs are loaded at once
# and one name in both would leave only one of the two voices reachable.
#   cmake -DESPEAK=... -DLIST=voices.txt -DOUT=dir -P speak.cmake
file(STRINGS ${LIST} lines ENCODING UTF-8)
# A fresh folder each time: a voice renamed or dropped must not linger in the packs.
file(REMOVE_RECURSE ${OUT}/male ${OUT}/female)
file(MAKE_DIRECTORY ${OUT}/male ${OUT}/female)
foreach(line ${lines})
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  string(REGEX MATCH "^([^ ]+) (.+)$" _ "${line}")
  set(title ${CMAKE_MATCH_1})
  set(words ${CMAKE_MATCH_2})
  foreach(kind male female)
    if(kind STREQUAL "male")
      set(voice cmn+m3)
    else()
      set(voice cmn+f3)
    endif()
    set(file ${OUT}/${kind}/${kind}_${title}.wav)
    execute_process(COMMAND ${ESPEAK} -v ${voice} -s 150 -w ${file} "${words}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "espeak-ng failed for ${title} (${kind})")
    endif()
  endforeach()
endforeach()
