#pragma once
// What the program adds around the jukebox for the Linux desktop: the player controls on the
// session bus (MPRIS), the hand-over of a second start's files (one jukebox per session) and
// the queue their requests wait in. Made after the jukebox, before its start-up; destroyed
// before it.

#include <memory>

namespace orbelo::app {

class HandOverService;
class Mpris;
class MprisPlayer;
class PieceNotifications;
class Jukebox;
class RequestQueue;

// Whether a session bus can be asked for: without the bus's address nor a runtime folder
// (where a user's bus has its socket) there is none, and asking would only put warnings on the
// terminal.
bool SessionBusExpected();

class DesktopIntegration {
public:
    // `sessionBus`: offer the player controls and the hand-over on the session bus (when there
    // is one). `newInstance`: beside a running program, under a player name of its own.
    explicit DesktopIntegration(Jukebox& jukebox, bool sessionBus = true, bool newInstance = false);
    ~DesktopIntegration();
    DesktopIntegration(const DesktopIntegration&) = delete;
    DesktopIntegration& operator=(const DesktopIntegration&) = delete;

    RequestQueue& requests() { return *requests_; }
    MprisPlayer& player() { return *player_; }
    // Null without a session bus.
    Mpris* mpris() { return mpris_.get(); }
    // Null without a session bus.
    PieceNotifications* notifications() { return notifications_.get(); }
    // Another program owns the player's name (it started at the same moment): this one has no
    // player on the bus and hands its files over instead.
    bool anotherInstanceRuns() const { return anotherInstanceRuns_; }

private:
    std::unique_ptr<RequestQueue> requests_;
    std::unique_ptr<MprisPlayer> player_;
    std::unique_ptr<HandOverService> handOver_;
    std::unique_ptr<Mpris> mpris_;
    std::unique_ptr<PieceNotifications> notifications_;
    bool anotherInstanceRuns_ = false;
};

} // namespace orbelo::app
