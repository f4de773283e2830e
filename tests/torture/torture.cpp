// The long attack on the programs' edges, run by `make torture`: mutated
// songs through the editor and vbxtool, mutated images through runnes, saves
// under faults (a full filesystem, read-only, a pipe whose reader goes, a
// device, a link), kill -9 during saves, closed standard outputs. Prints the
// count of each kind of case and of its failures; exit status 1 when any
// case failed.
//
// Usage: vorbix_torture BUILD_DIR FIXTURES_DIR [SCALE]
// SCALE (default 1) multiplies the number of mutants and kills.
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <thread>

#include "edit/editor_state.h"
#include "files/file_io.h"
#include "song/rom_image.h"
#include "song/song.h"
#include "song/song_codec.h"
#include "song/song_io.h"

// The test support runs programs by these names.
#define EDGES_BINARY_DIR gBuildDir.c_str()
// The macro expands at each use, so a use reads the string as it stands then, after main has
// filled it in. The definition has to come before the include below.
#define EDGES_FIXTURES gFixtures.c_str()
namespace {
// Set once by main, to an absolute path, before the first case runs. Declared this early because
// the macro above names it and the included header may expand that macro.
std::string gBuildDir;
std::string gFixtures;
}  // namespace
#include "../edges/edges_support.h"

namespace {

using edges::Bytes;
using edges::Outcome;
using edges::readBytes;
using edges::RunOptions;
using edges::ScratchDir;
using edges::writeBytes;
using edges::writeText;
namespace fs = std::filesystem;

// The totals of one kind of case. Only count() writes them; main reads them for the report.
struct Tally {
    int cases = 0;
    int failures = 0;
    std::vector<std::string> examples;  // the first few failures
};
std::map<std::string, Tally> gTallies;
// The kinds in the order they were first counted. The map sorts by name, so it can't give the
// report that order.
std::vector<std::string> gOrder;
// The fixed seed makes every run draw the same numbers. The song, image and kill cases draw from
// this one sequence in turn, so another draw in an early one, or another SCALE, changes the
// mutants and delays that follow.
std::mt19937 gRandom(2026);

// Enters one case under its kind. `what` is kept only for a failure, though callers build it every
// time. The text of `kind` is the key: two calls with the same text share one tally, and a changed
// word starts a new line in the report.
void count(const std::string& kind, bool ok, const std::string& what = {}) {
    // This test must come before the operator[] below, which creates the entry; after it the kind
    // would never look new.
    if (gTallies.find(kind) == gTallies.end()) {
        gOrder.push_back(kind);
    }
    Tally& tally = gTallies[kind];
    ++tally.cases;
    if (!ok) {
        ++tally.failures;
        if (tally.examples.size() < 5) {
            tally.examples.push_back(what);
        }
    }
}

// Counts newline characters, so a last line without one is not counted. The cases use it to demand
// exactly one finished line of error.
int lines(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

// Returns a changed copy; the seed itself stays as it was. One of six kinds of change is drawn. A
// mutant can still equal its seed, for example when two flips hit the same bit, so callers must
// not expect every mutant to be refused.
Bytes mutate(const Bytes& original) {
    Bytes bytes = original;
    const int kind = int(gRandom() % 6);
    // An index below the size, or 0 for an empty file. Cases that index with it therefore test for
    // empty first.
    const auto at = [&bytes] { return bytes.empty() ? 0 : size_t(gRandom() % bytes.size()); };
    static const uint8_t Special[] = {0, 1, 31, 32, 33, 96, 97, 126, 127, 128, 129, 255};
    switch (kind) {
        case 0:  // bit flips
            for (int i = 0, n = 1 + int(gRandom() % 8); i < n && !bytes.empty(); ++i) {
                bytes[at()] ^= uint8_t(1u << (gRandom() % 8));
            }
            break;
        case 1:  // special values anywhere
            if (!bytes.empty()) {
                bytes[at()] = Special[gRandom() % sizeof Special];
            }
            break;
        case 2:  // the header's counts and length
            // Draws one of bytes 4 to 7, so the four bytes hasMagic compares stay intact. The size
            // test guarantees that byte 7 exists.
            if (bytes.size() >= 8) {
                bytes[4 + gRandom() % 4] = Special[gRandom() % sizeof Special];
            }
            break;
        case 3:  // cut short
            // at() is below the size, so a file that isn't empty loses at least one byte: 100
            // bytes become 0 to 99.
            bytes.resize(at());
            break;
        case 4:  // longer
            for (int i = 0, n = 1 + int(gRandom() % 40000); i < n; ++i) {
                bytes.push_back(uint8_t(gRandom()));
            }
            break;
        default:  // random bytes over a stretch
            // The stretch is 0 to 63 bytes and ends with the file: with 100 bytes, a start of 90
            // and a draw of 30, bytes 90 to 99 are written. For an empty file start and end are
            // both 0 and the loop does nothing.
            for (size_t i = at(), end = std::min(bytes.size(), i + gRandom() % 64); i < end; ++i) {
                bytes[i] = uint8_t(gRandom());
            }
            break;
    }
    return bytes;
}

// A program that cannot start (status 127: not found, not executable)
// ends the whole run at once: every case after it would fail the same way
// and say nothing of the program's edges.
Outcome launched(const std::vector<std::string>& args, const RunOptions& options = {}) {
    Outcome run = edges::run(args, options);
    if (run.status == 127) {
        std::fprintf(stderr, "torture: %s cannot start (status 127): %s\n", args.front().c_str(),
                     run.err.c_str());
        // Ends here without main's report, so the tallies gathered so far are not printed.
        std::exit(1);
    }
    return run;
}

// Runs one of the built programs by its bare name: the full path goes in front of the arguments,
// where launched() expects the program.
Outcome tool(const std::string& name, std::vector<std::string> args, RunOptions options = {}) {
    args.insert(args.begin(), edges::program(name.c_str()));
    // A value of 20 becomes 30 even if a caller set it on purpose; other values pass unchanged.
    if (options.seconds == 20) {
        options.seconds = 30;
    }
    return launched(args, options);
}

// Loads in this process, not in a child, and so gives the verdict the programs' results are
// compared with. The reset keeps the song loaded before from bearing on this one; the new song
// then stays in the global state until the next call.
bool editorLoads(const std::string& path) {
    vorbix::resetProgramState();
    return vorbix::loadSong(path.c_str());
}

// Asks for eight bytes although it compares four, so a shorter file has no magic whatever it
// starts with. The size test comes first, as it guards the reads after it.
bool hasMagic(const Bytes& bytes) {
    return bytes.size() >= 8 && std::memcmp(bytes.data(), "VBX", 3) == 0 && bytes[3] == 0x10;
}

// Looks at the names directly in the folder, not in folders below it. The bool adds 1 for each
// name the file code itself recognises as its temporary.
int temporariesIn(const std::string& folder) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        n += vorbix::isSafeWriteTemporary(entry.path().filename().string());
    }
    return n;
}

// --- Mutated songs through the editor's loader, the editor and vbxtool --------

void mutatedSongs(int mutants) {
    ScratchDir dir;
    const std::vector<Bytes> seeds = {
        readBytes(edges::fixture("demo.vbx")), readBytes(edges::fixture("one_note.vbx")),
        readBytes(edges::fixture("largest.vbx")), readBytes(edges::fixture("second_form.vbx"))};
    const size_t playerBytes = fs::file_size(gBuildDir + "/playvbx.prg");
    int refused = 0;
    for (int i = 0; i < mutants; ++i) {
        // The seeds take turns: mutants 0, 4 and 8 come from demo.vbx, 1, 5 and 9 from
        // one_note.vbx.
        const Bytes bytes = mutate(seeds[size_t(i) % seeds.size()]);
        const std::string song = dir.file("m.vbx");
        writeBytes(song, bytes);
        const bool editor = editorLoads(song);
        refused += !editor;
        const std::string why = vorbix::checkSongFile(bytes.data(), bytes.size());
        // Two ways to the same verdict: loadSong's result, and the check's message, where empty
        // means accepted. They must agree on every mutant, whichever way it goes.
        count("song: editor loader and its check agree", editor == why.empty(),
              "mutant " + std::to_string(i));
        // vbxtool exports exactly what the editor loads (and has the magic):
        // the song as the editor takes it, which must fit beside the player.
        std::vector<std::string> skipped;
        const size_t asLoaded =
            vorbix::songFileAsLoaded(bytes.data(), bytes.size(), skipped).size();
        const bool fits = asLoaded + playerBytes <= size_t(vorbix::PlayerAndSongMaxBytes);
        // The tool must accept a file only when all these hold. The editor's own verdict is not
        // enough: the magic and the size limit are asked for separately, and `fits` is added where
        // the runs are judged.
        const bool expected =
            editor && hasMagic(bytes) && bytes.size() <= size_t(vorbix::SongFileLargestBytes);
        for (const char* kind : {"nes", "nsf"}) {
            const std::string out = dir.file("out");
            // Without this, a file written for the kind before would still be there and make a
            // clean refusal look like one that left output behind.
            fs::remove(out);
            const Outcome run = tool("vbxtool", {kind, song, out});
            // Success must come exactly when it is expected. A refusal must be status 1 with one
            // line of error and no output file; another status, as after a crash, fails the case
            // either way.
            const bool ok = !run.timedOut && (run.status == 0 || run.status == 1) &&
                            (run.status == 0) == (expected && fits) &&
                            (run.status == 0 || (lines(run.err) == 1 && !fs::exists(out)));
            count(std::string("song: vbxtool ") + kind, ok,
                  "mutant " + std::to_string(i) + " status " + std::to_string(run.status) +
                      " editor " + std::to_string(editor) + ": " + run.err.substr(0, 200));
        }
        if (i % 10 == 0) {
            const std::string out = dir.file("out.wav");
            fs::remove(out);
            const Outcome run = tool("vbxtool", {"wav", song, out, "--seconds", "0.2"});
            const bool ok = !run.timedOut && (run.status == 0) == (expected && fits) &&
                            (run.status == 0 || !fs::exists(out));
            count("song: vbxtool wav", ok,
                  "mutant " + std::to_string(i) + ": " + run.err.substr(0, 200));
        }
        // Five shares no factor with the four seeds, so these turns reach all of them: mutants 0,
        // 5, 10 and 15 come from seeds 0, 1, 2 and 3.
        if (i % 5 == 0) {
            // Through the whole editor: load it, type a note, save it again.
            writeText(dir.file("s.script"),
                      "key L lctrl\ntype m.vbx\nkey Space\nkey Z\nkey S lctrl\ntype back.vbx\n"
                      "key Esc\nkey Y\n");
            // The check below loads back.vbx, and one left by an earlier mutant would pass for a
            // save that never happened.
            fs::remove(dir.file("back.vbx"));
            RunOptions options;
            options.directory = dir.path();
            const Outcome run = launched({edges::program("vorbix-replay"), "s.script"}, options);
            // "Apa!" must be in the output exactly when the loader refused the mutant. The save
            // must load again in both cases, so the editor has to stay usable after a refused
            // load.
            const bool ok = !run.timedOut && run.status == 0 && editorLoads(dir.file("back.vbx")) &&
                            (run.out.find("Apa!") != std::string::npos) == !editor;
            count("song: through the editor", ok,
                  "mutant " + std::to_string(i) + " status " + std::to_string(run.status) + " " +
                      run.err.substr(0, 200));
        }
    }
    std::printf("mutated songs: %d of %d refused by the editor's loader\n", refused, mutants);
}

// --- Mutated images through runnes --------------------------------------------

void mutatedImages(int mutants) {
    int refused = 0;
    ScratchDir dir;
    const std::string image = dir.file("demo.nes");
    tool("vbxtool", {"nes", edges::fixture("demo.vbx"), image});
    const Bytes original = readBytes(image);
    for (int i = 0; i < mutants; ++i) {
        Bytes bytes = original;
        // Even turns change only the header, so the rest of the image stays good and the header's
        // values are what is tried; odd turns may change any part.
        if (i % 2 == 0) {
            // The header: its sizes, mapper, NES 2.0 bytes, byte 9 and the rest.
            for (int k = 0, n = 1 + int(gRandom() % 3); k < n; ++k) {
                // 4 plus 0 to 11 gives bytes 4 to 15; the first four are left alone. The same byte
                // may be drawn twice.
                bytes[4 + gRandom() % 12] = uint8_t(gRandom());
            }
        } else {
            bytes = mutate(original);
        }
        writeBytes(dir.file("m.nes"), bytes);
        const Outcome run =
            tool("runnes", {"--wav", dir.file("o.wav"), "--seconds", "0.1", dir.file("m.nes")});
        // Either verdict is accepted, since nothing here works out which mutants should run. What
        // counts is the manner: no hang, status 0 or 1, and for a refusal one line that begins
        // with the program's name.
        const bool ok =
            !run.timedOut && (run.status == 0 || run.status == 1) &&
            (run.status == 0 || (lines(run.err) == 1 && run.err.rfind("runnes: ", 0) == 0));
        refused += run.status != 0;
        count("image: runnes", ok,
              "mutant " + std::to_string(i) + " status " + std::to_string(run.status) + ": " +
                  run.err.substr(0, 200));
    }
    std::printf("mutated images: %d of %d refused by runnes\n", refused, mutants);
}

// --- Saves under faults ---------------------------------------------------------

// A save by the editor of the song in `load` as `name`, in `folder`.
Outcome editorSave(const std::string& folder, const std::string& load, const std::string& name) {
    // The script lies elsewhere: the folder may be full or read-only.
    static const ScratchDir scripts;
    // One folder serves all calls and the script is overwritten each time. That works because the
    // calls come one after another, each run ending before the next script is written.
    const std::string script = scripts.file("save.script");
    writeText(script, "key L lctrl\ntype " + load + "\nkey Space\nkey S lctrl\ntype " + name +
                          "\nkey Space\nkey Esc\nkey Y\n");
    RunOptions options;
    // `load` and `name` are typed as they are, so relative names are looked up in this folder.
    options.directory = folder;
    return launched({edges::program("vorbix-replay"), script}, options);
}

void fullFilesystem() {
    ScratchDir dir;
    const std::string mountPoint = dir.file("small");
    fs::create_directory(mountPoint);
    // Mounting needs privileges an ordinary user lacks, so this failure is expected on many
    // machines and is not counted as one.
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) {
        std::printf(
            "full filesystem: no tmpfs can be mounted here (%s); a file size limit "
            "stands in\n",
            std::strerror(errno));
        // The same failure of write(): EFBIG instead of ENOSPC.
        writeBytes(dir.file("song.vbx"), readBytes(edges::fixture("demo.vbx")));
        // Past the limit the system sends XFSZ, which would kill the program; ignored, it lets
        // write() fail with EFBIG instead. An ignored signal stays ignored through exec. The first
        // argument after the script is $0, here the path of vbxtool.
        const Outcome run =
            launched({"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 4; exec \"$0\" nes \"$1\" \"$2\"",
                      edges::program("vbxtool"), dir.file("song.vbx"), dir.file("song.nes")});
        count("fault: full filesystem", run.status == 1 && !fs::exists(dir.file("song.nes")));
        return;
    }
    const Bytes old = readBytes(edges::fixture("demo.vbx"));
    writeBytes(mountPoint + "/big.vbx", readBytes(edges::fixture("largest.vbx")));
    // The targets are written while there is still room. The cases then check that a failed save
    // leaves the old bytes in place, not just that it fails.
    writeBytes(mountPoint + "/song.vbx", old);
    writeBytes(mountPoint + "/out.nes", {1, 2, 3});
    writeBytes(mountPoint + "/out.wav", {4, 5, 6});
    // Fill what is left but a little.
    for (size_t size = 65536; size >= 512; size /= 2) {
        for (int k = 0; k < 64; ++k) {
            const std::string filler =
                mountPoint + "/fill" + std::to_string(size) + "-" + std::to_string(k);
            std::string error;
            const Bytes bytes(size, 0);
            if (!vorbix::writeWholeFile(filler, bytes.data(), bytes.size(), error)) {
                break;
            }
        }
    }
    const Outcome save = editorSave(mountPoint, "big.vbx", "song.vbx");
    // The editor itself ends with status 0; the failed save shows only as "Apa!" in its output.
    // The old song must be unchanged and no temporary may remain.
    count("fault: full filesystem, editor save",
          save.status == 0 && save.out.find("Apa!") != std::string::npos &&
              readBytes(mountPoint + "/song.vbx") == old && temporariesIn(mountPoint) == 0,
          save.out + save.err);
    const Outcome nes =
        tool("vbxtool", {"nes", edges::fixture("demo.vbx"), mountPoint + "/out.nes"});
    count("fault: full filesystem, vbxtool",
          nes.status == 1 && readBytes(mountPoint + "/out.nes") == Bytes{1, 2, 3} &&
              temporariesIn(mountPoint) == 0,
          nes.err);
    const std::string image = dir.file("demo.nes");
    // Made outside the full folder, so that in the next run only writing the sound meets the lack
    // of space.
    tool("vbxtool", {"nes", edges::fixture("demo.vbx"), image});
    const Outcome render =
        tool("runnes", {"--wav", mountPoint + "/out.wav", "--seconds", "2", image});
    count("fault: full filesystem, runnes --wav",
          render.status == 1 && readBytes(mountPoint + "/out.wav") == Bytes{4, 5, 6} &&
              temporariesIn(mountPoint) == 0,
          render.err);

    // Read-only: the same folder remounted so.
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0) {
        const Outcome ro = editorSave(mountPoint, "big.vbx", "song.vbx");
        count("fault: read-only filesystem, editor save",
              ro.status == 0 && ro.out.find("Apa!") != std::string::npos &&
                  readBytes(mountPoint + "/song.vbx") == old,
              ro.out + ro.err);
        const Outcome rnes =
            tool("vbxtool", {"nes", edges::fixture("demo.vbx"), mountPoint + "/out.nes"});
        count("fault: read-only filesystem, vbxtool",
              rnes.status == 1 && readBytes(mountPoint + "/out.nes") == Bytes{1, 2, 3}, rnes.err);
    }
    ::umount2(mountPoint.c_str(), MNT_DETACH);
}

// A reader of `pipe`, there before the writer comes: it waits up to 10 s for
// the first bytes, takes `bytes` of them and goes.
std::thread readAndGo(const std::string& pipe, size_t bytes) {
    // With O_NONBLOCK a pipe opens for reading at once, without waiting for a writer, and it is
    // opened here, before the thread starts, so the reader is there when the caller launches the
    // writer. O_CLOEXEC keeps the launched program from inheriting this end, which would leave the
    // pipe with a reader after the thread closes it.
    const int fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return std::thread([fd, bytes] {
        if (fd < 0) {
            return;
        }
        pollfd ready = {fd, POLLIN, 0};
        // With `bytes` 0 the reader goes at once. Otherwise the wait ends after 10000 ms at the
        // latest, so the caller's join() returns even if nothing is ever written.
        if (bytes > 0 && ::poll(&ready, 1, 10000) == 1) {
            std::vector<char> some(bytes);
            (void)::read(fd, some.data(), bytes);
        }
        ::close(fd);
    });
}

void pipesDevicesLinks(int rounds) {
    ScratchDir dir;
    writeBytes(dir.file("demo.vbx"), readBytes(edges::fixture("demo.vbx")));
    const std::string image = dir.file("demo.nes");
    tool("vbxtool", {"nes", edges::fixture("demo.vbx"), image});
    for (int i = 0; i < rounds; ++i) {
        // A pipe whose reader takes a byte and goes.
        const std::string pipe = dir.file("p");
        // Each round makes its pipe anew, so a program that replaced it with a plain file fails
        // its own case and not those of later rounds.
        fs::remove(pipe);
        ::mkfifo(pipe.c_str(), 0600);
        std::thread reader = readAndGo(pipe, 1);
        const Outcome save = editorSave(dir.path(), "demo.vbx", "p");
        reader.join();
        // The reader may also have gone only after the whole song was in
        // the pipe's buffer: then the save is whole, as far as the pipe goes.
        count("fault: pipe whose reader goes, editor save",
              save.status == 0 && !save.timedOut && fs::is_fifo(pipe), save.err);
        // This reader may be gone before vbxtool opens the pipe or only after it has written, so
        // both statuses are right; only a hang, a crash or a replaced pipe fails.
        std::thread reader2 = readAndGo(pipe, 0);
        const Outcome nes = tool("vbxtool", {"nes", dir.file("demo.vbx"), pipe});
        reader2.join();
        count("fault: pipe whose reader goes, vbxtool",
              !nes.timedOut && (nes.status == 0 || nes.status == 1) && fs::is_fifo(pipe), nes.err);
        // More sound than a pipe holds: the write meets the reader's going.
        std::thread reader3 = readAndGo(pipe, 100);
        const Outcome wav = tool("runnes", {"--wav", pipe, "--seconds", "2", image});
        reader3.join();
        count("fault: pipe whose reader goes, runnes --wav",
              !wav.timedOut && wav.status == 1 && lines(wav.err) == 1 && fs::is_fifo(pipe),
              wav.err);
        // A plain open of a pipe for writing waits until a reader comes. None does here, so the
        // tool must give up by itself with status 1 before the time limit.
        const Outcome noReader = tool("vbxtool", {"nes", dir.file("demo.vbx"), pipe});
        count("fault: pipe without a reader, vbxtool",
              !noReader.timedOut && noReader.status == 1 && fs::is_fifo(pipe), noReader.err);
        const Outcome pipeIn = tool("runnes", {pipe});
        count("fault: pipe as runnes' image", !pipeIn.timedOut && pipeIn.status == 1, pipeIn.err);
    }
    // Devices.
    for (const char* device : {"/dev/null", "/dev/full"}) {
        if (!fs::is_character_file(device)) {
            continue;
        }
        // /dev/full fails every write for lack of space and /dev/null takes everything, hence the
        // statuses 1 and 0 below. Both must still be devices afterwards: a save that renames a new
        // file over its target would replace them.
        const bool full = std::string(device) == "/dev/full";
        const Outcome nes = tool("vbxtool", {"nes", dir.file("demo.vbx"), device});
        const Outcome nsf = tool("vbxtool", {"nsf", dir.file("demo.vbx"), device});
        const Outcome wav = tool("runnes", {"--wav", device, "--seconds", "0.2", image});
        for (const Outcome* run : {&nes, &nsf, &wav}) {
            count("fault: device output",
                  run->status == (full ? 1 : 0) && fs::is_character_file(device),
                  std::string(device) + ": " + run->err);
        }
    }
    // Links: followed, kept.
    fs::create_directory(dir.file("real"));
    writeBytes(dir.file("real/t.vbx"), {1});
    // The link's target is relative to the link's own folder. Renaming a new file over the link
    // would make l.vbx a plain file and leave the single byte in real/t.vbx; the check looks at
    // both.
    fs::create_symlink("real/t.vbx", dir.file("l.vbx"));
    const Outcome link = editorSave(dir.path(), "demo.vbx", "l.vbx");
    count("fault: link, editor save",
          link.status == 0 && fs::is_symlink(dir.file("l.vbx")) &&
              editorLoads(dir.file("real/t.vbx")),
          link.err);
    const Outcome input = tool("vbxtool", {"nes", dir.file("demo.vbx"), dir.file("demo.vbx")});
    count("fault: output is the input", input.status == 1 && editorLoads(dir.file("demo.vbx")),
          input.err);
    const Outcome wavOverImage = tool("runnes", {"--wav", image, "--seconds", "0.2", image});
    // The size is that of the image made from demo.vbx above. If that export changes its size,
    // this number has to change with it.
    count("fault: output is the input",
          wavOverImage.status != 0 && readBytes(image).size() == 40976, wavOverImage.err);
}

// --- kill -9 during saves ------------------------------------------------------

void killedSaves(int kills) {
    ScratchDir dir;
    std::string script;
    // Saves that alternate between two songs of different sizes.
    for (int i = 0; i < 60; ++i) {
        // A note is set before one save and deleted before the next. All 60 saves go to the same
        // name, so all but the first replace an existing file.
        script += (i % 2 == 0 ? "key Z\n" : "key Delete\n");
        script += "key S lctrl\ntype song.vbx\n";
    }
    script += "key Esc\nkey Y\n";
    writeText(dir.file("k.script"), script);
    // One run to the end measures how long the saves take, so that the kills
    // land among them.
    const auto started = std::chrono::steady_clock::now();
    RunOptions whole;
    whole.directory = dir.path();
    const Outcome full = launched({edges::program("vorbix-replay"), "k.script"}, whole);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - started)
                          .count();
    count("kill -9 during saves: the run without a kill", full.status == 0, full.err);
    // Removed once, not before each kill: when a save has succeeded, the file stays for the turns
    // after it, and those kills hit saves over an existing song.
    fs::remove(dir.file("song.vbx"));
    int temporariesAtKill = 0;
    int savedBeforeKill = 0;
    for (int i = 0; i < kills; ++i) {
        // Forked here rather than through launched(), which returns only when the program has
        // ended; the kill needs the process while it runs.
        const pid_t child = ::fork();
        if (child == 0) {
            ::chdir(dir.path().c_str());
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            const std::string replay = edges::program("vorbix-replay");
            ::execl(replay.c_str(), replay.c_str(), "k.script", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The delay lies between a tenth of the measured time and all of it: with 600000
        // microseconds it is 60000 plus 0 to 540000. The first tenth is left out, and the + 1 also
        // keeps the divisor above zero.
        std::this_thread::sleep_for(std::chrono::microseconds(
            span / 10 + int64_t(gRandom() % uint64_t(span * 9 / 10 + 1))));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // Read only after waitpid: the child is gone by then, so nothing changes the folder while
        // it is examined.
        const bool present = fs::exists(dir.file("song.vbx"));
        savedBeforeKill += present;
        // No file counts as whole, since a kill may come before the first save is done. A file
        // that is there must load completely.
        const bool whole = !present || editorLoads(dir.file("song.vbx"));
        // Has to be counted before the save below, which clears such files away. The number is
        // only reported and is no failure in itself.
        const int left = temporariesIn(dir.path());
        temporariesAtKill += left;
        // The next save in that folder takes what a kill between naming the
        // new file and renaming it left.
        std::string error;
        const Bytes one = {1};
        vorbix::writeWholeFile(dir.file("other"), one.data(), one.size(), error);
        count("kill -9 during saves: file whole", whole, "kill " + std::to_string(i));
        count("kill -9 during saves: no temporary left after the next save",
              temporariesIn(dir.path()) == 0, "kill " + std::to_string(i));
    }
    std::printf(
        "kill -9 during saves: 60 saves take %.0f ms; song.vbx there after %d of %d "
        "kills; %d temporaries seen right after a kill (between naming and renaming), "
        "before the next save\n",
        double(span) / 1000, savedBeforeKill, kills, temporariesAtKill);
}

// --- Closed standard outputs ---------------------------------------------------

void closedOutputs(int rounds) {
    ScratchDir dir;
    fs::create_directory(dir.file("bin"));
    // A script in place of runnes that prints 20000 lines, about 109 KB. The PATH below puts its
    // folder first, so a lookup of runnes by name finds this one.
    writeText(dir.file("bin/runnes"), "#!/bin/sh\nseq 1 20000\n");
    ::chmod(dir.file("bin/runnes").c_str(), 0755);
    // The script also saves into a folder that is not made here. The editor must still end with
    // status 0.
    writeText(dir.file("p.script"),
              "key Z\nkey Enter\nkey S lctrl\ntype nope/x.vbx\nkey Space\n"
              "key Esc\nkey Y\n");
    for (int i = 0; i < rounds; ++i) {
        RunOptions options;
        options.closedStdout = true;
        // Rounds 0, 2 and so on close only standard output, the odd ones standard error too.
        options.closedStderr = i % 2 == 1;
        options.directory = dir.path();
        options.environment = {"PATH=" + dir.file("bin") + ":/usr/bin:/bin"};
        const Outcome play = launched({edges::program("vorbix-replay"), "p.script"}, options);
        count("closed output: editor plays and reports", play.status == 0,
              "status " + std::to_string(play.status));
        RunOptions closed;
        closed.closedStdout = true;
        closed.closedStderr = true;
        // Neither none.vbx nor none.nes is ever made, so both tools must fail with status 1, the
        // status being all they can report with both outputs closed.
        count(
            "closed output: vbxtool",
            tool("vbxtool", {"nes", dir.file("none.vbx"), dir.file("o.nes")}, closed).status == 1);
        count("closed output: runnes", tool("runnes", {dir.file("none.nes")}, closed).status == 1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vorbix_torture BUILD_DIR FIXTURES_DIR [SCALE]\n");
        return 2;
    }
    // Absolute: the cases run the programs from folders of their own.
    gBuildDir = fs::absolute(argv[1]).string();
    gFixtures = fs::absolute(argv[2]).string();
    for (const char* program : {"vorbix-replay", "vbxtool", "runnes", "playvbx.prg"}) {
        const std::string path = gBuildDir + "/" + program;
        // playvbx.prg is only read, never run here, so it needs just read permission. It is told
        // apart by its first letter: another program beginning with p would not be tested for
        // execution.
        if (::access(path.c_str(), program[0] == 'p' ? R_OK : X_OK) != 0) {
            std::fprintf(stderr, "torture: %s is missing: build first\n", path.c_str());
            return 1;
        }
    }
    const double scale = argc > 3 ? std::atof(argv[3]) : 1.0;
    // Rounds down but never below 1: with SCALE 0.01, 5000 becomes 50 and 20 becomes 1. A SCALE
    // that isn't a number reads as 0 and gives one round of each.
    const auto scaled = [scale](int n) { return std::max(1, int(n * scale)); };
    // A write to a pipe without a reader then returns an error instead of ending this process. The
    // setting passes through fork and exec unless something on the way sets it back.
    std::signal(SIGPIPE, SIG_IGN);
    // Line by line even into a file or pipe, so progress shows at once and no finished line waits
    // in the buffer when killedSaves forks.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The editors run here keep their recovery copies in a folder of this run.
    const ScratchDir state;
    ::setenv("XDG_STATE_HOME", state.path().c_str(), 1);
    // Must come before mutatedSongs, the first to load songs in this process.
    if (!vorbix::initSong()) {
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    std::printf("torture: %s ...\n", "mutatedSongs");
    mutatedSongs(scaled(5000));
    std::printf("torture: %s ...\n", "mutatedImages");
    mutatedImages(scaled(1000));
    std::printf("torture: %s ...\n", "fullFilesystem");
    fullFilesystem();
    std::printf("torture: %s ...\n", "pipesDevicesLinks");
    pipesDevicesLinks(scaled(20));
    std::printf("torture: %s ...\n", "killedSaves");
    killedSaves(scaled(200));
    std::printf("torture: %s ...\n", "closedOutputs");
    closedOutputs(scaled(20));

    int failures = 0;
    int cases = 0;
    for (const std::string& kind : gOrder) {
        const Tally& t = gTallies[kind];
        std::printf("%-62s %6d cases %4d failures\n", kind.c_str(), t.cases, t.failures);
        for (const std::string& example : t.examples) {
            std::printf("    failed: %s\n", example.c_str());
        }
        failures += t.failures;
        cases += t.cases;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("torture: %d cases, %d failures, %.0f s\n", cases, failures, seconds);
    // Only counted cases decide the status; the refused mutants and the temporaries seen after
    // kills do not.
    return failures == 0 ? 0 : 1;
}
