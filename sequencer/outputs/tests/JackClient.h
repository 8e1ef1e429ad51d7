#pragma once
// How the tests and benchmarks meet a JACK server: a client of the server that is already
// running (never one started for the test), deactivated and closed when it goes.

#include <jack/jack.h>

#include <string>

namespace orbelo::out::test {

class JackClient {
public:
    explicit JackClient(const std::string& name);
    ~JackClient() { close(); }
    JackClient(const JackClient&) = delete;
    JackClient& operator=(const JackClient&) = delete;

    jack_client_t* get() const { return client_; }
    explicit operator bool() const { return client_ != nullptr; }
    // A new port of the client; null when there is no client or the server refuses it.
    jack_port_t* addPort(const char* name, const char* type, unsigned long flags);
    // Sets the process callback and activates the client.
    bool activate(JackProcessCallback process, void* arg);
    // Deactivates and closes: no callback runs after it returns.
    void close();

private:
    jack_client_t* client_ = nullptr;
};

// A JACK server answers: a client can be opened (and is closed at once).
bool jackRuns();

} // namespace orbelo::out::test
