/*
 * Runs a mosquitto process per broker object and collects messages through libmosquitto's network
 * thread. The broker's constructor writes the configuration, with any password, access and
 * certificate files, and starts the process only if that preparation succeeded. The port is chosen
 * once and written into the configuration, so a later start comes up on the same port. A positive
 * pid_ means a child still to be reaped. On the subscriber's side, callbacks on the library's
 * thread fill the message list under a mutex, and waiting tests are woken through a condition
 * variable.
 */
#include "tests/support/mosquitto_broker.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/live/outlet_thread.h"
#include "tests/support/run_command.h"

extern char** environ;

namespace vtx::test {

MosquittoBroker::MosquittoBroker(Options options) : options_(std::move(options)), port_(FreeLoopbackPort()) {
  std::ofstream conf(dir_.PathOf("mosquitto.conf"));
  // Started by root, mosquitto would become the user "mosquitto", who
  // cannot read the scratch folder: it stays whoever runs the test.
  const passwd* me = getpwuid(getuid());
  conf << "user " << (me ? me->pw_name : "root") << "\n"
       << "listener " << port_ << " 127.0.0.1\n"
       << (options_.Persistent ? "persistence true\nautosave_interval 1\npersistence_location " + dir_.Path() + "/\n"
                               : std::string("persistence false\n"))
       << "log_dest file " << dir_.PathOf("broker.log") << "\n";
  if (options_.User.empty()) {
    conf << "allow_anonymous true\n";
  } else {
    // The password file has to exist before the broker starts; a failure here is kept in problem_,
    // which also keeps Start from being called below.
    const CommandResult made = RunCommand("mosquitto_passwd -c -b " + ShellQuote(dir_.PathOf("passwords")) + " " +
                                          ShellQuote(options_.User) + " " + ShellQuote(options_.Password));
    if (made.Status != 0) problem_ = "mosquitto_passwd: " + made.Output;
    conf << "allow_anonymous false\npassword_file " << dir_.PathOf("passwords") << "\n";
  }
  if (!options_.Acl.empty()) {
    std::ofstream(dir_.PathOf("acl")) << options_.Acl;
    conf << "acl_file " << dir_.PathOf("acl") << "\n";
  }
  if (options_.Tls) {
    // A CA of the test's own and a server certificate for localhost that it signs.
    const std::string d = ShellQuote(dir_.Path());
    // The steps are joined with &&, so the first failure ends the chain and gives its status. The
    // certificate's names come from san.ext at signing: by default it holds
    // subjectAltName=DNS:localhost,IP:127.0.0.1.
    const CommandResult made = RunCommand(
        "cd " + d +
        " && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=vtx-test-ca -keyout ca.key -out ca.pem"
        " && openssl req -newkey rsa:2048 -nodes -subj /CN=localhost -keyout server.key -out server.csr"
        " && printf 'subjectAltName=%s\\n' " +
        ShellQuote(options_.CertificateNames) +
        " > san.ext"
        " && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days " +
        std::to_string(options_.CertificateDays) + " -extfile san.ext -out server.pem");
    if (made.Status != 0) problem_ = "openssl: " + made.Output;
    conf << "cafile " << dir_.PathOf("ca.pem") << "\ncertfile " << dir_.PathOf("server.pem") << "\nkeyfile "
         << dir_.PathOf("server.key") << "\n";
  }
  // Closing flushes the configuration to disk; the broker reads it as soon as it is spawned.
  conf.close();
  if (problem_.empty() && !Start())
    problem_ = "mosquitto did not start:\n" + RunCommand("cat " + ShellQuote(dir_.PathOf("broker.log"))).Output;
}

MosquittoBroker::~MosquittoBroker() {
  // Nothing to end when the broker never started, ended during the wait for it, or was already
  // reaped by Kill.
  if (pid_ <= 0) return;
  // A frozen broker takes its SIGTERM only once woken; one that does not
  // end within its bound is killed.
  kill(pid_, SIGTERM);
  kill(pid_, SIGCONT);
  // 500 polls of 10 ms give the broker about five seconds to end by itself.
  for (int i = 0; i < 500; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

// Overwrites pid_, so call it again only after Kill has reaped the previous broker.
bool MosquittoBroker::Start() {
  const std::string conf = dir_.PathOf("mosquitto.conf");
  char prog[] = "mosquitto", dashC[] = "-c";
  std::string path = conf;
  char* argv[] = {prog, dashC, path.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // Standard error follows standard output to /dev/null, so this must come after descriptor 1 is
  // opened.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const int rc = posix_spawnp(&pid_, "/usr/sbin/mosquitto", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    // After a failed spawn the value of pid_ is unspecified; -1 keeps the destructor from
    // signalling a process that is not ours.
    pid_ = -1;
    return false;
  }
  // Bounded: a broker that does not listen within ten seconds has failed.
  return AwaitListening(pid_, port_, 1000);
}

std::string MosquittoBroker::Log() const { return RunCommand("cat " + ShellQuote(dir_.PathOf("broker.log"))).Output; }

bool MosquittoBroker::SaveSessions() {
  const std::string db = dir_.PathOf("mosquitto.db");
  // The old file goes first; otherwise the loop below would find it and report a save that has not
  // happened yet.
  unlink(db.c_str());
  kill(pid_, SIGUSR1);
  // It writes a new file and renames it into place: once there, it is whole.
  for (int i = 0; i < 1000; ++i) {
    if (access(db.c_str(), F_OK) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The broker stays our child while stopped, so pid_ is kept and the destructor can wake and end
// it.
void MosquittoBroker::Freeze() {
  if (pid_ > 0) kill(pid_, SIGSTOP);
}

void MosquittoBroker::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  // Reaping waits until the process is really gone, so its listening socket is closed before Start
  // uses the port again.
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

Subscriber::Subscriber(int port, const std::string& filter, const Options& options) : filter_(filter) {
  static std::once_flag initialised;
  // The library's global set-up runs once per process, however many subscribers the tests make.
  std::call_once(initialised, [] { mosquitto_lib_init(); });
  const std::string& caFile = options.CaFile;
  const bool persistent = !options.PersistentId.empty();
  // Without an id the library makes one up, which it allows only with a clean session. With an id
  // the session is not clean, so the broker keeps it between connections. The last argument comes
  // back to the callbacks as obj.
  client_ = mosquitto_new(persistent ? options.PersistentId.c_str() : nullptr, !persistent, this);
  mosquitto_message_callback_set(client_, OnMessage);
  mosquitto_subscribe_callback_set(client_, OnSubscribe);
  mosquitto_connect_callback_set(client_, OnConnect);
  if (!options.User.empty()) mosquitto_username_pw_set(client_, options.User.c_str(), options.Password.c_str());
  if (!caFile.empty()) mosquitto_tls_set(client_, caFile.c_str(), nullptr, nullptr, nullptr, nullptr);
  // With TLS the host name is checked against the certificate, so the connection is made by the
  // name localhost.
  mosquitto_connect(client_, caFile.empty() ? "127.0.0.1" : "localhost", port, 30);
  mosquitto_loop_start(client_);
  std::unique_lock<std::mutex> lock(mutex_);
  // Waits for the broker's acknowledgement, so that what a test publishes next is not missed.
  // After ten seconds the constructor returns anyway, and Subscribed() stays false.
  changed_.wait_for(lock, std::chrono::seconds(10), [this] { return subscribed_; });
}

Subscriber::~Subscriber() {
  // The order matters: disconnecting and stopping the loop end the network thread, whose callbacks
  // use this object, before the client and the members go.
  mosquitto_disconnect(client_);
  mosquitto_loop_stop(client_, true);
  mosquitto_destroy(client_);
}

void Subscriber::OnConnect(mosquitto* m, void* obj, int rc) {
  auto* self = static_cast<Subscriber*>(obj);
  // Subscribing here rather than in the constructor repeats it at each successful connect, so the
  // subscription also comes back when the library reconnects after a broker restart.
  if (rc == 0) mosquitto_subscribe(m, nullptr, self->filter_.c_str(), 1);
}

void Subscriber::OnSubscribe(mosquitto*, void* obj, int, int, const int*) {
  auto* self = static_cast<Subscriber*>(obj);
  std::lock_guard<std::mutex> lock(self->mutex_);
  self->subscribed_ = true;
  self->changed_.notify_all();
}

void Subscriber::OnMessage(mosquitto*, void* obj, const mosquitto_message* m) {
  auto* self = static_cast<Subscriber*>(obj);
  std::lock_guard<std::mutex> lock(self->mutex_);
  // The library frees the message after the callback, so topic and payload are copied, the payload
  // by its length since it may hold zero bytes.
  self->messages_.push_back(
      {m->topic, std::string(static_cast<const char*>(m->payload), static_cast<std::size_t>(m->payloadlen)), m->retain,
       MonotonicSeconds(), std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count()});
  self->changed_.notify_all();
}

// Messages that came before the call count too, since done is tested before any waiting. It runs
// with mutex_ held, so it must not call Messages() or On(), which would lock the mutex again.
bool Subscriber::WaitUntil(const std::function<bool(const std::vector<ReceivedMessage>&)>& done, double seconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return done(messages_); });
}

std::vector<ReceivedMessage> Subscriber::Messages() {
  std::lock_guard<std::mutex> lock(mutex_);
  return messages_;
}

// Compares topics exactly, without wildcards, on a copy taken under the lock.
std::vector<ReceivedMessage> Subscriber::On(const std::string& topic) {
  std::vector<ReceivedMessage> on;
  for (const ReceivedMessage& m : Messages())
    if (m.Topic == topic) on.push_back(m);
  return on;
}

}  // namespace vtx::test
