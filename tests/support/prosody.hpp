#pragma once
// A Prosody chat server for one test, on 127.0.0.1 at a free port, in a temporary folder of its
// own: the configuration written by the test, a throwaway certificate authority and server
// certificate (OpenSSL), accounts made with prosodyctl against that configuration, the MUC
// component "muc.<domain>" with the persistent room "global" (history with delay stamps), the
// offline message store, and the room rule of tests/support/prosody/mod_velmora_rooms.lua (an
// occupant's nickname is its account's local part). No system service and no root: the server
// runs in the foreground as a child of the test and is stopped by its process id.
//
//     velmora_test::prosody_server server({.accounts = {{"17", "pw"}, {"41", "pw"}}});
//     engine::strophe_chat_config c{{server.domain(), "127.0.0.1", server.port()}, server.ca_file()};
//
// Starting waits at most `start_limit_seconds` for the server to say that its hosts are up and
// throws std::runtime_error with its output when it does not (or when prosodyctl or openssl
// fail). `installed()` is false when prosody is not on the PATH: tests skip then.

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.hpp"

namespace velmora_test {

struct prosody_account {
    std::string local;
    std::string password;
};

struct prosody_options {
    std::string domain = "chat.test";
    // With TLS: the domain's certificate, encryption required before authentication. Without:
    // no certificate, no STARTTLS, and SASL PLAIN offered on the clear stream.
    bool tls = true;
    // The DNS names of the server certificate; empty: the domain and "muc." + domain.
    std::vector<std::string> certificate_names;
    std::vector<prosody_account> accounts;
    int port = 0;  // 0: a free one
};

class prosody_server {
public:
    static constexpr double start_limit_seconds = 10;

    static bool installed();

    explicit prosody_server(prosody_options options);
    ~prosody_server();
    prosody_server(const prosody_server&) = delete;
    prosody_server& operator=(const prosody_server&) = delete;

    const std::string& domain() const { return options_.domain; }
    int port() const { return port_; }
    // The authority that signed the server's certificate (PEM).
    std::filesystem::path ca_file() const { return folder_.path() / "ca.pem"; }
    const std::filesystem::path& folder() const { return folder_.path(); }
    std::string room_jid(const std::string& room = "global") const { return room + "@muc." + options_.domain; }
    std::string jid(const std::string& local) const { return local + "@" + options_.domain; }

    // An account made with prosodyctl (the server need not be stopped).
    void add_account(const prosody_account& account);
    // Another certificate authority, unrelated to the server's (PEM), in this folder.
    std::filesystem::path other_authority();

    // The server goes away at once (SIGKILL), as a crashed or unplugged one does.
    void kill();
    // Starts again on the same port with the same configuration and data.
    void restart();
    bool running() const { return pid_ > 0; }
    // Everything the server wrote to its console so far.
    std::string output() const;

private:
    void write_configuration();
    void make_certificates();
    void start();
    void read_output(int fd);

    prosody_options options_;
    temp_dir folder_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string output_;
    bool output_closed_ = true;
};

// Runs a program (no shell) with its output going to `log`; its exit status, or -1 when it
// could not be started.
int run_program(const std::vector<std::string>& argv, const std::filesystem::path& log);

}  // namespace velmora_test
