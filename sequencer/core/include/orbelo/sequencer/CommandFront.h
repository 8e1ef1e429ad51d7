#pragma once
// The command-string front: "open ... alias X", "play X notify", "status X position" ...
// with text replies and completion notices, over one Player per alias.
//
// Time and tempo. Positions and the length are milliseconds of the song's own timeline (at
// the file's tempo). "status X tempo" reports the file's tempo at the current position in
// beats per minute. "set X tempo T" sets the playback speed factor T / B, where B is the
// tempo the last "status X tempo" reported (the file's tempo at the start while none was
// asked); the factor holds across the file's later tempo changes until the next
// "set X tempo" or close. So a caller that sends B scaled by its own factor gets that factor
// wherever in the piece it sends it, setting back the value just read changes nothing, and
// a query-then-set never compounds.
//
// Seeking. "seek X to MS" moves to MS milliseconds of that timeline (a value past the end is
// the end; "seek X to start" stops at the start as before). Playing goes on from there at
// once; paused or stopped stays so and the next play starts there. "status X position"
// reports the new place right away. The notes sounding are silenced; notes begun before the
// new place are not struck again, the channels get the file's state there (program, bank,
// controllers and pedals, parameters, bend) before the first note after it.
// Notices: a seek does not end the play. A pending "play X notify" keeps its notice, which
// still says 1 only when the piece plays to its end (from the new place; at once when the
// seek went to the end), and 4/8 as before. A "seek X to MS notify" is a later notify command
// like the others: it gives the pending play notice 2 (superseded) and gets 1 itself. So a
// program that takes 1 with mode "stopped" as the end of a piece sends its seeks without
// notify and keeps its end-of-piece notice.

#include "orbelo/sequencer/Clock.h"
#include "orbelo/sequencer/Devices.h"
#include "orbelo/sequencer/Player.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace orbelo::seq {

struct FrontOptions {
    // Each alias's playback thread asks for real-time scheduling; without the right to it,
    // it runs normally.
    PlayerOptions player{true, 10};
    // Files larger than this are refused (out of memory) before reading.
    std::size_t maxFileBytes = std::size_t{64} << 20;
};

class CommandFront {
public:
    // `devices` and `clock` must outlive the front. Destroying it closes every alias: a
    // pending play notice gets 4 then.
    CommandFront(DeviceList& devices, const Clock& clock, FrontOptions options = {});
    ~CommandFront();
    CommandFront(const CommandFront&) = delete;
    CommandFront& operator=(const CommandFront&) = delete;

    // Runs one command. The reply (NUL-terminated, cut to replyLength - 1 bytes) goes to
    // `reply` when it is not null. `notice` receives the completion code of a command that
    // carries "notify": during this call, or later on the engine's thread. It must not call
    // SendString itself (marshal it, as a queued call). Returns 0 or an error number
    // (Errors.h). Never throws.
    int SendString(std::string_view command, char* reply, std::size_t replyLength,
                   const NoticeFn& notice = {});

    // Steps every open alias to clock time `t` (for players without their thread). Call it
    // from the thread that sends the commands.
    void advanceTo(Nanos t);

    // The player of an open alias, or null.
    Player* player(std::string_view alias);

private:
    struct Device;
    int run(std::string_view command, std::string& reply, const NoticeFn& notice, bool& notify);
    int open(std::string_view args, bool& notify);

    DeviceList& devices_;
    const Clock& clock_;
    FrontOptions options_;
    std::mutex m_;
    std::map<std::string, std::unique_ptr<Device>> aliases_;
};

} // namespace orbelo::seq
