; Reading rows: the song's parts found once (and again when the host changes
; the song), the song position from row to row, the row's cells and the
; notes they start.

.segment "BSS"
; chLoaded: the instrument number whose bytes chReg0/1/3 hold, $FF for
; none (init and a song changed).
channelBlock chLoaded, chRowSpare1, chRowSpare2, chRowSpare3
triControl:   .res 1         ; the triangle instrument's $4008 value
triFrames:    .res 1         ; its note's own length in frames, or HELD
; instOffset: by instrument number, the offset of its bytes from the first
; instrument's, $FF for none (0, and numbers above the song's count).
instOffset:   .res MAX_INSTRUMENTS + 1

.segment "CODE"

; The song changed under the player (songMoved, host.s): its parts are found
; again now, the next row is looked up from the header and the next note's
; instrument read again. Clobbers A, X, Y.
.proc rowsSongMoved
        lda     #$FF            ; no instrument number
        sta     chLoaded
        sta     chLoaded + 4
        sta     chLoaded + 8
        sta     chLoaded + 12
        sta     instOffset
.assert INSTRUMENT_BYTES = 3, error, "instrument n's bytes lie 3(n - 1) on"
        ldx     #0
        ldy     #1
@offset:
        txa
        cpy     SongData + HDR_INSTRUMENTS
        beq     @inSong
        bcc     @inSong
        lda     #$FF
@inSong:
        sta     instOffset,y
        inx
        inx
        inx
        iny
        cpy     #MAX_INSTRUMENTS + 1
        bne     @offset
        lda     #0
        sta     rowsValid
        jmp     findSong
.endproc

noExtension:
        rts


; Where the song's parts lie, found once (at init, and again whenever the
; host changes the song): the order list follows the instruments, the
; pattern offset table follows the order list, and the second form's
; extension after the first form's announced end (offsetPtr + 770 P) holds
; the chunks, at most MAX_CHUNKS of them walked. CELX: celxTable at its
; table of pattern block offsets, celxOk set; SEQS: seqTable at its offset
; table less 8 (sequences.s), seqTableOk set. Clobbers A, Y, tmp, tmp2.
MAX_CHUNKS = 4

; Branches to `other` unless bytes 1..3 of the chunk id at (chunkPtr) are
; those of chunk `name` (byte 0 is looked at first). Y: 3 after; clobbers A.
.macro restOfChunkId name, other
  .repeat 3, i
        iny
        lda     (chunkPtr),y
        cmp     #.ident(.sprintf("%s_ID_%d", name, i + 1))
        bne     other
  .endrepeat
.endmacro

.proc findSong
        lda     #0
        sta     celxOk
        sta     seqTableOk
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
.assert ROWS * ROW_BYTES + 2 = 770, error, "the extension's place below takes 770 bytes a pattern"
        lda     SongData + HDR_PATTERNS
        asl
        adc     offsetPtr       ; + 2P
        sta     chunkPtr
        lda     offsetPtr + 1
        adc     #0
        sta     chunkPtr + 1
        lda     SongData + HDR_PATTERNS
        asl
        adc     SongData + HDR_PATTERNS
        adc     chunkPtr + 1    ; + 768P
        sta     chunkPtr + 1
        ldy     #0
.repeat 4, i
        lda     (chunkPtr),y
        cmp     #.ident(.sprintf("EXTENSION_MAGIC_%d", i))
        bne     noExtension
  .if i < 3
        iny
  .endif
.endrepeat
        lda     #EXTENSION_HEADER_BYTES
        ldy     #MAX_CHUNKS
@skip:
        ; A: how far the next chunk header lies
        clc
        adc     chunkPtr
        sta     chunkPtr
        bcc     @chunk
        inc     chunkPtr + 1
@chunk:
        sty     tmp
        ldy     #0
        lda     (chunkPtr),y
        beq     @none           ; the zero fill after the song
        cmp     #CELX_ID_0
        beq     @celx
        cmp     #SEQS_ID_0
        bne     @next
        restOfChunkId "SEQS", @next
        lda     seqTableOk
        bne     @next           ; the first SEQS counts
        inc     seqTableOk
.assert CHUNK_HEADER_BYTES < 8, error, "seqTable lies before the chunk's data"
        lda     chunkPtr        ; the data less 8: instrument n's entries at 8n
        sec
        sbc     #8 - CHUNK_HEADER_BYTES
        sta     seqTable
        lda     chunkPtr + 1
        sbc     #0
        sta     seqTable + 1
        jmp     @next
@celx:
        restOfChunkId "CELX", @next
        lda     celxOk
        bne     @next           ; the first CELX counts
        inc     celxOk
        lda     chunkPtr
        clc
        adc     #CHUNK_HEADER_BYTES
        sta     celxTable
        lda     chunkPtr + 1
        adc     #0
        sta     celxTable + 1
@next:
        ldy     #4              ; the data's length, a u16
        lda     (chunkPtr),y
        clc
        adc     #CHUNK_HEADER_BYTES
        sta     tmp + 1
        iny
        lda     (chunkPtr),y
        adc     chunkPtr + 1
        sta     chunkPtr + 1
        lda     tmp + 1
        ldy     tmp
        dey
        beq     @none
        jmp     @skip
@none:
        rts
.endproc

; Moves the song position on by one row, or to the row a Dxx asked for at
; the next order entry, or to the entry a Bxx asked for (at the Dxx's row, or
; row 0); after the last entry the song starts over. rowStep is set (to the
; new row, not 0) where the position is the next row of the same entry, so
; that readRow only steps its pointers on. Clobbers A, X.
.proc nextRow
        lda     jumpOrder       ; $FF, or an entry below $80
        and     breakRow        ; $FF, or a row below $80
        bpl     @jumpOrBreak
        ldx     row
        inx
        cpx     #ROWS
        bcs     @nextEntry
        stx     row
        stx     rowStep
        rts
@nextEntry:
        lda     #0
        sta     row
        sta     rowStep
        inc     order
        rts
@jumpOrBreak:
        lda     #0
        sta     rowStep
        lda     jumpOrder
        bmi     @noJump
        sta     order
        lda     #$FF
        sta     jumpOrder
        ldx     breakRow
        sta     breakRow
        inx                     ; $FF: no Dxx, row 0
        beq     @jumpRow
        dex
@jumpRow:
        stx     row
        rts
@noJump:
        ldx     breakRow
        stx     row
        lda     #$FF
        sta     breakRow
        inc     order
        rts
.endproc

; A: the effect digit the first form's code in the cell's command byte, in
; A, stands for. Clobbers Y.
.macro firstFormDigit
  .repeat ::FX_SHIFT - 1
        lsr
  .endrepeat
        tay
        lda     EffectOfCode,y  ; by the code and the instrument's top bit
.endmacro

; Channel c's cell of the row into cellNote/cellCommand/cellParam (and
; cellExtra, from the pattern's CELX block, where `extras` is 1), then played
; with X = 4c and its effect digit: the CELX byte's where the pattern has a
; block, else the first form's code's.
.macro readCell c, extras
        ldx     #4 * c
        ldy     #CELL_BYTES * c + 2
        lda     (rowPtr),y
        sta     cellParam
  .if extras
        dey
        lda     (rowPtr),y
        sta     cellCommand
        dey
        lda     (rowPtr),y
        sta     cellNote
        ldy     #c
        lda     (extraPtr),y
        sta     cellExtra
        jsr     playCellExtra
  .else
        ldy     #CELL_BYTES * c
        lda     (rowPtr),y
        sta     cellNote
        iny
        lda     (rowPtr),y
        sta     cellCommand
        firstFormDigit
        jsr     playCellFirst
  .endif
.endmacro

; An EC or ED of the row before is over. Clobbers A.
.macro endPending
        lda     #0
  .repeat ::CHANNELS, c
        sta     chPending + 4 * c
  .endrepeat
.endmacro

; Frame 0 of a row, jumped to from play: the four cells' notes, instruments
; and effects; in an entry that names no stored pattern, nothing but the end
; of the row before's EC and ED. The next row of the same entry steps the
; pointers on; any other is looked up (seekRow). Goes on at play's channels,
; or returns from play where the song stops. Clobbers A, X, Y, tmp, tmp2.
.proc readRow
        lda     rowStep
        and     rowsValid
        beq     @seek
        lda     row
        sta     playingRow
        endPending
.assert ROW_BYTES = 12, error, "the next row lies 12 bytes on"
        lda     rowPtr
        clc
        adc     #ROW_BYTES
        sta     rowPtr
        bcc     @rowStepped
        inc     rowPtr + 1
@rowStepped:
        lda     hasExtras
        beq     @noExtras
.assert CHANNELS = 4, error, "a row's extras are 4 bytes"
        lda     extraPtr
        clc
        adc     #CHANNELS
        sta     extraPtr
        bcs     @extrasCarry
@toExtras:
        jmp     extras
@extrasCarry:
        inc     extraPtr + 1
        bcs     @toExtras
@seek:
        lda     SongData + HDR_LENGTH
        bne     @hasOrders
        inc     stopped         ; an empty order list has nothing to play
        rts
@hasOrders:
        endPending
        jmp     seekRow
@noExtras:
        lda     rowEmpty
        beq     plain
        jmp     play::channels
firstForm:
        lda     #0
        sta     hasExtras
        sta     rowEmpty
plain:
        sta     cellExtra       ; the first form: plain notes
.repeat ::CHANNELS, c
        readCell c, 0
.endrepeat
        jmp     read
extras:
.repeat ::CHANNELS, c
        readCell c, 1
.endrepeat
read:
        lda     stopped
        bne     stop
        jmp     play::channels
stop:
        ; F00: everything goes quiet at once, length counters included.
        lda     #0
        sta     $4015
        jmp     silence
.endproc

; The row's bytes in its pattern's CELX block: extraPtr from the block's
; offset, its high byte in extraPtr + 1 and A + C its low byte, then on at
; readRow's cells of that form.
.macro extrasOfTheRow
        adc     #<SongData
        sta     extraPtr
        lda     extraPtr + 1
        adc     #>SongData
        sta     extraPtr + 1
        sta     hasExtras       ; (the block's high byte is not 0)
        jmp     readRow::extras
.endmacro

; Points rowPtr at the current row's first cell, and extraPtr at its bytes
; of the pattern's CELX block (hasExtras set where the pattern has one),
; from the order list: an entry past the song's end goes on at entry 0, an
; entry naming a pattern the file does not hold plays as empty rows (the
; next row of the same entry steps the pointers on in readRow). Sets the
; playing position for the host. Jumped to from readRow, goes on at its
; cells (or at play's channels for an empty row). Clobbers A, X, Y, tmp.
.proc seekRow
        lda     row
        sta     playingRow
        lda     #$FF
        sta     rowsValid
        lda     order
        cmp     SongData + HDR_LENGTH
        bcc     @orderInRange
        lda     #0
        sta     order
@orderInRange:
        sta     playingOrder
        tay
        lda     (orderPtr),y
        cmp     SongData + HDR_PATTERNS
        bcs     @empty
        cmp     #MAX_PATTERNS
        bcs     @empty
        asl
        tay
        ; the pattern's first cell, from the song's first byte
        lda     (offsetPtr),y
        adc     #<SongData      ; C clear: the pattern number was below 128
        sta     rowPtr
        iny
        lda     (offsetPtr),y
        adc     #>SongData
        sta     rowPtr + 1
        ldx     row
        bne     @rowOn          ; a new entry starts at row 0
        ; the pattern's block in the CELX chunk, from the song's first byte;
        ; none where its offset is 0
        lda     celxOk
        beq     @firstForm
        lda     (celxTable),y
        sta     extraPtr + 1
        dey
        ora     (celxTable),y
        beq     @firstForm
        lda     (celxTable),y
        extrasOfTheRow          ; C clear from the row's pointer
@firstForm:
        jmp     readRow::firstForm
@empty:
        lda     #0
        sta     hasExtras
        lda     #1
        sta     rowEmpty
        jmp     play::channels
@rowOn:
        ; + row x 12 = (row x 3) x 4, its high byte in tmp + 1
        lda     #0
        sta     tmp + 1
        txa
        asl
        adc     row             ; C clear: row is below 64
        asl
        rol     tmp + 1
        asl
        rol     tmp + 1         ; C clear
        adc     rowPtr
        sta     rowPtr
        lda     tmp + 1
        adc     rowPtr + 1
        sta     rowPtr + 1
        lda     celxOk
        beq     @firstForm
        ; the block as at row 0, + 4 x row
        lda     (celxTable),y
        sta     extraPtr + 1
        dey
        lda     (celxTable),y
        tay
        ora     extraPtr + 1
        beq     @firstForm
        txa
        asl
        asl
        sta     tmp
        tya
        adc     tmp             ; C clear: 4 x row is below 256
        bcc     @noCarry
        inc     extraPtr + 1
        clc
@noCarry:
        extrasOfTheRow
.endproc

; The note's pitch chPitch has changed (a glide's or a note slide's
; target): the vibrato's class and the arpeggio's steps are worked out again
; when first needed. Keeps X and Y; clobbers A.
.macro notePitchChanged
        lda     #0
        sta     chArp1Next,x
        sta     chArp2Next,x
        lda     #VIB_CLASS_UNKNOWN
        sta     chVibClass,x
.endmacro

; Calls the set-up of digit Y (the handler tables, effects.s) through
; handlerJump: the handler returns to the caller. Keeps X; clobbers A (and
; what the handler clobbers).
.macro callSetUp
        lda     EffectSetUpLo,y
        sta     handlerJump + 1
        lda     EffectSetUpHi,y
        sta     handlerJump + 2
        jsr     handlerJump
.endmacro

; Goes on at the row action of digit Y: the handler returns for the caller.
.macro jumpRowAction
        lda     EffectRowLo,y
        sta     handlerJump + 1
        lda     EffectRowHi,y
        sta     handlerJump + 2
        jmp     (handlerJump + 1)
.endmacro

; The cell in cellNote/cellCommand/cellParam/cellExtra on channel X: its
; effect's set-up, its instrument, its note, then its effect's row action
; (the effect handlers, effects.s). The effect digit is the CELX byte's where
; the pattern has a block, else the first form's code's; playCellDigit takes
; it in A (playCellExtra the CELX byte whole, playCellFirst a cell with no
; cut or release). Keeps X; clobbers A, Y, tmp, tmp2.
.proc playCell
        lda     hasExtras
        beq     @firstForm
        lda     cellExtra
        jmp     playCellExtra
@firstForm:
        lda     cellCommand
        firstFormDigit
        jmp     playCellDigit
.endproc

; playCellDigit (cellPlay::digit, below): the cell's paths off the straight
; one come first, within its branches' reach.
.proc cellPlay
extraByte:
        ; A: the cell's CELX byte. Without a cut or release (its bits 4 and
        ; up clear) it is its digit, and the cell plays as the first form's.
        cmp     #1 << EXTRA_KIND_SHIFT
        bcs     withKind
firstDigit:
        ; The first form's cell: as digit's below, with no cut or release.
        sta     cellEffect
        tay
        lda     EffectPhases,y
        sta     cellPhases
        bpl     firstInstrument
        callSetUp
firstInstrument:
        lda     cellCommand
        and     #INSTRUMENT_MASK
        beq     note
        sta     chInstrument,x
        jmp     note
kind:
        cmp     #KIND_CUT << EXTRA_KIND_SHIFT
        bne     notCut
        jsr     cutNote
        jmp     effects
notCut:
        cmp     #KIND_RELEASE << EXTRA_KIND_SHIFT
        bne     effects
        lda     chActive,x
        beq     effects
        jsr     sequencesRelease
effects:
        bit     cellPhases
        bvs     rowAction
        rts
rowAction:
        ldy     cellEffect
        jumpRowAction

portamento:
        ; While portamento runs the sounding note glides to the new pitch
        ; instead of starting; where nothing sounds, or on the noise
        ; channel, there is nothing to glide and the note starts.
        cpx     #NOISE
        beq     start
        jsr     isSounding  ; (keeps Y: the note)
        beq     start
        sty     chPitch,x
        lda     PeriodLo - 1,y
        sta     chTargetLo,x
        lda     PeriodHi - 1,y
        sta     chTargetHi,x
        notePitchChanged
        jmp     effects
withKind:
        and     #EXTRA_EFFECT_MASK
digit:
        sta     cellEffect
        tay
        lda     EffectPhases,y
        sta     cellPhases
        ; The effects that carry on are set before the note, so that a 3xx
        ; glides to the note in its own cell and a 300 lets it start; an ED
        ; takes the note and its instrument away to play them later.
        bpl     instrument
        callSetUp
instrument:
        lda     cellCommand
        and     #INSTRUMENT_MASK
        beq     keepInstrument
        sta     chInstrument,x
keepInstrument:
        lda     cellExtra
        and     #EXTRA_KIND_MASK
        bne     kind
note:
        ldy     cellNote
        beq     effects
        cpy     #PITCH_COUNT + 1
        bcs     effects         ; no such pitch
        lda     chPitchFx,x
        cmp     #FX_DIGIT_PORTA
        beq     portamento
start:
        ; The note cellNote (in Y) starts with the channel's instrument,
        ; whose bytes are read again only when it is not the one the
        ; channel's last note had (chLoaded).
        lda     chInstrument,x
        cmp     chLoaded,x
        beq     loaded
        sta     chLoaded,x
        tay
        lda     instOffset,y
        bpl     inSong
        jmp     noInstrument
inSong:
        tay
        lda     SongData + HDR_SIZE,y
        sta     chReg0,x
        lda     SongData + HDR_SIZE + 1,y
        bmi     sweepOn
        ; Sweep off with negate set: without negate the sweep unit mutes
        ; periods of $400 and more even while disabled.
        lda     #$08
sweepOn:
        sta     chReg1,x
        lda     SongData + HDR_SIZE + 2,y
        and     #$F8
        sta     chReg3,x
read:
        ldy     cellNote
        cpx     #TRIANGLE
        bne     loaded
        jmp     triangleInstrument
loaded:
        lda     #0
        sta     chVolume,x
        sta     chPhase,x
        sta     chArpStep,x
        lda     #1
        sta     chActive,x
        sty     chPitch,x
        ; After a note without sequences, in a song without them, there is
        ; nothing for the sequences to start.
        lda     chSequences,x
        ora     seqTableOk
        bne     sequences
noSequences:
        cpx     #TRIANGLE
        bcs     triangleOrNoise
        lda     #VIB_CLASS_UNKNOWN ; the vibrato's class, when first needed
        sta     chVibClass,x    ; (the arpeggio's steps: chArpStep 0)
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
        lda     chReg1,x
        sta     $4001,x
started:
        bit     cellPhases
        bvs     startedRowAction
        rts
startedRowAction:
        ldy     cellEffect
        jumpRowAction
sequences:
        jsr     sequencesNoteStart
        ldy     cellNote
        jmp     noSequences
triangleOrNoise:
        bne     noise
        ; the triangle: as the pulses' above, then its own length
        lda     #VIB_CLASS_UNKNOWN
        sta     chVibClass + TRIANGLE
        lda     PeriodLo - 1,y
        sta     chPeriodLo + TRIANGLE
        sta     chTargetLo + TRIANGLE
        lda     PeriodHi - 1,y
        sta     chPeriodHi + TRIANGLE
        sta     chTargetHi + TRIANGLE
        lda     #1
        sta     chStart + TRIANGLE
        lda     triFrames
        sta     chFramesLeft + TRIANGLE
        lda     triControl
        sta     chTriangle + TRIANGLE
        jsr     writeTriangle
        jmp     started
noise:
        ; Higher notes give higher noise, the 16 noise periods repeating
        ; every 16 semitones; a duty other than 0 picks the short mode.
        dey
        tya
        and     #$0F
        eor     #$0F
        sta     tmp
        ; A 9xx on the channel sets the mode in place of the instrument.
        lda     chDuty,x
        bmi     dutyEffect
        lda     chReg0,x
        and     #$C0
dutyEffect:
        and     #$7F
        beq     longMode
        lda     #$80
longMode:
        ora     tmp
        sta     chPeriodLo,x    ; the noise channel keeps its $400E here
        sta     $400E
        lda     chReg3,x
        sta     $400F
        jmp     started
noInstrument:
        lda     #$08            ; sweep off, as above
        sta     chReg1,x
        lda     #0
        sta     chReg0,x
        sta     chReg3,x
        jmp     read
triangleInstrument:
        ; The triangle's note from the instrument, for its notes to come:
        ; halt (bit 5) moves to the control bit; the volume field sets the
        ; linear counter and so the note's length: held, or (8 x volume + 7)
        ; quarter frames, 2 x volume + 2 frames.
        lda     chReg0 + TRIANGLE
        and     #$0F
        asl
        tay
        adc     #2
        sta     triFrames
        tya
        asl
        asl
        ora     #$07
        tay
        lda     #$20
        bit     chReg0 + TRIANGLE
        beq     length
        lda     #HELD
        sta     triFrames
        tya
        ora     #$80
        tay
length:
        sty     triControl
        ldy     cellNote
        jmp     loaded
.endproc
playCellDigit = cellPlay::digit
playCellExtra = cellPlay::extraByte
playCellFirst = cellPlay::firstDigit
