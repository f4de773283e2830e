# Runs one replay script and compares its dumps with the expected files.
# -DREPLAY= tool, -DSCRIPT= script, -DEXPECTED= fixture path without suffix,
# -DWORKDIR= scratch folder (emptied first). Set UPDATE_FIXTURES=1 in the
# environment to write the dumps over the fixtures instead.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
set(kinds screen attrs cursor tones)
set(args)
foreach(kind ${kinds})
  list(APPEND args --${kind} ${WORKDIR}/out.${kind})
endforeach()
execute_process(COMMAND ${REPLAY} ${SCRIPT} ${args}
  WORKING_DIRECTORY ${WORKDIR}
  RESULT_VARIABLE status
  OUTPUT_FILE ${WORKDIR}/out.stdout
  ERROR_VARIABLE errors
  TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vorbix-replay ended with ${status}: ${errors}")
endif()
set(failed "")
foreach(kind ${kinds} stdout)
  if(DEFINED ENV{UPDATE_FIXTURES})
    if(EXISTS ${EXPECTED}.${kind} OR kind STREQUAL "screen" OR kind STREQUAL "attrs")
      file(COPY_FILE ${WORKDIR}/out.${kind} ${EXPECTED}.${kind})
    endif()
  elseif(EXISTS ${EXPECTED}.${kind})
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
      ${EXPECTED}.${kind} ${WORKDIR}/out.${kind} RESULT_VARIABLE different)
    if(different)
      execute_process(COMMAND diff ${EXPECTED}.${kind} ${WORKDIR}/out.${kind}
        OUTPUT_VARIABLE delta)
      string(APPEND failed "\n--- ${kind} differs from ${EXPECTED}.${kind}:\n${delta}")
    endif()
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "replay of ${SCRIPT}:${failed}")
endif()
