# The bot plays on a data folder where the save cannot be written: a first short run leaves a
# valid save, then the temp file the save is written through is blocked by a folder of the
# same name (a failure that holds for root too). The game must win every level, tell the
# player once, log every failed save moment and leave the old save file as it was.
#   cmake -DQUILLORA=... -DDATA_DIR=... -P UnwritableSave.cmake
include(${CMAKE_CURRENT_LIST_DIR}/BotCommon.cmake)

run_bot(1)
set(save "${DATA_DIR}/GameData.dat")
if(NOT EXISTS "${save}")
  message(FATAL_ERROR "the first run left no save file")
endif()
file(SHA256 "${save}" before)
file(MAKE_DIRECTORY "${save}.tmp")

run_bot(3)

function(count_lines text line expected)
  string(REPLACE "\n" ";" lines "${text}")
  set(n 0)
  foreach(l IN LISTS lines)
    if(l STREQUAL line)
      math(EXPR n "${n} + 1")
    endif()
  endforeach()
  if(NOT n EQUAL expected)
    message(FATAL_ERROR "'${line}' logged ${n} times, expected ${expected}\n${text}")
  endif()
endfunction()

# Level 1 was won in the first run: Next, win 2, Next, win 3, then the quit.
set(why "cannot create ${save}.tmp: Is a directory")
count_lines("${out}" "Toast Progress could not be saved" 1)
count_lines("${out}" "Saving the profile failed (next level): ${why}" 2)
count_lines("${out}" "Saving the profile failed (level won): ${why}" 2)
count_lines("${out}" "Saving the profile failed (app quit): ${why}" 1)
if(out MATCHES "Exception in")
  message(FATAL_ERROR "a hook threw:\n${out}")
endif()

file(SHA256 "${save}" after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the old save file changed")
endif()
file(REMOVE_RECURSE "${DATA_DIR}")
