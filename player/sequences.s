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
; and chSeqPitchLo/Hi (the running period offset, signed), with
; MOD_ARP_SEQUENCE in chMods while the arpeggio sequence may add semitones
; (until it holds at none) and MOD_PITCH_SEQUENCE while the note has a pitch
; sequence. The
; triangle's volume step (0 silent, else sounding) and the noise channel's
; arpeggio ($400E's period) are written here, as no other part does them.
;
; What every instrument has is looked up in the song (SEQS chunk) once, at
; init and when the song changes, into the instrument table: each kind's
; first step, length and steps to its first boundary (its release point,
; else its end). A note whose instrument the channel's last note did not
; have copies its instrument's row to the channel; a note of the same
; instrument only rewinds to the first steps. Each frame a kind that still
; runs plays the step its pointer is at and counts down the steps left
; before its next boundary: the release point (before a release note) or
; the end. There it goes back to the loop point or holds, as the
; musician's rule says:
;   before the release  loop to the loop point if it lies before the
;                       release, else hold the step before the release;
;   at the end          loop to the loop point where there is no release
;                       point, or the release came and the loop point lies
;                       at or after it; else hold the last step.
; Where the loop goes and how many steps it has are worked out at the
; kind's first boundary (and again after a release note) and kept. A kind
; that holds stops running: its output stays as its last step left it (and
; a relative arpeggio or the pitch sequence no longer adds to itself). A
; release note sends every kind with a release point to the step after it,
; running again. When no kind runs, a frame costs a few cycles.

.segment "ZEROPAGE"
; The step each kind plays this frame: volume and arpeggio in the first
; block, pitch and duty in the second, two bytes each, so that (seqStepA,x)
; and (seqStepA + 2,x) read a step with the channel in X.
channelBlock seqStepA, seqStepA1, seqStepA2, seqStepA3
channelBlock seqStepB, seqStepB1, seqStepB2, seqStepB3
; Steps left before the kind's next boundary, kinds 0..3.
channelBlock seqLeft, seqLeft1, seqLeft2, seqLeft3
seqTable:     .res 2         ; the SEQS chunk's offset table less 8 (findSong
                             ; finds it, rows.s)
seqTableOk:   .res 1         ; non-zero when the song has a SEQS chunk
seqEntry:     .res 2         ; the instrument's four table entries
seqChannel:   .res 1         ; X while seqWorkOut has the kind's X
seqRow:       .res 1         ; seqWorkOut's kind's place in the instrument table
seqLoopPoint: .res 1         ; and its record's loop point

.segment "BSS"
; Per channel and kind, for the instrument of the channel's last note, once
; worked out: the loop point's step and the steps from there to the next
; boundary (0: hold there, or not worked out yet).
channelBlock seqLoopLo, seqLoopLo1, seqLoopLo2, seqLoopLo3
channelBlock seqLoopHi, seqLoopHi1, seqLoopHi2, seqLoopHi3
channelBlock seqLoopLeft, seqLoopLeft1, seqLoopLeft2, seqLoopLeft3
; seqRuns: the kinds still stepping (bit k); seqReleased: non-zero after a
; release note; seqArpMode: the arpeggio's ArpeggioMode (0 for the step
; itself), bit 7 set on the noise channel; seqArpSum: the relative
; arpeggio's semitones so far.
channelBlock seqRuns, seqReleased, seqArpMode, seqArpSum
; seqInst: the instrument looked up (SEQ_NO_INSTRUMENT: none since the song
; changed); seqKinds: the kinds it has on this channel (bit k); seqMod:
; MOD_ARP_SEQUENCE and MOD_PITCH_SEQUENCE for its kinds that move the
; period; seqKnown: the kinds whose
; loop is worked out for the note (bit k), and SEQ_HI_MOVED.
channelBlock seqInst, seqKinds, seqMod, seqKnown
seqKindNow:   .res 1         ; the kind sequencesRelease is at

; The instrument table (seqBuildTable): per kind a row of SEQ_TABLE_ROW
; bytes indexed by the instrument, 1..MAX_INSTRUMENTS: its record's first
; step, its length and the steps to its first boundary (0 when it has none).
SEQ_TABLE_ROW = 32
.segment "SEQTABLE"
seqTBaseLo:   .res SEQ_TABLE_ROW * SEQ_KINDS
seqTBaseHi:   .res SEQ_TABLE_ROW * SEQ_KINDS
seqTLength:   .res SEQ_TABLE_ROW * SEQ_KINDS
seqTFirst:    .res SEQ_TABLE_ROW * SEQ_KINDS
.segment "BSS"
; By instrument: its kinds (bit k), its arpeggio's ArpeggioMode (0 for the
; step itself).
seqTKinds:    .res SEQ_TABLE_ROW
seqTArpMode:  .res SEQ_TABLE_ROW
.assert SEQ_TABLE_ROW > MAX_INSTRUMENTS, error, "an instrument's row is too short"

SEQ_VOLUME    = 1            ; bits of chSequences and seqRuns, by kind
SEQ_ARPEGGIO  = 2
SEQ_PITCH     = 4
SEQ_DUTY      = 8
SEQ_NOISE_ARP = $80          ; seqArpMode on the noise channel
SEQ_NO_INSTRUMENT = $FF
.assert SEQ_ARPEGGIO << 2 = MOD_ARP_SEQUENCE, error, "seqLookUp shifts the kinds' bits into chMods'"
.assert SEQ_PITCH << 2 = MOD_PITCH_SEQUENCE, error, "seqLookUp shifts the kinds' bits into chMods'"

SEQ_HI_MOVED  = $80          ; seqKnown: a step pointer left its first step's page

.segment "CODE"

; The step pointer of kind K (zero page, channel in X), its high byte.
.define seqStep(K) seqStepA + 2 * (K) + (K) / 2 * (seqStepB - seqStepA - 4)
.define seqStepHi(K) seqStepA + 1 + 2 * (K) + (K) / 2 * (seqStepB - seqStepA - 4)

SEQ_HEADER    = 256 - SEQ_RECORD_HEADER_BYTES  ; (tmp),y reads the record's header

; Kind K of instrument X's sequences (entries at seqEntry) into the
; instrument table: its record's first step, length and steps to its first
; boundary, all 0 when it has no steps; the kind's bit set in seqTKinds and
; the arpeggio's mode in seqTArpMode. Keeps X; clobbers A, Y, tmp.
.macro buildKind K
.local none, noRelease, mode, done
        ldy     #2 * K + 1
        lda     (seqEntry),y    ; the offset's high byte: 0 for none (no
        beq     none            ; record lies in the first 256 bytes)
        sta     tmp + 1
        dey
        lda     (seqEntry),y
        clc
        adc     #<(SongData + SEQ_RECORD_HEADER_BYTES)
        sta     seqTBaseLo + SEQ_TABLE_ROW * K,x ; the first step
        sta     tmp
        lda     tmp + 1
        adc     #>(SongData + SEQ_RECORD_HEADER_BYTES)
        sta     seqTBaseHi + SEQ_TABLE_ROW * K,x
        sbc     #0              ; C clear: the song ends below $10000
        sta     tmp + 1         ; (tmp) + SEQ_HEADER: the record
        ldy     #SEQ_HEADER
        lda     (tmp),y         ; length
        beq     none
        sta     seqTLength + SEQ_TABLE_ROW * K,x
        ldy     #SEQ_HEADER + 2
        lda     (tmp),y         ; release: with steps before and after it
        beq     noRelease
        cmp     seqTLength + SEQ_TABLE_ROW * K,x
        bcc     :+
noRelease:
        lda     seqTLength + SEQ_TABLE_ROW * K,x
:       sta     seqTFirst + SEQ_TABLE_ROW * K,x ; the steps before the release come first
  .if K = 1
        iny
        lda     (tmp),y         ; the arpeggio's mode
        cmp     #ARP_FIXED
        beq     mode
        cmp     #ARP_RELATIVE
        beq     mode
        lda     #0              ; any other: the step itself
mode:
        sta     seqTArpMode,x
  .endif
        lda     seqTKinds,x
        ora     #1 << K
        sta     seqTKinds,x
        jmp     done
none:
        lda     #0
        sta     seqTBaseLo + SEQ_TABLE_ROW * K,x
        sta     seqTBaseHi + SEQ_TABLE_ROW * K,x
        sta     seqTLength + SEQ_TABLE_ROW * K,x
        sta     seqTFirst + SEQ_TABLE_ROW * K,x
done:
.endmacro

; The instrument table built from the song's SEQS chunk: every instrument's
; kinds, their records' fields and the arpeggio's mode, looked up once for
; the song. Clobbers A, X, Y, tmp.
.proc seqBuildTable
        lda     seqTableOk
        bne     build
        rts
build:
        lda     seqTable
        sta     seqEntry
        lda     seqTable + 1
        sta     seqEntry + 1
        ldx     #1
instrument:
        ; instrument n's entries at seqTable + 8n
        lda     seqEntry
        clc
        adc     #2 * SEQ_KINDS
        sta     seqEntry
        bcc     :+
        inc     seqEntry + 1
:       lda     #0
        sta     seqTKinds,x
        sta     seqTArpMode,x
.repeat ::SEQ_KINDS, kind
        buildKind kind
.endrepeat
        inx
        cpx     #MAX_INSTRUMENTS + 1
        beq     done
        jmp     instrument
done:
        rts
.endproc

; Kind K's step pointer one step on, going on after it; at its boundary
; or a page's end on at the code outOfLine K puts out of the way (labels
; seqBoundaryK and seqCarryK, in the same scope). Keeps X; clobbers A.
.macro advanceKind K
        dec     seqLeft + K,x
        beq     .ident(.sprintf("seqBoundary%d", K))
        inc     seqStep(K),x
        beq     .ident(.sprintf("seqCarry%d", K))
.endmacro

; Kind K's boundary (back at the loop point, or the kind held) and its
; step pointer's carry into the next page, each going on at `next`. Keeps
; X; clobbers A, Y, tmp.
.macro outOfLine K, next
.ident(.sprintf("seqCarry%d", K)):
        inc     seqStepHi(K),x
        jsr     seqHiMoved
        jmp     next
.ident(.sprintf("seqBoundary%d", K)):
        lda     seqLoopLeft + K,x
        bne     .ident(.sprintf("seqLoop%d", K))
        jmp     .ident(.sprintf("seqEnd%d", K))
.ident(.sprintf("seqLoop%d", K)):
        sta     seqLeft + K,x
        lda     seqLoopLo + K,x
        sta     seqStep(K),x
        lda     seqLoopHi + K,x
        sta     seqStepHi(K),x
        jmp     next
.endmacro

; Kind K at a boundary without a loop to go back to (seqEndK): its loop
; worked out on its first boundary since the instrument was looked up or a
; release note came, going on at it; else the kind held, going on at
; `next`. Keeps X; clobbers A, Y, tmp.
.macro endOfKind K, next
.local hold, held
.ident(.sprintf("seqEnd%d", K)):
        lda     seqKnown,x
        and     #1 << K
        bne     hold
        lda     #K
        jsr     seqWorkOut      ; A: the steps from the loop point
        beq     hold
        jmp     .ident(.sprintf("seqLoop%d", K))
hold:
        lda     seqRuns,x
        and     #<~(1 << K)
        sta     seqRuns,x
  .if K = 1
        ; an arpeggio held at no semitones adds none from now on: the
        ; period goes back to the note's once
        lda     chSeqArp,x
        bne     held
        lda     chMods,x
        and     #MOD_ARP_SEQUENCE
        beq     held
        eor     chMods,x
        ora     #MOD_SETTLE
        sta     chMods,x
  .endif
held:
        jmp     next
.endmacro

; A step pointer of channel X has left its first step's page. Keeps X, Y;
; clobbers A.
.proc seqHiMoved
        lda     seqKnown,x
        ora     #SEQ_HI_MOVED
        sta     seqKnown,x
        rts
.endproc

; Kind A's loop on channel X worked out from its record for the part the
; note is in (before a release note or after it), the kind marked known:
; the loop point's step, and the steps from there to the next boundary in
; A and seqLoopLeft, 0 (Z set) to hold there. Keeps X; clobbers A, Y, tmp.
.proc seqWorkOut
        tay
        lda     seqKnown,x
        ora     SeqKindBit,y
        sta     seqKnown,x
        lda     seqInst,x
        clc
        adc     SeqKindRow,y
        sta     seqRow
        stx     seqChannel
        tya
        clc
        adc     seqChannel
        tax                     ; the kind's loop at the names of kind 0's
        ldy     seqRow
        lda     seqTBaseLo,y
        sec
        sbc     #SEQ_RECORD_HEADER_BYTES
        sta     tmp
        lda     seqTBaseHi,y
        sbc     #0
        sta     tmp + 1         ; (tmp): the record
        ldy     #1              ; the loop point's byte
        lda     (tmp),y
        sta     seqLoopPoint
        ldy     seqChannel
        lda     seqReleased,y
        ldy     seqRow
        cmp     #0
        beq     before
        lda     seqTFirst,y
        cmp     seqTLength,y
        bcs     before          ; no release point: as before one
        ; after the release: back to a loop point at or after it
        lda     seqLoopPoint
        cmp     seqTFirst,y
        bcc     hold
        cmp     seqTLength,y
        bcs     hold
        eor     #$FF
        sec
        adc     seqTLength,y    ; the end - the loop point
        bne     found
before:
        ; back to a loop point before the boundary
        lda     seqLoopPoint
        cmp     seqTFirst,y
        bcs     hold
        eor     #$FF
        sec
        adc     seqTFirst,y     ; the first boundary - the loop point
found:
        sta     seqLoopLeft,x
        lda     seqLoopPoint
        clc
        adc     seqTBaseLo,y
        sta     seqLoopLo,x
        lda     seqTBaseHi,y
        adc     #0
        sta     seqLoopHi,x
        ldy     seqLoopLeft,x
        ldx     seqChannel
        tya
        rts
hold:
        lda     #0
        sta     seqLoopLeft,x
        ldx     seqChannel
        lda     #0
        rts
.endproc

SeqKindBit:
        .byte   1, 2, 4, 8
SeqKindRow:
        .byte   0, SEQ_TABLE_ROW, 2 * SEQ_TABLE_ROW, 3 * SEQ_TABLE_ROW

; Instrument A's sequences on channel X taken from the instrument table
; (seqInst, seqKinds, seqMod, seqArpMode), their loops not worked out.
; Keeps X; clobbers A, Y.
.proc seqLookUp
        sta     seqInst,x
        tay
        lda     #0
        sta     seqMod,x
        sta     seqKnown,x
        cpy     #MAX_INSTRUMENTS + 1
        bcs     none            ; instrument 0's kinds are 0 in the table
        lda     seqTableOk
        bne     find
none:
        lda     #0
        sta     seqKinds,x
done:
        rts
find:
        lda     seqTKinds,y
        and     SeqChannelKinds,x
        sta     seqKinds,x
        beq     done            ; nothing to copy
        ; The arpeggio and pitch sequences move the period, the noise's
        ; arpeggio its own register.
        and     #SEQ_ARPEGGIO | SEQ_PITCH
        beq     mode
        cpx     #NOISE
        beq     mode
        asl                     ; each kind's bit of chMods
        asl
        sta     seqMod,x
mode:
        lda     seqTArpMode,y
        cpx     #NOISE
        bne     :+
        ora     #SEQ_NOISE_ARP
:       sta     seqArpMode,x
        lda     #0
.repeat ::SEQ_KINDS, kind
        sta     seqLoopLeft + kind,x
.endrepeat
        rts
.endproc

; The kinds each channel can play (X = 4 x channel): the noise channel has
; no period for a pitch sequence to move, the triangle no duty.
SeqChannelKinds:
        .byte   $0F, 0, 0, 0, $0F, 0, 0, 0
        .byte   $0F & ~SEQ_DUTY, 0, 0, 0, $0F & ~SEQ_PITCH
; The chMods bits of the kinds that move the period (the noise's arpeggio
; moves its own register), and seqArpMode's noise bit.
SeqChannelMods:
        .byte   $FF, 0, 0, 0, $FF, 0, 0, 0, $FF, 0, 0, 0, 0
SeqChannelArp:
        .byte   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, SEQ_NOISE_ARP

.macro clearOutputs
        lda     #0
        sta     chSeqVolume,x
        sta     chSeqDuty,x
        sta     chSeqArp,x
        sta     chSeqPitchLo,x
        sta     chSeqPitchHi,x
.endmacro

; A note starts on channel X: its instrument's sequences at their first
; steps (looked up when the channel's last note had another instrument);
; the outputs cleared where the note's first frame does not write them.
; Keeps X; clobbers A, Y, tmp, tmp2.
.proc sequencesNoteStart
        ; The straight path: a note of the instrument the channel's last
        ; note had, with the same kinds and no release note since. Each
        ; kind writes its output on the note's first frame; the pitch
        ; offset, which adds up, starts from 0.
        ldy     chInstrument,x
        tya
        cmp     seqInst,x
        bne     other
        lda     seqKinds,x
        beq     again
        cmp     chSequences,x
        bne     again
        sta     seqRuns,x
        lda     #0
        sta     chSeqPitchLo,x
        sta     chSeqPitchHi,x
        sta     seqArpSum,x
        lda     seqKnown,x
        bmi     pastPage
        lda     chMods,x        ; the bits the last note's kinds left on
        ora     seqMod,x        ; (the arpeggio's, if it held at none)
        sta     chMods,x
pages:
        ; Y: the instrument's row in the table
.repeat ::SEQ_KINDS, kind
        lda     seqTBaseLo + SEQ_TABLE_ROW * kind,y
        sta     seqStep(kind),x
        lda     seqTFirst + SEQ_TABLE_ROW * kind,y
        sta     seqLeft + kind,x
.endrepeat
        rts
pastPage:
        ; a step pointer left its first step's page, or a release note came
        lda     seqReleased,x
        bne     again
        lda     seqKnown,x
        and     #<~SEQ_HI_MOVED
        sta     seqKnown,x
        jmp     highBytes
again:
        ; the same instrument otherwise (the outputs are clear already
        ; where chSequences is 0)
        clearOutputs
        jmp     known
other:
        ; After a note without sequences the outputs are still clear, and
        ; in a song without sequences nothing more changes.
        lda     chSequences,x
        bne     clear
        lda     seqTableOk
        bne     cleared
        rts
clear:
        clearOutputs
cleared:
        ; the instrument's row taken from the table (seqLookUp in place),
        ; Y: the instrument
        tya
        sta     seqInst,x
        lda     #0
        sta     seqReleased,x
        sta     seqArpSum,x
        sta     seqKnown,x
        cpy     #MAX_INSTRUMENTS + 1
        bcs     noKinds         ; A: 0
        lda     seqTableOk
        beq     noKinds
        lda     seqTKinds,y
        and     SeqChannelKinds,x
noKinds:
        sta     seqKinds,x
        sta     chSequences,x
        sta     seqRuns,x
        bne     someKinds
        sta     seqMod,x
        beq     moves
someKinds:
        and     #SEQ_ARPEGGIO | SEQ_PITCH
        asl                     ; each kind's bit of chMods
        asl
        and     SeqChannelMods,x
        sta     seqMod,x
        lda     seqTArpMode,y
        ora     SeqChannelArp,x
        sta     seqArpMode,x
        lda     #0
.repeat ::SEQ_KINDS, kind
        sta     seqLoopLeft + kind,x
.endrepeat
highBytes:
        ; the step pointers' high bytes, Y: the instrument's row
.repeat ::SEQ_KINDS, kind
        lda     seqTBaseHi + SEQ_TABLE_ROW * kind,y
        sta     seqStepHi(kind),x
.endrepeat
lowBytes:
        lda     chMods,x
        and     #<~(MOD_ARP_SEQUENCE | MOD_PITCH_SEQUENCE)
        ora     seqMod,x
        sta     chMods,x
        jmp     pages
moves:
        lda     chMods,x
        and     #<~(MOD_ARP_SEQUENCE | MOD_PITCH_SEQUENCE)
        ora     seqMod,x
        sta     chMods,x
        rts
known:
        lda     seqKinds,x
        sta     chSequences,x
        beq     moves
        sta     seqRuns,x
        lda     #0
        sta     seqArpSum,x
        ldy     seqReleased,x
        beq     rewind
        ; after the last note's release note the loops are worked out again
        sta     seqReleased,x
        sta     seqKnown,x
.repeat ::SEQ_KINDS, kind
        sta     seqLoopLeft + kind,x
.endrepeat
        lda     #SEQ_HI_MOVED
rewind:
        ; A: seqKnown, its SEQ_HI_MOVED bit the only one kept
        ldy     seqInst,x       ; the instrument's row in the table
        ora     seqKnown,x
        bpl     lowBytes        ; the high bytes are the first steps'
        and     #<~SEQ_HI_MOVED
        sta     seqKnown,x
        jmp     highBytes
.endproc

; One frame of channel X's sequences: each kind that runs plays its step
; and moves on, in the order of their bits; once no kind is left after the
; one played, the frame ends there. Keeps X; clobbers A, Y, tmp, tmp2.
.proc sequencesFrame
        lda     seqRuns,x
        lsr                     ; C: the volume runs; A: the kinds after it
        bcc     noVolume
        sta     tmp2
        lda     (seqStep(0),x)
        cpx     #TRIANGLE
        beq     triangle
        clc
        adc     #1
        sta     chSeqVolume,x
volumeOn:
        advanceKind 0
afterVolume:
        lsr     tmp2            ; C: the arpeggio runs; Z: no kind after it
        bcs     arpeggio
        bne     afterArpeggio
        rts
noVolume:
        beq     done            ; no kind runs
        lsr
        sta     tmp2            ; the kinds after the arpeggio
        bcc     afterArpeggio
arpeggio:
        ; tmp2: the kinds after the arpeggio
        ldy     seqArpMode,x
        bne     arpeggioMode
        lda     (seqStep(1),x)
        sta     chSeqArp,x
arpeggioOn:
        advanceKind 1
afterArp:
        lsr     tmp2            ; C: the pitch runs; Z: no kind after it
        bcs     pitch
        bne     duty
done:
        rts
        ; out of the way of the steps, within a branch of them
        outOfLine 0, afterVolume
        outOfLine 1, afterArp
triangle:
        jsr     triangleStep
        jmp     volumeOn
arpeggioMode:
        jsr     arpeggioStep
        jmp     arpeggioOn
afterArpeggio:
        ; tmp2: the kinds from the pitch on, not 0
        lsr     tmp2
        bcc     duty
pitch:
        ; tmp2: the duty's bit. A step up in pitch is a step down in period,
        ; the offset held within -$800 .. $7FF so that no run of steps wraps
        ; it round (it moves by at most 128 a frame)
        lda     (seqStep(2),x)
        eor     #$FF
        bpl     pitchDown       ; a step below 0: A = its size less 1
        sec
        adc     chSeqPitchLo,x
        sta     chSeqPitchLo,x
        bcc     borrow
pitchOn:
        advanceKind 2
afterPitch:
        lda     tmp2
        bne     duty
        rts
duty:
        lda     (seqStep(3),x)
        and     #$03
        ora     #$80
        sta     chSeqDuty,x
        advanceKind 3
afterDuty:
        rts
pitchDown:
        sec
        adc     chSeqPitchLo,x
        sta     chSeqPitchLo,x
        bcc     pitchOn
        lda     chSeqPitchHi,x
        adc     #0
        cmp     #$08
        bne     pitchHi
        lda     #$FF            ; at most $7FF
        sta     chSeqPitchLo,x
        lda     #$07
        bne     pitchHi
borrow:
        lda     chSeqPitchHi,x
        sbc     #0
        cmp     #$F7
        bne     pitchHi
        lda     #$01            ; at least -$7FF, once past -$800
        sta     chSeqPitchLo,x
        lda     #$F8
pitchHi:
        sta     chSeqPitchHi,x
        jmp     pitchOn
        outOfLine 2, afterPitch
        outOfLine 3, afterDuty
        endOfKind 0, afterVolume
        endOfKind 1, afterArp
        endOfKind 2, afterPitch
        endOfKind 3, afterDuty
.endproc

; The arpeggio's step this frame as semitones added to the note, for mode
; Y (seqArpMode, not 0): the pitch the step names less the note's (fixed),
; the sum of the steps so far (relative) or the step itself. On the noise
; channel the pitch picks the noise period at once. Keeps X; clobbers A,
; Y, tmp.
.proc arpeggioStep
        tya
        and     #<~SEQ_NOISE_ARP
        tay
        lda     (seqStep(1),x)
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
        cmp     #0
        pitchPlusSemitones      ; effects.s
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
; the step after it, to its end. Keeps X; clobbers A, Y, tmp, tmp2.
.proc sequencesRelease
        lda     seqReleased,x
        beq     release
        rts
release:
        inc     seqReleased,x
        lda     seqKnown,x
        ora     #SEQ_HI_MOVED   ; the steps after the release may lie on another page
        sta     seqKnown,x
        lda     chSequences,x
        and     seqKinds,x
        sta     tmp2
        ldy     #0
kind:
        ; Y: the kind
        lsr     tmp2
        bcc     next
        sty     seqKindNow
        lda     seqInst,x
        clc
        adc     SeqKindRow,y
        tay                     ; the kind's place in the instrument table
        lda     seqTFirst,y
        cmp     seqTLength,y
        bcs     noRelease
        adc     seqTBaseLo,y    ; the step after the release point
        sta     tmp
        lda     seqTBaseHi,y
        adc     #0
        sta     tmp + 1
        lda     seqTLength,y
        sec
        sbc     seqTFirst,y
        pha                     ; the steps from there to the end
        stx     seqChannel
        ldy     seqKindNow
        txa
        clc
        adc     SeqStepOffset,y
        tax                     ; the kind's step pointer at seqStepA's
        lda     tmp
        sta     seqStepA,x
        lda     tmp + 1
        sta     seqStepA + 1,x
        lda     seqChannel
        adc     seqKindNow      ; C clear
        tax
        pla
        sta     seqLeft,x
        ldx     seqChannel
        tya
        jsr     seqWorkOut
        ldy     seqKindNow
        lda     seqRuns,x
        ora     SeqKindBit,y
        sta     seqRuns,x
        cpy     #1
        bne     next
        lda     seqMod,x        ; the arpeggio adds semitones again
        and     #MOD_ARP_SEQUENCE
        ora     chMods,x
        sta     chMods,x
        bne     next
noRelease:
        ldy     seqKindNow
next:
        iny
        cpy     #SEQ_KINDS
        bne     kind
        rts
.endproc

; Each kind's step pointer from kind 0's, with the channel in X.
SeqStepOffset:
        .byte   0, 2, seqStepB - seqStepA, seqStepB - seqStepA + 2
.assert seqStep(3) = seqStepB + 2, error, "SeqStepOffset has the step pointers' places wrong"

; The song changed under the player (songMoved, host.s): the looked-up
; records may have moved. The instrument table is built again, and a
; channel whose note has sequences takes its instrument's row from it;
; each kind still running goes on at the step it had reached (held inside
; the new record, and before its release point until the release note); a
; kind the instrument no longer has holds. The other channels take theirs
; at their next note. At init it builds the table.
; Clobbers A, X, Y, tmp, tmp2.
.proc sequencesSongMoved
        ; the steps reached by the sounding notes, in the old table's terms
        ldx     #4 * (CHANNELS - 1)
reached:
        lda     chSequences,x
        beq     nextReached
        ldy     seqInst,x
.repeat ::SEQ_KINDS, kind
        lda     seqStep(kind),x
        sec
        sbc     seqTBaseLo + SEQ_TABLE_ROW * kind,y
        sta     seqLeft + kind,x
.endrepeat
nextReached:
        txa
        sec
        sbc     #4
        tax
        bcs     reached
        jsr     seqBuildTable
        ldx     #0
channel:
        lda     chSequences,x
        bne     sounding
        lda     #SEQ_NO_INSTRUMENT
        sta     seqInst,x
        jmp     next
sounding:
        lda     seqInst,x
        jsr     seqLookUp       ; seqLeft keeps the steps reached
        lda     #SEQ_HI_MOVED   ; the steps reached may lie on another page
        sta     seqKnown,x
        lda     seqRuns,x
        and     seqKinds,x
        sta     seqRuns,x
        sta     tmp2
.repeat ::SEQ_KINDS, kind
  .scope
        lsr     tmp2
        bcc     skip
        ; the step inside the part played until the next boundary
        ldy     seqInst,x
        lda     seqReleased,x
        beq     beforeRelease
        lda     seqTLength + SEQ_TABLE_ROW * kind,y
        bne     bound
beforeRelease:
        lda     seqTFirst + SEQ_TABLE_ROW * kind,y
bound:
        sta     tmp
        lda     seqLeft + kind,x
        cmp     tmp
        bcc     inside
        lda     tmp
        sbc     #1              ; C set: the last step of the part
inside:
        sta     tmp + 1
        clc
        adc     seqTBaseLo + SEQ_TABLE_ROW * kind,y
        sta     seqStep(kind),x
        lda     seqTBaseHi + SEQ_TABLE_ROW * kind,y
        adc     #0
        sta     seqStepHi(kind),x
        lda     tmp
        sec
        sbc     tmp + 1
        sta     seqLeft + kind,x
skip:
  .endscope
.endrepeat
next:
        txa
        clc
        adc     #4
        tax
        cmp     #4 * CHANNELS
        beq     done
        jmp     channel
done:
        rts
.endproc
