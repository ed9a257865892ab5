# Records a bot run of LEVELS levels with the real game binary, replays it without the bot and
# checks that the replay is the same run: the same save bytes, the same log, every recorded
# answer used. The recorded run starts on a profile that already has progress (from an earlier
# unrecorded run): the bot's taps only win those levels if the replay starts from the recorded
# data folder too. Then files a
# replay must refuse, each with exit status 2 and one line saying why.
#   cmake -DQUILLORA=... -DWORK_DIR=... -DLEVELS=5 -P ReplayRun.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/recorded")
set(tape "${WORK_DIR}/run.qrec")

function(run_game)
  execute_process(COMMAND "${QUILLORA}" ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(status "${status}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

run_game(--headless --bot --play-levels 2 --data-dir "${WORK_DIR}/recorded")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the first run ended with ${status}\n${out}\n${err}")
endif()

run_game(--headless --bot --play-levels ${LEVELS} --seed 4242 --data-dir "${WORK_DIR}/recorded"
  --record "${tape}")
if(NOT status EQUAL 0 OR NOT out MATCHES "levels won: ${LEVELS} of ${LEVELS}\n$")
  message(FATAL_ERROR "the recorded run ended with ${status}\n${out}\n${err}")
endif()
# The bot's own closing line is not part of the game's log (a replay runs no bot).
string(REGEX REPLACE "levels won: [^\n]*\n$" "" recordedLog "${out}")

run_game(--replay "${tape}" --data-dir "${WORK_DIR}/replayed")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the replay ended with ${status}\n${out}\n${err}")
endif()
if(NOT out STREQUAL recordedLog)
  message(FATAL_ERROR "the replay's log differs\n--- recorded\n${recordedLog}\n--- replayed\n${out}")
endif()
file(SHA256 "${WORK_DIR}/recorded/GameData.dat" recordedSave)
file(SHA256 "${WORK_DIR}/replayed/GameData.dat" replayedSave)
if(NOT recordedSave STREQUAL replayedSave)
  message(FATAL_ERROR "the replay's save differs from the recorded run's")
endif()

# A damaged save: the game logs it (naming its data folder) and starts a new profile. The
# replay starts from the same damaged file and logs the same line, naming its own folder.
file(MAKE_DIRECTORY "${WORK_DIR}/damaged")
file(WRITE "${WORK_DIR}/damaged/GameData.dat" "not a save")
run_game(--headless --bot --play-levels 1 --data-dir "${WORK_DIR}/damaged"
  --record "${WORK_DIR}/damaged.qrec")
string(REGEX REPLACE "levels won: [^\n]*\n$" "" recordedLog "${out}")
if(NOT status EQUAL 0 OR NOT recordedLog MATCHES "^Save file could not be read [^\n]*\n$")
  message(FATAL_ERROR "the run on a damaged save ended with ${status}\n${out}\n${err}")
endif()
run_game(--replay "${WORK_DIR}/damaged.qrec" --data-dir "${WORK_DIR}/damaged-replayed")
string(REPLACE "${WORK_DIR}/damaged-replayed/" "${WORK_DIR}/damaged/" replayedLog "${out}")
if(NOT status EQUAL 0 OR NOT replayedLog STREQUAL recordedLog)
  message(FATAL_ERROR "the replay on a damaged save ended with ${status}\n"
    "--- recorded\n${recordedLog}--- replayed\n${out}${err}")
endif()

# Files a replay refuses: cut short (half of the tape), empty, not a recording; and a data
# folder that is not empty (a replay never writes over a profile).
file(SIZE "${tape}" tapeSize)
math(EXPR half "${tapeSize} / 2")
execute_process(COMMAND head -c ${half} "${tape}" OUTPUT_FILE "${WORK_DIR}/cut.qrec")
file(WRITE "${WORK_DIR}/empty.qrec" "")
file(WRITE "${WORK_DIR}/garbage.qrec" "GIF89a this is a picture, not a run\n")
set(cases
  "cut.qrec|the recording is cut short|${WORK_DIR}/cut-data"
  "empty.qrec|the file is empty|${WORK_DIR}/empty-data"
  "garbage.qrec|not a Quillora recording|${WORK_DIR}/garbage-data"
  "run.qrec|the data folder .* is not empty|${WORK_DIR}/recorded")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 expected)
  list(GET parts 2 data)
  run_game(--replay "${WORK_DIR}/${name}" --data-dir "${data}")
  if(NOT status EQUAL 2 OR NOT err MATCHES "^quillora: cannot replay [^\n]*${name}: ${expected}[^\n]*\n$"
     OR NOT out STREQUAL "")
    message(FATAL_ERROR "${name}: expected exit 2 and one line '${expected}', got ${status}\n"
      "stdout: ${out}\nstderr: ${err}")
  endif()
endforeach()
file(SHA256 "${WORK_DIR}/recorded/GameData.dat" afterRefusal)
if(NOT afterRefusal STREQUAL recordedSave)
  message(FATAL_ERROR "a refused replay changed the data folder it was pointed at")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
