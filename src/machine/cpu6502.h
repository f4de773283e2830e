// A cycle-counting 6502 (the NES's 2A03 core: no decimal mode) and the NSF
// machine the player runs in when an NSF player calls it: 64 KiB of memory,
// the player and the song at $8000, and a record of every APU register write.
//
// Time is counted in CPU cycles (1789773 a second) from the machine's start.
// The editor measures the player's cost per frame with it; the player's tests
// read its register trace. No emulation of sound.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace cpu6502 {

// What the CPU reads and writes. `cycle` is the cycle on which the access
// happens (for a store, the instruction's last cycle).
class Bus {
public:
    virtual ~Bus() = default;
    virtual uint8_t read(uint16_t address, uint64_t cycle) = 0;
    virtual void write(uint16_t address, uint8_t value, uint64_t cycle) = 0;
};

// Flag bits of the status register.
enum Flag : uint8_t {
    C = 0x01,
    Z = 0x02,
    I = 0x04,
    D = 0x08,
    B = 0x10,
    U = 0x20,
    V = 0x40,
    N = 0x80,
};

class Cpu {
public:
    explicit Cpu(Bus& bus) : bus_(bus) {}

    uint8_t a = 0, x = 0, y = 0;
    uint8_t s = 0xFD;
    uint8_t p = I | U;
    uint16_t pc = 0;
    uint64_t cycles = 0;  // cycles executed since the start

    // Executes the instruction at pc and adds its cycles (page-crossing and
    // branch penalties included). False, with nothing done, on an opcode
    // outside the official 151.
    bool step();

    // Runs the subroutine at `address` as JSR would, with A and X set, until
    // its RTS. False when it has not returned within `cycleLimit` cycles or
    // met an unofficial opcode. The stack gets a return address that no
    // code of the program sits at.
    bool call(uint16_t address, uint8_t aValue, uint8_t xValue, uint64_t cycleLimit);

    // The cycles the official opcode `opcode` takes without penalties; 0 for
    // an unofficial one.
    static int baseCycles(uint8_t opcode);

private:
    Bus& bus_;
    uint64_t writeCycle_ = 0;  // cycle on which this instruction stores

    uint8_t read(uint16_t address) { return bus_.read(address, cycles); }
    void write(uint16_t address, uint8_t value) { bus_.write(address, value, writeCycle_); }
    void push(uint8_t value);
    uint8_t pull();
    void setNz(uint8_t value);
    void compare(uint8_t reg, uint8_t value);
    void adc(uint8_t value);
};

// One write to $4000-$4017: when it happened and what it wrote.
struct ApuWrite {
    uint64_t cycle;    // since the machine's start
    int frame;         // the play call it happened in; -1 during init
    uint16_t address;  // $4000 .. $4017
    uint8_t value;
};

// The NSF form: a 64 KiB memory (2 KiB RAM mirrored to $1FFF, the program
// from $8000 on), play called once a frame, 29780.5 cycles apart. Of the APU
// it models what the player can read back or what decides the pitch heard:
// the length counters ($4015 reads), and the pulse and triangle timer periods
// with the pulse sweep units, clocked by the frame counter's half frames.
class NsfMachine : public Bus {
public:
    static constexpr uint16_t LoadAddress = 0x8000;
    static constexpr uint16_t InitAddress = 0x8003;
    static constexpr uint16_t PlayAddress = 0x8006;
    static constexpr double CyclesPerFrame = 29780.5;
    static constexpr uint64_t CallCycleLimit = 1000000;

    // `program` is the player's bytes followed by the song file's; at most
    // 32 KiB of it is loaded.
    explicit NsfMachine(const std::vector<uint8_t>& program);

    // Fills the 2 KiB of RAM with bytes from `seed`, as a console may hold
    // them at power-up (NSF players clear RAM; hardware does not).
    void fillRam(uint32_t seed);

    // init with A = 0 (the first song) and X = 0 (NTSC). False, with error()
    // saying why, when it does not return.
    bool init();
    // One play call at the start of the next frame. False as for init.
    bool play();

    // Cycles the last init or play call took, its JSR and RTS included.
    uint64_t lastCallCycles() const { return lastCallCycles_; }
    int framesPlayed() const { return frame_ + 1; }
    const std::string& error() const { return error_; }

    // Every APU register write since the start, in order (none while
    // recording is off).
    const std::vector<ApuWrite>& apuWrites() const { return writes_; }
    // On at the start; off for long runs that only count cycles, so that the
    // record does not grow with the song.
    void recordWrites(bool on) { recordWrites_ = on; }

    // The timer period the pulse channel (0 or 1) or the triangle (2) plays
    // now: what $4002/$4003 set and the sweep unit changed since.
    int timerPeriod(int channel) const { return period_[channel]; }
    // The length counter of channel 0..3: non-zero while the note may sound.
    int lengthCounter(int channel) const { return length_[channel]; }

    // Which of the 2 KiB of RAM the program has written since the start.
    const std::bitset<2048>& ramWritten() const { return ramWritten_; }

    uint8_t peek(uint16_t address) const { return memory_[address]; }
    void poke(uint16_t address, uint8_t value) { memory_[address] = value; }

    uint8_t read(uint16_t address, uint64_t cycle) override;
    void write(uint16_t address, uint8_t value, uint64_t cycle) override;

private:
    struct Sweep {
        bool enabled = false, negate = false, reload = false;
        int dividerPeriod = 0, shift = 0, divider = 0;
    };

    Cpu cpu_{*this};
    std::array<uint8_t, 65536> memory_{};
    std::vector<ApuWrite> writes_;
    bool recordWrites_ = true;
    std::bitset<2048> ramWritten_;
    int frame_ = -1;
    uint64_t lastCallCycles_ = 0;
    std::string error_;

    std::array<int, 3> period_{};
    std::array<int, 4> length_{};
    std::array<bool, 4> halt_{};
    uint8_t enabled_ = 0;
    std::array<Sweep, 2> sweep_{};
    bool fiveStep_ = false;
    uint64_t sequenceStart_ = 0;  // cycle of the last $4017 write
    uint64_t halfFramesDone_ = 0;

    bool runCall(uint16_t address, uint8_t aValue, const char* name);
    void catchUp(uint64_t cycle);
    void clockHalfFrame();
    int sweepTarget(int channel) const;
};

}  // namespace cpu6502
