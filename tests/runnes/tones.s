; A test cartridge that plays three known tones, one after another, timed
; by the vertical-blank interrupt (frames counted from the first NMI):
;
;   frame  30  pulse 1, period 253: 440.4 Hz
;   frame  60  pulse 1 off; triangle, period 253: 220.2 Hz
;   frame  90  triangle off; pulse 2, period 126: 880.8 Hz
;   frame 120  pulse 2 off; silence
;   frame 150  pulse 1 at volume 15 and the triangle together, period 253
;   frame 180  both off; silence from then on
;
; The picture stays black: only the sound chip is used.

.segment "HEADER"
    .byte "NES", $1A
    .byte 1             ; 16 KiB program memory
    .byte 1             ; 8 KiB character memory
    .byte 0, 0          ; mapper 0, horizontal mirroring
    .res 8, 0

.include "nes_start.inc"

.segment "ZEROPAGE"
frame: .res 1           ; cleared with the RAM at the start

.segment "CODE"
reset:
    nesStart            ; the player's own start (player/nes_start.inc)
    lda #$30            ; all channels silent, then enabled
    sta $4000
    sta $4004
    sta $400C
    lda #$80
    sta $4008
    lda #$0F
    sta $4015
    lda #$80
    sta $2000           ; NMI on
idle:
    jmp idle

nmi:
    pha
    lda frame
    cmp #$FF            ; stop counting, so the tones never come back
    bne :+
    jmp @done
:   inc frame
    cmp #30
    bne :+
    lda #$BF            ; duty 50 %, halt, constant volume 15
    sta $4000
    lda #$08            ; sweep off
    sta $4001
    lda #253
    sta $4002
    lda #$00
    sta $4003
    jmp @done
:   cmp #60
    bne :+
    lda #$B0            ; pulse 1 volume 0
    sta $4000
    lda #$FF            ; triangle: counters held, linear counter 127
    sta $4008
    lda #253
    sta $400A
    lda #$00
    sta $400B
    jmp @done
:   cmp #90
    bne :+
    lda #$80            ; triangle linear counter 0: stops
    sta $4008
    lda #$BF
    sta $4004
    lda #$08
    sta $4005
    lda #126
    sta $4006
    lda #$00
    sta $4007
    jmp @done
:   cmp #120
    bne :+
    lda #$B0            ; pulse 2 volume 0
    sta $4004
    jmp @done
:   cmp #150
    bne :+
    lda #$BF            ; pulse 1 and the triangle at once: the loudest pair
    sta $4000
    lda #253
    sta $4002
    lda #$00
    sta $4003
    lda #$FF
    sta $4008
    lda #253
    sta $400A
    lda #$00
    sta $400B
    jmp @done
:   cmp #180
    bne @done
    lda #$B0
    sta $4000
    lda #$80
    sta $4008
@done:
    pla
    rti

irq:
    rti

.segment "VECTORS"
    .word nmi, reset, irq

.segment "CHARS"
    .res 8192, 0
