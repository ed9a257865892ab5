# What the scripts that run the real game with the bot share: a fresh DATA_DIR and run_bot.
# Included by BotRun.cmake, BotAnalytics.cmake and UnwritableSave.cmake (QUILLORA, DATA_DIR).
file(REMOVE_RECURSE "${DATA_DIR}")
file(MAKE_DIRECTORY "${DATA_DIR}")

# The bot plays `levels` levels on DATA_DIR; the game must end with status 0 having won every
# one of them. Its standard output is left in `out`.
function(run_bot levels)
  execute_process(
    COMMAND "${QUILLORA}" --headless --bot --play-levels ${levels} --data-dir "${DATA_DIR}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "quillora ended with ${status}\n${out}\n${err}")
  endif()
  if(NOT out MATCHES "levels won: ${levels} of ${levels}")
    string(REGEX MATCH "levels won: [^\n]*" summary "${out}")
    message(FATAL_ERROR "the bot did not win every level: '${summary}'\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()
