# Records a bot run of LEVELS levels with the real game binary, replays it without the bot and
# checks that the replay is the same run: the same save bytes, the same log, every recorded
# answer used. The recorded run starts on a profile that already has progress (from an earlier
# unrecorded run): the bot's taps only win those levels if the replay starts from the recorded
# data folder too. Then files a replay must refuse, each with exit status 2 and one line saying
# why, and a replay that ends differently (exit status 3).
#   cmake -DQUILLORA=... -DPYTHON=... -DWORK_DIR=... -DLEVELS=5 -P ReplayRun.cmake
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
if(NOT status EQUAL 0 OR NOT out MATCHES "levels won: ${LEVELS} of ${LEVELS}\nframes: [^\n]*\n$")
  message(FATAL_ERROR "the recorded run ended with ${status}\n${out}\n${err}")
endif()
# The bot's own closing lines are not part of the game's log (a replay runs no bot).
string(REGEX REPLACE "levels won: [^\n]*\nframes: [^\n]*\n$" "" recordedLog "${out}")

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
string(REGEX REPLACE "levels won: [^\n]*\nframes: [^\n]*\n$" "" recordedLog "${out}")
# The save's line comes first; the ad SDK's own lines follow it.
if(NOT status EQUAL 0 OR NOT recordedLog MATCHES "^Save file could not be read [^\n]*\n")
  message(FATAL_ERROR "the run on a damaged save ended with ${status}\n${out}\n${err}")
endif()
run_game(--replay "${WORK_DIR}/damaged.qrec" --data-dir "${WORK_DIR}/damaged-replayed")
string(REPLACE "${WORK_DIR}/damaged-replayed/" "${WORK_DIR}/damaged/" replayedLog "${out}")
if(NOT status EQUAL 0 OR NOT replayedLog STREQUAL recordedLog)
  message(FATAL_ERROR "the replay on a damaged save ended with ${status}\n"
    "--- recorded\n${recordedLog}--- replayed\n${out}${err}")
endif()

# Files a replay refuses: cut short (half of the tape), empty, not a recording, another format,
# another game version; and a data folder that is not empty (a replay never writes over a
# profile).
file(SIZE "${tape}" tapeSize)
math(EXPR half "${tapeSize} / 2")
execute_process(COMMAND head -c ${half} "${tape}" OUTPUT_FILE "${WORK_DIR}/cut.qrec")
# Bytes put over a copy of the tape at an offset (negative: from the end).
function(patch_tape name offset hex)
  execute_process(COMMAND "${PYTHON}" -c
    "import sys; d = bytearray(open(sys.argv[1], 'rb').read()); o = int(sys.argv[3]) % len(d); b = bytes.fromhex(sys.argv[4]); d[o:o + len(b)] = b; open(sys.argv[2], 'wb').write(d)"
    "${tape}" "${WORK_DIR}/${name}" ${offset} ${hex} RESULT_VARIABLE patched)
  if(NOT patched EQUAL 0)
    message(FATAL_ERROR "could not patch ${name}")
  endif()
endfunction()
# After the magic: the format version (u32), then the game version (a u32 length, its text).
patch_tape(other-format.qrec 8 03000000)
# The first format, before the services were on the tape.
patch_tape(first-format.qrec 8 01000000)
patch_tape(other-version.qrec 16 3939393939)
file(WRITE "${WORK_DIR}/empty.qrec" "")
file(WRITE "${WORK_DIR}/garbage.qrec" "GIF89a this is a picture, not a run\n")
set(cases
  "cut.qrec|the recording is cut short|${WORK_DIR}/cut-data"
  "empty.qrec|the file is empty|${WORK_DIR}/empty-data"
  "garbage.qrec|not a Quillora recording|${WORK_DIR}/garbage-data"
  "other-format.qrec|recording format 3. this build replays format 2|${WORK_DIR}/format-data"
  "first-format.qrec|recording format 1. this build replays format 2|${WORK_DIR}/first-format-data"
  "other-version.qrec|recorded by Quillora 99999. this is Quillora|${WORK_DIR}/version-data"
  "run.qrec|the data folder .* is not empty|${WORK_DIR}/recorded")
# (Each case is file|message pattern|data folder; a pattern writes the messages' ';' as '.'.)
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
# A whole, well-formed tape whose run does not end as recorded (the save hash in its end
# marker is changed): the replay plays it and names the difference, with exit status 3.
patch_tape(other-save.qrec -8 ffffffffffffffff)
run_game(--replay "${WORK_DIR}/other-save.qrec" --data-dir "${WORK_DIR}/other-save-data")
if(NOT status EQUAL 3 OR NOT err MATCHES
   "quillora: the replay diverged at frame [0-9]+: the run ended with another save file than the recorded run\n$")
  message(FATAL_ERROR "a replay ending with another save: got ${status}\n${err}")
endif()

file(SHA256 "${WORK_DIR}/recorded/GameData.dat" afterRefusal)
if(NOT afterRefusal STREQUAL recordedSave)
  message(FATAL_ERROR "a refused replay changed the data folder it was pointed at")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
