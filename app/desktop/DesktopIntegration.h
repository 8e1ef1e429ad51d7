#pragma once
// What the program adds around its windows for the Linux desktop: the seek keys of the main
// window, the player controls on the session bus (MPRIS) and the queue their requests wait
// in. Made after the program object,
// before its start-up; destroyed before it.

#include <memory>

namespace orbelo::app {

class Mpris;
class MprisPlayer;
class Program;
class RequestQueue;
class Seeking;

class DesktopIntegration {
public:
    // `sessionBus`: offer the player controls on the session bus (when there is one).
    explicit DesktopIntegration(Program& program, bool sessionBus = true);
    ~DesktopIntegration();
    DesktopIntegration(const DesktopIntegration&) = delete;
    DesktopIntegration& operator=(const DesktopIntegration&) = delete;

    Seeking& seeking() { return *seeking_; }
    RequestQueue& requests() { return *requests_; }
    MprisPlayer& player() { return *player_; }
    // Null without a session bus.
    Mpris* mpris() { return mpris_.get(); }

private:
    std::unique_ptr<Seeking> seeking_;
    std::unique_ptr<RequestQueue> requests_;
    std::unique_ptr<MprisPlayer> player_;
    std::unique_ptr<Mpris> mpris_;
};

} // namespace orbelo::app
