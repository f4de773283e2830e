; The effect digits. A cell's digit picks its handlers from two tables of
; handler addresses, one entry per digit: the set-up, run before the cell's
; note (the effects that carry on, so that a 3xx glides to the note of its
; own cell), and the row action, run after it (a Cxx outlasts the note's
; start). EffectPhases says which of the two a digit has, so a digit without
; one costs no call. Each handler is entered with X the channel, the cell in
; cellNote/cellEffect/cellParam, and may clobber A and Y; it keeps X.
;
; Each frame, channelFrame runs the lasting effects: the pitch effect in the
; slides' place by the digit in chPitchFx.

SETS_UP  = $80                  ; EffectPhases bits
ROW_ACTS = $40

.segment "RODATA"

; The first form's command byte shifted right 4 (its 3-bit effect code and
; the instrument's top bit) -> the effect digit the code stands for.
EffectOfCode:
.repeat 8, code
        .byte   .mid(2 * code, 1, {EFFECT_OF_CODE}), .mid(2 * code, 1, {EFFECT_OF_CODE})
.endrepeat

EffectPhases:
        .byte   0                       ; 0 none
        .byte   SETS_UP                 ; 1 slide up
        .byte   SETS_UP                 ; 2 slide down
        .byte   SETS_UP                 ; 3 portamento
        .byte   ROW_ACTS                ; 4 vibrato
        .byte   SETS_UP | ROW_ACTS      ; 5 note slide up
        .byte   SETS_UP | ROW_ACTS      ; 6 note slide down
        .byte   SETS_UP                 ; 7 tremolo
        .byte   SETS_UP                 ; 8 arpeggio
        .byte   ROW_ACTS                ; 9 duty
        .byte   ROW_ACTS                ; A volume slide
        .byte   ROW_ACTS                ; B jump
        .byte   ROW_ACTS                ; C volume
        .byte   ROW_ACTS                ; D pattern break
        .byte   SETS_UP                 ; E extended: EC, ED, E5
        .byte   ROW_ACTS                ; F speed

; A table of handler addresses (rows.s calls them through handlerJump),
; low bytes then high bytes.
.macro handlerTable name, h0, h1, h2, h3, h4, h5, h6, h7, h8, h9, hA, hB, hC, hD, hE, hF
.ident(.concat(.string(name), "Lo")):
        .lobytes h0, h1, h2, h3, h4, h5, h6, h7
        .lobytes h8, h9, hA, hB, hC, hD, hE, hF
.ident(.concat(.string(name), "Hi")):
        .hibytes h0, h1, h2, h3, h4, h5, h6, h7
        .hibytes h8, h9, hA, hB, hC, hD, hE, hF
.endmacro

handlerTable EffectSetUp, fxNone, fxPitchPlace, fxPitchPlace, fxPitchPlace, fxNone, fxNoteSlidePlace, fxNoteSlidePlace, fxTremolo, fxArpeggio, fxNone, fxNone, fxNone, fxNone, fxNone, fxExtended, fxNone
handlerTable EffectRow, fxNone, fxNone, fxNone, fxNone, fxVibrato, fxNoteSlide, fxNoteSlide, fxNone, fxNone, fxDuty, fxVolumeSlide, fxJump, fxVolume, fxBreak, fxNone, fxSpeed

.segment "ZEROPAGE"
; A JMP to the handler called: init writes its opcode, each call its address.
handlerJump:  .res 3
.assert <(handlerJump + 1) <> $FF, error, "JMP (handlerJump + 1) reads its address across a page"
JMP_ABSOLUTE = $4C

.segment "BSS"
; chVibBase: VibratoBase at the 4xy's depth.
channelBlock chVibBase, chPitchSpare1, chPitchSpare2, chPitchSpare3
; The arpeggio's three steps, one block each: the offset the step adds to
; the note's period (the period step to the note + 0, x or y semitones, and
; fine pitch), and the step after it, each as its place in chArpStep (0:
; the offset is to be worked out). Step s of channel X lies at
; ARP_STEP_FIRST + s x ARP_STEP + X from chArp0Lo. Step 0's offset, fine
; pitch alone, is always in place (the E5y writes it), its next step once
; worked out.
channelBlock chArp0Lo, chArp0Hi, chArp0Next, chPitchSpare4
channelBlock chArp1Lo, chArp1Hi, chArp1Next, chPitchSpare5
channelBlock chArp2Lo, chArp2Hi, chArp2Next, chPitchSpare6
ARP_STEP_FIRST = 16             ; chArpStep of step 0 less X (0: a note started)
ARP_STEP       = chArp1Lo - chArp0Lo
.assert MOD_VIBRATO = $40, error, "channelFrame tests the vibrato's bit as V"
.assert ARP_STEP = 16, error, "the arpeggio's steps are 16 bytes apart"
.assert chArp2Lo - chArp1Lo = ARP_STEP, error, "the arpeggio's steps are 16 bytes apart"

.segment "CODE"

.proc fxNone
        rts
.endproc

; 1xx, 2xx, 3xx share one place with 5xy and 6xy: each replaces the others,
; and x00 stops the same effect.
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

; 5xy, 6xy take the slides' place before the note (so that a running 3xx
; lets the cell's note start); their target is set after it.
.proc fxNoteSlidePlace
        lda     cellEffect
        sta     chPitchFx,x
        rts
.endproc

; 5xy / 6xy: from the note sounding (or just started) to the note y
; semitones above / below, 2x + 1 period steps a frame.
.proc fxNoteSlide
        lda     cellParam
        lsr
        lsr
        lsr
        and     #$1E
        ora     #1
        sta     chPitchSpeed,x
        lda     cellEffect
        cmp     #$6             ; C: down
        lda     cellParam
        and     #$0F
        bcs     @down
        adc     chPitch,x
        cmp     #PITCH_COUNT + 1
        bcc     @target
        lda     #PITCH_COUNT
        bne     @target
@down:
        eor     #$FF            ; C set: chPitch - y
        adc     chPitch,x
        beq     @lowest
        bcs     @target
@lowest:
        lda     #1
@target:
        sta     chPitch,x
        tay
        lda     PeriodLo - 1,y
        sta     chTargetLo,x
        lda     PeriodHi - 1,y
        sta     chTargetHi,x
        notePitchChanged        ; rows.s
        rts
.endproc

; 7xy: 700 stops it.
.proc fxTremolo
        lda     cellParam
        cmp     chTremolo,x
        beq     @same
        sta     chTremolo,x
        beq     @off
        lsr
        lsr
        lsr
        lsr
        sta     chTremSpeed,x
        lda     cellParam
        asl
        asl
        asl
        asl
        sta     chTremDepth16,x
        lda     chVolFx,x
        ora     #VOLFX_TREMOLO
        sta     chVolFx,x
@same:
        rts
@off:
        lda     chVolFx,x
        and     #<~VOLFX_TREMOLO
        sta     chVolFx,x
        rts
.endproc

; 4xy: vibrato, speed x, depth y; 400 stops it.
.proc fxVibrato
        lda     cellParam
        cmp     chVibrato,x
        beq     @same           ; the depth's class is the note's already
        sta     chVibrato,x
        beq     @off
        lsr
        lsr
        lsr
        lsr
        sta     chVibSpeed,x
        lda     cellParam
        and     #$0F
        tay
        lda     VibratoBase,y
        sta     chVibBase,x
        lda     chMods,x
        ora     #MOD_VIBRATO
        sta     chMods,x
        lda     #VIB_CLASS_UNKNOWN ; its class, on its first frame
        sta     chVibClass,x
@same:
        rts
@off:
        lda     chMods,x
        and     #<~MOD_VIBRATO
        ora     #MOD_SETTLE
        sta     chMods,x
        rts
.endproc

; 8xy: arpeggio; 800 stops it.
.proc fxArpeggio
        lda     cellParam
        cmp     chArp,x
        beq     @same           ; its steps are the note's already
        sta     chArp,x
        beq     @off
        lda     chMods,x
        ora     #MOD_ARPEGGIO
        sta     chMods,x
        lda     #0              ; its steps, when first needed
        sta     chArp1Next,x
        sta     chArp2Next,x
@same:
        rts
@off:
        lda     chMods,x
        and     #<~MOD_ARPEGGIO
        ora     #MOD_SETTLE
        sta     chMods,x
        rts
.endproc

; 9xx: the duty from this note on (pulse); the noise's mode, 00 long, else
; short.
.proc fxDuty
        lda     cellParam
        and     #$03
        ora     #$80
        sta     chDuty,x
        lda     chVolFx,x
        ora     #VOLFX_DUTY
        sta     chVolFx,x
        cpx     #NOISE
        bne     @done
        lda     chActive,x
        beq     @done
        ; the mode of the 9xx's digit now; where its duty's differs (a
        ; digit of 4, 8, C...), that one on this frame's end (updateVolume)
        lda     cellParam
        beq     @long
        and     #$03
        bne     @short
        lda     chVolFx,x
        ora     #VOLFX_MODE
        sta     chVolFx,x
@short:
        lda     #$80
@long:
        sta     tmp
        lda     chPeriodLo,x
        and     #$0F
        ora     tmp
        sta     chPeriodLo,x
        sta     $400E
@done:
        rts
.endproc

; Axy: volume slide, x eighths up or y down a frame; A00 stops it. Where a
; Cxx level holds, the slide starts from it.
.proc fxVolumeSlide
        lda     chVolSlide,x
        bne     @running        ; a slide going on keeps its eighths
        lda     chVolume,x
        bpl     @running        ; the note's own level: taken on its frame
        and     #$0F
        asl
        asl
        asl
        sta     chLevel8,x
@running:
        ; x eighths up, else y down: chVolSlide is the signed step
        lda     cellParam
        cmp     #$10
        bcc     @down
        lsr
        lsr
        lsr
        lsr
        bne     @step
@down:
        eor     #$FF
        adc     #1              ; C clear: 0 - y
@step:
        sta     chVolSlide,x
        beq     @off
        lda     chVolFx,x
        ora     #VOLFX_SLIDE
        sta     chVolFx,x
        rts
@off:
        lda     chVolFx,x
        and     #<~VOLFX_SLIDE
        sta     chVolFx,x
        rts
.endproc

; Bxx: after this row, order entry xx (past the song's end: entry 0).
.proc fxJump
        lda     cellParam
        bpl     @inRange
        lda     #$7F            ; past any song's end
@inRange:
        sta     jumpOrder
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
        asl
        asl
        asl
        sta     chLevel8,x      ; a volume slide goes on from here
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

; Exy: EC y cuts the note y frames into the row, ED y plays the cell's note
; and instrument y frames into it, E5 y moves the period by 8 - y steps
; (y above 8 raises the pitch) from now on; the other Ex do nothing.
.proc fxExtended
        lda     cellParam
        and     #$0F
        sta     tmp
        lda     cellParam
        and     #$F0
        cmp     #$C0
        beq     @cut
        cmp     #$D0
        beq     @delay
        cmp     #$50
        beq     @fine
        rts
@cut:
        ldy     tmp
        iny
        tya
        sta     chCut,x         ; counts this frame too: EC0 at once
        lda     chPending,x
        ora     #PENDING_CUT
        sta     chPending,x
        rts
@delay:
        lda     tmp
        beq     @now
        sta     chDelay,x
        lda     chPending,x
        ora     #PENDING_DELAY
        sta     chPending,x
        lda     cellNote
        sta     chDelayNote,x
        lda     cellCommand
        and     #INSTRUMENT_MASK
        sta     chDelayCommand,x
        lda     cellExtra
        and     #EXTRA_KIND_MASK
        sta     chDelayKind,x
        ; the cell plays on without them now
        lda     #0
        sta     cellNote
        sta     cellExtra
        lda     cellCommand
        and     #<~INSTRUMENT_MASK
        sta     cellCommand
@now:
        rts
@fine:
        lda     #8
        sec
        sbc     tmp
        cmp     chFine,x
        beq     @sameFine
        sta     chFine,x
        sta     chArp0Lo,x      ; the arpeggio's offsets hold fine pitch:
        ldy     #0              ; step 0's is fine pitch alone
        cmp     #$80
        bcc     @fineHigh
        dey
@fineHigh:
        tya
        sta     chArp0Hi,x
        lda     #0
        sta     chArp1Next,x
        sta     chArp2Next,x
        lda     chFine,x
@sameFine:
        tay
        beq     @noFine
        lda     chMods,x
        ora     #MOD_FINE
        sta     chMods,x
        rts
@noFine:
        lda     chMods,x
        and     #<~MOD_FINE
        ora     #MOD_SETTLE
        sta     chMods,x
        rts
.endproc

; A cut note, as C00: silent at once; the lasting effects go on.
; Keeps X; clobbers A, Y.
.proc cutNote
        lda     chActive,x
        beq     @done
        lda     #$80
        sta     chVolume,x
        lda     #0
        sta     chLevel8,x
        cpx     #TRIANGLE
        bne     @done
        jmp     triangleVolume
@done:
        rts
.endproc

VIB_CLASS_UNKNOWN = $FF         ; chVibClass until a frame works it out


; A: the note's pitch chPitch moved by the signed semitones in A (N set
; from A), held within the table's pitches 1..PITCH_COUNT. Keeps X and Y.
.macro pitchPlusSemitones
        ; unnamed labels, so that the cheap local labels around stay in scope
        bmi     :+              ; down
        clc
        adc     chPitch,x
        cmp     #PITCH_COUNT + 1
        bcc     :+++
        lda     #PITCH_COUNT
        bne     :+++
:       clc
        adc     chPitch,x
        bcc     :+              ; below pitch 0
        bne     :++
:       lda     #1
:
.endmacro

; tmp / A: the period less the pitch effect's speed, low byte and high byte
; (C clear: below 0).
.macro periodMinusSpeed
        lda     chPeriodLo,x
        sec
        sbc     chPitchSpeed,x
        sta     tmp
        lda     chPeriodHi,x
        sbc     #0
.endmacro

; tmp / A: the period plus the pitch effect's speed, low byte and high byte.
.macro periodPlusSpeed
        lda     chPeriodLo,x
        clc
        adc     chPitchSpeed,x
        sta     tmp
        lda     chPeriodHi,x
        adc     #0
.endmacro

; One frame of channel X after its row's cells: a delayed note starts when
; its frame comes, the sequences step, an EC cut counts down, the pitch
; effect in the slides' place moves the period, arpeggio, vibrato, fine pitch
; and the pitch sequence move it further, the result and the volume reach
; the registers, and a triangle note with a length of its own counts down.
; Keeps X; clobbers A, Y, tmp, tmp2, tmp3.
.proc channelFrame
        lda     chPending,x
        bne     @pending
@noPending:
        lda     chActive,x
        beq     @inactive
        lda     chSequences,x
        beq     @noSequences
        jsr     sequencesFrame
@noSequences:
        cpx     #NOISE
        beq     @noise
@period:
        ldy     chPitchFx,x
        bne     @pitchEffect
        ldy     chMods,x
        beq     @notMoved
        lda     chPeriodLo,x
        sta     tmp
        lda     chPeriodHi,x
        sta     tmp + 1
        tya
        jmp     @pitchMods
@notMoved:
        ldy     chStart,x
        bne     @startOnly
        cpx     #TRIANGLE       ; the period stays as it is
        beq     @idleTriangle
        jmp     updateVolume
@idleTriangle:
        jmp     @triangle
@startOnly:
        lda     chPeriodLo,x
        sta     tmp
        lda     chPeriodHi,x
        sta     tmp + 1
        jmp     @start
@pending:
        jsr     pending
        jmp     @noPending
@noise:
        jmp     updateVolume    ; the noise channel has no period to move
@inactive:
        rts
@pitchEffect:
        ; the pitch effect's move (Y: chPitchFx): 1 slide up, 2 down,
        ; 3 portamento, 5, 6 note slides; chPeriodLo/Hi moved, and tmp too
        dey
        bne     @notUp
        ; slide up: the period falls by the speed, not below MIN_PERIOD
        lda     chPeriodLo,x
        sec
        sbc     chPitchSpeed,x
        sta     tmp
        lda     chPeriodHi,x
        bcc     @upBorrow
        bne     @highStays
@upLow:
        ldy     tmp             ; A: 0
        cpy     #MIN_PERIOD
        bcs     @slid
@upClamp:
        lda     #MIN_PERIOD
        sta     tmp
        lda     #0
        beq     @slid
@upBorrow:
        sbc     #0              ; C clear: the high byte less one
        bcc     @upClamp        ; below 0
        beq     @upLow
        bne     @slid
@notUp:
        dey
        bne     @notDown
        ; slide down: the period rises by the speed, not above MAX_PERIOD
        lda     chPeriodLo,x
        clc
        adc     chPitchSpeed,x
        sta     tmp
        lda     chPeriodHi,x
        bcc     @highStays      ; within MAX_PERIOD: the high byte as before
        adc     #0              ; C set: the high byte plus one
        cmp     #>(MAX_PERIOD + 1)
        bcc     @slid
        lda     #<MAX_PERIOD
        sta     tmp
        lda     #>MAX_PERIOD
@slid:
        ; the slid period, high byte in A
        sta     chPeriodHi,x
@highStays:
        sta     tmp + 1
        lda     tmp
        sta     chPeriodLo,x
@moved:
        lda     chMods,x
        bne     @pitchMods
        jmp     @out
@notDown:
        jmp     @notSlide
@settle:
        ; one of the moves stopped: the period goes back once
        and     #<~MOD_SETTLE
        sta     chMods,x
        bne     @mods
        jmp     @clamp
@arpeggioFresh:
        ; chArpStep 0, a note started: step 0, then step 1; the offsets of
        ; steps 1 and 2 are for the note before
        lda     #0
        sta     chArp1Next,x
        sta     chArp2Next,x
        txa
        ora     #ARP_STEP_FIRST + ARP_STEP
        sta     chArpStep,x
        jmp     @fine
@arpeggioSequence:
        ; the arpeggio sequence's bit, and maybe the 8xy's
        lda     chSeqArp,x
        beq     @noSemitones
        jmp     @withSequence
@noSemitones:
        lda     modsNow         ; no semitones from the sequence this frame
        lsr                     ; C: MOD_ARPEGGIO
        bcs     @arpeggioAlone
        jmp     @fine           ; nor from an 8xy
@toWorkOut:
        jmp     @arpeggioWorkOut
@vibratoClass:
        ; chVibClass from the note's pitch and the vibrato's depth: the row
        ; of VibratoWave whose amplitude is depth/16 of a semitone at that
        ; pitch
        lda     chVibBase,x
        sec
        sbc     chPitch,x
        bcs     @someClass
        lda     #0
@someClass:
        cmp     #VIBRATO_CLASSES
        bcc     @class
        lda     #VIBRATO_CLASSES - 1
@class:
        sta     chVibClass,x
        tay
        lda     chVibPhase,x
        cmp     #$20
        jmp     @haveClass
@pitchMods:
        ; tmp: chPeriodLo/Hi, A: chMods (not 0). chOutLo/Hi: the period
        ; moved by arpeggio (and the arpeggio sequence's semitones), fine
        ; pitch, vibrato and the pitch sequence, within 0..$7FF.
        bmi     @settle
@mods:
        sta     modsNow
        and     #MOD_ARPEGGIO | MOD_ARP_SEQUENCE
        beq     @fine
        cmp     #MOD_ARPEGGIO
        bne     @arpeggioSequence
@arpeggioAlone:
        ; The 8xy alone: the offset of its step (the step's semitones'
        ; period step and fine pitch), worked out once for the note.
        ldy     chArpStep,x
        beq     @arpeggioFresh
@arpeggioAt:
        lda     chArp0Next - ARP_STEP_FIRST,y
        beq     @toWorkOut
        sta     chArpStep,x
        lda     chArp0Lo - ARP_STEP_FIRST,y
        clc
        adc     tmp
        sta     tmp
        lda     chArp0Hi - ARP_STEP_FIRST,y
        adc     tmp + 1
        sta     tmp + 1
        jmp     @vibrato
@fine:
        ; fine pitch, signed (0 without an E5y)
        lda     chFine,x
        beq     @vibrato
        bmi     @fineDown
        clc
        adc     tmp
        sta     tmp
        bcc     @vibrato
        inc     tmp + 1
        bcs     @vibrato
@fineDown:
        clc
        adc     tmp
        sta     tmp
        bcs     @vibrato
        dec     tmp + 1
@vibrato:
        bit     modsNow         ; V: MOD_VIBRATO
        bvc     @noVibrato
        ; the vibrato's swing this frame, its phase stepped by the speed: a
        ; sine over 64 phases, first up in pitch (the period falls), its
        ; amplitude the row chVibClass
        lda     chVibPhase,x
        clc
        adc     chVibSpeed,x
        and     #$3F
        sta     chVibPhase,x
        tay
        lda     VibratoPhaseLo,y
        sta     vibRow
        lda     VibratoPhaseHi,y
        sta     vibRow + 1
        cpy     #$20            ; C: the second half
        ldy     chVibClass,x
        bmi     @vibratoClass   ; not yet worked out for the note and depth
@haveClass:
        lda     (vibRow),y
        bcs     @vibratoDown    ; the second half: the period rises
        eor     #$FF            ; tmp - A = tmp + ~A + 1
        sec
        adc     tmp
        sta     tmp
        bcs     @noVibrato
        dec     tmp + 1
        bcc     @noVibrato
@vibratoDown:
        clc
        adc     tmp
        sta     tmp
        bcc     @noVibrato
        inc     tmp + 1
@noVibrato:
        lda     modsNow
        and     #MOD_PITCH_SEQUENCE
        beq     @clamp
        ; the pitch sequence's offset, signed 16 bits
        lda     chSeqPitchLo,x
        clc
        adc     tmp
        sta     tmp
        lda     chSeqPitchHi,x
        adc     tmp + 1
        sta     tmp + 1
@clamp:
        ; within the chip's 11 bits
        lda     tmp + 1
        cmp     #>(MAX_PERIOD + 1)
        bcs     @outOfRange
@out:
        ; tmp: the period the registers take this frame
        lda     chStart,x
        bne     @start
        ; An unmoved period is left alone: the instrument's sweep may be
        ; moving it in the chip.
        lda     tmp
        cmp     chOutLo,x
        beq     @lowSame
@write:
        lda     tmp + 1
        sta     chOutHi,x
        cmp     chLastHi,x
        bne     @highBits
        lda     tmp             ; the high bits as the chip has them: the
        sta     chOutLo,x       ; low byte alone
        sta     $4002,x
@written:
        cpx     #TRIANGLE
        beq     @triangle
        jmp     updateVolume
@lowSame:
        lda     tmp + 1
        cmp     chOutHi,x
        bne     @write
        beq     @written
@highBits:
        lda     tmp
        sta     chOutLo,x
        jsr     writePeriod
        jmp     @written
@start:
        ; A note started on this frame: its period whole, once.
        lda     #0
        sta     chStart,x
        lda     tmp + 1
        sta     chOutHi,x
        lda     tmp
        sta     chOutLo,x
        cpx     #TRIANGLE
        beq     @startTriangle
        sta     $4002,x         ; writePeriodAlways in place
        lda     tmp + 1
        sta     chLastHi,x
        ora     chReg3,x
        sta     $4003,x
        jmp     updateVolume
@startTriangle:
        jsr     writePeriodAlways
@triangle:
        lda     chFramesLeft,x
        beq     @done
        cmp     #HELD
        beq     @done
        dec     chFramesLeft,x
@done:
        rts
@outOfRange:
        asl                     ; C: below 0
        lda     #0
        sta     tmp
        bcs     @store
        lda     #<MAX_PERIOD
        sta     tmp
        lda     #>MAX_PERIOD
@store:
        sta     tmp + 1
        jmp     @out
@arpeggioWorkOut:
        ; Y: the step's place. Its offset from the note's period: fine
        ; pitch, and on steps 1 and 2 period(note + x or y) - period(note),
        ; the pitch held within the table; and the step after it: step 0,
        ; 1; step 1, 2 (with y 0: step 0); step 2, 0.
        sty     tmp3
        lda     chArp,x
        cpy     #ARP_STEP_FIRST + 2 * ARP_STEP
        bcs     @workOut2
        cpy     #ARP_STEP_FIRST + ARP_STEP
        bcc     @workOut0
        and     #$0F            ; step 1, C set
        beq     @back
        tya
        adc     #ARP_STEP - 1
        bne     @next1          ; always
@back:
        tya
        sbc     #ARP_STEP
@next1:
        sta     chArp0Next - ARP_STEP_FIRST,y
        lda     chArp,x
        lsr
        lsr
        lsr
        lsr
        bpl     @delta          ; always
@workOut2:
        tya                     ; C set
        sbc     #2 * ARP_STEP
        sta     chArp0Next - ARP_STEP_FIRST,y
        lda     chArp,x
        and     #$0F
@delta:
        clc
        adc     chPitch,x
        cmp     #PITCH_COUNT + 1
        bcc     @inTable
        lda     #PITCH_COUNT
@inTable:
        tay
        lda     PeriodLo - 1,y
        sta     tmp2
        lda     PeriodHi - 1,y
        ldy     chPitch,x
        pha
        lda     tmp2
        sec
        sbc     PeriodLo - 1,y
        sta     tmp2
        pla
        sbc     PeriodHi - 1,y
        tay                     ; + fine pitch, step 0's offset
        lda     tmp2
        clc
        adc     chArp0Lo,x
        sta     tmp2
        tya
        adc     chArp0Hi,x
        ldy     tmp3
        sta     chArp0Hi - ARP_STEP_FIRST,y
        lda     tmp2
        sta     chArp0Lo - ARP_STEP_FIRST,y
        jmp     @arpeggioAt
@workOut0:
        tya                     ; C clear; the offset: fine pitch already
        adc     #ARP_STEP
        sta     chArp0Next - ARP_STEP_FIRST,y
        jmp     @arpeggioAt
@withSequence:
        ; The period step between the note and the note the arpeggio and
        ; the arpeggio sequence play this frame; the arpeggio steps on: the
        ; note, + x, + y (with y 0: the note, + x).
        lda     chArp,x
        beq     @semitones      ; the sequence alone
        ldy     chArpStep,x
        beq     @first          ; a note started: step 0
        cpy     #ARP_STEP_FIRST + ARP_STEP
        bcc     @first
        cpy     #ARP_STEP_FIRST + 2 * ARP_STEP
        bcc     @second
        and     #$0F            ; the third: + y, then the note again
        sta     tmp2
        tya                     ; C set
        sbc     #2 * ARP_STEP
        jmp     @step
@second:
        and     #$0F            ; + x, then + y (with y 0: the note again)
        beq     @secondBack
        tya                     ; C clear
        adc     #ARP_STEP
        bne     @high           ; always
@secondBack:
        tya
        sbc     #ARP_STEP - 1   ; C clear
@high:
        sta     chArpStep,x
        lda     chArp,x
        lsr
        lsr
        lsr
        lsr
        jmp     @semitones
@first:
        tya
        bne     @stepOne
        lda     #0              ; after a note's start, the offsets of steps
        sta     chArp1Next,x    ; 1 and 2 are for the note before
        sta     chArp2Next,x
        txa
        ora     #ARP_STEP_FIRST
@stepOne:
        clc
        adc     #ARP_STEP
        sta     chArpStep,x
        lda     #0
        beq     @semitones
@step:
        ; A: the next step's place, tmp2: the semitones
        sta     chArpStep,x
        lda     tmp2
@semitones:
        clc
        adc     chSeqArp,x      ; signed semitones
        pitchPlusSemitones
        tay                     ; + period(played) - period(note)
        lda     PeriodLo - 1,y
        clc
        adc     tmp
        sta     tmp
        lda     PeriodHi - 1,y
        adc     tmp + 1
        sta     tmp + 1
        ldy     chPitch,x
        lda     tmp
        sec
        sbc     PeriodLo - 1,y
        sta     tmp
        lda     tmp + 1
        sbc     PeriodHi - 1,y
        sta     tmp + 1
        jmp     @fine
@notSlide:
        dey
        beq     @portamento
        dey
        bne     @portamento     ; 5, 6: over once it gets there
        lda     chPeriodLo,x    ; 4: none
        sta     tmp
        lda     chPeriodHi,x
        sta     tmp + 1
        jmp     @portaMoved
@portamento:
        ; toward the target by the speed, stopping there: the distance
        ; period - target, and where it is within the speed, the target
        lda     chPeriodLo,x
        sec
        sbc     chTargetLo,x
        sta     tmp
        lda     chPeriodHi,x
        sbc     chTargetHi,x
        bcc     @portaUp        ; period below the target: it rises
        bne     @portaDown      ; 256 or more above it
        lda     chPitchSpeed,x
        cmp     tmp
        bcs     @portaArrive
@portaDown:
        periodMinusSpeed        ; still above the target: C set
        jmp     @slid
@portaUp:
        cmp     #$FF
        bne     @portaRise      ; 256 or more below it
        lda     tmp
        clc
        adc     chPitchSpeed,x
        bcs     @portaArrive
@portaRise:
        periodPlusSpeed         ; still below the target
        jmp     @slid
@portaArrive:
        lda     chTargetLo,x
        sta     chPeriodLo,x
        sta     tmp
        lda     chTargetHi,x
        sta     chPeriodHi,x
        sta     tmp + 1
        lda     chPitchFx,x
        cmp     #5
        bcc     @portaMoved
@slideOver:
        lda     #0
        sta     chPitchFx,x
@portaMoved:
        lda     chMods,x
        beq     @portaOut
        jmp     @pitchMods
@portaOut:
        jmp     @out
.endproc

; An ED's note whose frame has come plays; an EC's count reaches the cut.
; Keeps X; clobbers A, Y, tmp, tmp2.
.proc pending
        bpl     @noDelay
        lda     chDelay,x
        cmp     tick
        bne     @noDelay
        lda     chPending,x
        and     #<~PENDING_DELAY
        sta     chPending,x
        jsr     playDelayed
@noDelay:
        lda     chPending,x
        and     #PENDING_CUT
        beq     @done
        dec     chCut,x
        bne     @done
        lda     chPending,x
        and     #<~PENDING_CUT
        sta     chPending,x
        jmp     cutNote
@done:
        rts
.endproc

; The cell an ED held back, now: its note (or cut or release) and its
; instrument, without an effect. Keeps X; clobbers A, Y, tmp, tmp2.
.proc playDelayed
        lda     #0
        sta     cellParam
        lda     chDelayNote,x
        sta     cellNote
        lda     chDelayCommand,x
        sta     cellCommand     ; effect code 0
        lda     chDelayKind,x
        sta     cellExtra       ; effect digit 0
        jmp     playCell
.endproc





.segment "RODATA"
; The row of VibratoWave each of the 64 phases takes: the eighth of the
; quarter wave (the second and fourth quarters back down).
VibratoPhaseLo:
.repeat 64, phase
        .lobytes .ident(.sprintf("VibratoWave%d", ((phase & $0F) >> 1) ^ (((phase & $10) >> 4) * 7)))
.endrepeat
VibratoPhaseHi:
.repeat 64, phase
        .hibytes .ident(.sprintf("VibratoWave%d", ((phase & $0F) >> 1) ^ (((phase & $10) >> 4) * 7)))
.endrepeat
; The tremolo's triangle wave over 64 phases, 0..15.
TremoloWave:
.repeat 64, phase
  .if phase < 32
        .byte   phase >> 1
  .else
        .byte   (phase ^ $3F) >> 1
  .endif
.endrepeat
.segment "CODE"


.segment "RODATA"

; How far tremolo lowers the volume: depth x (wave + 1) / 16 for depth
; 0..15 and wave 0..15, so the full depth at the wave's peak.
TremoloDrop:
.repeat 16, depth
  .repeat 16, wave
        .byte   depth * (wave + 1) / 16
  .endrepeat
.endrepeat
