// The demo pieces, entered from public-domain scores. Pitches are absolute (c' = middle C),
// one bar between bar checks, so each bar can be read against the printed page.

#include "Piece.h"

#include <map>
#include <sstream>

namespace orbelo::demo {

namespace {

// J. S. Bach, Invention No. 1 in C major, BWV 772 (1723), complete, ornaments left out.
Piece invention() {
    // Meter {4, 4, 0} means numerator, denominator and pickup ticks; group and priority are copied
    // into the play list entry.
    Piece p;
    p.file = "bach-invention-1.mid";
    p.title = "インヴェンション第1番";
    p.trackTitle = "Invention No. 1 in C major, BWV 772";
    p.composer = "Johann Sebastian Bach (1685-1750)";
    p.meter = {4, 4, 0};
    p.bpm = 72;
    p.group = 1;
    p.priority = 1;
    // Each bar line is a bar check, so a miscounted bar fails parsing with that bar named. Both
    // hands must also end on the same tick, or renderPiece rejects the piece.
    const char* right = R"(\f
        r16 c'16 d' e' f' d' e' c' g'8 c'' b' c'' |
        d''16 g' a' b' c'' a' b' g' d''8 g'' f'' g'' |
        e''16 a'' g'' f'' e'' g'' f'' a'' g'' f'' e'' d'' c'' e'' d'' f'' |
        e'' d'' c'' b' a' c'' b' d'' c'' b' a' g' fis' a' g' b' |
        a'8 d' c''8. d''16 b' a' g' fis' e' g' fis' a' |
        g' b' a' c'' b' d'' c'' e'' d'' b'32 c'' d''16 g'' b'8 a'16 g' |
        g'8 r r4 r16 g' a' b' c'' a' b' g' |
        fis'8 r r4 r16 a' b' c'' d'' b' c'' a' |
        b'8 r r4 r16 d'' c'' b' a' c'' b' d'' |
        c''8 r r4 r16 e'' d'' c'' b' d'' cis'' e'' |
        d''8 cis'' d'' e'' f'' a' b' cis'' |
        d'' fis' gis' a' b' c'' d''4~ |
        d''16 e' fis' gis' a' fis' gis' e' e'' d'' c'' e'' d'' c'' b' d'' |
        c'' a'' gis'' b'' a'' e'' f'' d'' gis' f'' e'' d'' c''8 b'16 a' |
        a' a'' g'' f'' e'' g'' f'' a'' g''2~ |
        g''16 e'' f'' g'' a'' f'' g'' e'' f''2~ |
        f''16 g'' f'' e'' d'' f'' e'' g'' f''2~ |
        f''16 d'' e'' f'' g'' e'' f'' d'' e''2~ |
        e''16 c'' d'' e'' f'' d'' e'' c'' d'' e'' f'' g'' a'' f'' g'' e'' |
        f'' g'' a'' b'' c''' a'' b'' g'' c'''8 g'' e'' d''16 c'' |
        c'' bes' a' g' f' a' g' bes' a' b' c'' e' d' c'' f' b' |
        <e' g' c''>1 |)";
    // Durations carry over, so `r16 c d e` are all sixteenths. The closing <c, c>1 matches the
    // right hand's whole-note chord, so both voices end together.
    const char* left = R"(\f
        r2 r16 c d e f d e c |
        g8 g, r4 r16 g a b c' a b g |
        c'8 b c' d' e' g a b |
        c' e fis g a b c'4~ |
        c'16 d e fis g e fis d g8 b, c d |
        e fis g e b,8. c16 d8 d, |
        r16 g, a, b, c a, b, g, d8 g fis g |
        a16 d e fis g e fis d a8 d' c' d' |
        g16 g' f' e' d' f' e' g' f'8 e' f' d' |
        e'16 a' g' f' e' g' f' a' g'8 f' g' e' |
        f'16 bes' a' g' f' a' g' bes' a' g' f' e' d' f' e' g' |
        f' e' d' c' b d' c' e' d' c' b a gis b a c' |
        b8 e d'8. e'16 c' b a g fis a gis b |
        a c' b d' c' e' d' f' e'8 a e' e |
        a8 a, r4 r16 e' d' c' b d' cis' e' |
        d'2~ d'16 a b c' d' b c' a |
        b2~ b16 d' c' b a c' b d' |
        c'2~ c'16 g a bes c' a bes g |
        a8 bes a g f d' c' bes |
        a f' e' d' e'16 d e f g e f d |
        e8 c d e f16 d e f g8 g, |
        <c, c>1 |)";
    // Fields follow Part's order: name, program (6 is Harpsichord in General MIDI's 0-based list),
    // channel, volume, pan, reverb, loudness, gate, pedal and voices. Pans of 76 and 52 set the
    // hands either side of centre 64, and the left hand plays 4 velocity steps softer.
    Part rh{"Right hand", 6, 0, 127, 76, 30, 0, 0.9, false, {right}};
    Part lh{"Left hand", 6, 1, 127, 52, 30, -4, 0.9, false, {left}};
    p.parts = {rh, lh};
    return p;
}

// E. Satie, Gymnopedie No. 1 (1888), the first part (bars 1-39).
Piece gymnopedie() {
    Piece p;
    p.file = "satie-gymnopedie-1.mid";
    p.title = "ジムノペディ第1番";
    p.trackTitle = "Gymnopedie No. 1 (first part)";
    p.composer = "Erik Satie (1866-1925)";
    // Two sharps and 3/4 with no pickup, so every bar below lasts a dotted half.
    p.meter = {3, 4, 0};
    p.bpm = 70;
    p.keySharps = 2;
    p.group = 2;
    p.priority = 1;
    // Melody, chords and bass must all end on the same tick; the first four bars rest while the
    // accompaniment plays its opening.
    const char* melody = R"(\mf
        r2. | r2. | r2. | r2. |
        r4 fis''4 a'' | g'' fis'' cis'' | b' cis'' d'' | a'2. |
        fis'2.~ | fis'2.~ | fis'2.~ | fis'2. |
        r4 fis''4 a'' | g'' fis'' cis'' | b' cis'' d'' | a'2. |
        cis''2. | fis''2. | e'2.~ | e'2.~ | e'2. |
        a'4 b' c'' | e'' d'' b' | d'' c'' b' | d''2.~ | d''2 d''4 |
        e'' f'' g'' | a'' c'' d'' | e'' d'' b' | d''2.~ | d''2 d''4 |
        g''2. | fis''2. | b'4 a' b' | cis'' d'' e'' | cis'' d'' e'' |
        fis'2. | <c' e' a' c''>2. | <d' fis' a' d''>2. |)";
    // Each bar is a quarter rest followed by a half-note chord on beats two and three.
    const char* chords = R"(\mf
        r4 <b d' fis'>2 | r4 <a cis' fis'>2 | r4 <b d' fis'>2 | r4 <a cis' fis'>2 |
        r4 <b d' fis'>2 | r4 <a cis' fis'>2 | r4 <b d' fis'>2 | r4 <a cis' fis'>2 |
        r4 <b d' fis'>2 | r4 <a cis' fis'>2 | r4 <b d' fis'>2 | r4 <a cis' fis'>2 |
        r4 <b d' fis'>2 | r4 <a cis' fis'>2 | r4 <b d' fis'>2 | r4 <a cis' fis'>2 |
        r4 <a cis' fis'>2 | r4 <b d' fis'>2 | r4 <g b>2 | r4 <b d' g'>2 | r4 <f a d'>2 |
        r4 <a c' e'>2 | r4 <g b e'>2 | r4 <d g b e'>2 | r4 <c e a d'>2 | r4 <c fis a d'>2 |
        r4 <a c' f'>2 | r4 <a c' e'>2 | r4 <d g b e'>2 | r4 <c e a d'>2 | r4 <c fis a d'>2 |
        r4 <b e' g'>2 | r4 <a cis' fis'>2 | r4 <b d' fis'>2 | r4 <cis' e' a'>2 |
        r4 <a cis' fis' a'>2 |
        r4 <b, a d'> <e b d' g'> | r2. | r2. |)";
    // A bare note keeps the previous dotted half, so `d` fills one bar. Every bass note is below
    // MIDI 60 and on a downbeat, so each bar gets the sustain pedal of the accompaniment part.
    const char* bass = R"(\mf
        g,2. | d | g, | d | g, | d | g, | d |
        g, | d | g, | d | g, | d | g, | d |
        fis, | b,, | e, | e, | d, |
        a,, | d, | d, | d, | d, | d, | d, | d, | d, | d, |
        e, | fis, | b,, | e, | e, |
        e, | <a, g> | <d, a, d> |)";
    Part rh{"Melody", 0, 0, 120, 70, 45, 14, 0.97, false, {melody}};
    // The accompaniment part holds two voices, bass first and then chords, written to one track on
    // channel 1 with pedal on. Program 0 is Acoustic Grand Piano.
    Part lh{"Accompaniment", 0, 1, 120, 56, 45, -2, 0.97, true, {bass, chords}};
    p.parts = {rh, lh};
    return p;
}

// "Sakura Sakura", Japanese traditional song (Edo period), melody on a koto with a second
// koto and soft strings beneath.
Piece sakura() {
    Piece p;
    p.file = "sakura-sakura.mid";
    p.title = "さくらさくら";
    p.trackTitle = "Sakura Sakura (Japanese traditional)";
    p.composer = "Traditional";
    p.meter = {4, 4, 0};
    p.bpm = 63;
    p.group = 3;
    // Group 3 and priority 2 are shared with Greensleeves.
    p.priority = 2;
    const char* melody = R"(\mf
        a'4 a' b'2 | a'4 a' b'2 |
        a'4 b' c'' b' | a' b'8 a' f'2 |
        e'4 c' e' f' | e' e'8 c' b2 |
        a'4 b' c'' b' | a' b'8 a' f'2 |
        e'4 c' e' f' | e' e'8 c' b2 |
        a'4 a' b'2 | a'4 a' b'2 |
        e'4 f' b'8 a' f'4 | e'1 |)";
    // Two-note chords in halves; after the first chord of the piece, the `2` carries through every
    // later chord.
    const char* koto2 = R"(\mp
        <a e'>2 <b e'> | <a e'> <b e'> |
        <a e'> <c' e'> | <a e'> <f a> |
        <e b> <a c'> | <e b> <b, e> |
        <a e'> <c' e'> | <a e'> <f a> |
        <e b> <a c'> | <e b> <b, e> |
        <a e'> <b e'> | <a e'> <b e'> |
        <e b> <f a> | <e, b, e>1 |)";
    // Sustained fifths in whole notes below the kotos, with \p making this the softest voice.
    const char* strings = R"(\p
        <a, e>1 | <a, e> | <a, e> | <f, c> |
        <e, b,> | <e, b,> | <a, e> | <f, c> |
        <e, b,> | <e, b,> | <a, e> | <a, e> |
        <a, e>2 <f, c> | <e, b,>1 |)";
    // Program 107 is Koto and 49 is String Ensemble 2 in General MIDI's 0-based list. A gate of
    // 1.0 lets the koto notes sound their full written length.
    Part koto{"Koto", 107, 0, 127, 64, 50, 8, 1.0, false, {melody}};
    Part second{"Koto 2", 107, 1, 112, 40, 50, -4, 1.0, false, {koto2}};
    Part pad{"Strings", 49, 2, 84, 88, 60, -10, 0.98, false, {strings}};
    p.parts = {koto, second, pad};
    return p;
}

// Writes a waltz accompaniment (bass on the first beat, the chord on the second and third)
// for a list of chord names, one a bar; "-" is a bar of rest, "!" a final held chord.
std::string waltz(std::string_view chordsByBar, std::string_view finalChord) {
    // Maps a chord name to its bass note and three-note chord. A name missing from the map makes
    // shapes.at throw std::out_of_range.
    static const std::map<std::string, std::pair<std::string, std::string>> shapes{
        {"Am", {"a,", "<e a c'>"}}, {"C", {"c", "<e g c'>"}},   {"G", {"g,", "<d g b>"}},
        {"Em", {"e,", "<e g b>"}},  {"E", {"e,", "<e gis b>"}},
    };
    std::ostringstream out;
    std::istringstream in{std::string(chordsByBar)};
    std::string name;
    // Names are split on whitespace, so the line breaks and spacing of the list do not matter.
    while (in >> name) {
        if (name == "-") {
            out << "r2. | ";
            continue;
        }
        const auto& [bassNote, chord] = shapes.at(name);
        // The bass gets an explicit quarter and both chords inherit it, making each bar three
        // quarters: `Am` writes `a,4 <e a c'> <e a c'> | `.
        out << bassNote << "4 " << chord << " " << chord << " | ";
    }
    // The final chord must carry its own duration; a closing bar check follows it.
    out << finalChord << " |";
    return out.str();
}

// "Greensleeves", English traditional (16th century), flute over a nylon-string guitar.
Piece greensleeves() {
    Piece p;
    p.file = "greensleeves.mid";
    p.title = "グリーンスリーヴス";
    p.trackTitle = "Greensleeves (English traditional)";
    p.composer = "Traditional";
    // 3/4 with a quarter pickup of 480 ticks, so the first bar check comes after the opening a'4.
    p.meter = {3, 4, 480};
    p.bpm = 100;
    p.group = 3;
    p.priority = 2;
    // Static, so the string is built on the first call only. It has 32 bars after the pickup, with
    // \mf from bar 17.
    static const std::string melody = R"(\mp
        a'4 |
        c''2 d''4 | e''4. f''8 e''4 | d''2 b'4 | g'4. a'8 b'4 |
        c''2 a'4 | a'4. gis'8 a'4 | b'2 gis'4 | e'2 a'4 |
        c''2 d''4 | e''4. f''8 e''4 | d''2 b'4 | g'4. a'8 b'4 |
        c''4. b'8 a'4 | gis'4. fis'8 gis'4 | a'2. | a'2. |
        \mf g''2. | g''4. fis''8 e''4 | d''2 b'4 | g'4. a'8 b'4 |
        c''2 a'4 | a'4. gis'8 a'4 | b'2 gis'4 | e'2. |
        g''2. | g''4. fis''8 e''4 | d''2 b'4 | g'4. a'8 b'4 |
        c''4. b'8 a'4 | gis'4. fis'8 gis'4 | a'2. | a'2. |)";
    // 31 chord bars plus the final dotted-half chord give 32 bars, matching the melody, and r4
    // fills the pickup so both voices end on the same tick.
    static const std::string guitar = R"(\mp r4 | )" + waltz("Am C G Em Am E E Am "
                                                             "Am C G Em Am E Am Am "
                                                             "C Em G Em Am E E E "
                                                             "C Em G Em Am E Am",
                                                             "<a, e a c'>2.");
    // Program 73 is Flute and 24 is Acoustic Guitar (nylon) in General MIDI's 0-based list.
    Part flute{"Flute", 73, 0, 100, 72, 50, 4, 0.95, false, {melody}};
    Part gtr{"Guitar", 24, 1, 110, 56, 40, 0, 0.95, false, {guitar}};
    p.parts = {flute, gtr};
    return p;
}

// L. van Beethoven, "Fuer Elise", WoO 59 (1810): the theme with its repeat, the second
// strain and the theme again.
Piece furElise() {
    Piece p;
    p.file = "beethoven-fur-elise.mid";
    p.title = "エリーゼのために";
    p.trackTitle = "Fuer Elise, WoO 59 (opening)";
    p.composer = "Ludwig van Beethoven (1770-1827)";
    // 3/8 with an eighth pickup of 240 ticks, filled by `e''16 dis''` in the right hand and r8 in
    // the left. keySharps stays 0 and minorKey is set.
    p.meter = {3, 8, 240};
    p.bpm = 69;
    p.minorKey = true;
    p.group = 1;
    p.priority = 3;
    // Seven theme bars, each closed by a bar check. The eighth bar is appended at each use, so it
    // can lead back to the repeat or on to the next strain.
    const std::string themeRh = R"(
        e''16 dis'' e'' b' d'' c'' | a'8 r16 c' e' a' | b'8 r16 e' gis' b' |
        c''8 r16 e' e'' dis'' | e'' dis'' e'' b' d'' c'' | a'8 r16 c' e' a' |
        b'8 r16 e' c'' b' | )";
    const std::string themeLh = R"(
        r4. | a,16 e a r r8 | e,16 e gis r r8 |
        a,16 e a r r8 | r4. | a,16 e a r r8 |
        e,16 e gis r r8 | )";
    const std::string secondRh = R"(
        e''8. g'16 f'' e'' | d''8. f'16 e'' d'' | c''8. e'16 d'' c'' |
        b'8 r16 e' e'' r | r e'' e''' r r dis'' | e''8 r16 dis'' e'' dis'' | )";
    const std::string secondLh = R"(
        c16 g c' r r8 | g,16 g b r r8 | a,16 e a r r8 |
        e,16 e e' r r e' | e'' r r dis'' e'' r | r16 dis'' e'' r r8 | )";
    // Pickup, then the theme ending `a'4 e''16 dis''` back into the repeat, then the theme ending
    // `a'8 r16 b' c'' d''` into the second strain. The theme follows once more and a closing a'4.
    static const std::string right = R"(\mf e''16 dis'' | )" + themeRh + "a'4 e''16 dis'' | " +
                                     themeRh + "a'8 r16 b' c'' d'' | " + secondRh + themeRh +
                                     "a'4. |";
    // Follows the right hand bar for bar: r8 pickup, theme bars with their eighth-bar endings, the
    // second strain, the theme, and a closing held a chord.
    static const std::string left = R"(\mf r8 | )" + themeLh + "a,16 e a r r8 | " + themeLh +
                                    "a,16 e a r r8 | " + secondLh + themeLh + "a,16 e a4 |";
    Part rh{"Right hand", 0, 0, 127, 72, 40, 4, 0.95, false, {right}};
    Part lh{"Left hand", 0, 1, 120, 56, 40, -6, 0.95, true, {left}};
    p.parts = {rh, lh};
    return p;
}

} // namespace

// The list order here is the play list order. Groups 1, 2, 3, 3, 1 give three distinct groups.
std::vector<Piece> demoPieces() {
    return {invention(), gymnopedie(), sakura(), greensleeves(), furElise()};
}

} // namespace orbelo::demo
