/*
 * Opens a JACK client on a server that is already running and wraps port registration, activation
 * and teardown. Each method checks for a client first, so after a failed open they return null or
 * false or do nothing.
 */
#include "JackClient.h"

namespace orbelo::out::test {

JackClient::JackClient(const std::string& name) {
    jack_status_t status{};
    // JackNoStartServer: with no server running the open fails and client_ stays null, rather than
    // a server being launched.
    client_ = jack_client_open(name.c_str(), JackNoStartServer, &status);
}

jack_port_t* JackClient::addPort(const char* name, const char* type, unsigned long flags) {
    return client_ ? jack_port_register(client_, name, type, flags, 0) : nullptr;
}

bool JackClient::activate(JackProcessCallback process, void* arg) {
    // Short-circuits: activation is tried only once the callback has been set.
    return client_ && jack_set_process_callback(client_, process, arg) == 0 &&
           jack_activate(client_) == 0;
}

void JackClient::close() {
    if (client_) {
        // Deactivating first stops the process callback before the client goes. Nulling client_
        // makes a second close, as from the destructor, do nothing.
        jack_deactivate(client_);
        jack_client_close(client_);
        client_ = nullptr;
    }
}

bool jackRuns() {
    // The temporary is destroyed at the end of this statement, which closes the probe client.
    return static_cast<bool>(JackClient("orbelo-probe"));
}

} // namespace orbelo::out::test
