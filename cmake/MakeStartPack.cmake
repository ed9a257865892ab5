# Runs one short headless start of the game in an empty data folder and keeps the pack of
# finished pixels it writes. The game's log is shown only when the start fails.
#   cmake -DGAME=... -DDATA=... -DOUT=... -P MakeStartPack.cmake
file(REMOVE_RECURSE "${DATA}")
file(REMOVE "${OUT}")
execute_process(
  COMMAND "${GAME}" --headless --frames 60 --data-dir "${DATA}"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE out)
if(NOT result EQUAL 0 OR NOT EXISTS "${DATA}/cache/start.pack")
  message(FATAL_ERROR "The game's first start made no pack (exit ${result}):\n${out}")
endif()
file(COPY_FILE "${DATA}/cache/start.pack" "${OUT}")
file(REMOVE_RECURSE "${DATA}")
