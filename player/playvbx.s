; playvbx: the NES player. Plays the song file that lies directly behind
; this program (at SongData) on the 2A03's two pulse channels, the triangle
; and the noise channel, one row every `speed` frames, looping the order list.
;
; Entry points at fixed addresses (the cartridge's vectors and NSF players
; rely on them; their values come from the player's interface):
;   $8000 reset   RESET and IRQ/BRK vector; never returns
;   $8003 init    sets the song up from its start; RTS
;   $8006 play    one frame of music; RTS
;   $8015 nmi     calls play with A, X and Y kept; RTI
;
; One assembly of several files, by concern:
;   variables.inc  the RAM: zero page and the host's fixed bytes
;   nes_start.inc  the standard start after reset (the test cartridges' too)
;   host.s         entry points, reset, init and the frame loop (play)
;   rows.s         reading rows: the song position, cells, starting notes
;   effects.s      the effect digits: handler tables and the handlers
;   sequences.s    instrument sequences: note start, each frame, release
;   output.s       channel output: periods, volumes, mute, to the registers
;
; Register use: every routine says what it clobbers. X holds 4 x channel
; while a channel is worked on, and routines working on a channel keep it.

.include "periods.inc"
.include "songlayout.inc"      ; the song file's layout and the interface

MIN_PERIOD    = 8            ; below this the pulse channels are muted
MAX_PERIOD    = $7FF
NOISE         = 12           ; X of the noise channel
TRIANGLE      = 8

; Effect digits the player's code names outside their handlers.
FX_DIGIT_SLIDE_UP   = $1
FX_DIGIT_SLIDE_DOWN = $2
FX_DIGIT_PORTA      = $3

.include "variables.inc"
.include "nes_start.inc"
.include "host.s"
.include "rows.s"
.include "effects.s"
.include "sequences.s"
.include "output.s"

; The song file's first byte follows the player's last.
.segment "SONG"
SongData:
