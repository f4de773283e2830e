; Reading rows: the song position from row to row, the row's cells found
; again from the song's header on every row's first frame, and the notes the
; cells start.

.segment "CODE"

; Moves the song position on by one row, or to the row a Dxx asked for at
; the next order entry; after the last entry the song starts over.
; Clobbers A, X.
.proc nextRow
        ldx     breakRow
        bmi     @nextInPattern
        stx     row
        lda     #$FF
        sta     breakRow
        bne     @nextOrder
@nextInPattern:
        inc     row
        lda     row
        cmp     #ROWS
        bcc     @done
        lda     #0
        sta     row
@nextOrder:
        inc     order
@done:
        rts
.endproc

; Finds the current row in the song again from its header, so that nothing
; is kept from one row to the next (a host may change the song between two
; frames): the order list follows the instruments, the pattern offset table
; follows the order list, and rowPtr is pointed at the row's first cell. An
; entry past the song's end goes on at entry 0; an entry naming a pattern the
; file does not hold plays as empty rows. Sets the playing position for the
; host. Clobbers A, Y.
.proc seekRow
        lda     #0
        sta     tmp + 1
        lda     SongData + HDR_INSTRUMENTS
        asl
        rol     tmp + 1
        adc     SongData + HDR_INSTRUMENTS
        bcc     @noCarry
        inc     tmp + 1
        clc
@noCarry:
        adc     #<(SongData + HDR_SIZE)
        sta     orderPtr
        lda     tmp + 1
        adc     #>(SongData + HDR_SIZE)
        sta     orderPtr + 1
        lda     orderPtr
        clc
        adc     SongData + HDR_LENGTH
        sta     offsetPtr
        lda     orderPtr + 1
        adc     #0
        sta     offsetPtr + 1
        lda     order
        cmp     SongData + HDR_LENGTH
        bcc     @orderInRange
        lda     #0
        sta     order
@orderInRange:
        sta     playingOrder
        lda     row
        sta     playingRow
        ldy     order
        lda     (orderPtr),y
        cmp     SongData + HDR_PATTERNS
        bcs     @empty
        cmp     #MAX_PATTERNS
        bcs     @empty
        asl
        tay
        ; row x 12 = (row x 3) x 4
.assert ROW_BYTES = 12, error, "the row offset below multiplies by 12"
        lda     row
        asl
        adc     row
        sta     tmp
        lda     #0
        asl     tmp
        rol     a
        asl     tmp
        rol     a
        sta     tmp + 1
        lda     tmp
        clc
        adc     (offsetPtr),y
        sta     tmp
        iny
        lda     tmp + 1
        adc     (offsetPtr),y
        sta     tmp + 1
        lda     tmp
        clc
        adc     #<SongData
        sta     rowPtr
        lda     tmp + 1
        adc     #>SongData
        sta     rowPtr + 1
        lda     #0
        sta     rowEmpty
        rts
@empty:
        lda     #1
        sta     rowEmpty
        rts
.endproc

; Frame 0 of a row: the four cells' notes, instruments and effects.
; Clobbers A, X, Y.
.proc readRow
        lda     SongData + HDR_LENGTH
        bne     @hasOrders
        inc     stopped         ; an empty order list has nothing to play
        rts
@hasOrders:
        jsr     seekRow
        ldx     #0
        stx     cellY
@channel:
        lda     rowEmpty
        beq     @readCell
        lda     #0
        sta     cellNote
        sta     cellCommand
        sta     cellParam
        beq     @haveCell
@readCell:
        ldy     cellY
        lda     (rowPtr),y
        sta     cellNote
        iny
        lda     (rowPtr),y
        sta     cellCommand
        iny
        lda     (rowPtr),y
        sta     cellParam
@haveCell:
        jsr     playCell
        lda     cellY
        clc
        adc     #CELL_BYTES
        sta     cellY
        txa
        clc
        adc     #4
        tax
        cpx     #4 * CHANNELS
        bne     @channel
        lda     stopped
        beq     @playing
        ; F00: everything goes quiet at once, length counters included.
        lda     #0
        sta     $4015
        jmp     silence
@playing:
        rts
.endproc

; The cell in cellNote/cellCommand/cellParam on channel X: its instrument,
; its effect's set-up, its note, then its effect's row action (the effect
; handlers, effects.s). Keeps X; clobbers A, Y.
.proc playCell
        lda     cellCommand
        and     #INSTRUMENT_MASK
        beq     @keepInstrument
        sta     chInstrument,x
@keepInstrument:
        lda     cellCommand
.repeat ::FX_SHIFT
        lsr
.endrepeat
        tay
        lda     EffectOfCode,y
        sta     cellEffect
        tay
        lda     EffectPhases,y
        sta     cellPhases
        ; The effects that carry on are set before the note, so that a 3xx
        ; glides to the note in its own cell and a 300 lets it start.
        bpl     @note
        jsr     effectSetUp
@note:
        lda     cellNote
        beq     @effects
        cmp     #PITCH_COUNT + 1
        bcs     @effects        ; no such pitch
        ; While portamento runs the sounding note glides to the new pitch
        ; instead of starting; where nothing sounds, or on the noise
        ; channel, there is nothing to glide and the note starts.
        lda     chPitchFx,x
        cmp     #FX_DIGIT_PORTA
        bne     @start
        cpx     #NOISE
        beq     @start
        jsr     isSounding
        beq     @start
        ldy     cellNote
        lda     PeriodLo - 1,y
        sta     chTargetLo,x
        lda     PeriodHi - 1,y
        sta     chTargetHi,x
        jmp     @effects
@start:
        jsr     startNote
@effects:
        bit     cellPhases
        bvc     @done
        ldy     cellEffect
        jmp     effectRow
@done:
        rts
.endproc

; Starts the note cellNote on channel X with its remembered instrument.
; Keeps X; clobbers A, Y.
.proc startNote
        lda     chInstrument,x
        beq     @noInstrument
        cmp     SongData + HDR_INSTRUMENTS
        beq     @instrument
        bcs     @noInstrument
@instrument:
        sta     tmp
.assert INSTRUMENT_BYTES = 3, error, "the instrument offset below multiplies by 3"
        asl
        adc     tmp
        tay
        ; Instrument n lies at SongData + HDR_SIZE + 3(n - 1).
        lda     SongData + HDR_SIZE - 3,y
        sta     chReg0,x
        lda     SongData + HDR_SIZE - 2,y
        sta     chReg1,x
        lda     SongData + HDR_SIZE - 1,y
        and     #$F8
        sta     chReg3,x
        jmp     @loaded
@noInstrument:
        lda     #0
        sta     chReg0,x
        sta     chReg1,x
        sta     chReg3,x
@loaded:
        lda     #0
        sta     chVolume,x
        sta     chPhase,x
        lda     #1
        sta     chActive,x
        jsr     sequencesNoteStart
        cpx     #NOISE
        beq     @noise
        ldy     cellNote
        lda     PeriodLo - 1,y
        sta     chPeriodLo,x
        sta     chTargetLo,x
        lda     PeriodHi - 1,y
        sta     chPeriodHi,x
        sta     chTargetHi,x
        ; Registers 2 and 3 are written at the frame's end, once the pitch
        ; effects of the note's first frame have moved the period; register 0
        ; there too (updateVolume).
        lda     #1
        sta     chStart,x
        cpx     #TRIANGLE
        beq     @triangle
        lda     chReg1,x
        bmi     @sweep
        ; Sweep off with negate set: without negate the sweep unit mutes
        ; periods of $400 and more even while disabled.
        lda     #$08
@sweep:
        sta     $4001,x
        rts
@triangle:
        ; Halt (bit 5) moves to the control bit; the volume field sets the
        ; linear counter and so the note's length.
        lda     chReg0,x
        and     #$0F
        asl
        asl
        asl
        ora     #$07
        sta     tmp
        ; Held, or (8 x volume + 7) quarter frames: 2 x volume + 2 frames.
        lda     chReg0,x
        and     #$0F
        asl
        adc     #2
        sta     chFramesLeft,x
        lda     chReg0,x
        and     #$20
        beq     @length
        lda     #HELD
        sta     chFramesLeft,x
        lda     #$80
@length:
        ora     tmp
        sta     chTriangle,x
        jmp     writeTriangle
@noise:
        ; Higher notes give higher noise, the 16 noise periods repeating
        ; every 16 semitones; a duty other than 0 picks the short mode.
        lda     cellNote
        sec
        sbc     #1
        and     #$0F
        eor     #$0F
        sta     tmp
        lda     chReg0,x
        and     #$C0
        beq     @longMode
        lda     #$80
@longMode:
        ora     tmp
        sta     $400E
        lda     chReg3,x
        sta     $400F
        rts
.endproc
