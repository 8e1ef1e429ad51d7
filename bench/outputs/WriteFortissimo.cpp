// orbelo_write_fortissimo OUT.mid [SECONDS]: writes the worst case of the clip survey, all 16
// channels fortissimo (the piece of the synthesizer's level tests).

#include "FortissimoSong.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.mid [SECONDS]\n", argv[0]);
        return 2;
    }
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 4;
    const auto bytes = orbelo::out::test::fortissimoSong(seconds > 0 ? seconds : 4);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}
