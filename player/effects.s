; The effect digits. A cell's digit picks its handlers from two tables of
; handler addresses, one entry per digit: the set-up, run before the cell's
; note (the effects that carry on, so that a 3xx glides to the note of its
; own cell), and the row action, run after it (a Cxx outlasts the note's
; start). EffectPhases says which of the two a digit has, so a digit without
; one costs no call. Each handler is entered with X the channel, the cell in
; cellNote/cellEffect/cellParam, and may clobber A and Y; it keeps X.
;
; Each frame, channelFrame runs the lasting effects: the pitch effect in the
; slides' place through a third table, by the digit in chPitchFx.

SETS_UP  = $80                  ; EffectPhases bits
ROW_ACTS = $40

.segment "RODATA"

; A 3-bit effect code of the first form -> the effect digit it stands for.
EffectOfCode:
        .byte   EFFECT_OF_CODE

EffectPhases:
        .byte   0                       ; 0 none
        .byte   SETS_UP                 ; 1 slide up
        .byte   SETS_UP                 ; 2 slide down
        .byte   SETS_UP                 ; 3 portamento
        .byte   0                       ; 4
        .byte   0                       ; 5
        .byte   0                       ; 6
        .byte   SETS_UP                 ; 7 tremolo
        .byte   0                       ; 8
        .byte   0                       ; 9
        .byte   0                       ; A
        .byte   0                       ; B
        .byte   ROW_ACTS                ; C volume
        .byte   ROW_ACTS                ; D pattern break
        .byte   0                       ; E
        .byte   ROW_ACTS                ; F speed

; A table of handler addresses for the RTS dispatch (each entry the
; handler's address less one), low bytes then high bytes.
.macro handlerTable name, h0, h1, h2, h3, h4, h5, h6, h7, h8, h9, hA, hB, hC, hD, hE, hF
.ident(.concat(.string(name), "Lo")):
        .lobytes h0-1, h1-1, h2-1, h3-1, h4-1, h5-1, h6-1, h7-1
        .lobytes h8-1, h9-1, hA-1, hB-1, hC-1, hD-1, hE-1, hF-1
.ident(.concat(.string(name), "Hi")):
        .hibytes h0-1, h1-1, h2-1, h3-1, h4-1, h5-1, h6-1, h7-1
        .hibytes h8-1, h9-1, hA-1, hB-1, hC-1, hD-1, hE-1, hF-1
.endmacro

handlerTable EffectSetUp, fxNone, fxPitchPlace, fxPitchPlace, fxPitchPlace, fxNone, fxNone, fxNone, fxTremolo, fxNone, fxNone, fxNone, fxNone, fxNone, fxNone, fxNone, fxNone
handlerTable EffectRow, fxNone, fxNone, fxNone, fxNone, fxNone, fxNone, fxNone, fxNone, fxNone, fxNone, fxNone, fxNone, fxVolume, fxBreak, fxNone, fxSpeed

; Each frame's move of the pitch effect in the slides' place, by digit.
PitchFrameLo:
        .lobytes fxNone-1, slideUp-1, slideDown-1, portamento-1
PitchFrameHi:
        .hibytes fxNone-1, slideUp-1, slideDown-1, portamento-1

.segment "CODE"

; Calls the set-up or the row action of digit Y: the handler returns to the
; caller. Keeps X; clobbers A (and what the handler clobbers).
.proc effectSetUp
        lda     EffectSetUpHi,y
        pha
        lda     EffectSetUpLo,y
        pha
        rts
.endproc

.proc effectRow
        lda     EffectRowHi,y
        pha
        lda     EffectRowLo,y
        pha
        rts
.endproc

.proc fxNone
        rts
.endproc

; 1xx, 2xx, 3xx share one place: each replaces the others, and x00 stops
; the same effect.
.proc fxPitchPlace
        ldy     cellParam
        bne     @on
        lda     cellEffect
        cmp     chPitchFx,x
        bne     @done
        lda     #0
        sta     chPitchFx,x
@done:
        rts
@on:
        lda     cellEffect
        sta     chPitchFx,x
        tya
        sta     chPitchSpeed,x
        rts
.endproc

; 7xy: 700 stops it.
.proc fxTremolo
        lda     cellParam
        sta     chTremolo,x
        rts
.endproc

; Cxx: constant volume xx (above $0F counts as $0F) until the next note.
.proc fxVolume
        lda     cellParam
        cmp     #$10
        bcc     @inRange
        lda     #$0F
@inRange:
        ora     #$80
        sta     chVolume,x
        cpx     #TRIANGLE
        bne     @done
        jmp     triangleVolume
@done:
        rts
.endproc

; Dxx: after this row, the next order entry at row xx (above 63: 63).
.proc fxBreak
        lda     cellParam
        cmp     #ROWS
        bcc     @inRange
        lda     #ROWS - 1
@inRange:
        sta     breakRow
        rts
.endproc

; Fxx: the speed; F00 stops the song.
.proc fxSpeed
        lda     cellParam
        beq     @stop
        sta     speed
        rts
@stop:
        inc     stopped
        rts
.endproc

; One frame of channel X after its row's cells: the pitch effect running
; moves the period, the period and the volume reach the registers, and a
; triangle note with a length of its own counts down. Keeps X; clobbers A, Y.
.proc channelFrame
        lda     chActive,x
        beq     @done
        lda     chSequences,x
        beq     @noSequences
        jsr     sequencesFrame
@noSequences:
        cpx     #NOISE
        beq     @volume         ; the noise channel has no period to move
        ldy     chPitchFx,x
        beq     @unmoved        ; nothing moves the period
        lda     chPeriodLo,x
        sta     lastLo
        lda     chPeriodHi,x
        sta     lastHi
        jsr     @pitchFrame
        lda     chStart,x
        bne     @start
        ; An unmoved period is left alone: the instrument's sweep may be
        ; moving it in the chip.
        lda     chPeriodLo,x
        cmp     lastLo
        bne     @write
        lda     chPeriodHi,x
        cmp     lastHi
        beq     @written
@write:
        jsr     writePeriod
        jmp     @written
@unmoved:
        lda     chStart,x
        beq     @written
@start:
        ; A note started on this frame: its period whole, once.
        lda     #0
        sta     chStart,x
        jsr     writePeriodAlways
@written:
        cpx     #TRIANGLE
        beq     @triangle
@volume:
        jmp     updateVolume
@triangle:
        lda     chFramesLeft,x
        beq     @done
        cmp     #HELD
        beq     @done
        dec     chFramesLeft,x
@done:
        rts
@pitchFrame:
        lda     PitchFrameHi,y
        pha
        lda     PitchFrameLo,y
        pha
        rts
.endproc

; The period falls by the speed (pitch rises), not below MIN_PERIOD.
; Keeps X and Y; clobbers A, tmp.
.proc slideUp
        lda     chPeriodLo,x
        sec
        sbc     chPitchSpeed,x
        sta     tmp
        lda     chPeriodHi,x
        sbc     #0
        bcc     @clamp
        bne     @store
        lda     tmp
        cmp     #MIN_PERIOD
        bcc     @clamp
        lda     #0
        beq     @store
@clamp:
        lda     #MIN_PERIOD
        sta     tmp
        lda     #0
@store:
        sta     chPeriodHi,x
        lda     tmp
        sta     chPeriodLo,x
        rts
.endproc

; The period rises by the speed (pitch falls), not above MAX_PERIOD.
; Keeps X and Y; clobbers A.
.proc slideDown
        lda     chPeriodLo,x
        clc
        adc     chPitchSpeed,x
        sta     chPeriodLo,x
        lda     chPeriodHi,x
        adc     #0
        cmp     #>(MAX_PERIOD + 1)
        bcc     @store
        lda     #<MAX_PERIOD
        sta     chPeriodLo,x
        lda     #>MAX_PERIOD
@store:
        sta     chPeriodHi,x
        rts
.endproc

; Moves the period toward the target by the speed and stops there.
; Keeps X and Y; clobbers A, tmp, tmp2.
.proc portamento
        lda     chPitchSpeed,x
        sta     tmp2
        lda     chPeriodLo,x
        sec
        sbc     chTargetLo,x
        sta     tmp
        lda     chPeriodHi,x
        sbc     chTargetHi,x
        bcc     @up             ; period below the target: it rises
        ora     tmp
        beq     @done           ; already there
        lda     chPeriodLo,x
        sec
        sbc     tmp2
        sta     tmp
        lda     chPeriodHi,x
        sbc     #0
        bcc     @arrive         ; below zero: certainly past the target
        sta     tmp + 1
        lda     tmp
        cmp     chTargetLo,x
        lda     tmp + 1
        sbc     chTargetHi,x
        bcc     @arrive         ; past the target
        bcs     @store
@up:
        lda     chPeriodLo,x
        clc
        adc     tmp2
        sta     tmp
        lda     chPeriodHi,x
        adc     #0
        sta     tmp + 1
        lda     chTargetLo,x
        cmp     tmp
        lda     chTargetHi,x
        sbc     tmp + 1
        bcc     @arrive         ; past the target
@store:
        lda     tmp
        sta     chPeriodLo,x
        lda     tmp + 1
        sta     chPeriodHi,x
        rts
@arrive:
        lda     chTargetLo,x
        sta     chPeriodLo,x
        lda     chTargetHi,x
        sta     chPeriodHi,x
@done:
        rts
.endproc

; Lowers the volume in tmp bits 3..0 by the tremolo's wave: phase steps by
; the parameter's high digit each frame, a 64-frame-step triangle wave whose
; depth at its peak is the low digit. Keeps X; clobbers A, Y, tmp2.
.proc tremolo
        lda     chTremolo,x
        lsr
        lsr
        lsr
        lsr
        clc
        adc     chPhase,x
        and     #$3F
        sta     chPhase,x
        cmp     #32
        bcc     @rising
        eor     #$3F
@rising:
        lsr
        sta     tmp2            ; wave 0..15
        lda     chTremolo,x
        asl
        asl
        asl
        asl
        ora     tmp2            ; depth x 16 + wave
        tay
        lda     TremoloDrop,y
        sta     tmp2
        lda     tmp
        and     #$0F
        sec
        sbc     tmp2
        bcs     @lowered
        lda     #0
@lowered:
        sta     tmp2
        lda     tmp
        and     #$F0
        ora     tmp2
        sta     tmp
        rts
.endproc

.segment "RODATA"

; How far tremolo lowers the volume: depth x (wave + 1) / 16 for depth
; 0..15 and wave 0..15, so the full depth at the wave's peak.
TremoloDrop:
.repeat 16, depth
  .repeat 16, wave
        .byte   depth * (wave + 1) / 16
  .endrepeat
.endrepeat
