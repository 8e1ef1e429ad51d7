#pragma once
// The program as the app benchmarks run it: started without a list on a manual clock, its
// sound captured, its messages and dialogs answered by the test toolkit, nothing played out.

#include "CaptureDevices.h"
#include "TestToolkit.h"

#include "startup/Program.h"

#include "orbelo/sequencer/Clock.h"

#include <QString>

#include <memory>

namespace orbelo::bench {

struct QuietProgram {
    seq::ManualClock clock{1'000'000'000};
    app::test::CaptureDevices devices{clock, 1};
    app::test::TestToolkit ui;
    std::unique_ptr<app::Program> program;

    // `configFolder`: where the program keeps its settings for the run.
    explicit QuietProgram(const QString& configFolder) {
        app::ProgramEnvironment env;
        env.toolkit = &ui;
        env.devices = &devices;
        env.clock = &clock;
        env.frontOptions.player = seq::PlayerOptions{false, 0};
        env.configFolder = configFolder;
        env.endProcess = [] {};
        program = std::make_unique<app::Program>(env);
        program->StartUp(QString(), false);
    }
};

} // namespace orbelo::bench
