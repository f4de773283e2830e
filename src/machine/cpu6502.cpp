/*
 * Runs 6502 machine code one instruction at a time and places it in a small NSF player machine
 * that models RAM, cartridge memory and the parts of the sound chip that count time. Cpu::step
 * looks the opcode up in a table, works out the address, performs the operation and then adds the
 * cycles. NsfMachine enters the program through init and then play, once per frame, and both go
 * through runCall and Cpu::call. The sound state is advanced lazily: a register access first calls
 * catchUp, which applies the half-frame clocks due by that cycle. Cycle counts therefore tie
 * processor and sound together.
 */
#include "machine/cpu6502.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace cpu6502 {

namespace {

// The addressing mode decides in step how many operand bytes are fetched and what the effective
// address becomes. Imp and Acc fetch nothing; Acc also makes the read-modify-write operations work
// on A instead of memory.
enum class Mode : uint8_t { Imp, Acc, Imm, Zp, Zpx, Zpy, Abs, Abx, Aby, Ind, Izx, Izy, Rel };

// Bad marks table entries that no row of the opcode list fills; step refuses them before it moves
// pc.
enum class Op : uint8_t {
    Bad,
    Adc,
    And,
    Asl,
    Bcc,
    Bcs,
    Beq,
    Bit,
    Bmi,
    Bne,
    Bpl,
    Brk,
    Bvc,
    Bvs,
    Clc,
    Cld,
    Cli,
    Clv,
    Cmp,
    Cpx,
    Cpy,
    Dec,
    Dex,
    Dey,
    Eor,
    Inc,
    Inx,
    Iny,
    Jmp,
    Jsr,
    Lda,
    Ldx,
    Ldy,
    Lsr,
    Nop,
    Ora,
    Pha,
    Php,
    Pla,
    Plp,
    Rol,
    Ror,
    Rti,
    Rts,
    Sbc,
    Sec,
    Sed,
    Sei,
    Sta,
    Stx,
    Sty,
    Tax,
    Tay,
    Tsx,
    Txa,
    Txs,
    Tya,
};

// `cycles` is the base count. Stores and read-modify-write rows with an indexed mode have the
// extra cycle in that count already, so their pagePenalty is false: STA absolute,X is a flat 5,
// while LDA absolute,X is 4 or 5.
struct Opcode {
    uint8_t code;
    Op op;
    Mode mode;
    uint8_t cycles;
    bool pagePenalty;  // one more cycle when the indexed read crosses a page
};

// The 151 official opcodes with their cycles, as the 6502 data sheets give them.
constexpr Opcode OpcodeList[] = {
    {0x69, Op::Adc, Mode::Imm, 2, false}, {0x65, Op::Adc, Mode::Zp, 3, false},
    {0x75, Op::Adc, Mode::Zpx, 4, false}, {0x6D, Op::Adc, Mode::Abs, 4, false},
    {0x7D, Op::Adc, Mode::Abx, 4, true},  {0x79, Op::Adc, Mode::Aby, 4, true},
    {0x61, Op::Adc, Mode::Izx, 6, false}, {0x71, Op::Adc, Mode::Izy, 5, true},
    {0x29, Op::And, Mode::Imm, 2, false}, {0x25, Op::And, Mode::Zp, 3, false},
    {0x35, Op::And, Mode::Zpx, 4, false}, {0x2D, Op::And, Mode::Abs, 4, false},
    {0x3D, Op::And, Mode::Abx, 4, true},  {0x39, Op::And, Mode::Aby, 4, true},
    {0x21, Op::And, Mode::Izx, 6, false}, {0x31, Op::And, Mode::Izy, 5, true},
    {0x0A, Op::Asl, Mode::Acc, 2, false}, {0x06, Op::Asl, Mode::Zp, 5, false},
    {0x16, Op::Asl, Mode::Zpx, 6, false}, {0x0E, Op::Asl, Mode::Abs, 6, false},
    {0x1E, Op::Asl, Mode::Abx, 7, false}, {0x90, Op::Bcc, Mode::Rel, 2, false},
    {0xB0, Op::Bcs, Mode::Rel, 2, false}, {0xF0, Op::Beq, Mode::Rel, 2, false},
    {0x24, Op::Bit, Mode::Zp, 3, false},  {0x2C, Op::Bit, Mode::Abs, 4, false},
    {0x30, Op::Bmi, Mode::Rel, 2, false}, {0xD0, Op::Bne, Mode::Rel, 2, false},
    {0x10, Op::Bpl, Mode::Rel, 2, false}, {0x00, Op::Brk, Mode::Imp, 7, false},
    {0x50, Op::Bvc, Mode::Rel, 2, false}, {0x70, Op::Bvs, Mode::Rel, 2, false},
    {0x18, Op::Clc, Mode::Imp, 2, false}, {0xD8, Op::Cld, Mode::Imp, 2, false},
    {0x58, Op::Cli, Mode::Imp, 2, false}, {0xB8, Op::Clv, Mode::Imp, 2, false},
    {0xC9, Op::Cmp, Mode::Imm, 2, false}, {0xC5, Op::Cmp, Mode::Zp, 3, false},
    {0xD5, Op::Cmp, Mode::Zpx, 4, false}, {0xCD, Op::Cmp, Mode::Abs, 4, false},
    {0xDD, Op::Cmp, Mode::Abx, 4, true},  {0xD9, Op::Cmp, Mode::Aby, 4, true},
    {0xC1, Op::Cmp, Mode::Izx, 6, false}, {0xD1, Op::Cmp, Mode::Izy, 5, true},
    {0xE0, Op::Cpx, Mode::Imm, 2, false}, {0xE4, Op::Cpx, Mode::Zp, 3, false},
    {0xEC, Op::Cpx, Mode::Abs, 4, false}, {0xC0, Op::Cpy, Mode::Imm, 2, false},
    {0xC4, Op::Cpy, Mode::Zp, 3, false},  {0xCC, Op::Cpy, Mode::Abs, 4, false},
    {0xC6, Op::Dec, Mode::Zp, 5, false},  {0xD6, Op::Dec, Mode::Zpx, 6, false},
    {0xCE, Op::Dec, Mode::Abs, 6, false}, {0xDE, Op::Dec, Mode::Abx, 7, false},
    {0xCA, Op::Dex, Mode::Imp, 2, false}, {0x88, Op::Dey, Mode::Imp, 2, false},
    {0x49, Op::Eor, Mode::Imm, 2, false}, {0x45, Op::Eor, Mode::Zp, 3, false},
    {0x55, Op::Eor, Mode::Zpx, 4, false}, {0x4D, Op::Eor, Mode::Abs, 4, false},
    {0x5D, Op::Eor, Mode::Abx, 4, true},  {0x59, Op::Eor, Mode::Aby, 4, true},
    {0x41, Op::Eor, Mode::Izx, 6, false}, {0x51, Op::Eor, Mode::Izy, 5, true},
    {0xE6, Op::Inc, Mode::Zp, 5, false},  {0xF6, Op::Inc, Mode::Zpx, 6, false},
    {0xEE, Op::Inc, Mode::Abs, 6, false}, {0xFE, Op::Inc, Mode::Abx, 7, false},
    {0xE8, Op::Inx, Mode::Imp, 2, false}, {0xC8, Op::Iny, Mode::Imp, 2, false},
    {0x4C, Op::Jmp, Mode::Abs, 3, false}, {0x6C, Op::Jmp, Mode::Ind, 5, false},
    {0x20, Op::Jsr, Mode::Abs, 6, false}, {0xA9, Op::Lda, Mode::Imm, 2, false},
    {0xA5, Op::Lda, Mode::Zp, 3, false},  {0xB5, Op::Lda, Mode::Zpx, 4, false},
    {0xAD, Op::Lda, Mode::Abs, 4, false}, {0xBD, Op::Lda, Mode::Abx, 4, true},
    {0xB9, Op::Lda, Mode::Aby, 4, true},  {0xA1, Op::Lda, Mode::Izx, 6, false},
    {0xB1, Op::Lda, Mode::Izy, 5, true},  {0xA2, Op::Ldx, Mode::Imm, 2, false},
    {0xA6, Op::Ldx, Mode::Zp, 3, false},  {0xB6, Op::Ldx, Mode::Zpy, 4, false},
    {0xAE, Op::Ldx, Mode::Abs, 4, false}, {0xBE, Op::Ldx, Mode::Aby, 4, true},
    {0xA0, Op::Ldy, Mode::Imm, 2, false}, {0xA4, Op::Ldy, Mode::Zp, 3, false},
    {0xB4, Op::Ldy, Mode::Zpx, 4, false}, {0xAC, Op::Ldy, Mode::Abs, 4, false},
    {0xBC, Op::Ldy, Mode::Abx, 4, true},  {0x4A, Op::Lsr, Mode::Acc, 2, false},
    {0x46, Op::Lsr, Mode::Zp, 5, false},  {0x56, Op::Lsr, Mode::Zpx, 6, false},
    {0x4E, Op::Lsr, Mode::Abs, 6, false}, {0x5E, Op::Lsr, Mode::Abx, 7, false},
    {0xEA, Op::Nop, Mode::Imp, 2, false}, {0x09, Op::Ora, Mode::Imm, 2, false},
    {0x05, Op::Ora, Mode::Zp, 3, false},  {0x15, Op::Ora, Mode::Zpx, 4, false},
    {0x0D, Op::Ora, Mode::Abs, 4, false}, {0x1D, Op::Ora, Mode::Abx, 4, true},
    {0x19, Op::Ora, Mode::Aby, 4, true},  {0x01, Op::Ora, Mode::Izx, 6, false},
    {0x11, Op::Ora, Mode::Izy, 5, true},  {0x48, Op::Pha, Mode::Imp, 3, false},
    {0x08, Op::Php, Mode::Imp, 3, false}, {0x68, Op::Pla, Mode::Imp, 4, false},
    {0x28, Op::Plp, Mode::Imp, 4, false}, {0x2A, Op::Rol, Mode::Acc, 2, false},
    {0x26, Op::Rol, Mode::Zp, 5, false},  {0x36, Op::Rol, Mode::Zpx, 6, false},
    {0x2E, Op::Rol, Mode::Abs, 6, false}, {0x3E, Op::Rol, Mode::Abx, 7, false},
    {0x6A, Op::Ror, Mode::Acc, 2, false}, {0x66, Op::Ror, Mode::Zp, 5, false},
    {0x76, Op::Ror, Mode::Zpx, 6, false}, {0x6E, Op::Ror, Mode::Abs, 6, false},
    {0x7E, Op::Ror, Mode::Abx, 7, false}, {0x40, Op::Rti, Mode::Imp, 6, false},
    {0x60, Op::Rts, Mode::Imp, 6, false}, {0xE9, Op::Sbc, Mode::Imm, 2, false},
    {0xE5, Op::Sbc, Mode::Zp, 3, false},  {0xF5, Op::Sbc, Mode::Zpx, 4, false},
    {0xED, Op::Sbc, Mode::Abs, 4, false}, {0xFD, Op::Sbc, Mode::Abx, 4, true},
    {0xF9, Op::Sbc, Mode::Aby, 4, true},  {0xE1, Op::Sbc, Mode::Izx, 6, false},
    {0xF1, Op::Sbc, Mode::Izy, 5, true},  {0x38, Op::Sec, Mode::Imp, 2, false},
    {0xF8, Op::Sed, Mode::Imp, 2, false}, {0x78, Op::Sei, Mode::Imp, 2, false},
    {0x85, Op::Sta, Mode::Zp, 3, false},  {0x95, Op::Sta, Mode::Zpx, 4, false},
    {0x8D, Op::Sta, Mode::Abs, 4, false}, {0x9D, Op::Sta, Mode::Abx, 5, false},
    {0x99, Op::Sta, Mode::Aby, 5, false}, {0x81, Op::Sta, Mode::Izx, 6, false},
    {0x91, Op::Sta, Mode::Izy, 6, false}, {0x86, Op::Stx, Mode::Zp, 3, false},
    {0x96, Op::Stx, Mode::Zpy, 4, false}, {0x8E, Op::Stx, Mode::Abs, 4, false},
    {0x84, Op::Sty, Mode::Zp, 3, false},  {0x94, Op::Sty, Mode::Zpx, 4, false},
    {0x8C, Op::Sty, Mode::Abs, 4, false}, {0xAA, Op::Tax, Mode::Imp, 2, false},
    {0xA8, Op::Tay, Mode::Imp, 2, false}, {0xBA, Op::Tsx, Mode::Imp, 2, false},
    {0x8A, Op::Txa, Mode::Imp, 2, false}, {0x9A, Op::Txs, Mode::Imp, 2, false},
    {0x98, Op::Tya, Mode::Imp, 2, false},
};
// A lost or an added row stops the build here.
static_assert(sizeof(OpcodeList) / sizeof(OpcodeList[0]) == 151, "the official opcodes");

// Spreads the list into 256 entries at compile time, so that an opcode byte is itself the index
// and a lookup cannot leave the table.
struct OpcodeTable {
    Opcode entries[256];
    constexpr OpcodeTable() : entries() {
        for (int i = 0; i < 256; ++i) {
            // Filling everything first gives bytes without a row the op Bad and 0 cycles.
            entries[i] = {uint8_t(i), Op::Bad, Mode::Imp, 0, false};
        }
        for (const Opcode& o : OpcodeList) {
            entries[o.code] = o;
        }
    }
};
constexpr OpcodeTable Opcodes;

// Only the high bytes count: $80FF and $8100 are on different pages though they are neighbours.
bool crosses(uint16_t a, uint16_t b) { return (a & 0xFF00) != (b & 0xFF00); }

// Where RTS from a call lands: a fixed address in the unused part of the map.
constexpr uint16_t ReturnAddress = 0x5FF0;

}  // namespace

// Gives the table's count without page or branch penalties, and 0 for an opcode outside the list.
int Cpu::baseCycles(uint8_t opcode) { return Opcodes.entries[opcode].cycles; }

// The stack lives in $0100-$01FF and grows down: s names the next free slot, so the byte is stored
// first and s lowered after. At $00 the decrement wraps s to $FF within the same page.
void Cpu::push(uint8_t value) {
    bus_.write(uint16_t(0x100 | s), value, cycles);
    --s;
}

// Mirror of push: s must go up before the read, since it points below the last byte pushed.
uint8_t Cpu::pull() {
    ++s;
    return read(uint16_t(0x100 | s));
}

// Replaces N and Z only; carry and the other flags survive, which lets callers set C before or
// after this.
void Cpu::setNz(uint8_t value) { p = uint8_t((p & ~(N | Z)) | (value & N) | (value == 0 ? Z : 0)); }

// Works as a subtraction whose result is dropped. C means "no borrow": comparing $10 with $20
// gives $F0, so N is set and C is clear; equal values set both Z and C.
void Cpu::compare(uint8_t reg, uint8_t value) {
    setNz(uint8_t(reg - value));
    p = uint8_t((p & ~C) | (reg >= value ? C : 0));
}

// Binary addition whatever the D flag says. The carry comes from the ninth bit of the sum, so the
// sum is kept wider than a byte.
void Cpu::adc(uint8_t value) {
    const unsigned sum = a + value + (p & C);
    const uint8_t result = uint8_t(sum);
    p = uint8_t(p & ~(C | V));
    if (sum > 0xFF) {
        p |= C;
    }
    // Overflow means both inputs have the same sign and the result has the other. $50 + $50 gives
    // $A0: both XORs have bit 7 set, so V is set although there is no carry.
    if (((a ^ result) & (value ^ result) & 0x80) != 0) {
        p |= V;
    }
    a = result;
    setNz(a);
}

// Executes one instruction. On an unlisted opcode it returns false with pc still on that opcode
// and no cycles added, so a caller can report where it stopped. Otherwise the addressing switch
// runs first and the operation switch second, both adding to `taken`, which reaches the cycle
// counter only at the end.
bool Cpu::step() {
    const uint8_t opcode = read(pc);
    const Opcode& o = Opcodes.entries[opcode];
    if (o.op == Op::Bad) {
        return false;
    }
    pc = uint16_t(pc + 1);
    int taken = o.cycles;
    uint16_t address = 0;
    auto fetch = [&]() { return read(pc++); };
    // The low byte is fetched in its own statement because C++ does not fix the order of two calls
    // within one expression.
    auto fetchWord = [&]() {
        const uint8_t lo = fetch();
        return uint16_t(lo | fetch() << 8);
    };
    switch (o.mode) {
        case Mode::Imp:
        case Mode::Acc:
            break;
        case Mode::Imm:
            // The address is that of the operand byte itself, so the operations can use
            // read(address) for immediate values too.
            address = pc++;
            break;
        case Mode::Zp:
            address = fetch();
            break;
        case Mode::Zpx:
            // The cast keeps the sum in page zero: operand $F0 with x = $20 gives $0010, not
            // $0110.
            address = uint8_t(fetch() + x);
            break;
        case Mode::Zpy:
            address = uint8_t(fetch() + y);
            break;
        case Mode::Abs:
            address = fetchWord();
            break;
        case Mode::Abx:
        case Mode::Aby: {
            const uint16_t base = fetchWord();
            address = uint16_t(base + (o.mode == Mode::Abx ? x : y));
            // The penalty must be settled here, before writeCycle_ is computed from `taken`.
            if (o.pagePenalty && crosses(base, address)) {
                ++taken;
            }
            break;
        }
        case Mode::Ind: {
            // The pointer's high byte comes from the same page: JMP ($10FF)
            // reads $10FF and $1000.
            const uint16_t pointer = fetchWord();
            const uint16_t high = uint16_t((pointer & 0xFF00) | uint8_t(pointer + 1));
            address = uint16_t(read(pointer) | read(high) << 8);
            break;
        }
        case Mode::Izx: {
            // X is added to the pointer's place, not to the address it holds. Both the sum and the
            // pointer's second byte wrap in page zero: operand $FE with x = 5 reads $03 and $04,
            // and a pointer at $FF takes its high byte from $00.
            const uint8_t zp = uint8_t(fetch() + x);
            address = uint16_t(read(zp) | read(uint8_t(zp + 1)) << 8);
            break;
        }
        case Mode::Izy: {
            const uint8_t zp = fetch();
            const uint16_t base = uint16_t(read(zp) | read(uint8_t(zp + 1)) << 8);
            // Here Y is added after the pointer is read, so the result can leave the base's page
            // and cost a cycle.
            address = uint16_t(base + y);
            if (o.pagePenalty && crosses(base, address)) {
                ++taken;
            }
            break;
        }
        case Mode::Rel: {
            const int8_t offset = int8_t(fetch());
            // pc is already past the offset byte, so offsets count from the next instruction: a
            // branch at $8000 with offset $FE (-2) gives $8002 - 2 = $8000, itself.
            address = uint16_t(pc + offset);
            break;
        }
    }
    // The last cycle of the instruction, counted from its start. `cycles` has not been advanced
    // yet, so a 4-cycle store starting at cycle 100 gives 103.
    writeCycle_ = cycles + taken - 1;

    // A branch costs 2 cycles when not taken, 3 when taken and 4 when the target is on another
    // page than the next instruction. The page test needs the old pc, so it comes before the jump.
    auto branch = [&](bool condition) {
        if (condition) {
            ++taken;
            if (crosses(pc, address)) {
                ++taken;
            }
            pc = address;
        }
    };
    // Read-modify-write on memory or, in accumulator mode, on A.
    auto modify = [&](auto change) {
        // `change` may set C itself; setNz afterwards leaves that carry alone.
        if (o.mode == Mode::Acc) {
            a = change(a);
            setNz(a);
        } else {
            const uint8_t value = change(read(address));
            write(address, value);
            setNz(value);
        }
    };

    switch (o.op) {
        case Op::Bad:
            break;
        case Op::Adc:
            adc(read(address));
            break;
        case Op::Sbc:
            // A - M - (1 - C) equals A + ~M + C, so subtraction shares adc and its flags. With C
            // set, $05 - $03 becomes $05 + $FC + 1 = $102: result $02 and C set, meaning no
            // borrow.
            adc(uint8_t(~read(address)));
            break;
        case Op::And:
            a &= read(address);
            setNz(a);
            break;
        case Op::Ora:
            a |= read(address);
            setNz(a);
            break;
        case Op::Eor:
            a ^= read(address);
            setNz(a);
            break;
        case Op::Asl:
            modify([&](uint8_t v) {
                // Bit 7 shifted down lands on bit 0, which is where C sits in p.
                p = uint8_t((p & ~C) | (v >> 7));
                return uint8_t(v << 1);
            });
            break;
        case Op::Lsr:
            modify([&](uint8_t v) {
                p = uint8_t((p & ~C) | (v & 1));
                return uint8_t(v >> 1);
            });
            break;
        case Op::Rol:
            modify([&](uint8_t v) {
                // The old carry must be saved before p is overwritten, as it becomes bit 0 of the
                // result: $80 with C set turns into $01 with C set again.
                const uint8_t carry = p & C;
                p = uint8_t((p & ~C) | (v >> 7));
                return uint8_t(v << 1 | carry);
            });
            break;
        case Op::Ror:
            modify([&](uint8_t v) {
                // Same need as in ROL, but the old carry enters at bit 7: $01 with C set gives
                // $80, and bit 0 becomes the new C.
                const uint8_t carry = p & C;
                p = uint8_t((p & ~C) | (v & 1));
                return uint8_t(v >> 1 | carry << 7);
            });
            break;
        case Op::Inc:
            modify([](uint8_t v) { return uint8_t(v + 1); });
            break;
        case Op::Dec:
            modify([](uint8_t v) { return uint8_t(v - 1); });
            break;
        case Op::Bit: {
            const uint8_t value = read(address);
            // N and V are copied from the memory value, not from the AND; only Z depends on A,
            // which is left unchanged.
            p = uint8_t((p & ~(N | V | Z)) | (value & (N | V)) | ((a & value) == 0 ? Z : 0));
            break;
        }
        case Op::Bcc:
            branch((p & C) == 0);
            break;
        case Op::Bcs:
            branch((p & C) != 0);
            break;
        case Op::Bne:
            branch((p & Z) == 0);
            break;
        case Op::Beq:
            branch((p & Z) != 0);
            break;
        case Op::Bpl:
            branch((p & N) == 0);
            break;
        case Op::Bmi:
            branch((p & N) != 0);
            break;
        case Op::Bvc:
            branch((p & V) == 0);
            break;
        case Op::Bvs:
            branch((p & V) != 0);
            break;
        case Op::Brk: {
            const uint16_t ret = uint16_t(pc + 1);  // BRK skips a padding byte
            push(uint8_t(ret >> 8));
            push(uint8_t(ret));
            // B and U are set only in the pushed copy; p itself gains nothing but I.
            push(p | B | U);
            p |= I;
            pc = uint16_t(read(0xFFFE) | read(0xFFFF) << 8);
            break;
        }
        case Op::Clc:
            p &= ~C;
            break;
        case Op::Cld:
            p &= ~D;
            break;
        case Op::Cli:
            p &= ~I;
            break;
        case Op::Clv:
            p &= ~V;
            break;
        case Op::Sec:
            p |= C;
            break;
        case Op::Sed:
            p |= D;
            break;
        case Op::Sei:
            p |= I;
            break;
        case Op::Cmp:
            compare(a, read(address));
            break;
        case Op::Cpx:
            compare(x, read(address));
            break;
        case Op::Cpy:
            compare(y, read(address));
            break;
        case Op::Dex:
            setNz(--x);
            break;
        case Op::Dey:
            setNz(--y);
            break;
        case Op::Inx:
            setNz(++x);
            break;
        case Op::Iny:
            setNz(++y);
            break;
        case Op::Jmp:
            pc = address;
            break;
        case Op::Jsr: {
            // The pushed address is that of the JSR's last byte, one short of the next
            // instruction: a JSR at $8000 pushes $8002, and RTS adds the 1 to reach $8003.
            const uint16_t ret = uint16_t(pc - 1);
            push(uint8_t(ret >> 8));
            push(uint8_t(ret));
            pc = address;
            break;
        }
        case Op::Rts: {
            // The low byte was pushed last and so comes off first; a separate statement fixes that
            // order.
            const uint8_t lo = pull();
            pc = uint16_t((lo | pull() << 8) + 1);
            break;
        }
        case Op::Rti: {
            // B exists only in pushed copies, so it is dropped, and U is kept set. Unlike RTS, the
            // address pulled next is used without adding 1.
            p = uint8_t((pull() & ~B) | U);
            const uint8_t lo = pull();
            pc = uint16_t(lo | pull() << 8);
            break;
        }
        case Op::Lda:
            a = read(address);
            setNz(a);
            break;
        case Op::Ldx:
            x = read(address);
            setNz(x);
            break;
        case Op::Ldy:
            y = read(address);
            setNz(y);
            break;
        case Op::Sta:
            write(address, a);
            break;
        case Op::Stx:
            write(address, x);
            break;
        case Op::Sty:
            write(address, y);
            break;
        case Op::Nop:
            break;
        case Op::Pha:
            push(a);
            break;
        case Op::Php:
            push(p | B | U);
            break;
        case Op::Pla:
            a = pull();
            setNz(a);
            break;
        case Op::Plp:
            p = uint8_t((pull() & ~B) | U);
            break;
        case Op::Tax:
            x = a;
            setNz(x);
            break;
        case Op::Tay:
            y = a;
            setNz(y);
            break;
        case Op::Tsx:
            x = s;
            setNz(x);
            break;
        case Op::Txa:
            a = x;
            setNz(a);
            break;
        case Op::Txs:
            // The one transfer here that leaves N and Z alone.
            s = x;
            break;
        case Op::Tya:
            a = y;
            setNz(a);
            break;
    }
    cycles += uint64_t(taken);
    return true;
}

// Runs a subroutine until it returns to ReturnAddress. False means an unlisted opcode or the cycle
// limit. The limit is tested between instructions, so the last one may run past it. Y and s are
// used as the caller left them.
bool Cpu::call(uint16_t address, uint8_t aValue, uint8_t xValue, uint64_t cycleLimit) {
    a = aValue;
    x = xValue;
    // One less than the landing place, because RTS adds 1: $5FEF is pushed and pc ends at $5FF0.
    const uint16_t ret = ReturnAddress - 1;
    push(uint8_t(ret >> 8));
    push(uint8_t(ret));
    cycles += 6;  // the JSR that called it
    pc = address;
    const uint64_t limit = cycles + cycleLimit;
    while (pc != ReturnAddress) {
        if (cycles >= limit || !step()) {
            return false;
        }
    }
    return true;
}

// --- The NSF machine -------------------------------------------------------

namespace {

// Length counter loads by bits 7..3 of register 3, in frames' half-frame clocks.
constexpr uint8_t LengthTable[32] = {10, 254, 20,  2,  40, 4,  80, 6,  160, 8,  60,
                                     10, 14,  12,  26, 14, 12, 16, 24, 18,  48, 20,
                                     96, 22,  192, 24, 72, 26, 16, 28, 32,  30};

// Cycles from a $4017 write to the half-frame clocks of its sequence.
constexpr uint64_t FourStepHalfFrames[2] = {14913, 29829};
// Repeats after every two half-frame clocks, so the third falls at 29830 + 14913 = 44743 cycles
// after the write.
constexpr uint64_t FourStepPeriod = 29830;
// The second clock comes later than in the 4-step sequence; a further one happens at the write
// itself.
constexpr uint64_t FiveStepHalfFrames[2] = {14913, 37281};
constexpr uint64_t FiveStepPeriod = 37282;

}  // namespace

NsfMachine::NsfMachine(const std::vector<uint8_t>& program) {
    // A program too long for the space up to $FFFF is cut there instead of being copied past the
    // address range.
    const size_t size = std::min(program.size(), size_t(0x10000 - LoadAddress));
    std::copy(program.begin(), program.begin() + long(size), memory_.begin() + LoadAddress);
}

// The generator's sequence is fixed by the C++ standard, so a seed gives the same RAM on any
// platform. Storing directly into memory_ keeps these bytes out of ramWritten_, which records
// writes made through write().
void NsfMachine::fillRam(uint32_t seed) {
    std::mt19937 random(seed);
    for (int i = 0; i < 0x800; ++i) {
        memory_[i] = uint8_t(random());
    }
}

bool NsfMachine::runCall(uint16_t address, uint8_t aValue, const char* name) {
    const uint64_t before = cpu_.cycles;
    // Each call starts with a fresh stack pointer, so whatever an aborted call left on the stack
    // does not add up.
    cpu_.s = 0xFD;
    const bool returned = cpu_.call(address, aValue, 0, CallCycleLimit);
    // Set for failed calls as well, and includes the 6 cycles charged for the JSR.
    lastCallCycles_ = cpu_.cycles - before;
    if (!returned) {
        char text[96];
        std::snprintf(text, sizeof text, "%s stopped at $%04X after %llu cycles", name, cpu_.pc,
                      static_cast<unsigned long long>(lastCallCycles_));
        error_ = text;
    }
    return returned;
}

bool NsfMachine::init() {
    // What NSF players do before init: RAM as the caller left it, the APU
    // silent, the frame counter in 4-step mode.
    for (uint16_t r = 0x4000; r <= 0x4013; ++r) {
        write(r, 0, cpu_.cycles);
    }
    write(0x4015, 0x0F, cpu_.cycles);
    write(0x4017, 0x40, cpu_.cycles);
    // Cleared after the setup writes, so the log starts with what the program itself writes; those
    // from init carry frame -1, and the first play is frame 0.
    writes_.clear();
    frame_ = -1;
    return runCall(InitAddress, 0, "init");
}

bool NsfMachine::play() {
    ++frame_;
    // Computed from the frame number instead of adding a rounded length each time, so fractions of
    // a cycle do not pile up. Frame 0 starts one frame length after cycle 0.
    const uint64_t frameStart = uint64_t(double(frame_ + 1) * CyclesPerFrame);
    // Idle time is skipped by moving the clock forward. If the previous call overran, the clock
    // stays and this frame starts late, since time must not run backwards.
    if (cpu_.cycles < frameStart) {
        cpu_.cycles = frameStart;
    }
    return runCall(PlayAddress, 0, "play");
}

// Applies the half-frame clocks up to and including `cycle`. Each due time is worked out from the
// sequence start: in 4-step mode with 3 clocks done, the next is at 1 * 29830 + 29829 = 59659. A
// cycle already covered does nothing.
void NsfMachine::catchUp(uint64_t cycle) {
    const uint64_t* halves = fiveStep_ ? FiveStepHalfFrames : FourStepHalfFrames;
    const uint64_t period = fiveStep_ ? FiveStepPeriod : FourStepPeriod;
    for (;;) {
        const uint64_t next =
            sequenceStart_ + (halfFramesDone_ / 2) * period + halves[halfFramesDone_ % 2];
        if (next > cycle) {
            break;
        }
        clockHalfFrame();
        ++halfFramesDone_;
    }
}

int NsfMachine::sweepTarget(int channel) const {
    const Sweep& sw = sweep_[channel];
    const int change = period_[channel] >> sw.shift;
    if (!sw.negate) {
        return period_[channel] + change;
    }
    // Pulse 1 subtracts in ones' complement, pulse 2 in two's complement.
    return period_[channel] - change - (channel == 0 ? 1 : 0);
}

void NsfMachine::clockHalfFrame() {
    for (int c = 0; c < 4; ++c) {
        if (length_[c] > 0 && !halt_[c]) {
            --length_[c];
        }
    }
    for (int c = 0; c < 2; ++c) {
        Sweep& sw = sweep_[c];
        const int target = sweepTarget(c);
        // A target above $7FF blocks the change: period $600 with shift 1 would become $900, so it
        // stays $600.
        const bool muting = period_[c] < 8 || target > 0x7FF;
        if (sw.divider == 0 && sw.enabled && sw.shift != 0 && !muting) {
            period_[c] = std::max(0, target);
        }
        // The divider is reloaded after the test above has used its old value. A dividerPeriod of
        // 3 thus allows a change on every fourth clock: 3, 2, 1, 0.
        if (sw.divider == 0 || sw.reload) {
            sw.divider = sw.dividerPeriod;
            sw.reload = false;
        } else {
            --sw.divider;
        }
    }
}

uint8_t NsfMachine::read(uint16_t address, uint64_t cycle) {
    if (address < 0x2000) {
        // The 2 KB of RAM repeat up to $1FFF, so $0801 reads $0001.
        return memory_[address & 0x7FF];
    }
    if (address == 0x4015) {
        // The counters may be out of date, so they are brought up to this cycle before their bits
        // are reported. Reading changes nothing else.
        catchUp(cycle);
        uint8_t status = 0;
        for (int c = 0; c < 4; ++c) {
            if (length_[c] > 0) {
                status |= uint8_t(1 << c);
            }
        }
        return status;
    }
    if (address < 0x6000) {
        return 0;  // open bus, as near as matters
    }
    return memory_[address];
}

void NsfMachine::write(uint16_t address, uint8_t value, uint64_t cycle) {
    if (address < 0x2000) {
        memory_[address & 0x7FF] = value;
        ramWritten_.set(address & 0x7FF);
        return;
    }
    if (address >= 0x6000 && address < 0x8000) {
        memory_[address] = value;  // cartridge RAM, as NSF players give
        return;
    }
    // Drops the rest, including writes from $8000 up, so the program image cannot alter itself.
    if (address < 0x4000 || address > 0x4017) {
        return;
    }
    // Clocks due before this write must see the old register values, so they are applied first.
    catchUp(cycle);
    if (recordWrites_) {
        writes_.push_back({cycle, frame_, address, value});
    }
    // Four registers per channel: $4006 gives channel 1, register 2. The values mean nothing for
    // $4015 and $4017, which are handled before they are used.
    const int channel = (address - 0x4000) / 4;
    const int reg = address & 3;
    if (address == 0x4015) {
        enabled_ = value & 0x0F;
        for (int c = 0; c < 4; ++c) {
            // Disabling a channel empties its counter at once; enabling only permits a later load
            // through register 3.
            if ((enabled_ & (1 << c)) == 0) {
                length_[c] = 0;
            }
        }
        return;
    }
    if (address == 0x4017) {
        fiveStep_ = (value & 0x80) != 0;
        // Restarts the sequence, so clocks are counted from this write on.
        sequenceStart_ = cycle;
        halfFramesDone_ = 0;
        if (fiveStep_) {
            clockHalfFrame();  // the 5-step mode clocks at once
        }
        return;
    }
    if (channel > 3) {
        return;  // the DMC
    }
    if (reg == 0) {
        // The triangle keeps its halt flag in bit 7, the other channels in bit 5.
        halt_[channel] = (value & (channel == 2 ? 0x80 : 0x20)) != 0;
    } else if (reg == 1 && channel < 2) {
        Sweep& sw = sweep_[channel];
        sw.enabled = (value & 0x80) != 0;
        sw.dividerPeriod = (value >> 4) & 7;
        sw.negate = (value & 0x08) != 0;
        sw.shift = value & 7;
        // The new shift and direction hold at once, but the divider takes its new period only at
        // the next half-frame clock.
        sw.reload = true;
    } else if (reg == 2 && channel < 3) {
        // Replaces the low 8 bits and keeps the 3 high ones, which register 3 sets.
        period_[channel] = (period_[channel] & 0x700) | value;
    } else if (reg == 3) {
        if (channel < 3) {
            period_[channel] = (period_[channel] & 0xFF) | (value & 7) << 8;
        }
        if ((enabled_ & (1 << channel)) != 0) {
            // The top five bits index the table, so the index stays within 0-31: value $08 gives
            // entry 1, a length of 254.
            length_[channel] = LengthTable[value >> 3];
        }
    }
}

}  // namespace cpu6502
