; Instrument sequences: volume, arpeggio, pitch and duty steps a frame.
;
; The three call points, each with X the channel (4 x channel) and keeping X:
;   sequencesNoteStart  a note starts (startNote, rows.s): chInstrument is
;                       the note's instrument, cellNote its pitch, chReg0..3
;                       its register bytes; before its registers are written
;   sequencesFrame      every frame of a channel whose note has started
;                       and whose chSequences is not 0 (channelFrame,
;                       effects.s), before the pitch effect and the
;                       registers of the frame; sequencesNoteStart sets
;                       chSequences
;   sequencesRelease    a release note on the channel
; Each may clobber A, Y, tmp and tmp2.

.segment "CODE"

.proc sequencesNoteStart
        rts
.endproc

.proc sequencesFrame
        rts
.endproc

.proc sequencesRelease
        rts
.endproc
