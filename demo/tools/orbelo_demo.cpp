// orbelo-demo: writes the demo pieces as Standard MIDI Files and the demo play list.
//
//   orbelo-demo FOLDER            the MIDI files and FOLDER/demo.obx; prints the list's path
//   orbelo-demo --listed-in DIR FOLDER
//                                 the same, the list naming the pieces in DIR (a package's
//                                 staging folder holds what DIR will)
//   orbelo-demo --list            the pieces: number, file, group, priority, title
//   orbelo-demo --notes N [BARS]  the notes of piece N's first BARS bars (default 4)

#include "DemoList.h"
#include "Piece.h"

#include <iostream>
#include <string>
#include <vector>

using namespace orbelo::demo;

namespace {

int usage(const char* problem) {
    if (problem)
        std::cerr << "orbelo-demo: " << problem << "\n";
    (problem ? std::cerr : std::cout)
        << "usage: orbelo-demo FOLDER           write the demo pieces and FOLDER/demo.obx\n"
           "       orbelo-demo --listed-in DIR FOLDER\n"
           "                                    the same, the list naming the pieces in DIR\n"
           "       orbelo-demo --list           list the pieces\n"
           "       orbelo-demo --notes N [BARS] print the notes of piece N's first bars\n";
    return problem ? 2 : 0;
}

bool readNumber(const std::string& s, int& n) {
    try {
        std::size_t used = 0;
        n = std::stoi(s, &used);
        return used == s.size();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::vector<Piece> pieces = demoPieces();
    if (args.empty())
        return usage("no folder given");
    if (args[0] == "--help" || args[0] == "-h")
        return usage(nullptr);
    if (args[0] == "--list") {
        for (std::size_t i = 0; i < pieces.size(); ++i)
            std::cout << i + 1 << "\t" << pieces[i].file << "\t" << pieces[i].group << "\t"
                      << pieces[i].priority << "\t" << pieces[i].title << "\n";
        return 0;
    }
    if (args[0] == "--notes") {
        int n = 0;
        int bars = 4;
        if (args.size() < 2 || !readNumber(args[1], n) || n < 1 ||
            n > static_cast<int>(pieces.size()))
            return usage("--notes needs a piece number from --list");
        if (args.size() > 2 && (!readNumber(args[2], bars) || bars < 1))
            return usage("--notes takes a number of bars from 1");
        std::cout << noteList(pieces[static_cast<std::size_t>(n - 1)], bars);
        return 0;
    }
    std::string listed;
    std::size_t at = 0;
    if (args[0] == "--listed-in") {
        if (args.size() != 3 || args[1].empty() || args[1][0] != '/')
            return usage("--listed-in needs an absolute folder, then the folder to write");
        listed = args[1];
        at = 2;
    }
    if (args.size() != at + 1 || args[at].starts_with("-"))
        return usage("unknown arguments");

    const WriteResult r = writeDemo(args[at], pieces, listed);
    if (!r.ok) {
        std::cerr << "orbelo-demo: " << r.error << "\n";
        return 1;
    }
    std::cout << r.listPath << "\n";
    return 0;
}
