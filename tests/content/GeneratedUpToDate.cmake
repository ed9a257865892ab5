# The committed pictures, level sources and templates must be what the generators make of the
# scene descriptions and sources: the generators run on a copy of the content and nothing may
# change.
#   cmake -DPYTHON=... -DSOURCE_DIR=... -DWORK_DIR=... -P GeneratedUpToDate.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(COPY "${SOURCE_DIR}/content" DESTINATION "${WORK_DIR}")
foreach(script draw_levels.py gen_levels.py gen_erase_art.py gen_scene_levels.py)
  execute_process(
    COMMAND "${PYTHON}" "${SOURCE_DIR}/tools/content/${script}" --content "${WORK_DIR}/content"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${script} failed (${status}):\n${out}\n${err}")
  endif()
endforeach()
execute_process(
  COMMAND diff -r -q "${SOURCE_DIR}/content" "${WORK_DIR}/content"
  RESULT_VARIABLE status OUTPUT_VARIABLE differences)
file(REMOVE_RECURSE "${WORK_DIR}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the committed content is not what the generators write; run "
                      "tools/content/draw_levels.py and gen_levels.py and commit:\n${differences}")
endif()
