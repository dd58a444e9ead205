/*
 * Turns the environment's variables into a LiveSettings, or into nullopt with one reason at the
 * first thing found wrong. LiveSettingsFrom drives it: the stream path is checked first, then the
 * MQTT URL is parsed, and only then are the password file, CA file and discovery applied to the
 * parsed result, since their checks depend on its user and scheme. The file checks touch the disk
 * but leave nothing behind: a missing stream file is not created here.
 */
#include "platform/live/live_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vtx {

namespace {

// Stricter than atoi, which would take "+80" or "80x"; empty text is refused too.
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string Octal(mode_t mode) {
  char text[8];
  // The mask drops the file type bits, so a regular file of mode 0644 shows as "0644".
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// The password: the file's first line. A file that anyone but its owner
// may read is refused, as ssh refuses such a key: the password would not
// be a secret.
bool ReadPasswordFile(const std::string& path, std::string& password, std::string& problem) {
  // O_NONBLOCK keeps the open from hanging on a FIFO without a writer, before fstat can refuse it.
  const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    problem = "VTX_MQTT_PASSWORD_FILE " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  // Asked of the open descriptor, not the path, so the file checked is the very one read below.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    problem = "VTX_MQTT_PASSWORD_FILE " + path + " is not a file";
    return false;
  }
  // Write permission counts as well as read: 0640 and 0620 are refused, 0600 and 0400 pass.
  if ((st.st_mode & (S_IRGRP | S_IROTH | S_IWGRP | S_IWOTH)) != 0) {
    close(fd);
    problem = "VTX_MQTT_PASSWORD_FILE " + path + " can be read or changed by others (mode " + Octal(st.st_mode) +
              "): chmod 600 it";
    return false;
  }
  std::string bytes;
  char block[512];
  // The size bound keeps a huge file from being read whole; only the first line is wanted.
  for (ssize_t n; (n = read(fd, block, sizeof block)) > 0 && bytes.size() < 65536;)
    bytes.append(block, static_cast<std::size_t>(n));
  close(fd);
  // Without a line end, find gives npos and substr takes all the bytes.
  password = bytes.substr(0, bytes.find('\n'));
  if (!password.empty() && password.back() == '\r') password.pop_back();
  if (password.empty()) {
    problem = "VTX_MQTT_PASSWORD_FILE " + path + " holds no password on its first line";
    return false;
  }
  return true;
}

// The stream may be a file (made if missing) or a FIFO, never a device or
// a folder: a stream to the terminal would write over the screen.
bool CheckStreamPath(const std::string& path, std::string& problem) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode)) {
      if (access(path.c_str(), W_OK) == 0) return true;
      problem = "VTX_STREAM " + path + ": " + std::strerror(errno);
      return false;
    }
    problem = "VTX_STREAM " + path + " is neither a file nor a FIFO";
    return false;
  }
  // Only a missing path goes on to the folder check; any other error, such as a denied folder, is
  // final.
  if (errno != ENOENT) {
    problem = "VTX_STREAM " + path + ": " + std::strerror(errno);
    return false;
  }
  const std::size_t slash = path.rfind('/');
  // "out.json" gives ".", "/out.json" gives "/", and "/var/log/out.json" gives "/var/log".
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (access(dir.c_str(), W_OK) == 0) return true;
  problem = "VTX_STREAM " + path + ": cannot be made in " + dir + ": " + std::strerror(errno);
  return false;
}

}  // namespace

std::optional<MqttSettings> ParseMqttUrl(std::string_view url, std::string& problem) {
  const std::string_view usage = "VTX_MQTT must be mqtt[s]://[USER@]HOST[:PORT]/PREFIX";
  MqttSettings s;
  if (url.substr(0, 7) == "mqtt://") {
    url.remove_prefix(7);
  } else if (url.substr(0, 8) == "mqtts://") {
    url.remove_prefix(8);
    s.Tls = true;
    // The default port for TLS; a port in the URL replaces it further down.
    s.Port = 8883;
  } else {
    problem = usage;
    return std::nullopt;
  }
  const std::size_t slash = url.find('/');
  if (slash == std::string_view::npos) {
    problem = std::string(usage) + " (no PREFIX)";
    return std::nullopt;
  }
  std::string_view authority = url.substr(0, slash);
  std::string_view prefix = url.substr(slash + 1);
  while (!prefix.empty() && prefix.back() == '/') prefix.remove_suffix(1);
  // + and # are wildcards, which MQTT forbids in a topic published to; a NUL would cut the topic
  // short where it is passed on as a C string.
  if (prefix.empty() || prefix.find_first_of("+#") != std::string_view::npos ||
      prefix.find('\0') != std::string_view::npos || prefix.front() == '/') {
    problem = std::string(usage) + ": PREFIX is a topic without + or #";
    return std::nullopt;
  }
  s.Prefix = std::string(prefix);
  // The last @ divides, so a user name may hold one: "a@b@host" gives user "a@b" and host "host".
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    s.User = std::string(authority.substr(0, at));
    authority.remove_prefix(at + 1);
    if (s.User.find(':') != std::string::npos) {
      problem = "VTX_MQTT holds a password: put it in a file named by VTX_MQTT_PASSWORD_FILE instead";
      return std::nullopt;
    }
    if (s.User.empty()) {
      problem = std::string(usage) + ": USER is empty";
      return std::nullopt;
    }
  }
  std::string_view port;
  // Brackets keep an IPv6 address's colons apart from the port's: "[::1]:1884" gives host "::1"
  // and port "1884".
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) {
      problem = std::string(usage) + ": an IPv6 address needs its ]";
      return std::nullopt;
    }
    s.Host = std::string(authority.substr(1, close - 1));
    std::string_view rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') {
        problem = usage;
        return std::nullopt;
      }
      port = rest.substr(1);
      // A colon with nothing after it must not pass for no port at all; "x" makes the digit check
      // below refuse it.
      if (port.empty()) port = "x";
    }
  } else if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
    // An IPv6 address without brackets is refused: "fe80::1" splits into host "fe80" and port
    // ":1", which is not all digits.
    s.Host = std::string(authority.substr(0, colon));
    port = authority.substr(colon + 1);
    if (port.empty()) port = "x";
  } else {
    s.Host = std::string(authority);
  }
  if (s.Host.empty()) {
    problem = std::string(usage) + ": HOST is empty";
    return std::nullopt;
  }
  if (!port.empty()) {
    // The length is checked before atoi runs, so the number is at most 99999 and cannot overflow.
    if (!AllDigits(port) || port.size() > 5 || std::atoi(std::string(port).c_str()) < 1 ||
        std::atoi(std::string(port).c_str()) > 65535) {
      problem = std::string(usage) + ": PORT is 1 to 65535";
      return std::nullopt;
    }
    s.Port = std::atoi(std::string(port).c_str());
  }
  return s;
}

std::optional<LiveSettings> LiveSettingsFrom(const std::function<const char*(const char*)>& getenv,
                                             std::string& problem) {
  // An unset variable and an empty one read the same, so setting a variable to nothing turns it
  // off.
  auto value = [&](const char* name) -> std::string {
    const char* v = getenv(name);
    return v ? v : "";
  };
  LiveSettings settings;
  settings.StreamPath = value("VTX_STREAM");
  if (!settings.StreamPath.empty() && !CheckStreamPath(settings.StreamPath, problem)) return std::nullopt;
  settings.AlarmCommand = value("VTX_ALARM_COMMAND");

  const std::string url = value("VTX_MQTT");
  const std::string passwordFile = value("VTX_MQTT_PASSWORD_FILE");
  const std::string ca = value("VTX_MQTT_CA");
  const std::string discovery = value("VTX_MQTT_DISCOVERY");
  if (url.empty()) {
    // A helper variable without a broker is refused rather than ignored, since it would have no
    // effect.
    if (!passwordFile.empty() || !ca.empty() || !discovery.empty()) {
      problem = "VTX_MQTT_PASSWORD_FILE, VTX_MQTT_CA and VTX_MQTT_DISCOVERY need VTX_MQTT";
      return std::nullopt;
    }
    return settings;
  }
  std::optional<MqttSettings> mqtt = ParseMqttUrl(url, problem);
  if (!mqtt) return std::nullopt;
  if (!passwordFile.empty()) {
    // The client hands a password to the library only along with a user name, so one without the
    // other would never be sent.
    if (mqtt->User.empty()) {
      problem = "VTX_MQTT_PASSWORD_FILE needs a USER@ in VTX_MQTT";
      return std::nullopt;
    }
    if (!ReadPasswordFile(passwordFile, mqtt->Password, problem)) return std::nullopt;
  }
  if (!ca.empty()) {
    if (!mqtt->Tls) {
      problem = "VTX_MQTT_CA is for mqtts:// only";
      return std::nullopt;
    }
    // Only readability is tested here; the contents are first looked at when the client sets up
    // TLS.
    if (access(ca.c_str(), R_OK) != 0) {
      problem = "VTX_MQTT_CA " + ca + ": " + std::strerror(errno);
      return std::nullopt;
    }
    mqtt->CaFile = ca;
  }
  if (!discovery.empty()) {
    if (discovery != "homeassistant") {
      problem = "VTX_MQTT_DISCOVERY must be homeassistant";
      return std::nullopt;
    }
    mqtt->Discovery = true;
  }
  // Instance is left empty, so the client makes its own from host name and process id.
  settings.Mqtt = std::move(mqtt);
  return settings;
}

std::optional<LiveSettings> LiveSettingsFromEnvironment(std::string& problem) {
  return LiveSettingsFrom([](const char* name) { return std::getenv(name); }, problem);
}

}  // namespace vtx
