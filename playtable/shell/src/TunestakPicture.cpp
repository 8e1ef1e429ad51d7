#include "CTunestakCtrl.h"

namespace orbelo::tunestak {

namespace {

// A play list card with a note under it, in colours of the 16-colour palette.
const char* const kPicture[] = {
    "20 20 5 1",
    ". c #C0C0C0",
    "# c #000000",
    "w c #FFFFFF",
    "b c #000080",
    "r c #800000",
    "....................",
    "..##############....",
    "..#wwwwwwwwwwww#....",
    "..#wbbbbbbbbbww#....",
    "..#wwwwwwwwwwww#....",
    "..#wbbbbbbbwwww#....",
    "..#wwwwwwwwwwww#....",
    "..#wbbbbbbbbbww#....",
    "..#wwwwwwwwwwww#....",
    "..#wbbbbbbwwwww#....",
    "..#wwwwwwwwwwww#....",
    "..##############....",
    "...........rr.......",
    "...........r.r......",
    "...........r..r.....",
    "...........r........",
    "........rrrr........",
    ".......rrrrr........",
    "........rrr.........",
    "....................",
};

} // namespace

QPixmap tunestakPicture() {
    return QPixmap(kPicture);
}

} // namespace orbelo::tunestak
