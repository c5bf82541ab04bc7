/*
 * Runs a real Prosody process as a child of the test and follows it through its console output.
 * The constructor makes certificates and accounts, then writes the configuration for a port and
 * starts the server, trying further ports when the choice was left open. A reader thread moves the
 * child's output from a pipe into `output_`, and start() sleeps on `changed_` until that text
 * shows how the start went; `mutex_` guards the text and the closed flag. `pid_` above zero is
 * what counts as running, and kill() resets it and ends the reader thread.
 */
#include "tests/support/prosody.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace velmora_test {

namespace {

// The line the room module writes once every host of the server is up.
constexpr std::string_view ready_line = "rooms ready";
// Finding this text makes start() return without a running server instead of throwing, so that the
// caller can choose what to do about the port.
constexpr std::string_view port_taken_line = "Failed to open server port";
// free_port() gives its port up before the server binds it, so another process can take it in
// between; that is why one attempt is not enough.
constexpr int port_attempts = 3;

bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string dirs(path);
    std::size_t start = 0;
    // The `<=` lets an empty last entry count too: "a:" is looked up as "a" and then as "". An
    // empty entry leaves the bare program name, which means the current directory.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// A port on 127.0.0.1 that nothing listens on right now.
int free_port() {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) throw std::runtime_error("prosody: no socket for finding a free port");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 makes the kernel pick a free port at the bind, and getsockname reads back which one
    // it took.
    a.sin_port = 0;
    socklen_t len = sizeof a;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(s);
        throw std::runtime_error("prosody: cannot find a free port on 127.0.0.1");
    }
    ::close(s);
    return ntohs(a.sin_port);
}

// Starts a program with standard output and error on `out_fd`, and no other descriptor of
// this process (the test's chat sockets stay the test's own).
pid_t spawn(const std::vector<std::string>& argv, int out_fd) {
    std::vector<char*> args;
    // The pointers lead into the strings of `argv`, which stay alive through the call. posix_spawn
    // takes non-const pointers but does not change the texts.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, out_fd, 2);
    // The actions run in the order they were added. Closing from 3 upwards has to follow the two
    // dup2 steps, or `out_fd` would be gone before it was copied to 1 and 2.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    // posix_spawnp searches the PATH and returns an error number rather than setting errno, so
    // `rc` is what tells failure.
    const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Writes a text as a quoted Lua string for the configuration, with a backslash before quotes and
// backslashes: a"b becomes "a\"b".
std::string lua_text(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// A file that cannot be opened gives an empty string, so building an error message from a log does
// not fail itself.
std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int run_program(const std::vector<std::string>& argv, const std::filesystem::path& log) {
    // Appending keeps the output of earlier programs when several share one log, as the openssl
    // steps do.
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    const pid_t pid = spawn(argv, fd);
    ::close(fd);
    if (pid < 0) return -1;
    int status = 0;
    // A signal can interrupt the wait without the child having ended, so it is repeated. A child
    // ended by a signal has no exit status and gives -1 below.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// openssl is required even for a test that turns TLS off.
bool prosody_server::installed() { return on_path("prosody") && on_path("prosodyctl") && on_path("openssl"); }

prosody_server::prosody_server(prosody_options options) : options_(std::move(options)) {
    std::filesystem::create_directories(folder_.path() / "data");
    // The certificates come before the accounts, since registering the first account writes a
    // configuration that names their files.
    if (options_.tls) make_certificates();
    for (const auto& a : options_.accounts) add_account(a);
    // A port the test asked for gets a single attempt: replacing it would break whatever the test
    // has set up to use it.
    if (options_.port != 0) {
        port_ = options_.port;
        write_configuration();
        start();
        if (!running()) throw std::runtime_error("prosody: port " + std::to_string(port_) + " is taken:\n" + output());
        return;
    }
    for (int attempt = 0; attempt < port_attempts; ++attempt) {
        port_ = free_port();
        write_configuration();
        start();
        // When the port was taken, start() has already cleaned up and left `pid_` at -1, so the
        // loop can go on with a new port and a rewritten configuration.
        if (running()) return;
    }
    throw std::runtime_error("prosody: no free port after " + std::to_string(port_attempts) + " attempts:\n" + output());
}

prosody_server::~prosody_server() { kill(); }

void prosody_server::make_certificates() {
    const auto dir = folder_.path();
    const auto log = dir / "openssl.log";
    // Puts the program name in front, so args[1] is the subcommand that the error message names,
    // such as "req" or "x509".
    auto openssl = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "openssl");
        if (run_program(args, log) != 0)
            throw std::runtime_error("prosody: openssl " + args[1] + " failed:\n" + read_file(log));
    };
    // The authority signs itself. `-nodes` leaves the key without a passphrase, as nobody could
    // type one: the child's standard input is /dev/null.
    openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
             (dir / "ca.key").string(), "-out", (dir / "ca.pem").string(), "-days", "2", "-subj",
             "/CN=Velmora test authority", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
             "keyUsage=critical,keyCertSign,cRLSign"});
    auto names = options_.certificate_names;
    if (names.empty()) names = {options_.domain, "muc." + options_.domain};
    openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
             (dir / "server.key").string(), "-out", (dir / "server.csr").string(), "-subj", "/CN=" + names.front()});
    // With the default domain this becomes "subjectAltName=DNS:chat.test,DNS:muc.chat.test",
    // covering the chat host and the room host. Clients check names against this list.
    std::string alt = "subjectAltName=";
    for (std::size_t i = 0; i < names.size(); ++i) alt += (i ? ",DNS:" : "DNS:") + names[i];
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the next openssl step reads it.
    std::ofstream(dir / "server.ext") << alt << "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
    openssl({"x509", "-req", "-in", (dir / "server.csr").string(), "-CA", (dir / "ca.pem").string(), "-CAkey",
             (dir / "ca.key").string(), "-set_serial", "1", "-days", "2", "-extfile", (dir / "server.ext").string(),
             "-out", (dir / "server.pem").string()});
}

std::filesystem::path prosody_server::other_authority() {
    const auto dir = folder_.path();
    const auto log = dir / "openssl.log";
    const auto pem = dir / "other-ca.pem";
    if (run_program({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                     "-keyout", (dir / "other-ca.key").string(), "-out", pem.string(), "-days", "2", "-subj",
                     "/CN=Another authority", "-addext", "basicConstraints=critical,CA:TRUE"},
                    log) != 0)
        throw std::runtime_error("prosody: openssl could not make another authority:\n" + read_file(log));
    return pem;
}

void prosody_server::write_configuration() {
    const auto dir = folder_.path();
    const std::string d = options_.domain;
    std::ofstream cfg(dir / "prosody.cfg.lua");
    // Staying in the foreground keeps the spawned process id the one that kill() needs, and
    // logging to the console is what lets start() see the progress lines. Prosody refuses to run
    // as root unless told otherwise.
    cfg << "-- A chat server for one test, written by the test: everything stays in this folder.\n"
        << "run_as_root = true\n"
        << "daemonize = false\n"
        << "pidfile = " << lua_text((dir / "prosody.pid").string()) << "\n"
        << "data_path = " << lua_text((dir / "data").string()) << "\n"
        << "certificates = " << lua_text(dir.string()) << "\n"
        << "plugin_paths = { " << lua_text(VELMORA_SOURCE_DIR "tests/support/prosody") << " }\n"
        << "log = { { levels = { min = \"info\" }, to = \"console\" } }\n"
        << "interfaces = { \"127.0.0.1\" }\n"
        << "local_interfaces = { \"127.0.0.1\" }\n"
        << "c2s_ports = { " << port_ << " }\n"
        << "c2s_interfaces = { \"127.0.0.1\" }\n"
        << "c2s_direct_tls_ports = { }\n"
        << "legacy_ssl_ports = { }\n"
        << "s2s_ports = { }\n"
        << "modules_enabled = { \"roster\", \"saslauth\", \"disco\", \"ping\"" << (options_.tls ? ", \"tls\"" : "")
        << " }\n"
        << "modules_disabled = { \"s2s\", \"s2s_auth_certs\" }\n"
        << "authentication = \"internal_hashed\"\n"
        << "storage = \"internal\"\n"
        << "c2s_require_encryption = " << (options_.tls ? "true" : "false") << "\n"
        << "allow_unencrypted_plain_auth = " << (options_.tls ? "false" : "true") << "\n"
        << "VirtualHost " << lua_text(d) << "\n";
    // Prosody applies the settings after a VirtualHost or Component line to that host, so the
    // certificate has to be written before the Component line opens the room host.
    if (options_.tls)
        cfg << "    ssl = { certificate = " << lua_text((dir / "server.pem").string())
            << ", key = " << lua_text((dir / "server.key").string()) << " }\n";
    cfg << "Component " << lua_text("muc." + d) << " \"muc\"\n"
        << "    modules_enabled = { \"velmora_rooms\" }\n"
        << "    velmora_rooms = { \"global\" }\n"
        << "    restrict_room_creation = true\n"
        << "    muc_room_locking = false\n"
        << "    muc_room_default_history_length = 20\n";
}

void prosody_server::add_account(const prosody_account& account) {
    if (!std::filesystem::exists(folder_.path() / "prosody.cfg.lua")) {
        // prosodyctl needs a configuration; the port is set again before the start.
        write_configuration();
    }
    const auto log = folder_.path() / "prosodyctl.log";
    // prosodyctl finds the account store through the configuration's data path. No shell is
    // involved, so names and passwords need no quoting.
    const std::vector<std::string> args = {"prosodyctl", "--config", (folder_.path() / "prosody.cfg.lua").string(),
                                           "register", account.local, options_.domain, account.password};
    if (run_program(args, log) != 0)
        throw std::runtime_error("prosody: prosodyctl register " + account.local + " failed:\n" + read_file(log));
}

// Expects that no server and no reader thread are left from an earlier run, as assigning to a
// joinable std::thread ends the process. restart() therefore calls kill() first.
void prosody_server::start() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("prosody: no pipe for the server's output");
    {
        std::lock_guard lock(mutex_);
        // Text from the previous run has to go: its ready line would end the wait below at once on
        // a restart.
        output_.clear();
        output_closed_ = false;
    }
    // The parent closes its copy of the write end right afterwards. While that stayed open, the
    // reader would not see the end of the output when the server dies.
    pid_ = spawn({"prosody", "--config", (folder_.path() / "prosody.cfg.lua").string()}, fds[1]);
    ::close(fds[1]);
    if (pid_ < 0) {
        ::close(fds[0]);
        throw std::runtime_error("prosody: the server could not be started");
    }
    // The descriptor is handed over by value; the reader thread closes it when the output ends.
    reader_ = std::thread([this, fd = fds[0]] { read_output(fd); });
    std::unique_lock lock(mutex_);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(start_limit_seconds);
    // Three things end the wait early: the ready line, the port message, or closed output, which
    // means the server ended. `done` is false when the time ran out first.
    const bool done = changed_.wait_until(lock, deadline, [this] {
        return output_closed_ || output_.find(ready_line) != std::string::npos ||
               output_.find(port_taken_line) != std::string::npos;
    });
    const bool ready = output_.find(ready_line) != std::string::npos;
    const bool taken = output_.find(port_taken_line) != std::string::npos;
    const std::string seen = output_;
    // kill() joins the reader thread, which needs this mutex to record the end of the output.
    // Calling it with the lock held would deadlock.
    lock.unlock();
    // The ready line does not count when the port message is there as well.
    if (done && ready && !taken) return;
    // Joining the reader before the throw matters in the constructor: its failure skips the
    // destructor, and destroying a `reader_` that is still joinable would end the test program.
    kill();
    if (taken) return;  // the caller tries another port
    throw std::runtime_error(std::string("prosody: the server ") +
                             (done ? "ended before it was ready" : "was not ready within the time limit") +
                             "; its output:\n" + seen);
}

// Runs on the reader thread for the whole life of the server, not just until it is ready: an
// undrained pipe would fill up and block the server's writes.
void prosody_server::read_output(int fd) {
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        std::lock_guard lock(mutex_);
        // End of output and a read error are treated alike, so start() is woken in both cases.
        if (n <= 0) {
            output_closed_ = true;
            changed_.notify_all();
            break;
        }
        output_.append(buf, static_cast<std::size_t>(n));
        changed_.notify_all();
    }
    ::close(fd);
}

void prosody_server::kill() {
    // The wait collects the dead child, so no zombie remains. Setting `pid_` to -1 makes a second
    // call skip this part, as when the destructor follows a kill() by the test.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    // The join comes after the process is dead, because its end closes the pipe and lets the
    // reader's blocked read return. The other way round it would wait for a server that is still
    // running.
    if (reader_.joinable()) reader_.join();
}

void prosody_server::restart() {
    kill();
    start();
    // start() returns quietly when the port is taken, so the check has to be made here; the port
    // is kept because clients already know it.
    if (!running()) throw std::runtime_error("prosody: port " + std::to_string(port_) + " was taken at the restart");
}

std::string prosody_server::output() const {
    // The reader thread may be appending at this moment, so a copy is made under the lock.
    std::lock_guard lock(mutex_);
    return output_;
}

}  // namespace velmora_test
