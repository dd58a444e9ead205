// A real MQTT broker for the tests: mosquitto started on a free loopback
// port with a configuration file of its own in a scratch folder (never the
// system's service), stopped, killed and started again on the same port;
// with a password file, or with TLS under a test CA made here by openssl.
// And a subscriber that records every message it gets, with the moment.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/loopback.h"
#include "tests/support/temp_directory.h"

struct mosquitto;
struct mosquitto_message;

namespace vtx::test {

class MosquittoBroker {
 public:
  struct Options {
    std::string User{}, Password{};  // a password file with this user; empty: anonymous
    bool Tls = false;                // TLS only, with a server certificate for "localhost"
    // Sessions and their queued messages kept in a file, saved every second,
    // so that a persistent subscriber misses nothing across a restart.
    bool Persistent = false;
    // TLS: the names the server certificate is for, and how many days from
    // now it is good for (-1: it expired yesterday).
    std::string CertificateNames = "DNS:localhost,IP:127.0.0.1";
    int CertificateDays = 2;
    // Lines of an access list (mosquitto's acl_file); empty: none.
    std::string Acl{};
  };
  explicit MosquittoBroker(Options options);
  MosquittoBroker() : MosquittoBroker(Options{}) {}
  ~MosquittoBroker();
  MosquittoBroker(const MosquittoBroker&) = delete;
  MosquittoBroker& operator=(const MosquittoBroker&) = delete;

  // True once it listens (the constructor starts it).
  bool Start();
  // Persistent: has the broker write its sessions to its file now (SIGUSR1)
  // and waits until they are there; true when they are.
  bool SaveSessions();
  // SIGSTOP: it takes connections' bytes into the system's buffers and
  // answers nothing.
  void Freeze();
  // SIGKILL: gone at once, as a broker machine that loses its power.
  void Kill();
  int Port() const { return port_; }
  // The test CA's certificate (TLS only).
  std::string CaFile() const { return dir_.PathOf("ca.pem"); }
  // What the broker logged (for a failure message).
  std::string Log() const;
  // A problem while preparing it, empty when none.
  const std::string& Problem() const { return problem_; }

 private:
  TempDirectory dir_{TempDirectory::Enter::No};
  Options options_;
  int port_ = 0;
  pid_t pid_ = -1;
  std::string problem_;
};

struct ReceivedMessage {
  std::string Topic, Payload;
  bool Retained = false;
  double At = 0;    // monotonic seconds
  double Wall = 0;  // seconds since 1970, as the local clock has it
};

// Subscribes to a topic filter (with '#' as it likes) on a broker.
class Subscriber {
 public:
  struct Options {
    std::string CaFile{};  // TLS with this CA
    std::string User{}, Password{};
    std::string PersistentId{};  // a session the broker keeps while the subscriber is away
  };
  Subscriber(int port, const std::string& filter, const Options& options);
  Subscriber(int port, const std::string& filter) : Subscriber(port, filter, Options{}) {}
  ~Subscriber();
  // Waits up to seconds until the messages so far satisfy done.
  bool WaitUntil(const std::function<bool(const std::vector<ReceivedMessage>&)>& done, double seconds);
  std::vector<ReceivedMessage> Messages();
  // Only those on one topic.
  std::vector<ReceivedMessage> On(const std::string& topic);
  bool Subscribed() const { return subscribed_; }

 private:
  static void OnMessage(mosquitto*, void*, const ::mosquitto_message*);
  static void OnSubscribe(mosquitto*, void*, int, int, const int*);
  static void OnConnect(mosquitto*, void*, int);
  std::string filter_;
  mosquitto* client_ = nullptr;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<ReceivedMessage> messages_;
  bool subscribed_ = false;
};

}  // namespace vtx::test
