#pragma once
// The PulseAudio null sink of scripts/services, recorded as a listener would hear it: parec on
// the sink's monitor (16-bit stereo, 48 kHz) into a file, and the loudest sample of a stretch.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace orbelo::app::test {

// Runs a program from PATH with the environment as it is; its exit code, -1 when it failed.
inline int runQuiet(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool pulseRuns() {
    return std::getenv("PULSE_SERVER") && runQuiet({"pactl", "info"}) == 0;
}

class SinkRecorder {
public:
    explicit SinkRecorder(const QString& file) : file_(file) {
        const char* sink = std::getenv("ORBELO_NULL_SINK");
        std::vector<std::string> args{"parec",
                                      "-d",
                                      std::string(sink ? sink : "orbelo_null") + ".monitor",
                                      "--raw",
                                      "--format=s16le",
                                      "--rate=48000",
                                      "--channels=2",
                                      "--latency-msec=20",
                                      file.toStdString()};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "parec", nullptr, nullptr, argv.data(), environ) != 0)
            pid_ = 0;
    }
    SinkRecorder(const SinkRecorder&) = delete;
    SinkRecorder& operator=(const SinkRecorder&) = delete;
    ~SinkRecorder() { end(); }

    bool started() const { return pid_ > 0; }
    qint64 bytes() const { return QFileInfo(file_).size(); }
    void end() {
        if (pid_ > 0) {
            ::kill(pid_, SIGINT);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = 0;
        }
    }
    // The loudest sample between two byte offsets (`to` < 0: to the end of the recording).
    int peak(qint64 from, qint64 to = -1) const {
        QFile f(file_);
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        f.seek(from & ~qint64(3));
        const QByteArray b = to < 0 ? f.readAll() : f.read(std::max<qint64>(0, to - from));
        int p = 0;
        for (qsizetype i = 0; i + 1 < b.size(); i += 2) {
            qint16 s;
            std::memcpy(&s, b.constData() + i, 2);
            p = std::max(p, std::abs(int(s)));
        }
        return p;
    }

private:
    QString file_;
    pid_t pid_ = 0;
};

} // namespace orbelo::app::test
