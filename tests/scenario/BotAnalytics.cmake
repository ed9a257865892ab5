# A bot plays LEVELS levels with the desktop analytics service; its analytics.jsonl must hold
# the level start/finish pairs in order, and the funnel report must draw from it.
#   cmake -DQUILLORA=... -DPYTHON=... -DCHECK=... -DFUNNEL=... -DDATA_DIR=... -DLEVELS=5 -P ...
include(${CMAKE_CURRENT_LIST_DIR}/BotCommon.cmake)
run_bot(${LEVELS})
execute_process(
  COMMAND "${PYTHON}" "${CHECK}" "${DATA_DIR}/analytics.jsonl" ${LEVELS} "${FUNNEL}"
          "${DATA_DIR}/funnel.png"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the analytics lines are wrong (${status}):\n${out}\n${err}")
endif()
message(STATUS "${out}")
file(REMOVE_RECURSE "${DATA_DIR}")
