; Channel output: what reaches the sound registers. Periods go to registers
; 2 and 3 without clicks, volumes to register 0 (the triangle's linear
; counter to $4008), and the mute mask silences a channel that runs on.

.segment "CODE"

; Y: the tremolo's row of TremoloDrop this frame, depth x 16 + wave, its
; phase stepped by the speed. Keeps X; clobbers A.
.macro tremoloIndex
        lda     chPhase,x
        clc
        adc     chTremSpeed,x
        and     #$3F
        sta     chPhase,x
        tay
        lda     TremoloWave,y
        ora     chTremDepth16,x
        tay
.endmacro

; The triangle has no volume: C00 holds its linear counter at 0 (silent),
; any other Cxx holds it full so the note sounds until the next one.
; Keeps X and Y; clobbers A.
.proc triangleVolume
        lda     chActive,x
        beq     @done
        lda     #HELD
        sta     chFramesLeft,x
        lda     chVolume,x
        and     #$0F
        beq     @mute
        lda     #$FF
        bne     @write
@mute:
        lda     #$80
@write:
        sta     chTriangle,x
        ; The counter takes the new value only after register 3 is written,
        ; at the frame's end.
        lda     #1
        sta     chStart,x
        jmp     writeTriangle
@done:
        rts
.endproc

; $4008 for the triangle (X = TRIANGLE): its value, or $80 while muted, a
; linear counter of 0. Keeps X and Y; clobbers A.
.proc writeTriangle
        lda     muteMask
        and     #1 << (TRIANGLE / 4)
        beq     @sound
        lda     #$80
        bne     @store
@sound:
        lda     chTriangle,x
@store:
        sta     $4008
        rts
.endproc

; Each frame: a change of the triangle's mute bit reaches $4008. Muting
; writes register 3 as well, for the counter to take the 0 at once; unmuting
; brings back a held note, while a note that runs out on its own stays
; silent until the next one. Clobbers A, X.
.proc updateTriangle
        lda     muteMask
        and     #1 << (TRIANGLE / 4)
        cmp     chMuted + TRIANGLE
        beq     @done
        ldx     #TRIANGLE
        sta     chMuted,x
        lda     chActive,x
        beq     @done
        lda     chMuted,x
        bne     @mute
        lda     chTriangle,x
        bpl     @done
        sta     $4008
        rts
@mute:
        lda     #$80
        sta     $4008
        jmp     writePeriodAlways
@done:
        rts
.endproc

.segment "RODATA"
; Channel X's bit in the mute mask and in $4015.
ChannelBit:
        .byte   1, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 8
.segment "CODE"

; Writes the period of channel X to registers 2 and 3. Register 3 restarts
; the length counter, the envelope and (on the pulse channels) the wave's
; phase, a click: for a pitch that moves without a new note, channelFrame
; writes only register 2 while the high bits stay, and calls writePeriod
; when they have changed from chLastHi. Where they change by one
; on a pulse channel, the sweep unit changes them: with the low byte at $FF
; (rising) or $00 (falling), a sweep of shift 7 moves the period by 2 x high
; + 1 at most and so carries it into the next high bits, clocked once at
; once through $4017; then the low byte is written. The triangle's phase
; does not restart, so it writes register 3; so does a pulse channel whose
; instrument runs the sweep itself, or a jump of more than one step, unless
; the note has ended.
; Keeps X and Y; clobbers A, tmp, tmp2.
.proc writePeriod
        cpx     #TRIANGLE
        beq     @restart
        lda     chReg1,x
        bmi     @restart
        lda     chOutHi,x
        sec
        sbc     chLastHi,x
        cmp     #1
        beq     @rising
        cmp     #$FF
        bne     @restart
        lda     #$00            ; falling: subtract from $x00
        sta     tmp2
        lda     #$8F            ; enabled, period 0, negate, shift 7
        bne     @sweep
@rising:
        lda     #$FF            ; rising: add to $xFF
        sta     tmp2
        lda     #$87            ; enabled, period 0, shift 7
@sweep:
        sta     tmp
        lda     #$40            ; restart the frame sequence: no clock of
        sta     $4017           ; its own comes in the next few thousand cycles
        lda     tmp2
        sta     $4002,x
        lda     tmp
        sta     $4001,x
        lda     #$C0            ; five-step mode: clocks the sweep at once
        sta     $4017
        lda     #$08            ; sweep off again, negate set
        sta     $4001,x
        lda     #$40            ; back to the four-step sequence
        sta     $4017
        lda     chOutHi,x
        sta     chLastHi,x
@low:
        lda     chOutLo,x
        sta     $4002,x
        rts
@restart:
        ; Register 3 would also bring back a note that has ended by its
        ; length: such a note moves only its low byte.
        lda     $4015
        and     ChannelBit,x
        beq     @low
        cpx     #TRIANGLE
        bne     writePeriodAlways
        lda     chFramesLeft,x
        beq     @low
        ; falls through to writePeriodAlways
.endproc

; Registers 2 and 3 of channel X from its period: starts the note in the
; chip. On the triangle that starts its linear counter again, and so the
; note's own length: counted again from here. Keeps X and Y; clobbers A.
.proc writePeriodAlways
        lda     chOutLo,x
        sta     $4002,x
        lda     chOutHi,x
        sta     chLastHi,x
        ora     chReg3,x
        sta     $4003,x
        cpx     #TRIANGLE
        bne     @done
        lda     chFramesLeft,x
        cmp     #HELD
        beq     @done
        lda     chReg0,x        ; 2 x volume + 2 frames, as startNote counts
        and     #$0F
        asl
        adc     #2
        sta     chFramesLeft,x
@done:
        rts
.endproc

; Whether a note sounds on channel X (not the noise channel): one has
; started, no C00 silenced it, its length counter runs ($4015) and, on the
; triangle, its own length has not run out. Z clear when it sounds. Keeps
; X and Y; clobbers A.
.proc isSounding
        lda     chActive,x
        beq     @done
        lda     chVolume,x
        cmp     #$80            ; C00
        beq     @silent
        lda     $4015
        and     ChannelBit,x
        beq     @done
        cpx     #TRIANGLE
        bne     @done
        lda     chFramesLeft,x
@done:
        rts
@silent:
        lda     #0
        rts
.endproc

; Register 0 of pulse or noise channel X for this frame: the instrument's
; value, or its Cxx level at constant volume, moved by the volume slide,
; lowered by tremolo, scaled by the volume sequence; the duty of the duty
; sequence or a 9xx in place of the instrument's. While the channel is
; muted, constant volume 0 in place of its sound. The level (0..15) goes
; through A on its way; register 0's other bits are put to it at the end.
; Keeps X; clobbers A, Y, tmp.
.proc updateVolume
        lda     chVolFx,x
        bne     @effects
        lda     chSequences,x
        bne     @noLevelEffects
        ; nothing but the instrument or a Cxx
        lda     chVolume,x
        bpl     @plain
        and     #$0F
        sta     tmp
        lda     chReg0,x
        and     #$E0
        ora     #$10
        ora     tmp
        jmp     @write
@plain:
        lda     chReg0,x
        jmp     @write
@effects:
        lsr
        bcs     @slide
        lsr
        bcc     @noLevelEffects
@noSlide:
        lda     chVolume,x
        bmi     @heldLevel
        lda     chSeqVolume,x
        bne     @fullLevel
        lda     chReg0,x
        and     #$10
        bne     @ownLevel
        lda     chReg0,x        ; at the envelope: no level to lower
        jmp     @duty
@ownLevel:
        lda     chReg0,x
        and     #$0F
        jmp     @level
@fullLevel:
        ; a volume sequence plays at constant volume from the full level
        jmp     @tremolo15
@heldLevel:
        and     #$0F
        jmp     @level
@noLevelEffects:
        lda     chVolume,x
        bmi     @held
        ldy     chSeqVolume,x
        bne     @step
        lda     chReg0,x        ; the instrument's own value
        jmp     @duty
@held:
        ; a Cxx level
        and     #$0F
        ldy     chSeqVolume,x
        beq     @heldAlone
        jmp     @product
@heldAlone:
        sta     tmp
        jmp     @fixedBits
@step:
        ; the volume sequence's step times the full level: the step itself
        ldy     chSeqDuty,x
        bpl     @stepAlone
        cpx     #NOISE
        beq     @stepAlone
        ; C clear (X below NOISE): the sequence's duty, the halt bit,
        ; constant volume and the step
        lda     chReg0,x
        and     #$20
        adc     DutyLevel - $80,y
        adc     chSeqVolume,x
        jmp     @pulseWrite
@stepAlone:
        ldy     chSeqVolume,x
        dey
        sty     tmp
        jmp     @fixedBits
@slide:
        ; Axy: the level in eighths moved by chVolSlide's signed step,
        ; within 0..15, from the note's own level (its Volume at constant
        ; volume, else 15) where no Cxx holds; the note plays at constant
        ; volume from then on.
        ldy     chVolume,x
        bpl     @slideStart
        cpy     #$8F            ; at 15 (eighths 120): a slide up stays
        bne     @sliding
        ldy     chVolSlide,x
        bmi     @sliding
        lsr                     ; A: chVolFx >> 1, its tremolo bit
        bcs     @tremolo15
        lda     #15
        bne     @noTremolo
@tremolo15:
        ; the tremolo below (at 15, never below 0: 15 - drop = drop ^ 15)
        tremoloIndex
        lda     TremoloDrop,y
        eor     #$0F
        jmp     @noTremolo
@slideStart:
        lda     chReg0,x
        and     #$1F
        tay
        lda     SlideStart,y
        sta     chLevel8,x
@sliding:
        lda     chLevel8,x
        clc
        adc     chVolSlide,x
        cmp     #15 * 8 + 1
        bcc     @slid
        cmp     #$C0            ; from below 0 (down to $F1)
        lda     #15 * 8
        bcc     @slid
        lda     #0
@slid:
        sta     chLevel8,x
        lsr
        lsr
        lsr
        ora     #$80
        sta     chVolume,x
        and     #$0F
@level:
        ldy     chTremolo,x
        beq     @noTremolo
        ; 7xy: the level lowered by the tremolo's wave, not below 0: the
        ; phase steps by the parameter's high digit each frame, a
        ; 64-frame-step triangle wave whose depth at its peak is the low
        ; digit.
        sta     tmp
        tremoloIndex
        lda     tmp
        sec
        sbc     TremoloDrop,y
        bcs     @noTremolo
        lda     #0
@noTremolo:
        ldy     chSeqVolume,x
        beq     @noProduct
@product:
        ; the volume sequence's step (chSeqVolume - 1) times the level in A
        ora     StepRow - 1,y
        tay
        lda     VolumeProduct,y
@noProduct:
        sta     tmp
@fixedBits:
        ; constant volume at the level in tmp, the duty of the duty
        ; sequence or a 9xx in place of the instrument's
        ldy     chSeqDuty,x
        bmi     @dutyLevel
        ldy     chDuty,x
        bmi     @dutyLevel9
@ownDuty:
        lda     chReg0,x
        and     #$E0
        ora     #$10
        ora     tmp
        bne     @write          ; bit 4 set
@duty:
        ; A: the value; the duty sequence's or a 9xx's duty in place of its own
        ldy     chSeqDuty,x
        bmi     @dutyOf
        ldy     chDuty,x
        bpl     @write
        cpx     #NOISE
        bne     @pulseDutyOf
        ; the noise's 9xx, as above
        sta     tmp
        lda     chVolFx,x
        and     #VOLFX_MODE
        bne     @noiseMode9
        lda     tmp
        jmp     @write
@dutyOf:
        ; Y: $80 + duty
        cpx     #NOISE
        beq     @noiseMode
@pulseDutyOf:
        and     #$3F
        ora     DutyBits - $80,y
        jmp     @pulseWrite
@noiseLevel:
        lda     chReg0,x
        and     #$E0
        ora     #$10
        ora     tmp
        bne     @noiseMode      ; bit 4 set
@dutyLevel9:
        cpx     #NOISE
        bne     @pulseDuty
        ; the noise's 9xx: its mode again on the frame after the 9xx only
        lda     chVolFx,x
        and     #VOLFX_MODE
        bne     @noiseMode9Level
        lda     chReg0,x        ; bits 7 and 6 dropped
        and     #$20
        ora     #$10
        ora     tmp
        ldy     muteMask
        bne     @someMuted
        sta     $400C
        rts
@noiseMode9Level:
        eor     chVolFx,x
        sta     chVolFx,x
        jmp     @noiseLevel
@dutyLevel:
        cpx     #NOISE
        beq     @noiseLevel
@pulseDuty:
        lda     chReg0,x
        and     #$20
        ora     DutyBits - $80 + 4,y
        ora     tmp
@pulseWrite:
        ; the same for a pulse channel
        ldy     muteMask
        bne     @someMuted
        sta     $4000,x
        rts
@write:
        ldy     muteMask
        bne     @someMuted
@store:
        cpx     #NOISE
        beq     @noise
        sta     $4000,x
        rts
@noise:
        and     #$3F
        sta     $400C
        rts
@someMuted:
        sta     tmp
        tya
        and     ChannelBit,x
        beq     @unmuted
        lda     tmp
        and     #$E0
        ora     #$10
        bne     @store
@unmuted:
        lda     tmp
        jmp     @store
@noiseMode9:
        eor     chVolFx,x
        sta     chVolFx,x
        lda     tmp
@noiseMode:
        ; Y: $80 + duty, 0 long noise, else short: $400E's bit 7, written
        ; when it changes; A: the value, to $400C
        and     #$3F
        sta     tmp
        lda     NoiseMode - $80,y
        eor     chPeriodLo,x
        bpl     @sameMode
        lda     chPeriodLo,x
        eor     #$80
        sta     chPeriodLo,x
        sta     $400E
@sameMode:
        lda     tmp
        ldy     muteMask
        bne     @someMuted
        sta     $400C
        rts
.endproc

.segment "RODATA"
; $400E's mode bit for the noise's duty 0..3.
NoiseMode:
        .byte   $00, $80, $80, $80
; Register 0's duty bits for duty 0..3, then the same with constant volume.
DutyBits:
        .byte   $00, $40, $80, $C0
        .byte   $10, $50, $90, $D0
; The same with the low bits set: with the halt bit and chSeqVolume (step +
; 1) added, constant volume at the step.
DutyLevel:
        .byte   $0F, $4F, $8F, $CF
; The volume slide's first level in eighths by register 0's low five bits:
; its Volume at constant volume, else 15.
SlideStart:
.repeat 32, bits
  .if bits & $10
        .byte   (bits & $0F) * 8
  .else
        .byte   15 * 8
  .endif
.endrepeat
; The volume sequence's row of VolumeProduct by its step.
StepRow:
.repeat 16, step
        .byte   step * 16
.endrepeat
; step x level / 15 for step and level 0..15, rounded, and at least 1 where
; neither is 0.
VolumeProduct:
.repeat 16, step
  .repeat 16, level
    .if step * level = 0
        .byte   0
    .elseif (step * level + 7) / 15 = 0
        .byte   1
    .else
        .byte   (step * level + 7) / 15
    .endif
  .endrepeat
.endrepeat
.segment "CODE"
