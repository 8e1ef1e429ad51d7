#pragma once
// What the program adds around the jukebox for the Linux desktop: the player controls on
// the session bus (MPRIS). Made after the jukebox, before its start-up; destroyed before it.

#include <memory>

namespace orbelo::app {

class Jukebox;
class Mpris;
class MprisPlayer;

class DesktopIntegration {
public:
    // `sessionBus`: offer the player controls on the session bus (when there is one).
    explicit DesktopIntegration(Jukebox& jukebox, bool sessionBus = true);
    ~DesktopIntegration();
    DesktopIntegration(const DesktopIntegration&) = delete;
    DesktopIntegration& operator=(const DesktopIntegration&) = delete;

    MprisPlayer& player() { return *player_; }
    // Null without a session bus.
    Mpris* mpris() { return mpris_.get(); }

private:
    std::unique_ptr<MprisPlayer> player_;
    std::unique_ptr<Mpris> mpris_;
};

} // namespace orbelo::app
