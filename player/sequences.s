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
;
; What the steps give, for the output (output.s, effects.s): chSeqVolume
; (step + 1), chSeqDuty ($80 + step), chSeqArp (semitones to add, signed)
; and chSeqPitchLo/Hi (the running period offset, signed), with MOD_SEQUENCE
; in chMods while an arpeggio or pitch sequence moves the period. The
; triangle's volume step (0 silent, else sounding) and the noise channel's
; arpeggio ($400E's period) are written here, as no other part does them.
;
; A note's sequences are looked up once, at its start: each kind's record
; (SEQS chunk) gives its steps, loop, release and mode, kept per channel.
; Each frame a kind that still runs plays the step its pointer is at and
; counts down the steps left before its next boundary: the release point
; (before a release note) or the end. There it goes back to the loop point
; or holds, as the musician's rule says:
;   before the release  loop to the loop point if it lies before the
;                       release, else hold the step before the release;
;   at the end          loop to the loop point where there is no release
;                       point, or the release came and the loop point lies
;                       at or after it; else hold the last step.
; A kind that holds stops running: its output stays as its last step left
; it (and a relative arpeggio or the pitch sequence no longer adds to
; itself). A release note sends every kind with a release point to the step
; after it, running again. When no kind runs, a frame costs a few cycles.

.segment "ZEROPAGE"
; The step each kind plays this frame: volume and arpeggio in the first
; block, pitch and duty in the second, two bytes each, so that (seqStepA,x)
; and (seqStepA + 2,x) read a step with the channel in X.
channelBlock seqStepA, seqStepA1, seqStepA2, seqStepA3
channelBlock seqStepB, seqStepB1, seqStepB2, seqStepB3
; Steps left before the kind's next boundary, kinds 0..3.
channelBlock seqLeft, seqLeft1, seqLeft2, seqLeft3
seqTable:     .res 2         ; the SEQS chunk's offset table less 8 (seekExtras
                             ; finds it, once a row)
seqTableOk:   .res 1         ; non-zero when the song has a SEQS chunk

.segment "BSS"
; Per channel and kind: the record's first step, its length, loop point and
; release point (SEQ_NO_POINT for none or one that cannot be used).
channelBlock seqBaseLo, seqBaseLo1, seqBaseLo2, seqBaseLo3
channelBlock seqBaseHi, seqBaseHi1, seqBaseHi2, seqBaseHi3
channelBlock seqLength, seqLength1, seqLength2, seqLength3
channelBlock seqLoop, seqLoop1, seqLoop2, seqLoop3
channelBlock seqRelease, seqRelease1, seqRelease2, seqRelease3
; seqRuns: the kinds still stepping (bit k); seqReleased: non-zero after a
; release note; seqArpMode: the arpeggio's ArpeggioMode; seqArpSum: the
; relative arpeggio's semitones so far.
channelBlock seqRuns, seqReleased, seqArpMode, seqArpSum

SEQ_VOLUME    = 1            ; bits of chSequences and seqRuns, by kind
SEQ_ARPEGGIO  = 2
SEQ_PITCH     = 4
SEQ_DUTY      = 8
SEQ_LOWEST_PITCH = 1

.segment "CODE"

; Kind K of the note starting on channel X: its record, from the
; instrument's table entries at (seqEntry), kept for the frames: its first
; step, length, loop point (as stored: boundaryOf takes one at or past the
; end for none) and release point, with the steps to its first boundary;
; the kind's bit set in tmp2 when it has steps. Keeps X; clobbers A, Y,
; tmp.
.macro lookUpKind K, stepPtr
.local none, noRelease, haveRelease
        ldy     #2 * K + 1
        lda     (seqEntry),y    ; the offset's high byte
        beq     none            ; 0: none (no record lies in the first 256 bytes)
        sta     tmp + 1
        dey
        lda     (seqEntry),y
        clc
        adc     #<SongData
        sta     tmp             ; (tmp): the record
        lda     tmp + 1
        adc     #>SongData
        sta     tmp + 1
        lda     tmp             ; C clear: the song ends below $10000
        adc     #SEQ_RECORD_HEADER_BYTES
        sta     stepPtr,x       ; its first step
        sta     seqBaseLo + K,x
        lda     tmp + 1
        adc     #0
        sta     stepPtr + 1,x
        sta     seqBaseHi + K,x
        ldy     #0
        lda     (tmp),y         ; length
        beq     none
        sta     seqLength + K,x
        sta     seqLeft + K,x
        iny
        lda     (tmp),y
        sta     seqLoop + K,x
        iny
        lda     (tmp),y         ; release: with steps before and after it
        beq     noRelease
        cmp     seqLeft + K,x
        bcs     noRelease
        sta     seqLeft + K,x   ; the steps before the release come first
        bcc     haveRelease
noRelease:
        lda     #SEQ_NO_POINT
haveRelease:
        sta     seqRelease + K,x
  .if K = 1
        iny
        lda     (tmp),y         ; the arpeggio's mode
        sta     seqArpMode,x
  .endif
        lda     tmp2
        ora     #1 << K
        sta     tmp2
none:
.endmacro

; A release note's move for kind K: where it has a release point, on at the
; step after it with the steps to the end, running again. Keeps X;
; clobbers A.
.macro releaseKind K, stepPtr
.local skip
        lda     chSequences,x
        and     #1 << K
        beq     skip
        lda     seqRelease + K,x
        cmp     #SEQ_NO_POINT
        beq     skip
        clc
        adc     seqBaseLo + K,x
        sta     stepPtr,x
        lda     seqBaseHi + K,x
        adc     #0
        sta     stepPtr + 1,x
        lda     seqLength + K,x
        sec
        sbc     seqRelease + K,x
        sta     seqLeft + K,x
        lda     seqRuns,x
        ora     #1 << K
        sta     seqRuns,x
skip:
.endmacro

; The kind K's step pointer one step on, or at its boundary the loop or the
; hold (see the head of this file). Keeps X; clobbers A.
.macro advanceKind K, stepPtr
.local onward, done
        dec     seqLeft + K,x
        bne     onward
        jsr     .ident(.sprintf("seqBoundary%d", K))
        jmp     done
onward:
        inc     stepPtr,x
        bne     done
        inc     stepPtr + 1,x
done:
.endmacro

; The boundary of kind K on channel X: the pointer back at the loop point
; with the steps to the next boundary, or the kind's bit out of seqRuns.
; Keeps X; clobbers A, Y.
.macro boundaryOf K, stepPtr
.local atEnd, toLoop, hold, loopEnd
        lda     seqReleased,x
        bne     atEnd
        lda     seqRelease + K,x
        cmp     #SEQ_NO_POINT
        beq     atEnd
        ; before the release: loop if the loop point lies before it
        lda     seqLoop + K,x
        cmp     seqRelease + K,x
        bcs     hold
        lda     seqRelease + K,x
        bcc     toLoop
atEnd:
        lda     seqLoop + K,x
        cmp     seqLength + K,x
        bcs     hold            ; no loop point (or none in the sequence)
        ldy     seqRelease + K,x
        cpy     #SEQ_NO_POINT
        beq     loopEnd
        cmp     seqRelease + K,x
        bcc     hold            ; the loop lies before the release: done
loopEnd:
        lda     seqLength + K,x
toLoop:
        ; A: the boundary's step; the steps from the loop point to it
        sec
        sbc     seqLoop + K,x
        sta     seqLeft + K,x
        lda     seqBaseLo + K,x
        clc
        adc     seqLoop + K,x
        sta     stepPtr,x
        lda     seqBaseHi + K,x
        adc     #0
        sta     stepPtr + 1,x
        rts
hold:
        lda     seqRuns,x
        and     #<~(1 << K)
        sta     seqRuns,x
        rts
.endmacro

.segment "ZEROPAGE"
seqEntry:     .res 2         ; the note's instrument's four table entries
.segment "CODE"

; A note starts on channel X: its instrument's sequences looked up, each
; at its first step; the outputs cleared for the kinds it has not. Keeps X;
; clobbers A, Y, tmp, tmp2.
.proc sequencesNoteStart
        ; After a note without sequences the outputs are still clear, and
        ; in a song without sequences nothing more changes.
        ldy     chSequences,x
        bne     clear
        lda     seqTableOk
        bne     cleared
        rts
clear:
        lda     #0
        sta     chSeqVolume,x
        sta     chSeqDuty,x
        sta     chSeqArp,x
        sta     chSeqPitchLo,x
        sta     chSeqPitchHi,x
cleared:
        lda     #0
        sta     tmp2            ; the kinds found
        lda     chInstrument,x
        beq     found
        cmp     #MAX_INSTRUMENTS + 1
        bcs     found
        lda     seqTableOk
        bne     lookUp
found:
        jmp     done
lookUp:
        lda     #0
        sta     seqReleased,x
        sta     seqArpSum,x
        sta     seqArpMode,x
        ; instrument n's entries at seqTable + 8n
        lda     chInstrument,x
        asl
        asl
        asl                     ; C clear: n is at most 31
        adc     seqTable
        sta     seqEntry
        lda     seqTable + 1
        adc     #0
        sta     seqEntry + 1
.repeat ::SEQ_KINDS, kind
  .if kind < 2
        lookUpKind kind, seqStepA + 2 * kind
  .else
        lookUpKind kind, seqStepB + 2 * (kind - 2)
  .endif
.endrepeat
done:
        ; The triangle has no duty; the noise channel no period for the
        ; pitch sequence to move.
        lda     tmp2
        cpx     #TRIANGLE
        bne     notTriangle
        and     #<~SEQ_DUTY
notTriangle:
        cpx     #NOISE
        bne     notNoise
        and     #<~SEQ_PITCH
notNoise:
        sta     chSequences,x
        sta     seqRuns,x
        ; The arpeggio and pitch sequences move the period, the noise's
        ; arpeggio its own register.
        and     #SEQ_ARPEGGIO | SEQ_PITCH
        beq     noMove
        cpx     #NOISE
        beq     noMove
        lda     chMods,x
        ora     #MOD_SEQUENCE
        sta     chMods,x
        rts
noMove:
        lda     chMods,x
        and     #<~MOD_SEQUENCE
        sta     chMods,x
        rts
.endproc


.proc seqBoundary0
        boundaryOf 0, seqStepA
.endproc
.proc seqBoundary1
        boundaryOf 1, seqStepA + 2
.endproc
.proc seqBoundary2
        boundaryOf 2, seqStepB
.endproc
.proc seqBoundary3
        boundaryOf 3, seqStepB + 2
.endproc

; One frame of channel X's sequences: each kind that runs plays its step
; and moves on. Keeps X; clobbers A, Y, tmp, tmp2.
.proc sequencesFrame
        lda     seqRuns,x
        bne     runs
        rts
runs:
        sta     tmp2
        lsr     tmp2
        bcc     noVolume
        lda     (seqStepA,x)
        cpx     #TRIANGLE
        bne     volume
        jsr     triangleStep
        jmp     volumeOn
volume:
        clc
        adc     #1
        sta     chSeqVolume,x
volumeOn:
        advanceKind 0, seqStepA
noVolume:
        lsr     tmp2
        bcc     noArpeggio
        jsr     arpeggioStep
        advanceKind 1, seqStepA + 2
noArpeggio:
        lsr     tmp2
        bcc     noPitch
        ; a step up in pitch is a step down in period
        ldy     #0
        tya
        sec
        sbc     (seqStepB,x)
        bvs     overflow       ; -(-128): 128 up in pitch
        bpl     positive
        dey
positive:
        clc
        adc     chSeqPitchLo,x
        sta     chSeqPitchLo,x
        tya
        adc     chSeqPitchHi,x
        jsr     holdPitchOffset
        advanceKind 2, seqStepB
        jmp     noPitch
overflow:
        clc
        adc     chSeqPitchLo,x
        sta     chSeqPitchLo,x
        lda     chSeqPitchHi,x
        adc     #0
        jsr     holdPitchOffset
        advanceKind 2, seqStepB
noPitch:
        lsr     tmp2
        bcc     noDuty
        lda     (seqStepB + 2,x)
        and     #$03
        ora     #$80
        sta     chSeqDuty,x
        advanceKind 3, seqStepB + 2
noDuty:
        rts
.endproc

; chSeqPitchHi from A, the offset held within +-$7FF so that no run of
; steps wraps it round. Keeps X; clobbers A.
.proc holdPitchOffset
        cmp     #$08
        bcc     @store          ; 0 .. $07FF
        cmp     #$F8
        bcs     @store          ; -$800 .. -1
        cmp     #$80
        bcs     @low
        lda     #$FF
        sta     chSeqPitchLo,x
        lda     #$07
        bne     @store
@low:
        lda     #$01
        sta     chSeqPitchLo,x
        lda     #$F8
@store:
        sta     chSeqPitchHi,x
        rts
.endproc

; The arpeggio's step this frame as semitones added to the note: the step
; itself, the pitch it names less the note's (fixed), or the sum of the
; steps so far (relative). On the noise channel the pitch picks the noise
; period at once. Keeps X; clobbers A, Y, tmp.
.proc arpeggioStep
        lda     (seqStepA + 2,x)
        ldy     seqArpMode,x
        cpy     #ARP_FIXED
        beq     @fixed
        cpy     #ARP_RELATIVE
        bne     @store
        clc
        adc     seqArpSum,x
        ; held within a note's whole range either way
        bvs     @keep
        bpl     @up
        cmp     #<-PITCH_COUNT
        bcs     @sum
        lda     #<-PITCH_COUNT
        bne     @sum
@up:
        cmp     #PITCH_COUNT + 1
        bcc     @sum
        lda     #PITCH_COUNT
@sum:
        sta     seqArpSum,x
@keep:
        lda     seqArpSum,x
        jmp     @store
@fixed:
        sec
        sbc     chPitch,x
@store:
        sta     chSeqArp,x
        cpx     #NOISE
        beq     noiseArpeggio
        rts
.endproc

; The noise channel's period from its note moved by chSeqArp (A): higher
; notes higher noise, as startNote chooses it, the mode bit kept.
; Keeps X; clobbers A, tmp.
.proc noiseArpeggio
        cmp     #$80
        bcs     @down
        clc
        adc     chPitch,x
        cmp     #PITCH_COUNT + 1
        bcc     @pitch
        lda     #PITCH_COUNT
        bne     @pitch
@down:
        clc
        adc     chPitch,x
        bcc     @lowest         ; below pitch 0
        bne     @pitch
@lowest:
        lda     #SEQ_LOWEST_PITCH
@pitch:
        sec
        sbc     #1
        and     #$0F
        eor     #$0F
        sta     tmp
        lda     chPeriodLo,x
        and     #$80
        ora     tmp
        cmp     chPeriodLo,x
        beq     @same
        sta     chPeriodLo,x
        sta     $400E
@same:
        rts
.endproc

; The triangle's volume step in A: 0 silences it, any other sounds (held);
; a C00 keeps it silent. A change reaches $4008 now and the linear counter
; at the frame's end (chStart). Keeps X; clobbers A.
.proc triangleStep
        cmp     #0
        beq     @silent
        lda     chVolume,x
        cmp     #$80
        beq     @silent
        lda     #$FF
        bne     @set
@silent:
        lda     #$80
@set:
        cmp     chTriangle,x
        beq     @same
        sta     chTriangle,x
        lda     #HELD
        sta     chFramesLeft,x
        lda     #1
        sta     chStart,x
        jmp     writeTriangle
@same:
        rts
.endproc

; A release note on channel X: every kind with a release point goes on at
; the step after it, to its end. Keeps X; clobbers A.
.proc sequencesRelease
        lda     seqReleased,x
        beq     release
        rts
release:
        inc     seqReleased,x
.repeat ::SEQ_KINDS, kind
  .if kind < 2
        releaseKind kind, seqStepA + 2 * kind
  .else
        releaseKind kind, seqStepB + 2 * (kind - 2)
  .endif
.endrepeat
done:
        rts
.endproc

; The song changed under the player (songMoved, host.s): the records of the
; notes sounding may have moved. Clobbers A, X, Y.
.proc sequencesSongMoved
        rts
.endproc
