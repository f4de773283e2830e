; The host interface: the fixed entry points and start bytes, the cartridge's
; reset, init, and play, the frame that runs the rows, the effects and the
; channels in their order.

.segment "ENTRY"
reset_entry:
        jmp     reset
init_entry:
        jmp     init
play_entry:
        jmp     play
; Where init starts the song: order entry and row (above the last row counts
; as the last). A host that wants to start elsewhere patches these bytes in
; its own copy of the image.
startOrder:
        .byte   0
startRow:
        .byte   0

        .res    NMI_ENTRY - RESET_ENTRY - (* - reset_entry), $EA ; the NMI entry's place is fixed

nmi:
        pha
        txa
        pha
        tya
        pha
        jsr     play
        pla
        tay
        pla
        tax
        pla
        rti

.assert reset_entry = RESET_ENTRY, error, "reset has moved"
.assert init_entry = INIT_ENTRY, error, "init has moved"
.assert play_entry = PLAY_ENTRY, error, "play has moved"
.assert startOrder = START_ENTRY_BYTE, error, "the start entry byte has moved"
.assert startRow = START_ROW_BYTE, error, "the start row byte has moved"
.assert nmi = NMI_ENTRY, error, "the NMI handler has moved"

.segment "CODE"

; The standard start, then init and NMI on; never returns.
.proc reset
        nesStart
        jsr     init
        lda     #$80
        sta     $2000           ; NMI on: play runs once a frame from now
@idle:
        jmp     @idle
.endproc

; Sets the song up from the start entry and row with every effect off and
; silences the channels. Every byte the player reads is set here: nothing is
; assumed of the RAM before. NSF players pass the song number in A; there is
; only one song. Clobbers A, X, Y.
.proc init
        jsr     silence
        lda     #$0F
        sta     $4015
        lda     #0
        ldx     #<(__ZEROPAGE_SIZE__ - 1)
@clearZeroPage:
        sta     __ZEROPAGE_RUN__,x
        dex
        cpx     #$FF
        bne     @clearZeroPage
        ldx     #<(__HOSTRAM_SIZE__ - 1)
@clearHost:
        sta     __HOSTRAM_RUN__,x
        dex
        bpl     @clearHost
.assert __BSS_SIZE__ <= 512, error, "init clears two pages of channel state"
        ldx     #0
@clearChannels:
        sta     __BSS_RUN__,x
        sta     __BSS_RUN__ + 256,x
        inx
        bne     @clearChannels
        ; The first note always writes register 3, whatever its period.
        lda     #$FF
        sta     chLastHi
        sta     chLastHi + 4
        sta     chLastHi + 8
        sta     chLastHi + 12
        sta     breakRow
        sta     jumpOrder
        lda     #JMP_ABSOLUTE
        sta     handlerJump
        lda     #$80            ; triangle silent
        sta     chTriangle + TRIANGLE
        lda     startOrder
        sta     order
        lda     startRow
        cmp     #ROWS
        bcc     @rowInRange
        lda     #ROWS - 1
@rowInRange:
        sta     row
        jsr     songMoved       ; the song's parts found, its instruments' sequences
        lda     SongData + HDR_SPEED
        bne     @speedSet
        lda     #6
@speedSet:
        sta     speed
        rts
.endproc

; All four channels quiet; the sweep units off. Clobbers A.
.proc silence
        lda     #$30
        sta     $4000
        sta     $4004
        sta     $400C
        lda     #$80
        sta     $4008
        lda     #$08
        sta     $4001
        sta     $4005
        rts
.endproc

; One frame of music: on a row's first frame its cells, then each channel's
; frame, then the song position. Clobbers A, X, Y.
.proc play
        lda     stopped
        bne     done
        lda     songChanges
        cmp     seenChanges
        beq     @sameSong
        sta     seenChanges
        jsr     songMoved
@sameSong:
        lda     tick
        sta     playingFrame
        bne     channels
        jmp     readRow         ; it goes on at channels
channels:
        ldx     #0
        jsr     channelFrame
        ldx     #4
        jsr     channelFrame
        ldx     #TRIANGLE
        jsr     channelFrame
        ldx     #NOISE
        jsr     channelFrame
        jsr     updateTriangle
        ldx     tick
        inx
        cpx     speed
        bcs     rowEnds
        stx     tick
done:
        rts
rowEnds:
        lda     #0
        sta     tick
        jmp     nextRow
.endproc

; The host has changed the song's bytes since the last frame: what the parts
; keep of the song is found again. Clobbers A, X, Y.
.proc songMoved
        jsr     rowsSongMoved
        jmp     sequencesSongMoved
.endproc
