# A bot plays LEVELS levels on a fresh data folder with the real game binary; the save file it
# leaves must decode to the expected progress.
#   cmake -DQUILLORA=... -DPROFILE_TOOL=... -DDATA_DIR=... -DLEVELS=40 -DUNLOCK=41 -DLAST_PLAY=40
#         -DGEMS=390 -P BotRun.cmake
include(${CMAKE_CURRENT_LIST_DIR}/BotCommon.cmake)

run_bot(${LEVELS})
# The house ads run by default: the bot met interstitials and closed them after their countdown.
if(DEFINED EXPECT_LOG AND NOT out MATCHES "${EXPECT_LOG}")
  message(FATAL_ERROR "the run never logged '${EXPECT_LOG}'\n${out}")
endif()
# The run's own frame statistics follow on the next line.
set(number "[0-9]+\\.[0-9][0-9]")
if(NOT out MATCHES "levels won: [^\n]*\nframes: [1-9][0-9]*  frame ms median ${number}  p99 ${number}  max ${number}\n")
  message(FATAL_ERROR "no frame statistics line after the levels won line:\n${out}")
endif()

execute_process(
  COMMAND "${PROFILE_TOOL}" decode "${DATA_DIR}/GameData.dat"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE json
  ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the save file does not decode (${status}): ${err}")
endif()

set(failed "")
set(checks "Level_Unlock:${UNLOCK}" "Level_Last_Play:${LAST_PLAY}" "Gem:${GEMS}")
# The pen it bought and where it left the free-gem ladder, when asked.
if(DEFINED PEN)
  list(APPEND checks "PenSelected:${PEN}")
endif()
if(DEFINED LADDER)
  list(APPEND checks "Count_Ads_Gem:${LADDER}")
endif()
# The daily gifts it took (the gift waits behind its control; the bot asks for it after level 3).
if(DEFINED GIFTS)
  list(APPEND checks "Count_Claim_Login_Day:${GIFTS}")
endif()
foreach(item IN LISTS checks)
  string(REPLACE ":" ";" check "${item}")
  list(GET check 0 field)
  list(GET check 1 expected)
  string(JSON actual ERROR_VARIABLE jsonError GET "${json}" "${field}")
  if(jsonError)
    string(APPEND failed "\n  ${field}: ${jsonError}")
  elseif(NOT actual EQUAL expected)
    string(APPEND failed "\n  ${field} is ${actual}, expected ${expected}")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "the saved profile is wrong:${failed}\n${json}")
endif()
file(REMOVE_RECURSE "${DATA_DIR}")
