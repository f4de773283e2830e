# Fails the build when playvbx.prg breaks what the cartridge image and NSF
# players rely on: its entry points, the song right behind the code, and room
# for the largest song file. The values come from the player's interface
# (INTERFACE, written by song_layout.cpp).
include(${INTERFACE})

file(SIZE ${PRG} size)
if(size GREATER PLAYER_MAX_BYTES)
  message(FATAL_ERROR
    "playvbx.prg is ${size} bytes; at most ${PLAYER_MAX_BYTES} fit beside the largest song")
endif()

file(STRINGS ${LABELS} lines REGEX "^al [0-9A-F]+ \\.")
foreach(pair ${PLAYER_ENTRIES})
  string(REPLACE "=" ";" pair ${pair})
  list(GET pair 0 name)
  list(GET pair 1 address)
  set(found "")
  foreach(line ${lines})
    if(line MATCHES "^al 00([0-9A-F]+) \\.${name}$")
      set(found ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(NOT found STREQUAL address)
    message(FATAL_ERROR "playvbx.prg: ${name} is at '${found}', must be at $${address}")
  endif()
endforeach()

# The song is found through SongData, which must be the player's last byte + 1.
set(songAt "")
foreach(line ${lines})
  if(line MATCHES "^al 00([0-9A-F]+) \\.SongData$")
    set(songAt ${CMAKE_MATCH_1})
  endif()
endforeach()
math(EXPR end "0x${PLAYER_LOAD_ADDRESS} + ${size}" OUTPUT_FORMAT HEXADECIMAL)
math(EXPR songAtValue "0x${songAt}" OUTPUT_FORMAT HEXADECIMAL)
if(NOT songAtValue STREQUAL end)
  message(FATAL_ERROR "playvbx.prg: SongData is at ${songAtValue}, the player ends at ${end}")
endif()
message(STATUS "playvbx.prg: ${size} bytes, song data at ${end}")
